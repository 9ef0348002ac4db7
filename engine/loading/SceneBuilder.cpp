#include "engine/assets/AssetDatabase.h"
#include "engine/assets/detail/TemplateBuilder.h"
#include "engine/serialization/DataErrors.h"

namespace Engine::detail {
GameObject* BuildTemplate(AssetDatabase&, const std::string& path, Scene*) {
  DataErrors::Report(path, "", "templates are not supported yet");
  return nullptr;
}
}  // namespace Engine::detail
