/*
 * Lets a World fall out of scope and checks which systems can still be found at each moment of its
 * teardown. Probe systems log from their destructors and a component logs from its disable and
 * destroy callbacks, all into one shared log. Each scenario therefore clears the log before
 * building its world and compares it only after the scope has closed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderPipeline.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"

using namespace Engine;

namespace {
std::vector<std::string> g_log;

// Declared ahead because the look-up helper names the probes, while their destructor calls that
// helper.
template <int N>
class Probe;
// What a system or component sees of the world's systems as it goes.
std::string Seen(World& w) {
  std::string s;
  // A probe in its own destructor must already read as '-': the third one logs "AB--", not "ABC-".
  s += w.GetSystem<Probe<0>>() ? 'A' : '-';
  s += w.GetSystem<Probe<1>>() ? 'B' : '-';
  s += w.GetSystem<Probe<2>>() ? 'C' : '-';
  s += w.GetSystem<RenderPipeline>() ? 'P' : '-';
  return s;
}

template <int N>
class Probe : public WorldSystem {
 public:
  explicit Probe(World& w) : w_(w) {}
  ~Probe() override { g_log.push_back(std::string(1, char('A' + N)) + " sees " + Seen(w_)); }

 private:
  World& w_;
};

class Leaver : public Component {
 public:
  void OnDisable() override { g_log.push_back("disable sees " + Seen(*world())); }
  void OnDestroy() override { g_log.push_back("destroy sees " + Seen(*world())); }
};
}  // namespace

TEST(WorldTeardown, ObjectsGoFirstThenSystemsNewestFirstEachSeeingOnlyTheLiving) {
  g_log.clear();
  {
    World w;
    w.AddSystem<Probe<0>>(w);
    w.AddSystem<Probe<1>>(w);
    w.AddSystem<Probe<2>>(w);
    w.CreateGameObject("leaver")->AddComponent<Leaver>();
  }
  // No render pipeline was made: each probe's look-up for it walks the remaining systems.
  EXPECT_EQ(g_log, (std::vector<std::string>{"disable sees ABC-", "destroy sees ABC-", "C sees AB--",
                                             "B sees A---", "A sees ----"}));
}

TEST(WorldTeardown, TheCanvasSystemLeavesItsPipelineCleanly) {
  for (bool pipelineEarly : {true, false}) {
    SCOPED_TRACE(pipelineEarly ? "pipeline made before the probe" : "pipeline made with the canvas system");
    g_log.clear();
    {
      World w;
      if (pipelineEarly) RenderPipeline::Of(w);
      w.AddSystem<Probe<0>>(w);
      w.CreateGameObject("Canvas")->AddComponent<Canvas>();
      CanvasSystem::Of(w);
      w.Step();
    }
    // Newest goes first, so a pipeline older than the probe outlives it and shows as P; one made
    // later is already gone.
    EXPECT_EQ(g_log, std::vector<std::string>{pipelineEarly ? "A sees ---P" : "A sees ----"});
  }
}
