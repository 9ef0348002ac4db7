/*
 * Parses processor and interaction lists into names with float parameters, and runs processor
 * lists over input values. ParseNamedParamsList does the text work, and ApplyProcessors then reads
 * each parameter through NamedParams::Get with a fallback for those left out. Names and parameter
 * keys are matched without regard to case. Bad entries and unknown processors are skipped with a
 * warning, so the rest of a list still applies.
 */
#include "engine/input/Processors.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/input/ControlPath.h"

namespace Engine {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Unknown names are reported once per name, not every frame.
void WarnOnce(std::string_view what, std::string_view name) {
  // The set is shared by the whole process and lives until exit. The kind is part of the key, so
  // one name can be reported once for each kind.
  static std::set<std::string> seen;
  std::string key = std::string(what) + ":" + std::string(name);
  if (seen.insert(key).second) Log::Warning("Input: unknown {} '{}' ignored", what, name);
}

float Deadzone(float v, float min, float max) {
  const float a = std::fabs(v);
  if (a < min) return 0;
  if (a > max) return v < 0 ? -1.f : 1.f;
  const float r = (a - min) / (max - min);
  return v < 0 ? -r : r;
}

}  // namespace

float NamedParams::Get(std::string_view key, float fallback) const {
  for (auto& [k, v] : params)
    if (EqualsIgnoreCase(k, key)) return v;
  return fallback;
}

std::vector<NamedParams> ParseNamedParamsList(std::string_view text) {
  std::vector<NamedParams> out;
  size_t i = 0;
  while (i < text.size()) {
    // an entry ends at a ',' outside parentheses
    size_t j = i;
    // The depth keeps commas between parameters from ending an entry:
    // "StickDeadzone(min=0.01,max=0.9),Invert" gives two entries, not three.
    int depth = 0;
    while (j < text.size() && !(text[j] == ',' && depth == 0)) {
      if (text[j] == '(') ++depth;
      if (text[j] == ')') --depth;
      ++j;
    }
    std::string_view entry = Trim(text.substr(i, j - i));
    i = j + 1;
    if (entry.empty()) continue;
    NamedParams np;
    const size_t open = entry.find('(');
    np.name = std::string(Trim(entry.substr(0, open)));
    bool ok = !np.name.empty();
    if (open != std::string_view::npos) {
      const size_t close = entry.rfind(')');
      if (close == std::string_view::npos || close < open) {
        ok = false;
      } else {
        std::string_view args = entry.substr(open + 1, close - open - 1);
        size_t k = 0;
        // Empty pieces are skipped, so "Press()" is a valid entry without parameters.
        while (ok && k <= args.size()) {
          size_t e = args.find(',', k);
          if (e == std::string_view::npos) e = args.size();
          std::string_view kv = Trim(args.substr(k, e - k));
          k = e + 1;
          if (kv.empty()) continue;
          const size_t eq = kv.find('=');
          if (eq == std::string_view::npos) { ok = false; break; }
          std::string_view val = Trim(kv.substr(eq + 1));
          std::string valText(val);
          // Parameters are stored as floats, so the two boolean words become 1 and 0 before strtof
          // reads them.
          if (valText == "true") valText = "1";
          if (valText == "false") valText = "0";
          char* end = nullptr;
          const float f = std::strtof(valText.c_str(), &end);
          // strtof leaves `end` at the start when it reads no number. That rejects the whole
          // entry, including parameters already parsed.
          if (end == valText.c_str()) { ok = false; break; }
          np.params.emplace_back(std::string(Trim(kv.substr(0, eq))), f);
        }
      }
    }
    if (!ok) {
      WarnOnce("processor or interaction", entry);
      continue;
    }
    out.push_back(std::move(np));
  }
  return out;
}

// Each processor works on the result of the one before, so order matters: 0.8 through
// "Scale(factor=2),Clamp" gives 1, and through "Clamp,Scale(factor=2)" it gives 1.6.
InputValue ApplyProcessors(const std::vector<NamedParams>& processors, InputValue value) {
  for (const NamedParams& p : processors) {
    const std::string& n = p.name;
    if (EqualsIgnoreCase(n, "StickDeadzone")) {
      const float min = p.Get("min", kDefaultDeadzoneMin), max = p.Get("max", kDefaultDeadzoneMax);
      if (value.isVector) {
        const float m = value.v.magnitude();
        const float r = std::fabs(Deadzone(m, min, max));
        // Multiplying by r / m changes the length and keeps the direction. A zero vector is
        // handled apart because m would be the divisor.
        value.v = m > 0 ? value.v * (r / m) : Vector2{};
      } else {
        value.x = Deadzone(value.x, min, max);
      }
    } else if (EqualsIgnoreCase(n, "AxisDeadzone")) {
      const float min = p.Get("min", kDefaultDeadzoneMin), max = p.Get("max", kDefaultDeadzoneMax);
      if (value.isVector) {
        // Each component has its own dead zone, so the direction can change: by default (0.1,
        // 0.925) becomes (0, 1).
        value.v = {Deadzone(value.v.x, min, max), Deadzone(value.v.y, min, max)};
      } else {
        value.x = Deadzone(value.x, min, max);
      }
    } else if (EqualsIgnoreCase(n, "NormalizeVector2")) {
      if (value.isVector) {
        const float m = value.v.magnitude();
        if (m > 0) value.v = value.v / m;
      }
    } else if (EqualsIgnoreCase(n, "Normalize")) {
      const float min = p.Get("min", 0), max = p.Get("max", 1);
      // The max > min test prevents a division by zero, and vectors pass unchanged. With min=-1
      // and max=1, an input of 0 gives 0.5.
      if (!value.isVector && max > min) value.x = std::clamp((value.x - min) / (max - min), 0.f, 1.f);
    } else if (EqualsIgnoreCase(n, "Invert")) {
      value.x = -value.x;
      value.v = -value.v;
    } else if (EqualsIgnoreCase(n, "InvertVector2")) {
      if (p.Get("invertX", 1) != 0) value.v.x = -value.v.x;
      if (p.Get("invertY", 1) != 0) value.v.y = -value.v.y;
    } else if (EqualsIgnoreCase(n, "Scale")) {
      const float f = p.Get("factor", 1);
      value.x *= f;
      value.v *= f;
    } else if (EqualsIgnoreCase(n, "ScaleVector2")) {
      value.v = {value.v.x * p.Get("x", 1), value.v.y * p.Get("y", 1)};
    } else if (EqualsIgnoreCase(n, "Clamp")) {
      value.x = std::clamp(value.x, p.Get("min", 0), p.Get("max", 1));
    } else {
      WarnOnce("processor", n);
    }
  }
  return value;
}

}  // namespace Engine
