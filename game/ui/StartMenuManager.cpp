/*
 * Keeps the request as three values: scene, difficulty and opening mode. The call with arguments
 * fills all three; the one without changes the mode alone, so the scene and difficulty already
 * held stay in force.
 */
#include "game/ui/StartMenuManager.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"

ENGINE_ENUM_NAMES(StartMenuManager::MenuInitType, {"FromTitleMenu", 0}, {"FromCharacterSelection", 1})
ENGINE_REGISTER_CLASS(StartMenuManager, "StartMenuManager");
// Stage scenes' buttons go back to the character selection before the menu scene loads.
static void (StartMenuManager::*const kStartWithCharacterSelection)() = &StartMenuManager::StartWithCharacterSelection;
// Registered through a typed pointer because the method is overloaded and its bare name would be
// ambiguous.
static Engine::detail::MessageRegistrar startMenuMessages([] {
  Engine::Messages::Register<StartMenuManager>("StartWithCharacterSelection", kStartWithCharacterSelection);
  Engine::Messages::Register<StartMenuManager>("ResetInitType", &StartMenuManager::ResetInitType);
});

// The opening mode is not visited, so it starts as FromTitleMenu whatever the scene data holds.
void StartMenuManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("sceneField", sceneField);
  v.Field("difficulty", difficulty);
}

void StartMenuManager::StartWithCharacterSelection(const Core::SceneField& scene, Difficulty diff) {
  sceneField = scene;
  difficulty = diff;
  initType_ = MenuInitType::FromCharacterSelection;
}

void StartMenuManager::StartWithCharacterSelection() { initType_ = MenuInitType::FromCharacterSelection; }
