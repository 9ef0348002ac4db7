#pragma once
// The JSON reader and writer behind FieldVisitor, for the engine's loaders (the only place
// besides the save inspector that sees the JSON library).
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/serialization/FieldVisitor.h"
#include "engine/serialization/ReadContext.h"

namespace Engine::detail {

using Json = nlohmann::json;

/// Reads fields from a parsed document. Reports each problem through DataErrors.
class JsonReader final : public FieldVisitor {
 public:
  JsonReader(const Json& root, std::string file, ReadContext* ctx = nullptr, std::string basePath = {});
  Mode mode() const override { return Mode::Read; }
  /// Object references given as raw packed ids (field copies inside one world).
  void SetRawIds(bool raw) { rawIds_ = raw; }
  /// Asset references given as indexes into this table (field copies).
  void SetAssetTable(std::vector<std::shared_ptr<DataAsset>>* t) { assets_ = t; }
  /// Marks a key of the current record as handled so it is not reported as unknown.
  void Consume(std::string_view key);
  /// Marks a key of the current record as not a field: fields of that name read as absent
  /// (the class key "type" of a record whose class has a field called "type").
  void Hide(std::string_view key);
  /// Reads the record's "fields" sub-record with `visit` too: the place for fields whose names
  /// are taken by the record's own keys.
  template <class F>
  void VisitExtraFields(F&& visit) {
    if (!EnterExtraFields()) return;
    visit(*this);
    ExitExtraFields();
  }
  bool EnterExtraFields() override;
  void ExitExtraFields() override;
  /// Skips the unknown-field check for the current record (free-form records).
  void AllowUnknown() { if (!frames_.empty()) frames_.back().allowUnknown = true; }
  size_t errors() const { return errors_; }
  std::string Path() const;
  const Json& Current() const { return *nodes_.back(); }

  bool EnterField(std::string_view name) override;
  void ExitField() override;
  bool EnterObject() override;
  void ExitObject() override;
  bool EnterArray(size_t& count) override;
  void EnterElement(size_t index) override;
  void ExitElement() override;
  void ExitArray() override {}
  bool IsNull() override { return nodes_.back()->is_null(); }
  void WriteNull() override {}
  bool TypeName(std::string& name) override;
  void Error(std::string_view what) override;
  void IgnoreRest() override { AllowUnknown(); }

  void Bool(bool& v) override;
  void Int(int64_t& v, int64_t min, int64_t max) override;
  void Float(double& v) override;
  void String(std::string& v) override;
  void Enum(int64_t& v, std::span<const EnumEntry> names) override;
  void Floats(float* values, std::span<const char* const> keys) override;
  void Asset(std::shared_ptr<DataAsset>& asset, bool (*want)(const DataAsset&), std::string_view typeName) override;
  void ObjectRef(ObjectId& id, const ObjectRefTarget& target) override;

 private:
  struct Frame {
    const Json* obj;
    std::vector<std::string> used;
    std::vector<std::string> hidden;
    bool allowUnknown = false;
  };
  void Expected(std::string_view what);
  std::vector<const Json*> nodes_;
  std::vector<std::string> path_;
  std::vector<Frame> frames_;
  std::string file_;
  std::string basePath_;
  ReadContext* ctx_;
  bool rawIds_ = false;
  std::vector<std::shared_ptr<DataAsset>>* assets_ = nullptr;
  size_t errors_ = 0;
};

/// Writes fields into a document.
class JsonWriter final : public FieldVisitor {
 public:
  explicit JsonWriter(Json& root, WriteContext* ctx = nullptr) : ctx_(ctx) { nodes_.push_back(&root); }
  Mode mode() const override { return Mode::Write; }
  void SetRawIds(bool raw) { rawIds_ = raw; }
  void SetAssetTable(std::vector<std::shared_ptr<DataAsset>>* t) { assets_ = t; }
  Json& Current() { return *nodes_.back(); }

  bool EnterField(std::string_view name) override;
  void ExitField() override { nodes_.pop_back(); }
  bool EnterObject() override;
  void ExitObject() override {}
  bool EnterArray(size_t& count) override;
  void EnterElement(size_t index) override;
  void ExitElement() override { nodes_.pop_back(); }
  void ExitArray() override {}
  bool IsNull() override { return false; }
  void WriteNull() override { *nodes_.back() = nullptr; }
  bool TypeName(std::string& name) override;
  void Error(std::string_view) override {}

  void Bool(bool& v) override { *nodes_.back() = v; }
  void Int(int64_t& v, int64_t, int64_t) override { *nodes_.back() = v; }
  void Float(double& v) override { *nodes_.back() = v; }
  void String(std::string& v) override { *nodes_.back() = v; }
  void Enum(int64_t& v, std::span<const EnumEntry> names) override;
  void Floats(float* values, std::span<const char* const> keys) override;
  void Asset(std::shared_ptr<DataAsset>& asset, bool (*want)(const DataAsset&), std::string_view typeName) override;
  void ObjectRef(ObjectId& id, const ObjectRefTarget& target) override;

 private:
  std::vector<Json*> nodes_;
  std::vector<const Json*> typed_;  // records whose "type" key holds their class
  WriteContext* ctx_;
  bool rawIds_ = false;
  std::vector<std::shared_ptr<DataAsset>>* assets_ = nullptr;
};

/// Parses JSON text; on a syntax error reports it (file, line and column) and gives none.
[[nodiscard]] bool ParseJson(std::string_view text, std::string_view file, Json& out);
/// Reads a whole file and parses it; a missing or unreadable file is reported.
[[nodiscard]] bool ParseJsonFile(const std::string& fsPath, std::string_view displayName, Json& out);
const char* KindOf(const Json& j);

}  // namespace Engine::detail
