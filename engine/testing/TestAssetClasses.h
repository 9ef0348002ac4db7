/*
 * Defines data, module and component types that between them cover scalars, enums, nested structs,
 * lists, owned polymorphic objects, shared assets and scene references. Each type lists its fields
 * in `VisitFields`, and the string given there is the key in the data. Registration ties the
 * classes to their type names and has to run before data naming them is read.
 */
#pragma once
// Small serialisable classes the test data under assets/tests/ is made of, shared by the
// engine tests, the benchmarks and tools/check-assets. Call RegisterTestAssetClasses() first.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AnimationCurve.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine::Testing {

void RegisterTestAssetClasses();

// The non-zero values are separate bits, so A and B together make 3, which has no name in the
// table below.
enum class TestMove { Null = 0, A = 1, B = 2, Jump = 4 };
// Repeats each value by hand, so a new enumerator has to be added here as well.
ENGINE_ENUM_NAMES(TestMove, {"Null", 0}, {"A", 1}, {"B", 2}, {"Jump", 4})

struct TestBonus {
  float critChance = 0;
  std::string label;
  void VisitFields(FieldVisitor& v) {
    v.Field("critChance", critChance);
    v.Field("label", label);
  }
};

// Visits nothing, which is why the derived modules do not call it; a field added here would need
// them to.
class TestModule : public Reflected {
 public:
  void VisitFields(FieldVisitor&) override {}
};
class TestPushModule : public TestModule {
 public:
  float force = 1;
  void VisitFields(FieldVisitor& v) override { v.Field("force", force); }
};
class TestStunModule : public TestModule {
 public:
  float seconds = 0;
  void VisitFields(FieldVisitor& v) override { v.Field("seconds", seconds); }
};

class TestStatsSO : public DataAsset {
 public:
  int hp = 100;
  float speed = 1;
  TestMove move = TestMove::Null;
  Color tint = Color::white();
  std::vector<int> levels;
  TestBonus bonus;
  // Held through base pointers, so one list can mix module kinds.
  std::vector<std::unique_ptr<TestModule>> modules;
  std::shared_ptr<Sprite> icon;
  std::shared_ptr<TestStatsSO> parent;
  AnimationCurve falloff;
  void VisitFields(FieldVisitor& v) override;
};

/// Writes "<name>.<callback>" of each lifecycle call into one shared list.
class TestRecorder : public Component {
 public:
  // Shared by all recorders and kept after their world is gone, so clear it before checking a new
  // sequence.
  static std::vector<std::string>& Calls();
  std::string label;
  int value = 0;
  void VisitFields(FieldVisitor& v) override {
    v.Field("label", label);
    v.Field("value", value);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  // Reads the owner's name at the time of the call, so a later rename affects only later entries.
  void Note(const char* what);
};

/// Holds references of every kind.
class TestLinker : public Component {
 public:
  Ref<GameObject> target;
  // Refers to a component, unlike `target`, which refers to a whole object.
  Ref<TestRecorder> recorder;
  Ref<GameObject> prefab;
  std::vector<Ref<GameObject>> others;
  std::shared_ptr<TestStatsSO> stats;
  std::vector<std::unique_ptr<TestModule>> modules;
  void VisitFields(FieldVisitor& v) override {
    v.Field("target", target);
    v.Field("recorder", recorder);
    v.Field("prefab", prefab);
    v.Field("others", others);
    v.Field("stats", stats);
    v.Field("modules", modules);
  }
};

}  // namespace Engine::Testing
