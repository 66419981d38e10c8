#include "KaDbSaveConversion.h"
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
  // A dozen classes: a plain loop, without the set-up of the unrolled search.
  const KaDbObject* pObject = kadbResidentMarked(
      pStub,
      [](const KaRxClass* pClass) -> const SavedAsIs* {
        for (const SavedAsIs& entry : g_savedAsIs)
          if (entry.pClass == pClass)
            return &entry;
        return nullptr;
      },
      pMark);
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
