// The preview side of a menu panel: the animated model of the hero under the cursor, streamed
// in and recoloured with the variant's palette swap, and the blend between variants.
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/loading/AssetReference.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/ColorVariants.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/input/selection/UICharacterSelectButton.h"
#include "game/input/selection/UICharacterSelectionManager.h"
#include "game/input/selection/UICharacterView.h"
#include "game/input/selection/UIPlayerSelection.h"

namespace UI {

namespace {
constexpr const char* ImprovedShader = Core::Character::CharacterSO::ImprovedShaderName;
constexpr double PollSeconds = 0.025;
/// Real seconds a preview waits for its load to start at all.
constexpr double PreviewGiveUpSeconds = 10;
}  // namespace

void UIPlayerSelection::SpawnCharacter(std::shared_ptr<Core::Character::CharacterSelectSO> character, int variantIndex) {
  if (!character) return;
  // A newer spawn wins: an older one still waiting finds the count moved on and leaves the panel alone.
  const unsigned generation = ++spawnGeneration_;
  if (Engine::GameObject* old = spawnedCharacter.Get()) world()->Destroy(old);
  spawnedCharacter.Reset();
  UICharacterSelectionManager* manager = UICharacterSelectionManager::Instance();
  Engine::GameObject* tpl = manager && !manager->CharacterSelectPrefab().empty()
                                ? Engine::AssetDatabase::Of(*world()).LoadTemplate(manager->CharacterSelectPrefab())
                                : nullptr;
  if (!tpl) {
    Engine::Log::Error("Missing character select prefab");
    return;
  }
  UICharacterView* view = characterView.Get();
  Engine::Transform* parent = view && view->GetSpawnPoint() ? view->GetSpawnPoint() : transform();
  Engine::GameObject* preview = world()->Instantiate(*tpl, parent);
  spawnedCharacter = preview;
  StartRoutine(SpawnRoutine(std::move(character), variantIndex, generation));
}

Engine::Routine UIPlayerSelection::SpawnRoutine(std::shared_ptr<Core::Character::CharacterSelectSO> character,
                                                int variantIndex, unsigned generation) {
  Engine::Ref<Engine::GameObject> preview = spawnedCharacter;
  auto delivered = std::make_shared<bool>(false);
  auto controller = std::make_shared<Engine::AnimatorControllerPtr>();
  const Engine::AssetReference reference(character->animator);
  Core::AnimatorManager* streaming = Core::AnimatorManager::Instance();
  if (streaming && !character->animator.empty()) {
    streaming->LoadAnimator(reference, [delivered, controller](std::shared_ptr<Core::AnimatorControllerAsset> asset) {
      *delivered = true;
      if (asset) *controller = asset->Controller();
    });
  }
  // The wait ends when the controller came, when the load failed or was released (nothing will
  // come), when the streaming service went, or when a newer spawn took the panel. A request may
  // still wait for a release to end before its load shows up; one that never does is given up.
  double waited = 0;
  while (!*delivered) {
    Core::AnimatorManager* m = Core::AnimatorManager::Instance();
    if (!m || character->animator.empty()) break;
    auto it = m->_animatorsHandles.find(reference.address);
    // During a release of everything old handles go away before the request loads anew.
    if (it != m->_animatorsHandles.end() && !it->second.IsValid() && !m->IsReleasingAll()) break;
    if (it == m->_animatorsHandles.end() && waited >= PreviewGiveUpSeconds) break;
    if (generation != spawnGeneration_) co_return;
    co_await Engine::WaitForSecondsRealtime(PollSeconds);
    waited += PollSeconds;
  }
  if (generation != spawnGeneration_) co_return;
  Engine::GameObject* model = preview.Get();
  if (!model) co_return;
  if (!*controller) {
    Engine::Log::Warning("Character preview of {}: its animator controller never arrived; nothing is shown",
                         character->characterName);
    model->SetActive(false);
    co_return;
  }
  if (auto* anim = model->GetComponentInChildren<Engine::Animator>(true)) anim->SetController(*controller);
  if (variantIndex < 0 || variantIndex >= static_cast<int>(character->character.size())) co_return;
  const auto& so = character->character[variantIndex].characterVariant;
  if (!so) co_return;
  if (so->colorVariants) currentColorVariant = so->colorVariants;
  Engine::SpriteRenderer* renderer = model->GetComponentInChildren<Engine::SpriteRenderer>(true);
  spriteRenderer = renderer;
  if (renderer) {
    renderer->transform()->SetLocalScale(character->characterSelectionScale);
    if (so->IsImprovedShader())
      if (auto shader = Engine::Shader::Find(ImprovedShader))
        if (Engine::Material* m = renderer->material()) m->SetShader(shader);
  }
  Engine::Vector3 local = model->transform()->localPosition();
  local.y = character->yPosition;
  model->transform()->SetLocalPosition(local);
  if (so->colorVariants && renderer) UICharacterSelectionManager::ChangeVariantWithColor(renderer, so->colorVariants.get());
}

void UIPlayerSelection::LerpVariantColor(Engine::SpriteRenderer* renderer, std::shared_ptr<Core::ColorVariants> colors,
                                         UICharacterSelectButton* button, std::function<void()> callback) {
  KillCoroutine();
  UICharacterSelectionManager* manager = UICharacterSelectionManager::Instance();
  if (!manager) return;
  // The blend's own end forgets its handle first, so the callback's KillCoroutine never stops a
  // routine from inside itself.
  Engine::Ref<UIPlayerSelection> self(this);
  auto done = [self, callback = std::move(callback)] {
    if (UIPlayerSelection* p = self.Get()) p->lerpCoroutine = {};
    if (callback) callback();
  };
  lerpCoroutine = manager->StartRoutine(
      manager->LerpVariantColorCoroutine(renderer, std::move(colors), button, manager->LerpDuration(), std::move(done)));
}

void UIPlayerSelection::KillCoroutine() {
  if (UICharacterSelectionManager* manager = UICharacterSelectionManager::Instance()) manager->StopRoutine(lerpCoroutine);
  lerpCoroutine = {};
}

}  // namespace UI
