#pragma once
// Switches named child objects of a character on and off (weapon trails, auras, charge glows):
// callers name an entry by a key asset, whose name is the key. Switches asked for the end of
// the frame are applied late in it, in the order asked.
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/combat/IObjectActivator.h"

namespace Engine {
class DataAsset;
class FieldVisitor;
class GameObject;
}  // namespace Engine

namespace Core {

class CharacterGOActivator : public Engine::Component, public IObjectActivator {
 public:
  ENGINE_CLONEABLE(CharacterGOActivator)
  struct Activable {
    Engine::Ref<Engine::GameObject> gameObject;
    std::shared_ptr<Engine::DataAsset> activator;
    /// Game time of the last switch-on; -1 before the first.
    float activationTime = -1;
    void VisitFields(Engine::FieldVisitor& v);
    void Activate();
    void Deactivate();
    void SetActive(bool value) { value ? Activate() : Deactivate(); }
    bool activated() const;
    void activated(bool value) { SetActive(value); }
    /// Seconds since the object was switched on, -1 while it is off.
    float GetActiveDuration() const;
  };

  std::vector<Activable> switchables;
  void VisitFields(Engine::FieldVisitor& v) override;

  void SetActive(const std::shared_ptr<Engine::DataAsset>& activator, bool value, bool waitUntilEndOfFrame) override;
  bool IsActive(const std::shared_ptr<Engine::DataAsset>& activator) const;
  /// As above, with `duration` the seconds since the switch-on, -1 when off or unregistered.
  bool IsActive(const std::shared_ptr<Engine::DataAsset>& activator, float& outDuration) const;
  Engine::GameObject* GetTargetOf(const std::shared_ptr<Engine::DataAsset>& activator) const;
  void DeactivateAll();

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  Activable* Find(const std::shared_ptr<Engine::DataAsset>& activator) const;
  std::unordered_map<std::string, size_t> switchablesDictionary;
  std::vector<std::pair<size_t, bool>> objectsToSwitch;
  bool lateSwich = false;
};

}  // namespace Core
