#include "engine/input/InputActionAsset.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"

namespace Engine {
namespace {

using nlohmann::json;

std::string Str(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string{};
}
bool Bool(const json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_boolean() && it->get<bool>();
}

const char* TypeName(InputActionType t) {
  switch (t) {
    case InputActionType::Value: return "Value";
    case InputActionType::Button: return "Button";
    case InputActionType::PassThrough: return "PassThrough";
  }
  return "Value";
}

}  // namespace

InputActionAsset::~InputActionAsset() { maps_.clear(); }

std::unique_ptr<InputActionAsset> InputActionAsset::FromJson(std::string_view text, std::string_view source) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("Input: {} is not valid JSON", source);
    return nullptr;
  }
  auto asset = std::make_unique<InputActionAsset>();
  asset->name = Str(j, "name");
  if (auto maps = j.find("maps"); maps != j.end() && maps->is_array()) {
    for (const json& m : *maps) {
      if (!m.is_object()) continue;
      InputActionMap* map = asset->AddActionMap(Str(m, "name"), Str(m, "id"));
      if (auto actions = m.find("actions"); actions != m.end() && actions->is_array()) {
        for (const json& a : *actions) {
          const std::string typeText = Str(a, "type");
          InputActionType type = InputActionType::Value;
          if (typeText == "Button") type = InputActionType::Button;
          else if (typeText == "PassThrough") type = InputActionType::PassThrough;
          else if (!typeText.empty() && typeText != "Value")
            Log::Warning("Input: {}: action '{}' has unknown type '{}', using Value", source, Str(a, "name"), typeText);
          InputAction* action = map->AddAction(Str(a, "name"), Str(a, "id"), type);
          action->expectedControlType = Str(a, "expectedControlType");
          action->processors = Str(a, "processors");
          action->interactions = Str(a, "interactions");
          action->initialStateCheck = Bool(a, "initialStateCheck");
        }
      }
      if (auto bindings = m.find("bindings"); bindings != m.end() && bindings->is_array()) {
        for (const json& b : *bindings) {
          InputBinding binding;
          binding.name = Str(b, "name");
          binding.id = Str(b, "id");
          binding.path = Str(b, "path");
          binding.interactions = Str(b, "interactions");
          binding.processors = Str(b, "processors");
          binding.groups = Str(b, "groups");
          binding.action = Str(b, "action");
          binding.isComposite = Bool(b, "isComposite");
          binding.isPartOfComposite = Bool(b, "isPartOfComposite");
          map->AddBinding(std::move(binding));
        }
      }
    }
  }
  if (auto schemes = j.find("controlSchemes"); schemes != j.end() && schemes->is_array()) {
    for (const json& s : *schemes) {
      InputControlScheme scheme;
      scheme.name = Str(s, "name");
      scheme.bindingGroup = Str(s, "bindingGroup");
      if (scheme.bindingGroup.empty()) scheme.bindingGroup = scheme.name;
      if (auto devs = s.find("devices"); devs != s.end() && devs->is_array())
        for (const json& d : *devs)
          scheme.devices.push_back({Str(d, "devicePath"), Bool(d, "isOptional"), Bool(d, "isOR")});
      asset->controlSchemes.push_back(std::move(scheme));
    }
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
  return FromJson(ss.str(), path);
}

std::shared_ptr<const InputActionAsset> InputActionAsset::Load(World& world, std::string_view assetPath) {
  AssetDatabase& store = AssetDatabase::Of(world);
  const std::string key = AssetDatabase::Normalize(assetPath);
  auto& cache = InputSystem::Of(world).assetCache_;
  if (auto it = cache.find(key); !key.empty() && it != cache.end()) return it->second;
  const std::filesystem::path file = store.FilePath(assetPath);
  if (file.empty()) return nullptr;  // the store reported the unsafe path
  std::shared_ptr<const InputActionAsset> asset = LoadFromFile(file.string());
  if (asset) cache[key] = asset;
  return asset;
}

std::string InputActionAsset::ToJson() const {
  json j;
  j["name"] = name;
  j["maps"] = json::array();
  for (auto& m : maps_) {
    json jm;
    jm["name"] = m->name();
    jm["id"] = m->id();
    jm["actions"] = json::array();
    for (auto& a : m->actions()) {
      jm["actions"].push_back({{"name", a->name()},
                               {"type", TypeName(a->type())},
                               {"id", a->id()},
                               {"expectedControlType", a->expectedControlType},
                               {"processors", a->processors},
                               {"interactions", a->interactions},
                               {"initialStateCheck", a->initialStateCheck}});
    }
    jm["bindings"] = json::array();
    for (auto& b : m->bindings()) {
      jm["bindings"].push_back({{"name", b.name},
                                {"id", b.id},
                                {"path", b.path},
                                {"interactions", b.interactions},
                                {"processors", b.processors},
                                {"groups", b.groups},
                                {"action", b.action},
                                {"isComposite", b.isComposite},
                                {"isPartOfComposite", b.isPartOfComposite}});
    }
    j["maps"].push_back(std::move(jm));
  }
  j["controlSchemes"] = json::array();
  for (auto& s : controlSchemes) {
    json js{{"name", s.name}, {"bindingGroup", s.bindingGroup}, {"devices", json::array()}};
    for (auto& d : s.devices)
      js["devices"].push_back({{"devicePath", d.devicePath}, {"isOptional", d.isOptional}, {"isOR", d.isOR}});
    j["controlSchemes"].push_back(std::move(js));
  }
  return j.dump(4);
}

std::unique_ptr<InputActionAsset> InputActionAsset::Clone() const {
  auto copy = FromJson(ToJson(), name);
  if (!copy) return std::make_unique<InputActionAsset>();
  for (size_t m = 0; m < maps_.size(); ++m)
    for (size_t b = 0; b < maps_[m]->bindings_.size(); ++b) {
      const InputBinding& src = maps_[m]->bindings_[b];
      InputBinding& dst = copy->maps_[m]->bindings_[b];
      dst.overridePath = src.overridePath;
      dst.overrideInteractions = src.overrideInteractions;
      dst.overrideProcessors = src.overrideProcessors;
    }
  return copy;
}

InputActionMap* InputActionAsset::FindActionMap(std::string_view nameOrId) const {
  for (auto& m : maps_)
    if (EqualsIgnoreCase(m->name(), nameOrId) || m->id() == nameOrId) return m.get();
  return nullptr;
}

InputAction* InputActionAsset::FindAction(std::string_view path) const {
  if (auto slash = path.find('/'); slash != std::string_view::npos) {
    InputActionMap* m = FindActionMap(path.substr(0, slash));
    return m ? m->FindAction(path.substr(slash + 1)) : nullptr;
  }
  for (auto& m : maps_)
    if (InputAction* a = m->FindAction(path)) return a;
  return nullptr;
}

const InputControlScheme* InputActionAsset::FindControlScheme(std::string_view n) const {
  for (auto& s : controlSchemes)
    if (EqualsIgnoreCase(s.name, n)) return &s;
  return nullptr;
}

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

void InputActionAsset::MarkAllDirty() {
  for (auto& m : maps_) m->MarkDirty();
}

void InputActionAsset::SetBindingMask(std::optional<std::string> group) {
  if (group && group->empty()) group.reset();
  bindingMask_ = std::move(group);
  MarkAllDirty();
}

void InputActionAsset::SetDevices(std::optional<std::vector<InputDevice*>> devices) {
  devices_ = std::move(devices);
  MarkAllDirty();
}

std::string InputActionAsset::SaveBindingOverridesAsJson() const {
  json list = json::array();
  for (auto& m : maps_)
    for (auto& b : m->bindings()) {
      if (!b.hasOverrides()) continue;
      list.push_back({{"action", m->name() + "/" + b.action},
                      {"id", b.id},
                      {"path", b.overridePath.value_or("")},
                      {"interactions", b.overrideInteractions.value_or("")},
                      {"processors", b.overrideProcessors.value_or("")}});
    }
  return json{{"bindings", list}}.dump();
}

void InputActionAsset::LoadBindingOverridesFromJson(std::string_view text, bool removeExisting) {
  if (removeExisting) RemoveAllBindingOverrides();
  if (text.empty()) return;
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || (j.contains("bindings") && !j["bindings"].is_array())) {
    Log::Warning("Input: binding overrides are not valid JSON; keeping the default bindings");
    return;
  }
  auto it = j.find("bindings");
  if (it == j.end()) return;
  for (const json& r : *it) {
    if (!r.is_object()) continue;
    const std::string id = Str(r, "id");
    InputBinding* target = nullptr;
    InputActionMap* owner = nullptr;
    for (auto& m : maps_)
      for (auto& b : m->bindings_)
        if (!id.empty() && b.id == id) {
          target = &b;
          owner = m.get();
        }
    if (!target) {
      Log::Warning("Could not override binding as no existing binding was found with the id: {}", id);
      continue;
    }
    // Only fields that carry text override; an explicit empty path unbinds.
    if (r.contains("path") && r["path"].is_string()) target->overridePath = r["path"].get<std::string>();
    if (const std::string i = Str(r, "interactions"); !i.empty()) target->overrideInteractions = i;
    if (const std::string p = Str(r, "processors"); !p.empty()) target->overrideProcessors = p;
    owner->MarkDirty();
  }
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
  if (picked.empty()) ok = false;
  return picked;
}

}  // namespace Engine
