// Data-file fields of the interface components.
#include "engine/core/ClassRegistry.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/render/Camera.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine {

ENGINE_ENUM_NAMES(RenderMode, {"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1})
ENGINE_ENUM_NAMES(ImageType, {"Simple", 0}, {"Filled", 1})
ENGINE_ENUM_NAMES(FillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 2})

ENGINE_REGISTER_CLASS(RectTransform, "Engine.RectTransform");
ENGINE_REGISTER_CLASS(Canvas, "Engine.Canvas");
ENGINE_REGISTER_CLASS(CanvasGroup, "Engine.CanvasGroup");
ENGINE_REGISTER_CLASS(Image, "Engine.Image");
ENGINE_REGISTER_CLASS(Text, "Engine.Text");
// Localised-text binders and scene events write labels by this name.
static void (Text::*const kSetText)(const std::string&) = &Text::SetTextRef;
// The message name "SetText" leads to SetTextRef, not to the SetText that VisitFields calls below.
// A UiEventCall whose method is "SetText" is sent by that name, so changing the string here breaks
// the scene data that uses it.
static detail::MessageRegistrar textMessages([] { Messages::Register<Text>("SetText", kSetText); });

// One function serves both directions, as the IsReading checks in Text show. The quoted keys are
// the names used in data files, so a member can be renamed freely but its key cannot.
void RectTransform::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("anchorMin", anchorMin);
  v.Field("anchorMax", anchorMax);
  v.Field("pivot", pivot);
  v.Field("anchoredPosition", anchoredPosition);
  v.Field("sizeDelta", sizeDelta);
}

void Canvas::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("renderMode", renderMode);
  v.Field("worldCamera", worldCamera);
  v.Field("planeDistance", planeDistance);
  v.Field("sortingOrder", sortingOrder);
  v.Field("referenceResolution", referenceResolution);
}

void CanvasGroup::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("alpha", alpha);
  v.Field("interactable", interactable);
  v.Field("blocksRaycasts", blocksRaycasts);
  v.Field("ignoreParentGroups", ignoreParentGroups);
}

void Image::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("sprite", sprite);
  v.Field("color", color);
  v.Field("raycastTarget", raycastTarget);
  // Not "type": that key names the component class in scene data.
  v.Field("imageType", type);
  v.Field("fillMethod", fillMethod);
  v.Field("fillAmount", fillAmount);
  v.Field("fillOrigin", fillOrigin);
  v.Field("fillClockwise", fillClockwise);
  v.Field("preserveAspect", preserveAspect);
}

// The text passes through a local copy so that reading goes in by SetText. When writing, the copy
// only carries the current value out.
void Text::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  std::string t = text_;
  v.Field("text", t);
  if (v.IsReading()) SetText(t);
  v.Field("fontSize", fontSize);
  v.Field("fontStyle", fontStyle);
  v.Field("fontWeight", fontWeight);
  v.Field("color", color);
  v.Field("raycastTarget", raycastTarget);
  v.Field("richText", richText);
  v.Field("wordWrap", wordWrap);
  v.Field("alignment", alignment);
  v.Field("verticalAlignment", verticalAlignment);
  v.Field("lineSpacing", lineSpacing);
  v.Field("outlineWidth", outlineWidth);
  v.Field("outlineColor", outlineColor);
  // Scene data names the icon set by its atlas.
  std::shared_ptr<SpriteAtlas> atlas = spriteAsset ? spriteAsset->atlas : nullptr;
  // The set is replaced only when Field returns true during a read; otherwise the current
  // spriteAsset stays. A null atlas then clears it, and any other atlas gets a set built from it.
  if (v.Field("spriteAsset", atlas) && v.IsReading())
    spriteAsset = atlas ? SpriteSet::FromAtlas(*atlas) : nullptr;
  // The fields after SetText are assigned directly, so the label is marked dirty once more after
  // the last of them. Without this, a change of size or wrapping could miss the next rebuild.
  if (v.IsReading()) dirty_ = true;
}

}  // namespace Engine
