#include "engine/assets/DataAsset.h"

#include "engine/core/Log.h"
#include "engine/serialization/Json.h"

namespace Engine {

std::shared_ptr<DataAsset> DataAsset::CloneAsset() const {
  std::shared_ptr<DataAsset> copy(ClassRegistry::Create<DataAsset>(ClassRegistry::NameOf(*this)));
  if (!copy) return nullptr;
  // Field visiting does not change the source; the visitor interface is just not const.
  Serialization::CopyFields(const_cast<DataAsset&>(*this), *copy);
  copy->name_ = name_;
  copy->OnLoaded();
  return copy;
}

}  // namespace Engine
