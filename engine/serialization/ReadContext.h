#pragma once
// What a reader asks its surroundings for: data assets by path, objects by local id inside the
// scene or template being built, and templates by path. Writers ask for local ids back.
#include <cstdint>
#include <memory>
#include <string_view>

namespace Engine {

class DataAsset;
class Object;

class ReadContext {
 public:
  virtual ~ReadContext() = default;
  /// The shared asset at `path`, or none (the context reports why).
  virtual std::shared_ptr<DataAsset> ResolveAsset(std::string_view path) = 0;
  /// The object or component with this local id, or none.
  virtual Object* ResolveLocal(int64_t) { return nullptr; }
  /// The root object of the template at `path`, or none.
  virtual Object* ResolveTemplate(std::string_view) { return nullptr; }
};

class WriteContext {
 public:
  virtual ~WriteContext() = default;
  /// Local id of an object written in the same file; -1 when it is not part of it.
  virtual int64_t LocalIdOf(const Object*) { return -1; }
  /// Path a template root was loaded from; empty when it is not a template.
  virtual std::string_view TemplatePathOf(const Object*) { return {}; }
};

}  // namespace Engine
