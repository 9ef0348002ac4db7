#pragma once
// Shader programs (with their keyword sets) that the pool manager reads ahead when it wakes, so
// the first spawn of an effect does not stall on a shader file.
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

class ShaderVariantCollection : public Engine::DataAsset {
 public:
  struct ShaderVariant {
    std::string shader;                 // name under the shader search path
    std::vector<std::string> keywords;  // keywords that variant switches on
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("shader", shader);
      v.Field("keywords", keywords);
    }
  };

  std::vector<ShaderVariant> variants;

  int variantCount() const { return static_cast<int>(variants.size()); }
  /// Looks every variant's shader up once (cached for the run); a missing file is logged by the
  /// shader lookup and skipped.
  void WarmUp() const;

  void VisitFields(Engine::FieldVisitor& v) override { v.Field("variants", variants); }
};

}  // namespace Core
