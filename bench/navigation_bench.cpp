// Navigation queries on a stage-sized mesh (120 x 12 with crates): 1,000 nearest-point
// queries and 1,000 path queries per iteration.
#include <benchmark/benchmark.h>

#include "engine/core/Random.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshSurface.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"

namespace {

using namespace Engine;

struct StageMesh {
  Testing::TestWorld tw;
  std::vector<Vector3> points;
  // The stage must stand before BuildNavMesh runs, since the mesh is made from its floor layer.
  // The fixed seed gives both query benchmarks the same 2,000 points, spread over x 0 to 120 and z
  // -6 to 6.
  StageMesh() {
    Testing::BuildBrawlStage(tw.world(), 0, 0, 0);
    auto* surface = tw.Create("Navigation")->AddComponent<NavMeshSurface>();
    surface->settings.layerMask = 1 << Testing::kFloorLayer;
    surface->BuildNavMesh();
    Rng rng(3);
    for (int i = 0; i < 2000; ++i) points.push_back({rng.Range(0.f, 120.f), 0.5f, rng.Range(-6.f, 6.f)});
  }
};

void BM_NavNearestPoint1000(benchmark::State& state) {
  StageMesh m;
  int found = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      NavMeshHit hit;
      found += NavMesh::SamplePosition(m.points[i], hit, 3);
    }
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_NavNearestPoint1000)->Unit(benchmark::kMicrosecond);

void BM_NavPath1000(benchmark::State& state) {
  StageMesh m;
  int found = 0;
  NavMeshPath path;
  for (auto _ : state) {
    // Points 0 to 999 are the starts and 1000 to 1999 the ends, so query 5 runs from point 5 to
    // point 1005. A count above 1000 would read past the end of the list.
    for (int i = 0; i < 1000; ++i) found += NavMesh::CalculatePath(m.points[i], m.points[1000 + i], NavMesh::AllAreas, path);
  }
  benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_NavPath1000)->Unit(benchmark::kMicrosecond);

void BM_NavBuildStage(benchmark::State& state) {
  Testing::TestWorld tw;
  Testing::BuildBrawlStage(tw.world(), 0, 0, 0);
  auto* surface = tw.Create("Navigation")->AddComponent<NavMeshSurface>();
  surface->settings.layerMask = 1 << Testing::kFloorLayer;
  // The stage and surface are made once outside the loop, so each iteration times only a rebuild
  // on the same surface.
  for (auto _ : state) benchmark::DoNotOptimize(surface->BuildNavMesh());
}
BENCHMARK(BM_NavBuildStage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
