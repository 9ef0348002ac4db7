/*
 * Reads the list of locales, tracks the selected one and turns a table and entry name into
 * finished text. The list is read on construction; tables are read when first asked for and cached
 * by table and locale code, so changing the locale needs no reload. GetString looks the entry up
 * through Find, which falls back from the full code to its language and then to the fallback code,
 * and passes the result to FormatLocalized to fill the placeholders. InitializationOperation
 * selects a first locale if none is chosen.
 */
#include "engine/localization/Localization.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "engine/serialization/Json.h"
#include "engine/storage/SafeFile.h"

namespace Engine {
namespace {
// Codes name files: keep them to letters, digits and dashes.
bool SafeCode(const std::string& code) {
  // An empty code fails. "en-GB" passes and "en_GB" does not. The cast is needed because
  // std::isalnum is undefined for negative char values.
  bool safe = !code.empty();
  for (char c : code) safe &= std::isalnum(static_cast<unsigned char>(c)) || c == '-';
  return safe;
}
}  // namespace

Localization::Localization(std::filesystem::path root)
    : root_(root.empty() ? AssetDatabase::DefaultRoot() / "localization" : std::move(root)) {
  LoadLocales();
}

Localization& Localization::Of(World& world) {
  if (auto* l = world.GetSystem<Localization>()) return *l;
  return *world.AddSystem<Localization>();
}

void Localization::LoadLocales() {
  locales_.clear();
  const auto path = (root_ / "locales.json").string();
  if (auto text = SafeFile::ReadText(path)) {
    Serialization::ReadText(*text, path, [&](FieldVisitor& v) {
      v.InRecord([&] {
        v.ForEach("locales", [&](size_t) {
          v.InRecord([&] {
            Locale l;
            const bool named = v.Field("code", l.code, [](const std::string& code) {
              return SafeCode(code) ? std::string() : fmt::format("bad locale code \"{}\"", code);
            });
            if (!named) v.Error("a locale needs a 'code'");
            // Set before "name" is read, so a locale without a display name shows its code.
            l.name = l.code;
            v.Field("name", l.name);
            // This test decides what enters the list. A missing code leaves `l.code` empty, which
            // SafeCode refuses.
            if (SafeCode(l.code)) locales_.push_back(std::move(l));
          });
        });
      });
    });
  }
  // Covers a missing file as well as one with no usable locale, so the list holds at least one
  // locale afterwards.
  if (locales_.empty()) {
    Log::Error("Localization: no locales in {}; using English only", path);
    locales_.push_back({kFallbackCode, "English"});
  }
}

// Null while the selection is outside the list. The pointer goes into `locales_`, so it lasts only
// until that list changes.
const Locale* Localization::SelectedLocale() const {
  return selected_ >= 0 && selected_ < static_cast<int>(locales_.size()) ? &locales_[static_cast<size_t>(selected_)]
                                                                        : nullptr;
}

// Exact match only: "fr" does not find "fr-CA".
int Localization::IndexOf(const std::string& code) const {
  for (size_t i = 0; i < locales_.size(); ++i)
    if (locales_[i].code == code) return static_cast<int>(i);
  return -1;
}

void Localization::SelectLocale(int index) {
  if (index < 0 || index >= static_cast<int>(locales_.size())) {
    Log::Error("Localization: no locale at index {}", index);
    return;
  }
  if (index == selected_) return;
  // Stored before the notification, so handlers that fetch strings get the new language.
  selected_ = index;
  OnSelectedLocaleChanged.Invoke(locales_[static_cast<size_t>(index)]);
}

void Localization::SelectLocale(const std::string& code) {
  int i = IndexOf(code);
  if (i < 0) {
    Log::Error("Localization: unknown locale {}", code);
    return;
  }
  SelectLocale(i);
}

Task<void> Localization::InitializationOperation() {
  // Later calls return the same task rather than starting a second one.
  if (started_) return init_;
  started_ = true;
  // `self` is a parameter, not a capture: parameters are copied into the coroutine frame, while
  // captures would die with this temporary lambda before the task resumes. The object must outlive
  // the task.
  init_ = [](Localization* self) -> Task<void> {
    // The tables load as the first frame begins, so callers always see the operation pending
    // for at least one frame, as with any streamed content.
    co_await NextFrame{};
    // A locale chosen before this point is kept.
    if (self->selected_ < 0 && !self->locales_.empty()) self->SelectLocale(0);
    // Called only to fill the cache, so the result is dropped.
    if (auto* l = self->SelectedLocale()) (void)self->Table("Languages", l->code);
    self->initialized_ = true;
  }(this);
  return init_;
}

const std::unordered_map<std::string, std::string>& Localization::Table(const std::string& table,
                                                                        const std::string& code) const {
  auto key = std::make_pair(table, code);
  auto it = tables_.find(key);
  if (it != tables_.end()) return it->second;
  // The empty table is stored before any check, so a bad name or missing file is remembered: it is
  // logged or tried once, and later calls return the empty table from the cache.
  auto& entries = tables_[key];
  bool safe = !table.empty();
  for (char c : table) safe &= std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  if (!safe) {
    Log::Error("Localization: bad table name \"{}\"", table);
    return entries;
  }
  const auto path = (root_ / table / (code + ".json")).string();
  auto text = SafeFile::ReadText(path);
  if (!text) return entries;  // no translation for this locale: fall back
  Serialization::ReadText(*text, path, [&](FieldVisitor& v) {
    v.InRecord([&] {
      v.ForEachKey([&](const std::string& k) {
        // The kind is noted before Visit reads the value, and decides afterwards whether the entry
        // is kept.
        const bool text = v.CurrentKind() == NodeKind::String;
        std::string value;
        Visit(v, value);  // anything but text is reported and left out
        if (text) entries.emplace(k, std::move(value));
      });
    });
  });
  return entries;
}

// With "fr-CA" selected the order is "fr-CA", "fr", then the fallback code; with no selection only
// the fallback is tried. An entry whose text is empty still counts as found and ends the search.
std::optional<std::string> Localization::Find(const std::string& table, const std::string& entry) const {
  std::vector<std::string> chain;
  if (auto* l = SelectedLocale()) {
    chain.push_back(l->code);
    if (l->LanguageCode() != l->code) chain.push_back(l->LanguageCode());
  }
  chain.push_back(kFallbackCode);
  for (auto& code : chain) {
    auto& t = Table(table, code);
    auto it = t.find(entry);
    if (it != t.end()) return it->second;
  }
  return std::nullopt;
}

std::string Localization::GetString(const std::string& table, const std::string& entry,
                                    const std::vector<std::string>& arguments,
                                    const std::map<std::string, std::string>& locals) const {
  auto text = Find(table, entry);
  if (!text) {
    if (!warned_[{table, entry}]) {
      warned_[{table, entry}] = true;
      Log::Warning("No translation found for '{}' in {}", entry, table);
    }
    return entry;
  }
  return FormatLocalized(*text, arguments, locals);
}

std::string LocalizedString::GetLocalizedString(const Localization& localization) const {
  if (IsEmpty()) return {};
  return localization.GetString(table, entry, arguments, locals);
}

// Fills placeholders in one pass: "Hi {0}, {{x}}" with the argument "Ann" gives "Hi Ann, {x}".
// Inserted values are not scanned again, so braces inside them stay as they are.
std::string FormatLocalized(const std::string& text, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& locals) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Doubled braces are tested first, or "{{" would be taken for the start of a placeholder.
    if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      out += c;
      ++i;
      continue;
    }
    if (c != '{') {
      out += c;
      continue;
    }
    size_t close = text.find('}', i + 1);
    // An unclosed brace has no name to look up, so the rest of the text is copied unchanged.
    if (close == std::string::npos) {
      out.append(text, i, std::string::npos);
      break;
    }
    std::string name = text.substr(i + 1, close - i - 1);
    // At most three digits count as an index, which keeps std::stoul in range. A longer number
    // such as "1000" is looked up in `locals` like a name.
    bool numeric = !name.empty() && name.size() < 4 &&
                   name.find_first_not_of("0123456789") == std::string::npos;
    // With two arguments "{2}" fails this test, and being numeric it skips `locals` too, so it
    // stays in the text with its braces.
    if (numeric && std::stoul(name) < arguments.size()) {
      out += arguments[std::stoul(name)];
    } else if (auto it = locals.find(name); !numeric && it != locals.end()) {
      out += it->second;
    } else {
      out.append(text, i, close - i + 1);
    }
    // The loop's own step then moves past the brace: in "{name}!" `close` is 5 and reading goes on
    // at 6.
    i = close;
  }
  return out;
}

}  // namespace Engine
