/*
 * Maps value and element kinds to the primitive codes and type name strings of the stream. Names
 * are built in layers: an element kind becomes a primitive code, the code a system name, the name
 * gains its assembly, and the result goes inside a generic class name. Null and the empty string
 * mark kinds without a primitive form.
 */
#include "engine/nrbf/TypeNames.h"

namespace Engine::Nrbf {

PrimitiveType PrimitiveOf(Kind k) {
  switch (k) {
    case Kind::Bool: return PrimitiveType::Boolean;
    case Kind::Int32: return PrimitiveType::Int32;
    case Kind::Int64: return PrimitiveType::Int64;
    case Kind::Float: return PrimitiveType::Single;
    case Kind::Double: return PrimitiveType::Double;
    default: return PrimitiveType::Null;
  }
}

PrimitiveType PrimitiveOf(ElementKind k) {
  switch (k) {
    case ElementKind::Bool: return PrimitiveType::Boolean;
    case ElementKind::Int32: return PrimitiveType::Int32;
    case ElementKind::Int64: return PrimitiveType::Int64;
    case ElementKind::Float: return PrimitiveType::Single;
    case ElementKind::Double: return PrimitiveType::Double;
    default: return PrimitiveType::Null;
  }
}

std::string_view SystemTypeName(PrimitiveType p) {
  switch (p) {
    case PrimitiveType::Boolean: return "System.Boolean";
    case PrimitiveType::Int32: return "System.Int32";
    case PrimitiveType::Int64: return "System.Int64";
    case PrimitiveType::Single: return "System.Single";
    case PrimitiveType::Double: return "System.Double";
    default: return {};
  }
}

// Object and String have no primitive code here, so they are named directly; scalar kinds go
// through PrimitiveOf, as Int32 gives System.Int32.
std::string QualifiedName(const ElementType& e) {
  std::string name;
  switch (e.kind) {
    case ElementKind::Object: name = "System.Object"; break;
    case ElementKind::String: name = "System.String"; break;
    // Returns early because a class takes the game library, not the system assembly appended
    // below.
    case ElementKind::Class: return e.className + ", " + std::string(kGameLibrary);
    default: name = std::string(SystemTypeName(PrimitiveOf(e.kind))); break;
  }
  return name + ", " + std::string(kSystemAssembly);
}

// The closing brackets end the second argument and the argument list, so the prefix must already
// have opened the list and its first argument.
static std::string StringKeyed(std::string_view prefix, const ElementType& valueType) {
  return std::string(prefix) + "System.String, " + std::string(kSystemAssembly) + "],[" + QualifiedName(valueType) + "]]";
}

std::string DictionaryClassName(const ElementType& valueType) { return StringKeyed(kDictionaryPrefix, valueType); }
std::string KeyValuePairClassName(const ElementType& valueType) { return StringKeyed(kKeyValuePairPrefix, valueType); }
std::string ListClassName(const ElementType& element) {
  return std::string(kListPrefix) + QualifiedName(element) + "]]";
}

BinaryType ArrayMemberType(ElementKind k) {
  switch (k) {
    case ElementKind::Object: return BinaryType::ObjectArray;
    case ElementKind::String: return BinaryType::StringArray;
    case ElementKind::Class: return BinaryType::Object;
    default: return BinaryType::PrimitiveArray;
  }
}

}  // namespace Engine::Nrbf
