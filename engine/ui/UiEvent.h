#pragma once
// An event that scene data wires: a list of calls (an object and a method name that one of its
// components registered with ENGINE_REGISTER_MESSAGE), plus listeners added by code. The
// argument, when there is one, is handed to methods that take one.
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

struct UiEventCall {
  Ref<GameObject> target;
  std::string method;
  void VisitFields(FieldVisitor& v) {
    v.Field("target", target);
    v.Field("method", method);
  }
};

template <class... A>
struct UiEvent {
  std::vector<UiEventCall> calls;
  Multicast<A...> code;

  void VisitFields(FieldVisitor& v) { v.Field("calls", calls); }
  UiEvent& operator+=(Callback<A...> c) {
    code += std::move(c);
    return *this;
  }
  UiEvent& operator-=(const Callback<A...>& c) {
    code -= c;
    return *this;
  }
  size_t ListenerCount() const { return calls.size() + code.Count(); }
  void RemoveAllListeners() { code.Clear(); }
  void Invoke(A... a) const {
    MessageArg arg;
    (Fill(arg, a), ...);
    // A copy: a call may change the list (a view switch destroys or deactivates targets).
    auto snapshot = calls;
    for (auto& c : snapshot)
      if (auto* go = c.target.Get()) Messages::Send(*go, c.method, arg);
    code.Invoke(a...);
  }

 private:
  template <class T>
  static void Fill(MessageArg& arg, const T& value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool> || std::is_integral_v<D> || std::is_enum_v<D>) {
      arg.kind = MessageArg::Kind::Int, arg.intValue = static_cast<int>(value);
      arg.floatValue = static_cast<float>(value);
    } else if constexpr (std::is_floating_point_v<D>) {
      arg.kind = MessageArg::Kind::Float, arg.floatValue = static_cast<float>(value);
      arg.intValue = static_cast<int>(value);
    } else if constexpr (std::is_convertible_v<D, std::string>) {
      arg.kind = MessageArg::Kind::String, arg.stringValue = value;
    }
  }
};

}  // namespace Engine
