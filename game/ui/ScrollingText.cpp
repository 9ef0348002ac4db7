/*
 * Announces a list of unlocked modules as lines of text that scroll from a start to an end
 * position. Init puts the labels in a queue of free lines and starts Release, which takes one
 * label per module and hands it to its own Line routine. Line fills in the text and starts a
 * tween, whose completion returns the label to the queue. A few labels can thus serve a longer
 * list.
 */
#include "game/ui/ScrollingText.h"

#include "engine/core/ClassRegistry.h"
#include "engine/localization/Localization.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_CLASS(ScrollingText, "ScrollingText");

namespace {
Engine::RectTransform* RectOf(Engine::Text* t) { return t ? t->GetComponent<Engine::RectTransform>() : nullptr; }
}  // namespace

void ScrollingText::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("texts", texts);
  v.Field("scrollSpeed", scrollSpeed);
  v.Field("cloneText", cloneText);
  v.Field("startPosition", startPosition);
  v.Field("endPosition", endPosition);
  v.Field("amountOfReleasedTexts", amountOfReleasedTexts);
  v.Field("timeBetweenReleases", timeBetweenReleases);
  v.Field("unlockedString", unlockedString);
}

std::string ScrollingText::LineText(const ::UnlockableModule& module) const {
  std::string name = module.DisplayText(Engine::Localization::Of(*world()));
  // not `name = " "`: GCC 12 warns falsely (-Wrestrict) on that assignment in Release
  if (name.empty()) name.push_back(' ');
  // With the name Sword, the variable 5 and the localized word Unlocked, the line reads "Sword 5 -
  // Unlocked " with a trailing space.
  if (module.IsVariableSet()) name += " " + module.variableToDisplay;
  return name + " - " + unlockedString.GetLocalizedString(Engine::Localization::Of(*world())) + " ";
}

void ScrollingText::Init(const std::vector<::UnlockableModule>& unLockableModule) {
  gameObject()->SetActive(true);
  unLockable = unLockableModule;
  textMeshQueue.assign(texts.begin(), texts.end());
  if (textMeshQueue.empty()) return;
  if (Engine::RectTransform* start = startPosition.Get())
    for (auto& t : texts)
      if (Engine::RectTransform* r = RectOf(t.Get())) r->anchoredPosition = start->anchoredPosition;
  // Stops a release still running from an earlier Init, so that two loops do not draw from the
  // same queue.
  StopRoutine(release_);
  release_ = StartRoutine(Release());
}

Engine::Routine ScrollingText::Release() {
  for (size_t i = 0; i < unLockable.size(); ++i) {
    float waited = 0;
    while (textMeshQueue.empty()) {
      // Gives up on the remaining modules when no label comes free in time. The wait adds up frame
      // times, so it is checked once a frame.
      if (waited > MaxWaitForLine) co_return;
      co_await Engine::NextFrame{};
      waited += Engine::Time::deltaTime();
    }
    Engine::Ref<Engine::Text> line = textMeshQueue.front();
    textMeshQueue.pop_front();
    // Started as a separate routine, so the next release does not wait for this line to finish.
    // Counting is from one: with three texts to release, the module at index 2 is the last.
    StartRoutine(Line(line, i, amountOfReleasedTexts == static_cast<int>(i) + 1));
    float between = 0;
    while (between < timeBetweenReleases) {
      co_await Engine::NextFrame{};
      between += Engine::Time::deltaTime();
    }
  }
}

Engine::Routine ScrollingText::Line(Engine::Ref<Engine::Text> line, size_t module, bool last) {
  // The index is checked on entry because the list is a member that Init replaces.
  if (module >= unLockable.size()) co_return;
  // A module without a name shows nothing, and its line goes straight back to the free ones.
  if (!unLockable[module].HasDisplayName()) {
    textMeshQueue.push_back(line);
    co_return;
  }
  Engine::Text* text = line.Get();
  Engine::RectTransform* r = RectOf(text);
  if (!text || !r) co_return;
  text->SetText(LineText(unLockable[module]));
  if (Engine::RectTransform* start = startPosition.Get()) r->anchoredPosition = start->anchoredPosition;
  co_await Engine::NextFrame{};
  Engine::RectTransform* end = endPosition.Get();
  // A frame has passed since the label was checked, so it is looked up again before the tween
  // starts.
  if (!end || !line.Get()) co_return;
  Engine::Ref<Engine::RectTransform> rect(r);
  Engine::Ref<ScrollingText> self(this);
  // The callbacks hold references rather than raw pointers, because the tween runs on after this
  // routine has ended and the label or the component may be gone by then.
  Engine::Tweens::To(
      *world(), [rect] { return rect.Get() ? rect->anchoredPosition.x : 0.f; },
      [rect](float x) {
        if (auto* rt = rect.Get()) rt->anchoredPosition.x = x;
      },
      end->anchoredPosition.x, scrollSpeed)
      .SetEase(Engine::Ease::Linear)
      .SetUnscaled()  // the line scrolls in a paused menu too; only the releases wait on game time
      .SetTarget(r)
      .OnComplete([self, line, last] {
        ScrollingText* ticker = self.Get();
        if (!ticker) return;
        // The label is returned before the object is hidden, so the queue has it back when the
        // last line ends.
        ticker->textMeshQueue.push_back(line);
        if (last) ticker->gameObject()->SetActive(false);
      });
}
