#pragma once
// Interface sound components: their operations are bound to widget, selection and pause events
// in the scene and play effect ids of the effect list through the shared PlaySound.
#include "engine/scene/Component.h"
#include "engine/ui/EventData.h"
#include "game/audio/AudioEnums.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/fx/CustomAudioClip.h"

namespace Core {

class UISFXSounds : public Engine::Component {
 public:
  /// Plays the record's clip for interface and voice sounds (the new version while the original
  /// soundtrack is chosen) on the sound manager of `near`'s world; nothing for no record.
  static void PlaySound(const Engine::Component* near, const CustomAudioClip* customAudioClip, Audio::ClipType clipType);

 protected:
  /// A fresh draw of `id` from the effect list.
  const CustomAudioClip* Record(Ombrak::Audio::SFXTypes id) const;
  void PlayId(Ombrak::Audio::SFXTypes id) const { PlaySound(this, Record(id), Audio::ClipType::SFX); }
  bool WantsFrameCallbacks() const override { return false; }
};

class UIButtonSounds : public UISFXSounds {
 public:
  ENGINE_CLONEABLE(UIButtonSounds)
  void VisitFields(Engine::FieldVisitor& v) override;
  Ombrak::Audio::SFXTypes buttonSelected = Ombrak::Audio::SFXTypes::Selection;
  Ombrak::Audio::SFXTypes buttonClicked = Ombrak::Audio::SFXTypes::Accept;
  Ombrak::Audio::SFXTypes buttonBack = Ombrak::Audio::SFXTypes::Cancel;
  const CustomAudioClip* ButtonSelection() const { return Record(buttonSelected); }
  const CustomAudioClip* ButtonClicked() const { return Record(buttonClicked); }
  const CustomAudioClip* ButtonBack() const { return Record(buttonBack); }
  void PlayOnSelect() { PlayId(buttonSelected); }
  void PlayOnClick() { PlayId(buttonClicked); }
  void PlayOnBack() { PlayId(buttonBack); }
};

class UICharacterSelectionSounds : public UISFXSounds {
 public:
  ENGINE_CLONEABLE(UICharacterSelectionSounds)
  void VisitFields(Engine::FieldVisitor& v) override;
  Ombrak::Audio::SFXTypes changeCharacter = Ombrak::Audio::SFXTypes::CharacterSelect;
  Ombrak::Audio::SFXTypes changeCharacterVariant = Ombrak::Audio::SFXTypes::CharacterColorVariant;
  Ombrak::Audio::SFXTypes characterSelected = Ombrak::Audio::SFXTypes::CharacterAccept;
  Ombrak::Audio::SFXTypes cancel = Ombrak::Audio::SFXTypes::SelectScreenCancel;
  Ombrak::Audio::SFXTypes finishSelection = Ombrak::Audio::SFXTypes::SelectScreenFinish;
  const CustomAudioClip* ChangeCharacter() const { return Record(changeCharacter); }
  const CustomAudioClip* ChangeCharacterVariant() const { return Record(changeCharacterVariant); }
  const CustomAudioClip* CharacterSelected() const { return Record(characterSelected); }
  const CustomAudioClip* Cancel() const { return Record(cancel); }
  const CustomAudioClip* FinishSelection() const { return Record(finishSelection); }
  void PlayOnCharacterChange() { PlayId(changeCharacter); }
  void PlayOnCharacterVariantChange() { PlayId(changeCharacterVariant); }
  void PlayOnCharacterSelected() { PlayId(characterSelected); }
  void PlayOnCancel() { PlayId(cancel); }
  void PlayOnFinishSelection() { PlayId(finishSelection); }
};

class UIPauseMenuSounds : public UISFXSounds {
 public:
  ENGINE_CLONEABLE(UIPauseMenuSounds)
  void VisitFields(Engine::FieldVisitor& v) override;
  Ombrak::Audio::SFXTypes pauseMenuOn = Ombrak::Audio::SFXTypes::PauseStart;
  Ombrak::Audio::SFXTypes pauseMenuOff = Ombrak::Audio::SFXTypes::PauseEnd;
  void PlayOnPauseOn() { PlayId(pauseMenuOn); }
  void PlayOnPauseOff() { PlayId(pauseMenuOff); }
};

/// Turns its widget's selection and deselection into scene-set events.
class UISelectionHandler : public Engine::Component, public Engine::ISelectHandler, public Engine::IDeselectHandler {
 public:
  ENGINE_CLONEABLE(UISelectionHandler)
  void VisitFields(Engine::FieldVisitor& v) override;
  SceneEvent onSelect, onDeselect;
  void OnSelect(Engine::BaseEventData& eventData) override;
  void OnDeselect(Engine::BaseEventData& eventData) override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Core
