/*
 * Looks up the shader named by each variant, passing over empty names; the result is dropped
 * because the lookup itself caches it.
 */
#include "game/core/pools/ShaderVariantCollection.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/Shader.h"

namespace Core {

ENGINE_REGISTER_CLASS(ShaderVariantCollection, "Core.ShaderVariantCollection");

void ShaderVariantCollection::WarmUp() const {
  for (const ShaderVariant& variant : variants)
    if (!variant.shader.empty()) (void)Engine::Shader::Find(variant.shader);
}

}  // namespace Core
