/*
 * Applies names, pictures and player texts to a menu panel's widgets and plays its show and hide
 * feedbacks. The texts are passed on to the UIPlayerInfoContainer, while pictures are set on the
 * images directly. ShowPanel keeps at most one pending completion listener on the show feedback,
 * owned by this view so that it can be removed by target.
 */
#include "game/input/selection/UICharacterView.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/input/selection/UIPlayerInfoContainer.h"
#include "game/ui/FeedbackPlayer.h"

ENGINE_REGISTER_CLASS(UI::UICharacterView, "UI.UICharacterView");

namespace UI {

void UICharacterView::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("playerInfoContainer", playerInfoContainer);
  v.Field("characterBackground", characterBackground);
  v.Field("animatedCharacter", animatedCharacter);
  v.Field("spawnPoint", spawnPoint);
  v.Field("showFrame", showFrame);
  v.Field("hideFrame", hideFrame);
}

Engine::Transform* UICharacterView::GetSpawnPoint() const { return spawnPoint.Get(); }

void UICharacterView::SetCharacterName(const std::string& newCharacterName) {
  if (UIPlayerInfoContainer* info = playerInfoContainer.Get()) info->SetCharacterNameField(newCharacterName);
  else Engine::Log::Warning("Missing character text field for {}", gameObject()->name());
}

// The offset is an absolute anchored position, not added to the present one: (12, 0) also sets y
// to 0. Without an image, both arguments are ignored after the warning.
void UICharacterView::SetBackground(std::shared_ptr<Engine::Sprite> newBackground, Engine::Vector2 offset) {
  Engine::Image* image = characterBackground.Get();
  if (!image) {
    Engine::Log::Warning("Missing image for character animation ");
    return;
  }
  image->sprite = std::move(newBackground);
  // (0, 0) keeps the place the layout gave it.
  if (offset.x != 0 || offset.y != 0)
    if (auto* rect = image->GetComponent<Engine::RectTransform>()) rect->anchoredPosition = offset;
}

void UICharacterView::SetAnimatedCharacter(std::shared_ptr<Engine::Sprite> newAnimation) {
  if (Engine::Image* image = animatedCharacter.Get()) image->sprite = std::move(newAnimation);
}

// Works because ShowPanel registers its lambda with this view as the target; listeners of other
// objects stay.
void UICharacterView::RemoveShowListeners() {
  if (FeedbackPlayer* show = showFrame.Get()) show->OnComplete.RemoveTarget(this);
}

// Needs both feedbacks: if either is missing, nothing plays and `onComplete` is dropped.
void UICharacterView::ShowPanel(bool show, std::function<void()> onComplete) {
  FeedbackPlayer* in = showFrame.Get();
  FeedbackPlayer* out = hideFrame.Get();
  if (!in || !out) return;
  if (show) {
    out->StopFeedbacks();
    // Clears the listener of an earlier show first, so two shows in a row run only the latest
    // callback.
    RemoveShowListeners();
    if (onComplete) in->OnComplete += Engine::Callback<>::Lambda(this, [onComplete] { onComplete(); }, "ShowPanel");
    in->PlayFeedbacks();
    return;
  }
  out->PlayFeedbacks();
  in->StopFeedbacks();
  RemoveShowListeners();
}

// A callback still waiting for the show to end is dropped when the view is disabled.
void UICharacterView::OnDisable() { RemoveShowListeners(); }

void UICharacterView::SetPlayerText(const std::string& player, int playerIndex) {
  if (UIPlayerInfoContainer* info = playerInfoContainer.Get()) info->SetJoinTextField(player, playerIndex);
}

void UICharacterView::ActionOnComplete(const std::function<void()>& onComplete) {
  if (onComplete) onComplete();
}

}  // namespace UI
