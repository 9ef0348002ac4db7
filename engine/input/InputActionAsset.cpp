/*
 * Converts action assets between JSON text and live maps, actions, bindings and control schemes,
 * and keeps the player's overrides on top of the stored bindings. Record structs mirror the JSON
 * shape, and one VisitFields each serves both reading and writing: FromJson fills records and
 * builds live objects from them, ToJson goes the other way. Clone passes through that same text
 * and then copies the overrides, which the asset JSON does not carry. A change to overrides, mask
 * or device list only marks maps dirty; each map resolves its controls again later. The scheme
 * functions at the end match devices against requirement paths.
 */
#include "engine/input/InputActionAsset.h"

#include <fstream>
#include <sstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/Json.h"

namespace Engine {
namespace {

// The stored form of the asset, one record per JSON record; read and written by the field visitor.
struct ActionRecord {
  // ToJson fills this struct by position, so a field added or moved here needs the same change in
  // its initializer list.
  std::string name, type = "Value", id, expectedControlType, processors, interactions;
  bool initialStateCheck = false;
  void VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    // The check returns empty text for an accepted name and the message otherwise. It compares
    // case-sensitively, so "button" gives the message.
    v.Field("type", type, [](const std::string& t) {
      return t == "Value" || t == "Button" || t == "PassThrough" ? std::string()
                                                                   : "unknown action type '" + t + "' (Value, Button or PassThrough)";
    });
    v.Field("id", id);
    v.Field("expectedControlType", expectedControlType);
    v.Field("processors", processors);
    v.Field("interactions", interactions);
    v.Field("initialStateCheck", initialStateCheck);
  }
};

// Wraps the live binding itself. The override members are not visited, so they never reach the
// asset's JSON even though ToJson copies the whole binding in here.
struct BindingRecord {
  InputBinding b;
  void VisitFields(FieldVisitor& v) {
    v.Field("name", b.name);
    v.Field("id", b.id);
    v.Field("path", b.path);
    v.Field("interactions", b.interactions);
    v.Field("processors", b.processors);
    v.Field("groups", b.groups);
    v.Field("action", b.action);
    v.Field("isComposite", b.isComposite);
    v.Field("isPartOfComposite", b.isPartOfComposite);
  }
};

struct MapRecord {
  std::string name, id;
  std::vector<ActionRecord> actions;
  std::vector<BindingRecord> bindings;
  void VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("id", id);
    v.Field("actions", actions);
    v.Field("bindings", bindings);
  }
};

struct DeviceRecord {
  InputControlScheme::DeviceRequirement d;
  void VisitFields(FieldVisitor& v) {
    v.Field("devicePath", d.devicePath);
    v.Field("isOptional", d.isOptional);
    v.Field("isOR", d.isOR);
  }
};

struct SchemeRecord {
  std::string name, bindingGroup;
  std::vector<DeviceRecord> devices;
  void VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("bindingGroup", bindingGroup);
    v.Field("devices", devices);
  }
};

struct AssetRecord {
  std::string name;
  std::vector<MapRecord> maps;
  std::vector<SchemeRecord> controlSchemes;
  void VisitFields(FieldVisitor& v) {
    v.Field("name", name);
    v.Field("maps", maps);
    v.Field("controlSchemes", controlSchemes);
  }
};

// Text other than the two tested names becomes Value, so a record with an odd type still gives an
// action.
InputActionType TypeOf(const std::string& t) {
  if (t == "Button") return InputActionType::Button;
  if (t == "PassThrough") return InputActionType::PassThrough;
  return InputActionType::Value;
}

const char* TypeName(InputActionType t) {
  switch (t) {
    case InputActionType::Value: return "Value";
    case InputActionType::Button: return "Button";
    case InputActionType::PassThrough: return "PassThrough";
  }
  return "Value";
}

// One saved override: {"action": "Map/Action", "id", "path", "interactions", "processors"}.
struct OverrideRecord {
  std::string action, id;
  // Optional so that a record without a path can be told from one whose path is empty.
  std::optional<std::string> path;
  std::string interactions, processors;
  void VisitFields(FieldVisitor& v) {
    v.Field("action", action);
    v.Field("id", id);
    // Only a path that is text overrides; an explicit empty one unbinds.
    if (v.IsReading()) {
      if (v.EnterField("path")) {
        std::string p;
        // The kind is taken before Visit consumes the value. A null or a number leaves `path`
        // unset and the binding keeps its path, while "" sets it to empty text.
        const bool text = v.CurrentKind() == NodeKind::String;
        Visit(v, p);
        if (text) path = std::move(p);
        v.ExitField();
      }
    } else {
      std::string p = path.value_or("");
      v.Field("path", p);
    }
    v.Field("interactions", interactions);
    v.Field("processors", processors);
  }
};

}  // namespace

// Maps go first, while the mask and device list they reach through their asset pointer still
// exist. Default destruction would run in reverse order of declaration and end those two members
// before the maps.
InputActionAsset::~InputActionAsset() { maps_.clear(); }

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string_view source) {
  // The whole text is read into records before an asset is created, so unreadable text never
  // leaves a half-built one.
  AssetRecord r;
  bool record = false;
  Serialization::ReadText(text, source, [&](FieldVisitor& v) { record = v.InRecord([&] { r.VisitFields(v); }); });
  if (!record) return nullptr;  // the reader reported why
  auto asset = std::make_unique<InputActionAsset>();
  asset->name = std::move(r.name);
  for (auto& m : r.maps) {
    InputActionMap* map = asset->AddActionMap(std::move(m.name), std::move(m.id));
    // Actions must be added before the bindings, because AddBinding looks up its action by name at
    // once and would find none.
    for (auto& a : m.actions) {
      InputAction* action = map->AddAction(std::move(a.name), std::move(a.id), TypeOf(a.type));
      action->expectedControlType = std::move(a.expectedControlType);
      action->processors = std::move(a.processors);
      action->interactions = std::move(a.interactions);
      action->initialStateCheck = a.initialStateCheck;
    }
    for (auto& b : m.bindings) map->AddBinding(std::move(b.b));
  }
  for (auto& s : r.controlSchemes) {
    InputControlScheme scheme;
    scheme.name = std::move(s.name);
    // A scheme without a group uses its own name as the group: "Gamepad" with an empty
    // bindingGroup selects bindings in group "Gamepad". The name is read from `scheme`, since the
    // record's copy was moved out just above.
    scheme.bindingGroup = s.bindingGroup.empty() ? scheme.name : std::move(s.bindingGroup);
    for (auto& d : s.devices) scheme.devices.push_back(std::move(d.d));
    asset->controlSchemes.push_back(std::move(scheme));
  }
  return asset;
}

std::unique_ptr<InputActionAsset> InputActionAsset::LoadFromFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("Input: cannot open action asset '{}'", path);
    return nullptr;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // The file path doubles as the source name in error reports.
  return FromJson(ss.str(), path);
}

// Assets are cached per world under the normalized path. The result is shared and const, so a user
// who wants overrides or enabled maps takes a Clone.
std::shared_ptr<const InputActionAsset> InputActionAsset::Load(World& world, std::string_view assetPath) {
  AssetDatabase& store = AssetDatabase::Of(world);
  const std::string key = AssetDatabase::Normalize(assetPath);
  auto& cache = InputSystem::Of(world).assetCache_;
  // An empty key never hits the cache; such a path goes on to FilePath.
  if (auto it = cache.find(key); !key.empty() && it != cache.end()) return it->second;
  const std::filesystem::path file = store.FilePath(assetPath);
  if (file.empty()) return nullptr;  // the store reported the unsafe path
  std::shared_ptr<const InputActionAsset> asset = LoadFromFile(file.string());
  // Failures are not cached, so a later call tries the file again.
  if (asset) cache[key] = asset;
  return asset;
}

// Writes the stored values, not the effective ones: a binding with an overridden path is saved
// with its original path.
std::string InputActionAsset::ToJson() const {
  AssetRecord r;
  r.name = name;
  for (auto& m : maps_) {
    MapRecord& jm = r.maps.emplace_back();
    jm.name = m->name();
    jm.id = m->id();
    for (auto& a : m->actions())
      jm.actions.push_back({a->name(), TypeName(a->type()), a->id(), a->expectedControlType, a->processors,
                            a->interactions, a->initialStateCheck});
    for (auto& b : m->bindings()) {
      BindingRecord& jb = jm.bindings.emplace_back();
      jb.b = b;
    }
  }
  for (auto& s : controlSchemes) {
    SchemeRecord& js = r.controlSchemes.emplace_back();
    js.name = s.name;
    js.bindingGroup = s.bindingGroup;
    for (auto& d : s.devices) js.devices.push_back({d});
  }
  return Serialization::WriteText([&](FieldVisitor& v) { Visit(v, r); }, 4);
}

// Copies through the JSON form, then adds the overrides by hand. The binding mask, device list,
// event handlers and enabled state do not carry over. If the text cannot be read back the result
// is an empty asset, not null.
std::unique_ptr<InputActionAsset> InputActionAsset::Clone() const {
  auto copy = FromJson(ToJson(), name);
  if (!copy) return std::make_unique<InputActionAsset>();
  for (size_t m = 0; m < maps_.size(); ++m)
    for (size_t b = 0; b < maps_[m]->bindings_.size(); ++b) {
      const InputBinding& src = maps_[m]->bindings_[b];
      // Pairing by index works because both ToJson and FromJson keep maps and bindings in order
      // and drop none.
      InputBinding& dst = copy->maps_[m]->bindings_[b];
      dst.overridePath = src.overridePath;
      dst.overrideInteractions = src.overrideInteractions;
      dst.overrideProcessors = src.overrideProcessors;
    }
  return copy;
}

// Names ignore case, ids must match exactly. Both are tested on one map before the next, so an
// earlier map matching by id wins over a later one matching by name.
InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId) const {
  for (auto& m : maps_)
    if (EqualsIgnoreCase(m->name(), nameOrId) || m->id() == nameOrId) return m.get();
  return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view path) const {
  // Only the first slash splits: "UI/Nav/Up" looks for "Nav/Up" in map "UI". With a slash present
  // an unknown map gives null; there is no fallback to searching the other maps.
  if (auto slash = path.find('/'); slash != std::string_view::npos) {
    InputActionMap* m = FindActionMap(path.substr(0, slash));
    return m ? m->FindAction(path.substr(slash + 1)) : nullptr;
  }
  for (auto& m : maps_)
    if (InputAction* a = m->FindAction(path)) return a;
  return nullptr;
}

// The pointer refers into `controlSchemes` and goes stale when that vector is changed.
const InputControlScheme* InputActionAsset::FindControlScheme(std::string_view n) const {
  for (auto& s : controlSchemes)
    if (EqualsIgnoreCase(s.name, n)) return &s;
  return nullptr;
}

// Maps are held by pointer, so the returned address stays valid as more are added. Names are not
// checked for duplicates; lookups by name find the first.
InputActionMap* InputActionAsset::AddActionMap(std::string n, std::string id) {
  maps_.push_back(std::make_unique<InputActionMap>(this, std::move(n), std::move(id)));
  return maps_.back().get();
}

void InputActionAsset::Enable() {
  for (auto& m : maps_) m->Enable();
}
void InputActionAsset::Disable() {
  for (auto& m : maps_) m->Disable();
}

// Only sets flags. The cost of resolving is paid once, at the map's next EnsureResolved, however
// many changes came before.
void InputActionAsset::MarkAllDirty() {
  for (auto& m : maps_) m->MarkDirty();
}

void InputActionAsset::SetBindingMask(std::optional<std::string> group) {
  // An empty group means no mask. Kept as a mask it would match no group and leave only ungrouped
  // bindings active.
  if (group && group->empty()) group.reset();
  bindingMask_ = std::move(group);
  MarkAllDirty();
}

// An empty list is not the same as none: it leaves the actions without any device, while none
// means all devices. The pointers are not owned; EnsureResolved drops those the system no longer
// has.
void InputActionAsset::SetDevices(std::optional<std::vector<InputDevice*>> devices) {
  devices_ = std::move(devices);
  MarkAllDirty();
}

std::string InputActionAsset::SaveBindingOverridesAsJson() const {
  std::vector<OverrideRecord> list;
  for (auto& m : maps_)
    for (auto& b : m->bindings()) {
      // Only changed bindings are saved. Loading finds them again by id alone and does not look at
      // the action text.
      if (!b.hasOverrides()) continue;
      list.push_back({m->name() + "/" + b.action, b.id, b.overridePath.value_or(""),
                      b.overrideInteractions.value_or(""), b.overrideProcessors.value_or("")});
    }
  return Serialization::WriteText([&](FieldVisitor& v) { v.Field("bindings", list); }, -1);
}

namespace {
// Reads the records of override text; false when it is not an object with a `bindings` list.
bool ParseOverrides(std::string_view text, std::vector<OverrideRecord>& out, bool reportFields) {
  // `isList` starts true, so an object with no `bindings` field is accepted and gives no records;
  // a `bindings` value of another kind is refused.
  bool record = false, isList = true;
  // The caller words the one warning; the reader's own reports would add error lines.
  DataErrors::Capture quiet;
  Serialization::ReadText(text, "binding overrides", [&](FieldVisitor& v) {
    record = v.InRecord([&] {
      if (!v.EnterField("bindings")) return;
      isList = v.CurrentKind() == NodeKind::List;
      Visit(v, out);
      v.ExitField();
    });
  });
  if (!record || !isList) return false;
  // Well-formed text with a bad field: the field is reported as bad data, the rest applies.
  if (reportFields) quiet.Forward();
  return true;
}
}  // namespace

bool InputActionAsset::IsBindingOverridesJson(std::string_view text) {
  std::vector<OverrideRecord> list;
  // Parses into a throwaway list, and passes false so that a mere check does not forward field
  // errors.
  return text.empty() || ParseOverrides(text, list, false);
}

bool InputActionAsset::LoadBindingOverridesFromJson(std::string_view text, bool removeExisting, bool warnIfMalformed) {
  // Removal comes before parsing, so malformed or empty text leaves the default bindings. With
  // `removeExisting` false the earlier overrides stay in place in both cases.
  if (removeExisting) RemoveAllBindingOverrides();
  if (text.empty()) return true;
  std::vector<OverrideRecord> list;
  if (!ParseOverrides(text, list, true)) {
    if (warnIfMalformed) Log::Warning("Input: binding overrides are not valid JSON; keeping the default bindings");
    return false;
  }
  for (const OverrideRecord& r : list) {
    InputBinding* target = nullptr;
    InputActionMap* owner = nullptr;
    for (auto& m : maps_)
      for (auto& b : m->bindings_)
        if (!r.id.empty() && b.id == r.id) {
          target = &b;
          owner = m.get();
        }
    if (!target) {
      Log::Warning("Could not override binding as no existing binding was found with the id: {}", r.id);
      continue;
    }
    // An empty path is applied and unbinds, but empty interactions or processors count as not
    // given and leave whatever the binding has.
    if (r.path) target->overridePath = *r.path;
    if (!r.interactions.empty()) target->overrideInteractions = r.interactions;
    if (!r.processors.empty()) target->overrideProcessors = r.processors;
    owner->MarkDirty();
  }
  return true;
}

void InputActionAsset::RemoveAllBindingOverrides() {
  for (auto& m : maps_) {
    for (auto& b : m->bindings_) {
      b.overridePath.reset();
      b.overrideInteractions.reset();
      b.overrideProcessors.reset();
    }
    m->MarkDirty();
  }
}

void InputActionAsset::RemoveBindingOverridesInGroup(std::string_view group) {
  for (auto& m : maps_) {
    for (auto& b : m->bindings_) {
      // Each binding is judged by its own groups, so a composite head that does not name the group
      // keeps its overrides even when its parts lose theirs.
      if (!b.HasGroup(group)) continue;
      b.overridePath.reset();
      b.overrideInteractions.reset();
      b.overrideProcessors.reset();
    }
    m->MarkDirty();
  }
}

// ---- control schemes ------------------------------------------------------------------------

bool InputControlScheme::SupportsDevice(const InputDevice& device) const {
  for (auto& r : devices) {
    auto p = ControlPath::Parse(r.devicePath);
    if (p && p->MatchesDevice(device)) return true;
  }
  return false;
}

// Goes through the requirements in order and gives each the first matching device not yet taken.
// The result may be partial: when `ok` is false it still holds the devices that were found.
std::vector<InputDevice*> InputControlScheme::PickDevicesFrom(const std::vector<InputDevice*>& available, bool& ok) const {
  std::vector<InputDevice*> picked;
  ok = true;
  for (auto& r : devices) {
    auto p = ControlPath::Parse(r.devicePath);
    InputDevice* found = nullptr;
    if (p)
      for (InputDevice* d : available)
        if (p->MatchesDevice(*d) && std::find(picked.begin(), picked.end(), d) == picked.end()) {
          found = d;
          break;
        }
    if (found) picked.push_back(found);
    else if (!r.isOptional) ok = false;
  }
  // Covers schemes whose requirements are all optional, and schemes with no requirements: picking
  // nothing never satisfies a scheme.
  if (picked.empty()) ok = false;
  return picked;
}

}  // namespace Engine
