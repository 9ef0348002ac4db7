#pragma once
// Creates components, data assets and plain classes by the name data gives them
// ("Core.Character.VavaBehaviour"). Nothing is ever loaded as code: an unknown name gives none.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Reflected.h"

namespace Engine {

struct ClassInfo {
  std::string name;
  std::type_index type;
  std::function<std::unique_ptr<Reflected>()> factory;
  /// True when `r` is an instance of this class or one derived from it.
  std::function<bool(const Reflected&)> isInstance;
};

class ClassRegistry {
 public:
  template <class T>
  static void Register(std::string name) {
    Add(ClassInfo{std::move(name), std::type_index(typeid(T)),
                  [] { return std::unique_ptr<Reflected>(new T()); },
                  [](const Reflected& r) { return dynamic_cast<const T*>(&r) != nullptr; }});
  }

  static const ClassInfo* Find(std::string_view name);
  static const ClassInfo* Find(std::type_index type);
  /// Registered name of an instance's exact class, or its C++ type name when unregistered.
  static std::string NameOf(const Reflected& r);
  template <class T>
  static std::string NameOf() {
    auto* info = Find(std::type_index(typeid(T)));
    return info ? info->name : std::string(typeid(T).name());
  }

  /// Creates `name` when it is registered and derives from Base; otherwise none and one log line.
  template <class Base>
  [[nodiscard]] static std::unique_ptr<Base> Create(std::string_view name) {
    auto obj = CreateRaw(name);
    if (!obj) return nullptr;
    if (auto* b = dynamic_cast<Base*>(obj.get())) {
      obj.release();
      return std::unique_ptr<Base>(b);
    }
    LogWrongBase(name, typeid(Base).name());
    return nullptr;
  }
  /// True when `name` is registered and its instances are Base.
  template <class Base>
  static bool IsA(std::string_view name) {
    auto* info = Find(name);
    if (!info) return false;
    auto probe = info->factory();
    return dynamic_cast<Base*>(probe.get()) != nullptr;
  }
  /// All registered classes whose instances are Base.
  template <class Base>
  static std::vector<const ClassInfo*> AllOf() {
    std::vector<const ClassInfo*> out;
    for (auto* info : All())
      if (auto probe = info->factory(); dynamic_cast<Base*>(probe.get())) out.push_back(info);
    return out;
  }
  static std::vector<const ClassInfo*> All();

 private:
  static void Add(ClassInfo info);
  [[nodiscard]] static std::unique_ptr<Reflected> CreateRaw(std::string_view name);
  static void LogWrongBase(std::string_view name, const char* base);
};

namespace detail {
template <class T>
struct ClassRegistrar {
  explicit ClassRegistrar(const char* name) { ClassRegistry::Register<T>(name); }
};
}  // namespace detail
}  // namespace Engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)
/// Registers a default-constructible class under its data name; use at namespace scope in a .cpp.
#define ENGINE_REGISTER_CLASS(Type, Name) \
  static ::Engine::detail::ClassRegistrar<Type> ENGINE_CONCAT(engine_registrar_, __COUNTER__)(Name)
