/*
 * Deactivates its object on enable when the game runs on the Android platform backend and the list
 * names Mobile or Android; on other backends the list has no effect.
 */
#include "game/input/DisableIfPlatform.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/PlatformBackends.h"

ENGINE_REGISTER_CLASS(DisableIfPlatform, "DisableIfPlatform");

void DisableIfPlatform::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("platforms", platforms);
}

void DisableIfPlatform::OnEnable() {
  // The phone build tests only its own two values.
  if (!dynamic_cast<Porting::AndroidPlatform*>(Porting::GameServices::currentPlatform)) return;
  const auto has = [&](PlatformType t) { return std::find(platforms.begin(), platforms.end(), t) != platforms.end(); };
  if (has(PlatformType::Mobile)) Disable();
  // A list with both values calls Disable twice, so an override must tolerate a second call.
  if (has(PlatformType::Android)) Disable();
}

void DisableIfPlatform::Disable() { gameObject()->SetActive(false); }
