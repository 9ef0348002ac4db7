#pragma once
// An animator controller asset: parameters, and layers each with a state machine of states
// and transitions. Loaded once and shared read-only by every animator that plays it; each
// animator keeps its own parameter values, state times and state behaviour records.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorControllerParameter.h"

namespace Engine {

enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  std::string parameter;
  int parameterIndex = -1;  // resolved at load
  float threshold = 0;
};

struct AnimatorStateTransition {
  std::string destinationName;
  int destination = -1;  // state index in the layer, resolved at load
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 0.75f;     // normalised time of the source state
  bool hasFixedDuration = true;
  float duration = 0;         // seconds when fixed, else a fraction of the source state's length
  float offset = 0;           // normalised start time in the destination
  bool canTransitionToSelf = true;  // read for transitions from any state
};

class StateMachineBehaviour;

/// A record class placed on a state. `prototype` holds the fields the data set; each animator
/// gets its own instance made through the class registry with those fields copied in.
struct StateBehaviourSpec {
  std::string className;
  std::shared_ptr<StateMachineBehaviour> prototype;
};

struct AnimatorState {
  std::string name;
  int nameHash = 0;
  std::string tag;
  int tagHash = 0;
  std::string clipName;
  AnimationClipPtr clip;  // none for an empty state
  float speed = 1;
  std::string speedParameter;  // float parameter multiplying speed, empty when none
  int speedParameterIndex = -1;
  std::vector<StateBehaviourSpec> behaviours;
  std::vector<AnimatorStateTransition> transitions;  // in priority order
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1;
  int defaultState = 0;
  std::vector<AnimatorState> states;
  std::vector<AnimatorStateTransition> anyStateTransitions;  // checked before the state's own

  /// Index of the state with this name hash, or -1.
  int FindState(int nameHash) const;
};

class AnimatorController {
 public:
  std::string name;
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;
  std::vector<AnimationClipPtr> clips;  // every clip the states use

  /// Index of the parameter with this name hash, or -1.
  int FindParameter(int nameHash) const {
    auto it = std::lower_bound(parameterIndex_.begin(), parameterIndex_.end(), nameHash,
                               [](const std::pair<int, int>& e, int h) { return e.first < h; });
    return it != parameterIndex_.end() && it->first == nameHash ? it->second : -1;
  }
  /// Builds the lookup tables after the fields are filled; call once before use.
  void Finish();

 private:
  // (name hash, index) sorted by hash: every animator looks its parameters up each frame.
  std::vector<std::pair<int, int>> parameterIndex_;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace Engine
