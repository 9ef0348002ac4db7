#pragma once
// Builds a template file into the template store: the scene loader's part of asset loading.
#include <string>

namespace Engine {
class AssetDatabase;
class GameObject;
class Scene;
}  // namespace Engine

namespace Engine::detail {
GameObject* BuildTemplate(AssetDatabase& db, const std::string& path, Scene* store);
}
