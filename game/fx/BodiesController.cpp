/*
 * Turns a dying character's sprites into a pooled corpse. BodiesController::SetupBody takes an
 * inactive BodyEffect object from the effect manager, switches it on and hands the renderers to
 * its Body, which copies them before it starts the particles; OnBodySetup is raised last.
 * Switching a corpse off, as RemoveAllBodies does, leads through Body::OnDisable to Reset, so the
 * next use starts from blank renderers.
 */
#include "game/fx/BodiesController.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/EffectManager.h"

namespace Core {

ENGINE_REGISTER_CLASS(Body, "Core.Body");

void Body::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("spriteRenderers", spriteRenderers);
  v.Field("shadow", shadow);
  v.Field("particleSystems", particleSystems);
}

// Pairs renderers by index up to the shorter list: with three sources and two own renderers the
// third source is dropped. A null source leaves its partner as it was.
void Body::SetupBody(const std::vector<Engine::SpriteRenderer*>& renderers) {
  for (size_t i = 0; i < renderers.size() && i < spriteRenderers.size(); ++i)
    if (renderers[i]) SetRenderer(spriteRenderers[i].Get(), renderers[i], true);
  // The particles rise from the character's own sprite.
  Engine::SpriteRenderer* first = renderers.empty() ? nullptr : renderers[0];
  for (auto& ps : particleSystems)
    if (ps && first) ps->shapeSprite = first->sprite();
  // The particle objects go on only after their shapes have the new sprite, and the shadow comes
  // last because it reads the first renderer's freshly copied scale.
  ParticlesSetActive(true);
  SetShadow();
}

// Does nothing if either renderer is null. The material is copied, not shared, so later changes to
// the character's own material do not reach the corpse; a source without a draw material leaves
// the current one in place.
void Body::SetRenderer(Engine::SpriteRenderer* newRenderer, Engine::SpriteRenderer* source, bool withMaterials) {
  if (!newRenderer || !source) return;
  if (withMaterials && source->drawMaterial())
    newRenderer->SetSharedMaterial(std::make_shared<Engine::Material>(*source->drawMaterial()));
  // Laid out under the source's parent as the source is, then moved back keeping the world
  // placement: the corpse stands exactly where and as the character stood.
  Engine::Transform* t = newRenderer->transform();
  Engine::Transform* ownParent = t->parent();
  t->SetParent(source->transform()->parent(), false);
  newRenderer->SetEnabled(true);
  t->SetLocalPosition(source->transform()->localPosition());
  t->SetLocalScale(source->transform()->localScale());
  t->SetLocalRotation(source->transform()->localRotation());
  newRenderer->SetSprite(source->sprite());
  newRenderer->flipX = source->flipX;
  newRenderer->flipY = source->flipY;
  newRenderer->color = source->color;
  // The true keeps the world placement: a source at local x 2 under an unscaled parent at x 10
  // stands at 12, and under a corpse root at 12 this renderer ends at local x 0.
  t->SetParent(ownParent, true);
}

void Body::SetShadow() {
  Engine::SpriteRenderer* first = spriteRenderers.empty() ? nullptr : spriteRenderers[0].Get();
  if (first && shadow) shadow->transform()->SetLocalScale(first->transform()->localScale());
}

void Body::ParticlesSetActive(bool active) {
  for (auto& ps : particleSystems)
    if (ps) ps->gameObject()->SetActive(active);
}

void Body::Reset() {
  auto clear = [](Engine::SpriteRenderer* r) {
    if (!r) return;
    r->SetSprite(nullptr);
    r->SetEnabled(false);
    r->SetSharedMaterial(nullptr);
    r->transform()->SetLocalPosition({0, 0, 0});
    r->transform()->SetLocalScale({1, 1, 1});
    r->transform()->SetLocalRotation(Engine::Quaternion::identity());
  };
  for (auto& r : spriteRenderers) clear(r.Get());
  clear(shadow.Get());
}

BodiesController::BodiesController(EffectManager* effects) : effects_(effects) {}

void BodiesController::SetupBody(Engine::Vector3 pos, const std::vector<Engine::SpriteRenderer*>& renderers) {
  EffectManager* fx = effects_.Get();
  if (!fx) return;
  Engine::GameObject* go = fx->SpawnEffect<BodyEffect>(pos, false, {}, false);
  Body* body = go ? go->GetComponent<Body>() : nullptr;
  if (!body) return;
  // SetupBody on the Body switches the particles on again; until then they must not emit from the
  // sprite of an earlier use.
  body->ParticlesSetActive(false);
  go->SetActive(true);
  body->SetupBody(renderers);
  OnBodySetup.Invoke(body);
}

void BodiesController::RemoveAllBodies() {
  EffectManager* fx = effects_.Get();
  PoolManager* pools = PoolManager::HasInstance() ? PoolManager::Instance() : nullptr;
  if (!fx || !pools) return;
  const auto* list = fx->GetEffectsResources(std::type_index(typeid(BodyEffect)));
  // A type without records, an empty list or a record whose pool was not made yet means there are
  // no corpses to remove.
  if (!list || list->empty() || !pools->PoolExists(list->front().get())) return;
  for (Engine::GameObject* go : pools->GetAllInUse(list->front().get())) go->SetActive(false);
}

}  // namespace Core
