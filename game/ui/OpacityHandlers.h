/*
 * Declares three handlers of the same shape, differing in the kind of target they hold, and a
 * setter for a single image. The fixed switches are calls to ChangeOpacity with 0 or 1, so that
 * method is the one place where a handler writes alpha. It acts on whatever the list holds at that
 * moment, whether loaded with the object or gathered by PopulateList.
 */
#pragma once
// Opacity switches for a subtree: canvas groups, images or labels found under the object
// (inactive ones too with `includeInactive`), set to 0, 1 or any alpha; and a one-image setter.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class CanvasGroup;
class Image;
class Text;
}  // namespace Engine

class UICanvasGroupsOpacityHandler : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UICanvasGroupsOpacityHandler)
  void VisitFields(Engine::FieldVisitor& v) override;
  std::vector<Engine::Ref<Engine::CanvasGroup>> canvasGroups;
  // Read by PopulateList alone: changing it has no effect on a list already gathered.
  bool includeInactive = false;
  void PopulateList();
  void SetOpacityToZero() { ChangeOpacity(0); }
  void SetOpacityToOne() { ChangeOpacity(1); }
  // With an empty list this does nothing; it does not populate the list first.
  void ChangeOpacity(float value);

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class UIImageOpacityHandler : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UIImageOpacityHandler)
  void VisitFields(Engine::FieldVisitor& v) override;
  std::vector<Engine::Ref<Engine::Image>> images;
  bool includeInactive = false;
  void PopulateList();
  void SetOpacityToZero() { ChangeOpacity(0); }
  void SetOpacityToOne() { ChangeOpacity(1); }
  void ChangeOpacity(float value);

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class UITextOpacityHandler : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UITextOpacityHandler)
  void VisitFields(Engine::FieldVisitor& v) override;
  std::vector<Engine::Ref<Engine::Text>> textObjects;
  bool includeInactive = false;
  void PopulateList();
  void SetOpacityToZero() { ChangeOpacity(0); }
  void SetOpacityToOne() { ChangeOpacity(1); }
  void ChangeOpacity(float value);

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class ImageAlphaSetter : public Engine::Component {
 public:
  ENGINE_CLONEABLE(ImageAlphaSetter)
  void VisitFields(Engine::FieldVisitor& v) override;
  // Assigned directly, with no search of the children; while it is null, SetAlpha does nothing.
  Engine::Ref<Engine::Image> image;
  void SetAlpha(float value);

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};
