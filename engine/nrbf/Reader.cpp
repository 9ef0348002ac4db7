/*
 * Reads a serialized object graph in two passes. Parse walks the records once and fills flat
 * tables of objects, slots, layouts and ids; Build then starts at the root id and follows
 * references to make the values. Two passes are needed because a reference may name an object that
 * comes later in the stream. Both passes draw on one budget and share one error string, which
 * keeps the first failure. The tables hold views into the input, so the bytes must stay alive
 * until Run returns.
 */
#include "engine/nrbf/Reader.h"

#include <bit>
#include <memory>
#include <fmt/format.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/nrbf/Format.h"
#include "engine/nrbf/TypeNames.h"

namespace Engine::Nrbf {
namespace {

// Bounds the recursion of Record, and so the stack used for nested input. Build allows twice this,
// as it also follows references between objects that were not nested in the stream.
constexpr int kMaxDepth = 64;

// The bytes are read once into a flat table: objects in one vector, all their members and
// elements in another, every string a view into the input. Values are then built from it
// directly, so a read allocates little more than the values themselves.

// A member or element as parsed: null, an inline primitive, or an object id.
struct Slot {
  enum class Tag : uint8_t { Null, Prim, Ref } tag = Tag::Null;
  PrimitiveType prim = PrimitiveType::Null;
  // Tag and prim tell which member is valid: id for Ref; for Prim, i holds Boolean, Int32 and
  // Int64, f holds Single and d holds Double.
  union {
    int64_t i = 0;
    double d;
    float f;
    int32_t id;
  };
};

// prim is filled for Primitive and PrimitiveArray, className for SystemClass and Class; otherwise
// they keep their defaults.
struct MemberType {
  BinaryType type = BinaryType::Object;
  PrimitiveType prim = PrimitiveType::Null;
  std::string_view className;
};

// The member list of a class, shared by the objects that name it through ClassWithId. names and
// types run in parallel, one entry per member.
struct Layout {
  bool system = false;
  std::string_view name;
  std::vector<std::string_view> names;
  std::vector<MemberType> types;
};

struct Obj {
  enum class Type : uint8_t { Class, String, PrimArray, ObjArray, StringArray, ClassArray } type = Type::Class;
  bool building = false;                     // set while its value is being built
  PrimitiveType prim = PrimitiveType::Null;  // primitive arrays
  const Layout* layout = nullptr;            // classes
  std::string_view text;                     // strings
  MemberType element;                        // typed arrays
  // Kept as an index, not a pointer, because the slot table may move while it grows during
  // parsing.
  uint32_t first = 0, count = 0;             // its members or elements in the slot table
};

// Object id to position. Ids of well-formed streams are small and dense (each record takes
// bytes), so most live in a flat vector; others go to a hash map.
class IdTable {
 public:
  // The extra entry makes flatSize itself a usable index; entry 0 stays unused, since Get and Put
  // send id 0 to the map.
  explicit IdTable(size_t flatSize) : flat_(flatSize + 1, 0) {}
  // Position + 1, or 0 when unknown.
  uint32_t Get(int32_t id) const {
    if (id > 0 && static_cast<size_t>(id) < flat_.size()) return flat_[static_cast<size_t>(id)];
    auto it = other_.find(id);
    return it == other_.end() ? 0 : it->second;
  }
  // Must split ids by the same test as Get, or a stored id would not be found. Zero and negative
  // ids go to the map.
  void Put(int32_t id, uint32_t position) {
    if (id > 0 && static_cast<size_t>(id) < flat_.size())
      flat_[static_cast<size_t>(id)] = position;
    else
      other_[id] = position;
  }

 private:
  std::vector<uint32_t> flat_;
  std::unordered_map<int32_t, uint32_t> other_;
};

class Parser {
 public:
  // A 100-byte stream gets a budget of 16 * 100 + 4096 = 5696 units, and id tables that hold ids 1
  // to 41 flat. The fixed part lets very small streams through.
  Parser(std::span<const uint8_t> b, const SurrogateSelector& surrogates)
      : surrogates_(surrogates), b_(b), budget_(16 * b.size() + 4096), ids_(b.size() / 4 + 16), layoutIds_(b.size() / 4 + 16) {
    // These sizes are guesses to save reallocations; the tables still grow when a stream needs
    // more.
    objects_.reserve(b.size() / 24);
    slots_.reserve(b.size() / 16);
  }

  ReadResult Run() {
    ReadResult r;
    if (!Parse()) {
      r.error = error_;
      return r;
    }
    // Root id 0 means there is no root object, which reads as a null value and not as an error.
    if (rootId_ == 0) {
      r.value = Value();
      return r;
    }
    std::optional<Value> v = Build(rootId_, 0);
    if (!v) {
      r.error = error_;
      return r;
    }
    r.value = std::move(*v);
    return r;
  }

 private:
  // ---- low level -------------------------------------------------------------------
  bool Fail(std::string msg) {
    // Only the first message is kept, so a caller that fails because something deeper failed does
    // not hide the cause. Callers that have consumed a bad code byte step pos_ back first, so that
    // the position points at that byte.
    if (error_.empty()) error_ = fmt::format("{} at byte {}", msg, pos_);
    return false;
  }
  // Cannot wrap, since pos_ moves forward only after a check against this.
  size_t Remaining() const { return b_.size() - pos_; }
  bool U8(uint8_t& v) {
    if (Remaining() < 1) return Fail("unexpected end of stream");
    v = b_[pos_++];
    return true;
  }
  // Put together byte by byte, lowest first, so the result does not depend on the machine's byte
  // order: 2C 01 00 00 gives 300.
  bool I32(int32_t& v) {
    if (Remaining() < 4) return Fail("unexpected end of stream");
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(b_[pos_ + i]) << (8 * i);
    pos_ += 4;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool I64(int64_t& v) {
    if (Remaining() < 8) return Fail("unexpected end of stream");
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(b_[pos_ + i]) << (8 * i);
    pos_ += 8;
    v = static_cast<int64_t>(u);
    return true;
  }
  // Reads a count and pays for it before the caller allocates. minBytesEach is the least space one
  // item can take in the stream: with 2, a count of 1000 needs 2000 bytes left. Passing 0 skips
  // that test and leaves the budget as the limit.
  bool Count(int32_t& n, size_t minBytesEach, const char* what) {
    if (!I32(n)) return false;
    if (n < 0) return Fail(fmt::format("negative {}", what));
    // Multiplied in 64 bits so that a large count cannot overflow past the test.
    if (minBytesEach && static_cast<uint64_t>(n) * minBytesEach > Remaining())
      return Fail(fmt::format("{} {} exceeds the remaining bytes", what, n));
    return Spend(static_cast<size_t>(n));
  }
  // Every element, member and value costs budget, so no input can make us allocate or
  // work far beyond its own size.
  bool Spend(size_t n) {
    // Compared before subtracting, because budget_ is unsigned and would wrap.
    if (n > budget_) return Fail("stream describes more data than it can hold");
    budget_ -= n;
    return true;
  }
  // The length comes first, seven bits per byte with the low bits first, and a set high bit means
  // another byte follows. AC 02 gives 44 + (2 << 7) = 300. The result is a view, not a copy.
  bool String(std::string_view& s) {
    uint32_t len = 0;
    for (int i = 0;; ++i) {
      uint8_t byte;
      if (!U8(byte)) return false;
      // The fifth byte may supply only bits 28 to 30, which keeps the length below 2^31. The mask
      // also covers the continuation bit, so the loop ends here at the latest.
      if (i == 4 && (byte & 0xf8)) return Fail("bad string length");
      len |= static_cast<uint32_t>(byte & 0x7f) << (7 * i);
      if (!(byte & 0x80)) break;
    }
    if (len > Remaining()) return Fail("string runs past the end");
    s = std::string_view(reinterpret_cast<const char*>(b_.data() + pos_), len);
    pos_ += len;
    return true;
  }
  // The gate for primitive types: codes that pass are exactly the five that PrimValue and
  // PrimToValue handle. Supporting another type means extending those, PrimSize and ElementOf as
  // well.
  bool PrimCode(PrimitiveType& p) {
    uint8_t c;
    if (!U8(c)) return false;
    p = static_cast<PrimitiveType>(c);
    switch (p) {
      case PrimitiveType::Boolean:
      case PrimitiveType::Int32:
      case PrimitiveType::Int64:
      case PrimitiveType::Single:
      case PrimitiveType::Double: return true;
      default: --pos_; return Fail(fmt::format("unsupported primitive type {}", c));
    }
  }
  static size_t PrimSize(PrimitiveType p) {
    switch (p) {
      case PrimitiveType::Boolean: return 1;
      case PrimitiveType::Int32:
      case PrimitiveType::Single: return 4;
      // After PrimCode only Int64 and Double are left here, both 8 bytes long.
      default: return 8;
    }
  }
  bool PrimValue(PrimitiveType p, Slot& s) {
    s.tag = Slot::Tag::Prim;
    s.prim = p;
    switch (p) {
      case PrimitiveType::Boolean: {
        uint8_t v;
        if (!U8(v)) return false;
        // Only 0 and 1 are accepted; other bytes are refused, not read as true.
        if (v > 1) return Fail("bad boolean");
        s.i = v;
        return true;
      }
      case PrimitiveType::Int32: {
        int32_t v;
        if (!I32(v)) return false;
        s.i = v;
        return true;
      }
      case PrimitiveType::Int64: return I64(s.i);
      case PrimitiveType::Single: {
        int32_t v;
        if (!I32(v)) return false;
        // The bits are reinterpreted, not converted, so NaN and negative zero keep their exact
        // pattern.
        s.f = std::bit_cast<float>(static_cast<uint32_t>(v));
        return true;
      }
      case PrimitiveType::Double: {
        int64_t v;
        if (!I64(v)) return false;
        s.d = std::bit_cast<double>(static_cast<uint64_t>(v));
        return true;
      }
      default: return Fail("unsupported primitive type");
    }
  }

  // ---- records -----------------------------------------------------------------------
  bool Parse() {
    uint8_t code;
    if (!U8(code)) return false;
    if (code != static_cast<uint8_t>(RecordType::SerializedStreamHeader)) {
      --pos_;
      return Fail("missing stream header");
    }
    int32_t headerId, major, minor;
    if (!I32(rootId_) || !I32(headerId) || !I32(major) || !I32(minor)) return false;
    if (major != 1 || minor != 0) return Fail("unsupported stream version");
    while (true) {
      if (!U8(code)) return false;
      if (code == static_cast<uint8_t>(RecordType::MessageEnd)) break;
      // Record reads the code byte itself, so it is given back here.
      --pos_;
      Slot s;
      int32_t nulls = 0;
      if (!Record(s, nulls, 0, /*topLevel=*/true)) return false;
    }
    if (pos_ != b_.size()) return Fail("data after the end of the message");
    // Can only be checked at the end, as the root may be defined by any of the records.
    if (rootId_ != 0 && !ids_.Get(rootId_)) return Fail(fmt::format("root object {} is missing", rootId_));
    return true;
  }

  // The library name is read past but not kept; later records are only checked for naming a known
  // library id.
  bool Library() {
    int32_t id;
    std::string_view name;
    if (!I32(id) || !String(name)) return false;
    if (!libraries_.insert(id).second) return Fail(fmt::format("library {} defined twice", id));
    return true;
  }

  // Called once an object's contents have been read, so nested objects are stored before the one
  // that holds them. The push may move objects_, so pointers into it must not be kept during
  // parsing. The size after the push is the index plus one, the form IdTable expects.
  bool Register(int32_t id, const Obj& obj) {
    if (id == 0) return Fail("object id 0");
    if (ids_.Get(id)) return Fail(fmt::format("object {} defined twice", id));
    objects_.push_back(obj);
    ids_.Put(id, static_cast<uint32_t>(objects_.size()));
    return true;
  }
  // Room for `n` members or elements; their slots are written by index, since reading a
  // nested record may grow the table.
  uint32_t AddSlots(size_t n) {
    // With 10 slots in the table and n = 3, this returns 10 and the table grows to 13. New slots
    // start as Null, so a null run needs no writing: its slots are simply passed over.
    const auto first = static_cast<uint32_t>(slots_.size());
    slots_.resize(slots_.size() + n);
    return first;
  }

  // Reads one record where a value is expected. Library records in between are consumed.
  // A null run sets `nulls` (the caller spreads it over following slots).
  bool Record(Slot& out, int32_t& nulls, int depth, bool topLevel = false) {
    if (depth > kMaxDepth) return Fail("objects nested too deep");
    out = Slot{};
    nulls = 0;
    while (true) {
      uint8_t code;
      if (!U8(code)) return false;
      // Paid for library records too, so the loop costs budget on each turn.
      if (!Spend(1)) return false;
      switch (static_cast<RecordType>(code)) {
        case RecordType::BinaryLibrary:
          if (!Library()) return false;
          // At the top level a library is a record in its own right. Where a value is expected it
          // only comes before that value, so reading goes on.
          if (topLevel) return true;
          continue;
        case RecordType::BinaryObjectString: {
          int32_t id;
          Obj o;
          o.type = Obj::Type::String;
          if (!I32(id) || !String(o.text)) return false;
          out.tag = Slot::Tag::Ref;
          // The slot stores the id, not the text; the string is looked up when values are built.
          out.id = id;
          return Register(id, o);
        }
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes: return ClassRecord(static_cast<RecordType>(code), out, depth);
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString:
        case RecordType::BinaryArray: return ArrayRecord(static_cast<RecordType>(code), out, depth);
        default: break;
      }
      // Past this point the records are nulls, references and loose primitives. They define no
      // object, so they mean nothing outside a member or element.
      if (topLevel) {
        --pos_;
        return Fail(fmt::format("unsupported record type {} at the top level", code));
      }
      switch (static_cast<RecordType>(code)) {
        case RecordType::MemberPrimitiveTyped: {
          PrimitiveType p;
          return PrimCode(p) && PrimValue(p, out);
        }
        case RecordType::MemberReference:
          out.tag = Slot::Tag::Ref;
          if (!I32(out.id)) return false;
          // Only id 0 is refused here. Whether the target exists is left to Find, since it may be
          // defined further on.
          if (out.id == 0) return Fail("reference to object 0");
          return true;
        // The slot was reset to Null at the start, so there is nothing to set.
        case RecordType::ObjectNull: return true;
        case RecordType::ObjectNullMultiple256: {
          uint8_t n;
          if (!U8(n)) return false;
          nulls = n;
          // A run of 0 has to fail, because callers take nulls == 0 to mean that a single value
          // was read.
          return nulls > 0 || Fail("empty null run");
        }
        case RecordType::ObjectNullMultiple: {
          if (!I32(nulls)) return false;
          return nulls > 0 || Fail("bad null run");
        }
        default:
          --pos_;
          return Fail(fmt::format("unsupported record type {}", code));
      }
    }
  }

  // The stream lists the type codes of all members first and their extra data afterwards, hence
  // two loops over the same entries.
  bool MemberTypeInfo(Layout& l, int32_t count, bool system) {
    l.types.resize(static_cast<size_t>(count));
    for (auto& t : l.types) {
      uint8_t c;
      if (!U8(c)) return false;
      if (c > static_cast<uint8_t>(BinaryType::PrimitiveArray)) return Fail(fmt::format("bad member type {}", c));
      t.type = static_cast<BinaryType>(c);
    }
    for (auto& t : l.types) {
      switch (t.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray:
          if (!PrimCode(t.prim)) return false;
          break;
        case BinaryType::SystemClass:
          if (!String(t.className)) return false;
          break;
        case BinaryType::Class: {
          int32_t lib;
          if (!String(t.className) || !I32(lib)) return false;
          if (!libraries_.count(lib)) return Fail(fmt::format("unknown library {}", lib));
          break;
        }
        default: break;
      }
    }
    (void)system;
    return true;
  }

  // Reads one object: its layout, either new or reused, and then one value per member. A
  // ClassWithId record names the layout by the id of the object that declared it.
  bool ClassRecord(RecordType rt, Slot& out, int depth) {
    int32_t id;
    if (!I32(id)) return false;
    const Layout* layout = nullptr;
    if (rt == RecordType::ClassWithId) {
      int32_t meta;
      if (!I32(meta)) return false;
      const uint32_t at = layoutIds_.Get(meta);
      if (!at) return Fail(fmt::format("class layout {} is unknown", meta));
      layout = layouts_[at - 1].get();
    } else {
      auto l = std::make_unique<Layout>();
      l->system = rt == RecordType::SystemClassWithMembersAndTypes;
      int32_t count;
      // A member takes at least 2 bytes, one for its name's length and one for its type code.
      if (!String(l->name) || !Count(count, 2, "member count")) return false;
      l->names.resize(static_cast<size_t>(count));
      for (auto& n : l->names)
        if (!String(n)) return false;
      if (!MemberTypeInfo(*l, count, l->system)) return false;
      if (!l->system) {
        int32_t lib;
        if (!I32(lib)) return false;
        if (!libraries_.count(lib)) return Fail(fmt::format("unknown library {}", lib));
      }
      if (layoutIds_.Get(id)) return Fail(fmt::format("object {} defined twice", id));
      layout = l.get();
      layouts_.push_back(std::move(l));
      // Registered before the members are read, so that a nested object of the same class can
      // already reuse the layout. The object's own id is registered only at the end.
      layoutIds_.Put(id, static_cast<uint32_t>(layouts_.size()));
    }
    Obj o;
    o.type = Obj::Type::Class;
    o.layout = layout;
    // Paid before the slots are made: a ClassWithId record is a few bytes long but can ask for as
    // many slots as its layout has members.
    if (!Spend(layout->types.size())) return false;
    o.count = static_cast<uint32_t>(layout->types.size());
    o.first = AddSlots(o.count);
    int32_t pendingNulls = 0;
    for (size_t i = 0; i < layout->types.size(); ++i) {
      const MemberType& t = layout->types[i];
      Slot s;
      if (t.type == BinaryType::Primitive) {
        // Primitive members are stored inline without a record code, so a null run cannot stretch
        // across one.
        if (pendingNulls) return Fail("null run over a primitive member");
        if (!PrimValue(t.prim, s)) return false;
        slots_[o.first + i] = s;
        continue;
      }
      if (pendingNulls > 0) {
        --pendingNulls;
        continue;
      }
      int32_t nulls;
      if (!Record(s, nulls, depth + 1)) return false;
      // The run includes the current member. A run of 3 read at member 2 leaves 2 pending, which
      // cover members 3 and 4.
      if (nulls) pendingNulls = nulls - 1;
      if (!SlotFits(t.type, s)) return false;
      // Indexed only now, because Record may have grown the table and moved the slots.
      slots_[o.first + i] = s;
    }
    if (pendingNulls) return Fail("null run past the last member");
    out.tag = Slot::Tag::Ref;
    out.id = id;
    return Register(id, o);
  }

  // A string-typed member holds only strings (or references, checked when built).
  bool SlotFits(BinaryType t, const Slot& s) {
    // Only an Object member may hold a primitive that brings its own type. References pass here,
    // as their target may not have been read yet.
    if (s.tag == Slot::Tag::Prim && t != BinaryType::Object) return Fail("primitive value in a typed member");
    return true;
  }

  bool Elements(Obj& o, int32_t length, int depth, BinaryType elementType) {
    o.count = static_cast<uint32_t>(length);
    o.first = AddSlots(o.count);
    // The step is inside the loop because a null run moves i by more than one.
    for (int32_t i = 0; i < length;) {
      int32_t nulls;
      Slot s;
      if (!Record(s, nulls, depth + 1)) return false;
      if (nulls) {
        // With length 10 and i = 4, a run of 6 just fits and a run of 7 fails.
        if (nulls > length - i) return Fail("null run past the end of the array");
        i += nulls;
        continue;
      }
      if (!SlotFits(elementType, s)) return false;
      slots_[o.first + static_cast<uint32_t>(i)] = s;
      ++i;
    }
    return true;
  }

  // The length must already be checked against the remaining bytes. PrimValue does not grow the
  // slot table, so it can write straight into it.
  bool PrimElements(Obj& o, int32_t length) {
    o.count = static_cast<uint32_t>(length);
    o.first = AddSlots(o.count);
    for (uint32_t i = 0; i < o.count; ++i)
      if (!PrimValue(o.prim, slots_[o.first + i])) return false;
    return true;
  }

  // Reads the array forms into one Obj whose type tells Build how to treat the elements. Arrays of
  // primitives must fit in the remaining bytes; the others may be longer than their bytes because
  // of null runs.
  bool ArrayRecord(RecordType rt, Slot& out, int depth) {
    int32_t id;
    if (!I32(id)) return false;
    Obj o;
    o.type = Obj::Type::ObjArray;
    int32_t length = 0;
    switch (rt) {
      case RecordType::ArraySinglePrimitive: {
        o.type = Obj::Type::PrimArray;
        if (!I32(length)) return false;
        if (length < 0) return Fail("negative array length");
        if (!PrimCode(o.prim)) return false;
        // 250 doubles, for example, need 2000 bytes left.
        if (static_cast<uint64_t>(length) * PrimSize(o.prim) > Remaining())
          return Fail(fmt::format("array length {} exceeds the remaining bytes", length));
        if (!Spend(static_cast<size_t>(length))) return false;
        if (!PrimElements(o, length)) return false;
        break;
      }
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        o.type = rt == RecordType::ArraySingleObject ? Obj::Type::ObjArray : Obj::Type::StringArray;
        // Null runs let a few bytes stand for many elements, so the budget bounds length.
        if (!Count(length, 0, "array length")) return false;
        if (!Elements(o, length, depth, rt == RecordType::ArraySingleObject ? BinaryType::Object : BinaryType::String))
          return false;
        break;
      }
      case RecordType::BinaryArray: {
        uint8_t kind;
        int32_t rank;
        if (!U8(kind) || !I32(rank)) return false;
        if (kind != 0 || rank != 1) return Fail("only single-dimensional arrays are supported");
        // The length comes before the element type in this record, so it is charged to the budget
        // first and checked against the bytes once the element size is known.
        if (!Count(length, 0, "array length")) return false;
        uint8_t et;
        if (!U8(et)) return false;
        if (et > static_cast<uint8_t>(BinaryType::PrimitiveArray)) return Fail("bad element type");
        o.element.type = static_cast<BinaryType>(et);
        switch (o.element.type) {
          case BinaryType::Primitive: {
            if (!PrimCode(o.element.prim)) return false;
            if (static_cast<uint64_t>(length) * PrimSize(o.element.prim) > Remaining())
              return Fail("array length exceeds the remaining bytes");
            o.type = Obj::Type::PrimArray;
            o.prim = o.element.prim;
            if (!PrimElements(o, length)) return false;
            break;
          }
          case BinaryType::String:
            o.type = Obj::Type::StringArray;
            if (!Elements(o, length, depth, BinaryType::String)) return false;
            break;
          case BinaryType::Object:
            o.type = Obj::Type::ObjArray;
            if (!Elements(o, length, depth, BinaryType::Object)) return false;
            break;
          case BinaryType::SystemClass:
          case BinaryType::Class: {
            if (!String(o.element.className)) return false;
            if (o.element.type == BinaryType::Class) {
              int32_t lib;
              if (!I32(lib)) return false;
              if (!libraries_.count(lib)) return Fail(fmt::format("unknown library {}", lib));
            }
            // Arrays of system classes are let through here. BuildArray refuses them later, while
            // BuildDictionary reads its pairs from one.
            o.type = Obj::Type::ClassArray;
            if (!Elements(o, length, depth, o.element.type)) return false;
            break;
          }
          default: return Fail("arrays of arrays are not supported");
        }
        break;
      }
      default: return Fail("not an array");
    }
    out.tag = Slot::Tag::Ref;
    out.id = id;
    return Register(id, o);
  }

  // ---- building values ---------------------------------------------------------------
  Obj* Find(int32_t id) {
    // The returned pointer stays valid while values are built, because objects_ no longer grows
    // once Parse is done.
    const uint32_t at = ids_.Get(id);
    if (!at) {
      Fail(fmt::format("reference to missing object {}", id));
      return nullptr;
    }
    return &objects_[at - 1];
  }
  std::span<const Slot> SlotsOf(const Obj& o) const { return {slots_.data() + o.first, o.count}; }
  const Slot& SlotOf(const Obj& o, size_t i) const { return slots_[o.first + i]; }

  static Value PrimToValue(const Slot& s) {
    switch (s.prim) {
      case PrimitiveType::Boolean: return Value(s.i != 0);
      case PrimitiveType::Int32: return Value(static_cast<int32_t>(s.i));
      case PrimitiveType::Int64: return Value(s.i);
      case PrimitiveType::Single: return Value(s.f);
      case PrimitiveType::Double: return Value(s.d);
      default: return Value();
    }
  }

  std::optional<Value> FromSlot(const Slot& s, int depth) {
    switch (s.tag) {
      case Slot::Tag::Null: return Value();
      case Slot::Tag::Prim: return PrimToValue(s);
      // Only following a reference adds depth; nulls and inline primitives end here.
      case Slot::Tag::Ref: return Build(s.id, depth + 1);
    }
    return std::nullopt;
  }

  // Guards one object while it is being built: a reference back into it is a cycle.
  struct Visit {
    // Clearing the mark on every way out lets a shared object be built again elsewhere. Two
    // members naming the same object are fine, but A to B and back to A is refused.
    Obj& o;
    ~Visit() { o.building = false; }
  };
  // Marks `o` as being built; false when it already is.
  static bool Enter(Obj& o) {
    if (o.building) return false;
    o.building = true;
    return true;
  }

  // Makes the value of one object, anew each time it is referenced. An object with 100 members
  // that is referenced 5 times costs 5 * (1 + 100) = 505 units.
  std::optional<Value> Build(int32_t id, int depth) {
    if (depth > 2 * kMaxDepth) return Bad("objects nested too deep");
    // Shared objects are copied into each place; the budget stops a small stream of
    // references from expanding without bound.
    if (!Spend(1)) return std::nullopt;
    Obj* o = Find(id);
    if (!o || !Spend(o->count)) return std::nullopt;
    // Comes before the guard is made: a guard created after a failed Enter would clear the mark
    // that belongs to the outer build.
    if (!Enter(*o)) return Bad(fmt::format("object {} refers back to itself", id));
    Visit guard{*o};
    switch (o->type) {
      case Obj::Type::String: return Value(std::string(o->text));
      case Obj::Type::PrimArray: {
        std::vector<Value> items;
        items.reserve(o->count);
        for (auto& s : SlotsOf(*o)) items.push_back(PrimToValue(s));
        return Value::Array(ElementType::Of(ElementOf(o->prim)), std::move(items));
      }
      case Obj::Type::StringArray:
      case Obj::Type::ObjArray:
      case Obj::Type::ClassArray: return BuildArray(*o, depth);
      case Obj::Type::Class: return BuildClass(*o, depth);
    }
    return std::nullopt;
  }

  // Fail for functions that return a value. While values are being built pos_ stands at the end of
  // the input, so the byte in these messages is the stream's length and not the place of the
  // object.
  std::optional<Value> Bad(std::string msg) {
    Fail(std::move(msg));
    return std::nullopt;
  }

  static ElementKind ElementOf(PrimitiveType p) {
    switch (p) {
      case PrimitiveType::Boolean: return ElementKind::Bool;
      case PrimitiveType::Int32: return ElementKind::Int32;
      case PrimitiveType::Int64: return ElementKind::Int64;
      case PrimitiveType::Single: return ElementKind::Float;
      default: return ElementKind::Double;
    }
  }

  // One element that fails makes the whole list fail; no partial result is returned.
  std::optional<std::vector<Value>> BuildItems(const Obj& o, int depth) {
    std::vector<Value> items;
    items.reserve(o.count);
    for (auto& s : SlotsOf(o)) {
      auto v = FromSlot(s, depth);
      if (!v) return std::nullopt;
      items.push_back(std::move(*v));
    }
    return items;
  }

  // Builds the elements first and checks their kinds afterwards, since what a reference leads to
  // is known only then. Nulls are allowed in string and class arrays.
  std::optional<Value> BuildArray(const Obj& o, int depth) {
    ElementType e;
    if (o.type == Obj::Type::StringArray) e = ElementType::Of(ElementKind::String);
    if (o.type == Obj::Type::ClassArray) {
      // System class elements have no value form of their own here.
      if (o.element.type != BinaryType::Class) return Bad("array of an unsupported system class");
      e = ElementType::Class(std::string(o.element.className));
    }
    auto items = BuildItems(o, depth);
    if (!items) return std::nullopt;
    for (auto& v : *items) {
      if (v.IsNull()) continue;
      if (e.kind == ElementKind::String && v.kind() != Kind::String) return Bad("non-string in a string array");
      if (e.kind == ElementKind::Class && !IsClassValue(v)) return Bad("non-class value in a class array");
    }
    return Value::Array(std::move(e), std::move(*items));
  }

  static bool IsClassValue(const Value& v) {
    switch (v.kind()) {
      case Kind::Enum:
      case Kind::Record:
      case Kind::Vector2:
      case Kind::Vector3:
      case Kind::Quaternion:
      case Kind::Color: return true;
      default: return false;
    }
  }

  // substr stops at the end of s, so a text shorter than the prefix simply compares unequal.
  static bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

  // Gives the first member of that name, or -1, which callers must test before using it as an
  // index.
  int MemberIndex(const Layout& l, std::string_view name) const {
    for (size_t i = 0; i < l.names.size(); ++i)
      if (l.names[i] == name) return static_cast<int>(i);
    return -1;
  }

  // Tries the special forms before the general one: for system classes dictionaries, lists and
  // boxed primitives, for others enums and then surrogate classes. Only what is left of the
  // non-system classes becomes a record, while an unknown system class is an error.
  std::optional<Value> BuildClass(const Obj& o, int depth) {
    const Layout& l = *o.layout;
    if (l.system) {
      if (StartsWith(l.name, kDictionaryPrefix)) return BuildDictionary(o, depth);
      if (StartsWith(l.name, kListPrefix)) return BuildList(o, depth);
      // A boxed primitive: one "m_value" member of the named type.
      if (l.names.size() == 1 && l.names[0] == "m_value" && l.types[0].type == BinaryType::Primitive &&
          SystemTypeName(l.types[0].prim) == l.name)
        return PrimToValue(SlotOf(o, 0));
      return Bad(fmt::format("unsupported system class {}", l.name));
    }
    // A single member called value__ marks an enum; only Int32 is accepted beneath it.
    if (l.names.size() == 1 && l.names[0] == "value__") {
      if (l.types[0].type != BinaryType::Primitive || l.types[0].prim != PrimitiveType::Int32)
        return Bad("enum with an unsupported underlying type");
      return Value::Enum(std::string(l.name), static_cast<int32_t>(SlotOf(o, 0).i));
    }
    if (const Surrogate* s = surrogates_.ForClass(l.name)) {
      const std::vector<std::string>& expect = s->members;
      // The member names must match the surrogate's in number and in order, and each must be an
      // inline Single, so the floats can be taken by position.
      if (l.names.size() != expect.size()) return Bad(fmt::format("{} with the wrong members", l.name));
      float f[4] = {0, 0, 0, 0};
      for (size_t i = 0; i < expect.size(); ++i) {
        if (l.names[i] != expect[i] || l.types[i].type != BinaryType::Primitive ||
            l.types[i].prim != PrimitiveType::Single)
          return Bad(fmt::format("{} with the wrong members", l.name));
        f[i] = SlotOf(o, i).f;
      }
      switch (s->kind) {
        case Kind::Vector2: return Value::Vector2(f[0], f[1]);
        case Kind::Vector3: return Value::Vector3(f[0], f[1], f[2]);
        case Kind::Quaternion: return Value::Quaternion(f[0], f[1], f[2], f[3]);
        case Kind::Color: return Value::Color(f[0], f[1], f[2], f[3]);
        default: return Bad(fmt::format("{} has a surrogate of no float kind", l.name));
      }
    }
    Value rec = Value::Record(std::string(l.name));
    rec.Reserve(l.names.size());
    for (size_t i = 0; i < l.names.size(); ++i) {
      // Checked before the member is built, so a repeated name fails without building its value.
      if (rec.Contains(l.names[i])) return Bad(fmt::format("member {} appears twice", l.names[i]));
      auto v = FromSlot(SlotOf(o, i), depth);
      if (!v) return std::nullopt;
      // The declared type can be enforced only here, once the reference has been followed.
      if (l.types[i].type == BinaryType::String && !v->IsNull() && v->kind() != Kind::String)
        return Bad("non-string in a string member");
      rec.Add(std::string(l.names[i]), std::move(*v));
    }
    return rec;
  }

  // Takes the value type from the class name and the entries from the KeyValuePairs member. The
  // pair array and its entries are read in place, not through Build, so this function does its own
  // budget, lookup and cycle steps for them.
  std::optional<Value> BuildDictionary(const Obj& o, int depth) {
    const Layout& l = *o.layout;
    // The value type is the second generic argument.
    std::string_view rest = std::string_view(l.name).substr(kDictionaryPrefix.size());
    // The comma is part of the match, so a longer type name that merely begins with System.String
    // does not pass.
    if (!StartsWith(rest, "System.String,")) return Bad("dictionary keys must be strings");
    auto sep = rest.find("],[");
    if (sep == std::string_view::npos) return Bad("bad dictionary type name");
    // For a rest of "System.String, ...],[System.Boolean, ..." the search stops at "],[", and
    // skipping those 3 characters lands on the value type.
    const bool boolValues = StartsWith(rest.substr(sep + 3), "System.Boolean,");
    Value dict = Value::Dictionary(boolValues ? ElementKind::Bool : ElementKind::Object);
    int pairsAt = MemberIndex(l, "KeyValuePairs");
    // A missing or null pair array means an empty dictionary, not an error.
    if (pairsAt < 0 || SlotOf(o, static_cast<size_t>(pairsAt)).tag == Slot::Tag::Null) return dict;
    const Slot& ps = SlotOf(o, static_cast<size_t>(pairsAt));
    if (ps.tag != Slot::Tag::Ref) return Bad("bad dictionary pairs");
    if (!Spend(1)) return std::nullopt;
    Obj* pairs = Find(ps.id);
    if (!pairs) return std::nullopt;
    // Enter marks the array, so a value inside it that leads back to this array is caught as a
    // cycle.
    if (pairs->type != Obj::Type::ClassArray || !Enter(*pairs)) return Bad("bad dictionary pairs");
    Visit guard{*pairs};
    dict.Reserve(pairs->count);
    for (auto& es : SlotsOf(*pairs)) {
      if (es.tag != Slot::Tag::Ref) return Bad("bad dictionary entry");
      Obj* e = Find(es.id);
      if (!e) return std::nullopt;
      if (e->type != Obj::Type::Class || !StartsWith(e->layout->name, kKeyValuePairPrefix))
        return Bad("bad dictionary entry");
      int k = MemberIndex(*e->layout, "key"), v = MemberIndex(*e->layout, "value");
      if (k < 0 || v < 0) return Bad("dictionary entry without key or value");
      if (!Enter(*e)) return Bad("dictionary entry refers back to itself");
      Visit entryGuard{*e};
      auto key = FromSlot(SlotOf(*e, static_cast<size_t>(k)), depth);
      if (!key) return std::nullopt;
      if (key->kind() != Kind::String) return Bad("dictionary key is not a string");
      auto value = FromSlot(SlotOf(*e, static_cast<size_t>(v)), depth);
      if (!value) return std::nullopt;
      // Null fails this too, so a bool dictionary holds nothing but bools.
      if (boolValues && value->kind() != Kind::Bool) return Bad("non-bool value in a bool dictionary");
      std::string text = std::move(*key).TakeString();
      if (!dict.Add(std::move(text), std::move(*value)))
        return Bad(fmt::format("dictionary key \"{}\" appears twice", text));
    }
    return dict;
  }

  // Uses only _items and _size and ignores other members. The backing array may be longer than the
  // list: with 8 elements and _size 5, the first 5 are kept. The spare ones are still built and
  // charged to the budget.
  std::optional<Value> BuildList(const Obj& o, int depth) {
    const Layout& l = *o.layout;
    int itemsAt = MemberIndex(l, "_items"), sizeAt = MemberIndex(l, "_size");
    if (itemsAt < 0 || sizeAt < 0) return Bad("list without items or size");
    const Slot& sz = SlotOf(o, static_cast<size_t>(sizeAt));
    if (sz.tag != Slot::Tag::Prim || sz.prim != PrimitiveType::Int32) return Bad("bad list size");
    const Slot& is = SlotOf(o, static_cast<size_t>(itemsAt));
    if (is.tag != Slot::Tag::Ref) return Bad("list without items");
    auto arr = FromSlot(is, depth);
    if (!arr) return std::nullopt;
    if (arr->kind() != Kind::Array) return Bad("list items are not an array");
    // Checked before the iterator arithmetic below, which would run outside the array with a
    // negative or too large size.
    if (sz.i < 0 || static_cast<size_t>(sz.i) > arr->Items().size()) return Bad("list size out of range");
    std::vector<Value> items(std::make_move_iterator(arr->Items().begin()),
                             std::make_move_iterator(arr->Items().begin() + sz.i));
    return Value::List(arr->Element(), std::move(items));
  }

  // Held by reference, so the selector must outlive the parser.
  const SurrogateSelector& surrogates_;
  std::span<const uint8_t> b_;
  size_t pos_ = 0;
  size_t budget_;
  int32_t rootId_ = 0;
  std::string error_;
  std::unordered_set<int32_t> libraries_;
  IdTable ids_;
  IdTable layoutIds_;
  // Each layout is allocated on its own so that the pointers kept in Obj stay valid while this
  // vector grows.
  std::vector<std::unique_ptr<Layout>> layouts_;
  std::vector<Obj> objects_;
  std::vector<Slot> slots_;
};

}  // namespace

// The parser lives only for this call. The values own copies of their strings and names, so the
// input may be released afterwards.
ReadResult Read(std::span<const uint8_t> bytes, const SurrogateSelector& surrogates) {
  return Parser(bytes, surrogates).Run();
}

}  // namespace Engine::Nrbf
