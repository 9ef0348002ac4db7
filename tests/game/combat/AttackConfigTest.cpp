// Attack configurations: trigger encoding, module look-ups, run-time copies and load checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <typeindex>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Random.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/MotionModules.h"
#include "tests/game/combat/CombatFixtures.h"

using namespace Core;
using HS = HitTrigger::HitSelect;
using HV = HitTrigger::HitVariant;

namespace {

// A trigger is the kind's base, a multiple of 100, plus the variant's number less one:
// GrabThrowHit with Variant13 gives 600 + 12 = 612. The kind is read back from the hundred the
// value falls in, so 599 is not a grab throw though it lies one below.
TEST(HitTriggerTest, EncodingAndKindLookup) {
  EXPECT_EQ((HitTrigger{HS::GrabThrowHit, HV::Variant13}).Trigger(), 612);
  EXPECT_TRUE(HitTrigger::IsHitSelect(612, HS::GrabThrowHit));
  EXPECT_FALSE(HitTrigger::IsHitSelect(599, HS::GrabThrowHit));
  // The values sit on the edges of the hundreds: 99 and 199 are the last of their kind, 300 and
  // 700 the first. A negative value has no hundred of its own and falls back to DefaultHit.
  struct Case {
    int value;
    HS kind;
  } cases[] = {{-5, HS::DefaultHit}, {0, HS::DefaultHit},   {99, HS::DefaultHit},      {199, HS::FallHit},
               {250, HS::InGroundHit}, {300, HS::SlideHit}, {700, HS::LyingDownHit}, {750, HS::LyingDownHit}};
  for (auto& c : cases) EXPECT_EQ(AttackConfig::GetHitSelect(c.value), c.kind) << c.value;
}

// With one trigger listed, each draw returns it, here 100 + 2 = 102. With two, the draw is random,
// and LastGetHitTrigger must match what was just returned.
TEST(AttackConfigTest, DrawRemembersEveryTriggerAndStaysInTheList) {
  auto single = AttackConfig::DullAttack({HS::FallHit, HV::Variant3});
  for (int i = 0; i < 5; ++i) EXPECT_EQ(single->GetHitTrigger(), 102);
  EXPECT_EQ(single->LastGetHitTrigger, 102);

  auto two = AttackConfig::DullAttack({HS::DefaultHit, HV::Variant1});
  two->CoreModule()->getHitTrigger.push_back({HS::SlideHit, HV::Variant2});
  // A fixed seed gives the same 200 draws on each run, so the check that both triggers turn up
  // cannot fail by chance.
  Engine::Random::InitState(7);
  bool saw[2] = {false, false};
  for (int i = 0; i < 200; ++i) {
    int t = two->GetHitTrigger();
    ASSERT_TRUE(t == 0 || t == 301) << t;
    EXPECT_EQ(two->LastGetHitTrigger, t);
    // Slot 0 stands for trigger 0 and slot 1 for trigger 301. The assertion above keeps any other
    // value from being counted as slot 0.
    saw[t == 301] = true;
  }
  EXPECT_TRUE(saw[0] && saw[1]);
}

TEST(AttackConfigTest, ModuleLookupsFollowArrayOrder) {
  AttackConfig cfg;
  auto first = std::make_shared<Attacks::CoreModule>();
  first->damage = 5;
  auto second = std::make_shared<Attacks::CoreModule>();
  second->damage = 9;
  auto back = std::make_shared<Throwback>();
  auto adjust = std::make_shared<Attacks::AdjustPos>();
  auto dash = std::make_shared<Attacks::Dash>();
  // The same adjust module is listed at both ends and two core modules compete, so the order and
  // the repeats both show in the results below.
  cfg.Modules = {adjust, first, dash, back, second, adjust};

  // The first core module's 5 wins over the second's 9.
  EXPECT_EQ(cfg.Damage(), 5);
  EXPECT_EQ(cfg.coreModule, first) << "the first core module is cached";

  std::vector<IOnAttackHit*> hits;
  ASSERT_TRUE(cfg.TryGetModules(hits));
  // The dash and the core modules have no on-hit hook and drop out. The doubled adjust module is
  // returned once per listing, so a module listed twice acts twice.
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0], static_cast<IOnAttackHit*>(adjust.get()));
  EXPECT_EQ(hits[1], static_cast<IOnAttackHit*>(back.get()));
  EXPECT_EQ(hits[2], static_cast<IOnAttackHit*>(adjust.get()));

  // The list starts with a stale null entry: a look-up that finds nothing must empty the caller's
  // list as well as return false.
  std::vector<IOnBounce*> bounces{nullptr};
  EXPECT_FALSE(cfg.TryGetModules(bounces));
  EXPECT_TRUE(bounces.empty());

  Attacks::Dash* d = nullptr;
  EXPECT_TRUE(cfg.TryGetModule(d));
  EXPECT_EQ(d, dash.get());
  // A bogus non-null pointer, never dereferenced, shows that a failed look-up overwrites the
  // caller's pointer with null.
  Attacks::DelayDash* dd = reinterpret_cast<Attacks::DelayDash*>(1);
  EXPECT_FALSE(cfg.TryGetModule(dd));
  EXPECT_EQ(dd, nullptr);
}

// DullAttack has two forms: one builds a harmless attack from a trigger alone, the other borrows
// the core module of an existing attack and keeps only the module types asked for.
TEST(AttackConfigTest, RunTimeCopies) {
  auto dull = AttackConfig::DullAttack({HS::InGroundHit, HV::Variant1});
  auto* core = dull->CoreModule();
  ASSERT_TRUE(core);
  EXPECT_EQ(dull->Modules.size(), 1u);
  EXPECT_EQ(core->damage, 0);
  EXPECT_FLOAT_EQ(core->criticalDamageMultiplier, 1.5f);
  EXPECT_TRUE(core->enableSoftImmune);
  EXPECT_TRUE(core->useGenericFeedbackOnHit);
  EXPECT_EQ(dull->GetHitTrigger(), 200);

  // An original whose core cache was never filled still lends its core module.
  auto orginal = std::make_shared<AttackConfig>();
  auto oc = std::make_shared<Attacks::CoreModule>();
  oc->getHitTrigger.push_back({});
  // A derived throwback tells an exact type match from an "is a" match: typeid gives the object's
  // own type, so this one is not kept by a list naming Throwback.
  struct SubThrowback : Throwback {};
  auto t1 = std::make_shared<Throwback>(), t2 = std::make_shared<Throwback>();
  auto sub = std::make_shared<SubThrowback>();
  orginal->Modules = {t1, oc, std::make_shared<Attacks::Dash>(), sub, t2};
  const std::type_index keep[] = {typeid(Throwback)};
  auto copy = AttackConfig::DullAttack(orginal, keep);
  // The core module is shared, not cloned, so a change made through the copy also reaches the
  // original. It is not among the copy's Modules either, which hold just the two plain throwbacks,
  // in their old order.
  EXPECT_EQ(copy->CoreModule(), oc.get());
  ASSERT_EQ(copy->Modules.size(), 2u);
  EXPECT_EQ(copy->Modules[0], t1);
  EXPECT_EQ(copy->Modules[1], t2);
}

// Each test loads from its own temporary directory. The process id in its name keeps test
// processes running at the same time from overwriting each other's files.
struct AttackLoadTest : ::testing::Test {
  Engine::Testing::TestWorld tw;
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("attack-load-" + std::to_string(::getpid()));
  Engine::AssetDatabase* db = nullptr;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    db = &Engine::AssetDatabase::Of(tw.world());
    db->SetRoot(dir);
    Engine::Log::Clear();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
};

// A rejected attack is still returned as an object, so callers have to ask IsValid; a null check
// alone does not catch it.
TEST_F(AttackLoadTest, ModulesAreReadByTypeAndBadAttacksAreRejected) {
  Write("Punch.json", R"({"type": "Core.AttackConfig", "Modules": [
      {"type": "Core.Attacks.CoreModule", "damage": 12, "minHitDuration": 0.3,
       "getHitTrigger": [{"hitSelect": "FallHit", "variant": "Variant2"}]},
      {"type": "Throwback", "throwbackVelocity": [6, 4, 0], "throwbackType": "Outside"}]})");
  Write("NoCore.json", R"({"type": "Core.AttackConfig", "Modules": [{"type": "Throwback"}]})");
  Write("NoTrigger.json", R"({"type": "Core.AttackConfig", "Modules": [{"type": "Core.Attacks.CoreModule"}]})");

  auto punch = db->Load<AttackConfig>("Punch.json");
  ASSERT_TRUE(punch);
  EXPECT_TRUE(punch->IsValid());
  EXPECT_EQ(punch->Damage(), 12);
  EXPECT_FLOAT_EQ(punch->MinHitDuration(), 0.3f);
  // FallHit with Variant2 is 100 + 1.
  EXPECT_EQ(punch->GetHitTrigger(), 101);
  Throwback* tb = nullptr;
  ASSERT_TRUE(punch->TryGetModule(tb));
  EXPECT_EQ(tb->throwbackType, ThrowbackType::Outside);
  // The file leaves this field out, so the class's default stays.
  EXPECT_EQ(tb->bounceCountMax, 5);
  EXPECT_FALSE(Engine::Log::Contains(Engine::LogLevel::Error, ""));

  for (const char* bad : {"NoCore.json", "NoTrigger.json"}) {
    // Clearing per file makes the count of one below belong to this load alone.
    Engine::Log::Clear();
    auto cfg = db->Load<AttackConfig>(bad);
    ASSERT_TRUE(cfg);
    EXPECT_FALSE(cfg->IsValid()) << bad;
    EXPECT_EQ(Engine::Log::Count("not usable"), 1u) << bad;
    EXPECT_TRUE(Engine::Log::Contains("not usable"));
    EXPECT_EQ(cfg->GetHitTrigger(), 0) << "a rejected attack draws nothing harmful";
    // The hitbox treats it as no attack at all.
    auto* f = CombatTesting::MakeFighter(tw, "F", {});
    f->dealer->SetAttackConfig(cfg);
    EXPECT_EQ(f->dealer->AttackConfig(), nullptr);
  }
}

}  // namespace
