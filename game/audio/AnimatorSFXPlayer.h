#pragma once
// The state behaviour through which an animation state plays an effect id of the effect list
// when it is entered and/or left, at once or after a delay of game time.
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/scene/Ref.h"
#include "game/audio/AudioEnums.h"

namespace Core::Character {
class Unit;
}

class AnimatorSFXPlayer : public Engine::StateMachineBehaviour {
 public:
  Ombrak::Audio::SFXTypes audio = Ombrak::Audio::SFXTypes::None;
  float delay = 0;
  bool playOnStart = false;
  bool playOnExit = false;
  /// Found on the animator's object the first time the state plays.
  Engine::Ref<Core::Character::Unit> unit;

  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& info, int layerIndex) override;
  void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& info, int layerIndex) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  void PlaySound(Engine::Animator& animator);
};
