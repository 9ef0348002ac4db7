/*
 * Holds the numeric codes and type names that the stream reader compares against. The enum values
 * are the bytes found in the stream itself, so renumbering one breaks the reading of existing
 * data. The name constants are matched as text, either whole or as a prefix.
 */
#pragma once
// Record and type codes of the binary stream, and the type names our saves use.
#include <cstdint>
#include <string_view>

namespace Engine::Nrbf {

// The reader refuses codes 2 and 3, whose records give member names without types, and accepts
// MessageEnd only between top-level records.
enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

// The reader takes PrimitiveArray as the highest valid code when it checks a byte, so it has to
// stay the largest value.
enum class BinaryType : uint8_t {
  Primitive = 0, String = 1, Object = 2, SystemClass = 3, Class = 4,
  ObjectArray = 5, StringArray = 6, PrimitiveArray = 7,
};

// Listing a type here does not make it readable: the reader accepts Boolean, Int32, Int64, Single
// and Double, and uses Null as its "not set" value.
enum class PrimitiveType : uint8_t {
  Boolean = 1, Byte = 2, Char = 3, Decimal = 5, Double = 6, Int16 = 7, Int32 = 8, Int64 = 9,
  SByte = 10, Single = 11, TimeSpan = 12, DateTime = 13, UInt16 = 14, UInt32 = 15, UInt64 = 16,
  Null = 17, String = 18,
};

/// The library our own classes (records, enums, surrogate vectors) are declared in.
inline constexpr std::string_view kGameLibrary = "Brawler, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
inline constexpr std::string_view kSystemAssembly =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// These prefixes stop right where the type arguments begin, so one prefix matches every
// instantiation and the text after it starts with the first argument's name.
inline constexpr std::string_view kDictionaryPrefix = "System.Collections.Generic.Dictionary`2[[";
inline constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
inline constexpr std::string_view kKeyValuePairPrefix = "System.Collections.Generic.KeyValuePair`2[[";
inline constexpr std::string_view kStringComparerClass =
    "System.Collections.Generic.GenericEqualityComparer`1[[System.String, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";

// Class names the surrogates write engine vectors and colours under.
inline constexpr std::string_view kVector2Class = "Engine.Vector2";
inline constexpr std::string_view kVector3Class = "Engine.Vector3";
inline constexpr std::string_view kQuaternionClass = "Engine.Quaternion";
inline constexpr std::string_view kColorClass = "Engine.Color";

}  // namespace Engine::Nrbf
