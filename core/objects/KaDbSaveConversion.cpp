#include "KaDbSaveConversion.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbResidentMarked.h"
#include "KaRxClass.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
struct SavedAsIs
{
  const KaRxClass* pClass;
  KaDbSavedAsIsTest test; // null: every entity of the class
};
// Filled while modules load, read while saving. The class itself, not one derived from it: a derived class
// may add a conversion of its own.
std::vector<SavedAsIs> g_savedAsIs;

// The marks hashed by class for the test of each entity a save walks (a search of the dozen marks cost a
// third of it): open addressing, at most a quarter full, made again when a mark changes. Empty slots have
// no class; with no mark, one empty slot.
std::vector<SavedAsIs> g_savedAsIsTable(1);
std::size_t g_savedAsIsMask = 0;

std::size_t slotOf(const KaRxClass* pClass, std::size_t mask)
{
  const auto bits = reinterpret_cast<std::uintptr_t>(pClass);
  return ((bits >> 4) ^ (bits >> 11)) & mask;
}

void rehashSavedAsIs()
{
  std::size_t size = 16;
  while (size < 4 * g_savedAsIs.size())
    size *= 2;
  std::vector<SavedAsIs> table(size, SavedAsIs{nullptr, nullptr});
  for (const SavedAsIs& entry : g_savedAsIs)
  {
    std::size_t at = slotOf(entry.pClass, size - 1);
    while (table[at].pClass)
      at = (at + 1) & (size - 1);
    table[at] = entry;
  }
  g_savedAsIsTable.swap(table);
  g_savedAsIsMask = size - 1;
}

const SavedAsIs* savedAsIsMarkOf(const KaRxClass* pClass)
{
  const SavedAsIs* const pTable = g_savedAsIsTable.data();
  for (std::size_t at = slotOf(pClass, g_savedAsIsMask);; at = (at + 1) & g_savedAsIsMask)
    if (!pTable[at].pClass || pTable[at].pClass == pClass)
      return pTable[at].pClass ? &pTable[at] : nullptr;
}
} // namespace

void kadbSetSavedAsIs(const KaRxClass* pClass, bool asIs, KaDbSavedAsIsTest test)
{
  // Only object classes: the mark's class test then finds an object among any stub contents.
  if (!pClass || !pClass->isDerivedFrom(KaDbObject::desc()))
    return;
  std::vector<SavedAsIs>& marked = g_savedAsIs;
  const auto at =
      std::find_if(marked.begin(), marked.end(), [pClass](const SavedAsIs& entry) { return entry.pClass == pClass; });
  if (asIs && at == marked.end())
    marked.push_back(SavedAsIs{pClass, test});
  else if (asIs)
    at->test = test;
  else if (at != marked.end())
    marked.erase(at);
  rehashSavedAsIs();
}

const KaDbObject* kadbEntitySavedAsIs(KaDbStub* pStub, KaDbDatabase* pDb, KaDb::SaveType saveType,
                                      KaDb::DwgVersion version)
{
  // Up to R2000 extended data and fields change; a DWG round trip stores newer entity properties, up to
  // 2007 (a later version holds them all).
  if (version <= KaDb::kDHL_2000 || !pDb)
    return nullptr;
  if (saveType == KaDb::kDwg && version <= KaDb::kDHL_2007)
  {
    KaDbHostAppServices* pHost = pDb->appServices();
    if (pHost && pHost->getSAVEROUNDTRIP())
      return nullptr;
  }
  const SavedAsIs* pMark = nullptr;
  const KaDbObject* pObject = kadbResidentMarked(pStub, savedAsIsMarkOf, pMark);
  if (!pObject)
    return nullptr;
  if (auto* pStubDb = static_cast<KaDbDatabase*>(pStub->database());
      pStubDb && pStubDb->multiThreadedMode() != KaDb::kSTMode)
    return nullptr;
  // Closed: none of the open bits set.
  const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (!pImpl->isEntity() || pImpl->isFlagSet(kObjReadEnabled | kObjWriteEnabled | kObjNotifyEnabled) ||
      (pMark->test && !pMark->test(pObject)))
    return nullptr;
  return pObject;
}
