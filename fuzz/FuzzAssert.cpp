// The standalone fuzz build links only the save reader, not the engine log: a failed
// assertion there is simply a crash for the fuzzer to report.
#include <cstdlib>
#include <string_view>

namespace Engine {
void AssertFailed(std::string_view, std::string_view, std::string_view, int) { std::abort(); }
}  // namespace Engine
