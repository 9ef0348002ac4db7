// Data folder resolution, crash-safe whole-file writes and the preferences store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SafeFile.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("brawler-storage-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Log::Clear();
  }
  void TearDown() override {
    SafeFile::SimulateFault(SafeFile::Fault::None);
    DataFolder::SetOverride({});
    fs::remove_all(dir_);
  }
  std::string File(const char* name) const { return (dir_ / name).string(); }
  size_t FilesInDir() const {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++n;
    return n;
  }
  fs::path dir_;
};

struct EnvGuard {
  std::string name;
  std::optional<std::string> old;
  EnvGuard(std::string n, const char* value) : name(std::move(n)) {
    if (const char* o = std::getenv(name.c_str())) old = o;
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }
  ~EnvGuard() {
    if (old)
      ::setenv(name.c_str(), old->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
};
}  // namespace

TEST_F(StorageTest, DataFolderFollowsOverrideThenXdgThenHome) {
  {
    EnvGuard xdg("XDG_DATA_HOME", (dir_ / "xdg").c_str());
    EXPECT_EQ(DataFolder::Path(), (dir_ / "xdg" / "brawler").string());
    EXPECT_TRUE(fs::is_directory(dir_ / "xdg" / "brawler"));  // created on first use
    DataFolder::SetOverride((dir_ / "custom/").string());
    EXPECT_EQ(DataFolder::PathOf("data.sav"), (dir_ / "custom" / "data.sav").string());
    EXPECT_TRUE(fs::is_directory(dir_ / "custom"));
    DataFolder::SetOverride({});
  }
  EnvGuard noXdg("XDG_DATA_HOME", nullptr);
  EnvGuard home("HOME", dir_.c_str());
  EXPECT_EQ(DataFolder::DefaultPath(), (dir_ / ".local/share/brawler").string());
  EnvGuard relative("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(DataFolder::DefaultPath(), (dir_ / ".local/share/brawler").string());
}

TEST_F(StorageTest, WriteReplacesWholeFileAndLeavesNoTemporary) {
  const std::string path = File("data.sav");
  ASSERT_TRUE(SafeFile::WriteAll(path, std::string_view("first version, long text")));
  ASSERT_TRUE(SafeFile::WriteAll(path, std::string_view("second")));
  EXPECT_EQ(SafeFile::ReadText(path), "second");
  ASSERT_TRUE(SafeFile::WriteAll(path, std::string_view()));
  EXPECT_EQ(SafeFile::ReadText(path), "");
  EXPECT_EQ(FilesInDir(), 1u);
  EXPECT_FALSE(SafeFile::ReadAll(File("missing")));
}

TEST_F(StorageTest, FailedWriteAtAnyStageKeepsTheOldFile) {
  const std::string path = File("data.sav");
  ASSERT_TRUE(SafeFile::WriteAll(path, std::string_view("old save")));
  for (auto fault : {SafeFile::Fault::Open, SafeFile::Fault::Write, SafeFile::Fault::Flush, SafeFile::Fault::Rename}) {
    Log::Clear();
    SafeFile::SimulateFault(fault);
    EXPECT_FALSE(SafeFile::WriteAll(path, std::string_view("new save that never lands")));
    EXPECT_EQ(SafeFile::ReadText(path), "old save");
    EXPECT_EQ(FilesInDir(), 1u) << "temporary file left behind";
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "the old file is kept"));
  }
  SafeFile::SimulateFault(SafeFile::Fault::None);
  EXPECT_TRUE(SafeFile::WriteAll(path, std::string_view("new")));
  EXPECT_EQ(SafeFile::ReadText(path), "new");
}

TEST_F(StorageTest, WriteIntoMissingFolderFailsCleanly) {
  EXPECT_FALSE(SafeFile::WriteAll(File("no/such/folder/x"), std::string_view("x")));
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "no/such/folder/x"));
}

TEST_F(StorageTest, PreferencesKeepKindsAcrossReload) {
  const std::string path = File("prefs.json");
  {
    Preferences p(path);
    EXPECT_FALSE(p.HasKey("SaveData"));
    p.SetString("SaveData", "AAEAAAD/////");
    p.SetInt("count", -7);
    p.SetFloat("volume", 0.75f);
    p.SetString("bad", std::string("\xff\xfe", 2));
    ASSERT_TRUE(p.Save());
    p.SetInt("unsaved", 1);
  }
  Preferences p(path);
  EXPECT_EQ(p.GetString("SaveData"), "AAEAAAD/////");
  EXPECT_EQ(p.GetInt("count"), -7);
  EXPECT_FLOAT_EQ(p.GetFloat("volume"), 0.75f);
  EXPECT_FALSE(p.HasKey("unsaved"));
  // Reading a key with the wrong kind gives the default.
  EXPECT_EQ(p.GetInt("SaveData", 5), 5);
  EXPECT_EQ(p.GetString("count", "def"), "def");
  p.DeleteKey("count");
  EXPECT_FALSE(p.HasKey("count"));
  p.DeleteAll();
  EXPECT_FALSE(p.HasKey("volume"));
}

TEST_F(StorageTest, DamagedPreferencesFileStartsEmptyAndIsReplaced) {
  const std::string path = File("prefs.json");
  std::ofstream(path) << "{ not json";
  Preferences p(path);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "damaged"));
  EXPECT_FALSE(p.HasKey("x"));
  p.SetInt("x", 1);
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(Preferences(path).GetInt("x"), 1);
}

TEST_F(StorageTest, FailedPreferencesSaveKeepsPreviousFile) {
  const std::string path = File("prefs.json");
  Preferences p(path);
  p.SetInt("x", 1);
  ASSERT_TRUE(p.Save());
  p.SetInt("x", 2);
  SafeFile::SimulateFault(SafeFile::Fault::Flush);
  EXPECT_FALSE(p.Save());
  SafeFile::SimulateFault(SafeFile::Fault::None);
  EXPECT_EQ(Preferences(path).GetInt("x"), 1);
}
