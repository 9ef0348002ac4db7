#pragma once
// A scene's list of data assets of one base type under one tag, found by code through a
// run-wide registry. A later container with the same type and tag pours its entries into the
// registered one and goes.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

/// Marks a class whose string constants the editor offers as data tags.
struct DataTagContainerAttribute {
  bool operator==(const DataTagContainerAttribute&) const = default;
};
/// Marks a class whose string constants the editor offers as animator trigger names.
struct TriggerContainerAttribute {};

/// A data tag picked in the editor.
struct DataTagProperty {
  std::string tag;
  std::string adress;
  operator const std::string&() const { return tag; }
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("tag", tag);
    v.Field("adress", adress);
  }
};

/// An animator trigger name picked in the editor.
struct TriggerProperty {
  std::string trigger;
  std::string adress;
  operator const std::string&() const { return trigger; }
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("trigger", trigger);
    v.Field("adress", adress);
  }
};

/// A type picked by its registered class name.
struct TypesDerivedFromBase {
  std::string selectedType;
  std::string zeroType;
  void SetSelectedType(std::string name);
  /// The registered class name, or empty when the name names no class.
  const std::string& TypeOfSelected();
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("selectedType", selectedType);
    v.Field("zeroType", zeroType);
  }

 private:
  std::string typeOfSelected;
  bool resolved_ = false;
};

class DataContainer : public Engine::Component {
 public:
  struct Accessor : DataTagContainerAttribute {
    static constexpr const char* NoTag = "";
    static constexpr const char* Any = "Any";
    static constexpr const char* Player = "Player";
    static constexpr const char* Enemy = "Enemy";
    std::string BaseType;  // a registered class name; empty for no type
    std::string Tag;
    bool operator==(const Accessor&) const = default;
    bool CanBeAccessedBy(const std::string& keyType, const std::string& keyTag) const {
      if (BaseType != keyType) return false;
      return keyTag == Any || Tag == keyTag;
    }
  };

  DataTagProperty dataTag;
  TypesDerivedFromBase baseType;
  std::vector<std::shared_ptr<Engine::DataAsset>> Data;
  /// Streamed data assets appended to Data, in this order, before the container registers.
  std::vector<Engine::AssetReference> AddressableData;
  Accessor accessor;

  /// The containers registered in `world`, in registration order (each leaves when it goes).
  static std::vector<std::pair<Accessor, DataContainer*>>& Containers(Engine::World& world);
  /// Lookups in the current world's containers.
  static DataContainer* GetContainer(const std::string& baseType, const std::string& tag);
  static std::vector<DataContainer*> GetContainers(const std::string& baseType);

  int Append(const std::vector<std::shared_ptr<Engine::DataAsset>>& newData);
  int Count() const { return static_cast<int>(Data.size()); }
  std::shared_ptr<Engine::DataAsset>& operator[](int i) { return Data[static_cast<size_t>(i)]; }
  auto begin() { return Data.begin(); }
  auto end() { return Data.end(); }

  /// Streams AddressableData first when it has entries; registers (or merges) afterwards.
  void Start() override;
  void OnDestroy() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(DataContainer)

 private:
  Engine::Routine StreamThenRegister();
  void Register();
  /// Loads of AddressableData, held while the container lives.
  std::vector<Engine::AssetHandle<Engine::DataAsset>> handles_;
};

}  // namespace Core
