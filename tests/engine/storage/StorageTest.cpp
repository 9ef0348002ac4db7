// Data folder resolution, crash-safe whole-file writes and the preferences store.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <csignal>
#include <sys/wait.h>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SafeFile.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
// Gives each test its own folder, named after the process and the test, so that parallel runs do
// not collide and FilesInDir can count exactly what the test left behind.
class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("brawler-storage-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run with the same process id may have left, as stray files would
    // spoil the file counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Log::Clear();
  }
  void TearDown() override {
    // The simulated fault and the folder override are set through static calls and outlive the
    // fixture, so they are cleared here. TearDown also runs after a failed ASSERT.
    SafeFile::SimulateFault(SafeFile::Fault::None);
    DataFolder::SetOverride({});
    fs::remove_all(dir_);
  }
  std::string File(const char* name) const { return (dir_ / name).string(); }
  // Counts direct entries, folders included. A leftover temporary file shows up as one more than
  // expected.
  size_t FilesInDir() const {
    size_t n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir_)) ++n;
    return n;
  }
  fs::path dir_;
};

// Sets a variable, or unsets it for a null value, and puts the former state back on destruction.
// Guards on the same variable must end in reverse order of creation, which scoping ensures.
struct EnvGuard {
  std::string name;
  // Without a value the variable did not exist before, which is not the same as being set to empty
  // text; the destructor then unsets it.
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
// Root reads any file; while this lives, file access is checked as another user, so a
// file without read permission really cannot be opened.
struct AsOtherUser {
  int old;
  // Just root, with effective id 0, changes its identity here; another user passes its own
  // effective id and keeps its usual access. The call returns the previous id, which the
  // destructor needs to switch back.
  AsOtherUser() : old(::setfsuid(::geteuid() == 0 ? 65534 : ::geteuid())) {}
  ~AsOtherUser() { ::setfsuid(static_cast<uid_t>(old)); }
};
}  // namespace

TEST_F(StorageTest, DataFolderFollowsOverrideThenXdgThenHome) {
  {
    EnvGuard xdg("XDG_DATA_HOME", (dir_ / "xdg").c_str());
    EXPECT_EQ(DataFolder::Path(), (dir_ / "xdg" / "brawler").string());
    EXPECT_TRUE(fs::is_directory(dir_ / "xdg" / "brawler"));  // created on first use
    // The trailing slash must not lead to a doubled separator in the paths built from the
    // override.
    DataFolder::SetOverride((dir_ / "custom/").string());
    EXPECT_EQ(DataFolder::PathOf("data.sav"), (dir_ / "custom" / "data.sav").string());
    EXPECT_TRUE(fs::is_directory(dir_ / "custom"));
    DataFolder::SetOverride({});
  }
  EnvGuard noXdg("XDG_DATA_HOME", nullptr);
  EnvGuard home("HOME", dir_.c_str());
  EXPECT_EQ(DataFolder::DefaultPath(), (dir_ / ".local/share/brawler").string());
  // A relative XDG value is ignored and the HOME rule applies again. This guard is destroyed
  // before noXdg, so the variable is first unset again and then restored to its original state.
  EnvGuard relative("XDG_DATA_HOME", "relative/path");
  EXPECT_EQ(DataFolder::DefaultPath(), (dir_ / ".local/share/brawler").string());
}

TEST_F(StorageTest, WriteReplacesWholeFileAndLeavesNoTemporary) {
  const std::string path = File("data.sav");
  ASSERT_TRUE(SafeFile::WriteAll(path, std::string_view("first version, long text")));
  // The new text is shorter on purpose: overwriting in place without cutting the file would leave
  // "secondversion, long text".
  ASSERT_TRUE(SafeFile::WriteAll(path, std::string_view("second")));
  EXPECT_EQ(SafeFile::ReadText(path), "second");
  // Writing nothing is a valid write that leaves an empty file, unlike the missing file below, for
  // which ReadAll gives no value.
  ASSERT_TRUE(SafeFile::WriteAll(path, std::string_view()));
  EXPECT_EQ(SafeFile::ReadText(path), "");
  EXPECT_EQ(FilesInDir(), 1u);
  EXPECT_FALSE(SafeFile::ReadAll(File("missing")));
}

TEST_F(StorageTest, FailedWriteAtAnyStageKeepsTheOldFile) {
  const std::string path = File("data.sav");
  ASSERT_TRUE(SafeFile::WriteAll(path, std::string_view("old save")));
  // Each round breaks the write at another stage. The log is cleared first, so the error must come
  // from this round, and a count of 1 shows that the temporary file was removed as well.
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
  // Parent folders are not created by a write; it fails and logs the path it could not use.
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
    // These two bytes are not valid UTF-8, which JSON text requires. The test asks that Save still
    // succeeds and does not check what is read back.
    p.SetString("bad", std::string("\xff\xfe", 2));
    ASSERT_TRUE(p.Save());
    // Set after the save, so it lives in memory alone; its absence below shows that destroying the
    // store does not write it.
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
  // The unnamed stream is closed at the end of this statement, so the text is on disk before
  // Preferences opens the file.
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
  // A fresh store reads the file itself: 1 is the last complete save, while p still holds 2 in
  // memory.
  EXPECT_EQ(Preferences(path).GetInt("x"), 1);
}

TEST_F(StorageTest, ReadFailuresAreResultsWithTheirReason) {
  fs::create_directories(dir_ / "folder");
  std::ofstream(File("locked")) << "secret";
  fs::permissions(File("locked"), fs::perms::none);
  std::ofstream(File("fine")) << "ok";
  // Missing and Unreadable are kept apart because the preferences store treats them differently:
  // it may create a missing file, but blocks writes to one it could not read.
  struct Case {
    std::string path;
    FileRead::Status status;
    const char* reason;
  } cases[] = {
      {File("fine"), FileRead::Status::Ok, ""},
      {File("missing"), FileRead::Status::Missing, "No such file"},
      {File("no/such/folder/x"), FileRead::Status::Missing, "No such file"},
      {File("folder"), FileRead::Status::Unreadable, "Is a directory"},
      {File("locked"), FileRead::Status::Unreadable, "Permission denied"},
      // Reading a process's memory from its start is a real I/O error.
      {"/proc/self/mem", FileRead::Status::Unreadable, "Input/output error"},
  };
  for (auto& c : cases) {
    // Optional, so that the identity changes for the locked row alone and changes back at the end
    // of that round.
    std::optional<AsOtherUser> other;
    if (c.path == File("locked")) other.emplace();
    FileRead r = SafeFile::Read(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_NE(r.reason.find(c.reason), std::string::npos) << c.path << ": " << r.reason;
    EXPECT_EQ(SafeFile::ReadAll(c.path).has_value(), c.status == FileRead::Status::Ok) << c.path;
  }
  EXPECT_EQ(SafeFile::ReadText(File("fine")), "ok");
}

TEST_F(StorageTest, KeptCopiesMoveUpAndStopAtTheBound) {
  const std::string path = File("data.sav");
  std::string error;
  // Two more copies than the bound. With a bound of 3, for example, "damaged 0" to "damaged 4" are
  // written; 4 ends at the plain name, 3 at ".1" and 2 at ".2", and 0 and 1 are gone.
  for (int i = 0; i < SafeFile::kKeptCopies + 2; ++i) {
    auto kept = SafeFile::KeepAside(path, ".unreadable", "damaged " + std::to_string(i), error);
    ASSERT_TRUE(kept) << error;
    EXPECT_EQ(*kept, path + ".unreadable");
  }
  // Newest at the plain name, then older ones by number; the two oldest were dropped.
  const int last = SafeFile::kKeptCopies + 1;
  EXPECT_EQ(SafeFile::ReadText(path + ".unreadable"), "damaged " + std::to_string(last));
  // Numbers stop one short of the bound because the plain name takes one of the places.
  for (int n = 1; n < SafeFile::kKeptCopies; ++n)
    EXPECT_EQ(SafeFile::ReadText(path + ".unreadable." + std::to_string(n)), "damaged " + std::to_string(last - n));
  EXPECT_EQ(FilesInDir(), static_cast<size_t>(SafeFile::kKeptCopies));
}

TEST_F(StorageTest, DamagedPreferencesAreKeptAsideEachTime) {
  const std::string path = File("prefs.json");
  // The first text is not JSON at all; the second is valid JSON but an array, which the store also
  // counts as damage.
  for (const char* damaged : {"{ first damage", "[\"second damage\"]"}) {
    std::ofstream(path) << damaged;
    Log::Clear();
    Preferences p(path);
    EXPECT_EQ(p.loadState(), Preferences::LoadState::Damaged);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "is damaged")) << damaged;
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "kept as " + path + ".unreadable")) << damaged;
    EXPECT_EQ(SafeFile::ReadText(path + ".unreadable"), damaged);
    // Damage does not block writing, since the bad text has already been kept aside. The second
    // round then damages the file again and moves the first copy up to ".1".
    ASSERT_TRUE(p.Save());
  }
  EXPECT_EQ(SafeFile::ReadText(path + ".unreadable.1"), "{ first damage");
}

TEST_F(StorageTest, PreferencesThatCannotBeReadAreNeverWrittenOver) {
  // A folder where the file should be, and a file without read permission.
  fs::create_directories(dir_ / "folder.json");
  const std::string locked = File("locked.json");
  std::ofstream(locked) << R"({"SaveData": {"s": "progress"}})";
  // Write permission stays, so the store's own block is what must protect the file, not its mode.
  fs::permissions(locked, fs::perms::owner_write);
  for (const std::string& path : {File("folder.json"), locked}) {
    Log::Clear();
    // Optional, so the store outlives the change of user: the load runs without read access, while
    // the saves below run with normal rights and fail because of the block.
    std::optional<Preferences> p;
    {
      AsOtherUser other;
      p.emplace(path);
    }
    EXPECT_EQ(p->loadState(), Preferences::LoadState::Unreadable) << path;
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "cannot be read")) << path;
    EXPECT_TRUE(p->WritesBlocked());
    p->SetString("SaveData", "fresh");
    EXPECT_FALSE(p->Save());
    EXPECT_FALSE(p->Save());
    // Two refused saves give one message, so repeated saving does not flood the log.
    EXPECT_EQ(Log::Count("Preferences not written to"), 1u) << path;
  }
  EXPECT_TRUE(fs::is_directory(dir_ / "folder.json"));
  // With read access back, the original "progress" is found, not the "fresh" value that was set in
  // memory.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Preferences(locked).GetString("SaveData"), "progress");
}

TEST_F(StorageTest, PreferencesRemoveTemporariesOfAnInterruptedWrite) {
  const std::string path = File("prefs.json");
  Preferences first(path);
  first.SetInt("x", 1);
  ASSERT_TRUE(first.Save());
  // A writer killed between creating its temporary file and renaming it over the store.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child works on its own copy of memory, so neither the fault nor x = 2 reaches the parent.
  // Save is expected to end in SIGKILL; if it returned, _exit would end the child normally and the
  // signal check below would fail.
  if (child == 0) {
    SafeFile::SimulateFault(SafeFile::Fault::Crash);
    first.SetInt("x", 2);
    (void)first.Save();
    ::_exit(0);
  }
  int status = 0;
  // Waiting for the child makes sure its files are final before they are counted.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_EQ(FilesInDir(), 2u) << "the killed writer left its temporary file";
  // The next start removes it and finds the last complete store.
  Preferences next(path);
  EXPECT_EQ(next.GetInt("x"), 1);
  EXPECT_EQ(FilesInDir(), 1u);
  // Files that only look alike stay.
  std::ofstream(File("prefs.json.tmp")) << "x";
  std::ofstream(File("prefs.json.tmpABCDEFG")) << "x";
  Preferences again(path);
  // The store itself and the two look-alikes make three; a loose match on ".tmp" would have
  // removed some of them.
  EXPECT_EQ(FilesInDir(), 3u);
}
