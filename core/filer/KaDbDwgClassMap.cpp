/*
 * Keeps one global table of class descriptors indexed by fixed type number, which initEntry fills,
 * uninitEntry empties and the lookups read. The table is shared by all maps: an instance holds
 * only its application name. Nothing here locks the table or the core map pointer.
 */
#include "KaDbDwgClassMap.h"
#include "KaError.h"
#include "KaViVezaClassTable.h"

KaRxClass* g_kaDbRegistredDwgClasses[kKaDbDwgFixedTypeCount] = {};

namespace
{
const wchar_t kFixedAppName[] = L"ObjectDBX Classes";

void checkNumber(int typeNumber)
{
  if (typeNumber < 0 || typeNumber >= kKaDbDwgFixedTypeCount)
    throw KaError(eInvalidIndex);
}
} // namespace

KaDbDwgClassMap::KaDbDwgClassMap() : m_appName(kFixedAppName)
{
  // Clears the slots without deleting descriptors, so a map has to be constructed before classes
  // are registered.
  for (KaRxClass*& p : g_kaDbRegistredDwgClasses)
    p = nullptr;
}

KaDbDwgClassMap::~KaDbDwgClassMap() = default;

void KaDbDwgClassMap::initEntry(int typeNumber, KaRxClass* pParent, KaPseudoConstructorType pConstr,
                                const KaString& name, const KaString& dxfName, int dwgVer, int maintVer,
                                int proxyFlags, int customFlags)
{
  checkNumber(typeNumber);
  // A taken slot is refused, because overwriting it would lose the pointer uninitEntry needs to
  // delete the descriptor.
  if (g_kaDbRegistredDwgClasses[typeNumber])
    throw KaError(eDuplicateKey, name);
  g_kaDbRegistredDwgClasses[typeNumber] = newKaRxClass(name, pParent, pConstr, dwgVer, maintVer, proxyFlags, dxfName,
                                                        kFixedAppName, nullptr, customFlags);
}

void KaDbDwgClassMap::uninitEntry(int typeNumber)
{
  checkNumber(typeNumber);
  KaRxClass*& p = g_kaDbRegistredDwgClasses[typeNumber];
  if (!p)
    throw KaError(eNotInitializedYet);
  deleteKaRxClass(p);
  // Nulling the slot keeps lookups from returning a deleted descriptor and lets the number be
  // registered again.
  p = nullptr;
}

void KaDbDwgClassMap::rxInitViVezaObjects()
{
  for (const KaViVezaClassTable::Row& row : KaViVezaClassTable::group(KaViVezaClassTable::kFixedTypes))
  {
    KaRxClass* pParent = KaViVezaClassTable::parentDesc(row);
    // The parent's descriptor must exist before the row is registered; rows already entered stay
    // in the table when this throws.
    if (!pParent)
      throw KaError(eNotInitializedYet, KaString(row.parent));
    initEntry(row.fixedType, pParent, KaViVezaClassTable::constructor(row), row.name, row.dxfName, row.dwgVer,
              row.maintVer, row.proxyFlags, row.customFlags);
  }
}

void KaDbDwgClassMap::rxUninitViVezaObjects()
{
  for (const KaViVezaClassTable::Row& row : KaViVezaClassTable::group(KaViVezaClassTable::kFixedTypes))
    uninitEntry(row.fixedType);
}

int KaDbDwgClassMap::dwgType(const KaRxClass* pClass)
{
  if (!pClass)
    return 0;
  // 83 pointers, compared in place: cheaper than any lookup structure for a table this small.
  for (int i = 1; i <= kLastFileType; ++i)
    if (g_kaDbRegistredDwgClasses[i] == pClass)
      return i;
  // 0 also stands for "not found": a class in slot 0 or in slot 84 gives 0 too, so has() checks
  // slot 0 separately.
  return 0;
}

KaRxClass* KaDbDwgClassMap::getClass(int typeNumber)
{
  // Stricter than getDesc: 83 throws here, while getDesc returns its slot.
  if (typeNumber < 0 || typeNumber > kLastFileType)
    throw KaError(eInvalidInput, KaString().format(L"fixed type %d", typeNumber));
  return g_kaDbRegistredDwgClasses[typeNumber];
}

KaRxClass* KaDbDwgClassMap::getDesc(int typeNumber)
{
  if (typeNumber < 0 || typeNumber >= kKaDbDwgFixedTypeCount)
    throw KaError(eInvalidInput, KaString().format(L"fixed type %d", typeNumber));
  return g_kaDbRegistredDwgClasses[typeNumber];
}

namespace
{
KaDbDwgClassMap* s_pCoreMap = nullptr;
}

KaDbDwgClassMap* KaDbDwgClassMap::coreMap()
{
  return s_pCoreMap;
}

void KaDbDwgClassMap::setCoreMap(KaDbDwgClassMap* pMap)
{
  s_pCoreMap = pMap;
}

KaRxClass* kadbDwgClassMapDesc(int typeNumber)
{
  // The map is tested first, so while it is null even 87 gives null; once it is set, 87 throws.
  return KaDbDwgClassMap::coreMap() ? KaDbDwgClassMap::getDesc(typeNumber) : nullptr;
}
