#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaRxEventImpl.h"
#include "KaSysVarValidator.h"
#include "KaDbDatabaseInternal.h"

#include <type_traits>

namespace
{
constexpr int kFirstDimensionOpcode = 375;

enum DimensionIndex
{
#define KA_DB_DIMENSION_INDEX(Name, name, ...) kDimension_##name,
  KA_DIMENSION_VARIABLES(KA_DB_DIMENSION_INDEX)
#undef KA_DB_DIMENSION_INDEX
};

// Exact comparison: reals with no tolerance (a NaN never equals), colours with names and books.
template <class T>
bool sameDimensionValue(const T& a, const T& b)
{
  return a == b;
}

template <class T>
void writeDimensionValue(KaDbDwgFiler* pFiler, const T& value)
{
  if constexpr (std::is_same_v<T, bool>)
    pFiler->wrBool(value);
  else if constexpr (std::is_same_v<T, double>)
    pFiler->wrDouble(value);
  else if constexpr (std::is_same_v<T, KaString>)
    pFiler->wrString(value);
  else if constexpr (std::is_same_v<T, KaCmColor>)
    value.dwgOut(pFiler);
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
    pFiler->wrHardPointerId(value);
  else if constexpr (std::is_same_v<T, KaUInt8>)
    pFiler->wrInt8(static_cast<KaInt8>(value));
  else
    pFiler->wrInt16(static_cast<KaInt16>(value)); // short, unsigned short, lineweight
}

template <class T>
T readDimensionValue(KaDbDwgFiler* pFiler)
{
  if constexpr (std::is_same_v<T, bool>)
    return pFiler->rdBool();
  else if constexpr (std::is_same_v<T, double>)
    return pFiler->rdDouble();
  else if constexpr (std::is_same_v<T, KaString>)
    return pFiler->rdString();
  else if constexpr (std::is_same_v<T, KaCmColor>)
  {
    KaCmColor colour;
    colour.dwgIn(pFiler);
    return colour;
  }
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
    return pFiler->rdHardPointerId();
  else if constexpr (std::is_same_v<T, KaUInt8>)
    return static_cast<KaUInt8>(pFiler->rdInt8());
  else
    return static_cast<T>(pFiler->rdInt16());
}

// The write check, then the old value under the variable's opcode when undo is recording.
template <class T>
void recordDimensionChange(KaDbDatabase* pDb, int index, const T& oldValue)
{
  pDb->assertWriteEnabled(false, true);
  KaDbUndoFiler* pFiler = pDb->undoFiler();
  if (!pFiler)
    return;
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(static_cast<KaInt16>(kFirstDimensionOpcode + index));
  writeDimensionValue(pFiler, oldValue);
}

void fireSysVarWillChange(KaDbDatabase* pDb, const KaString& name)
{
  if (KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource(); !pEvents.isNull())
    pEvents->fire_sysVarWillChange(pDb, name);
}

void fireSysVarChanged(KaDbDatabase* pDb, const KaString& name)
{
  if (KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource(); !pEvents.isNull())
    pEvents->fire_sysVarChanged(pDb, name);
}

} // namespace

bool KaDbDatabaseInternal::isDimensionOpcode(int opcode)
{
  return opcode >= kFirstDimensionOpcode && opcode < kFirstDimensionOpcode + KaDimensionInfo::kCount;
}

void KaDbDatabaseInternal::replayDimensionUndo(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, int opcode)
{
  switch (opcode - kFirstDimensionOpcode)
  {
#define KA_DB_DIMENSION_REPLAY(Name, name, Type, ...)   \
  case kDimension_##name:                              \
    pDb->set##Name(readDimensionValue<Type>(pFiler));  \
    return;
    KA_DIMENSION_VARIABLES(KA_DB_DIMENSION_REPLAY)
#undef KA_DB_DIMENSION_REPLAY
  }
}

#define KA_DB_DEFINE_DIMENSION_ACCESSORS(Name, name, Type, Code, Imperial, Metric, Rule, ...)           \
  Type KaDbDatabase::name() const                                                                     \
  {                                                                                                   \
    return m_pDbImpl->dimensionInfo().name();                                                         \
  }                                                                                                   \
  void KaDbDatabase::set##Name(Type value)                                                            \
  {                                                                                                   \
    KaSysVarValidator<Type>(this, L## #name, value).Validate##Rule;                                   \
    KaDbDatabaseImpl* pImpl = m_pDbImpl;                                                              \
    if (sameDimensionValue(pImpl->dimensionInfo().name(), value))                                     \
      return;                                                                                         \
    const KaString upper = KaString(L## #name).makeUpper();                                           \
    recordDimensionChange(this, kDimension_##name, pImpl->dimensionInfo().name());                    \
    pImpl->fire_headerSysVarWillChange(this, upper);                                                  \
    pImpl->fire_headerSysVar_##name##_WillChange(this);                                               \
    fireSysVarWillChange(this, upper);                                                                \
    pImpl->dimensionInfo().set##Name(std::move(value));                                               \
    pImpl->fire_headerSysVarChanged(this, upper);                                                     \
    pImpl->fire_headerSysVar_##name##_Changed(this);                                                  \
    fireSysVarChanged(this, upper);                                                                   \
  }
KA_DIMENSION_VARIABLES(KA_DB_DEFINE_DIMENSION_ACCESSORS)
#undef KA_DB_DEFINE_DIMENSION_ACCESSORS

int KaDbDatabase::dimfit() const
{
  return m_pDbImpl->dimensionInfo().dimfit();
}

void KaDbDatabase::setDimfit(int value)
{
  m_pDbImpl->dimensionInfo().setDimfit(value);
}

int KaDbDatabase::dimunit() const
{
  return m_pDbImpl->dimensionInfo().dimunit();
}

void KaDbDatabase::setDimunit(int value)
{
  m_pDbImpl->dimensionInfo().setDimunit(value);
}
