#include "KaDbSaveConversion.h"
#include "KaDbClassTable.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbResidentMarked.h"
#include "KaRxClass.h"

#include <algorithm>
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
// third of it), made again when a mark changes.
KaDbClassTable<SavedAsIs> g_savedAsIsTable;

void rehashSavedAsIs()
{
  g_savedAsIsTable.rebuild(g_savedAsIs.size(), [](const auto& add) {
    for (const SavedAsIs& entry : g_savedAsIs)
      add(entry);
  });
}

const SavedAsIs* savedAsIsMarkOf(const KaRxClass* pClass)
{
  return g_savedAsIsTable.find(pClass);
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
