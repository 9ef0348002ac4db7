/*
 * Turns the save store into bytes and back, and keeps them as Base64 text under a preferences key
 * on the phone or as a file on the desktop. In both back-ends Save waits a frame and calls
 * WriteNow, which serialises the store at once and hands the result to a writer; ReportWrites
 * collects the outcome later, from UpdateMe, Flush or the next write. Load replaces the store only
 * after a successful decode, and otherwise leaves it as it was.
 */
#include "game/core/porting/PlatformBackends.h"

#include "engine/core/Log.h"
#include "engine/nrbf/Base64.h"
#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "engine/routines/Waits.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/SafeFile.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"

namespace Porting {

// Shared by both back-ends, but a real path only on the desktop; the phone puts its preferences
// key here.
std::string PlatformBase::filePath;

// Every back-end reads and writes with the one shared selector, so saves hold one layout.
std::vector<uint8_t> SaveStream::Write(const Engine::Nrbf::Value& data) {
  return Engine::Nrbf::Write(data, Engine::Nrbf::SurrogateSelectorCreator::Create());
}

// Gives a value only when the bytes parse and the root is a dictionary; each refusal fills error
// for the caller's log.
std::optional<Engine::Nrbf::Value> SaveStream::Read(const std::vector<uint8_t>& bytes, std::string& error) {
  if (bytes.empty()) {
    error = "the save is empty";
    return std::nullopt;
  }
  auto result = Engine::Nrbf::Read(bytes, Engine::Nrbf::SurrogateSelectorCreator::Create());
  if (!result) {
    error = result.error;
    return std::nullopt;
  }
  // The store takes this value over whole, so a well-formed save with another kind of root is
  // turned away too.
  if (result.value->kind() != Engine::Nrbf::Kind::Dictionary) {
    error = fmt::format("the save's root is a {}, not a dictionary", Engine::Nrbf::KindName(result.value->kind()));
    return std::nullopt;
  }
  return std::move(result.value);
}

// Asked for at each use and not kept: the back-end exists before the store does, and the pointer
// is null again after Shutdown.
SaveManager* SaveStream::Store() { return GameServices::SaveManager; }

// ---- phone ------------------------------------------------------------------------------------
AndroidPlatform::AndroidPlatform(std::string preferencesFile) : prefsFile_(std::move(preferencesFile)) {}

// The preferences are created on first use, so the file name is settled then and the same object
// serves all later calls.
Engine::Preferences& AndroidPlatform::preferences() {
  if (!prefs_)
    prefs_ = std::make_unique<Engine::Preferences>(prefsFile_.empty() ? Engine::Preferences::DefaultFilePath()
                                                                      : prefsFile_);
  return *prefs_;
}

void AndroidPlatform::AwakeMe() { filePath = kSaveKey; }

void AndroidPlatform::UpdateMe() { ReportWrites(); }

// The store is read after the wait, so changes made later in the calling frame are saved as well.
Engine::Routine AndroidPlatform::Save() {
  co_await Engine::NextFrame();
  (void)WriteNow();
}

// True means the write was handed to the writer, not that it has landed; a failure shows up later
// in ReportWrites.
bool AndroidPlatform::WriteNow() {
  ReportWrites();
  SaveManager* store = SaveStream::Store();
  if (!store) return false;
  auto& prefs = preferences();
  prefs.SetString(kSaveKey, Engine::Base64::Encode(SaveStream::Write(store->data)));
  if (prefs.WritesBlocked()) {
    prefs.LogBlockedWrite();
    return false;
  }
  // The whole preferences file is written, so other keys changed since the last write go along
  // with the save.
  writer_.Write(prefs.FilePath(), prefs.Serialize());
  return true;
}

void AndroidPlatform::Flush() {
  writer_.Flush();
  // Comes after the writer's flush, so the outcome of the writes just finished is logged too.
  ReportWrites();
}

void AndroidPlatform::ReportWrites() {
  for (auto& r : writer_.TakeResults()) {
    // A failed write leaves the store as it is, so a later save carries its data again.
    if (r.ok) continue;
    Engine::Log::Error("{}", r.error);
    Engine::Log::Error("Save not written to the preferences; the next save tries again");
  }
}

void AndroidPlatform::Load() {
  SaveManager* store = SaveStream::Store();
  if (!store) return;
  // Queued writes finish before the preferences are looked at, which may be their first use.
  Flush();
  auto& prefs = preferences();
  using State = Engine::Preferences::LoadState;
  if (prefs.loadState() == State::Damaged || prefs.loadState() == State::Unreadable) {
    // The preferences log what became of the file; the save inside it is not "empty".
    Engine::Log::Error("Save load failed: the preferences file {} {} ({})", prefs.FilePath(),
                       prefs.loadState() == State::Damaged ? "is damaged" : "cannot be read", prefs.LoadProblem());
    return;
  }
  const std::string text = prefs.GetString(kSaveKey, "");
  std::string error;
  std::optional<Engine::Nrbf::Value> loaded;
  if (auto bytes = Engine::Base64::Decode(text))
    loaded = SaveStream::Read(*bytes, error);
  else
    error = "the stored text is not valid Base64";
  if (loaded) {
    store->data = std::move(*loaded);
    return;
  }
  // Empty text, as from a missing key, leaves nothing to keep and goes on to the plain log at the
  // end.
  if (!text.empty()) {
    // Keep what could not be read so the next save cannot destroy it; older kept saves
    // move up one number.
    const std::string base = kUnreadableKey;
    auto keyOf = [&](int i) { return i == 0 ? base : fmt::format("{}.{}", base, i); };
    // Runs from the highest number down so each text is copied before its key is overwritten. If
    // kKeptCopies were 3, ".1" would move to ".2" and then the base to ".1"; the old ".2" is lost
    // and the base is free for the new text.
    for (int i = Engine::SafeFile::kKeptCopies - 2; i >= 0; --i)
      if (prefs.HasKey(keyOf(i))) prefs.SetString(keyOf(i + 1), prefs.GetString(keyOf(i)));
    prefs.SetString(base, text);
    // Saved directly, not through the writer, so the message can say whether the copy reached the
    // file.
    if (prefs.Save())
      Engine::Log::Error("Save load failed: {}; the stored text is kept under \"{}\"", error, base);
    else
      Engine::Log::Error("Save load failed: {}; the stored text could not be kept under \"{}\" yet and goes with the "
                         "next write of the preferences",
                         error, base);
    return;
  }
  Engine::Log::Error("Save load failed: {}", error);
}

// ---- desktop ----------------------------------------------------------------------------------
void PCPlatform::AwakeMe() { filePath = Engine::DataFolder::Path() + "/data.sav"; }

void PCPlatform::UpdateMe() { ReportWrites(); }

Engine::Routine PCPlatform::Save() {
  co_await Engine::NextFrame();
  (void)WriteNow();
}

bool PCPlatform::WriteNow() {
  ReportWrites();
  SaveManager* store = SaveStream::Store();
  if (!store) return false;
  if (guard_.WritesBlocked()) {
    guard_.LogRefusal(
        fmt::format("Save not written: {} could not be read at start and stays as it was for this run", filePath));
    return false;
  }
  // Serialised now, so the write holds the store as it is at this frame.
  const std::vector<uint8_t> bytes = SaveStream::Write(store->data);
  // Copied by range, so zero bytes inside the save do not cut it short.
  writer_.Write(filePath, std::string(bytes.begin(), bytes.end()));
  return true;
}

void PCPlatform::Flush() {
  writer_.Flush();
  ReportWrites();
}

void PCPlatform::ReportWrites() {
  // SafeFile replaced the whole file or left the old one; the result says why it failed.
  for (auto& r : writer_.TakeResults()) {
    if (r.ok) continue;
    Engine::Log::Error("{}", r.error);
    Engine::Log::Error("Save not written to {}; the next save tries again", r.path);
  }
}

void PCPlatform::Load() {
  SaveManager* store = SaveStream::Store();
  if (!store) return;
  // A write still in flight lands first: its temporary file is not stale, and the read
  // sees what was saved.
  Flush();
  if (int stale = Engine::SafeFile::RemoveStaleTemporaries(filePath))
    Engine::Log::Info("Removed {} temporary file(s) an interrupted save left beside {}", stale, filePath);
  // Read through the guard because WriteNow later asks the same guard whether this file may be
  // overwritten.
  Engine::FileRead read = guard_.Read(filePath);
  if (read.status == Engine::FileRead::Status::Missing) {
    Engine::Log::Info("No save read from {}: the file is missing", filePath);
    return;
  }
  // The desktop reports a save it cannot use as a plain message; the phone's preferences log errors.
  if (read.status == Engine::FileRead::Status::Unreadable) {
    Engine::Log::Info("Save {} cannot be read ({}); it is left untouched and this run does not write over it",
                       filePath, read.reason);
    return;
  }
  std::string error;
  if (auto loaded = SaveStream::Read(read.bytes, error)) {
    store->data = std::move(*loaded);
    return;
  }
  std::string keepError;
  // A view, not a copy; read owns the bytes until the function returns.
  const std::string_view bytes(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
  // Yields the kept file's name, or nothing with keepError filled; in both cases the store is left
  // as it was.
  if (auto kept = guard_.KeepAside(filePath, kUnreadableSuffix, bytes, keepError)) {
    Engine::Log::Info("Save {} could not be read ({}); kept as {} and starting with an empty store", filePath, error,
                       *kept);
    return;
  }
  Engine::Log::Info("Save {} could not be read ({}) and could not be kept aside ({}); it is left untouched and this "
                     "run does not write over it",
                     filePath, error, keepError);
}

}  // namespace Porting
