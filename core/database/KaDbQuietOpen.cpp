#include "KaDbQuietOpen.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbOpenObject.h"
#include "KaDbStub.h"
#include "KaDbUndoRecording.h"
#include "KaRxClass.h"

#include <algorithm>
#include <vector>

namespace
{
// Filled while modules load, read while objects close and drawings load. A dozen classes: a plain search
// costs less than the open it spares.
struct ComposedAsIs
{
  const KaRxClass* pClass;
  KaDbComposedAsIsTest test;
};
std::vector<ComposedAsIs> g_composedAsIs;
std::vector<const KaRxClass*> g_ignoringOwnedChanges;

// True when an open for write of the object and the close of that open would change nothing in it: closed
// and held by its stub alone, so that the open's close runs the whole close protocol; with no transaction
// depth, undo switch or idle side record for that close to reset or drop; in a database that neither pages
// objects nor records differential undo. The object is resident, not overruled and single-threaded
// (kaResidentObject).
bool closedQuietly(const KaDbObject* pObject)
{
  const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  KaDbDatabase* pDb = pImpl->m_pDatabase;
  if (!pDb || static_cast<const KaDbObject*>(pDb) == pObject || (pImpl->flags() & kObjPerOpeningFlags) != 0 ||
      pImpl->m_nRefCounter != 1)
    return false;
  if (pImpl->side())
  {
    if (pImpl->transModifiedIn() != -1 || pImpl->transSavedIn() != -1 || pImpl->undoDisabledCount() != 0 ||
        !(pImpl->streamSize() || pImpl->gsNode() || pImpl->fieldDictionary() || pImpl->hasReactors()))
      return false;
  }
  else if (pImpl->transModifiedIn() != -1 || pImpl->transSavedIn() != -1)
    return false;
  return !KaDbDatabaseImpl::getImpl(pDb)->isPagingSupported() &&
         !(kadbIsDiffUndoEnabled() && KaDbUndoRecording(pDb).existingFiler());
}
} // namespace

void kadbSetComposedAsIs(const KaRxClass* pClass, KaDbComposedAsIsTest test)
{
  auto& marked = g_composedAsIs;
  const auto at = std::find_if(marked.begin(), marked.end(),
                               [pClass](const ComposedAsIs& entry) { return entry.pClass == pClass; });
  if (at != marked.end())
  {
    if (test)
      at->test = test;
    else
      marked.erase(at);
  }
  else if (test)
    marked.push_back(ComposedAsIs{pClass, test});
}

bool kadbComposedAsIs(KaDbStub* pStub)
{
  const auto& marked = g_composedAsIs;
  if (marked.empty() || !pStub || pStub->isSet(kStubErasedMask))
    return false;
  const KaDbObject* pObject = kaResidentObject(pStub);
  if (!pObject)
    return false;
  const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (pImpl->m_pXDictionary || pImpl->m_pXData)
    return false;
  const KaRxClass* pClass = pObject->isA();
  const auto at = std::find_if(marked.begin(), marked.end(),
                               [pClass](const ComposedAsIs& entry) { return entry.pClass == pClass; });
  if (at == marked.end() || !at->test(pObject) || !closedQuietly(pObject))
    return false;
  pStub->setFlags(kStubComposedForLoad, true);
  return true;
}

void kadbSetIgnoresOwnedChanges(const KaRxClass* pClass, bool ignores)
{
  auto& marked = g_ignoringOwnedChanges;
  const auto at = std::find(marked.begin(), marked.end(), pClass);
  if (ignores && at == marked.end())
    marked.push_back(pClass);
  else if (!ignores && at != marked.end())
    marked.erase(at);
}

bool kadbOwnerIgnoresChange(KaDbStub* pOwner)
{
  const auto& marked = g_ignoringOwnedChanges;
  if (marked.empty())
    return false;
  const KaDbObject* pObject = kaResidentObject(pOwner);
  if (!pObject || std::find(marked.begin(), marked.end(), pObject->isA()) == marked.end())
    return false;
  // An owner open for write already: the open and its release only count its references up and down (an
  // owner that is notifying or undoing refuses the open).
  return KaDbObjectImpl::getImpl(pObject)->isFlagSet(kObjWriteEnabled) || closedQuietly(pObject);
}
