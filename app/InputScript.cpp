#include "InputScript.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/input/InputDevice.h"
#include "engine/input/ScriptedInput.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/Json.h"
#include "engine/scene/World.h"
#include "game/ai/ICharacterRoster.h"
#include "game/character/Controller.h"
#include "game/character/InputController.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"

namespace {
using Devices = std::vector<Engine::InputDevice*>;

void SetOn(Engine::ScriptedInput& in, const Devices& plugged, const InputScript::Step& s, float value) {
  for (size_t i = 0; i < plugged.size(); ++i)
    if (s.device < 0 || static_cast<size_t>(s.device) == i) in.Set(plugged[i], s.control, value);
}

// Plays the phases one after another, looking at the log once a frame.
struct PhaseRunner {
  std::vector<InputScript::Phase> phases;
  Devices plugged;
  Engine::World* world = nullptr;
  size_t phase = 0;
  unsigned long long start = 0;  // the frame the phase began on
  size_t seen = 0;          // log entries looked at so far
  std::string lastSeen;     // the text of the last of them, to find the place again after trimming
  std::vector<std::pair<unsigned long long, const InputScript::Step*>> releases;
  bool fighting = false;  // the phase's fight holds the controls (an enemy lives)
  // Per device: the frame its strike is let go, where its hero last stood and since when, and
  // until when it steps aside across the stage to get out of a crowd.
  std::vector<unsigned long long> attackUntil;
  std::vector<Engine::Vector3> stoodAt;
  std::vector<unsigned long long> stoodSince;
  std::vector<unsigned long long> asideUntil;

  // The hero a device plays, or none before it has joined.
  Core::Character::Unit* HeroOf(const std::vector<Core::Character::Unit*>& players, Engine::InputDevice* d) const {
    for (Core::Character::Unit* u : players) {
      Core::Character::Controller* c = u ? u->MyController() : nullptr;
      Core::Character::InputController* ic = c ? c->PlayerController() : nullptr;
      if (!ic) continue;
      for (Engine::InputDevice* own : ic->Devices())
        if (own == d) return u;
    }
    return nullptr;
  }

  void LetGoFight(Engine::ScriptedInput& in, const InputScript::Fight& f) {
    for (Engine::InputDevice* d : plugged)
      for (const char* c : {"dpad/left", "dpad/right", "dpad/up", "dpad/down"}) in.Set(d, c, 0);
    for (Engine::InputDevice* d : plugged) in.Set(d, f.attack, 0);
    attackUntil.assign(plugged.size(), 0);
    stoodAt.assign(plugged.size(), {});
    stoodSince.assign(plugged.size(), 0);
    asideUntil.assign(plugged.size(), 0);
  }

  std::vector<Core::Character::Unit*> LivingEnemies() const {
    std::vector<Core::Character::Unit*> out;
    if (auto* roster = world->services().Get<Core::AI::ICharacterRoster>())
      for (Core::Character::Unit* e : roster->Enemies())
        if (e) out.push_back(e);
    return out;
  }

  // Steers each hero to the nearest of `enemies` and strikes it.
  void Fight(Engine::ScriptedInput& in, const InputScript::Fight& f, const std::vector<Core::Character::Unit*>& enemies,
             unsigned long long frame, long long t) {
    auto* roster = world->services().Get<Core::AI::ICharacterRoster>();
    const auto players = roster->Players();
    attackUntil.resize(plugged.size(), 0);
    stoodAt.resize(plugged.size());
    stoodSince.resize(plugged.size(), 0);
    asideUntil.resize(plugged.size(), 0);
    for (size_t i = 0; i < plugged.size(); ++i) {
      Engine::InputDevice* d = plugged[i];
      Core::Character::Unit* hero = HeroOf(players, d);
      if (!hero || hero->IsDead) continue;
      const Engine::Vector3 h = hero->UnitPosition();
      Core::Character::Unit* target = nullptr;
      float best = 0;
      for (Core::Character::Unit* e : enemies) {
        const Engine::Vector3 p = e->UnitPosition();
        const float dist = (p.x - h.x) * (p.x - h.x) + (p.z - h.z) * (p.z - h.z);
        if (!target || dist < best) {
          target = e;
          best = dist;
        }
      }
      const Engine::Vector3 e = target->UnitPosition();
      const float dx = e.x - h.x;
      const float dz = e.z - h.z;
      const float side = dx >= 0 ? 1.f : -1.f;
      // Stand beside it on the side the hero is on, on its line.
      const float wantX = e.x - side * f.reach * 0.7f;
      int mx = std::abs(wantX - h.x) > f.reach * 0.25f ? (wantX > h.x ? 1 : -1) : 0;
      const int mz = std::abs(dz) > f.depth * 0.5f ? (dz > 0 ? 1 : -1) : 0;
      const bool inRange = std::abs(dx) <= f.reach && std::abs(dz) <= f.depth;
      Core::Character::UnitCombat* combat = hero->MyCombat();
      const bool facing = combat && combat->VisualDirectionX() * side > 0;
      if (inRange && !facing) mx = side > 0 ? 1 : -1;
      int mzOut = mz;
      // Walking but held in place (heroes and enemies in a knot): step across the stage a while.
      const float moved = std::abs(h.x - stoodAt[i].x) + std::abs(h.z - stoodAt[i].z);
      if (moved > 0.05f || (mx == 0 && mz == 0)) {
        stoodAt[i] = h;
        stoodSince[i] = frame;
      } else if (frame - stoodSince[i] > 30) {
        asideUntil[i] = frame + 20;
        stoodSince[i] = frame;
      }
      if (frame < asideUntil[i]) mzOut = (i + frame / 120) % 2 == 0 ? 1 : -1;
      in.Set(d, "dpad/right", mx > 0 ? 1.f : 0.f);
      in.Set(d, "dpad/left", mx < 0 ? 1.f : 0.f);
      in.Set(d, "dpad/up", mzOut > 0 ? 1.f : 0.f);
      in.Set(d, "dpad/down", mzOut < 0 ? 1.f : 0.f);
      if (attackUntil[i] != 0 && frame >= attackUntil[i]) {
        in.Set(d, f.attack, 0);
        attackUntil[i] = 0;
      }
      // Not facing it, it still strikes: a hero holding an enemy throws it or knees it so.
      if (inRange && attackUntil[i] == 0 && t % f.every == 0) {
        in.Set(d, f.attack, 1);
        attackUntil[i] = frame + static_cast<unsigned long long>(std::max(1LL, f.hold));
      }
    }
  }

  // Whether the log said `text` since the last look; the lines after it are left for the next
  // phase. The log keeps a bounded count of lines and drops the older half when full, so the
  // place reached is found again by its text.
  bool Said(const std::string& text) {
    const auto& entries = Engine::Log::Entries();
    size_t from = seen;
    if (from > entries.size() || (from > 0 && entries[from - 1].text != lastSeen)) {
      from = 0;
      for (size_t i = std::min(seen, entries.size()); i > 0; --i)
        if (entries[i - 1].text == lastSeen) {
          from = i;
          break;
        }
    }
    size_t i = from;
    while (i < entries.size() && entries[i].text.find(text) == std::string::npos) ++i;
    SeenUpTo(std::min(i + 1, entries.size()));
    return i < entries.size();
  }
  void SeenUpTo(size_t count) {
    const auto& entries = Engine::Log::Entries();
    seen = count;
    lastSeen = count > 0 ? entries[count - 1].text : std::string();
  }

  // False once the last phase has ended.
  bool Tick(Engine::ScriptedInput& in) {
    const unsigned long long frame = world->time().frameCount;
    if (frame < start) return true;
    const InputScript::Phase& p = phases[phase];
    const long long t = static_cast<long long>(frame - start);
    const bool said = !p.untilLog.empty() && Said(p.untilLog);
    if (said || (p.frames >= 0 && t >= p.frames)) {
      if (!said) SeenUpTo(Engine::Log::Entries().size());
      for (const InputScript::Step& s : p.steps) SetOn(in, plugged, s, 0);
      if (!p.fight.attack.empty()) LetGoFight(in, p.fight);
      releases.clear();
      fighting = false;
      start = frame + 1;
      return ++phase < phases.size();
    }
    for (auto it = releases.begin(); it != releases.end();)
      if (it->first <= frame) {
        SetOn(in, plugged, *it->second, 0);
        it = releases.erase(it);
      } else {
        ++it;
      }
    if (!p.fight.attack.empty()) {
      const std::vector<Core::Character::Unit*> enemies = LivingEnemies();
      // Hand the controls over whole, so neither side leaves a direction held.
      if (!enemies.empty() && !fighting) {
        for (const InputScript::Step& s : p.steps) SetOn(in, plugged, s, 0);
        releases.clear();
      } else if (enemies.empty() && fighting) {
        LetGoFight(in, p.fight);
      }
      fighting = !enemies.empty();
      if (fighting) {
        Fight(in, p.fight, enemies, frame, t);
        return true;
      }
    }
    const long long at = p.cycle > 0 ? t % p.cycle : t;
    for (const InputScript::Step& s : p.steps) {
      const bool due = at == s.frame || (s.every > 0 && at > s.frame && (at - s.frame) % s.every == 0 &&
                                         (s.until < 0 || at <= s.until));
      if (!due) continue;
      SetOn(in, plugged, s, s.value);
      if (s.hold > 0) releases.emplace_back(frame + static_cast<unsigned long long>(s.hold), &s);
    }
    return true;
  }
};

void Run(const std::shared_ptr<PhaseRunner>& runner, Engine::ScriptedInput& in) {
  if (runner->Tick(in)) in.After(0, [runner](Engine::ScriptedInput& next) { Run(runner, next); });
}
}  // namespace

bool InputScript::Load(const std::string& path, InputScript& out, std::string& error) {
  InputScript script;
  const size_t errors = Engine::Serialization::ReadFile(
      path, path, [&](Engine::FieldVisitor& v) { Engine::Visit(v, script); });
  for (const std::string& d : script.devices)
    if (d != "gamepad" && d != "keyboard") {
      error = "--input-script " + path + ": a device is \"gamepad\" or \"keyboard\", not \"" + d + "\"";
      return false;
    }
  auto badStep = [&](const Step& s) {
    return s.device < -1 || s.device >= static_cast<int>(script.devices.size()) || s.control.empty() || s.frame < 0 ||
           s.every < 0 || s.hold < 0;
  };
  bool bad = std::any_of(script.steps.begin(), script.steps.end(), badStep);
  for (const Phase& p : script.phases) bad = bad || std::any_of(p.steps.begin(), p.steps.end(), badStep);
  if (bad) {
    error = "--input-script " + path + ": a step names a device of the file, a control and frames from 0";
    return false;
  }
  for (const Phase& p : script.phases)
    if (!p.fight.attack.empty() && (p.fight.reach <= 0 || p.fight.depth <= 0 || p.fight.every <= 0 || p.fight.hold < 0)) {
      error = "--input-script " + path + ": a fight strikes from a \"reach\" and \"depth\" above 0, \"every\" 1 or more "
              "frames";
      return false;
    }
  for (const Phase& p : script.phases)
    if ((p.untilLog.empty() && p.frames < 0) || p.cycle < 0) {
      error = "--input-script " + path + ": a phase ends on an \"untilLog\" text or after \"frames\", and its "
              "\"cycle\" is 0 or more frames";
      return false;
    }
  if (errors > 0) {
    error = "--input-script " + path + " could not be read (see the error above)";
    return false;
  }
  out = std::move(script);
  return true;
}

bool InputScript::Install(Engine::World& world, long long lastFrame, std::string& error) const {
  auto& input = Engine::ScriptedInput::Of(world);
  auto plugged = std::make_shared<std::vector<Engine::InputDevice*>>();
  for (const std::string& d : devices)
    plugged->push_back(d == "gamepad" ? static_cast<Engine::InputDevice*>(input.AddGamepad())
                                      : static_cast<Engine::InputDevice*>(input.AddKeyboard()));
  // A misspelt control would be dropped without a word and the run would play something else.
  std::vector<const Step*> all;
  for (const Step& s : steps) all.push_back(&s);
  for (const Phase& p : phases)
    for (const Step& s : p.steps) all.push_back(&s);
  std::vector<Step> strikes;  // a fight's control, checked as a step is
  for (const Phase& p : phases)
    if (!p.fight.attack.empty()) strikes.push_back(Step{.control = p.fight.attack});
  for (const Step& s : strikes) all.push_back(&s);
  for (const Step* s : all)
    for (size_t i = 0; i < plugged->size(); ++i)
      if ((s->device < 0 || static_cast<size_t>(s->device) == i) && !(*plugged)[i]->GetControl(s->control)) {
        error = "--input-script: a " + devices[i] + " has no control \"" + s->control + "\" (step at frame " +
                std::to_string(s->frame) + ")";
        return false;
      }
  if (!phases.empty()) {
    auto runner = std::make_shared<PhaseRunner>();
    runner->phases = phases;
    runner->plugged = *plugged;
    runner->world = &world;
    runner->start = world.time().frameCount;
    runner->SeenUpTo(Engine::Log::Entries().size());
    input.At(0, [runner](Engine::ScriptedInput& in) { Run(runner, in); });
  }
  for (const Step& s : steps) {
    const long long end = s.every > 0 ? (s.until >= 0 ? std::min(s.until, lastFrame) : lastFrame) : s.frame;
    for (long long f = s.frame; f <= end; f += s.every > 0 ? s.every : end + 1) {
      auto set = [plugged, s](float value) {
        return [plugged, s, value](Engine::ScriptedInput& in) { SetOn(in, *plugged, s, value); };
      };
      input.At(static_cast<unsigned long long>(f), set(s.value));
      if (s.hold > 0) input.At(static_cast<unsigned long long>(f + s.hold), set(0));
    }
  }
  return true;
}
