/*
 * Registers the three id list classes and their holder, and puts the holder into its world's
 * service registry between Awake and OnDestroy, where SoundManager::Soundtrack finds it.
 */
#include "game/audio/OmbrakObjListManager.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"

// The lists are instances of one template, but each needs its own registered class name.
ENGINE_REGISTER_CLASS(Ombrak::Audio::SoundtrackList, "Ombrak.Audio.SoundtrackList");
ENGINE_REGISTER_CLASS(Ombrak::Audio::SFXList, "Ombrak.Audio.SFXList");
ENGINE_REGISTER_CLASS(Ombrak::Audio::VoiceOverList, "Ombrak.Audio.VoiceOverList");
ENGINE_REGISTER_CLASS(Ombrak::OmbrakObjListManager, "Ombrak.OmbrakObjListManager");

namespace Ombrak {

void OmbrakObjListManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("soundtrackList", soundtrackList);
  v.Field("sfxList", sfxList);
  v.Field("voiceOver", voiceOver);
}

void OmbrakObjListManager::Awake() {
  Singleton::Awake();
  // A stand-in already serving keeps its slot.
  if (!IsDestroyRequested() && !world()->services().Get<OmbrakObjListManager>())
    world()->services().Provide<OmbrakObjListManager>(this);
}

void OmbrakObjListManager::OnDestroy() {
  // Withdrawn before the base teardown, so lookups stop finding an object that is going away.
  world()->services().WithdrawAll(this);
  Singleton::OnDestroy();
}

}  // namespace Ombrak
