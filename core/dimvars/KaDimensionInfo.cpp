/*
 * Holds the dimension variables and gives access to them by DXF code. The list macro
 * KA_DIMENSION_VARIABLES is expanded for the name table, the defaults and both switches, so these
 * follow the same rows. Values leave through toResBuf and enter through fromResBuf, which choose
 * the conversion from the variable's type at compile time. The combined dimfit and dimunit values
 * are computed from two members each.
 */
#include "KaDimensionInfo.h"
#include "KaDmUtil.h"
#include "KaError.h"
#include "KaError_InvalidResBuf.h"

#include <type_traits>

namespace
{
struct VariableInfo
{
  const wchar_t* name;
  int code;
};

#define KA_DIM_INFO(Name, name, Type, Code, ...) {L## #name, Code},
const VariableInfo s_variables[] = {KA_DIMENSION_VARIABLES(KA_DIM_INFO)};
#undef KA_DIM_INFO
// Ties the list to kCount, which bounds the searches and index checks below: a row added without
// raising the count stops the build.
static_assert(sizeof(s_variables) / sizeof(s_variables[0]) == KaDimensionInfo::kCount);

// The override form of a value.
template <class T>
KaResBufPtr toResBuf(const T& value)
{
  // The item gets the extended data code for its kind of value, not the DXF code of the variable.
  // Types not named here end in the last branch as 16-bit integers, so true becomes 1.
  if constexpr (std::is_same_v<T, double>)
    return KaResBuf::newRb(1040, value);
  else if constexpr (std::is_same_v<T, KaString>)
    return KaResBuf::newRb(1000, value);
  else if constexpr (std::is_same_v<T, KaCmColor>)
    return KaResBuf::newRb(1070, static_cast<KaInt16>(value.colorIndex()));
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
  {
    KaResBufPtr pRb = KaResBuf::newRb(1005);
    pRb->setHandle(value.isNull() ? KaDbHandle() : value.getHandle());
    return pRb;
  }
  else
    return KaResBuf::newRb(1070, static_cast<KaInt16>(value));
}

template <class T>
T fromResBuf(const KaResBuf* pRb, KaDbDatabase* pDb)
{
  // The item must already hold the kind of value the type asks for; only the colour branch looks
  // at its group code.
  if constexpr (std::is_same_v<T, double>)
    return pRb->getDouble();
  else if constexpr (std::is_same_v<T, KaString>)
    return pRb->getString();
  else if constexpr (std::is_same_v<T, bool>)
    return pRb->getInt16() != 0;
  else if constexpr (std::is_same_v<T, KaUInt8>)
    return static_cast<KaUInt8>(pRb->getInt8());
  else if constexpr (std::is_same_v<T, KaCmColor>)
  {
    // Such an item carries a whole colour, taken as it is; otherwise the value is read as a colour
    // index.
    if (pRb->restype() == 5011)
      return pRb->getColor();
    const int index = pRb->getInt16();
    KaCmColor colour;
    // An index out of range becomes 0 and is not clamped to the nearest end, so -1 gives 0.
    colour.setColorIndex(static_cast<KaUInt16>(index < 0 || index > KaCmColor::MaxColorIndex ? 0 : index));
    return colour;
  }
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
    return pRb->getObjectId(pDb); // an id held directly, or a handle looked up in the database
  else
    return static_cast<T>(pRb->getInt16()); // short, unsigned short and lineweight from 16 bits
}
// The auditor with the rules only the dimension variables use: arrow blocks may be null and are
// nulled when bad; a colour index outside 0..256 is told twice (the colour, then the variable).
} // namespace

KaDimensionInfo::KaDimensionInfo()
{
  setDefaultVar(KaDb::kEnglish);
}

void KaDimensionInfo::setDefaultVar(KaDb::MeasurementValue measurement)
{
// Overwrites every listed variable through its own default function, so a default asked for singly
// agrees with the one stored here.
#define KA_DIM_STORE_DEFAULT(Name, name, ...) m_##name = defVal##Name(measurement);
  KA_DIMENSION_VARIABLES(KA_DIM_STORE_DEFAULT)
#undef KA_DIM_STORE_DEFAULT
}

// Any measurement other than English gets the metric default.
#define KA_DIM_DEFAULT(Name, name, Type, Code, Imperial, Metric, ...)                                   \
  Type KaDimensionInfo::defVal##Name(KaDb::MeasurementValue measurement)                                \
  {                                                                                                     \
    return measurement != KaDb::kEnglish ? Type(Metric) : Type(Imperial);                               \
  }
KA_DIMENSION_VARIABLES(KA_DIM_DEFAULT)
#undef KA_DIM_DEFAULT

int KaDimensionInfo::dimfit() const
{
  return KaDmUtil::dimfit(m_dimatfit, m_dimtmove);
}

void KaDimensionInfo::setDimfit(int value)
{
  // Both members are derived from the one value, so whatever either held before is lost.
  m_dimtmove = static_cast<KaInt16>(KaDmUtil::dimtmove(value));
  m_dimatfit = static_cast<KaInt16>(KaDmUtil::dimatfit(value));
}

int KaDimensionInfo::dimunit() const
{
  return KaDmUtil::dimunit(m_dimlunit, m_dimfrac);
}

void KaDimensionInfo::setDimunit(int value)
{
  m_dimfrac = static_cast<KaInt16>(KaDmUtil::dimfrac(value));
  m_dimlunit = static_cast<KaInt16>(KaDmUtil::dimlunit(value));
}

// An unknown code gives a null pointer. That includes 5, 6 and 7, which only the setter accepts.
KaResBufPtr KaDimensionInfo::getByDxfCode(int code) const
{
  switch (code)
  {
// Codes must differ between rows, since a repeated case label does not compile.
#define KA_DIM_GET_CASE(Name, name, Type, Code, ...) \
  case Code:                                         \
    return toResBuf<Type>(m_##name);
    KA_DIMENSION_VARIABLES(KA_DIM_GET_CASE)
#undef KA_DIM_GET_CASE
  default:
    return KaResBufPtr();
  }
}

void KaDimensionInfo::setByDxfCode(int code, const KaResBuf* pValue, KaDbDatabase* pDb)
{
  // Checked before the code is looked at, so a null item throws even for a code that would
  // otherwise be ignored.
  if (!pValue)
    throw KaError_InvalidResBuf();
  switch (code)
  {
#define KA_DIM_SET_CASE(Name, name, Type, Code, ...) \
  case Code:                                         \
    m_##name = fromResBuf<Type>(pValue, pDb);        \
    return;
    KA_DIMENSION_VARIABLES(KA_DIM_SET_CASE)
#undef KA_DIM_SET_CASE
  case 5:
    // Codes 5, 6 and 7 set the arrow blocks through a lookup of their own instead of fromResBuf.
    m_dimblk = _getArrowIdFromResBuf(pValue, pDb);
    return;
  case 6:
    m_dimblk1 = _getArrowIdFromResBuf(pValue, pDb);
    return;
  case 7:
    m_dimblk2 = _getArrowIdFromResBuf(pValue, pDb);
    return;
  default:
    return;
  }
}

// The position found is the index variableName takes; -1 for an unknown code makes that function
// return null.
int KaDimensionInfo::indexOfDxfCode(int code)
{
  for (int i = 0; i < kCount; ++i)
    if (s_variables[i].code == code)
      return i;
  return -1;
}

const wchar_t* KaDimensionInfo::variableName(int index)
{
  // The upper-case names are built once, on the first call. The array is static, so the returned
  // pointers stay valid after the call and callers must not free them.
  static const auto names = [] {
    static KaString upper[kCount];
    for (int i = 0; i < kCount; ++i)
      upper[i] = KaString(s_variables[i].name).makeUpper();
    return upper;
  }();
  return index >= 0 && index < kCount ? names[index].c_str() : nullptr;
}
