#pragma once
// One arrow of the in-play picker: its graphic and the feedback played when the hero steps.
#include "engine/scene/Ref.h"

namespace Engine {
class FieldVisitor;
class RectTransform;
}  // namespace Engine

namespace UI {

class FeedbackPlayer;

struct SelectArrows {
  Engine::Ref<Engine::RectTransform> arrowGraphic;
  Engine::Ref<FeedbackPlayer> arrowFeedback;

  Engine::RectTransform* ArrowGraphic() const;
  FeedbackPlayer* ArrowFeedback() const;
  void VisitFields(Engine::FieldVisitor& v);
};

}  // namespace UI
