#pragma once
// Type names shared by the reader and the writer (internal to the module).
#include <string>
#include <string_view>

#include "engine/nrbf/Format.h"
#include "engine/nrbf/Value.h"

namespace Engine::Nrbf {

/// The primitive code of a scalar kind, or Null for other kinds.
PrimitiveType PrimitiveOf(Kind k);
PrimitiveType PrimitiveOf(ElementKind k);
/// "System.Int32" and so on for the primitives the saves use; empty for others.
std::string_view SystemTypeName(PrimitiveType p);
/// The assembly-qualified name of an element type ("System.Int32, mscorlib, ...").
std::string QualifiedName(const ElementType& e);
std::string DictionaryClassName(const ElementType& valueType);
std::string KeyValuePairClassName(const ElementType& valueType);
std::string ListClassName(const ElementType& element);
/// How a list declares its backing array member.
BinaryType ArrayMemberType(ElementKind k);

}  // namespace Engine::Nrbf
