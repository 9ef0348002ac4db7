#pragma once
// The localisation system of a world: the available locales (in the order of
// assets/localization/locales.json), the selected one, string tables loaded from
// assets/localization/<table>/<code>.json, and change events when the locale changes.
// Missing entries fall back to the locale's language ("fr" for "fr-CA"), then to English.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/localization/Locale.h"
#include "engine/localization/LocalizedString.h"
#include "engine/localization/SystemLanguage.h"
#include "engine/routines/Task.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class Localization final : public WorldSystem {
 public:
  /// `root` is the folder holding locales.json and the tables; empty: the assets' localization folder.
  explicit Localization(std::filesystem::path root = {});
  /// The world's localisation system, added on first use.
  static Localization& Of(World& world);

  const std::vector<Locale>& AvailableLocales() const { return locales_; }
  /// The selected locale, or none before one is selected.
  const Locale* SelectedLocale() const;
  int SelectedIndex() const { return selected_; }
  /// Selects by index into AvailableLocales (out of range: logged, nothing changes). Raises
  /// OnSelectedLocaleChanged when the selection changes.
  void SelectLocale(int index);
  void SelectLocale(const std::string& code);
  int IndexOf(const std::string& code) const;

  /// Starts (once) loading the locale list and the selected locale's tables; the returned task
  /// completes on a later frame. Await it from a routine or task, or poll IsInitialized.
  Task<void> InitializationOperation();
  bool IsInitialized() const { return initialized_; }

  /// The raw text of `entry` in `table` for the selected locale, with fallback; none when no
  /// locale has it.
  std::optional<std::string> Find(const std::string& table, const std::string& entry) const;
  /// The formatted text; a missing entry logs a warning once and yields the entry name.
  std::string GetString(const std::string& table, const std::string& entry,
                        const std::vector<std::string>& arguments = {},
                        const std::map<std::string, std::string>& locals = {}) const;

  Multicast<const Locale&> OnSelectedLocaleChanged;

  const std::filesystem::path& Root() const { return root_; }
  /// The locale code English text is kept under.
  static constexpr const char* kFallbackCode = "en";

 private:
  void LoadLocales();
  const std::unordered_map<std::string, std::string>& Table(const std::string& table, const std::string& code) const;

  std::filesystem::path root_;
  std::vector<Locale> locales_;
  int selected_ = -1;
  bool initialized_ = false;
  bool started_ = false;
  Task<void> init_;
  // Tables load lazily per (table, code); a missing file is cached as empty.
  mutable std::map<std::pair<std::string, std::string>, std::unordered_map<std::string, std::string>> tables_;
  mutable std::map<std::pair<std::string, std::string>, bool> warned_;
};

}  // namespace Engine
