/*
 * Walks a JSON tree in step with a class's field visits. The reader keeps the current node on top
 * of a stack, with the names leading to it in a parallel path for reports; a frame for each open
 * record notes the keys asked for, so that leftovers can be reported when it closes. The writer
 * grows its tree through a node stack of its own. Leaves work on the top node, so each Enter that
 * succeeds needs its Exit. After bad data a value is kept or cleared and reading goes on. The
 * helpers at the end fit a found object to the type a reference wants.
 */
#include "engine/serialization/JsonVisitors.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/assets/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/DataErrors.h"

namespace Engine::detail {

const char* KindOf(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "a record";
    case Json::value_t::array: return "a list";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return "an integer";
    case Json::value_t::number_float: return "a number";
    default: return "something else";
  }
}

// Only nlohmann's parse_error is caught. A failure is reported once and leaves `out` null, so a
// caller must check the result before visiting it.
bool ParseJson(std::string_view text, std::string_view file, Json& out) {
  try {
    out = Json::parse(text.begin(), text.end());
    return true;
  } catch (const Json::parse_error& e) {
    // nlohmann gives a byte offset: turn it into line and column for the designer.
    size_t at = std::min<size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
    size_t line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    size_t lastNl = text.rfind('\n', at == 0 ? 0 : at - 1);
    size_t col = lastNl == std::string_view::npos ? at + 1 : at - lastNl;
    std::string what = e.what();
    // Drops nlohmann's own prefix before "syntax error", since the report already gives the
    // position.
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    DataErrors::Report(file, "", fmt::format("JSON syntax error at line {} column {}: {}", line, col, what));
    out = nullptr;
    return false;
  }
}

// Binary mode keeps the bytes as stored, so error offsets match the file. An empty file opens
// normally and is then reported by ParseJson as a syntax error.
bool ParseJsonFile(const std::string& fsPath, std::string_view displayName, Json& out) {
  std::ifstream in(fsPath, std::ios::binary);
  if (!in) {
    DataErrors::Report(displayName, "", "file not found");
    out = nullptr;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return ParseJson(ss.str(), displayName, out);
}

// ---- reader --------------------------------------------------------------------------------

JsonReader::JsonReader(const Json& root, std::string file, ReadContext* ctx, std::string basePath)
    : file_(std::move(file)), basePath_(std::move(basePath)), ctx_(ctx) {
  // The stack holds plain pointers into the document, so `root` must outlive the reader and stay
  // unchanged.
  nodes_.push_back(&root);
}

// Joins the entered names and list indexes: "modules", "0", "speed" become /modules/0/speed after
// the base path. The root with no base path is a single slash.
std::string JsonReader::Path() const {
  std::string p = basePath_;
  for (auto& s : path_) p += "/" + s;
  return p.empty() ? "/" : p;
}

void JsonReader::Error(std::string_view what) {
  ++errors_;
  DataErrors::Report(file_, Path(), what);
}

void JsonReader::Expected(std::string_view what) {
  Error(fmt::format("expected {}, got {}", what, KindOf(*nodes_.back())));
}

// With no open record there is nothing to note: a visit may ask for root fields without
// EnterObject, and then unknown keys are not checked.
void JsonReader::Consume(std::string_view key) {
  if (!frames_.empty()) frames_.back().used.emplace_back(key);
}

// The sub-record gets a frame of its own, where "type" is not hidden, so a second pass over the
// same fields can read it there. If "fields" is not a record, EnterObject reports it and both
// stacks are put back, so ExitExtraFields must not be called.
bool JsonReader::EnterExtraFields() {
  const Json* cur = nodes_.back();
  if (!cur->is_object()) return false;
  auto it = cur->find("fields");
  if (it == cur->end()) return false;
  Consume("fields");
  nodes_.push_back(&*it);
  path_.emplace_back("fields");
  if (EnterObject()) return true;
  nodes_.pop_back();
  path_.pop_back();
  return false;
}

void JsonReader::ExitExtraFields() {
  ExitObject();
  nodes_.pop_back();
  path_.pop_back();
}

// A hidden key counts as used, so it is not reported as unknown, yet EnterField treats it as
// absent.
void JsonReader::Hide(std::string_view key) {
  if (frames_.empty()) return;
  Consume(key);
  frames_.back().hidden.emplace_back(key);
}

bool JsonReader::EnterField(std::string_view name) {
  const Json* cur = nodes_.back();
  if (!cur->is_object()) return false;
  // Hidden keys belong to one record; the frame is consulted only when it was opened for the
  // current node.
  if (!frames_.empty() && frames_.back().obj == cur) {
    auto& h = frames_.back().hidden;
    if (std::find(h.begin(), h.end(), name) != h.end()) return false;
  }
  auto it = cur->find(name);
  if (it == cur->end()) return false;
  // Marked before the value is looked at, so a field of the wrong kind is not also reported as
  // unknown.
  Consume(name);
  nodes_.push_back(&*it);
  path_.emplace_back(name);
  return true;
}

void JsonReader::ExitField() {
  nodes_.pop_back();
  path_.pop_back();
}

bool JsonReader::EnterObject() {
  const Json* cur = nodes_.back();
  if (!cur->is_object()) {
    Expected("a record");
    return false;
  }
  frames_.push_back(Frame{cur, {}, {}});
  return true;
}

// Must run while the record is still the current place, so that reports carry its path. If only
// "speed" was asked for, a record with "speed" and "sped" gives one report, for "sped". A frame
// with `allowUnknown` set skips the check.
void JsonReader::ExitObject() {
  Frame f = std::move(frames_.back());
  frames_.pop_back();
  if (f.allowUnknown) return;
  for (auto it = f.obj->begin(); it != f.obj->end(); ++it) {
    const std::string& k = it.key();
    if (k == "type" || k.starts_with("//")) continue;  // "//" keys are designer comments
    if (std::find(f.used.begin(), f.used.end(), k) == f.used.end()) Error(fmt::format("unknown field '{}'", k));
  }
}

bool JsonReader::EnterArray(size_t& count) {
  const Json* cur = nodes_.back();
  if (!cur->is_array()) {
    Expected("a list");
    return false;
  }
  count = cur->size();
  return true;
}

// `index` must be below the count EnterArray gave; it is not checked here.
void JsonReader::EnterElement(size_t index) {
  nodes_.push_back(&(*nodes_.back())[index]);
  path_.push_back(std::to_string(index));
}

void JsonReader::ExitElement() {
  nodes_.pop_back();
  path_.pop_back();
}

// Expects the current node to be an open record. On false `name` is unchanged, and a missing key
// is an error only if the caller passed no name to fall back on.
bool JsonReader::TypeName(std::string& name) {
  const Json* cur = nodes_.back();
  auto it = cur->find("type");
  if (it == cur->end()) {
    if (name.empty()) Error("missing \"type\"");
    return false;
  }
  if (!it->is_string()) {
    Error(fmt::format("\"type\" must be a string, got {}", KindOf(*it)));
    return false;
  }
  name = it->get<std::string>();
  Hide("type");  // the class, not a field called "type"
  return true;
}

void JsonReader::Bool(bool& v) {
  const Json& j = *nodes_.back();
  if (j.is_boolean())
    v = j.get<bool>();
  else
    Expected("true or false");
}

// `v` changes only when the number is accepted; otherwise the old value stays and the problem is
// reported.
void JsonReader::Int(int64_t& v, int64_t min, int64_t max) {
  const Json& j = *nodes_.back();
  double d;
  if (j.is_number_integer() || j.is_number_unsigned()) {
    // Checked while still unsigned: read as int64_t, a larger number would wrap to a negative one
    // and could pass the range test.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
      Error("integer out of range");
      return;
    }
    int64_t n = j.get<int64_t>();
    if (n < min || n > max) {
      Error(fmt::format("{} is out of range {}..{}", n, min, max));
      return;
    }
    v = n;
    return;
  }
  // Whole numbers written with a fraction part are accepted: modf leaves 3.0 with a remainder of 0
  // and stores 3, while 2.5 leaves 0.5 and is reported.
  if (j.is_number_float() && std::modf(d = j.get<double>(), &d) == 0.0 && d >= double(min) && d <= double(max)) {
    v = static_cast<int64_t>(d);
    return;
  }
  Expected("an integer");
}

void JsonReader::Float(double& v) {
  const Json& j = *nodes_.back();
  if (j.is_number())
    v = j.get<double>();
  else
    Expected("a number");
}

void JsonReader::String(std::string& v) {
  const Json& j = *nodes_.back();
  if (j.is_string())
    v = j.get<std::string>();
  else
    Expected("a string");
}

// An integer is taken as it is, even if no entry has that value. Names must match exactly,
// including case, and an unknown one keeps the old value.
void JsonReader::Enum(int64_t& v, std::span<const EnumEntry> names) {
  const Json& j = *nodes_.back();
  if (j.is_number_integer() || j.is_number_unsigned()) {
    v = j.get<int64_t>();
    return;
  }
  if (j.is_string() && !names.empty()) {
    auto s = j.get<std::string>();
    for (auto& e : names)
      if (s == e.name) {
        v = e.value;
        return;
      }
    std::string list;
    for (auto& e : names) list += (list.empty() ? "" : ", ") + std::string(e.name);
    Error(fmt::format("unknown value '{}' (expected one of {})", s, list));
    return;
  }
  Expected(names.empty() ? "an integer" : "a name or an integer");
}

void JsonReader::Floats(float* values, std::span<const char* const> keys) {
  const Json& j = *nodes_.back();
  if (j.is_array()) {
    if (j.size() != keys.size()) {
      Error(fmt::format("expected {} numbers, got {}", keys.size(), j.size()));
      return;
    }
    // All elements are checked before one is stored, so a bad list leaves the whole group as it
    // was.
    for (size_t i = 0; i < keys.size(); ++i) {
      if (!j[i].is_number()) {
        Error(fmt::format("element {}: expected a number, got {}", i, KindOf(j[i])));
        return;
      }
    }
    for (size_t i = 0; i < keys.size(); ++i) values[i] = j[i].get<float>();
    return;
  }
  if (!j.is_object()) {
    Expected(fmt::format("a record of {} numbers", keys.size()));
    return;
  }
  // The record form is stored key by key: x 1 and z 3 read over (7, 8, 9) give (1, 8, 3), and a
  // bad key does not stop the others.
  for (auto it = j.begin(); it != j.end(); ++it) {
    auto k = std::find_if(keys.begin(), keys.end(), [&](const char* n) { return it.key() == n; });
    if (k == keys.end()) {
      Error(fmt::format("unknown field '{}'", it.key()));
      continue;
    }
    if (!it->is_number()) {
      Error(fmt::format("'{}': expected a number, got {}", it.key(), KindOf(*it)));
      continue;
    }
    values[k - keys.begin()] = it->get<float>();
  }
}

// Null and an empty path clear the asset on purpose. A value of the wrong kind, or a path with no
// context to load it, keeps the old asset; a failed load or a wrong class clears it.
void JsonReader::Asset(std::shared_ptr<DataAsset>& asset, bool (*want)(const DataAsset&), std::string_view typeName) {
  const Json& j = *nodes_.back();
  if (j.is_null()) {
    asset.reset();
    return;
  }
  // A number is valid only with an asset table set, as in CopyFields; otherwise it falls through
  // and is reported as not being a path.
  if (assets_ && j.is_number_unsigned() && j.get<size_t>() < assets_->size()) {
    asset = (*assets_)[j.get<size_t>()];
    return;
  }
  if (!j.is_string()) {
    Expected("an asset path");
    return;
  }
  auto path = j.get<std::string>();
  if (path.empty()) {
    asset.reset();
    return;
  }
  if (!ctx_) {
    Error(fmt::format("asset '{}' cannot be loaded here", path));
    return;
  }
  auto found = ctx_->ResolveAsset(path);
  if (!found) {
    Error(fmt::format("asset '{}' could not be loaded (expected a {})", path, typeName));
    asset.reset();
    return;
  }
  if (!want(*found)) {
    Error(fmt::format("asset '{}' is a {}, expected a {}", path, ClassRegistry::NameOf(*found), typeName));
    asset.reset();
    return;
  }
  asset = std::move(found);
}

// First finds the object by raw id, local id or template path, then lets `target.fit` turn it into
// the wanted type. Null and failed lookups clear `id`; a value of another kind keeps it.
void JsonReader::ObjectRef(ObjectId& id, const ObjectRefTarget& target) {
  const Json& j = *nodes_.back();
  if (j.is_null()) {
    id = {};
    return;
  }
  Object* found = nullptr;
  std::string what;
  if (j.is_number_integer() || j.is_number_unsigned()) {
    int64_t n = j.get<int64_t>();
    if (rawIds_) {
      // The low 32 bits are the first half of the id and the high 32 bits the second:
      // 0x0000000200000005 gives 5 and 2. An id that no longer resolves becomes empty without a
      // report.
      uint64_t p = static_cast<uint64_t>(n);
      found = Object::Resolve(ObjectId{static_cast<uint32_t>(p & 0xffffffffu), static_cast<uint32_t>(p >> 32)});
      if (!found) {
        id = {};
        return;
      }
    } else {
      found = ctx_ ? ctx_->ResolveLocal(n) : nullptr;
      if (!found) {
        Error(fmt::format("dangling reference: no object with id {}", n));
        id = {};
        return;
      }
    }
    what = fmt::format("object {}", n);
  } else if (j.is_string()) {
    auto path = j.get<std::string>();
    found = ctx_ ? ctx_->ResolveTemplate(path) : nullptr;
    if (!found) {
      Error(fmt::format("template '{}' could not be loaded", path));
      id = {};
      return;
    }
    what = fmt::format("template '{}'", path);
  } else {
    Expected("an object id or a template path");
    return;
  }
  // The data may name an object where a component is wanted, or the reverse, so the stored id can
  // differ from that of the object found.
  Object* fit = target.fit(found);
  if (!fit) {
    Error(fmt::format("{} does not have a {}", what, target.typeName()));
    id = {};
    return;
  }
  id = fit->GetId();
}

// ---- writer --------------------------------------------------------------------------------

bool JsonWriter::EnterField(std::string_view name) {
  // A new node starts as null and becomes a record when its first field is entered.
  Json& cur = *nodes_.back();
  if (!cur.is_object()) cur = Json::object();
  // A field called "type" of a record whose "type" is its class goes into "fields".
  if (name == "type" && std::find(typed_.begin(), typed_.end(), &cur) != typed_.end()) {
    // A class Foo with its own field "type" of 3 is written as {"type": "Foo", "fields": {"type":
    // 3}}, which the reader takes apart through EnterExtraFields.
    nodes_.push_back(&cur["fields"]["type"]);
    return true;
  }
  nodes_.push_back(&cur[std::string(name)]);
  return true;
}

bool JsonWriter::EnterObject() {
  Json& cur = *nodes_.back();
  if (!cur.is_object()) cur = Json::object();
  return true;
}

bool JsonWriter::EnterArray(size_t&) {
  *nodes_.back() = Json::array();
  return true;
}

// The index is ignored and elements are appended, so they must be visited in order. The address is
// taken after the append because growing the list can move its elements.
void JsonWriter::EnterElement(size_t) {
  Json& arr = *nodes_.back();
  arr.push_back(nullptr);
  nodes_.push_back(&arr.back());
}

bool JsonWriter::TypeName(std::string& name) {
  (*nodes_.back())["type"] = name;
  // Remembers the record by address, so that EnterField can tell its class name from a field
  // called "type".
  typed_.push_back(nodes_.back());
  return true;
}

// If several names share a value, the first in the table is written. A value without a name is
// written as a number, which the reader accepts.
void JsonWriter::Enum(int64_t& v, std::span<const EnumEntry> names) {
  for (auto& e : names)
    if (e.value == v) {
      *nodes_.back() = e.name;
      return;
    }
  *nodes_.back() = v;
}

// Written as a list in key order, the shorter of the two forms the reader takes.
void JsonWriter::Floats(float* values, std::span<const char* const> keys) {
  Json arr = Json::array();
  for (size_t i = 0; i < keys.size(); ++i) arr.push_back(values[i]);
  *nodes_.back() = std::move(arr);
}

// With a table set the asset is appended and its index written, so the third one becomes 2; an
// asset used twice takes two entries. Without a table, an asset that has no path is written as
// null.
void JsonWriter::Asset(std::shared_ptr<DataAsset>& asset, bool (*)(const DataAsset&), std::string_view) {
  if (asset && assets_) {
    assets_->push_back(asset);
    *nodes_.back() = assets_->size() - 1;
  } else if (asset && !asset->path().empty())
    *nodes_.back() = asset->path();
  else
    *nodes_.back() = nullptr;
}

// A reference whose object no longer exists is written as null in either mode.
void JsonWriter::ObjectRef(ObjectId& id, const ObjectRefTarget&) {
  Json& out = *nodes_.back();
  Object* o = Object::Resolve(id);
  if (!o) {
    out = nullptr;
    return;
  }
  if (rawIds_) {
    out = static_cast<int64_t>(id.Packed());
    return;
  }
  if (ctx_) {
    // The local id is tried before the template path, and a negative one means the object has none
    // here. A target with neither ends up as null.
    if (int64_t local = ctx_->LocalIdOf(o); local >= 0) {
      out = local;
      return;
    }
    if (auto p = ctx_->TemplatePathOf(o); !p.empty()) {
      out = std::string(p);
      return;
    }
  }
  out = nullptr;
}

}  // namespace Engine::detail

namespace Engine::detail {
// A component stands for the object it sits on; null or another kind of object gives null.
Object* FitGameObject(Object* o) {
  if (auto* go = dynamic_cast<GameObject*>(o)) return go;
  if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject();
  return nullptr;
}
Component* AsComponent(Object* o) { return dynamic_cast<Component*>(o); }
GameObject* AsGameObject(Object* o) { return dynamic_cast<GameObject*>(o); }
// Returns the first match in the order of components(), so with two of the wanted type the earlier
// one is referenced.
Component* FindComponentOn(GameObject* go, bool (*is)(const Component&)) {
  if (!go) return nullptr;
  for (auto& c : go->components())
    if (is(*c)) return c.get();
  return nullptr;
}
}  // namespace Engine::detail
