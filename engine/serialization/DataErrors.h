#pragma once
// Bad data (a missing file, a syntax error, an unknown type or field, a wrong kind, a dangling
// reference) is reported here: one error line naming the file, the JSON path and what was
// expected. Loading goes on with defaults; tools and strict test runs count the reports.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class DataErrors {
 public:
  /// Logs "<file>: <path>: <what>" as an error and counts it.
  static void Report(std::string_view file, std::string_view path, std::string_view what);
  /// Reports counted since the last Reset (all threads of one process).
  static size_t Count();
  static const std::string& First();
  /// The latest report (copied: other threads may report meanwhile).
  static std::string Last();
  static void Reset();
  /// Called with each report's text; none by default. Strict runs use it to stop at the first.
  static void SetHandler(std::function<void(const std::string&)> handler);

  /// While one lives, reports made on this thread are kept here instead of being logged and
  /// counted: for readers that turn bad outside text into a single message of their own.
  class Capture {
   public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    const std::vector<std::string>& reports() const { return reports_; }
    /// Reports what was kept after all (logged and counted as usual), and forgets it.
    void Forward();

   private:
    friend class DataErrors;
    std::vector<std::string> reports_;
    Capture* outer_;
  };

 private:
  static void Emit(std::string text);
};

}  // namespace Engine
