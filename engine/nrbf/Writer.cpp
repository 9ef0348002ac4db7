/*
 * Turns a value tree into one byte stream without recursing into it. Run writes the header, then
 * drains a first-in, first-out queue. WriteTop writes one record per entry, and whatever cannot
 * sit inline in that record becomes a reference whose target joins the back of the queue. Ids come
 * from a single counter shared by objects, strings and the library, so the order of calls decides
 * the numbering. Class layouts are remembered by signature, so a repeated layout costs only a
 * short header. The queue holds pointers into the caller's tree, which must stay unchanged until
 * Run returns.
 */
#include "engine/nrbf/Writer.h"

#include <bit>
#include <deque>
#include <string>
#include <unordered_map>

#include "engine/nrbf/Format.h"
#include "engine/nrbf/TypeNames.h"

namespace Engine::Nrbf {
namespace {

// One member's declaration in a class header. BeginClass writes prim and className only for the
// types that need them, but both always count towards the layout signature.
struct MemberSpec {
  std::string name;
  BinaryType type = BinaryType::Object;
  PrimitiveType prim = PrimitiveType::Int32;  // for Primitive and PrimitiveArray
  std::string className;                     // for SystemClass and Class
};

MemberSpec PrimMember(std::string name, PrimitiveType p) { return {std::move(name), BinaryType::Primitive, p, {}}; }

// How a record member of this value is declared: primitives inline, strings as strings,
// everything else as object so any value can sit there.
MemberSpec MemberFor(const std::string& name, const Value& v) {
  switch (v.kind()) {
    case Kind::Bool: return PrimMember(name, PrimitiveType::Boolean);
    case Kind::Int32: return PrimMember(name, PrimitiveType::Int32);
    case Kind::Int64: return PrimMember(name, PrimitiveType::Int64);
    case Kind::Float: return PrimMember(name, PrimitiveType::Single);
    case Kind::Double: return PrimMember(name, PrimitiveType::Double);
    case Kind::String: return {name, BinaryType::String, PrimitiveType::Int32, {}};
    default: return {name, BinaryType::Object, PrimitiveType::Int32, {}};
  }
}

// Gives the smallest prime not below count, with a floor of 3, but 0 for an empty dictionary. For
// 8 entries it tries 8, 9 and 10, then returns 11; for 1 entry it returns 3.
int32_t HashSizeFor(size_t count) {
  if (count == 0) return 0;
  auto isPrime = [](size_t n) {
    if (n < 2) return false;
    for (size_t d = 2; d * d <= n; ++d)
      if (n % d == 0) return false;
    return true;
  };
  size_t n = count < 3 ? 3 : count;
  while (!isPrime(n)) ++n;
  return static_cast<int32_t>(n);
}

// Holds the state of one stream. Run moves the buffer out and leaves ids and layouts advanced, so
// an instance serves a single run.
class StreamWriter {
 public:
  explicit StreamWriter(const SurrogateSelector& surrogates) : surrogates_(surrogates) {}
  std::vector<uint8_t> Run(const Value& root) {
    Byte(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    // An unwritable root has to be caught here: queued, it would reach Floats through a null
    // surrogate.
    const bool nullRoot = root.IsNull() || Unwritable(root);
    // This root id must match the first id handed out below. nextId_ starts at 1 and nothing calls
    // NewId earlier, so the root object gets 1; id 0 announces that there is no root record.
    I32(nullRoot ? 0 : 1);
    I32(-1);
    I32(1);
    I32(0);
    if (!nullRoot) {
      Pending first{Pending::What::Value, NewId(), &root};
      queue_.push_back(first);
      while (!queue_.empty()) {
        // Copied before the pop because WriteTop may push to the queue while it still uses the
        // entry.
        Pending p = queue_.front();
        queue_.pop_front();
        WriteTop(p);
      }
    }
    Byte(static_cast<uint8_t>(RecordType::MessageEnd));
    return std::move(out_);
  }

 private:
  // A record that has been promised an id but is not written yet. v is null for Comparer, which
  // has no data; for DictPairs and ListItems it points to the owning dictionary or list, not to a
  // child.
  struct Pending {
    enum class What { Value, Comparer, DictPairs, ListItems } what;
    int32_t id;
    const Value* v;
  };

  int32_t NewId() { return nextId_++; }

  void Byte(uint8_t b) { out_.push_back(b); }
  // Writes the low byte first whatever the host's byte order: 258 becomes 02 01 00 00.
  void I32(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void I64(int64_t v) {
    uint64_t u = static_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  // Sends the bit pattern, not a converted number, so negative zero and NaN bits are kept.
  void F32(float f) { I32(static_cast<int32_t>(std::bit_cast<uint32_t>(f))); }
  void F64(double d) { I64(static_cast<int64_t>(std::bit_cast<uint64_t>(d))); }
  // The byte length goes first in groups of seven bits, lowest group first, with the high bit set
  // while more follow. A length of 300 gives AC 02. The do-while makes an empty string still write
  // its single 0 byte.
  void Str(std::string_view s) {
    uint32_t n = static_cast<uint32_t>(s.size());
    do {
      uint8_t b = n & 0x7f;
      n >>= 7;
      if (n) b |= 0x80;
      out_.push_back(b);
    } while (n);
    out_.insert(out_.end(), s.begin(), s.end());
  }

  // Writes the library record on first use and afterwards only returns its id; 0 can mean "not
  // written" because ids start at 1. Since the call may emit a whole record, it must come before
  // the first byte of the record that needs the id.
  int32_t Library() {
    if (libraryId_ == 0) {
      libraryId_ = NewId();
      Byte(static_cast<uint8_t>(RecordType::BinaryLibrary));
      I32(libraryId_);
      Str(kGameLibrary);
    }
    return libraryId_;
  }

  // Writes the class header (full layout the first time, a ClassWithId after); the caller
  // then writes the member values in order.
  void BeginClass(int32_t id, bool system, const std::string& name, const std::vector<MemberSpec>& members) {
    // The signature covers everything that shapes the layout: system or game class, class name,
    // and each member's name and types. Two records of one class share a layout only if their
    // members are declared alike; a member holding an Int32 in one and a Float in the other gives
    // two full layouts.
    std::string sig;
    sig.reserve(name.size() + members.size() * 16);
    sig += system ? 'S' : 'C';
    sig += name;
    for (auto& m : members) {
      sig += '\0';
      sig += m.name;
      sig += static_cast<char>(m.type);
      sig += static_cast<char>(m.prim);
      sig += m.className;
    }
    auto it = layouts_.find(sig);
    if (it != layouts_.end()) {
      Byte(static_cast<uint8_t>(RecordType::ClassWithId));
      I32(id);
      // Names the earlier object whose header carried this layout; a reader takes member names and
      // types from there.
      I32(it->second);
      return;
    }
    // A system class also needs the library when one of its members is declared with a game class.
    bool needsLibrary = !system;
    for (auto& m : members) needsLibrary |= m.type == BinaryType::Class;
    // Must stay ahead of the record type byte below, or the library record would land inside this
    // class record.
    int32_t lib = needsLibrary ? Library() : 0;
    layouts_.emplace(std::move(sig), id);
    Byte(static_cast<uint8_t>(system ? RecordType::SystemClassWithMembersAndTypes
                                     : RecordType::ClassWithMembersAndTypes));
    I32(id);
    Str(name);
    I32(static_cast<int32_t>(members.size()));
    for (auto& m : members) Str(m.name);
    // The types of all members come first, then the extra details in a second pass over the same
    // order; the two loops cannot be merged.
    for (auto& m : members) Byte(static_cast<uint8_t>(m.type));
    for (auto& m : members) {
      switch (m.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: Byte(static_cast<uint8_t>(m.prim)); break;
        case BinaryType::SystemClass: Str(m.className); break;
        case BinaryType::Class:
          Str(m.className);
          I32(lib);
          break;
        default: break;
      }
    }
    if (!system) I32(lib);
  }

  void Prim(PrimitiveType p, const Value& v) {
    // A value of another kind in a typed slot writes the type's zero.
    switch (p) {
      case PrimitiveType::Boolean: Byte(v.kind() == Kind::Bool && v.AsBool() ? 1 : 0); break;
      case PrimitiveType::Int32: I32(v.kind() == Kind::Int32 ? v.AsInt32() : 0); break;
      case PrimitiveType::Int64: I64(v.kind() == Kind::Int64 ? v.AsInt64() : 0); break;
      case PrimitiveType::Single: F32(v.kind() == Kind::Float ? v.AsFloat() : 0.0f); break;
      case PrimitiveType::Double: F64(v.kind() == Kind::Double ? v.AsDouble() : 0.0); break;
      default: break;
    }
  }

  // Each occurrence gets its own id and full text, so equal strings are written again rather than
  // referenced.
  void StringRecord(const std::string& s) {
    Byte(static_cast<uint8_t>(RecordType::BinaryObjectString));
    I32(NewId());
    Str(s);
  }

  // A vector, quaternion or colour the selector has no surrogate for goes in as null.
  bool Unwritable(const Value& v) const {
    switch (v.kind()) {
      case Kind::Vector2:
      case Kind::Vector3:
      case Kind::Quaternion:
      case Kind::Color: return surrogates_.ForKind(v.kind()) == nullptr;
      default: return false;
    }
  }

  // Reserves the id now and writes the record later. Queued records therefore follow in the order
  // of their references, and nesting depth costs queue entries instead of call stack.
  void Reference(Pending::What what, const Value* v) {
    int32_t id = NewId();
    Byte(static_cast<uint8_t>(RecordType::MemberReference));
    I32(id);
    queue_.push_back({what, id, v});
  }

  // A value in an object-typed slot: primitives typed inline, strings inline, the rest
  // by reference to a record written later.
  void ObjectSlot(const Value& v) {
    switch (v.kind()) {
      case Kind::Null: Byte(static_cast<uint8_t>(RecordType::ObjectNull)); return;
      case Kind::Bool:
      case Kind::Int32:
      case Kind::Int64:
      case Kind::Float:
      case Kind::Double: {
        PrimitiveType p = PrimitiveOf(v.kind());
        Byte(static_cast<uint8_t>(RecordType::MemberPrimitiveTyped));
        Byte(static_cast<uint8_t>(p));
        Prim(p, v);
        return;
      }
      case Kind::String: StringRecord(v.AsString()); return;
      default:
        if (Unwritable(v)) Byte(static_cast<uint8_t>(RecordType::ObjectNull));
        else Reference(Pending::What::Value, &v);
        return;
    }
  }

  void StringSlot(const Value& v) {
    if (v.kind() == Kind::String)
      StringRecord(v.AsString());
    else
      Byte(static_cast<uint8_t>(RecordType::ObjectNull));
  }

  void MemberValue(const MemberSpec& m, const Value& v) {
    switch (m.type) {
      case BinaryType::Primitive: Prim(m.prim, v); break;
      case BinaryType::String: StringSlot(v); break;
      default: ObjectSlot(v); break;
    }
  }

  // Wraps a primitive as an object with a single m_value member. This serves a primitive root or
  // one queued from a class-typed array; object slots write primitives inline instead.
  void Boxed(int32_t id, const Value& v) {
    PrimitiveType p = PrimitiveOf(v.kind());
    BeginClass(id, true, std::string(SystemTypeName(p)), {PrimMember("m_value", p)});
    Prim(p, v);
  }

  // The surrogate's member list decides how many components are written, and its order maps to
  // component indices 0 to 3; Component gives 0 for an index beyond that.
  void Floats(int32_t id, const Surrogate& s, const Value& v) {
    std::vector<MemberSpec> members;
    for (const std::string& name : s.members) members.push_back(PrimMember(name, PrimitiveType::Single));
    BeginClass(id, false, s.className, members);
    for (size_t i = 0; i < s.members.size(); ++i) F32(v.Component(static_cast<int>(i)));
  }

  void ArrayRecord(int32_t id, const ElementType& e, const std::vector<Value>& items) {
    const int32_t n = static_cast<int32_t>(items.size());
    switch (e.kind) {
      case ElementKind::Bool:
      case ElementKind::Int32:
      case ElementKind::Int64:
      case ElementKind::Float:
      case ElementKind::Double: {
        PrimitiveType p = PrimitiveOf(e.kind);
        Byte(static_cast<uint8_t>(RecordType::ArraySinglePrimitive));
        I32(id);
        I32(n);
        Byte(static_cast<uint8_t>(p));
        for (auto& it : items) Prim(p, it);
        return;
      }
      case ElementKind::String:
        Byte(static_cast<uint8_t>(RecordType::ArraySingleString));
        I32(id);
        I32(n);
        for (auto& it : items) StringSlot(it);
        return;
      case ElementKind::Object:
        Byte(static_cast<uint8_t>(RecordType::ArraySingleObject));
        I32(id);
        I32(n);
        for (auto& it : items) ObjectSlot(it);
        return;
      case ElementKind::Class: {
        // Fetched before the array's own bytes because the first call emits the library record.
        int32_t lib = Library();
        Byte(static_cast<uint8_t>(RecordType::BinaryArray));
        I32(id);
        Byte(0);  // single-dimensional
        I32(1);
        I32(n);
        Byte(static_cast<uint8_t>(BinaryType::Class));
        Str(e.className);
        I32(lib);
        for (auto& it : items) {
          if (it.IsNull() || Unwritable(it))
            Byte(static_cast<uint8_t>(RecordType::ObjectNull));
          else
            Reference(Pending::What::Value, &it);
        }
        return;
      }
    }
  }

  void WriteTop(const Pending& p) {
    switch (p.what) {
      case Pending::What::Comparer: BeginClass(p.id, true, std::string(kStringComparerClass), {}); return;
      case Pending::What::ListItems: ArrayRecord(p.id, p.v->Element(), p.v->Items()); return;
      case Pending::What::DictPairs: DictionaryPairs(p.id, *p.v); return;
      case Pending::What::Value: break;
    }
    const Value& v = *p.v;
    switch (v.kind()) {
      case Kind::Null: Byte(static_cast<uint8_t>(RecordType::ObjectNull)); return;
      case Kind::Bool:
      case Kind::Int32:
      case Kind::Int64:
      case Kind::Float:
      case Kind::Double: Boxed(p.id, v); return;
      case Kind::String:
        Byte(static_cast<uint8_t>(RecordType::BinaryObjectString));
        I32(p.id);
        Str(v.AsString());
        return;
      case Kind::Enum:
        BeginClass(p.id, false, v.TypeName(), {PrimMember("value__", PrimitiveType::Int32)});
        I32(v.EnumValue());
        return;
      case Kind::Record: {
        std::vector<MemberSpec> members;
        members.reserve(v.Count());
        for (size_t i = 0; i < v.Count(); ++i) members.push_back(MemberFor(v.KeyAt(i), v.ValueAt(i)));
        BeginClass(p.id, false, v.TypeName(), members);
        // Values carry no names, so they must follow the order of the specs built above; each
        // spec's type also picks the slot format.
        for (size_t i = 0; i < v.Count(); ++i) MemberValue(members[i], v.ValueAt(i));
        return;
      }
      case Kind::Vector2:
      case Kind::Vector3:
      case Kind::Quaternion:
      case Kind::Color:
        Floats(p.id, *surrogates_.ForKind(v.kind()), v);  // never queued without one
        return;
      case Kind::Array: ArrayRecord(p.id, v.Element(), v.Items()); return;
      case Kind::List: {
        // The items go into a separate array record of exactly the list's length, so _size equals
        // that length and there is no spare capacity.
        std::vector<MemberSpec> members{{"_items", ArrayMemberType(v.Element().kind), PrimitiveOfOr(v.Element().kind), {}},
                                        PrimMember("_size", PrimitiveType::Int32),
                                        PrimMember("_version", PrimitiveType::Int32)};
        BeginClass(p.id, true, ListClassName(v.Element()), members);
        Reference(Pending::What::ListItems, &v);
        I32(static_cast<int32_t>(v.Items().size()));
        I32(0);
        return;
      }
      case Kind::Dictionary: {
        const ElementType& valueType = v.Element();
        std::vector<MemberSpec> members{PrimMember("Version", PrimitiveType::Int32),
                                        {"Comparer", BinaryType::SystemClass, PrimitiveType::Int32,
                                         std::string(kStringComparerClass)},
                                        PrimMember("HashSize", PrimitiveType::Int32),
                                        {"KeyValuePairs", BinaryType::SystemClass, PrimitiveType::Int32,
                                         KeyValuePairClassName(valueType) + "[]"}};
        BeginClass(p.id, true, DictionaryClassName(valueType), members);
        // The entry count doubles as the Version value.
        I32(static_cast<int32_t>(v.Count()));
        // Every dictionary queues its own comparer object, but only the first one in the stream
        // spells out the class layout.
        Reference(Pending::What::Comparer, nullptr);
        I32(HashSizeFor(v.Count()));
        // Queued even when the dictionary is empty; the result is then an array of length 0.
        Reference(Pending::What::DictPairs, &v);
        return;
      }
    }
  }

  void DictionaryPairs(int32_t id, const Value& dict) {
    const bool boolValues = dict.Element().kind == ElementKind::Bool;
    const std::string pairClass = KeyValuePairClassName(dict.Element());
    Byte(static_cast<uint8_t>(RecordType::BinaryArray));
    I32(id);
    Byte(0);
    I32(1);
    I32(static_cast<int32_t>(dict.Count()));
    Byte(static_cast<uint8_t>(BinaryType::SystemClass));
    Str(pairClass);
    std::vector<MemberSpec> members{{"key", BinaryType::String, PrimitiveType::Int32, {}},
                                    boolValues ? PrimMember("value", PrimitiveType::Boolean)
                                               : MemberSpec{"value", BinaryType::Object, PrimitiveType::Int32, {}}};
    for (size_t i = 0; i < dict.Count(); ++i) {
      // Pairs sit directly in the array as class records rather than references. The first pair of
      // a given value type carries the full layout and later ones the short header, also across
      // dictionaries. Values that need a record of their own are queued and follow after the
      // array.
      BeginClass(NewId(), true, pairClass, members);
      StringRecord(dict.KeyAt(i));
      MemberValue(members[1], dict.ValueAt(i));
    }
  }

  // Replaces Null with Int32, the filler used for members without a primitive type. It is not
  // written for those members, but it does enter the signature, so it has to be consistent.
  static PrimitiveType PrimitiveOfOr(ElementKind k) {
    auto p = PrimitiveOf(k);
    return p == PrimitiveType::Null ? PrimitiveType::Int32 : p;
  }

  const SurrogateSelector& surrogates_;
  std::vector<uint8_t> out_;
  int32_t nextId_ = 1;
  int32_t libraryId_ = 0;
  // Maps a layout signature to the id of the first object written with it.
  std::unordered_map<std::string, int32_t> layouts_;
  std::deque<Pending> queue_;
};

}  // namespace

// A fresh writer per call restarts ids at 1 and forgets earlier layouts, so every stream stands on
// its own.
std::vector<uint8_t> Write(const Value& root, const SurrogateSelector& surrogates) {
  return StreamWriter(surrogates).Run(root);
}

}  // namespace Engine::Nrbf
