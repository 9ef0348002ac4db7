// brawler-save: prints a save stream (a save file or its Base64 text) as JSON.
// Exits 1 with the reader's error on a bad stream, 2 on bad usage or an unreadable file.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/nrbf/Base64.h"
#include "engine/nrbf/Json.h"
#include "engine/nrbf/Reader.h"
#include "engine/storage/SafeFile.h"

namespace {
// Turns the arguments and the input bytes into JSON in one pass: choose the form and the source,
// load all the bytes, undo Base64 when needed, parse, print. One byte vector carries the data
// through these steps, so the parser sees binary whichever form came in. Error messages go to
// standard error, which keeps them out of JSON sent down a pipe.
const char* kUsage =
    "usage: brawler-save [--base64|--binary] [FILE]\n"
    "Prints a save (the data.sav file, or the Base64 text of the phone form) as JSON.\n"
    "Reads standard input when FILE is missing or '-'. The form is detected unless given.\n";

// A zero first byte marks the binary form; it is no Base64 character. Empty input counts as text.
bool LooksBinary(const std::vector<uint8_t>& bytes) { return !bytes.empty() && bytes[0] == 0; }
}  // namespace

int main(int argc, char** argv) {
  enum class Form { Detect, Base64, Binary } form = Form::Detect;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--base64")
      form = Form::Base64;
    else if (a == "--binary")
      form = Form::Binary;
    else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      // Needs more than one character, so a lone '-' gets past this branch and becomes the path.
      std::fprintf(stderr, "brawler-save: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    } else if (path.empty())
      path = a;
    else {
      std::fprintf(stderr, "brawler-save: more than one file given\n%s", kUsage);
      return 2;
    }
  }

  std::vector<uint8_t> bytes;
  if (path.empty() || path == "-") {
    std::cin >> std::noskipws;
    bytes.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    Engine::FileRead read = Engine::SafeFile::Read(path);
    if (!read) {
      std::fprintf(stderr, "brawler-save: cannot read %s: %s\n", path.c_str(), read.reason.c_str());
      return 2;
    }
    bytes = std::move(read.bytes);
  }

  // --base64 decodes even when the first byte is zero, and --binary never decodes; only Detect
  // looks at the data.
  if (form == Form::Base64 || (form == Form::Detect && !LooksBinary(bytes))) {
    auto decoded = Engine::Base64::Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!decoded) {
      std::fprintf(stderr, "brawler-save: not a save stream and not valid Base64 text\n");
      return 1;
    }
    bytes = std::move(*decoded);
  }

  auto result = Engine::Nrbf::Read(bytes, Engine::Nrbf::SurrogateSelectorCreator::Create());
  if (!result) {
    std::fprintf(stderr, "brawler-save: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("%s\n", Engine::Nrbf::ToJson(*result.value).c_str());
  return 0;
}
