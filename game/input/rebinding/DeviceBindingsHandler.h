#pragma once
// The controls page: saves, cancels and resets the players' binding overrides, holds the lists
// its rows check a new binding against, and lets the page be left with OK only while every
// binding has a control. The page edits the world's shared action asset; save makes the store
// and every player equal to it, cancel makes it and every player equal to the store.
#include <memory>
#include <string>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/events/ControllerTypeSource.h"
#include "game/input/rebinding/StoredBindings.h"

namespace Engine {
class Button;
class InputActionAsset;
class Text;
}  // namespace Engine

namespace UI {

class RebindActionUI;

class DeviceBindingsHandler : public Engine::Component {
 public:
  ENGINE_CLONEABLE(DeviceBindingsHandler)

  /// Per controller type, the display names of controls a row must not take.
  struct IgnoreBindings {
    Core::ControllerType ControllerType = Core::ControllerType::None;
    std::vector<std::string> Bindings;
    void VisitFields(Engine::FieldVisitor& v);
  };

  /// A keyboard direction-key set: configured, never applied.
  struct DirectionsSet {
    std::vector<std::string> paths;
    std::string swappableDirectionsTarget, swappableDirectionsUITarget, swappableLeftTarget, swappableRightTarget;
    std::vector<std::string> swappableATargets, swappableDTargets;
    std::string swappableFTarget, swappableJumpAttackTarget;
    std::string fakeTexts;
    void VisitFields(Engine::FieldVisitor& v);
  };

  // ---- scene values, in declaration order --------------------------------------------------------
  /// The asset the page edits (under the assets folder).
  std::string inputActions = "input/PlayerControls.json";
  std::string targetControlScheme;
  std::string settings;
  std::vector<Engine::Ref<RebindActionUI>> rebindSettings;
  std::vector<IgnoreBindings> IgnoreBindingslist;
  std::vector<DirectionsSet> swappableDirections;
  Engine::Ref<Engine::Text> directionsText;
  Engine::Ref<Engine::Button> okButton;
  Engine::Ref<Engine::GameObject> dirButton;
  std::vector<std::string> SwappableBindingsList;
  std::vector<std::string> ActionDuplicateIgnoreList;
  static constexpr const char* saveFileKey = StoredBindings::kSaveKey;
  int currentDirectionSet = 0;

  /// One frame later, on the services object: store the page's overrides and give them to
  /// every player.
  void SaveSettings();
  /// One frame later, on the services object: the page and every player get the stored overrides.
  void CancelChanges();
  /// Drops the overrides of the current device kind on the page and the players (not stored).
  void ResetAllBindings();
  /// Redraws every row; OK is interactable exactly when every binding has a control.
  void CheckIfAllBindingsAssigned();
  void UpdateBindingDisplay();
  /// The ignore list of `controllerType`; none, logged, when the page has none.
  const std::vector<std::string>* GetList(Core::ControllerType controllerType) const;
  /// Steps to the next direction set: the sets are never applied, so nothing happens.
  void NextDirectionSet() {}

  /// The page's asset (the world's shared copy); none when it cannot be loaded.
  Engine::InputActionAsset* actions();
  bool OkInteractable() const;

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  /// Loads `text` into every player's actions and raises the bindings change for each.
  static void DistributeToPlayers(Engine::World& world, const std::string& text);
  static void RaiseBindingsChanged(Engine::World& world, Engine::InputActionAsset* asset);
  static Engine::Routine SaveLater(Engine::Ref<DeviceBindingsHandler> page, std::shared_ptr<Engine::InputActionAsset> asset,
                                   int directionSet, Engine::World* world);
  static Engine::Routine CancelLater(Engine::Ref<DeviceBindingsHandler> page,
                                     std::shared_ptr<Engine::InputActionAsset> asset, Engine::World* world);
  void SetOkInteractable(bool on);
  void StartOnServices(Engine::Routine routine);

  std::shared_ptr<Engine::InputActionAsset> asset_;
};

}  // namespace UI
