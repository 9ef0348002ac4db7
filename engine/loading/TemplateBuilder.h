#pragma once
// Builds a template file into the template store: the scene loader's part of asset loading.
#include <string>

namespace Engine {

class AssetDatabase;
class GameObject;
class Scene;

/// Builds the template at asset `path` (inactive, in `store`) and gives its root; none when the
/// file is missing or not a template (reported). For the asset database's template loads.
GameObject* BuildTemplate(AssetDatabase& db, const std::string& path, Scene* store);

}  // namespace Engine
