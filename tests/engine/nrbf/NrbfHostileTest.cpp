// Damaged and hostile streams give an error, never a crash, a hang or a huge allocation.
#include <gtest/gtest.h>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "engine/testing/NrbfBytes.h"

using namespace Engine::Nrbf;
using Engine::Testing::NrbfBytes;

namespace {
// Feeds the reader two kinds of bad input: a real save from Write that is cut short or altered,
// and short streams built with NrbfBytes that each break a rule of the format. SampleSave mixes
// nested dictionaries, a list, a class array, vectors and enums, so that the damage lands in many
// kinds of record. A failed Read tests false and carries a message. Some tests match a fragment of
// that message, so rewording a reader error can break them.
Value SampleSave() {
  Value d = Value::Dictionary();
  d.Set("SaveVersion", 0);
  d.Set("bindings", "{\"a\":1}");
  Value unlocks = Value::Dictionary(ElementKind::Bool);
  unlocks.Set("@Local", true);
  d.Set("ACHIEVEMENT_x", unlocks);
  d.Set("names", Value::List(ElementType::Of(ElementKind::String), {"a", "b"}));
  Value rec = Value::Record("Core.Stats");
  rec.Set("v", Value::Vector3(1, 2, 3));
  rec.Set("e", Value::Enum("Core.Mode", 1));
  d.Set("stats", Value::Array(ElementType::Class("Core.Stats"), {rec, rec}));
  return d;
}
}  // namespace

TEST(NrbfHostile, EveryTruncationOfASaveIsAnError) {
  auto bytes = Write(SampleSave(), SurrogateSelectorCreator::Create());
  // The lengths run from 0 to one byte short of the whole, so empty input is included. The intact
  // save is read after the loop, which shows that the cutting caused the errors.
  for (size_t n = 0; n < bytes.size(); ++n) {
    auto r = Read(std::span(bytes.data(), n), SurrogateSelectorCreator::Create());
    EXPECT_FALSE(r) << "prefix " << n;
    EXPECT_FALSE(r.error.empty());
  }
  EXPECT_TRUE(Read(bytes, SurrogateSelectorCreator::Create()));
}

TEST(NrbfHostile, EverySingleByteCorruptionIsHandled) {
  auto bytes = Write(SampleSave(), SurrogateSelectorCreator::Create());
  // Whatever each flip does, the reader returns (value or error); sanitizers watch the rest.
  for (size_t i = 0; i < bytes.size(); ++i)
    for (uint8_t x : {uint8_t(0xff)}) {
      auto copy = bytes;
      // Inverts all eight bits, so 0x01 becomes 0xfe. The copy is fresh for each position, so
      // exactly one byte differs. Some changes, such as one inside a string's text, can still
      // leave a readable stream, which is why a value is accepted too.
      copy[i] ^= x;
      auto r = Read(copy, SurrogateSelectorCreator::Create());
      EXPECT_TRUE(r || !r.error.empty());
    }
}

TEST(NrbfHostile, RejectsMalformedStreams) {
  struct Case {
    const char* name;
    NrbfBytes s;
    const char* error;
  };
  // The header declares object 1 as the root, so a case that should get past the root check has to
  // define id 1.
  auto header = [] { return NrbfBytes().Header(1); };
  std::vector<Case> cases;
  cases.push_back({"empty", NrbfBytes(), "end of stream"});
  cases.push_back({"no header", NrbfBytes().U8(11), "header"});
  cases.push_back({"bad version", NrbfBytes().U8(0).I32(1).I32(-1).I32(2).I32(0).U8(11), "version"});
  cases.push_back({"missing root", header().String(2, "x").End(), "root"});
  // The length claims over two thousand million Int32 values while one byte follows. It has to be
  // compared with the bytes that remain before memory is reserved.
  cases.push_back({"huge primitive array", header().U8(15).I32(1).I32(0x7fffffff).U8(8).End(), "remaining"});
  cases.push_back({"negative array", header().U8(15).I32(1).I32(-5).U8(8).End(), "negative"});
  // Here the null run matches the array length exactly, so the counts agree and a few bytes
  // describe a huge array. A limit on expansion has to stop it.
  cases.push_back({"huge object array of nulls", header().U8(16).I32(1).I32(0x7ffffff0).U8(14).I32(0x7ffffff0).End(),
                   "more data"});
  cases.push_back({"null run past end", header().U8(16).I32(1).I32(2).U8(13).U8(5).End(), "past the end"});
  cases.push_back({"huge member count", header().U8(4).I32(1).Str("X").I32(1 << 30).End(), "remaining"});
  cases.push_back({"string past end", header().U8(6).I32(1).U8(0x7f).End(), "past the end"});
  // Each length byte carries seven bits, so five of them give 35, more than a 32-bit length can
  // hold.
  cases.push_back({"overlong length", header().U8(6).I32(1).U8(0xff).U8(0xff).U8(0xff).U8(0xff).U8(0x7f), "length"});
  cases.push_back({"remoting record", header().U8(21).End(), "unsupported record"});
  cases.push_back({"members without types", header().U8(2).ClassInfo(1, "X", {"a"}).End(), "unsupported record"});
  cases.push_back({"unknown record", header().U8(99), "unsupported record"});
  cases.push_back({"char primitive", header().U8(16).I32(1).I32(1).U8(8).U8(3).U8('a').End(), "primitive"});
  cases.push_back({"unknown layout", header().U8(1).I32(1).I32(77).End(), "layout"});
  cases.push_back({"unknown library", header().U8(5).ClassInfo(1, "X", {}).I32(9).End(), "library"});
  cases.push_back({"duplicate id", header().String(1, "a").String(1, "b").End(), "twice"});
  cases.push_back({"dangling reference", header().U8(16).I32(1).I32(1).Ref(5).End(), "missing object"});
  // A slot that refers to its own array would make expansion endless; the next case does the same
  // through a second array.
  cases.push_back({"self cycle", header().U8(16).I32(1).I32(1).Ref(1).End(), "itself"});
  cases.push_back({"two-step cycle",
                   header().U8(16).I32(1).I32(1).Ref(2).U8(16).I32(2).I32(1).Ref(1).End(), "itself"});
  cases.push_back({"trailing bytes", header().String(1, "a").End().U8(0), "after the end"});
  cases.push_back({"bool not 0 or 1", header().U8(15).I32(1).I32(1).U8(1).U8(7).End(), "boolean"});
  cases.push_back({"jagged array", header().U8(7).I32(1).U8(1).I32(1).I32(0).U8(0).U8(8).End(), "single-dimensional"});
  cases.push_back({"unknown system class", header().U8(4).ClassInfo(1, "System.IO.File", {}).End(), "unsupported system"});
  // Member s is declared as a string (type 1), but its value is a typed Int32 record, so the
  // declared type must be checked against what arrives.
  cases.push_back({"string member holding a number",
                   header().Library(2, "G").U8(5).ClassInfo(1, "R", {"s"}).U8(1).I32(2).U8(8).U8(8).I32(1).End(),
                   "primitive value"});
  {
    NrbfBytes deep = header();
    // Every array has one slot, and the next array fills it, giving 200 levels with the null below
    // as the innermost value. The depth limit keeps such input from exhausting the call stack.
    for (int i = 0; i < 200; ++i) deep.U8(16).I32(i + 1).I32(1);
    deep.Null().End();
    cases.push_back({"deep nesting", deep, "too deep"});
  }
  {
    // Each array holds its successor many times over: a few hundred bytes that would
    // expand to billions of values if shared objects were copied without limit.
    NrbfBytes laughs = header();
    for (int level = 1; level <= 12; ++level) {
      laughs.U8(16).I32(level).I32(10);
      // Ten references at each of twelve levels would copy the last array 10^12 times.
      for (int k = 0; k < 10; ++k) laughs.Ref(level + 1);
    }
    // Id 13 ends the chain, as level 12 refers to level + 1.
    laughs.U8(15).I32(13).I32(4).U8(8).I32(1).I32(2).I32(3).I32(4).End();
    cases.push_back({"shared expansion", laughs, "more data"});
  }
  for (auto& c : cases) {
    auto r = Read(c.s.b, SurrogateSelectorCreator::Create());
    EXPECT_FALSE(r) << c.name;
    EXPECT_NE(r.error.find(c.error), std::string::npos) << c.name << ": " << r.error;
  }
}

TEST(NrbfHostile, DuplicateDictionaryKeysAreRejected) {
  Value d = Value::Dictionary();
  d.Set("aa", 1);
  // The keys have equal length and differ in one letter, so the patch below can make them equal
  // without disturbing any length prefix in the stream.
  d.Set("ab", 2);
  auto bytes = Write(d, SurrogateSelectorCreator::Create());
  std::string text(bytes.begin(), bytes.end());
  auto at = text.find("ab");
  ASSERT_NE(at, std::string::npos);
  // Turns "ab" into "aa", which the first entry already uses.
  bytes[at + 1] = 'a';
  auto r = Read(bytes, SurrogateSelectorCreator::Create());
  EXPECT_FALSE(r);
  EXPECT_NE(r.error.find("twice"), std::string::npos) << r.error;
}
