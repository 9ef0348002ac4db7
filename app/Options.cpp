#include "Options.h"

#include <charconv>

namespace {
bool ParseInt(const std::string& s, long long& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

std::string UsageText() {
  return "usage: brawler [--headless] [--frames N] [--seed N] [--data-dir DIR] [--assets DIR]\n"
         "               [--scene NAME] [--platform desktop|phone] [--screenshot FILE]\n"
         "               [--screenshot-frame N] [--debug-draw] [--help]\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    auto number = [&](long long& out, long long min) {
      std::string v;
      if (!value(v)) return false;
      if (!ParseInt(v, out) || out < min) {
        error = a + " needs a whole number, not '" + v + "'";
        return false;
      }
      return true;
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--debug-draw") {
      o.debugDraw = true;
    } else if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--frames") {
      if (!number(o.frames, 0)) return std::nullopt;
    } else if (a == "--seed") {
      long long s;
      if (!number(s, 0)) return std::nullopt;
      o.seed = static_cast<uint64_t>(s);
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--assets") {
      if (!value(o.assetsDir)) return std::nullopt;
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (a == "--platform") {
      if (!value(o.platform)) return std::nullopt;
      if (o.platform != "desktop" && o.platform != "phone") {
        error = "--platform is desktop or phone";
        return std::nullopt;
      }
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--screenshot-frame") {
      if (!number(o.screenshotFrame, 0)) return std::nullopt;
    } else {
      error = "unknown flag " + a;
      return std::nullopt;
    }
  }
  return o;
}
