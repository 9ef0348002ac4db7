#pragma once
// Reads clips and animator controllers from their JSON data. Bad data is a load error: an error
// line per fault naming the file and its JSON path (and the state, where one is at fault), and
// no result.
#include <string>
#include <string_view>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"

namespace Engine {

class AssetDatabase;
class FieldVisitor;

class AnimationAssets {
 public:
  /// `assetName` names the data in errors. Clips referenced by file are looked up relative
  /// to `baseDir` (paths may not be absolute or climb out with "..").
  [[nodiscard]] static AnimationClipPtr ParseClip(std::string_view json, std::string_view assetName);
  [[nodiscard]] static AnimationClipPtr LoadClip(const std::string& path);
  [[nodiscard]] static AnimatorControllerPtr ParseController(std::string_view json, std::string_view assetName,
                                                             const std::string& baseDir = {});
  [[nodiscard]] static AnimatorControllerPtr LoadController(const std::string& path);

  /// A controller by its path under the assets folder of the current world (or the default
  /// one). Shared within that world while anyone holds it; none with errors when it cannot be read.
  [[nodiscard]] static AnimatorControllerPtr LoadControllerAsset(std::string_view assetPath);
  /// The same from a given world's store: every unit of a kind shares its one controller.
  [[nodiscard]] static AnimatorControllerPtr LoadControllerAsset(AssetDatabase& store, std::string_view assetPath);
  /// Reads the clip record at the visitor's place (an inline clip of a timeline or controller);
  /// bad values are reported through the visitor.
  static std::shared_ptr<AnimationClip> ReadClip(FieldVisitor& v, std::string_view fallbackName);
  /// Reads the optional "float", "int" or "string" argument of an event or signal record.
  static void ReadMessageArg(FieldVisitor& v, MessageArg& arg);

  /// The assets folder of the current world, else the default one.
  static std::string AssetsRoot();

  /// Joins a data-relative path to `baseDir`; empty when the path is absolute or climbs out.
  static std::string SafeJoin(const std::string& baseDir, std::string_view relative);
  /// Reads a whole text file; false when it cannot be read.
  [[nodiscard]] static bool ReadText(const std::string& path, std::string& out);
};

}  // namespace Engine
