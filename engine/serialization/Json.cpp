/*
 * Runs a caller's visit function over a JSON document: parsed text is handed to a JsonReader,
 * while a JsonWriter fills an empty document that is then dumped as text. Copying joins the two,
 * writing one object into a temporary document and reading that back into the other.
 */
#include "engine/serialization/Json.h"

#include "engine/serialization/JsonVisitors.h"

namespace Engine::Serialization {

namespace {
size_t ReadDocument(const detail::Json& doc, std::string_view file, const std::function<void(FieldVisitor&)>& visit,
                    ReadContext* ctx) {
  detail::JsonReader reader(doc, std::string(file), ctx);
  visit(reader);
  return reader.errors();
}
}  // namespace

size_t ReadText(std::string_view text, std::string_view file, const std::function<void(FieldVisitor&)>& visit,
                ReadContext* ctx) {
  detail::Json doc;
  if (!detail::ParseJson(text, file, doc)) return 1;
  return ReadDocument(doc, file, visit, ctx);
}

size_t ReadFile(const std::string& fsPath, std::string_view file, const std::function<void(FieldVisitor&)>& visit,
                ReadContext* ctx) {
  detail::Json doc;
  if (!detail::ParseJsonFile(fsPath, file, doc)) return 1;
  return ReadDocument(doc, file, visit, ctx);
}

// The document starts as an empty record, so a `visit` that writes nothing gives {} rather than
// null.
std::string WriteText(const std::function<void(FieldVisitor&)>& visit, int indent, WriteContext* ctx) {
  detail::Json doc = detail::Json::object();
  detail::JsonWriter writer(doc, ctx);
  visit(writer);
  // Text that is not valid UTF-8 is written with replacement characters rather than thrown on.
  return doc.dump(indent, ' ', false, detail::Json::error_handler_t::replace);
}

// Writer and reader need the same two settings. Assets travel as indexes into `assets`, so one
// without a path is still copied, and raw ids let references resolve without a ReadContext.
void CopyFields(Reflected& from, Reflected& to) {
  detail::Json doc = detail::Json::object();
  std::vector<std::shared_ptr<DataAsset>> assets;
  detail::JsonWriter writer(doc);
  writer.SetRawIds(true);
  writer.SetAssetTable(&assets);
  Visit(writer, from);
  detail::JsonReader reader(doc, "copy");
  reader.SetRawIds(true);
  reader.SetAssetTable(&assets);
  Visit(reader, to);
}

}  // namespace Engine::Serialization
