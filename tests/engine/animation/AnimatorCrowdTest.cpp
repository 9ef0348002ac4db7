/*
 * Checks that a crowd of animators is reproducible: two runs driven from the same seed must end in
 * the same states at the same times.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/testing/AnimationCrowd.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

// Runs a generated crowd for two seconds and returns every layer's state and time.
std::vector<float> RunCrowd(uint64_t seed, int* changedStates) {
  TestWorld tw;
  auto controller = BuildCrowdController({});
  auto crowd = SpawnCrowd(tw.world(), controller, 20);
  Rng rng(seed);
  for (int f = 0; f < 120; ++f) {
    DriveCrowd(crowd, rng);
    tw.Step();
  }
  std::vector<float> out;
  *changedStates = 0;
  for (auto* a : crowd)
    for (int l = 0; l < a->layerCount(); ++l) {
      // A layer that ended in a state other than the first in its list also adds one to
      // changedStates.
      auto info = a->GetCurrentAnimatorStateInfo(l);
      out.push_back(float(info.nameHash));
      out.push_back(info.normalizedTime);
      *changedStates += info.nameHash != controller->layers[l].states[0].nameHash;
    }
  return out;
}

TEST(AnimatorCrowd, SameInputGivesTheSameStates) {
  int changedA = 0, changedB = 0;
  auto a = RunCrowd(3, &changedA);
  auto b = RunCrowd(3, &changedB);
  // Compares the floats exactly, with no tolerance.
  EXPECT_EQ(a, b);
  EXPECT_GT(changedA, 20);  // the generated transitions really run
  // 20 animators with 3 layers and 2 values per layer make 120 floats.
  EXPECT_EQ(a.size(), 20u * 3u * 2u);
}

}  // namespace
