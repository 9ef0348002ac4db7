#pragma once
// An event set by scene data (object + method name, sent through Messages) and by code.
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

struct SceneEventCall {
  Engine::Ref<Engine::GameObject> target;
  std::string method;
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("target", target);
    v.Field("method", method);
  }
};

struct SceneEvent {
  std::vector<SceneEventCall> calls;
  Engine::Multicast<> code;

  void VisitFields(Engine::FieldVisitor& v) { v.Field("calls", calls); }
  SceneEvent& operator+=(Engine::Callback<> c) {
    code += std::move(c);
    return *this;
  }
  SceneEvent& operator-=(const Engine::Callback<>& c) {
    code -= c;
    return *this;
  }
  size_t ListenerCount() const { return calls.size() + code.Count(); }
  void Invoke() const {
    // A copy: a call may change the list (a scene swap destroys targets).
    auto snapshot = calls;
    for (auto& c : snapshot)
      if (auto* go = c.target.Get()) Engine::Messages::Send(*go, c.method);
    code.Invoke();
  }
};

/// A scene event that hands an object to its listeners: scene calls get it as their argument.
template <class T>
struct SceneEventOf {
  std::vector<SceneEventCall> calls;
  Engine::Multicast<T*> code;

  void VisitFields(Engine::FieldVisitor& v) { v.Field("calls", calls); }
  SceneEventOf& operator+=(Engine::Callback<T*> c) {
    code += std::move(c);
    return *this;
  }
  SceneEventOf& operator-=(const Engine::Callback<T*>& c) {
    code -= c;
    return *this;
  }
  size_t ListenerCount() const { return calls.size() + code.Count(); }
  void Invoke(T* arg) const {
    Engine::MessageArg a;
    a.kind = Engine::MessageArg::Kind::Object;
    a.objectValue = arg;
    auto snapshot = calls;
    for (auto& c : snapshot)
      if (auto* go = c.target.Get()) Engine::Messages::Send(*go, c.method, a);
    code.Invoke(arg);
  }
};

}  // namespace Core
