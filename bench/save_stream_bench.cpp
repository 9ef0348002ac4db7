// Writes and reads a save of 10,000 keys; bytes/s is the MB/s of each direction.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"

using namespace Engine::Nrbf;

namespace {
// A save shaped like the game's: stats numbers, flags, texts, unlock maps and records.
Value BigSave(int keys) {
  Value d = Value::Dictionary();
  for (int i = 0; i < keys; ++i) {
    std::string key = "STATS_entry_" + std::to_string(i);
    switch (i % 5) {
      case 0: d.Set(key, i); break;
      case 1: d.Set(key, static_cast<float>(i) * 0.5f); break;
      case 2: d.Set(key, "value text " + std::to_string(i)); break;
      case 3: {
        Value u = Value::Dictionary(ElementKind::Bool);
        u.Set("@Local", (i & 1) != 0);
        d.Set(key, u);
        break;
      }
      default: {
        Value r = Value::Record("Core.StageRecord");
        r.Set("BestTime", static_cast<float>(i));
        r.Set("HighestScore", i * 10);
        r.Set("spawn", Value::Vector3(1, 2, 3));
        d.Set(key, r);
      }
    }
  }
  return d;
}

void BM_SaveWrite(benchmark::State& state) {
  Value save = BigSave(10000);
  size_t bytes = 0;
  for (auto _ : state) {
    auto out = Write(save);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond);

void BM_SaveRead(benchmark::State& state) {
  auto stream = Write(BigSave(10000));
  for (auto _ : state) {
    auto r = Read(stream);
    if (!r) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_SaveRead)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
