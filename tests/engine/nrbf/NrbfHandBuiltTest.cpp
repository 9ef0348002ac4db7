// Streams built by hand from the record layout, including forms our writer never uses.
#include <gtest/gtest.h>

#include "engine/nrbf/Base64.h"
#include "engine/nrbf/Reader.h"
#include "engine/testing/NrbfBytes.h"

using namespace Engine::Nrbf;
using Engine::Testing::NrbfBytes;

namespace {
// Assembles NRBF streams record by record, passes them to Read with a new surrogate selector and
// checks the resulting Value. DictionaryStream supplies the frame of a string-keyed dictionary and
// leaves the pairs, and any records that follow them, to callbacks. Its frame takes ids 1 to 3, so
// callbacks must use others, and a reference may name an object that is defined later in the
// stream. One test starts from a Base64 sample instead.
constexpr const char* kMscorlib = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
std::string Dict(const std::string& valueType) {
  return std::string("System.Collections.Generic.Dictionary`2[[System.String, ") + kMscorlib + "],[" + valueType +
         ", " + kMscorlib + "]]";
}
// Has to be given the same value type as Dict. The bare name describes the array's elements, and
// callers add "[]" where a member is typed as the array itself.
std::string Pair(const std::string& valueType) {
  return std::string("System.Collections.Generic.KeyValuePair`2[[System.String, ") + kMscorlib + "],[" + valueType +
         ", " + kMscorlib + "]]";
}

// A string-to-object dictionary with the given pairs written by `pairs` (ids from 10 up).
NrbfBytes DictionaryStream(const std::string& valueType, int count, const std::function<void(NrbfBytes&)>& pairs,
                           const std::function<void(NrbfBytes&)>& after = {}) {
  NrbfBytes s;
  // The header names object 1 as the root, which is the dictionary record that follows.
  s.Header(1);
  s.U8(4).ClassInfo(1, Dict(valueType), {"Version", "Comparer", "HashSize", "KeyValuePairs"});
  s.U8(0).U8(3).U8(0).U8(3);  // Primitive, SystemClass, Primitive, SystemClass
  s.U8(8).Str("System.Collections.Generic.GenericEqualityComparer`1[[System.String, mscorlib]]");
  s.U8(8).Str(Pair(valueType) + "[]");
  // Values in member order: Version, Comparer, HashSize, KeyValuePairs. Both references point
  // forward, to the comparer with id 2 and the pair array with id 3.
  s.I32(count).Ref(2).I32(3).Ref(3);
  s.U8(4).ClassInfo(2, "System.Collections.Generic.GenericEqualityComparer`1[[System.String, mscorlib]]", {});
  // A general array record: id 3, single-dimensional, rank 1, count elements, each of the pair
  // class. The pairs callback must write exactly count elements, or the reader would take the
  // records after them as array slots.
  s.U8(7).I32(3).U8(0).I32(1).I32(count).U8(3).Str(Pair(valueType));
  pairs(s);
  // The default is an empty std::function, and calling one throws.
  if (after) after(s);
  s.End();
  return s;
}
}  // namespace

TEST(NrbfHandBuilt, BoxedBooleanFromTheFormatNotes) {
  auto bytes = Engine::Base64::Decode("AAEAAAD/////AQAAAAAAAAAEAQAAAA5TeXN0ZW0uQm9vbGVhbgEAAAAHbV92YWx1ZQABAQs=");
  ASSERT_TRUE(bytes);
  auto r = Read(*bytes, SurrogateSelectorCreator::Create());
  ASSERT_TRUE(r) << r.error;
  // The boxed value arrives as a plain boolean, not as a record wrapped around it.
  EXPECT_EQ(*r.value, Value(true));
}

TEST(NrbfHandBuilt, DictionaryWithInlinePrimitivesReusedLayoutsAndLateObjects) {
  auto s = DictionaryStream(
      "System.Object", 4,
      [](NrbfBytes& s) {
        // First pair carries the layout; the rest reuse it through ClassWithId.
        s.U8(4).ClassInfo(10, Pair("System.Object"), {"key", "value"}).U8(1).U8(2);
        s.String(11, "STATS_kills").U8(8).U8(8).I32(42);  // MemberPrimitiveTyped Int32
        // Record type 1 gives a new object id, 12, then the id of the object whose layout it
        // shares, 10, and goes straight on to the member values.
        s.U8(1).I32(12).I32(10).String(13, "name").String(14, "Axel");
        s.U8(1).I32(15).I32(10).String(16, "spawn").Ref(20);  // defined after the array
        s.U8(1).I32(17).I32(10).String(18, "gone").Null();
      },
      [](NrbfBytes& s) {
        // The library has to be defined before the class record that names it by id 30.
        s.Library(30, "Brawler, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
        s.U8(5).ClassInfo(20, "Engine.Vector3", {"x", "y", "z"}).U8(0).U8(0).U8(0).U8(11).U8(11).U8(11).I32(30);
        s.F32(1).F32(2).F32(3);
      });
  auto r = Read(s.b, SurrogateSelectorCreator::Create());
  ASSERT_TRUE(r) << r.error;
  Value expect = Value::Dictionary();
  expect.Set("STATS_kills", 42);
  expect.Set("name", "Axel");
  // The Engine.Vector3 class record is expected as a vector value, not as a generic record with x,
  // y and z.
  expect.Set("spawn", Value::Vector3(1, 2, 3));
  expect.Set("gone", Value());
  EXPECT_EQ(*r.value, expect);
}

TEST(NrbfHandBuilt, BoolDictionaryAndListWithSpareCapacityAndNullRuns) {
  auto s = DictionaryStream(
      "System.Object", 2,
      [](NrbfBytes& s) {
        s.U8(4).ClassInfo(10, Pair("System.Object"), {"key", "value"}).U8(1).U8(2);
        s.String(11, "names").Ref(40);
        s.U8(1).I32(12).I32(10).String(13, "ACHIEVEMENT_First").Ref(50);
      },
      [](NrbfBytes& s) {
        // List<string> with capacity 4 holding two names: the tail is a null run.
        s.U8(4).ClassInfo(40, std::string("System.Collections.Generic.List`1[[System.String, ") + kMscorlib + "]]",
                          {"_items", "_size", "_version"});
        s.U8(6).U8(0).U8(0).U8(8).U8(8).Ref(41).I32(2).I32(7);
        // Two strings and a null run of 2 fill the declared length of 4. The list's _size is 2, so
        // the expected result holds just the two names.
        s.U8(17).I32(41).I32(4).String(42, "Axel").String(43, "Blaze").U8(13).U8(2);
        // Dictionary<string, bool>: values typed Boolean inline.
        s.U8(4).ClassInfo(50, Dict("System.Boolean"), {"Version", "Comparer", "HashSize", "KeyValuePairs"});
        s.U8(0).U8(3).U8(0).U8(3).U8(8).Str("Cmp").U8(8).Str(Pair("System.Boolean") + "[]");
        // The comparer is null here, unlike in DictionaryStream, and the dictionary must still
        // load.
        s.I32(1).Null().I32(3).Ref(51);
        s.U8(7).I32(51).U8(0).I32(1).I32(1).U8(3).Str(Pair("System.Boolean"));
        // The value member is typed as a primitive Boolean, so it is a bare byte after the key,
        // with no record type in front of it.
        s.U8(4).ClassInfo(52, Pair("System.Boolean"), {"key", "value"}).U8(1).U8(0).U8(1);
        s.String(53, "@Local").U8(1);
      });
  auto r = Read(s.b, SurrogateSelectorCreator::Create());
  ASSERT_TRUE(r) << r.error;
  const Value* names = r.value->Find("names");
  ASSERT_TRUE(names);
  EXPECT_EQ(*names, Value::List(ElementType::Of(ElementKind::String), {"Axel", "Blaze"}));
  const Value* unlock = r.value->Find("ACHIEVEMENT_First");
  ASSERT_TRUE(unlock);
  ASSERT_EQ(unlock->kind(), Kind::Dictionary);
  EXPECT_EQ(unlock->Element().kind, ElementKind::Bool);
  EXPECT_TRUE(unlock->Find("@Local")->AsBool());
}

TEST(NrbfHandBuilt, EnumAndRecordAndObjectArrayWithNullRun) {
  NrbfBytes s;
  s.Header(1);
  s.Library(2, "Game");
  // After the three member types comes their extra information: 8 (Int32) for level, then the
  // class name and library 2 for mode, and nothing for extra, an object array. The second I32(2)
  // is the library of Core.Progress itself.
  s.U8(5).ClassInfo(1, "Core.Progress", {"level", "mode", "extra"}).U8(0).U8(4).U8(5).U8(8).Str("Core.Mode").I32(2).I32(2);
  s.I32(3);
  s.U8(5).ClassInfo(3, "Core.Mode", {"value__"}).U8(0).U8(8).I32(2).I32(1);  // enum inline
  s.Ref(4);
  // Five slots: one boxed true, a run of three nulls and one string, 1 + 3 + 1.
  s.U8(16).I32(4).I32(5).U8(8).U8(1).U8(1).U8(14).I32(3).String(5, "end");
  s.End();
  auto r = Read(s.b, SurrogateSelectorCreator::Create());
  ASSERT_TRUE(r) << r.error;
  Value expect = Value::Record("Core.Progress");
  expect.Set("level", 3);
  expect.Set("mode", Value::Enum("Core.Mode", 1));
  expect.Set("extra", Value::Array(ElementType::Of(ElementKind::Object), {true, Value(), Value(), Value(), "end"}));
  EXPECT_EQ(*r.value, expect);
}
