#pragma once
// A reference to an entry of a string table, with the arguments and named local variables
// its text may use: "{0}" is the first argument, "{player}" the local named "player";
// "{{" and "}}" stand for braces.
#include <map>
#include <string>
#include <vector>

namespace Engine {

class Localization;

struct LocalizedString {
  std::string table;
  std::string entry;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> locals;

  bool IsEmpty() const { return table.empty() || entry.empty(); }
  /// Scene data: {"table": ..., "entry": ...}.
  template <class V>
  void VisitFields(V& v) {
    v.Field("table", table);
    v.Field("entry", entry);
  }
  /// The text in the selected locale (falling back as Localization::Find does), formatted.
  std::string GetLocalizedString(const Localization& localization) const;
  bool operator==(const LocalizedString&) const = default;
};

/// Fills "{0}".."{n}" and "{name}" placeholders; unknown ones are left as written.
std::string FormatLocalized(const std::string& text, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& locals);

}  // namespace Engine
