/*
 * Holds the settings for one effect on one animation state: which effect, its delays, and which of
 * entry and exit play or stop it. The four flags are independent and start off, so an unconfigured
 * behaviour does nothing visible.
 */
#pragma once
// The state behaviour through which animation states start and stop a character effect.
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/scene/Ref.h"
#include "game/fx/CharacterVFXManager.h"

namespace Core::Character {
class Unit;
}

class AnimatorVFXManager : public Engine::StateMachineBehaviour {
 public:
  // Set on each state entry and reused on exit; it is not a visited field.
  Engine::Ref<Core::Character::Unit> context;
  CharacterVFXManager::CharactersVFX PlayVFX = CharacterVFXManager::CharactersVFX::JasonKnifeSpin;
  float delayAction = 0;
  float delayToDisableVFX = 0;
  bool PlayOnEnter = false;
  bool StopOnExit = false;
  bool StopOnEnter = false;
  bool PlayOnExit = false;
  bool ignoreRotation = false;

  void OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo& info, int layerIndex) override;
  void OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo& info, int layerIndex) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  CharacterVFXManager* Manager() const;
};
