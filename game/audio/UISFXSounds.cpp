/*
 * Sends interface sound records to the sound manager and passes selection events on to listeners
 * set in the scene. PlaySound and Record look up their service at each call and keep no pointer to
 * it, so neither depends on the order in which objects wake. A missing service or record means
 * silence, and a null from Record can go straight into PlaySound.
 */
#include "game/audio/UISFXSounds.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/audio/OmbrakObjListManager.h"
#include "game/audio/SoundManager.h"

ENGINE_REGISTER_CLASS(Core::UIButtonSounds, "Core.UIButtonSounds");
ENGINE_REGISTER_CLASS(Core::UICharacterSelectionSounds, "Core.UICharacterSelectionSounds");
ENGINE_REGISTER_CLASS(Core::UIPauseMenuSounds, "Core.UIPauseMenuSounds");
ENGINE_REGISTER_CLASS(Core::UISelectionHandler, "Core.UISelectionHandler");
ENGINE_REGISTER_MESSAGE(Core::UIButtonSounds, PlayOnSelect);
ENGINE_REGISTER_MESSAGE(Core::UIButtonSounds, PlayOnClick);
ENGINE_REGISTER_MESSAGE(Core::UIButtonSounds, PlayOnBack);
ENGINE_REGISTER_MESSAGE(Core::UICharacterSelectionSounds, PlayOnCharacterChange);
ENGINE_REGISTER_MESSAGE(Core::UICharacterSelectionSounds, PlayOnCharacterVariantChange);
ENGINE_REGISTER_MESSAGE(Core::UICharacterSelectionSounds, PlayOnCharacterSelected);
ENGINE_REGISTER_MESSAGE(Core::UICharacterSelectionSounds, PlayOnCancel);
ENGINE_REGISTER_MESSAGE(Core::UICharacterSelectionSounds, PlayOnFinishSelection);
ENGINE_REGISTER_MESSAGE(Core::UIPauseMenuSounds, PlayOnPauseOn);
ENGINE_REGISTER_MESSAGE(Core::UIPauseMenuSounds, PlayOnPauseOff);

namespace Core {

// The component named near only tells which registry to search for the manager; the sound is not
// tied to it in any other way.
void UISFXSounds::PlaySound(const Engine::Component* near, const CustomAudioClip* customAudioClip,
                            Audio::ClipType clipType) {
  if (!customAudioClip) return;
  // The remaining arguments keep their defaults, so the sound plays once without fades. The
  // manager picks the record's version and volume, and refuses a clip it started less than 0.1 s
  // ago.
  if (auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(near)) sound->PlayClip(*customAudioClip, clipType);
}

// Gives null when the list manager or its effects list is absent; otherwise the result is whatever
// the list holds for the id.
const CustomAudioClip* UISFXSounds::Record(Ombrak::Audio::SFXTypes id) const {
  auto* lists = Engine::ServiceRegistry::Find<Ombrak::OmbrakObjListManager>(this);
  const auto* sfx = lists ? lists->SFXList() : nullptr;
  return sfx ? (*sfx)[id] : nullptr;
}

void UIButtonSounds::VisitFields(Engine::FieldVisitor& v) {
  // The visitor knows each field by its quoted key, not by its member name, so renaming a member
  // is harmless while the key stays the same.
  Component::VisitFields(v);
  v.Field("buttonSelected", buttonSelected);
  v.Field("buttonClicked", buttonClicked);
  v.Field("buttonBack", buttonBack);
}

void UICharacterSelectionSounds::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("changeCharacter", changeCharacter);
  v.Field("changeCharacterVariant", changeCharacterVariant);
  v.Field("characterSelected", characterSelected);
  v.Field("cancel", cancel);
  v.Field("finishSelection", finishSelection);
}

void UIPauseMenuSounds::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("pauseMenuOn", pauseMenuOn);
  v.Field("pauseMenuOff", pauseMenuOff);
}

void UISelectionHandler::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("onSelect", onSelect);
  v.Field("onDeselect", onDeselect);
}

void UISelectionHandler::OnSelect(Engine::BaseEventData&) {
  // The event data stops here: listeners are invoked without it, and with none attached the event
  // is dropped.
  if (onSelect.ListenerCount() > 0) onSelect.Invoke();
}

void UISelectionHandler::OnDeselect(Engine::BaseEventData&) {
  if (onDeselect.ListenerCount() > 0) onDeselect.Invoke();
}

}  // namespace Core
