/*
 * Takes the save store through whole runs of the game on two back ends: the desktop keeps a file
 * at SavePath(), the phone keeps Base64 text under "SaveData" in the preferences file. StartRun
 * begins a new run, so a value is shown to be stored by reading it back after the next StartRun.
 * Set with true, Delete and Save mark a write as pending; a later step hands it to a writer
 * thread, and Flush waits for that thread. Tests that inspect the disk within the same run
 * therefore flush first. A simulated file fault stays on until it is set back to None.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/fsuid.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>

#include "engine/nrbf/Base64.h"
#include "engine/nrbf/Reader.h"
#include "engine/storage/Preferences.h"
#include "tests/game/core/ServicesFixture.h"

using Engine::Log;
using Engine::LogLevel;
using Porting::PlatformKind;

namespace {
const PlatformKind kBoth[] = {PlatformKind::PC, PlatformKind::Phone};
const char* Name(PlatformKind k) { return k == PlatformKind::PC ? "desktop" : "phone"; }

// Root reads any file; while this lives, file access is checked as another user, so a
// file without read permission really cannot be opened.
struct AsOtherUser {
  // The id in force before, put back by the destructor.
  int old;
  // setfsuid returns the previous id, which is what old keeps. Leaving id 0 also drops root's
  // right to bypass file permissions. When not run as root, the call sets the id already in use
  // and changes nothing. It affects the calling thread alone.
  AsOtherUser() : old(::setfsuid(::geteuid() == 0 ? 65534 : ::geteuid())) {}
  ~AsOtherUser() { ::setfsuid(static_cast<uid_t>(old)); }
};

std::string Bytes(const std::string& path) { return Engine::SafeFile::ReadText(path).value_or("<none>"); }
}  // namespace

class SaveStore : public CoreTesting::ServicesRun {};

TEST_F(SaveStore, FirstRunIsEmptyAndLogsAsEachBackEndDoes) {
  for (PlatformKind kind : kBoth) {
    Log::Clear();
    auto& save = StartRun(kind);
    EXPECT_EQ(save.data.Count(), 0u) << Name(kind);
    EXPECT_EQ(save.Get("bindings", ""), "") << Name(kind);
    EXPECT_EQ(save.Get("anything", 5), 5);
    // Finding nothing to load still counts as a finished load.
    EXPECT_TRUE(save.FullyLoaded());
    // The phone reports its missing preference as an error; the desktop's missing file is ordinary.
    EXPECT_EQ(Log::Contains(LogLevel::Error, "Save load failed"), kind == PlatformKind::Phone) << Name(kind);
    // The same field means two things: a file path on the desktop, and the name of the preference
    // on the phone.
    EXPECT_EQ(Porting::PlatformBase::filePath, kind == PlatformKind::PC ? SavePath() : "SaveData");
  }
}

TEST_F(SaveStore, RequestsOfOneFrameGiveOneWriteNextFrameAndRoundTripEveryStoredType) {
  for (PlatformKind kind : kBoth) {
    {
      // The inner scope ends this reference before the next StartRun replaces the store behind it.
      auto& save = StartRun(kind);
      save.Set("STATS_kills", 3, true);
      save.Set("STATS_time", 1.5f, true);
      save.Set("bindings", "{\"a\":1}", true);
      save.Set("ACHIEVEMENT_first", std::map<std::string, bool>{{"user", true}}, true);
      save.Set("INFOSTATS_DIFICULTY_0CHARACTER_", std::vector<std::string>{"Vava", "Zeziz"}, true);
      save.Set("spot", Engine::Vector3(1, 2, 3), true);
      save.Set("tint", Engine::Color(0.5f, 0.25f, 1, 1), true);
      save.Set("flag", true, true);
      EXPECT_TRUE(save.SavePending());
      EXPECT_EQ(writes, 0) << Name(kind);  // the write waits for the next frame
      tw->Step();
      EXPECT_EQ(writes, 1) << Name(kind);
      // With no new request, further steps must not write again.
      tw->Step(3);
      EXPECT_EQ(writes, 1) << Name(kind);
      EXPECT_FALSE(save.SavePending());
    }
    auto& again = StartRun(kind);
    EXPECT_EQ(again.Get("STATS_kills", 0), 3) << Name(kind);
    EXPECT_FLOAT_EQ(again.Get("STATS_time", 0.0f), 1.5f);
    EXPECT_EQ(again.Get<std::string>("bindings", ""), "{\"a\":1}");
    // The extra parentheses keep the comma inside the map's template arguments from splitting the
    // macro's arguments.
    EXPECT_EQ((again.Get("ACHIEVEMENT_first", std::map<std::string, bool>{})),
              (std::map<std::string, bool>{{"user", true}}));
    EXPECT_EQ(again.Get("INFOSTATS_DIFICULTY_0CHARACTER_", std::vector<std::string>{}),
              (std::vector<std::string>{"Vava", "Zeziz"}));
    EXPECT_EQ(again.Get("spot", Engine::Vector3()), Engine::Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(again.Get("tint", Engine::Color()).g, 0.25f);
    EXPECT_TRUE(again.Get("flag", false));
    // Keys come back in the order they were first stored.
    EXPECT_EQ(again.GetKeys("")[0], "STATS_kills");
    EXPECT_EQ(again.GetKeys("").back(), "flag");
  }
}

TEST_F(SaveStore, SaveFalseWaitsForALaterSaveAndDeleteAlwaysSchedules) {
  auto& save = StartRun(PlatformKind::PC);
  // With false the value goes into memory alone, so neither a write nor a file appears until Save
  // is called.
  save.Set("quiet", 7, false);
  tw->Step(3);
  EXPECT_EQ(writes, 0);
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  save.Save();
  tw->Step(2);
  EXPECT_EQ(writes, 1);
  // Deleting a key that is not there still schedules a write, which takes the count from 1 to 2.
  save.Delete("never-stored");
  tw->Step(2);
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(StartRun(PlatformKind::PC).Get("quiet", 0), 7);
  // StartRun in the line above made a new store, so it is fetched again rather than used through
  // the old reference.
  auto& next = *Porting::GameServices::SaveManager;
  next.DeleteAll();
  tw->Step(2);
  EXPECT_EQ(StartRun(PlatformKind::PC).data.Count(), 0u);
}

TEST_F(SaveStore, OneWriteHoldsTheStoreAsItIsWhenWritten) {
  auto& save = StartRun(PlatformKind::Phone);
  save.Set("a", 1, true);
  save.Set("b", 2, false);
  // Requests of one frame share one write of the store as it is at that moment.
  save.Set("c", 3, true);
  tw->Step(2);
  save.Flush();  // the file write runs off the main thread
  EXPECT_EQ(writes, 1);
  // Decodes the preference by hand, without the store, to see what the one write really contained.
  auto stored = Engine::Base64::Decode(Engine::Preferences(Engine::Preferences::DefaultFilePath()).GetString("SaveData"));
  ASSERT_TRUE(stored);
  auto read = Engine::Nrbf::Read(*stored, Engine::Nrbf::SurrogateSelectorCreator::Create());
  ASSERT_TRUE(read);
  // b was set without asking for a save, yet it is there, because a write takes the whole store
  // and not just the keys that asked for it.
  EXPECT_EQ(read.value->Keys(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(SaveStore, KeysByPrefixAndSuffixInStoreOrder) {
  auto& save = StartRun(PlatformKind::PC);
  for (const char* k : {"STATS_b", "ACHIEVEMENT_x", "STATS_a", "ab", "axb", "ba", "STATS"})
    save.Set(k, 1, false);
  // Store order, not alphabetical: STATS_b was set first. The bare key "STATS" lacks the
  // underscore and does not match.
  EXPECT_EQ(save.GetKeys("STATS_"), (std::vector<std::string>{"STATS_b", "STATS_a"}));
  // Both ends must match: "ab" and "axb" do, while "ba" starts with the wrong letter.
  EXPECT_EQ(save.GetKeys("a", "b"), (std::vector<std::string>{"ab", "axb"}));
  EXPECT_TRUE(save.Exists("ba"));
  save.Delete("ba");
  EXPECT_FALSE(save.Exists("ba"));
}

TEST_F(SaveStore, WrongTypeReadIsLoggedAndGivesTheDefault) {
  auto& save = StartRun(PlatformKind::PC);
  save.Set("STATS_kills", 4, false);
  Log::Clear();
  EXPECT_EQ(save.Get<std::string>("STATS_kills", "none"), "none");
  // The stored value is the int 4. Even int to float is not converted, so the default 2 comes back
  // and not 4.
  EXPECT_FLOAT_EQ(save.Get("STATS_kills", 2.0f), 2.0f);
  // One message for each of the two wrong reads.
  EXPECT_EQ(Log::Count("SaveManager: key \"STATS_kills\" holds"), 2u);
}

TEST_F(SaveStore, UnreadableSaveIsKeptBesideAndTheStoreStartsEmpty) {
  {
    std::ofstream(SavePath(), std::ios::binary) << "not a save at all";
  }
  Log::Clear();
  auto& pc = StartRun(PlatformKind::PC);
  EXPECT_EQ(pc.data.Count(), 0u);
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "could not be read"));
  // The damaged bytes must survive unchanged next to the save.
  auto kept = Engine::SafeFile::ReadText(SavePath() + ".unreadable");
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, "not a save at all");
  // With the old content kept aside, the store may write again, and doing so must not disturb the
  // kept copy.
  pc.Set("fresh", 1, true);
  tw->Step(2);
  EXPECT_EQ(StartRun(PlatformKind::PC).Get("fresh", 0), 1);
  EXPECT_TRUE(std::filesystem::exists(SavePath() + ".unreadable"));

  {
    Engine::Preferences prefs(Engine::Preferences::DefaultFilePath());
    prefs.SetString("SaveData", "@@not base64@@");
    ASSERT_TRUE(prefs.Save());
  }
  Log::Clear();
  auto& phone = StartRun(PlatformKind::Phone);
  EXPECT_EQ(phone.data.Count(), 0u);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "not valid Base64"));
  // On the phone the copy goes under a second key of the same preferences, not into a file of its
  // own.
  EXPECT_EQ(Engine::Preferences(Engine::Preferences::DefaultFilePath()).GetString("SaveData.unreadable"),
            "@@not base64@@");
  phone.Set("fresh", 2, true);
  tw->Step(2);
  EXPECT_EQ(StartRun(PlatformKind::Phone).Get("fresh", 0), 2);
}

TEST_F(SaveStore, FailedWriteIsLoggedAndTheNextRequestWritesAgain) {
  auto& save = StartRun(PlatformKind::PC);
  // A save is written to a temporary file and then renamed into place. Failing the rename
  // therefore leaves no file at SavePath().
  Engine::SafeFile::SimulateFault(Engine::SafeFile::Fault::Rename);
  save.Set("progress", 9, true);
  tw->Step(2);
  save.Flush();  // the file write runs off the main thread
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Save not written to"));
  EXPECT_FALSE(std::filesystem::exists(SavePath()));
  // The failed write costs nothing in memory, so the next Save can write the same value.
  EXPECT_EQ(save.Get("progress", 0), 9);
  Engine::SafeFile::SimulateFault(Engine::SafeFile::Fault::None);
  save.Save();
  tw->Step(2);
  EXPECT_EQ(StartRun(PlatformKind::PC).Get("progress", 0), 9);
}

TEST_F(SaveStore, VersionCheckWipesStoresWithoutASupportedVersionOnly) {
  auto& save = StartRun(PlatformKind::PC);
  save.Set("old", 1, false);
  // The store has no version yet, so it is wiped and stamped with 0. The second call finds that 0
  // and keeps everything.
  save.SaveVersionControl();
  EXPECT_FALSE(save.Exists("old"));
  // The default of -1 differs from the stamp, so reading 0 proves that the version was really
  // stored.
  EXPECT_EQ(save.Get("SaveVersion", -1), 0);
  save.Set("kept", 1, false);
  save.SaveVersionControl();
  EXPECT_TRUE(save.Exists("kept"));
  // A version that is present but not supported is treated like a missing one.
  save.Set("SaveVersion", -3, false);
  // The same check run as a routine. The key is gone with no step in between, so the wipe happens
  // as the routine starts.
  Porting::GameServices::Instance->StartRoutine(Porting::GameServices::Instance->SaveVersionControlRoutine());
  EXPECT_FALSE(save.Exists("kept"));
}

TEST_F(SaveStore, QuittingWritesAPendingSaveAtOnce) {
  for (PlatformKind kind : kBoth) {
    auto& save = StartRun(kind);
    save.Set("last", 5, true);
    // No step runs after Set, so the quit itself has to carry out the write that was waiting for
    // the next frame.
    tw->world().RequestQuit();
    EXPECT_FALSE(save.SavePending()) << Name(kind);
    EXPECT_EQ(StartRun(kind).Get("last", 0), 5) << Name(kind);
  }
}

TEST_F(SaveStore, ASaveThatCannotBeReadIsLeftUntouchedForTheRun) {
  namespace fs = std::filesystem;
  for (PlatformKind kind : kBoth) {
    const std::string path = kind == PlatformKind::PC ? SavePath() : Engine::Preferences::DefaultFilePath();
    // Two ways for a save to exist yet be unreadable: a folder standing in its place, and a file
    // without read permission.
    for (bool asFolder : {true, false}) {
      const std::string what = std::string(Name(kind)) + (asFolder ? ", a folder" : ", no read permission");
      {
        // A first run stores progress.
        auto& save = StartRun(kind);
        save.Set("progress", 7, true);
        tw->Step(2);
        // Ends the run first, so that no writer is still at work on the file when it is moved or
        // locked.
        Porting::GameServices::Shutdown();
      }
      const std::string stored = Bytes(path);
      if (asFolder) {
        fs::rename(path, path + ".aside");
        // The nested folder shows later that nothing under the path was cleared away.
        fs::create_directories(path + "/inside");
      } else {
        fs::permissions(path, fs::perms::owner_write);
      }
      Log::Clear();
      std::optional<AsOtherUser> other;
      // The other identity is needed just while StartRun loads. It is dropped right after, so the
      // writes below run with normal rights, and an unchanged file shows that the store itself
      // held back.
      if (!asFolder) other.emplace();
      auto& save = StartRun(kind);
      other.reset();
      EXPECT_EQ(save.data.Count(), 0u) << what;
      // An error on the phone, a plain message on the desktop.
      const LogLevel level = kind == PlatformKind::Phone ? LogLevel::Error : LogLevel::Info;
      EXPECT_TRUE(Log::Contains(level, asFolder ? "Is a directory" : "Permission denied")) << what;
      // An unreadable save must not be mistaken for a first run, since the store would then write
      // over it.
      EXPECT_FALSE(Log::Contains(LogLevel::Info, "missing")) << what;
      // Writes go nowhere and say so once.
      save.Set("fresh", 1, true);
      tw->Step(2);
      save.Set("fresh", 2, true);
      tw->Step(2);
      save.Flush();
      // Two write requests in separate frames, one message.
      EXPECT_EQ(Log::Count("not written"), 1u) << what;
      if (asFolder) {
        EXPECT_TRUE(fs::is_directory(path + "/inside")) << what;
        fs::remove_all(path);
        fs::rename(path + ".aside", path);
      } else {
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(Bytes(path), stored) << what;
      }
      // Put right, the next run has the progress back.
      EXPECT_EQ(StartRun(kind).Get("progress", 0), 7) << what;
    }
  }
}

TEST_F(SaveStore, ADamagedSaveThatCannotBeKeptAsideIsNotOverwritten) {
  std::ofstream(SavePath(), std::ios::binary) << "damaged save";
  // The fault is on during the load alone, so the copy cannot be made. It is cleared before the
  // write below, so the untouched file is the store's own decision and not another failed open.
  Engine::SafeFile::SimulateFault(Engine::SafeFile::Fault::Open);
  Log::Clear();
  auto& save = StartRun(PlatformKind::PC);
  Engine::SafeFile::SimulateFault(Engine::SafeFile::Fault::None);
  EXPECT_TRUE(Log::Contains(LogLevel::Info, "could not be kept aside"));
  // The log must not claim a copy that was not made.
  EXPECT_FALSE(Log::Contains("; kept as "));
  EXPECT_FALSE(std::filesystem::exists(SavePath() + ".unreadable"));
  save.Set("fresh", 1, true);
  tw->Step(2);
  save.Flush();
  EXPECT_EQ(Bytes(SavePath()), "damaged save");
  // The next run keeps it aside and may then write.
  auto& next = StartRun(PlatformKind::PC);
  EXPECT_EQ(Bytes(SavePath() + ".unreadable"), "damaged save");
  next.Set("fresh", 1, true);
  tw->Step(2);
  EXPECT_EQ(StartRun(PlatformKind::PC).Get("fresh", 0), 1);
}

TEST_F(SaveStore, ASecondDamagedSaveKeepsTheFirstKeptCopy) {
  for (PlatformKind kind : kBoth) {
    // The newest copy takes the plain name and the older one moves to a number: after the second
    // round ".unreadable" holds "second damage" and ".unreadable.1" holds "first damage".
    for (const char* damaged : {"first damage", "second damage"}) {
      if (kind == PlatformKind::PC) {
        std::ofstream(SavePath(), std::ios::binary) << damaged;
      } else {
        Engine::Preferences prefs(Engine::Preferences::DefaultFilePath());
        prefs.SetString("SaveData", damaged);
        ASSERT_TRUE(prefs.Save());
      }
      auto& save = StartRun(kind);
      EXPECT_EQ(save.data.Count(), 0u);
      save.Set("fresh", 1, true);
      tw->Step(2);
      // Stops this run before the next round puts damaged content where its save was.
      Porting::GameServices::Shutdown();
    }
    Porting::GameServices::Shutdown();
    if (kind == PlatformKind::PC) {
      EXPECT_EQ(Bytes(SavePath() + ".unreadable"), "second damage");
      EXPECT_EQ(Bytes(SavePath() + ".unreadable.1"), "first damage");
    } else {
      Engine::Preferences prefs(Engine::Preferences::DefaultFilePath());
      EXPECT_EQ(prefs.GetString("SaveData.unreadable"), "second damage");
      EXPECT_EQ(prefs.GetString("SaveData.unreadable.1"), "first damage");
    }
  }
}

TEST_F(SaveStore, PhoneKeepsADamagedPreferencesFileAsideAndSaysSo) {
  const std::string prefs = Engine::Preferences::DefaultFilePath();
  // JSON cut off in the middle of a string. Here the whole preferences file is damaged, not just
  // the value under "SaveData", so the file itself is kept aside.
  std::ofstream(prefs) << "{\"SaveData\": {\"s\": \"AAEAAAD";
  Log::Clear();
  auto& save = StartRun(PlatformKind::Phone);
  EXPECT_EQ(save.data.Count(), 0u);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "is damaged"));
  // The damage must not also be reported as an empty save.
  EXPECT_FALSE(Log::Contains("the save is empty"));
  EXPECT_EQ(Bytes(prefs + ".unreadable"), "{\"SaveData\": {\"s\": \"AAEAAAD");
  save.Set("fresh", 3, true);
  tw->Step(2);
  EXPECT_EQ(StartRun(PlatformKind::Phone).Get("fresh", 0), 3);
  EXPECT_TRUE(std::filesystem::exists(prefs + ".unreadable"));
}

TEST_F(SaveStore, TemporaryFilesOfAKilledWriterGoAtTheNextStart) {
  namespace fs = std::filesystem;
  for (PlatformKind kind : kBoth) {
    const std::string path = kind == PlatformKind::PC ? SavePath() : Engine::Preferences::DefaultFilePath();
    {
      auto& save = StartRun(kind);
      save.Set("progress", 1, true);
      tw->Step(2);
      // Ends the run before the fork, because a child process gets just the thread that called
      // fork and would have no writer thread.
      Porting::GameServices::Shutdown();
    }
    // The child saves through the store and dies between creating its temporary file and
    // renaming it over the save.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto& save = StartRun(kind);
      // This fault kills the child with SIGKILL in the middle of the write. Should it not strike,
      // the child exits normally and the check on the signal in the parent fails.
      Engine::SafeFile::SimulateFault(Engine::SafeFile::Fault::Crash);
      save.Set("progress", 2, true);
      tw->Step(2);
      save.Flush();
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << Name(kind);
    // Counts the files whose name starts with the save's own name followed by ".tmp".
    auto temporaries = [&] {
      int n = 0;
      for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(fs::path(path).filename().string() + ".tmp")) ++n;
      return n;
    };
    ASSERT_EQ(temporaries(), 1) << Name(kind);
    // The rename did not happen, so the old value 1 is intact and the 2 is lost. The same start
    // also removes the leftover temporary file.
    EXPECT_EQ(StartRun(kind).Get("progress", 0), 1) << Name(kind);
    EXPECT_EQ(temporaries(), 0) << Name(kind);
  }
}

TEST_F(SaveStore, WritesOfSuccessiveFramesLandInOrder) {
  auto& save = StartRun(PlatformKind::PC);
  // Each value gets a step of its own, so these are five separate writes and not one shared one.
  // If they landed out of order, an earlier number could be the one left on disk.
  for (int i = 1; i <= 5; ++i) {
    save.Set("count", i, true);
    tw->Step();
  }
  tw->Step();
  save.Flush();
  EXPECT_EQ(writes, 5);
  EXPECT_EQ(StartRun(PlatformKind::PC).Get("count", 0), 5);
}

TEST_F(SaveStore, LoadingAgainReadsTheLastSaveEvenWhileItIsBeingWritten) {
  for (PlatformKind kind : kBoth) {
    auto& save = StartRun(kind);
    save.Set("a", 1, true);
    tw->Step();  // the write is handed to the writer thread
    // Empties the memory, so the 1 can come just from what was saved. Load must therefore not read
    // past a write still in progress.
    save.data.ClearEntries();
    save.Load();
    EXPECT_EQ(save.Get("a", 0), 1) << Name(kind);
  }
}
