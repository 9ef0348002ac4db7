#include "ContentFolder.h"

namespace fs = std::filesystem;

namespace {
bool HasBuildList(const fs::path& root) {
  std::error_code ec;
  return fs::is_regular_file(ContentFolder::BuildList(root), ec);
}
}  // namespace

ContentFolder ContentFolder::Find(const fs::path& asked, const fs::path& executable, const fs::path& sourceAssets) {
  ContentFolder out;
  std::error_code ec;
  if (!asked.empty()) {
    if (!fs::is_directory(asked, ec))
      out.error = "no content folder " + asked.string() + ": --assets DIR names the game's assets/ folder";
    else if (!HasBuildList(asked))
      out.error = "no build list in " + asked.string() + " (" + BuildList(asked).string() +
                  " is missing): --assets DIR names the game's assets/ folder";
    else
      out.root = asked;
    return out;
  }
  // An installed game keeps assets/ beside the executable; a build inside the source tree finds
  // the tree's; one made elsewhere falls back on the source folder it was built from.
  fs::path dir = fs::weakly_canonical(executable, ec).parent_path();
  if (ec || dir.empty()) dir = executable.parent_path();
  for (fs::path d = dir; !d.empty(); d = d.parent_path()) {
    if (HasBuildList(d / "assets")) return {d / "assets", {}};
    if (d == d.parent_path()) break;
  }
  if (!sourceAssets.empty() && HasBuildList(sourceAssets)) return {sourceAssets, {}};
  out.error = "no game content found: no assets/ folder with scenes/build.json beside " + dir.string() +
              " or above it" + (sourceAssets.empty() ? std::string() : ", nor in " + sourceAssets.string()) +
              "; point the game at its assets/ folder with --assets DIR";
  return out;
}
