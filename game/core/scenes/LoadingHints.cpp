/*
 * Turns hint assets into text and cycles them on the loading canvas. A LoadingHint joins localised
 * strings with typed variables, a LoadingHintsSet groups hints, and the controller's routine picks
 * a random first hint and then walks the set in order. Show swaps the text and FadeCanvas moves
 * the canvas alpha around each swap. StartGeneratingHints and StopGeneratingHints own the routine
 * handle, so one cycle at a time drives the text and alpha.
 */
#include "game/core/scenes/LoadingHints.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/localization/Localization.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/settings/LanguagesHelper.h"

namespace Core {

ENGINE_REGISTER_CLASS(LoadingHint, "Core.LoadingHint");
ENGINE_REGISTER_CLASS(LoadingHintsSet, "Core.LoadingHintsSet");
ENGINE_REGISTER_CLASS(LoadingHintsController, "Core.LoadingHintsController");
ENGINE_REGISTER_MESSAGE(LoadingHintsController, StartGeneratingHints);
ENGINE_REGISTER_MESSAGE(LoadingHintsController, StopGeneratingHints);

namespace {
/// A localised string as data: {"table": ..., "entry": ..., "locals": [variables]}.
struct LocalizedFields {
  Engine::LocalizedString* s;
  std::vector<HintVariable>* variables = nullptr;
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("table", s->table);
    v.Field("entry", s->entry);
    if (variables) v.Field("locals", *variables);
  }
};

std::string Localized(const Engine::LocalizedString& s) {
  auto* world = Engine::World::Current();
  // With no current world there is no localisation to ask, so the raw entry is shown instead.
  if (!world || s.IsEmpty()) return s.entry;
  return s.GetLocalizedString(Engine::Localization::Of(*world));
}

}  // namespace

std::string HintVariable::Formatted() const {
  switch (kind) {
    case Kind::Int: return fmt::format("{}", static_cast<long long>(number));
    // Both numeric kinds share one double. Int drops any fraction, and Float narrows first so that
    // a value set from 0.1f prints as 0.1 rather than with the extra digits of its double form.
    case Kind::Float: return fmt::format("{}", static_cast<float>(number));
    case Kind::Bool: return flag ? "True" : "False";
    case Kind::String: break;
  }
  return text;
}

void HintVariable::VisitFields(Engine::FieldVisitor& v) {
  v.Field("name", name);
  // Must be visited before "value": when reading, the kind just loaded selects which member the
  // value goes into.
  v.Field("kind", kind);
  switch (kind) {
    case Kind::String: v.Field("value", text); break;
    case Kind::Int: {
      long long n = static_cast<long long>(number);
      v.Field("value", n);
      // The data holds a whole number while the member is a double, so the local is copied back,
      // and only when reading.
      if (v.IsReading()) number = static_cast<double>(n);
      break;
    }
    case Kind::Float: v.Field("value", number); break;
    case Kind::Bool: v.Field("value", flag); break;
  }
}

HintVariable* LoadingHint::FindVariable(const std::string& name) {
  // With duplicate names the first one wins.
  for (auto& var : variables)
    if (var.name == name) return &var;
  return nullptr;
}

// Takes the result of FindVariable unchecked, so null is a normal input here and means the name is
// unknown.
bool LoadingHint::Expect(const HintVariable* var, const std::string& name, HintVariable::Kind kind) const {
  if (!var) {
    Engine::Log::Error("Loading hint {}: no variable \"{}\"", this->name(), name);
    return false;
  }
  if (var->kind != kind) {
    Engine::Log::Error("Loading hint {}: variable \"{}\" is of another type", this->name(), name);
    return false;
  }
  return true;
}

std::string LoadingHint::HintHeader() const { return Localized(hintHeader); }
std::string LoadingHint::HintText() const {
  if (variables.empty()) return Localized(hintText);
  // Works on a copy, so the current variable values never end up in the asset's own string.
  Engine::LocalizedString text = hintText;
  for (const auto& var : variables) text.locals[var.name] = var.Formatted();
  // An empty reference has no table text to look up, so the entry itself serves as the format and
  // still gets its variables filled in.
  if (text.IsEmpty()) return Engine::FormatLocalized(text.entry, text.arguments, text.locals);
  return Localized(text);
}

void LoadingHint::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  LocalizedFields header{&hintHeader}, text{&hintText, &variables};
  v.Field("hintHeader", header);
  v.Field("hintText", text);
  v.Field("hintDuration", hintDuration);
}

void LoadingHintsSet::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("hints", hints);
}

std::string LoadingHintsController::Compose(const LoadingHint& hint) {
  // A header "Tip" with text "Jump" gives "Tip -  Jump" here and "<B>Tip -</B>  Jump" otherwise.
  if (LanguagesHelper::IsCurrentLocalAsian()) return hint.HintHeader() + " -  " + hint.HintText();
  return "<B>" + hint.HintHeader() + " -</B>  " + hint.HintText();
}

void LoadingHintsController::StartGeneratingHints() {
  StopRoutine(routine_);
  // Set before the routine starts, because the routine checks it right after the first hint and
  // would end there.
  showHints = true;
  routine_ = StartRoutine(HintRoutine());
}

void LoadingHintsController::StopGeneratingHints() {
  StopRoutine(routine_);
  showHints = false;
  routine_ = {};
}

// Needs a non-null set and a valid index with a hint behind it; HintRoutine checks these before
// its first call.
void LoadingHintsController::Show(int index) {
  index_ = index;
  if (auto* t = hintMainText.Get()) t->SetText(Compose(*setOfHints->hints[static_cast<size_t>(index)]));
}

Engine::Routine LoadingHintsController::FadeCanvas(float to) {
  auto* g = hintCanvas.Get();
  if (!g) co_return;
  const float from = g->alpha;
  float t = 0;
  while (t < hintFadeDuration) {
    co_await Engine::NextFrame();
    t += Engine::Time::deltaTime();
    // The canvas is looked up again after each wait, since it may be gone by then. Fading from 1
    // to 0 over 0.5 s, alpha is 0.5 after 0.25 s; the cap keeps a long frame from overshooting.
    if (auto* live = hintCanvas.Get()) live->alpha = from + (to - from) * std::min(1.f, t / hintFadeDuration);
  }
  if (auto* live = hintCanvas.Get()) live->alpha = to;
}

Engine::Routine LoadingHintsController::HintRoutine() {
  if (!setOfHints || setOfHints->hints.empty()) co_return;
  // Show dereferences hints unchecked, so one missing entry rejects the whole set up front.
  for (const auto& hint : setOfHints->hints)
    if (!hint) {
      Engine::Log::Error("Loading hints {}: a hint is missing, no hints shown", setOfHints->name());
      co_return;
    }
  const int count = static_cast<int>(setOfHints->hints.size());
  int i = Engine::Random::Range(0, count);
  Show(i);
  // A cycle stopped in the middle of a fade leaves the alpha where it was, so the first hint
  // restores it.
  if (auto* g = hintCanvas.Get()) g->alpha = 1;
  if (!showHints) co_return;
  co_await Engine::WaitForSeconds(setOfHints->hints[static_cast<size_t>(i)]->hintDuration);
  while (true) {
    co_await FadeCanvas(0);
    co_await Engine::WaitForSeconds(0.5);
    // Wraps at the end: with 3 hints and a start at 2, the order is 2, 0, 1. The text changes
    // while the canvas is faded out.
    i = (i + 1) % count;
    Show(i);
    co_await FadeCanvas(1);
    if (!showHints) co_return;
    co_await Engine::WaitForSeconds(setOfHints->hints[static_cast<size_t>(i)]->hintDuration);
  }
}

void LoadingHintsController::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("setOfHints", setOfHints);
  v.Field("hintMainText", hintMainText);
  v.Field("hintCanvas", hintCanvas);
  v.Field("hintFadeDuration", hintFadeDuration);
}

}  // namespace Core
