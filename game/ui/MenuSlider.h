#pragma once
// Slides and stretches a list of interface elements towards their targets while a panel is open,
// and puts them back at once when it closes.
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class GameObject;
}

struct ElementsToSlideData {
  Engine::Ref<Engine::GameObject> element;
  float slideSpeed = 5;
  float heightEndValue = 0;
  /// The target anchored y.
  float moveUpFor = 0;
  bool changePosition = true;
  bool changeHeight = false;
  void VisitFields(Engine::FieldVisitor& v);
};

class MenuSlider : public Engine::Component {
 public:
  ENGINE_CLONEABLE(MenuSlider)
  void VisitFields(Engine::FieldVisitor& v) override;
  std::vector<ElementsToSlideData> elementsToSlide;
  bool isSliding = false;
  std::vector<Engine::Vector2> startPositions, endPositions, startSizes, endSizes;

  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
};
