#ifndef KA_VAR_VAL_REF_H
#define KA_VAR_VAL_REF_H

#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbHeaderTypes.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaString.h"

#include <type_traits>

class KaDbDatabase;
class KaDbObjectId;
class KaResBuf;

// A system variable's new value as the dictionary's setters read it: a result buffer bound to the database
// (for handles) and to the variable's name (for errors). as<T>() reads the value in the variable's type.
// Numbers are never narrowed: an integer that does not fit the variable's type is refused with
// KaError_InvalidSysvarValue and the type's range (300 for an 8-bit variable, 70000 for a 16-bit one); a
// buffer of a kind the type cannot take is refused with the reader's error (68, "Invalid ResBuf").
class KA_EXPORT KaVarValRef
{
public:
  KaVarValRef(const KaResBuf* pValue, const KaDbDatabase* pDb, const wchar_t* name);

  template <class T>
  T as() const
  {
    if constexpr (std::is_same_v<T, bool>)
      return toBool();
    else if constexpr (std::is_same_v<T, double>)
      return toDouble();
    else if constexpr (std::is_same_v<T, KaString>)
      return toString();
    else if constexpr (std::is_same_v<T, KaGePoint3d>)
      return toPoint3d();
    else if constexpr (std::is_same_v<T, KaGePoint2d>)
    {
      const KaGePoint3d point = toPoint3d();
      return KaGePoint2d(point.x, point.y);
    }
    else if constexpr (std::is_same_v<T, KaCmColor>)
      return toColor();
    else if constexpr (std::is_same_v<T, KaCmTransparency>)
      return toTransparency();
    else if constexpr (std::is_class_v<T> && std::is_base_of_v<KaDbObjectId, T>)
    {
      T id;
      readObjectId(id);
      return id;
    }
    else if constexpr (std::is_same_v<T, KaInt8>)
      return static_cast<T>(toInteger(-128, 127, kEightBit));
    else if constexpr (std::is_same_v<T, KaUInt8>)
      return static_cast<T>(toInteger(0, 255, kEightBit | kReinterpretEightBit));
    else if constexpr (std::is_same_v<T, KaInt16>)
      return static_cast<T>(toInteger(-32768, 32767, kSixteenBit));
    else if constexpr (std::is_same_v<T, KaUInt16>)
      return static_cast<T>(toInteger(0, 65535, kSixteenBit | kReinterpretSixteenBit));
    else if constexpr (std::is_same_v<T, KaInt32>)
      return static_cast<T>(toInteger(-2147483647 - 1, 2147483647, 0));
    else if constexpr (std::is_same_v<T, KaUInt32>)
      return static_cast<T>(static_cast<KaUInt32>(toInteger(-2147483647 - 1, 2147483647, 0)));
    else if constexpr (std::is_same_v<T, KaDb::LoftParamType>)
      return static_cast<T>(toInteger(-2147483647 - 1, 2147483647, 0));
    else if constexpr (std::is_enum_v<T>)
      return static_cast<T>(toInteger(-2147483647 - 1, 2147483647, kSixteenBit));
    else
      static_assert(std::is_void_v<T>, "no system-variable reading for this type");
  }

private:
  enum IntegerFlags
  {
    kEightBit = 1,              // an 8-bit variable (a boolean buffer is refused)
    kSixteenBit = 2,            // read as a 16-bit value: a boolean buffer gives 0 or 1
    kReinterpretEightBit = 4,   // an 8-bit buffer keeps its 8 bits (unsigned variables)
    kReinterpretSixteenBit = 8  // a negative 16-bit value keeps its 16 bits (unsigned variables)
  };

  bool toBool() const;
  double toDouble() const;
  KaString toString() const;
  KaGePoint3d toPoint3d() const;
  KaCmColor toColor() const;
  KaCmTransparency toTransparency() const;
  void readObjectId(KaDbObjectId& id) const;
  long long toInteger(long long lo, long long hi, int flags) const;

  const KaResBuf* m_pValue;
  const KaDbDatabase* m_pDb;
  const wchar_t* m_name;
};

#endif
