#pragma once
// Per-label font adjustments for the Asian languages: no outline for the listed locales, a
// style per script, and the header style (upper case, bold outside the Asian languages).
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

class JapaneseFontOutlineRemover : public Engine::Component {
 public:
  ENGINE_CLONEABLE(JapaneseFontOutlineRemover)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::Text> _tmpro;
  /// Locale codes in lower case ("ja").
  std::vector<std::string> _locales;
  float _defaultOutline = 0.2f;
  float _disabledOutline = 0.f;
  /// The outline width the label's own material got.
  float OutlineWidth() const;

 protected:
  void Start() override;
  bool WantsFrameCallbacks() const override { return false; }
};

class SetAsianFontStyle : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SetAsianFontStyle)
  void VisitFields(Engine::FieldVisitor& v) override;
  int latinFontStyles = Engine::FontStyles::Bold | Engine::FontStyles::UpperCase;
  int asianFontStyles = Engine::FontStyles::UpperCase;
  Engine::Ref<Engine::Text> textField;

 protected:
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

class SetHeaderFontStyle : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SetHeaderFontStyle)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::Text> textField;

 protected:
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};
