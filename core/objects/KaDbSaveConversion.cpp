#include "KaDbSaveConversion.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbOpenObject.h"
#include "KaDbStubExt.h"
#include "KaRxClass.h"

#include <algorithm>
#include <vector>

namespace
{
// Filled while modules load, read while saving.
std::vector<const KaRxClass*>& asIsClasses()
{
  static std::vector<const KaRxClass*> classes;
  return classes;
}

// The class itself, not one derived from it: a derived class may add a conversion of its own. A dozen
// classes: a plain search costs less than the open it spares.
bool savedAsIs(const KaRxClass* pClass)
{
  const std::vector<const KaRxClass*>& marked = asIsClasses();
  return std::find(marked.begin(), marked.end(), pClass) != marked.end();
}
} // namespace

void kadbSetSavedAsIs(const KaRxClass* pClass, bool asIs)
{
  std::vector<const KaRxClass*>& marked = asIsClasses();
  const auto at = std::find(marked.begin(), marked.end(), pClass);
  if (asIs && at == marked.end())
    marked.push_back(pClass);
  else if (!asIs && at != marked.end())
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
  const KaDbObject* pObject = kaResidentObject(pStub);
  if (!pObject)
    return nullptr;
  const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (!pImpl->isEntity() || pImpl->getOpenMode() != KaDb::kNotOpen || !savedAsIs(pObject->isA()))
    return nullptr;
  return pObject;
}
