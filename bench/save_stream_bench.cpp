// Writes and reads a save of 10,000 keys; bytes/s is the MB/s of each direction. The frame
// bench times the one frame of a running game that writes that save to disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "engine/storage/DataFolder.h"
#include "engine/testing/TestWorld.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"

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
    auto out = Write(save, SurrogateSelectorCreator::Create());
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["stream_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond);

void BM_SaveRead(benchmark::State& state) {
  auto stream = Write(BigSave(10000), SurrogateSelectorCreator::Create());
  for (auto _ : state) {
    auto r = Read(stream, SurrogateSelectorCreator::Create());
    if (!r) state.SkipWithError(r.error.c_str());
    benchmark::DoNotOptimize(r.value);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * stream.size()));
  state.counters["stream_bytes"] = static_cast<double>(stream.size());
}
BENCHMARK(BM_SaveRead)->Unit(benchmark::kMillisecond);

// The frame after a save request serialises the store and hands the bytes to the writer thread;
// its wall time is what a player's frame loses (the disk write and flush are not in it).
void BM_SaveFrame(benchmark::State& state) {
  auto dir = std::filesystem::temp_directory_path() / ("brawler-save-frame-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Engine::DataFolder::SetOverride(dir.string());
  {
    Engine::Testing::TestWorld tw;
    Porting::GameServices::Init(tw.world(), Porting::PlatformKind::PC);
    auto& save = *Porting::GameServices::SaveManager;
    Value big = BigSave(10000);
    for (size_t i = 0; i < big.Count(); ++i) save.Set(big.KeyAt(i), big.ValueAt(i), false);
    int tick = 0;
    for (auto _ : state) {
      save.Set("tick", ++tick, true);
      auto start = std::chrono::steady_clock::now();
      tw.Step();  // the store is serialised in this frame
      auto end = std::chrono::steady_clock::now();
      state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    Porting::GameServices::Shutdown();
  }
  Engine::DataFolder::SetOverride("");
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
