#pragma once
// A scene named by data; converts to its scene name.
#include <string>

#include "engine/serialization/FieldVisitor.h"

namespace Core {

struct SceneField {
  std::string m_SceneAsset;  // editor only
  std::string m_SceneName;

  SceneField() = default;
  SceneField(std::string name) : m_SceneName(std::move(name)) {}
  const std::string& SceneName() const { return m_SceneName; }
  operator const std::string&() const { return m_SceneName; }
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("m_SceneAsset", m_SceneAsset);
    v.Field("m_SceneName", m_SceneName);
  }
};

}  // namespace Core
