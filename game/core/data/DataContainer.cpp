/*
 * Gathers a container's assets, then makes them findable by base type and tag. Start goes straight
 * to Register, or first through StreamThenRegister when there are streamed entries, and until then
 * the lookups do not see the container. Register either adds it to the world's list or, when its
 * key is taken, hands entries and loads to the holder and destroys its own object. OnDestroy takes
 * it off the list and releases the loads it still holds.
 */
#include "game/core/data/DataContainer.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace Core {

ENGINE_REGISTER_CLASS(DataContainer, "Core.DataContainer");

void TypesDerivedFromBase::SetSelectedType(std::string name) {
  selectedType = std::move(name);
  resolved_ = false;
  TypeOfSelected();
}

// The lookup is done once per name: an unknown name caches the empty text and is not tried again
// until SetSelectedType clears the flag.
const std::string& TypesDerivedFromBase::TypeOfSelected() {
  if (!resolved_ && !selectedType.empty()) {
    typeOfSelected = Engine::ClassRegistry::Find(selectedType) ? selectedType : std::string();
    resolved_ = true;
  }
  return typeOfSelected;
}

namespace {
struct Registered {
  std::vector<std::pair<DataContainer::Accessor, DataContainer*>> list;
};
}  // namespace

std::vector<std::pair<DataContainer::Accessor, DataContainer*>>& DataContainer::Containers(Engine::World& world) {
  return world.services().State<Registered>().list;
}

DataContainer* DataContainer::GetContainer(const std::string& baseType, const std::string& tag) {
  auto* world = Engine::World::Current();
  if (!world) return nullptr;
  // The first match in registration order wins: with a "Player" and then an "Enemy" container of
  // one type, asking for "Any" gives the "Player" one.
  for (auto& [key, c] : Containers(*world))
    if (key.CanBeAccessedBy(baseType, tag)) return c;
  return nullptr;
}

std::vector<DataContainer*> DataContainer::GetContainers(const std::string& baseType) {
  std::vector<DataContainer*> out;
  auto* world = Engine::World::Current();
  if (!world) return out;
  for (auto& [key, c] : Containers(*world))
    if (key.BaseType == baseType) out.push_back(c);
  return out;
}

int DataContainer::Append(const std::vector<std::shared_ptr<Engine::DataAsset>>& newData) {
  int appended = 0;
  for (const auto& d : newData) {
    // Entries are the same when they point to the same asset: {A, B} given {B, C, C} becomes {A,
    // B, C} and 1 is returned.
    if (std::find(Data.begin(), Data.end(), d) != Data.end()) continue;
    Data.push_back(d);
    ++appended;
  }
  return appended;
}

void DataContainer::Start() {
  if (AddressableData.empty()) return Register();
  StartRoutine(StreamThenRegister());
}

Engine::Routine DataContainer::StreamThenRegister() {
  auto& streamer = Engine::AssetStreamer::Of(*world());
  std::vector<Engine::AssetHandle<Engine::DataAsset>> loads;
  for (const Engine::AssetReference& reference : AddressableData) {
    if (!reference.RuntimeKeyIsValid()) {
      // Nothing could ever finish loading it; waiting would hold the container back for good.
      Engine::Log::WarningOn(gameObject(), "DataContainer {}: streamed entry \"{}\" names no asset", gameObject()->name(),
                             reference.address);
      // An empty handle keeps loads[i] in step with AddressableData[i], and the wait below counts
      // it as finished.
      loads.emplace_back();
      continue;
    }
    loads.push_back(streamer.LoadAssetAsync<Engine::DataAsset>(reference));
  }
  // Stored before the wait so that OnDestroy can release loads still under way.
  handles_ = loads;
  co_await Engine::WaitUntil([&loads] {
    return std::all_of(loads.begin(), loads.end(), [](const auto& h) { return !h.IsValid() || h.IsDone(); });
  });
  for (size_t i = 0; i < loads.size(); ++i) {
    if (auto asset = loads[i].Result()) {
      Data.push_back(std::move(asset));
    } else if (loads[i].IsValid()) {
      // A failed load still ends the wait; the entry is left out rather than added as a gap.
      Engine::Log::WarningOn(gameObject(), "DataContainer {}: could not load \"{}\"", gameObject()->name(),
                             AddressableData[i].address);
    }
  }
  Register();
}

void DataContainer::Register() {
  // With no entries, or a null first one, the container stays unregistered.
  if (Data.empty() || !Data.front()) return;
  accessor.BaseType = baseType.TypeOfSelected();
  accessor.Tag = dataTag.tag;
  for (auto& [key, registered] : Containers(*world())) {
    // Whole keys are compared here, so "Any" is an ordinary tag and not the wildcard it is in
    // GetContainer.
    if (!(key == accessor)) continue;
    const int appended = registered->Append(Data);
    Engine::Log::InfoOn(registered->gameObject(), "Appended {} entries from {} to {} (duplicates skipped {})", appended,
                        gameObject()->name(), registered->gameObject()->name(), Count() - appended);
    // The streamed entries now live in the registered container; so do their loads.
    registered->handles_.insert(registered->handles_.end(), handles_.begin(), handles_.end());
    // Cleared so that this container's OnDestroy does not release loads the other one now holds.
    handles_.clear();
    world()->Destroy(gameObject());
    return;
  }
  Containers(*world()).emplace_back(accessor, this);
}

void DataContainer::OnDestroy() {
  // A gone container must not be handed out.
  auto& all = Containers(*world());
  all.erase(std::remove_if(all.begin(), all.end(), [this](auto& e) { return e.second == this; }), all.end());
  for (auto& handle : handles_) handle.Release();
  handles_.clear();
}

// `accessor` is left out because Register builds it from the type and tag.
void DataContainer::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("dataTag", dataTag);
  v.Field("baseType", baseType);
  v.Field("Data", Data);
  v.Field("AddressableData", AddressableData);
}

}  // namespace Core
