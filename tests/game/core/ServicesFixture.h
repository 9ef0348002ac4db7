#pragma once
// A headless run with the services object over a temporary data folder; a fresh run can be
// started over the same folder to check what the last one saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/storage/DataFolder.h"
#include "engine/storage/SafeFile.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Singleton.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/PlatformBackends.h"
#include "game/core/porting/SaveManager.h"

namespace CoreTesting {

/// Counts the writes a back-end starts.
template <class Base>
class CountingPlatform : public Base {
 public:
  using Base::Base;
  int* writes = nullptr;
  Engine::Routine Save() override {
    co_await Base::Save();
    if (writes) ++*writes;
  }
};

class ServicesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("brawler-core-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Engine::DataFolder::SetOverride(dir.string());
    Core::BaseSingleton::ResetRunState();
  }
  void TearDown() override {
    Engine::SafeFile::SimulateFault(Engine::SafeFile::Fault::None);
    Porting::GameServices::Shutdown();
    tw.reset();
    Engine::DataFolder::SetOverride("");
    std::filesystem::remove_all(dir);
  }
  /// Ends any earlier run and starts one on `kind`, counting its writes.
  Porting::SaveManager& StartRun(Porting::PlatformKind kind) {
    Porting::GameServices::Shutdown();
    tw.reset();
    tw = std::make_unique<Engine::Testing::TestWorld>();
    writes = 0;
    std::unique_ptr<Porting::PlatformBase> platform;
    if (kind == Porting::PlatformKind::Phone) {
      auto p = std::make_unique<CountingPlatform<Porting::AndroidPlatform>>();
      p->writes = &writes;
      platform = std::move(p);
    } else {
      auto p = std::make_unique<CountingPlatform<Porting::PCPlatform>>();
      p->writes = &writes;
      platform = std::move(p);
    }
    Porting::GameServices::Init(tw->world(), std::move(platform));
    return *Porting::GameServices::SaveManager;
  }
  std::string SavePath() const { return (dir / "data.sav").string(); }

  std::filesystem::path dir;
  std::unique_ptr<Engine::Testing::TestWorld> tw;
  int writes = 0;
};

}  // namespace CoreTesting
