#pragma once
// Reading and writing a serialisable class as JSON text, and copying fields between two
// instances of one class. Errors go to DataErrors; the return values count them.
#include <functional>
#include <string>
#include <string_view>

#include "engine/serialization/FieldVisitor.h"
#include "engine/serialization/ReadContext.h"

namespace Engine::Serialization {

/// Calls `visit` with a reader on the parsed text; returns the number of errors reported
/// (a syntax error counts one and leaves the target untouched).
size_t ReadText(std::string_view text, std::string_view file, const std::function<void(FieldVisitor&)>& visit,
                ReadContext* ctx = nullptr);
/// ReadText on the whole of the file at `fsPath`, named `file` in errors; a file that cannot
/// be read is reported ("file not found") and counts one error.
size_t ReadFile(const std::string& fsPath, std::string_view file, const std::function<void(FieldVisitor&)>& visit,
                ReadContext* ctx = nullptr);
/// Calls `visit` with a writer and gives the text (`indent` < 0: one line).
std::string WriteText(const std::function<void(FieldVisitor&)>& visit, int indent = 2, WriteContext* ctx = nullptr);

/// Reads a record (a Reflected class or a plain record with VisitFields).
template <class T>
size_t FromJson(T& target, std::string_view text, std::string_view file = {}, ReadContext* ctx = nullptr) {
  return ReadText(text, file, [&](FieldVisitor& v) { Visit(v, target); }, ctx);
}
template <class T>
std::string ToJson(T& source, int indent = 2, WriteContext* ctx = nullptr) {
  return WriteText([&](FieldVisitor& v) { Visit(v, source); }, indent, ctx);
}
/// Copies every field of `from` into `to` (same class); object references keep their targets.
void CopyFields(Reflected& from, Reflected& to);

}  // namespace Engine::Serialization
