/*
 * Applies a material and a colour variant to an item's sprite, either when Setup is called or when
 * the object is enabled. Setup shows the sprite even when no variant is given, and isSetUp
 * remembers that it ran, so that enabling does not put the default over a variant set earlier.
 */
#include "game/fx/ItemMaterialSetter.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Transform.h"
#include "game/character/CharacterSO.h"
#include "game/character/ColorVariants.h"
#include "game/character/Unit.h"

namespace Core {

ENGINE_REGISTER_CLASS(ItemMaterialSetter, "Core.ItemMaterialSetter");

void ItemMaterialSetter::Setup(const ColorVariants* variant) {
  SetSpriteRenderer(material);
  if (Engine::SpriteRenderer* r = spriteRenderer.Get(); r && variant) variant->SetupColorOnSpriteRenderer(*r);
  isSetUp = true;
}

void ItemMaterialSetter::SetSpriteRenderer(std::shared_ptr<Engine::Material> m) {
  Engine::SpriteRenderer* r = spriteRenderer.Get();
  if (!r) return;
  // Without a material of its own the sprite keeps the one it has.
  if (m) r->SetSharedMaterial(std::move(m));
  r->SetEnabled(true);
  r->gameObject()->SetActive(true);
}

void ItemMaterialSetter::DisableSpriteRenderer() {
  RendererSetter::DisableSpriteRenderer();
  // Lets the next enable apply the default variant again.
  isSetUp = false;
}

void ItemMaterialSetter::OnEnable() {
  if (!isSetUp && defaultVariant) Setup(defaultVariant.get());
  if (!useParentVariant) return;
  // The holder's unit, never the setter's own object.
  Engine::Transform* parent = transform()->parent();
  auto* unit = parent ? parent->gameObject()->GetComponentInParent<Character::Unit>(true) : nullptr;
  // Runs after the default, so the unit's colours win, and is repeated on each enable whatever
  // isSetUp says. A unit without colour variants leaves the earlier colours.
  if (auto so = unit ? unit->GetCharacterSO() : nullptr; so && so->colorVariants) Setup(so->colorVariants.get());
}

void ItemMaterialSetter::VisitFields(Engine::FieldVisitor& v) {
  RendererSetter::VisitFields(v);
  Engine::MaterialByShaderField(v, "material", material);
  v.Field("defaultVariant", defaultVariant);
  v.Field("useParentVariant", useParentVariant);
}

}  // namespace Core
