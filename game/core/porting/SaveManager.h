#pragma once
// The typed key/value save store. Every operation acts on the in-memory dictionary at once;
// writing is deferred: all save requests of one frame give one write, a frame later, through
// the platform back-end, run on the persistent services object.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/nrbf/Value.h"
#include "engine/routines/RoutineHandle.h"

namespace Porting {

class PlatformBase;

/// How a C++ type is kept in the store. Specialised for the types the game saves.
template <class T>
struct SaveValue;

class SaveManager {
 public:
  static constexpr const char* SAVE_VERSION = "SaveVersion";
  static constexpr int CURRENT_SAVE_VERSION = 0;
  static constexpr int LAST_SUPPORTED_VERSION = 0;

  explicit SaveManager(PlatformBase* platform);

  /// `def` when the key is absent. A value stored with another type is logged as an error
  /// and `def` is returned.
  template <class T>
  T Get(const std::string& key, T def) const {
    const Engine::Nrbf::Value* v = data.Find(key);
    if (!v) return def;
    T out{};
    if (!SaveValue<T>::From(*v, out)) {
      LogWrongType(key, *v, SaveValue<T>::Name());
      return def;
    }
    return out;
  }
  std::string Get(const std::string& key, const char* def) const { return Get<std::string>(key, std::string(def)); }

  template <class T>
  void Set(const std::string& key, const T& val, bool save = true) {
    data.Set(key, SaveValue<T>::To(val));
    if (save) Save();
  }
  void Set(const std::string& key, const char* val, bool save = true) { Set<std::string>(key, std::string(val), save); }

  bool Exists(const std::string& key) const { return data.Contains(key); }
  void Delete(const std::string& key);
  void DeleteAll();
  /// Stored keys that begin with `path` (and end with `searchPattern`), in store order.
  std::vector<std::string> GetKeys(const std::string& path) const;
  std::vector<std::string> GetKeys(const std::string& path, const std::string& searchPattern) const;

  /// Schedules a write: a pending one not yet done is replaced by a new one a frame later.
  void Save();
  void Load();
  bool FullyLoaded() const;
  void SaveVersionControl();

  /// Writes a save still waiting for its frame at once and waits until every write is on
  /// disk. Call before the process ends (quitting, a signal); cheap when nothing is pending.
  void Flush();

  /// Whether a write is scheduled and has not happened yet.
  bool SavePending() const { return saveCoroutine.IsRunning(); }

  /// The store: a string-to-value dictionary, keys in insertion order.
  Engine::Nrbf::Value data;
  PlatformBase* currentPlatform;
  Engine::RoutineHandle saveCoroutine;

 private:
  static void LogWrongType(const std::string& key, const Engine::Nrbf::Value& v, const char* wanted);
};

// ---- stored forms -------------------------------------------------------------------------
template <>
struct SaveValue<Engine::Nrbf::Value> {
  static const char* Name() { return "value"; }
  static Engine::Nrbf::Value To(const Engine::Nrbf::Value& v) { return v; }
  static bool From(const Engine::Nrbf::Value& v, Engine::Nrbf::Value& out) {
    out = v;
    return true;
  }
};
#define PORTING_SAVE_SCALAR(Type, KindName, As, Label)                           \
  template <>                                                                    \
  struct SaveValue<Type> {                                                       \
    static const char* Name() { return Label; }                                  \
    static Engine::Nrbf::Value To(const Type& v) { return Engine::Nrbf::Value(v); } \
    static bool From(const Engine::Nrbf::Value& v, Type& out) {                  \
      if (v.kind() != Engine::Nrbf::Kind::KindName) return false;                \
      out = v.As();                                                              \
      return true;                                                               \
    }                                                                            \
  };
PORTING_SAVE_SCALAR(bool, Bool, AsBool, "bool")
PORTING_SAVE_SCALAR(int32_t, Int32, AsInt32, "int")
PORTING_SAVE_SCALAR(int64_t, Int64, AsInt64, "long")
PORTING_SAVE_SCALAR(float, Float, AsFloat, "float")
PORTING_SAVE_SCALAR(double, Double, AsDouble, "double")
PORTING_SAVE_SCALAR(std::string, String, AsString, "string")
#undef PORTING_SAVE_SCALAR

/// String-to-bool dictionaries (achievement unlocks per user).
template <>
struct SaveValue<std::map<std::string, bool>> {
  static const char* Name() { return "string-to-bool dictionary"; }
  static Engine::Nrbf::Value To(const std::map<std::string, bool>& m);
  static bool From(const Engine::Nrbf::Value& v, std::map<std::string, bool>& out);
};
template <>
struct SaveValue<std::vector<std::string>> {
  static const char* Name() { return "string array"; }
  static Engine::Nrbf::Value To(const std::vector<std::string>& list);
  static bool From(const Engine::Nrbf::Value& v, std::vector<std::string>& out);
};
template <>
struct SaveValue<Engine::Vector2> {
  static const char* Name() { return "Vector2"; }
  static Engine::Nrbf::Value To(const Engine::Vector2& v) { return Engine::Nrbf::Value::Vector2(v.x, v.y); }
  static bool From(const Engine::Nrbf::Value& v, Engine::Vector2& out);
};
template <>
struct SaveValue<Engine::Vector3> {
  static const char* Name() { return "Vector3"; }
  static Engine::Nrbf::Value To(const Engine::Vector3& v) { return Engine::Nrbf::Value::Vector3(v.x, v.y, v.z); }
  static bool From(const Engine::Nrbf::Value& v, Engine::Vector3& out);
};
template <>
struct SaveValue<Engine::Quaternion> {
  static const char* Name() { return "Quaternion"; }
  static Engine::Nrbf::Value To(const Engine::Quaternion& q) { return Engine::Nrbf::Value::Quaternion(q.x, q.y, q.z, q.w); }
  static bool From(const Engine::Nrbf::Value& v, Engine::Quaternion& out);
};
template <>
struct SaveValue<Engine::Color> {
  static const char* Name() { return "Color"; }
  static Engine::Nrbf::Value To(const Engine::Color& c) { return Engine::Nrbf::Value::Color(c.r, c.g, c.b, c.a); }
  static bool From(const Engine::Nrbf::Value& v, Engine::Color& out);
};

}  // namespace Porting
