#include "KaDbSaveConversion.h"
#include "KaDbDwgClassMap.h"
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
constexpr int kViewportType = 34;

// Filled while modules load, read while saving.
std::vector<const KaRxClass*>& markedClasses()
{
  static std::vector<const KaRxClass*> classes;
  return classes;
}

// Bumped by each mark: the answers remembered before it are stale.
std::atomic<unsigned> g_marks{1};

bool walkForMark(const KaRxClass* pClass)
{
  const std::vector<const KaRxClass*>& marked = markedClasses();
  // The viewport's record converts its view data.
  const KaRxClass* pViewport = g_kaDbRegistredDwgClasses[kViewportType];
  for (const KaRxClass* p = pClass; p; p = p->myParent())
    if (p == pViewport || std::find(marked.begin(), marked.end(), p) != marked.end())
      return true;
  return false;
}

// The class walk costs more than the open it spares: each thread remembers the answer per class.
bool convertsForSave(const KaRxClass* pClass)
{
  struct Answer
  {
    const KaRxClass* pClass = nullptr;
    unsigned marks = 0;
    bool converts = false;
  };
  thread_local Answer answers[32];
  Answer& answer = answers[(reinterpret_cast<std::uintptr_t>(pClass) >> 4) & 31];
  const unsigned marks = g_marks.load(std::memory_order_relaxed);
  if (answer.pClass != pClass || answer.marks != marks)
    answer = {pClass, marks, walkForMark(pClass)};
  return answer.converts;
}
} // namespace

void kadbSetConvertsForSave(const KaRxClass* pClass, bool converts)
{
  std::vector<const KaRxClass*>& marked = markedClasses();
  const auto at = std::find(marked.begin(), marked.end(), pClass);
  if (converts && at == marked.end())
    marked.push_back(pClass);
  else if (!converts && at != marked.end())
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
  if (!pImpl->isEntity() || pImpl->getOpenMode() != KaDb::kNotOpen || convertsForSave(pObject->isA()))
    return nullptr;
  return pObject;
}
