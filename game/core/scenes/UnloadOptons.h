#pragma once
// Which scene a change unloads, chosen from a given object.
#include "engine/serialization/EnumNames.h"

namespace Engine {
class GameObject;
}

namespace Core {

enum class UnloadOptons { Nothing = 0, SceneOfThisGO = 1, MainScene = 2, SceneOfGameManager = 3 };
ENGINE_ENUM_NAMES(UnloadOptons, {"Nothing", 0}, {"SceneOfThisGO", 1}, {"MainScene", 2}, {"SceneOfGameManager", 3})

/// The object whose scene goes: none, `given`, the active scene's first root, or the game
/// manager's object (GameManagerObject()).
Engine::GameObject* ChooseObjectToUnload(UnloadOptons option, Engine::GameObject* given);

/// The stage hub's object (the one providing the stage runner) in the current world, or none.
Engine::GameObject* GameManagerObject();

}  // namespace Core
