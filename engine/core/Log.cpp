/*
 * Stores log lines in one process-wide list and echoes a line to stderr when echo is on and its
 * level is high enough. The searches scan that same list, so they also see lines that were not
 * echoed.
 */
#include "engine/core/Log.h"

#include <cstdio>

#include "engine/scene/Object.h"

namespace Engine {
namespace {
constexpr size_t kMaxKept = 20000;
std::vector<LogEntry>& Store() {
  static std::vector<LogEntry> entries;
  return entries;
}
bool g_echo = true;
LogLevel g_echoLevel = LogLevel::Info;
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text, const Object* context) {
  auto& s = Store();
  // At 20000 entries the oldest 10000 go in one erase, so the rest are not shifted on every write.
  if (s.size() >= kMaxKept) s.erase(s.begin(), s.begin() + kMaxKept / 2);
  // Copies the name, so the entry stays readable after the object is gone.
  std::string ctx = context ? context->GetName() : std::string();
  s.push_back({level, std::string(text), ctx});
  if (g_echo && level >= g_echoLevel) {
    if (ctx.empty())
      fmt::print(stderr, "[{}] {}\n", LevelName(level), text);
    else
      fmt::print(stderr, "[{}] {} ({})\n", LevelName(level), text, ctx);
  }
}

const std::vector<LogEntry>& Log::Entries() { return Store(); }
void Log::Clear() { Store().clear(); }
bool Log::Contains(std::string_view needle) { return Count(needle) > 0; }
bool Log::Contains(LogLevel level, std::string_view needle) {
  for (auto& e : Store())
    if (e.level == level && e.text.find(needle) != std::string::npos) return true;
  return false;
}
size_t Log::Count(std::string_view needle) {
  size_t n = 0;
  // Counts entries, not occurrences: a needle found twice in one text adds one, and an empty
  // needle matches every entry.
  for (auto& e : Store())
    if (e.text.find(needle) != std::string::npos) ++n;
  return n;
}
void Log::SetEcho(bool echo) { g_echo = echo; }
void Log::SetEchoLevel(LogLevel level) { g_echoLevel = level; }

}  // namespace Engine
