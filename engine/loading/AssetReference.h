#pragma once
// A reference to a streamable asset: an address from assets/addresses.json or an asset path.
// Stored in data as a plain string.
#include <string>

#include "engine/serialization/FieldVisitor.h"

namespace Engine {

struct AssetReference {
  std::string address;

  AssetReference() = default;
  explicit AssetReference(std::string a) : address(std::move(a)) {}
  /// True when the key could name an asset: non-empty and inside the assets folder.
  bool RuntimeKeyIsValid() const;
  bool operator==(const AssetReference&) const = default;
  void VisitValue(FieldVisitor& v) { v.String(address); }
};

}  // namespace Engine
