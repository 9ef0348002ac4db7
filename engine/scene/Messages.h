#pragma once
// Named methods that data can call on an object's components (animation events, timeline
// signals, scene events). A class registers the methods data may name.
#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/ClassRegistry.h"

namespace Engine {

class Component;
class GameObject;
class Object;

struct MessageArg {
  enum class Kind { None, Float, Int, String, Object } kind = Kind::None;
  float floatValue = 0;
  int intValue = 0;
  std::string stringValue;
  Object* objectValue = nullptr;
};

class Messages {
 public:
  using Invoker = std::function<void(Component&, const MessageArg&)>;

  template <class T>
  static void Register(std::string name, void (T::*fn)()) {
    Add(std::move(name), typeid(T), Matcher<T>(), [fn](Component& c, const MessageArg&) { (static_cast<T&>(c).*fn)(); });
  }
  template <class T>
  static void Register(std::string name, void (T::*fn)(float)) {
    Add(std::move(name), typeid(T), Matcher<T>(),
        [fn](Component& c, const MessageArg& a) { (static_cast<T&>(c).*fn)(a.kind == MessageArg::Kind::Int ? float(a.intValue) : a.floatValue); });
  }
  template <class T>
  static void Register(std::string name, void (T::*fn)(int)) {
    Add(std::move(name), typeid(T), Matcher<T>(),
        [fn](Component& c, const MessageArg& a) { (static_cast<T&>(c).*fn)(a.kind == MessageArg::Kind::Float ? int(a.floatValue) : a.intValue); });
  }
  template <class T>
  static void Register(std::string name, void (T::*fn)(bool)) {
    Add(std::move(name), typeid(T), Matcher<T>(), [fn](Component& c, const MessageArg& a) { (static_cast<T&>(c).*fn)(AsBool(a)); });
  }
  template <class T>
  static void Register(std::string name, void (T::*fn)(const std::string&)) {
    Add(std::move(name), typeid(T), Matcher<T>(),
        [fn](Component& c, const MessageArg& a) { (static_cast<T&>(c).*fn)(a.stringValue); });
  }
  template <class T>
  static void Register(std::string name, void (T::*fn)(Object*)) {
    Add(std::move(name), typeid(T), Matcher<T>(),
        [fn](Component& c, const MessageArg& a) { (static_cast<T&>(c).*fn)(a.objectValue); });
  }

  /// A method whose call depends on the argument's kind (say, an overload without one).
  template <class T, class F>
  static void RegisterCall(std::string name, F f) {
    Add(std::move(name), typeid(T), Matcher<T>(), [f](Component& c, const MessageArg& a) { f(static_cast<T&>(c), a); });
  }

  /// Calls `name` on every component of `go` that registered it. Returns whether any did.
  static bool Send(const GameObject& go, std::string_view name, const MessageArg& arg = {});
  /// True when some class registered `name`.
  static bool IsKnown(std::string_view name);
  /// A toggle's state as an event hands it over: a non-zero number, or the text "true".
  static bool AsBool(const MessageArg& a) {
    switch (a.kind) {
      case MessageArg::Kind::Int: return a.intValue != 0;
      case MessageArg::Kind::Float: return a.floatValue != 0;
      case MessageArg::Kind::String: return a.stringValue == "true";
      case MessageArg::Kind::Object: return a.objectValue != nullptr;
      default: return false;
    }
  }

 private:
  template <class T>
  static std::function<bool(Component&)> Matcher() {
    return [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; };
  }
  static void Add(std::string name, std::type_index type, std::function<bool(Component&)> match, Invoker inv);
};

namespace detail {
struct MessageRegistrar {
  template <class F>
  explicit MessageRegistrar(F f) { f(); }
};
}  // namespace detail
}  // namespace Engine

/// Lets data call Type::Method by the name "Method".
#define ENGINE_REGISTER_MESSAGE(Type, Method)                                               \
  static ::Engine::detail::MessageRegistrar ENGINE_CONCAT(engine_msg_, __COUNTER__)([] { \
    ::Engine::Messages::Register<Type>(#Method, &Type::Method);                            \
  })
