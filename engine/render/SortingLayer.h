#pragma once
// Named sorting layers, drawn in the order they are listed ("Default" is always there).
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SortingLayer {
 public:
  /// Replaces the layer list (project set-up); "Default" is added first when missing.
  static void SetLayers(std::vector<std::string> names);
  static const std::vector<std::string>& layers();
  /// Id of the layer (its index); unknown names log once and give Default's id 0.
  static int NameToID(std::string_view name);
  static std::string IDToName(int id);
  /// Draw rank of the layer; higher draws later (on top).
  static int GetLayerValueFromID(int id);
};

}  // namespace Engine
