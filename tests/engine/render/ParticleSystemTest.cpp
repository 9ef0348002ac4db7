// The particle emitter: emission by rate and bursts, lifetime, stop and clear through children,
// world against local space, colour and size over life, one batched draw for all particles, and
// sub-emitters at birth and death, in code and from a template's data; a sprite's quad as the shape.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;

namespace {
struct Particles : ::testing::Test {
  Testing::TestWorld tw{0.02};
  ParticleSystem* Make(const char* name, Transform* parent = nullptr) {
    auto* go = tw.Create(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->startLifetime = {0.5f, 0.5f};
    ps->rateOverTime = 0;
    return ps;
  }
};
}  // namespace

TEST_F(Particles, RateAndBurstsEmitAndParticlesDieAtTheirLifetime) {
  ParticleSystem* ps = Make("Emitter");
  ps->looping = false;
  ps->duration = 1;
  ps->rateOverTime = 50;
  ps->bursts = {{0, 20}, {0.5f, 10}};
  tw.Step();
  EXPECT_EQ(ps->particleCount(), 21) << "the burst at 0 and one frame of rate";
  tw.StepSeconds(0.6);
  // At 0.62 s: 0.5 s of rate alive (25), the first burst dead, the second one alive.
  EXPECT_NEAR(ps->particleCount(), 25 + 10, 2);
  tw.StepSeconds(1.0);
  EXPECT_EQ(ps->particleCount(), 0) << "emission ended with its cycle, the rest lived out";
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(Particles, StopLetsParticlesFinishClearRemovesThemAndBothReachChildren) {
  ParticleSystem* parent = Make("Parent");
  ParticleSystem* child = Make("Child", parent->transform());
  for (auto* ps : {parent, child}) ps->rateOverTime = 100;
  tw.Step(10);
  ASSERT_GT(child->particleCount(), 0);
  parent->Stop();
  EXPECT_FALSE(child->isEmitting());
  EXPECT_TRUE(child->isPlaying()) << "stopped emitting, its particles still alive";
  tw.StepSeconds(0.6);
  EXPECT_EQ(child->particleCount(), 0);
  EXPECT_TRUE(child->isStopped());
  parent->Play();
  tw.Step(5);
  parent->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(parent->particleCount(), 0);
  EXPECT_TRUE(child->isEmitting()) << "not the children's when told so";
  child->gameObject()->SetActive(false);
  EXPECT_EQ(child->particleCount(), 0) << "switched off, nothing stays behind";
}

TEST_F(Particles, WorldParticlesStayWhereTheyWereBornLocalOnesFollowTheEmitter) {
  ParticleSystem* world = Make("World");
  ParticleSystem* local = Make("Local");
  world->simulationSpace = ParticleSystemSimulationSpace::World;
  for (auto* ps : {world, local}) {
    ps->startSpeed = {0, 0};
    ps->Emit(1);
    ps->transform()->SetPosition({5, 0, 0});
  }
  EXPECT_NEAR(world->particles()[0].position.x, 0, 1e-4);
  auto* r = local->gameObject()->AddComponent<ParticleSystemRenderer>();
  EXPECT_NEAR(r->bounds().center.x, 5, 1e-4);
}

TEST_F(Particles, ColourAndSizeBlendOverALife) {
  ParticleSystem* ps = Make("Fade");
  ps->startColor = Color(1, 0.5f, 0, 1);
  ps->colorOverLifetimeEnd = Color(1, 1, 1, 0);
  ps->startSize = {2, 2};
  ps->sizeOverLifetime = {1, 0};
  ps->startSpeed = {0, 0};
  ps->Emit(1);
  tw.Step(12);  // half of 0.5 s
  Particle p = ps->particles()[0];
  EXPECT_NEAR(ps->ColorOf(p).a, 1 - p.age / p.lifetime, 1e-4);
  EXPECT_NEAR(ps->ColorOf(p).g, 0.5f, 1e-4);
  EXPECT_NEAR(ps->SizeOf(p), 2 * (1 - p.age / p.lifetime), 1e-4);
}

TEST_F(Particles, AllParticlesOfASystemDrawInOneBatch) {
  auto* cam = tw.Create("Cam");
  cam->transform()->SetPosition({0, 0, -10});
  cam->AddComponent<Camera>();
  ParticleSystem* ps = Make("Sparks");
  auto* r = ps->gameObject()->AddComponent<ParticleSystemRenderer>();
  ps->startSpeed = {0, 0};
  ps->Emit(300);
  tw.Step();
  const auto& frame = RenderPipeline::Of(tw.world()).lastFrame();
  ASSERT_EQ(frame.size(), 1u);
  EXPECT_EQ(frame[0].renderer, r);
  EXPECT_EQ(RenderPipeline::Of(tw.world()).stats().triangles, 600);
  ps->Clear();
  tw.Step();
  EXPECT_TRUE(RenderPipeline::Of(tw.world()).lastFrame().empty()) << "nothing alive, nothing drawn";
}

TEST_F(Particles, SubEmittersFireWhereAParticleIsBornOrDiesAndOnlyThroughTheirParent) {
  ParticleSystem* sparks = Make("Sparks");
  ParticleSystem* trail = Make("Trail");
  ParticleSystem* smoke = Make("Smoke", sparks->transform());
  sparks->simulationSpace = ParticleSystemSimulationSpace::World;
  sparks->startSpeed = {2, 2};
  sparks->direction = {1, 0, 0};
  sparks->coneAngle = 0;
  sparks->startLifetime = {0.2f, 0.2f};
  smoke->rateOverTime = 100;  // its own rate never runs: it emits through the sparks only
  smoke->startLifetime = {1, 1};
  for (auto* ps : {smoke, trail}) ps->startSpeed = {0, 0};
  trail->transform()->SetPosition({0, 3, 0});  // a local-space sub-emitter elsewhere
  sparks->subEmitters = {{Ref<ParticleSystem>(trail), ParticleSystemSubEmitterType::Birth, 2, 1},
                         {Ref<ParticleSystem>(smoke), ParticleSystemSubEmitterType::Death, 3, 1}};
  sparks->transform()->SetPosition({1, 0, 0});
  smoke->Stop(false);  // as its data would have it: not playing on its own
  sparks->Play();
  EXPECT_FALSE(smoke->isEmitting()) << "a sub-emitter is not started by its parent's Play";
  sparks->Stop(false);
  sparks->Emit(2);
  ASSERT_EQ(trail->particleCount(), 4) << "two for each birth";
  // Born at the sparks' origin, kept in the trail's own space.
  EXPECT_NEAR(trail->particles()[0].position.y, -3, 1e-4);
  EXPECT_NEAR(trail->particles()[0].position.x, 1, 1e-4);
  EXPECT_EQ(smoke->particleCount(), 0);
  tw.StepSeconds(0.3);
  ASSERT_EQ(sparks->particleCount(), 0);
  ASSERT_EQ(smoke->particleCount(), 6) << "three where each spark died";
  // A spark flew 2 units per second for its 0.2 s: the smoke starts where it ended (in the
  // smoke's space, which sits on the sparks' origin).
  EXPECT_NEAR(smoke->particles()[0].position.x, 0.4f, 0.05f);

  // Switched off, the module fires nothing; a system that names itself never loops.
  sparks->subEmittersEnabled = false;
  sparks->Emit(1);
  EXPECT_EQ(trail->particleCount(), 4);
  sparks->subEmittersEnabled = true;
  trail->subEmitters = {{Ref<ParticleSystem>(sparks), ParticleSystemSubEmitterType::Birth, 1, 1},
                        {Ref<ParticleSystem>(trail), ParticleSystemSubEmitterType::Birth, 1, 1}};
  sparks->Emit(1);
  EXPECT_EQ(sparks->particleCount(), 1 + 3) << "the one left on, the one emitted and one back from each trail "
                                                "birth; then it stops";
}

TEST_F(Particles, ASubEmitterIsNamedInTheTemplatesData) {
  AssetDatabase::Of(tw.world()).SetRoot(BRAWLER_SOURCE_DIR "/assets");
  GameObject* tpl = AssetDatabase::Of(tw.world()).LoadTemplate("tests/prefabs/SparkWithSmoke.json");
  ASSERT_TRUE(tpl);
  GameObject* go = tw->Instantiate(*tpl);
  auto* spark = go->GetComponent<ParticleSystem>();
  auto* smoke = go->transform()->GetChild(0)->gameObject()->GetComponent<ParticleSystem>();
  ASSERT_TRUE(spark && smoke && spark->subEmitters.size() == 1u);
  EXPECT_EQ(spark->subEmitters[0].system.Get(), smoke) << "the copy's own child, not the template's";
  EXPECT_EQ(spark->subEmitters[0].type, ParticleSystemSubEmitterType::Death);
  spark->Emit(1);
  tw.StepSeconds(0.3);
  EXPECT_EQ(smoke->particleCount(), 3);
}

TEST_F(Particles, ASpriteShapeStartsParticlesOverItsQuadAsLaidOutByItsPivot) {
  ParticleSystem* ps = Make("Soul");
  ps->startSpeed = {0, 0};
  // 64 x 32 pixels at 32 a unit, pivot at the bottom middle: x in [-1, 1], y in [0, 1].
  ps->shapeSprite = Sprite::Create(Texture::FromPixels(64, 32, std::vector<uint8_t>(64 * 32 * 4, 255)), {}, {0.5f, 0}, 32);
  ps->Emit(400);
  ASSERT_EQ(ps->particleCount(), 400);
  float minX = 9, maxX = -9, minY = 9, maxY = -9;
  for (const Particle& p : ps->particles()) {
    minX = std::min(minX, p.position.x);
    maxX = std::max(maxX, p.position.x);
    minY = std::min(minY, p.position.y);
    maxY = std::max(maxY, p.position.y);
    EXPECT_FLOAT_EQ(p.position.z, 0);
  }
  EXPECT_GE(minX, -1.f);
  EXPECT_LE(maxX, 1.f);
  EXPECT_GE(minY, 0.f);
  EXPECT_LE(maxY, 1.f);
  EXPECT_LT(minX, -0.9f) << "over the whole quad";
  EXPECT_GT(maxX, 0.9f);
  EXPECT_LT(minY, 0.1f);
  EXPECT_GT(maxY, 0.9f);
}
