/*
 * Rewrites the words for "button" and "key" in a localized text so that a French, German, Chinese
 * or Italian label uses one chosen term. Awake finds the text and its binder, and OnEnable
 * replaces once and then listens for the binder's later updates. Each run goes from the locale to
 * a word list, swaps the words and writes the text back if it changed. The plural component
 * differs in its word lists and in replacing again at the end of the frame.
 */
#include "game/input/PlatformWordsReplacer.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/TextCase.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedTextBinder.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_CLASS(PlatformWordsReplacer, "PlatformWordsReplacer");
ENGINE_REGISTER_CLASS(PlatformPluralWordsReplacer, "PlatformPluralWordsReplacer");

namespace {
void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // An empty search string matches at every position, so the loop would never end.
  if (from.empty()) return;
  // The search resumes after the inserted text, because a list may hold its own replacement:
  // "touche" to "touche" would otherwise match the same spot forever.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
}  // namespace

void PlatformWordsReplacer::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("modifier", modifier);
}

// Goes straight to Component and so leaves out `modifier`, which this class's WordsFor does not
// read.
void PlatformPluralWordsReplacer::VisitFields(Engine::FieldVisitor& v) { Component::VisitFields(v); }

void PlatformWordsReplacer::Awake() {
  Engine::Text* text = GetComponent<Engine::Text>();
  if (!text) text = GetComponentInChildren<Engine::Text>(true);
  _text = Engine::Ref<Engine::Text>(text);
  Engine::LocalizedTextBinder* binder = GetComponent<Engine::LocalizedTextBinder>();
  if (!binder) binder = GetComponentInChildren<Engine::LocalizedTextBinder>(true);
  _locatizeStringEvent = Engine::Ref<Engine::LocalizedTextBinder>(binder);
  _onUpdateStringAction =
      Engine::Callback<const std::string&>(this, &PlatformWordsReplacer::OnUpdateString, "OnUpdateString");
}

void PlatformWordsReplacer::OnEnable() {
  // The event covers later updates only, so the text already present is handled here.
  Replace();
  if (Engine::LocalizedTextBinder* binder = _locatizeStringEvent.Get()) {
    binder->OnUpdateString.Add(_onUpdateStringAction);
    subscribed_ = true;
  }
}

void PlatformPluralWordsReplacer::OnEnable() {
  Replace();
  StartRoutine(ReplaceRoutine());
  if (Engine::LocalizedTextBinder* binder = _locatizeStringEvent.Get()) {
    binder->OnUpdateString.Add(_onUpdateStringAction);
    subscribed_ = true;
  }
}

void PlatformWordsReplacer::OnDisable() {
  if (!subscribed_) return;
  // Cleared before the binder is looked up, so a binder that is gone still leaves the flag right
  // for the next enable.
  subscribed_ = false;
  if (Engine::LocalizedTextBinder* binder = _locatizeStringEvent.Get()) binder->OnUpdateString.RemoveTarget(this);
}

void PlatformWordsReplacer::OnUpdateString(const std::string&) { StartRoutine(ReplaceRoutine()); }

Engine::Routine PlatformWordsReplacer::ReplaceRoutine() {
  Replace();
  co_await Engine::WaitForEndOfFrame();
}

Engine::Routine PlatformPluralWordsReplacer::ReplaceRoutine() {
  // Waiting first lets text set during this frame be replaced too.
  co_await Engine::WaitForEndOfFrame();
  Replace();
}

// Returns the matching constant, not the locale's full name, because WordsFor compares for
// equality. Without a world, a locale or a match the result is empty and Replace changes nothing.
std::string PlatformWordsReplacer::Language() const {
  const Engine::Locale* locale = world() ? Engine::Localization::Of(*world()).SelectedLocale() : nullptr;
  if (!locale) return {};
  for (const char* name : {FrenchName, GermanName, ChineseName, ItalianName})
    if (locale->name.find(name) != std::string::npos) return name;
  return {};
}

// Matches parts of words in three casings. With "bouton" to "touche", "Bouton" becomes "Touche",
// "BOUTON" becomes "TOUCHE" and "boutons" becomes "touches".
std::string PlatformWordsReplacer::ReplaceWords(std::string text, const std::vector<std::string>& words,
                                                const std::string& replacement) {
  const std::string first = Engine::Utf8UpperFirst(replacement), upper = Engine::Utf8ToUpper(replacement);
  for (const std::string& word : words) {
    ReplaceAll(text, word, replacement);
    ReplaceAll(text, Engine::Utf8UpperFirst(word), first);
    ReplaceAll(text, Engine::Utf8ToUpper(word), upper);
  }
  return text;
}

void PlatformWordsReplacer::Replace() {
  Engine::Text* text = _text.Get();
  if (!text) return;
  std::vector<std::string> words;
  std::string replacement;
  if (!WordsFor(Language(), words, replacement)) return;
  std::string replaced = ReplaceWords(text->text(), words, replacement);
  if (replaced != text->text()) text->SetText(std::move(replaced));
}

// A modifier without its own row takes the language's last one: French with SecondVariant gets the
// singular. The comma keeps both assignments under the unbraced condition.
bool PlatformWordsReplacer::WordsFor(const std::string& language, std::vector<std::string>& words,
                                     std::string& replacement) const {
  using M = ReplacerModifier;
  if (language == FrenchName) {
    if (modifier == M::Plural) words = {"boutons", "touches"}, replacement = "touches";
    else words = {"bouton", "touche"}, replacement = "touche";
  } else if (language == GermanName) {
    if (modifier == M::SecondVariant) words = {"knopfdruck", "tasteneingabe"}, replacement = "Tasteneingabe";
    else if (modifier == M::Plural) words = {"knöpfe", "tasten"}, replacement = "Tasten";
    else words = {"knopf", "taste"}, replacement = "Taste";
  } else if (language == ChineseName) {
    if (modifier == M::FourthVariant) words = {"按下鍵", "按下按鈕"}, replacement = "按下按鈕";
    else if (modifier == M::ThirdVariant) words = {"按任意鍵進行遊戲", "按任意按鈕進行遊戲"}, replacement = "按任意按鈕進行遊戲";
    else if (modifier == M::SecondVariant) words = {"等待鍵輸入", "等待按鈕輸入"}, replacement = "等待按鈕輸入";
    else words = {"鍵", "按钮"}, replacement = "按鈕";
  } else if (language == ItalianName) {
    if (modifier == M::Plural) words = {"pulsanti", "tasti"}, replacement = "tasti";
    else words = {"pulsante", "tasto"}, replacement = "tasto";
  } else {
    return false;
  }
  return true;
}

bool PlatformPluralWordsReplacer::WordsFor(const std::string& language, std::vector<std::string>& words,
                                           std::string& replacement) const {
  // "tasten" maps to itself, so "tasteneingaben" is still whole when its turn comes and shrinks to
  // "tasten".
  if (language == FrenchName) words = {"boutons", "touches"}, replacement = "touches";
  else if (language == GermanName) words = {"tasten", "tasteneingaben", "knopf"}, replacement = "tasten";
  else if (language == ChineseName) words = {"鍵", "按鈕", "按钮"}, replacement = "按钮";
  else if (language == ItalianName) words = {"pulsanti", "tasti"}, replacement = "tasti";
  else return false;
  return true;
}
