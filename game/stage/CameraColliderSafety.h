#pragma once
// A zone at one edge of the picture: every 8th frame it looks for players that slipped out past
// it and walks them back into view.
#include <memory>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Collider;
}
namespace Core::Character {
class Controller;
class Unit;
}  // namespace Core::Character

namespace Core {

class CameraColliderSafety : public Engine::Component {
 public:
  ENGINE_CLONEABLE(CameraColliderSafety)
  static constexpr int CheckEveryFrames = 8;
  static constexpr int RegisterOrder = 500;

  // ---- scene values --------------------------------------------------------------------------
  bool isRight = false;
  /// Where a player is walked to, relative to this object's x.
  float offset = 2;

  // ---- state ---------------------------------------------------------------------------------
  Engine::Ref<Engine::Collider> collider;
  std::vector<Engine::Ref<Character::Unit>> players;

  void RegisterUnit(Character::Unit* unit);
  void Check();
  void Check(Character::Unit* unit);
  bool IsOutOfBounds(const Character::Unit& unit) const;
  Engine::Routine FixPlayer(Engine::Ref<Character::Unit> player);

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void SubscribeToSpawner();
  void TryRegister();
  struct Walk {
    bool done = false;
    bool takenOver = false;  // another go-to replaced this one
  };
  void WalkBack(Character::Unit& player, Character::Controller& c, std::shared_ptr<Walk> walk);
  bool registered_ = false;
};

}  // namespace Core
