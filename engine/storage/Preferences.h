#pragma once
// A small key-value store standing in for the phone's preferences: string keys to string,
// int or float values, kept in one JSON file written whole and safely by Save().
#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace Engine {

class Preferences {
 public:
  /// Binds the store to `filePath` and loads it. A missing file is an empty store; a damaged
  /// one logs an error and is an empty store too (the next Save replaces it).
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
  /// Re-reads the file, dropping unsaved changes.
  void Reload();
  const std::string& FilePath() const { return filePath_; }

 private:
  using Entry = std::variant<std::string, int32_t, float>;
  std::string filePath_;
  std::map<std::string, Entry> values_;
};

}  // namespace Engine
