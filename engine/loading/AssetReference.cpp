/*
 * Accepts a non-empty address that normalizes to a non-empty path, without consulting the address
 * list.
 */
#include "engine/loading/AssetReference.h"

#include "engine/assets/AssetDatabase.h"

namespace Engine {
bool AssetReference::RuntimeKeyIsValid() const {
  return !address.empty() && !AssetDatabase::Normalize(address).empty();
}
}  // namespace Engine
