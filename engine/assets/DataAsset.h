#pragma once
// Base of data assets: designer-tuned data loaded from a JSON file under assets/
//   {"type": "Core.EffectSO", "name": "HitSpark", ...fields}
// Loaded once per path and shared (AssetDatabase::Load); run-time copies have no path and
// live as long as someone holds them.
#include <memory>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Reflected.h"

namespace Engine {

class DataAsset : public Reflected, public std::enable_shared_from_this<DataAsset> {
 public:
  /// The asset's own name (the file's "name", else its file name without extension).
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  /// Path under the assets folder it was loaded from; empty for run-time assets.
  const std::string& path() const { return path_; }

  /// Called once after the fields were read: build lookups, check values.
  virtual void OnLoaded() {}

  /// A run-time copy: same class, name and fields, no path. None when the class is unregistered.
  std::shared_ptr<DataAsset> CloneAsset() const;

 private:
  friend class AssetDatabase;
  std::string name_;
  std::string path_;
};

/// Creates a run-time asset of a registered or plain class.
template <class T>
std::shared_ptr<T> CreateAsset(std::string name = {}) {
  auto a = std::make_shared<T>();
  a->SetName(std::move(name));
  return a;
}

/// Typed run-time copy of `a` (see DataAsset::CloneAsset).
template <class T>
std::shared_ptr<T> CloneAsset(const T& a) {
  return std::dynamic_pointer_cast<T>(a.CloneAsset());
}

}  // namespace Engine
