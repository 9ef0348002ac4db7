// Core components placed and wired by scene data alone: their values and events come from the
// file, and the wiring runs through real contacts, real renderers and real lifecycle calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Messages.h"
#include "engine/testing/TestWorld.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/events/LifecycleEventComponents.h"
#include "game/core/events/SmallEventComponents.h"
#include "game/core/porting/ConsoleProfile.h"
#include "game/core/scenes/SceneHelpers.h"
#include "game/core/settings/SaturationHandler.h"
#include "game/core/settings/SettingsID.h"
#include "tests/game/core/SceneFlowDoubles.h"
#include "tests/game/core/TempAssets.h"

using namespace Engine;

namespace {

/// What scene events call in these files: counts the calls by name.
class EventProbe : public Component {
 public:
  // One list for the whole process, shared by the probes of all worlds, so SetUp has to clear it
  // before a test reads it.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  // Filled from the scene data through VisitFields. It is what Hit logs, so it tells which wired
  // target was called.
  std::string label;
  void VisitFields(FieldVisitor& v) override {
    Component::VisitFields(v);
    v.Field("label", label);
  }
  void Hit() { Calls().push_back(label); }
  ENGINE_CLONEABLE(EventProbe)
};
// The two registrations supply the names the scene text uses: "type": "CoreTesting.EventProbe" and
// "method": "Hit". Renaming either one here means changing the JSON in these tests too.
ENGINE_REGISTER_CLASS(EventProbe, "CoreTesting.EventProbe");
ENGINE_REGISTER_MESSAGE(EventProbe, Hit);

struct Authored : ::testing::Test {
  // A step is 0.02 seconds, so the 0.4 second waits below take about 20 steps and contacts are
  // noticed within a step or so.
  Testing::TestWorld tw{0.02};
  CoreTesting::TempAssets files;
  void SetUp() override {
    // Singleton state outlives a test's world, so it is reset before and after each test.
    // Otherwise a manager from an earlier test could still count as the instance.
    Core::BaseSingleton::ResetRunState();
    CoreTesting::RecordSceneLoads(tw.world());
    EventProbe::Calls().clear();
    files.Use(tw.world());
    // The loading screen's real sheet and picture.
    for (const char* f : {"ui/loading/loading.json", "ui/loading/loading.png"}) {
      // copy_file does not create missing folders, so the target's parent folder has to be made
      // first.
      std::filesystem::create_directories((files.dir() / f).parent_path());
      std::filesystem::copy_file(std::filesystem::path(BRAWLER_SOURCE_DIR "/assets") / f, files.dir() / f);
    }
  }
  void TearDown() override { Core::BaseSingleton::ResetRunState(); }
  /// Writes `root` as a template and places one copy of it.
  GameObject* Place(const std::string& name, const std::string& root) {
    // The name doubles as the file name under t/, so two templates placed in one test need
    // different names.
    files.Write("t/" + name + ".json", "{\"root\": " + root + "}");
    GameObject* tpl = AssetDatabase::Of(tw.world()).LoadTemplate("t/" + name + ".json");
    // A fatal assertion cannot be used in a function that returns a value, so a failed load is
    // noted here and null is returned. The tests stop on it with ASSERT_TRUE(root).
    EXPECT_TRUE(tpl) << name;
    return tpl ? tw->Instantiate(*tpl) : nullptr;
  }
  // Looks at direct children and not deeper, and gives null when no name matches. The tests keep
  // their scenes one level deep for this, and one of them relies on the null to show that an
  // object has left the root.
  static GameObject* Child(GameObject* root, const std::string& name) {
    for (int i = 0; i < root->transform()->childCount(); ++i)
      if (GameObject* c = root->transform()->GetChild(i)->gameObject(); c->name() == name) return c;
    return nullptr;
  }
  // Reads the records of the last rendered frame, so a change made since then shows up only after
  // another step. The match is by renderer pointer, not by sprite.
  bool Drawn(const Renderer* r) {
    const auto& frame = RenderPipeline::Of(tw.world()).lastFrame();
    return std::any_of(frame.begin(), frame.end(), [&](auto& rec) { return rec.renderer == r; });
  }
};

}  // namespace

// A body walks into a zone; the zone's event signals the emitter, whose receiver cross-fades
// one real sprite into another after its delay.
TEST_F(Authored, ContactSignalsACrossFadeOfRealSprites) {
  // The chain is wired by ids: zone event 12 calls object 20, whose emitter signals component 31,
  // which fades renderer 41 into 46. A call target may be an object, as 20 and 50 are, while the
  // receiver and renderer fields name components. The mask 128 is 1 << 7, which matches the body's
  // layer 7.
  GameObject* root = Place("Swap", R"({"id": 1, "name": "Room", "children": [
    {"id": 2, "name": "Camera", "position": [0, 0, -10], "components": [
      {"type": "Engine.Camera", "id": 3, "orthographic": true, "orthographicSize": 5}]},
    {"id": 10, "name": "Zone", "layer": 6, "position": [0, 0, 0], "components": [
      {"type": "BoxCollider", "id": 11, "isTrigger": true, "size": [1, 1, 1]},
      {"type": "Core.Universal.OnTriggerEnterEvent", "id": 12, "layer": 128, "disableAfterInvoked": false,
       "onTriggerEnter": {"calls": [{"target": 20, "method": "EmitSignal"}, {"target": 50, "method": "Hit"}]}}]},
    {"id": 20, "name": "Emitter", "components": [
      {"type": "Core.Universal.SignalEmitter", "id": 21, "signalReceivers": [31]}]},
    {"id": 30, "name": "Swapper", "components": [
      {"type": "Core.Universal.GraphicSwapper", "id": 31, "mainRenderer": 41, "secondRenderer": 46,
       "delay": 0.5, "animationDuration": 1}]},
    {"id": 40, "name": "Dusk", "components": [
      {"type": "Engine.SpriteRenderer", "id": 41, "sprite": "ui/loading/loading.json#background_dusk"}]},
    {"id": 45, "name": "Night", "components": [
      {"type": "Engine.SpriteRenderer", "id": 46, "enabled": false, "sprite": "ui/loading/loading.json#background_night"}]},
    {"id": 50, "name": "Probe", "components": [{"type": "CoreTesting.EventProbe", "id": 51, "label": "zone"}]},
    {"id": 60, "name": "Body", "layer": 7, "position": [6, 0, 0], "components": [
      {"type": "BoxCollider", "id": 61, "isTrigger": true, "size": [1, 1, 1]}]}
  ]})");
  ASSERT_TRUE(root);
  auto* swapper = Child(root, "Swapper")->GetComponent<Core::Universal::GraphicSwapper>();
  auto* dusk = Child(root, "Dusk")->GetComponent<SpriteRenderer>();
  auto* night = Child(root, "Night")->GetComponent<SpriteRenderer>();
  ASSERT_TRUE(swapper && dusk && night);
  // Checks the loaded values and links first, so that a failure in the timed part below points at
  // behaviour and not at reading the file.
  EXPECT_FLOAT_EQ(swapper->delay, 0.5f);
  EXPECT_FLOAT_EQ(swapper->animationDuration, 1.f);
  ASSERT_TRUE(dusk->sprite() && night->sprite());
  EXPECT_EQ(dusk->sprite()->name(), "background_dusk");
  EXPECT_TRUE(dusk->sprite()->texture && dusk->sprite()->texture->width() > 0) << "the real picture";
  EXPECT_EQ(swapper->mainRenderer.Get(), dusk);
  EXPECT_EQ(swapper->secondRenderer.Get(), night);

  // The body still stands at x = 6, well clear of the zone, so these steps draw the starting
  // picture: dusk shown, night disabled.
  tw.Step(3);
  EXPECT_TRUE(Drawn(dusk));
  EXPECT_FALSE(Drawn(night));
  // The zone spans x from -0.5 to 0.5 and the moved body from 0 to 1, so they overlap by half a
  // unit.
  Child(root, "Body")->transform()->SetPosition({0.5f, 0, 0});
  tw.Step();
  // The probe is the second call in the zone's list, so one entry shows that the list ran to its
  // end, and that it ran once.
  EXPECT_EQ(EventProbe::Calls(), std::vector<std::string>{"zone"});
  // About 0.4 seconds after the contact, short of the 0.5 second delay.
  tw.StepSeconds(0.4);
  EXPECT_FALSE(night->IsEnabled()) << "the delay is still running";
  // Now about 1.0 second after the contact: 0.5 of delay and roughly half of the 1 second fade.
  // Both sprites are drawn and night's alpha lies strictly between 0 and 1.
  tw.StepSeconds(0.6);
  EXPECT_TRUE(Drawn(dusk));
  EXPECT_TRUE(Drawn(night));
  EXPECT_GT(night->color.a, 0.f);
  EXPECT_LT(night->color.a, 1.f);
  // About 2.2 seconds in, past the 1.5 at which delay and fade end, which leaves a margin for step
  // rounding.
  tw.StepSeconds(1.2);
  EXPECT_FALSE(Drawn(dusk));
  EXPECT_TRUE(Drawn(night));
  EXPECT_FLOAT_EQ(night->color.a, 1.f);
}

// The event components raise what the file wired, at the moments the file names.
TEST_F(Authored, LifecycleEventsFromDataCallTheirTargets) {
  // Each wired moment has its own probe, whose label names it, so the call log reads as a
  // timeline. The probes carry no component id here; the calls reach them through the ids of their
  // objects.
  GameObject* root = Place("Events", R"({"id": 1, "name": "Events", "children": [
    {"id": 10, "name": "Probe", "components": [{"type": "CoreTesting.EventProbe", "id": 11, "label": "p"}]},
    {"id": 20, "name": "Watched", "components": [
      {"type": "LifecycleEvents", "id": 21,
       "OnAwake": {"calls": [{"target": 30, "method": "Hit"}]},
       "OnStart": {"calls": [{"target": 31, "method": "Hit"}]},
       "OnDisableAction": {"calls": [{"target": 32, "method": "Hit"}]}},
      {"type": "ComponentLifecycleEvents", "id": 22,
       "_onEnable": {"calls": [{"target": 33, "method": "Hit"}]},
       "_onDestroy": {"calls": [{"target": 34, "method": "Hit"}]}},
      {"type": "BasicEvents", "id": 23, "OnAwakeUV": {"calls": [{"target": 35, "method": "Hit"}]}},
      {"type": "Core.OnEnableDisableEvent", "id": 24, "onDisable": {"calls": [{"target": 36, "method": "Hit"}]}}]},
    {"id": 30, "name": "awake", "components": [{"type": "CoreTesting.EventProbe", "label": "awake"}]},
    {"id": 31, "name": "start", "components": [{"type": "CoreTesting.EventProbe", "label": "start"}]},
    {"id": 32, "name": "disable", "components": [{"type": "CoreTesting.EventProbe", "label": "disable"}]},
    {"id": 33, "name": "enable", "components": [{"type": "CoreTesting.EventProbe", "label": "enable"}]},
    {"id": 34, "name": "destroy", "components": [{"type": "CoreTesting.EventProbe", "label": "destroy"}]},
    {"id": 35, "name": "awakeUV", "components": [{"type": "CoreTesting.EventProbe", "label": "awakeUV"}]},
    {"id": 36, "name": "onDisable", "components": [{"type": "CoreTesting.EventProbe", "label": "onDisable"}]}
  ]})");
  ASSERT_TRUE(root);
  tw.Step();
  GameObject* watched = Child(root, "Watched");
  // Deactivating first makes the disable events come from this call. The destroy event follows
  // once the object is destroyed, which is why both steps are needed to get the full timeline.
  watched->SetActive(false);
  tw->Destroy(watched);
  tw.Step();
  // "enable" comes from the second component and "awakeUV" from the third, so a component is
  // awakened and enabled before the next one on the object is awakened. "start" waits until all of
  // them are done. The two disable events also follow component order.
  EXPECT_EQ(EventProbe::Calls(),
            (std::vector<std::string>{"awake", "enable", "awakeUV", "start", "disable", "onDisable", "destroy"}));
}

// Values of the small components come from the file.
TEST_F(Authored, SmallComponentsTakeTheirValuesFromData) {
  // Sets a known controller type before the scene exists. With a keyboard already current, the
  // hint would log "kb" on being enabled if its flag were not read from the file.
  Core::ControllerTypeSource::Set(Core::ControllerType::Keyboard);
  GameObject* root = Place("Values", R"({"id": 1, "name": "Values", "children": [
    {"id": 10, "name": "Hint", "components": [
      {"type": "OnInputDeviceChanged", "id": 11, "checkCurrentOnEnable": false,
       "OnKeyboard": {"calls": [{"target": 20, "method": "Hit"}]}, "OnPad": {"calls": [{"target": 21, "method": "Hit"}]}}]},
    {"id": 20, "name": "kb", "components": [{"type": "CoreTesting.EventProbe", "id": 22, "label": "kb"}]},
    {"id": 21, "name": "pad", "components": [{"type": "CoreTesting.EventProbe", "id": 23, "label": "pad"}]},
    {"id": 30, "name": "Zone", "components": [
      {"type": "Core.Universal.OnTriggerEnterEvent", "id": 31, "layer": 384, "disableAfterInvoked": false}]},
    {"id": 40, "name": "Stage", "components": [{"type": "Core.StageChangeEditorEvent", "id": 41, "order": 7}]},
    {"id": 50, "name": "Nav", "components": [
      {"type": "ButtonNavigationOverride", "id": 51, "target": 23,
       "navigation": {"mode": 4, "selectOnUp": 22, "selectOnDown": 23}}]}
  ]})");
  ASSERT_TRUE(root);
  EXPECT_TRUE(EventProbe::Calls().empty()) << "checkCurrentOnEnable false: no reaction when enabled";
  // Two real changes, one to each side: PS5 calls the pad target and Keyboard calls the other, in
  // that order.
  Core::ControllerTypeSource::Set(Core::ControllerType::PS5);
  Core::ControllerTypeSource::Set(Core::ControllerType::Keyboard);
  EXPECT_EQ(EventProbe::Calls(), (std::vector<std::string>{"pad", "kb"}));
  // Switches the hint off, so that it no longer reacts to controller changes.
  Child(root, "Hint")->SetActive(false);

  auto* zone = Child(root, "Zone")->GetComponent<Core::Universal::OnTriggerEnterEvent>();
  // 384 is 256 + 128, the bits of layers 8 and 7, so a mask of several layers is read whole.
  EXPECT_EQ(zone->layer, 384u);
  EXPECT_FALSE(zone->disableAfterInvoked);
  EXPECT_EQ(Child(root, "Stage")->GetComponent<Core::StageChangeEditorEvent>()->order, 7);
  auto* nav = Child(root, "Nav")->GetComponent<ButtonNavigationOverride>();
  EXPECT_EQ(nav->navigation.mode, 4);
  // The file gives component ids 22 and 23, so the links resolve to the probe components and not
  // to the objects that hold them.
  EXPECT_EQ(nav->navigation.selectOnUp.Get(), Child(root, "kb")->GetComponent<EventProbe>());
  EXPECT_EQ(nav->target.Get(), Child(root, "pad")->GetComponent<EventProbe>());
}

// Managers and settings components read their scene values: the keep-across-loads flag of a
// singleton, the volume's profile, the saturation handler's volume and provider, the changers'
// controls and the scene changer's event.
TEST_F(Authored, ManagersAndSettingsTakeTheirValuesFromData) {
  // Component references inside the file may point to a sibling on the same object, as the
  // saturation handler's volume 21 does. Its provider is given by name instead, since that object
  // is not part of the scene text.
  GameObject* root = Place("Managers", R"({"id": 1, "name": "Managers", "children": [
    {"id": 10, "name": "Changer", "components": [
      {"type": "Core.SceneChanger", "id": 11, "_DontDestroyOnLoad": true,
       "onSceneLoaded": {"calls": [{"target": 60, "method": "Hit"}]}}]},
    {"id": 20, "name": "Look", "components": [
      {"type": "Engine.PostProcessVolume", "id": 21, "profile": {
        "colorAdjustments": {"contrast": 15, "saturation": -40, "colorFilter": [1, 0.5, 0.5, 1]},
        "filmGrain": {"active": true, "intensity": 0.2},
        "retro": {"scanLines": true, "pixelSize": 3}}},
      {"type": "SaturationHandler", "id": 22, "volume": 21, "provider": "GameSettings"}]},
    {"id": 30, "name": "Pad", "components": [
      {"type": "Porting.Core.Switch.PlayStationChanger", "id": 31, "inputActionAsset": "input/PlayerControls.json"},
      {"type": "Porting.Core.Switch.SwitchChanger", "id": 32, "inputActionAsset": "input/PlayerControls.json"}]},
    {"id": 60, "name": "loaded", "components": [{"type": "CoreTesting.EventProbe", "id": 61, "label": "loaded"}]}
  ]})");
  ASSERT_TRUE(root);
  // The keep-across-loads flag has moved the object to the top level, so it has to be looked up
  // through the world from here on. The ASSERT stops the test before it would use the object from
  // the wrong place.
  ASSERT_EQ(Child(root, "Changer"), nullptr) << "kept across loads: no longer under the file's root";
  ASSERT_TRUE(tw->Find("Changer"));
  auto* changer = tw->Find("Changer")->GetComponent<Core::SceneChanger>();
  ASSERT_TRUE(changer);
  EXPECT_TRUE(changer->_DontDestroyOnLoad);
  EXPECT_EQ(changer->gameObject()->transform()->parent(), nullptr);
  // Raises the event by hand, which tests the wiring without a scene load.
  changer->onSceneLoaded.Invoke();
  EXPECT_EQ(EventProbe::Calls(), std::vector<std::string>{"loaded"});

  auto* volume = Child(root, "Look")->GetComponent<PostProcessVolume>();
  // The adjustment groups are tested for presence before they are dereferenced below, because a
  // profile need not contain them.
  ASSERT_TRUE(volume && volume->profile.colorAdjustments && volume->profile.filmGrain);
  EXPECT_FLOAT_EQ(volume->profile.colorAdjustments->contrast, 15);
  EXPECT_FLOAT_EQ(volume->profile.colorAdjustments->saturation, -40);
  EXPECT_FLOAT_EQ(volume->profile.colorAdjustments->colorFilter.g, 0.5f);
  EXPECT_FLOAT_EQ(volume->profile.filmGrain->intensity, 0.2f);
  EXPECT_TRUE(volume->profile.retro.scanLines);
  EXPECT_FLOAT_EQ(volume->profile.retro.pixelSize, 3);
  EXPECT_EQ(RenderPipeline::Of(tw.world()).ActiveVolume(), volume);
  auto* handler = Child(root, "Look")->GetComponent<SaturationHandler>();
  EXPECT_EQ(handler->volume.Get(), volume);
  // Compares addresses: the name "GameSettings" must lead to this world's own settings object, not
  // to an equal copy.
  EXPECT_EQ(handler->provider, &Core::GameSettings(tw.world()));
  // The handler took its base value from the volume's profile, -40 in the file, and not from a
  // field of its own in the data.
  EXPECT_FLOAT_EQ(handler->baseSaturationValue, -40);
  // Moves the profile away from the base value, so the reset has something to undo: -40 to -100
  // and back to -40.
  volume->profile.colorAdjustments->saturation = -100;
  handler->ResetSaturation();
  EXPECT_FLOAT_EQ(volume->profile.colorAdjustments->saturation, -40);
  EXPECT_EQ(Child(root, "Pad")->GetComponent<Porting::Core::Switch::PlayStationChanger>()->inputActionAssetPath,
            "input/PlayerControls.json");
  EXPECT_EQ(Child(root, "Pad")->GetComponent<Porting::Core::Switch::SwitchChanger>()->inputActionAssetPath,
            "input/PlayerControls.json");
}

// Stage-start events placed in a scene run among the code's registrants by their order.
TEST_F(Authored, StageStartEventsFromDataRunByTheirOrderAmongCode) {
  // The registry is set up before the scene is placed, so it is there for the placed events to
  // join.
  tw.Create("Registry")->AddComponent<Core::StageChangeRegistry>();
  auto* registry = Core::StageChangeRegistry::Instance();
  ASSERT_TRUE(registry);
  // Its address serves as the owner of the three callbacks below, which share it and differ by the
  // name passed last.
  int owner = 0;
  // The gaps between these orders leave room for the scene's 7 and 150 to fall between them.
  for (int order : {5, 100, 200}) {
    registry->RegisterOnStageStart(
        Callback<>::Lambda(
            &owner, [order] { EventProbe::Calls().push_back("code" + std::to_string(order)); }, "code" + std::to_string(order)),
        order);
  }
  // Placed after the code has registered. If the time of registering decided, both scene events
  // would run last; by order, 7 has to come before 100.
  GameObject* root = Place("StageStart", R"({"id": 1, "name": "Stage", "children": [
    {"id": 10, "name": "Early", "components": [{"type": "Core.StageChangeEditorEvent", "id": 11, "order": 7,
      "onStageStart": {"calls": [{"target": 30, "method": "Hit"}]}}]},
    {"id": 20, "name": "Late", "components": [{"type": "Core.StageChangeEditorEvent", "id": 21, "order": 150,
      "onStageStart": {"calls": [{"target": 31, "method": "Hit"}]}}]},
    {"id": 30, "name": "p7", "components": [{"type": "CoreTesting.EventProbe", "label": "scene7"}]},
    {"id": 31, "name": "p150", "components": [{"type": "CoreTesting.EventProbe", "label": "scene150"}]}
  ]})");
  ASSERT_TRUE(root);
  EXPECT_TRUE(EventProbe::Calls().empty()) << "nothing runs before the stage starts";
  registry->OnStageStartedInvoke();
  // Merged by rising order: 5, 7, 100, 150, 200, with code and scene entries taking turns.
  EXPECT_EQ(EventProbe::Calls(), (std::vector<std::string>{"code5", "scene7", "code100", "scene150", "code200"}));
}
