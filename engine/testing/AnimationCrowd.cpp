/*
 * Generates an animator controller from settings, spawns objects that all share it and feeds them
 * random parameter values as load. The calls go in that order: SpawnCrowd needs the built
 * controller, and DriveCrowd reads the parameters back from it to write by name hash. Building
 * draws from a generator seeded by the settings, so adding or reordering a draw changes the graph
 * a given seed produces, while DriveCrowd uses the caller's generator.
 */
#include "engine/testing/AnimationCrowd.h"

#include <fmt/format.h>

#include "engine/core/StringHash.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Messages.h"

namespace Engine::Testing {
namespace {

// Counts the generated clips' events so they have a receiver.
class CrowdReceiver : public Component {
 public:
  // The generated events carry the argument 1, so this sum equals the number of events received.
  int steps = 0;
  void OnCrowdStep(int n) { steps += n; }
};
// The method name must stay the same as the functionName given to the clips' events below.
ENGINE_REGISTER_MESSAGE(CrowdReceiver, OnCrowdStep);

// Chooses a comparison that suits the parameter's type, so `param` must be a valid index into the
// controller's parameters.
AnimatorCondition Condition(const AnimatorController& c, int param, Rng& rng) {
  AnimatorCondition cond;
  cond.parameterIndex = param;
  cond.parameter = c.parameters[param].name;
  switch (c.parameters[param].type) {
    case AnimatorControllerParameterType::Float:
      cond.mode = rng.Range(0, 2) ? AnimatorConditionMode::Greater : AnimatorConditionMode::Less;
      cond.threshold = rng.Range(0.2f, 0.8f);
      break;
    case AnimatorControllerParameterType::Int:
      cond.mode = rng.Range(0, 2) ? AnimatorConditionMode::Equals : AnimatorConditionMode::Greater;
      // Draws 0 to 3, the same values DriveCrowd writes, so Equals can be met; Greater with 3
      // cannot be met by them.
      cond.threshold = float(rng.Range(0, 4));
      break;
    case AnimatorControllerParameterType::Bool:
      cond.mode = rng.Range(0, 2) ? AnimatorConditionMode::If : AnimatorConditionMode::IfNot;
      break;
    // Triggers have one mode here, so no random draw is spent on them.
    case AnimatorControllerParameterType::Trigger: cond.mode = AnimatorConditionMode::If; break;
  }
  return cond;
}

}  // namespace

AnimatorControllerPtr BuildCrowdController(const CrowdControllerSettings& s) {
  Rng rng(s.seed);
  auto c = std::make_shared<AnimatorController>();
  c->name = "Crowd";
  for (int i = 0; i < s.parameters; ++i) {
    AnimatorControllerParameter p;
    // Types repeat every four parameters. Indexes 3, 7, 11 and so on get the value 3, which the
    // any-state transitions below count on being Trigger.
    p.type = AnimatorControllerParameterType(i % 4);
    p.name = fmt::format("P{}", i);
    p.nameHash = StringToHash(p.name);
    c->parameters.push_back(p);
  }
  c->Finish();

  // Shared frames: a few runtime sprites without texture stand in for a sheet.
  std::vector<std::shared_ptr<Sprite>> sprites;
  for (int f = 0; f < s.spriteFrames; ++f)
    sprites.push_back(Sprite::Create(nullptr, Rect(float(f) * 32, 0, 32, 32), {0.5f, 0}, 32, fmt::format("f{}", f)));

  for (int l = 0; l < s.layers; ++l) {
    AnimatorControllerLayer layer;
    layer.name = fmt::format("L{}", l);
    for (int st = 0; st < s.statesPerLayer; ++st) {
      auto clip = std::make_shared<AnimationClip>();
      clip->name = fmt::format("L{}S{}", l, st);
      clip->length = s.clipLength;
      clip->loop = true;
      // Spreads the frames over the whole clip: 8 frames in 0.5 seconds give a rate of 16. The
      // clip length must not be zero.
      clip->frameRate = float(s.spriteFrames) / s.clipLength;
      // Only the first layer animates the sprite; clips on other layers have no tracks but still
      // carry events when those are on.
      if (l == 0 && s.spriteFrames > 0) {
        AnimationTrack t;
        t.component = "SpriteRenderer";
        t.property = "sprite";
        t.kind = AnimatedKind::Sprite;
        for (int f = 0; f < s.spriteFrames; ++f) {
          AnimationKey k;
          // Each key sits at the start of its slot: 4 frames over 1 second fall at 0, 0.25, 0.5
          // and 0.75, leaving the last frame its full share before the loop.
          k.time = s.clipLength * float(f) / float(s.spriteFrames);
          k.sprite = sprites[f]->name();
          k.spriteAsset = sprites[f];
          // The asset is set directly above, so the key is marked as already looked up.
          k.spriteLooked = true;
          t.keys.push_back(std::move(k));
        }
        clip->tracks.push_back(std::move(t));
      }
      if (s.withEvents) {
        AnimationEvent e;
        e.time = s.clipLength * 0.5f;
        e.functionName = "OnCrowdStep";
        e.arg.kind = MessageArg::Kind::Int;
        e.arg.intValue = 1;
        clip->events.push_back(e);
      }
      c->clips.push_back(clip);
      AnimatorState state;
      state.name = fmt::format("S{}", st);
      state.nameHash = StringToHash(state.name);
      state.clipName = clip->name;
      state.clip = clip;
      layer.states.push_back(std::move(state));
    }
    const int n = s.statesPerLayer;
    // A second pass, because destinationName is read from states that must all exist by now.
    for (int st = 0; st < n; ++st) {
      auto& state = layer.states[st];
      for (int k = 0; k < 3; ++k) {
        AnimatorStateTransition t;
        // The upper bound is exclusive, as the result indexes the states; a state may draw itself.
        t.destination = rng.Range(0, n);
        t.destinationName = layer.states[t.destination].name;
        t.conditions.push_back(Condition(*c, rng.Range(0, s.parameters), rng));
        // The third transition gets two conditions, the others one. Both draws need at least one
        // parameter to pick from.
        if (k == 2) t.conditions.push_back(Condition(*c, rng.Range(0, s.parameters), rng));
        state.transitions.push_back(std::move(t));
      }
      AnimatorStateTransition exit;
      // Links the states into a ring: with 4 states, state 3 leads back to 0. It has an exit time
      // and no conditions, so it does not depend on any parameter.
      exit.destination = (st + 1) % n;
      exit.destinationName = layer.states[exit.destination].name;
      exit.hasExitTime = true;
      exit.exitTime = 2.f;
      state.transitions.push_back(std::move(exit));
    }
    for (int k = 0; k < 2; ++k) {
      AnimatorStateTransition t;
      t.destination = rng.Range(0, n);
      t.destinationName = layer.states[t.destination].name;
      t.canTransitionToSelf = false;
      // With 10 parameters the draw is 0 or 1, giving index 3 or 7. With fewer than four, the
      // clamp below falls back to the last parameter, whatever its type.
      int trigger = 4 * rng.Range(0, s.parameters / 4) + 3;  // a trigger
      t.conditions.push_back(Condition(*c, std::min(trigger, s.parameters - 1), rng));
      layer.anyStateTransitions.push_back(std::move(t));
    }
    c->layers.push_back(std::move(layer));
  }
  return c;
}

// The returned pointers own nothing and are usable only while the spawned objects live.
std::vector<Animator*> SpawnCrowd(World& world, const AnimatorControllerPtr& controller, int count) {
  std::vector<Animator*> out;
  for (int i = 0; i < count; ++i) {
    auto* go = world.CreateGameObject(fmt::format("Crowd{}", i));
    go->AddComponent<SpriteRenderer>();
    go->AddComponent<CrowdReceiver>();
    auto* a = go->AddComponent<Animator>();
    a->SetController(controller);
    out.push_back(a);
  }
  return out;
}

// Each animator must already have its controller, with at least one parameter if `writes` is above
// zero. Draws are independent, so one parameter may be written several times in a call and the
// last value stands.
void DriveCrowd(const std::vector<Animator*>& crowd, Rng& rng, int writes) {
  for (Animator* a : crowd) {
    const auto& params = a->runtimeAnimatorController()->parameters;
    for (int w = 0; w < writes; ++w) {
      const auto& p = params[rng.Range(0, int(params.size()))];
      switch (p.type) {
        case AnimatorControllerParameterType::Float: a->SetFloat(p.nameHash, rng.Value()); break;
        case AnimatorControllerParameterType::Int: a->SetInteger(p.nameHash, rng.Range(0, 4)); break;
        case AnimatorControllerParameterType::Bool: a->SetBool(p.nameHash, rng.Range(0, 2) == 1); break;
        case AnimatorControllerParameterType::Trigger:
          // Only one draw in eight fires the trigger, so triggers are set far less often than
          // other kinds are written.
          if (rng.Range(0, 8) == 0) a->SetTrigger(p.nameHash);
          break;
      }
    }
  }
}

}  // namespace Engine::Testing
