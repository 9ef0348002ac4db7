#pragma once
// A small key-value store standing in for the phone's preferences: string keys to string,
// int or float values, kept in one JSON file written whole and safely by Save().
#include <cstdint>
#include <map>
#include <string>
#include <variant>

#include "engine/storage/FileGuard.h"

namespace Engine {

class Preferences {
 public:
  /// Binds the store to `filePath` and loads it, first removing temporary files that
  /// interrupted writes left. A missing file is an empty store. A damaged one is kept aside
  /// as `filePath + ".unreadable"` (older copies numbered), logged, and the store starts
  /// empty. A file that exists but cannot be read (permissions, a folder, an I/O error), or
  /// a damaged one that could not be kept aside, is left untouched: the store starts empty
  /// and Save writes nothing for the life of this object.
  explicit Preferences(std::string filePath);
  /// The store in the data folder ("prefs.json").
  static std::string DefaultFilePath();

  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  /// Getters return `def` when the key is absent or holds another kind of value.
  std::string GetString(const std::string& key, const std::string& def = {}) const;
  int GetInt(const std::string& key, int def = 0) const;
  float GetFloat(const std::string& key, float def = 0.0f) const;
  void SetString(const std::string& key, std::string value);
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);

  /// Writes the whole store to disk and flushes it. False (and logged) on failure; the
  /// previous file then stays as it was.
  [[nodiscard]] bool Save();
  /// The text Save writes.
  std::string Serialize() const;

  enum class LoadState : uint8_t { Missing, Loaded, Damaged, Unreadable };
  /// What the last load found; `LoadProblem` says why for Damaged and Unreadable.
  LoadState loadState() const { return loadState_; }
  const std::string& LoadProblem() const { return loadProblem_; }
  /// Whether the file on disk must not be written over (see the constructor).
  bool WritesBlocked() const { return guard_.WritesBlocked(); }
  /// Logs, once per store, that a write was refused because WritesBlocked.
  void LogBlockedWrite();
  /// Re-reads the file, dropping unsaved changes.
  void Reload();
  const std::string& FilePath() const { return filePath_; }

 private:
  using Entry = std::variant<std::string, int32_t, float>;
  std::string filePath_;
  std::map<std::string, Entry> values_;
  LoadState loadState_ = LoadState::Missing;
  std::string loadProblem_;
  FileGuard guard_;
};

}  // namespace Engine
