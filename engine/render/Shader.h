#pragma once
// A GLSL program under assets/shaders/<name>.glsl: one file with VERTEX and FRAGMENT sections.
// A line "#pragma keywords A B C" declares the keywords a material may switch on; each enabled
// keyword becomes a #define when the program is built. A line "#pragma keyword_if_set K P Q"
// switches K on by itself for every material that has property P or Q, so code that only
// matters once such a property is given costs nothing before.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Shader {
 public:
  /// Where Find looks for shader files (default "assets/shaders").
  static void SetSearchPath(std::string dir);
  static const std::string& SearchPath();
  /// The shader called `name` (cached). A missing file is logged once and yields a shader with no
  /// source, which the renderer draws with its built-in program.
  static std::shared_ptr<Shader> Find(std::string_view name);
  /// A shader from source text (tests, generated content).
  [[nodiscard]] static std::shared_ptr<Shader> FromSource(std::string name, std::string source);

  /// Interns a property name; ids are stable for the process.
  static int PropertyToID(std::string_view name);
  static const std::string& IDToProperty(int id);

  const std::string& name() const { return name_; }
  const std::string& source() const { return source_; }
  bool valid() const { return !source_.empty(); }
  /// Whether the shader declares `keyword`.
  bool HasKeyword(std::string_view keyword) const;
  const std::vector<std::string>& keywords() const { return keywords_; }
  /// A keyword on for materials that have any of `properties` (property ids).
  struct KeywordIfSet {
    std::string keyword;
    std::vector<int> properties;
  };
  const std::vector<KeywordIfSet>& keywordsIfSet() const { return keywordsIfSet_; }
  uint64_t id() const { return id_; }

 private:
  Shader(std::string name, std::string source);
  std::string name_, source_;
  std::vector<std::string> keywords_;
  std::vector<KeywordIfSet> keywordsIfSet_;
  uint64_t id_;
};

}  // namespace Engine
