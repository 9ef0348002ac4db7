#pragma once
// Gives an item's sprite its material and a colour set: its own default, the one of the unit it
// sits under, or the one a projectile takes from its shooter.
#include <memory>

#include "engine/render/Material.h"
#include "game/fx/RendererSetter.h"

namespace Core {

class ColorVariants;

class ItemMaterialSetter : public RendererSetter<std::shared_ptr<Engine::Material>> {
 public:
  ENGINE_CLONEABLE(ItemMaterialSetter)
  std::shared_ptr<Engine::Material> material;
  std::shared_ptr<ColorVariants> defaultVariant;
  bool useParentVariant = false;
  bool isSetUp = false;

  /// The sprite gets `material`, shows, and takes `variant` when there is one.
  void Setup(const ColorVariants* variant);
  void SetSpriteRenderer(std::shared_ptr<Engine::Material> m) override;
  void DisableSpriteRenderer() override;
  void OnEnable() override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core
