#include "KaDbSaveConversion.h"
#include "KaDbDatabase.h"
#include "KaDbHostAppServices.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbOpenObject.h"
#include "KaDbStubExt.h"
#include "KaRxClass.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace
{
// Filled while modules load, read while saving.
std::vector<const KaRxClass*>& asIsClasses()
{
  static std::vector<const KaRxClass*> classes;
  return classes;
}

// Bumped by each mark: the answers remembered before it are stale.
std::atomic<unsigned> g_marks{1};

// The class itself, not one derived from it: a derived class may add a conversion of its own.
bool markedAsIs(const KaRxClass* pClass)
{
  const std::vector<const KaRxClass*>& marked = asIsClasses();
  return std::find(marked.begin(), marked.end(), pClass) != marked.end();
}

// The lookup costs more than the open it spares: each thread remembers the answer per class.
bool savedAsIs(const KaRxClass* pClass)
{
  struct Answer
  {
    const KaRxClass* pClass = nullptr;
    unsigned marks = 0;
    bool asIs = false;
  };
  thread_local Answer answers[32];
  Answer& answer = answers[(reinterpret_cast<std::uintptr_t>(pClass) >> 4) & 31];
  const unsigned marks = g_marks.load(std::memory_order_relaxed);
  if (answer.pClass != pClass || answer.marks != marks)
    answer = {pClass, marks, markedAsIs(pClass)};
  return answer.asIs;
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
  g_marks.fetch_add(1, std::memory_order_relaxed);
}

const KaDbObject* kadbEntitySavedAsIs(KaDbStub* pStub, KaDbDatabase* pDb, KaDb::SaveType saveType,
                                      KaDb::DwgVersion version)
{
  // Up to R2000 extended data and fields change; a DWG round trip stores newer entity properties.
  if (version <= KaDb::kDHL_2000 || !pDb)
    return nullptr;
  if (saveType == KaDb::kDwg)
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
