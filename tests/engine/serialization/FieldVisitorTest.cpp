// Reading, writing and bad data through the one field description of each class.
#include <gtest/gtest.h>

#include "engine/serialization/DataErrors.h"
#include "engine/serialization/Json.h"
#include "engine/testing/TestAssetClasses.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {
struct Fixture : ::testing::Test {
  void SetUp() override {
    // Modules are created by the class name in their "type", so the names must be registered
    // before a test reads any. The reset keeps errors of an earlier test out of the counts.
    RegisterTestAssetClasses();
    DataErrors::Reset();
  }
  TestWorld tw;
};
}  // namespace

TEST_F(Fixture, ReadsEveryKindAndKeepsDefaultsOfAbsentFields) {
  TestStatsSO s;
  size_t errors = Serialization::FromJson(s, R"({
    "hp": 7, "move": "Jump", "tint": {"r": 0.5, "a": 0.25}, "levels": [4, 5],
    "bonus": {"label": "x"},
    "modules": [{"type": "Tests.PushModule", "force": 3}, {"type": "Tests.StunModule"}],
    "falloff": {"keys": [{"time": 1, "value": 10}, {"time": 0, "value": 0, "outTangent": 0}]}
  })", "inline.json");
  EXPECT_EQ(errors, 0u);
  EXPECT_EQ(s.hp, 7);
  EXPECT_FLOAT_EQ(s.speed, 1.f);  // absent: default kept
  EXPECT_EQ(s.move, TestMove::Jump);
  // Defaults also hold inside a value: only r and a are given, so g and b stay at 1.
  EXPECT_EQ(s.tint, Color(0.5f, 1, 1, 0.25f));
  EXPECT_EQ(s.levels, (std::vector<int>{4, 5}));
  EXPECT_EQ(s.bonus.label, "x");
  ASSERT_EQ(s.modules.size(), 2u);
  auto* push = dynamic_cast<TestPushModule*>(s.modules[0].get());
  ASSERT_NE(push, nullptr);
  EXPECT_FLOAT_EQ(push->force, 3.f);
  EXPECT_NE(dynamic_cast<TestStunModule*>(s.modules[1].get()), nullptr);
  // Keys are sorted on read; flat tangents give a smooth step between them.
  EXPECT_FLOAT_EQ(s.falloff.Evaluate(0.5f), 5.f);
  // Past the last key, at time 1, the curve holds that key's value.
  EXPECT_FLOAT_EQ(s.falloff.Evaluate(2.f), 10.f);
}

TEST_F(Fixture, WriteThenReadGivesTheSameFields) {
  TestStatsSO a;
  a.hp = 33;
  a.move = TestMove::B;
  a.levels = {9};
  a.bonus.critChance = 0.5f;
  a.modules.push_back(std::make_unique<TestStunModule>());
  static_cast<TestStunModule&>(*a.modules[0]).seconds = 2;
  // A straight line from (0,0) to (1,2), so the copy read back must give 1 at 0.5.
  a.falloff = AnimationCurve::Linear(0, 0, 1, 2);
  std::string text = Serialization::ToJson(a);
  EXPECT_NE(text.find("\"B\""), std::string::npos) << "enums are written by name";
  TestStatsSO b;
  EXPECT_EQ(Serialization::FromJson(b, text, "roundtrip.json"), 0u) << text;
  EXPECT_EQ(b.hp, 33);
  EXPECT_EQ(b.move, TestMove::B);
  EXPECT_EQ(b.levels, a.levels);
  EXPECT_FLOAT_EQ(b.bonus.critChance, 0.5f);
  // Stops the test before the index below could reach into an empty list.
  ASSERT_EQ(b.modules.size(), 1u);
  EXPECT_FLOAT_EQ(static_cast<TestStunModule&>(*b.modules[0]).seconds, 2.f);
  EXPECT_FLOAT_EQ(b.falloff.Evaluate(0.5f), 1.f);
}

TEST_F(Fixture, BadDataGivesOneClearErrorEachAndKeepsDefaults) {
  struct Case {
    const char* json;
    const char* expect;  // part of the one error line
  };
  const Case cases[] = {
      {R"({"hp": "many"})", "bad.json: /hp: expected an integer, got a string"},
      {R"({"hp": 1.5})", "/hp: expected an integer, got a number"},
      {R"({"hitpoints": 3})", "/: unknown field 'hitpoints'"},
      {R"({"move": "Fly"})", "/move: unknown value 'Fly' (expected one of Null, A, B, Jump)"},
      {R"({"levels": {"a": 1}})", "/levels: expected a list, got a record"},
      {R"({"levels": [1, true]})", "/levels/1: expected an integer, got a bool"},
      {R"({"tint": [1, 2]})", "/tint: expected 4 numbers, got 2"},
      {R"({"modules": [{"type": "Tests.Nope"}]})", "/modules/0: unknown type 'Tests.Nope'"},
      {R"({"modules": [{"force": 1}]})", "/modules/0: missing \"type\""},
      {R"({"modules": [{"type": "Tests.StatsSO"}]})", "/modules/0: type 'Tests.StatsSO' is not a Tests.Module"},
      {R"({"bonus": {"label": 5}})", "/bonus/label: expected a string, got an integer"},
      {R"({"hp": 4,})", "bad.json: /: JSON syntax error at line 1 column"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // The check below searches the log, so a line left by an earlier case could match by accident.
    Log::Clear();
    DataErrors::Reset();
    TestStatsSO s;
    // The return value and the global count must agree, so callers may rely on either.
    EXPECT_EQ(Serialization::FromJson(s, c.json, "bad.json"), 1u);
    EXPECT_EQ(DataErrors::Count(), 1u);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, c.expect)) << DataErrors::First();
    // Holds for the syntax case too: its "hp": 4 comes before the fault, yet no field is written
    // unless the whole text parses.
    EXPECT_EQ(s.hp, 100);
  }
}

TEST_F(Fixture, AFieldNamedTypeLivesUnderFieldsBesideTheClass) {
  // Its field shares the name "type" with the key that picks a module's class, so the two would
  // collide in one flat record.
  struct TypedModule : TestModule {
    TestMove type = TestMove::Null;
    void VisitFields(FieldVisitor& v) override { v.Field("type", type); }
  };
  ClassRegistry::Register<TypedModule>("Tests.TypedModule");
  TestStatsSO s;
  // The outer "type" picks the class and the one under "fields" sets the member.
  EXPECT_EQ(Serialization::FromJson(s, R"({"modules": [{"type": "Tests.TypedModule", "fields": {"type": "B"}}]})"), 0u);
  ASSERT_EQ(s.modules.size(), 1u);
  EXPECT_EQ(static_cast<TypedModule&>(*s.modules[0]).type, TestMove::B);
  TestStatsSO back;
  // The writer has to use the same nesting, or the enum name would be taken for a class name on
  // the way back.
  EXPECT_EQ(Serialization::FromJson(back, Serialization::ToJson(s)), 0u) << Serialization::ToJson(s);
  ASSERT_EQ(back.modules.size(), 1u);
  EXPECT_EQ(static_cast<TypedModule&>(*back.modules[0]).type, TestMove::B);
}

TEST_F(Fixture, CopyFieldsCopiesPolymorphicModulesAndSharesAssets) {
  TestStatsSO a;
  a.hp = 5;
  a.modules.push_back(std::make_unique<TestPushModule>());
  // Made in memory, so there is no path by which a copy through text could find it again.
  a.parent = CreateAsset<TestStatsSO>("runtime");
  TestStatsSO b;
  Serialization::CopyFields(a, b);
  EXPECT_EQ(b.hp, 5);
  ASSERT_EQ(b.modules.size(), 1u);
  // Modules are owned through unique pointers, so the copy needs an object of its own; changing
  // one record's module must not change the other's.
  EXPECT_NE(b.modules[0].get(), a.modules[0].get());
  EXPECT_EQ(b.parent, a.parent) << "a run-time asset without a path is shared, not lost";
}
