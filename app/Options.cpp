/*
 * Turns the command line into an Options value and holds the text that describes the flags.
 * ParseOptions walks the arguments once, left to right; its helpers share the loop index, so a
 * flag that takes a value also consumes the argument after it. The first problem ends the parse
 * with `error` filled and no options. A flag given twice keeps the last value.
 */
#include "Options.h"

#include <charconv>

namespace {
// Succeeds only when the whole string is one number that fits T: "", "12x", " 5" and "+5" all
// fail. On "12x" `out` already holds 12, so use it only when this returns true.
template <class T>
bool ParseWhole(const std::string& s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

// Kept by hand beside ParseOptions: a flag added there needs its line here too.
std::string UsageText() {
  return "usage: brawler [flags]\n"
         "  --headless               no window and no sound (also chosen when no display is available)\n"
         "  --frames N               stop after N frames (default: run until quit or a signal)\n"
         "  --seed N                 seed of the random source, 0 to 18446744073709551615\n"
         "  --data-dir DIR           where the save and settings go (default $XDG_DATA_HOME/brawler, "
         "else ~/.local/share/brawler)\n"
         "  --assets DIR             the game's assets/ folder (default: next to the executable, else the "
         "source tree it was built from)\n"
         "  --scene NAME             start in this scene: demo, TestStage or a scene of the build list\n"
         "  --platform desktop|phone storage back-end (the phone one keeps the save in the preferences store)\n"
         "  --screenshot FILE        write a PNG of a rendered frame (needs a window)\n"
         "  --screenshot-frame N     the frame --screenshot writes (default: the last of --frames, else 60)\n"
         "  --input-script FILE      plug in scripted gamepads and keyboards and play their timed steps (a JSON file "
         "of devices, timed steps and phases that repeat a pattern until the log says a text, or fight: walk each hero "
         "to the nearest living enemy and strike it; see app/InputScript.h); "
         "a stage joins one player per gamepad; the run then steps 1/60 s a frame, so it replays the same\n"
         "  --debug-draw             outline colliders, open hitboxes, navigation meshes and paths, and the stage "
         "bounds over the picture (F3 switches it in a window; nothing is drawn headless)\n"
         "  --achievements           print the achievements and counters reported to the local game service "
         "(the data folder's achievements.txt) and exit\n"
         "  --help                   print these flags and what they do\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next argument as it stands, even one starting with dashes, so "--frames -5"
    // reaches the range check in `count`.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // Moves the loop's own index, so the loop goes on after the value; `a` still refers to the
      // flag.
      out = args[++i];
      return true;
    };
    // Counts of frames: zero or more.
    auto count = [&](long long& out) {
      std::string v;
      if (!value(v)) return false;
      if (!ParseWhole(v, out)) {
        error = a + " needs a whole number, not '" + v + "'";
        return false;
      }
      // Refusing negatives keeps -1 free to mean "not given" in Options.
      if (out < 0) {
        error = a + " must be zero or more, not " + v;
        return false;
      }
      return true;
    };
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--debug-draw") {
      o.debugDraw = true;
    } else if (a == "--help" || a == "-h") {
      // Parsing goes on, so "--help --bogus" is still an error.
      o.help = true;
    } else if (a == "--achievements") {
      o.achievements = true;
    } else if (a == "--frames") {
      if (!count(o.frames)) return std::nullopt;
    } else if (a == "--seed") {
      std::string v;
      if (!value(v)) return std::nullopt;
      uint64_t s = 0;
      // The unsigned type refuses "-1", and 18446744073709551616 fails as one past the range.
      if (!ParseWhole(v, s)) {
        error = "--seed needs a whole number from 0 to 18446744073709551615, not '" + v + "'";
        return std::nullopt;
      }
      // An optional, so seed 0 differs from no seed.
      o.seed = s;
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
    } else if (a == "--input-script") {
      if (!value(o.inputScript)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return std::nullopt;
    } else if (a == "--screenshot-frame") {
      if (!count(o.screenshotFrame)) return std::nullopt;
    } else {
      // Flags match whole, so "--frames=10" and bare words end here.
      error = "unknown flag " + a;
      return std::nullopt;
    }
  }
  return o;
}
