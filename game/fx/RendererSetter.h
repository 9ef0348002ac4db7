#pragma once
// Base of the components that give a sprite renderer a material of some kind.
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"

template <class T>
class RendererSetter : public Engine::Component {
 public:
  Engine::Ref<Engine::SpriteRenderer> spriteRenderer;

  virtual void SetSpriteRenderer(T t) = 0;
  /// Its object off, the renderer off, no sprite and no material.
  virtual void DisableSpriteRenderer() {
    Engine::SpriteRenderer* r = spriteRenderer.Get();
    if (!r) return;
    r->gameObject()->SetActive(false);
    r->SetEnabled(false);
    r->SetSprite(nullptr);
    r->SetSharedMaterial(nullptr);
  }
  void VisitFields(Engine::FieldVisitor& v) override {
    Component::VisitFields(v);
    v.Field("spriteRenderer", spriteRenderer);
  }
};
