#include "KaDbQuietOpen.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbObjectInternal.h"
#include "KaDbResidentMarked.h"
#include "KaDbStub.h"
#include "KaRxClass.h"

#include <algorithm>
#include <cstdint>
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
std::vector<const KaRxClass*> g_opensQuietly;
// The classes of both marks, hashed by address for the quiet open's class test (some thirty classes, asked
// at each quiet open): open addressing, at most half full, rebuilt when a mark changes.
std::vector<const KaRxClass*> g_quietHooks;

std::size_t hookSlot(const KaRxClass* pClass, std::size_t mask)
{
  const auto bits = reinterpret_cast<std::uintptr_t>(pClass);
  return ((bits >> 4) ^ (bits >> 11)) & mask;
}

void rebuildQuietHooks()
{
  std::size_t size = 16;
  while (size < 2 * (g_composedAsIs.size() + g_opensQuietly.size()))
    size *= 2;
  std::vector<const KaRxClass*> table(size, nullptr);
  const auto add = [&table, size](const KaRxClass* pClass) {
    std::size_t at = hookSlot(pClass, size - 1);
    while (table[at] && table[at] != pClass)
      at = (at + 1) & (size - 1);
    table[at] = pClass;
  };
  for (const ComposedAsIs& entry : g_composedAsIs)
    add(entry.pClass);
  for (const KaRxClass* pClass : g_opensQuietly)
    add(pClass);
  g_quietHooks.swap(table);
}
std::vector<const KaDbDatabaseReactor*> g_reactorsIgnoringObjects;

// Whether a reactor of the database may hear object events (or the database is not single-threaded), from
// the database's record. Asked at each close of an object a load makes. A
// drawing has a reactor or two and a marked one or two: plain loops, without the set-up of the unrolled
// search. Inline, as it is asked at every quiet open and at each close that announces a change to its owner.
[[gnu::always_inline]] inline bool reactorsHearObjects(const KaDbDatabaseImpl* pImpl)
{
  if (pImpl->multiThreadedMode() != KaDb::kSTMode)
    return true;
  const auto& marked = g_reactorsIgnoringObjects;
  for (const KaDbDatabaseReactor* pReactor : pImpl->reactorList())
  {
    bool ignores = false;
    for (const KaDbDatabaseReactor* pMarked : marked)
      if (pMarked == pReactor)
      {
        ignores = true;
        break;
      }
    if (!ignores)
      return true;
  }
  return false;
}

bool databaseOpensQuietly(const KaDbDatabase* pDb)
{
  const KaDbDatabaseImpl* pImpl = pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr;
  return pImpl && !pImpl->isPagingSupported() && !(kadbIsDiffUndoEnabled() && pImpl->currentUndoFiler()) &&
         !reactorsHearObjects(pImpl);
}

// The resident object of a marked class, where its drawing is single-threaded: a stub of pQuietDb (not null)
// is known to be of such a drawing.
template <class Marked>
[[gnu::always_inline]] inline KaDbObject* residentMarkedOfOneThread(KaDbStub* pStub, const std::vector<Marked>& marked,
                                                                  const Marked*& pFound,
                                                                  const KaDbDatabase* pQuietDb = nullptr)
{
  KaDbObject* pObject = kadbResidentMarked(pStub, marked, pFound);
  if (!pObject)
    return nullptr;
  if (auto* pDb = static_cast<KaDbDatabase*>(pStub->database());
      pDb && pDb != pQuietDb && KaDbDatabaseImpl::getImpl(pDb)->multiThreadedMode() != KaDb::kSTMode)
    return nullptr;
  return pObject;
}

// True when an open for write of the object and the close of that open would change nothing in it: closed
// and held by its stub alone, so that the open's close runs the whole close protocol; with no transaction
// depth, undo switch or idle side record for that close to reset or drop; in a database that neither pages
// objects nor records differential undo. The object is resident, not overruled and single-threaded. The
// drawing-wide part is not asked for an object of pQuietDb (not null). pImpl is the object's record.
bool closedQuietly(const KaDbObject* pObject, const KaDbObjectImpl* pImpl, const KaDbDatabase* pQuietDb = nullptr)
{
  KaDbDatabase* pDb = pImpl->database();
  if (!pDb || static_cast<const KaDbObject*>(pDb) == pObject || (pImpl->flags() & kObjPerOpeningFlags) != 0 ||
      pImpl->m_nRefCounter != 1)
    return false;
  if (pImpl->transModifiedIn() != -1 || pImpl->transSavedIn() != -1)
    return false;
  if (const KaDbObjectImpl::Side* pSide = pImpl->side();
      pSide && (pImpl->undoDisabledCount() != 0 || KaDbObjectImpl::isIdle(*pSide)))
    return false;
  return pDb == pQuietDb || databaseOpensQuietly(pDb);
}
} // namespace

bool kadbDatabaseOpensQuietly(const KaDbDatabase* pDb)
{
  return databaseOpensQuietly(pDb);
}

void kadbSetReactorIgnoresObjects(const KaDbDatabaseReactor* pReactor, bool ignores)
{
  auto& marked = g_reactorsIgnoringObjects;
  const auto at = std::find(marked.begin(), marked.end(), pReactor);
  if (ignores && pReactor && at == marked.end())
    marked.push_back(pReactor);
  else if (!ignores && at != marked.end())
    marked.erase(at);
}

bool kadbChangesGoUnseen(const KaDbDatabase* pDb)
{
  const KaDbDatabaseImpl* pImpl = pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr;
  if (!pImpl || reactorsHearObjects(pImpl))
    return false;
  // The database's own record holds its recording switch and its filer, which the recording hands out only
  // while the switch is on.
  const bool undoOff = pImpl->undoDisabledCount() > 0;
  if (pImpl->currentUndoFiler() && (!undoOff || kadbIsDiffUndoEnabled()))
    return false;
  return undoOff || pImpl->numActiveTransactions() == 0;
}

void kadbSetComposedAsIs(const KaRxClass* pClass, KaDbComposedAsIsTest test)
{
  if (!pClass || !pClass->isDerivedFrom(KaDbObject::desc()))
    return;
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
  rebuildQuietHooks();
}

bool kadbComposedAsIs(KaDbStub* pStub)
{
  return kadbComposedAsIs(pStub, nullptr);
}

bool kadbComposedAsIs(KaDbStub* pStub, const KaDbDatabase* pQuietDb)
{
  const auto& marked = g_composedAsIs;
  if (marked.empty() || !pStub || pStub->isSet(kStubErasedMask))
    return false;
  const ComposedAsIs* pMark = nullptr;
  const KaDbObject* pObject = residentMarkedOfOneThread(pStub, marked, pMark, pQuietDb);
  if (!pObject)
    return false;
  const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (pImpl->xDictionaryStub() || pImpl->xDataRecord() || !pMark->test(pObject) ||
      !closedQuietly(pObject, pImpl, pQuietDb))
    return false;
  pStub->setFlags(kStubComposedForLoad, true);
  return true;
}

void kadbSetOpensQuietly(const KaRxClass* pClass, bool quietly)
{
  if (!pClass || !pClass->isDerivedFrom(KaDbObject::desc()))
    return;
  auto& marked = g_opensQuietly;
  const auto at = std::find(marked.begin(), marked.end(), pClass);
  if (quietly && at == marked.end())
    marked.push_back(pClass);
  else if (!quietly && at != marked.end())
    marked.erase(at);
  rebuildQuietHooks();
}

KaDbObject* kadbQuietlyOpenable(KaDbStub* pStub, KaDb::OpenMode mode)
{
  const auto& marked = g_opensQuietly;
  if (marked.empty() || (mode != KaDb::kForRead && mode != KaDb::kForWrite))
    return nullptr;
  const KaRxClass* const* pMark = nullptr;
  KaDbObject* pObject = residentMarkedOfOneThread(pStub, marked, pMark);
  if (!pObject)
    return nullptr;
  // Open in that mode already: the open and its release only count the object's references up and down
  // (an object that is notifying or undoing refuses an open for write).
  const KaUInt32 openBit = mode == KaDb::kForWrite ? kObjWriteEnabled : kObjReadEnabled;
  const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  return pImpl->isFlagSet(openBit) || closedQuietly(pObject, pImpl) ? pObject : nullptr;
}

namespace
{
// A class marked by either mark: its open and close hooks do nothing for an object left unchanged.
bool hooksQuiet(const KaRxClass* pClass)
{
  const std::vector<const KaRxClass*>& table = g_quietHooks;
  if (table.empty())
    return false;
  const std::size_t mask = table.size() - 1;
  for (std::size_t at = hookSlot(pClass, mask);; at = (at + 1) & mask)
    if (const KaRxClass* pMarked = table[at]; !pMarked || pMarked == pClass)
      return pMarked != nullptr;
}
} // namespace

KaDbObject* kadbOpenQuietly(KaDbStub* pStub, KaDb::OpenMode mode)
{
  return kadbOpenQuietly(pStub, mode, nullptr);
}

KaDbObject* kadbOpenQuietly(KaDbStub* pStub, KaDb::OpenMode mode, const KaDbDatabase* pQuietDb)
{
  if ((mode != KaDb::kForRead && mode != KaDb::kForWrite) || !pStub ||
      pStub->isSet(kStubNotInMemoryMask | kStubRedirected | kStubErasedMask))
    return nullptr;
  KaRxObject* pContent = pStub->getObject().get();
  // The mark's class test first: every marked class is an object class.
  if (!pContent || !hooksQuiet(pContent->isA()))
    return nullptr;
  auto* pObject = static_cast<KaDbObject*>(pContent);
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  // The drawing-wide part (single-threaded among it) is the stub's drawing's.
  if (static_cast<KaDbDatabase*>(pStub->database()) != pImpl->database() || KaDbObjectImpl::objectOverrule(pObject) ||
      !closedQuietly(pObject, pImpl, pQuietDb))
    return nullptr;
  // What the open does to a closed object whose open hook does nothing: its erase state at opening (none,
  // and the closed object's per-opening flags are clear), its mode and the open's reference.
  pImpl->setOpenMode(mode);
  ++pImpl->m_nRefCounter;
  return pObject;
}

void kadbCloseQuietOpen(KaDbObject* pObject)
{
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  // The close of an unchanged object runs no hook of these classes and announces nothing; differential undo
  // and an overrule are left to the protocol.
  if (pImpl->m_nRefCounter != 2 || pImpl->isModified() || pImpl->isFlagSet(kObjNew) ||
      KaDbObjectImpl::objectOverrule(pObject) || kadbIsDiffUndoEnabled())
  {
    pObject->release();
    return;
  }
  KaDbObjectInternal::markClosed(pImpl);
  --pImpl->m_nRefCounter;
}
