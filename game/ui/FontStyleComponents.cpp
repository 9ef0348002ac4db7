/*
 * Adjusts a label's outline and style to the selected language when the component starts or is
 * enabled. The outline component works once, in Start, on a private copy of the label's material;
 * the two style components ask LanguagesHelper on each enable, so a language change while enabled
 * is picked up at the next enable.
 */
#include "game/ui/FontStyleComponents.h"

#include <algorithm>
#include <cctype>

#include "engine/core/ClassRegistry.h"
#include "engine/localization/Localization.h"
#include "engine/render/Material.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/settings/LanguagesHelper.h"

ENGINE_REGISTER_CLASS(JapaneseFontOutlineRemover, "JapaneseFontOutlineRemover");
ENGINE_REGISTER_CLASS(SetAsianFontStyle, "SetAsianFontStyle");
ENGINE_REGISTER_CLASS(SetHeaderFontStyle, "SetHeaderFontStyle");

namespace {
constexpr const char* kOutlineWidth = Engine::Text::kOutlineWidthProperty;
std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative char
  // values.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void JapaneseFontOutlineRemover::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("_tmpro", _tmpro);
  v.Field("_locales", _locales);
  v.Field("_defaultOutline", _defaultOutline);
  v.Field("_disabledOutline", _disabledOutline);
}

void JapaneseFontOutlineRemover::Start() {
  Engine::Text* label = _tmpro.Get();
  if (!label) return;
  // Its own copy, so the shared font material of other labels keeps its outline.
  label->fontMaterial = label->fontMaterial ? label->fontMaterial->Instantiate()
                                            : Engine::Material::Create("UI-Default");
  if (!label->fontMaterial) return;
  const Engine::Locale* selected = Engine::Localization::Of(*world()).SelectedLocale();
  const std::string code = selected ? Lower(selected->code) : std::string();
  // The match is exact and only the selected code is lowered, so list entries must be lower case:
  // JA matches ja, but ja-JP becomes ja-jp and does not.
  const bool listed = std::any_of(_locales.begin(), _locales.end(), [&](const std::string& l) { return l == code; });
  // With the default widths a listed locale gets 0 and an unlisted one 0.2.
  label->fontMaterial->SetFloat(kOutlineWidth, listed ? _disabledOutline : _defaultOutline);
}

float JapaneseFontOutlineRemover::OutlineWidth() const {
  Engine::Text* label = _tmpro.Get();
  // Also 0 when there is no label or material, so 0 alone does not prove that the outline was
  // removed.
  return label && label->fontMaterial ? label->fontMaterial->GetFloat(Engine::Shader::PropertyToID(kOutlineWidth)) : 0.f;
}

void SetAsianFontStyle::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("latinFontStyles", latinFontStyles);
  v.Field("asianFontStyles", asianFontStyles);
  v.Field("textField", textField);
}

void SetAsianFontStyle::OnEnable() {
  // One of two whole style masks is applied; with the defaults they differ only in the bold bit.
  if (Engine::Text* t = textField.Get()) t->SetFontStyle(LanguagesHelper::IsCurrentLocalAsian() ? asianFontStyles : latinFontStyles);
}

void SetHeaderFontStyle::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("textField", textField);
}

void SetHeaderFontStyle::OnEnable() {
  using namespace Engine::FontStyles;
  if (Engine::Text* t = textField.Get()) t->SetFontStyle(LanguagesHelper::IsCurrentLocalAsian() ? UpperCase : UpperCase | Bold);
}
