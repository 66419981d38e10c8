/*
 * Maps a value type number to a C++ type at compile time. The result is an empty tag, so a caller
 * can take its decltype and read the nested type without building a value. Each number gets
 * exactly one tag, and one that matches no test gets std::monostate.
 */
#ifndef KA_DXF_VALUE_TYPE_H
#define KA_DXF_VALUE_TYPE_H

#include "KaBinaryData.h"
#include "KaDxfCode.h"
#include "KaRootExport.h"

#include <type_traits>
#include <variant>

// Declarations are enough here, because std::type_identity only names its argument and never needs
// the complete class.
class KaDbObjectId;
class KaGePoint3d;
class KaString;

// The C++ type of a value type's values, as a std::type_identity; std::monostate for kNone.
template <int Type>
constexpr auto kadbDxfValueTag()
{
  // With if constexpr only the chosen return is instantiated; plain ifs would give the auto return
  // type conflicting deductions.
  if constexpr (KaDxfCode::isText(Type))
    return std::type_identity<KaString>();
  else if constexpr (KaDxfCode::isId(Type))
    return std::type_identity<KaDbObjectId>();
  else if constexpr (Type == KaDxfCode::kReal || Type == KaDxfCode::kAngle)
    return std::type_identity<double>();
  else if constexpr (Type == KaDxfCode::kBool)
    return std::type_identity<bool>();
  else if constexpr (Type == KaDxfCode::kInt8)
    return std::type_identity<KaInt8>();
  else if constexpr (Type == KaDxfCode::kInt16)
    return std::type_identity<KaInt16>();
  else if constexpr (Type == KaDxfCode::kInt32)
    return std::type_identity<KaInt32>();
  else if constexpr (Type == KaDxfCode::kInt64)
    return std::type_identity<KaInt64>();
  else if constexpr (Type == KaDxfCode::kPoint)
    return std::type_identity<KaGePoint3d>();
  else if constexpr (Type == KaDxfCode::kBinaryChunk)
    return std::type_identity<KaBinaryData>();
  else
    return std::type_identity<std::monostate>();
}

#endif
