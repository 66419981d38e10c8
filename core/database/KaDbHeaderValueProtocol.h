#ifndef KA_DB_HEADER_VALUE_PROTOCOL_H
#define KA_DB_HEADER_VALUE_PROTOCOL_H

// The one change protocol of the database's typed header and dimension setters, with the equality test
// and the undo payload of each stored type. Private to the database's sources.

#include "KaCmColor.h"
#include "KaCmTransparency.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbUndoFiler.h" // the payloads are written to it
#include "KaDbHeaderVariables.h"
#include "KaRxEventImpl.h"

#include <type_traits>
#include <utility>

namespace KaDbHeaderValueProtocol
{
template <class T>
struct AlwaysFalse : std::false_type
{
};

// Enumerations recorded in one byte; the others in two.
template <class T>
constexpr bool kNarrowEnum = std::is_same_v<T, KaDb::MeasurementValue> || std::is_same_v<T, KaDb::EndCaps> ||
                             std::is_same_v<T, KaDb::JoinStyle> || std::is_same_v<T, KaDb::UnitsValue> ||
                             std::is_same_v<T, KaDb::PlotStyleNameType> || std::is_same_v<T, KaDb::LoftParamType> ||
                             std::is_same_v<T, KaDbShadowFlagsStandIn>;

// Whether a proposed value counts as the stored one: points within the global tolerance, reals exactly
// (a NaN never equals), the rest by their own equality.
template <class T>
bool same(const T& stored, const T& proposed)
{
  if constexpr (std::is_same_v<T, KaGePoint2d> || std::is_same_v<T, KaGePoint3d>)
    return stored.isEqualTo(proposed);
  else
    return stored == proposed;
}

template <class T>
void write(KaDbDwgFiler* pFiler, const T& value)
{
  if constexpr (std::is_same_v<T, bool>)
    pFiler->wrBool(value);
  else if constexpr (std::is_same_v<T, KaInt8> || std::is_same_v<T, KaUInt8>)
    pFiler->wrInt8(static_cast<KaInt8>(value));
  else if constexpr (std::is_same_v<T, KaInt16> || std::is_same_v<T, KaUInt16>)
    pFiler->wrInt16(static_cast<KaInt16>(value));
  else if constexpr (std::is_same_v<T, double>)
    pFiler->wrDouble(value);
  else if constexpr (std::is_same_v<T, KaGePoint2d>)
    pFiler->wrPoint2d(value);
  else if constexpr (std::is_same_v<T, KaGePoint3d>)
    pFiler->wrPoint3d(value);
  else if constexpr (std::is_base_of_v<KaDbObjectId, T>)
    pFiler->wrHardPointerId(value);
  else if constexpr (std::is_same_v<T, KaString>)
    pFiler->wrString(value);
  else if constexpr (std::is_same_v<T, KaCmColor>)
    value.dwgOut(pFiler);
  else if constexpr (std::is_same_v<T, KaCmTransparency>)
    pFiler->wrInt32(static_cast<KaInt32>(value.serializeOut()));
  else if constexpr (std::is_enum_v<T> && kNarrowEnum<T>)
    pFiler->wrInt8(static_cast<KaInt8>(value));
  else if constexpr (std::is_enum_v<T>)
    pFiler->wrInt16(static_cast<KaInt16>(value));
  else
    static_assert(AlwaysFalse<T>::value, "no undo payload for this type");
}

template <class T>
T read(KaDbDwgFiler* pFiler)
{
  if constexpr (std::is_same_v<T, bool>)
    return pFiler->rdBool();
  else if constexpr (std::is_same_v<T, KaInt8> || std::is_same_v<T, KaUInt8>)
    return static_cast<T>(pFiler->rdInt8());
  else if constexpr (std::is_same_v<T, KaInt16> || std::is_same_v<T, KaUInt16>)
    return static_cast<T>(pFiler->rdInt16());
  else if constexpr (std::is_same_v<T, double>)
    return pFiler->rdDouble();
  else if constexpr (std::is_same_v<T, KaGePoint2d>)
    return pFiler->rdPoint2d();
  else if constexpr (std::is_same_v<T, KaGePoint3d>)
    return pFiler->rdPoint3d();
  else if constexpr (std::is_same_v<T, KaDbHardPointerId>)
    return pFiler->rdHardPointerId();
  else if constexpr (std::is_same_v<T, KaDbObjectId>)
    return KaDbObjectId(pFiler->rdHardPointerId());
  else if constexpr (std::is_same_v<T, KaString>)
    return pFiler->rdString();
  else if constexpr (std::is_same_v<T, KaCmColor>)
  {
    KaCmColor colour;
    colour.dwgIn(pFiler);
    return colour;
  }
  else if constexpr (std::is_same_v<T, KaCmTransparency>)
  {
    KaCmTransparency transparency;
    transparency.serializeIn(static_cast<KaUInt32>(pFiler->rdInt32()));
    return transparency;
  }
  else if constexpr (std::is_enum_v<T> && kNarrowEnum<T>)
    return static_cast<T>(pFiler->rdInt8());
  else if constexpr (std::is_enum_v<T>)
    return static_cast<T>(pFiler->rdInt16());
  else
    static_assert(AlwaysFalse<T>::value, "no undo payload for this type");
}

inline void fireSysVarWillChange(KaDbDatabase* pDb, const KaString& name)
{
  if (KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource(); !pEvents.isNull())
    pEvents->fire_sysVarWillChange(pDb, name);
}

inline void fireSysVarChanged(KaDbDatabase* pDb, const KaString& name)
{
  if (KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource(); !pEvents.isNull())
    pEvents->fire_sysVarChanged(pDb, name);
}

// What one variable gives the protocol: its rule, its stored value and store, and its own pair of
// notifications.
template <class T>
struct Variable
{
  const wchar_t* notifiedName; // upper case
  KaInt16 opcode;
  void (*validate)(KaDbDatabase*, const T&);
  T (*get)(const KaDbDatabaseImpl*);
  void (*store)(KaDbDatabaseImpl*, T&&);
  void (KaDbDatabaseImpl::*fireWillChange)(const KaDbDatabase*);
  void (KaDbDatabaseImpl::*fireChanged)(const KaDbDatabase*);
  // The dimension setters check the write and record the old value before they announce: a change the
  // write check refuses is never heard of.
  bool recordBeforeAnnouncing = false;
};

// Check (not while an undo is replayed: the value was accepted when it was first stored), compare
// (unless told not to: every call then announces and records), announce, write check and undo record of
// the old value (or these two first, as the variable asks), store, announce done. A reactor's error passes through: in the will-change phase nothing
// is recorded or stored.
template <class T>
void change(KaDbDatabase* pDb, const Variable<T>& variable, T value, bool compare = true)
{
  if (!pDb->isUndoing())
    variable.validate(pDb, value);
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb);
  if (compare && same(variable.get(pImpl), value))
    return;
  const KaString name(variable.notifiedName);
  const auto record = [&] {
    pDb->assertWriteEnabled(false, true);
    if (KaDbUndoFiler* pFiler = pDb->undoFiler())
    {
      pFiler->wrClass(KaDbDatabase::desc());
      pFiler->wrInt16(variable.opcode);
      write(pFiler, variable.get(pImpl));
    }
  };
  if (variable.recordBeforeAnnouncing)
    record();
  pImpl->fire_headerSysVarWillChange(pDb, name);
  (pImpl->*variable.fireWillChange)(pDb);
  fireSysVarWillChange(pDb, name);
  if (!variable.recordBeforeAnnouncing)
    record();
  variable.store(pImpl, std::move(value));
  pImpl->fire_headerSysVarChanged(pDb, name);
  (pImpl->*variable.fireChanged)(pDb);
  fireSysVarChanged(pDb, name);
}
} // namespace KaDbHeaderValueProtocol

#endif
