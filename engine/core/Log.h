#pragma once
// The engine log: levels, an optional context object, fmt formatting.
// Lines go to stderr and are kept in memory so tests can read what was said.
#include <fmt/core.h>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Object;

/// Debug lines are kept but not echoed unless the echo level asks for them.
enum class LogLevel { Debug = -1, Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
  std::string context;  // name of the context object, empty when none
};

class Log {
 public:
  static void Write(LogLevel level, std::string_view text, const Object* context = nullptr);

  template <class... A>
  static void Debug(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Debug, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Info(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Warning(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void Error(fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...));
  }
  template <class... A>
  static void InfoOn(const Object* ctx, fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Info, fmt::format(f, std::forward<A>(a)...), ctx);
  }
  template <class... A>
  static void WarningOn(const Object* ctx, fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Warning, fmt::format(f, std::forward<A>(a)...), ctx);
  }
  template <class... A>
  static void ErrorOn(const Object* ctx, fmt::format_string<A...> f, A&&... a) {
    Write(LogLevel::Error, fmt::format(f, std::forward<A>(a)...), ctx);
  }

  /// Everything written since the last Clear (kept up to a bounded count).
  static const std::vector<LogEntry>& Entries();
  static void Clear();
  /// True when some entry's text contains `needle` (optionally at one level).
  static bool Contains(std::string_view needle);
  static bool Contains(LogLevel level, std::string_view needle);
  static size_t Count(std::string_view needle);
  /// Quiet mode keeps entries in memory but stops echoing to stderr.
  static void SetEcho(bool echo);
  /// Minimum level echoed to stderr (all levels are kept in memory).
  static void SetEchoLevel(LogLevel level);
};

}  // namespace Engine
