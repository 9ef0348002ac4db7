#pragma once
// Engine-internal: builds a template file into the template store (defined by the scene loader).
#include <string>

namespace Engine {
class AssetDatabase;
class GameObject;
class Scene;
}  // namespace Engine

namespace Engine::detail {
GameObject* BuildTemplate(AssetDatabase& db, const std::string& path, Scene* store);
}
