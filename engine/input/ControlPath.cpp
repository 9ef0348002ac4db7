/*
 * Parses control paths, matches them against devices and controls, and turns them into text for
 * the player. Parse comes first: matching a control and displaying a path both start from its
 * result, and Resolve works on a path already split into layout and control. Display names try a
 * fixed table, then numbered buttons, and last a general rule that splits the name into words.
 * Apart from the table, which is built on first use, nothing is kept between calls.
 */
#include "engine/input/ControlPath.h"

#include <cctype>
#include <unordered_map>

#include "engine/core/TextCase.h"
#include "engine/input/InputDevice.h"

namespace Engine {
namespace {
// ASCII only, whatever the process locale: bytes of UTF-8 sequences stay as they are.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

std::optional<ControlPath> ControlPath::Parse(std::string_view text) {
  // "<>/a" passes this test and gives an empty layout, which matches any device.
  if (text.size() < 3 || text.front() != '<') return std::nullopt;
  const size_t close = text.find('>');
  if (close == std::string_view::npos) return std::nullopt;
  ControlPath p;
  // For "<Gamepad>/leftStick/up" the '>' is at 8, so the layout is the 7 characters "Gamepad".
  // Only the first slash is dropped below, which leaves "leftStick/up" with its child part.
  p.layout = std::string(text.substr(1, close - 1));
  std::string_view rest = text.substr(close + 1);
  if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
  p.control = std::string(rest);
  return p;
}

bool ControlPath::MatchesDevice(const InputDevice& device) const { return layout.empty() || device.IsLayout(layout); }

std::vector<InputControl*> ControlPath::Resolve(const InputDevice& device) const {
  std::vector<InputControl*> out;
  if (!MatchesDevice(device) || control.empty()) return out;
  if (control == "*") {
    for (auto& c : device.allControls())
      if (c->IsTopLevel() && !c->synthetic) out.push_back(c.get());
    return out;
  }
  // Usages ("{Cancel}") are not modelled: such paths match nothing.
  if (control.front() == '{') return out;
  if (InputControl* c = device.GetControl(control)) out.push_back(c);
  return out;
}

bool PathMatchesControl(std::string_view path, const InputControl& control) {
  auto p = ControlPath::Parse(path);
  // The control's device is dereferenced as soon as the path parses, so it must be set.
  if (!p || !p->MatchesDevice(*control.device)) return false;
  if (p->control == "*") return control.IsTopLevel();
  return EqualsIgnoreCase(p->control, control.name) ||
         // "<Mouse>" alone names every control of the device
         p->control.empty();
}

std::string HumanizeControlName(std::string_view name) {
  // By code point: a localised key name ("ö", "é") is upper-cased whole, never byte by byte.
  std::string out;
  bool startWord = true;
  for (size_t i = 0; i < name.size();) {
    // Unsigned, because plain char may be signed and bytes from 0x80 up would then compare as
    // negative.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '/') {
      out += ' ';
      startWord = true;
      ++i;
      continue;
    }
    // Continuation bytes look like 10xxxxxx, so the piece grows until the next lead byte: "é" (C3
    // A9) has length 2.
    size_t len = 1;
    if (c >= 0x80)
      while (i + len < name.size() && (static_cast<unsigned char>(name[i + len]) & 0xC0) == 0x80) ++len;
    const bool asciiUpper = c >= 'A' && c <= 'Z';
    // A capital starts a new word unless a space is already there: "leftStick" gives "Left Stick",
    // while "leftStick/Up" gets one space before "Up", not two.
    if (asciiUpper && !out.empty() && out.back() != ' ') out += ' ';
    const std::string_view piece = name.substr(i, len);
    out += startWord ? Utf8UpperFirst(piece) : std::string(piece);
    startWord = false;
    i += len;
  }
  return out;
}

std::string ControlDisplayName(std::string_view name, bool shortName) {
  struct Names {
    const char* longName;
    const char* shortName;
  };
  // Keys are lower case because the lookup uses the folded name; an entry with a capital would
  // never be found.
  static const std::unordered_map<std::string, Names> table = {
      {"buttonsouth", {"Button South", "A"}},     {"buttoneast", {"Button East", "B"}},
      {"buttonwest", {"Button West", "X"}},       {"buttonnorth", {"Button North", "Y"}},
      {"leftshoulder", {"Left Shoulder", "LB"}},  {"rightshoulder", {"Right Shoulder", "RB"}},
      {"lefttrigger", {"Left Trigger", "LT"}},    {"righttrigger", {"Right Trigger", "RT"}},
      {"leftstickpress", {"Left Stick Press", "LSB"}}, {"rightstickpress", {"Right Stick Press", "RSB"}},
      {"start", {"Start", "Start"}},              {"select", {"Select", "Select"}},
      {"leftstick", {"Left Stick", "LS"}},        {"rightstick", {"Right Stick", "RS"}},
      {"dpad", {"D-Pad", "D-Pad"}},               {"escape", {"Escape", "Esc"}},
      {"enter", {"Enter", "Enter"}},              {"space", {"Space", "Space"}},
      {"uparrow", {"Up Arrow", "Up"}},            {"downarrow", {"Down Arrow", "Down"}},
      {"leftarrow", {"Left Arrow", "Left"}},      {"rightarrow", {"Right Arrow", "Right"}},
      {"leftbutton", {"Left Button", "LMB"}},     {"rightbutton", {"Right Button", "RMB"}},
      {"middlebutton", {"Middle Button", "MMB"}}, {"anykey", {"Any Key", "Any Key"}},
      {"leftshift", {"Left Shift", "LShift"}},    {"rightshift", {"Right Shift", "RShift"}},
      {"leftctrl", {"Left Control", "LCtrl"}},    {"rightctrl", {"Right Control", "RCtrl"}},
      {"leftalt", {"Left Alt", "LAlt"}},          {"rightalt", {"Right Alt", "RAlt"}},
  };
  std::string key;
  for (char c : name) key += AsciiLower(c);
  // "leftStick/up": the parent's name plus the child's
  if (auto slash = key.find('/'); slash != std::string::npos) {
    // Folding keeps the byte count, so the slash found in the key also cuts the original name.
    // "leftStick/up" becomes "Left Stick Up", or "LS Up" when short: the parent comes from the
    // table and "up" from the general rule.
    std::string parent = ControlDisplayName(name.substr(0, slash), shortName);
    return parent + " " + ControlDisplayName(name.substr(slash + 1), shortName);
  }
  if (auto it = table.find(key); it != table.end()) return shortName ? it->second.shortName : it->second.longName;
  // numbered HID buttons: "button10" -> "Button 10" / "B10"
  if (key.size() > 6 && key.rfind("button", 0) == 0 && std::isdigit(static_cast<unsigned char>(key[6])))
    return (shortName ? "B" : "Button ") + key.substr(6);
  // Passes the original spelling, not the folded key, since its capitals mark the word breaks.
  return HumanizeControlName(name);
}

std::string PathDisplayString(std::string_view path, bool shortName) {
  auto p = ControlPath::Parse(path);
  if (!p) return std::string(path);
  // A bare "<Mouse>" names no control, so the layout is the text.
  if (p->control.empty()) return p->layout;
  return ControlDisplayName(p->control, shortName);
}

}  // namespace Engine
