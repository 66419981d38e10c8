#include "KaDbQuietOpen.h"
#include "KaDbClassTable.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbObject.h"
#include "KaDbObjectId.h"
#include "KaDbObjectImpl.h"
#include "KaDbObjectInternal.h"
#include "KaDbResidentMarked.h"
#include "KaDbStub.h"
#include "KaRxClass.h"

#include <algorithm>
#include <atomic>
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

// The classes of both marks, for the quiet open's class test (some thirty classes, asked at each quiet
// open); the classes marked as opening quietly alone, for the test of the owner a closing object announces
// its change to.
KaDbClassTable<const KaRxClass*> g_quietHooks;
KaDbClassTable<const KaRxClass*> g_quietOpens;
// The marks of classes composed as is, for the test of each object the load conversion walks.
KaDbClassTable<ComposedAsIs> g_composedTable;

void rebuildQuietHooks()
{
  const auto eachComposed = [](const auto& add) {
    for (const ComposedAsIs& entry : g_composedAsIs)
      add(entry);
  };
  const auto eachOpening = [](const auto& add) {
    for (const KaRxClass* pClass : g_opensQuietly)
      add(pClass);
  };
  g_quietHooks.rebuild(g_composedAsIs.size() + g_opensQuietly.size(), [&](const auto& add) {
    eachComposed([&add](const ComposedAsIs& entry) { add(entry.pClass); });
    eachOpening(add);
  });
  g_quietOpens.rebuild(g_opensQuietly.size(), eachOpening);
  g_composedTable.rebuild(g_composedAsIs.size(), eachComposed);
}

// The mark of a class composed as is, or null.
[[gnu::always_inline]] inline const ComposedAsIs* composedMarkOf(const KaRxClass* pClass)
{
  return g_composedTable.find(pClass);
}

// True when the class is in the table.
[[gnu::always_inline]] inline bool inTable(const KaDbClassTable<const KaRxClass*>& table, const KaRxClass* pClass)
{
  return table.find(pClass) != nullptr;
}
std::vector<const KaDbDatabaseReactor*> g_reactorsIgnoringObjects;

// Whether a reactor of the database may hear object events (or the database is not single-threaded), from
// the database's record. A drawing has a reactor or two and a marked one or two: plain loops, without the
// set-up of the unrolled search.
bool reactorsHearObjectsNow(const KaDbDatabaseImpl* pImpl)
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

// Changes of what the drawing-wide conditions ask, counted from 1. A database keeps the conditions it last
// worked out with the count they hold for (shifted by three, below the answers): asked at every quiet open,
// at each close that announces a change to its owner and at each object an audit checks, they are worked out
// again only after a change. The count is read before the conditions and raised after a change, so that an
// answer stored with a count that is still current was worked out after the last change.
std::atomic<KaUInt64> g_quietChanges{1};
constexpr KaUInt64 kReactorsHear = 1; // or not single-threaded
constexpr KaUInt64 kOpensQuietly = 2;
constexpr KaUInt64 kOneThread = 4;
constexpr int kCountShift = 3;

[[gnu::noinline]] KaUInt64 workOutConditions(const KaDbDatabaseImpl* pImpl, KaUInt64 changes)
{
  const bool hear = reactorsHearObjectsNow(pImpl);
  // Blocks recording changes for their indexes hear of every change of their entities.
  const bool quiet = !hear && !pImpl->isPagingSupported() && !(kadbIsDiffUndoEnabled() && pImpl->currentUndoFiler()) &&
                     (pImpl->indexingMode() & 2) == 0;
  const bool oneThread = pImpl->multiThreadedMode() == KaDb::kSTMode;
  const KaUInt64 worked = changes << kCountShift | (hear ? kReactorsHear : 0) | (quiet ? kOpensQuietly : 0) |
                          (oneThread ? kOneThread : 0);
  pImpl->m_quietConditions.store(worked, std::memory_order_relaxed);
  return worked;
}

[[gnu::always_inline]] inline KaUInt64 conditionsOf(const KaDbDatabaseImpl* pImpl)
{
  const KaUInt64 changes = g_quietChanges.load(std::memory_order_acquire);
  const KaUInt64 known = pImpl->m_quietConditions.load(std::memory_order_relaxed);
  return (known >> kCountShift) == changes ? known : workOutConditions(pImpl, changes);
}

bool reactorsHearObjects(const KaDbDatabaseImpl* pImpl)
{
  return (conditionsOf(pImpl) & kReactorsHear) != 0;
}

[[gnu::always_inline]] inline bool databaseOpensQuietly(const KaDbDatabase* pDb)
{
  const KaDbDatabaseImpl* pImpl = pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr;
  return pImpl && (conditionsOf(pImpl) & kOpensQuietly) != 0;
}

// Without a side record the transaction depths are flag bits, the low bit of each pair standing for -1: both
// at -1.
constexpr KaUInt32 kDepthsNone =
    (kObjModifiedDepthBits & (kObjModifiedDepthBits >> 1)) | (kObjSavedDepthBits & (kObjSavedDepthBits >> 1));

// True when an open for write of the object and the close of that open would change nothing in it: closed
// and held by its stub alone, so that the open's close runs the whole close protocol; with no transaction
// depth, undo switch or idle side record for that close to reset or drop; in a database that neither pages
// objects nor records differential undo. The object is resident, not overruled and single-threaded. The
// drawing-wide part is not asked for an object of pQuietDb (not null). pImpl is the object's record.
[[gnu::always_inline]] inline bool closedQuietly(const KaDbObject* pObject, const KaDbObjectImpl* pImpl,
                                                const KaDbDatabase* pQuietDb = nullptr)
{
  KaDbDatabase* pDb = pImpl->database();
  if (!pDb || static_cast<const KaDbObject*>(pDb) == pObject || pImpl->m_nRefCounter != 1)
    return false;
  // Both -1 and no per-opening flag is one comparison.
  constexpr KaUInt32 kClosedBits = kObjPerOpeningFlags | kObjModifiedDepthBits | kObjSavedDepthBits;
  if (const KaDbObjectImpl::Side* pSide = pImpl->side(); !pSide)
  {
    if ((pImpl->flags() & kClosedBits) != kDepthsNone)
      return false;
  }
  else if ((pImpl->flags() & kObjPerOpeningFlags) != 0 || pSide->m_transModifiedIn != -1 ||
           pSide->m_transSavedIn != -1 || pSide->m_undoDisabled != 0 || KaDbObjectImpl::isIdle(*pSide))
    return false;
  return pDb == pQuietDb || databaseOpensQuietly(pDb);
}
} // namespace

bool kadbDatabaseOpensQuietly(const KaDbDatabase* pDb)
{
  return databaseOpensQuietly(pDb);
}

void kadbQuietConditionsChanged()
{
  g_quietChanges.fetch_add(1, std::memory_order_acq_rel);
}

void kadbSetReactorIgnoresObjects(const KaDbDatabaseReactor* pReactor, bool ignores)
{
  auto& marked = g_reactorsIgnoringObjects;
  const auto at = std::find(marked.begin(), marked.end(), pReactor);
  if (ignores && pReactor && at == marked.end())
    marked.push_back(pReactor);
  else if (!ignores && at != marked.end())
    marked.erase(at);
  kadbQuietConditionsChanged();
}

bool kadbReactorIgnoresObjects(const KaDbDatabaseReactor* pReactor)
{
  for (const KaDbDatabaseReactor* pMarked : g_reactorsIgnoringObjects)
    if (pMarked == pReactor)
      return true;
  return false;
}

bool kadbObjectEventsHeard(const KaDbDatabase* pDb)
{
  const KaDbDatabaseImpl* pImpl = pDb ? KaDbDatabaseImpl::getImpl(pDb) : nullptr;
  return pImpl && reactorsHearObjects(pImpl);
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

namespace
{
[[gnu::always_inline]] inline bool composedAsIs(KaDbStub* pStub, const KaDbDatabase* pQuietDb)
{
  // Asked of each object a load converts: the record's side word is read once for the extension dictionary
  // and extended data.
  if (!pStub || pStub->isSet(kStubErasedMask))
    return false;
  const ComposedAsIs* pMark = nullptr;
  const KaDbObject* pObject = kadbResidentMarked(pStub, composedMarkOf, pMark);
  if (!pObject)
    return false;
  // A stub of pQuietDb is known to be of a single-threaded drawing.
  if (auto* pDb = static_cast<KaDbDatabase*>(pStub->database());
      pDb && pDb != pQuietDb && KaDbDatabaseImpl::getImpl(pDb)->multiThreadedMode() != KaDb::kSTMode)
    return false;
  const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (const KaDbObjectImpl::Side* pSide = pImpl->side(); pSide && (pSide->m_pXDictionary || pSide->m_pXData))
    return false;
  if (!pMark->test(pObject) || !closedQuietly(pObject, pImpl, pQuietDb))
    return false;
  pStub->setFlags(kStubComposedForLoad, true);
  return true;
}
} // namespace

bool kadbComposedAsIs(KaDbStub* pStub, const KaDbDatabase* pQuietDb)
{
  return composedAsIs(pStub, pQuietDb);
}

std::size_t kadbSkipComposedAsIs(const KaDbObjectId* pIds, std::size_t count, KaUInt32 passedFlags,
                                 const KaDbDatabase* pQuietDb)
{
  // A block's entities are asked in one call: most are left closed.
  for (std::size_t at = 0; at < count; ++at)
  {
    KaDbStub* pStub = pIds[at];
    if (pStub && !pStub->isSet(passedFlags) && !composedAsIs(pStub, pQuietDb))
      return at;
  }
  return count;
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

namespace
{
// The object in the stub when an open of it for read or write (by openBit) and the close of that open would
// change nothing in it (see kadbQuietlyOpenable). Asked at each close that announces a change to its owner:
// the class is found by its hash, and the drawing's conditions, read once, tell both whether it is
// single-threaded and whether they let an open be quiet.
[[gnu::always_inline]] inline KaDbObject* quietlyOpenable(KaDbStub* pStub, KaUInt32 openBit)
{
  if (pStub->isSet(kStubNotInMemoryMask | kStubRedirected))
    return nullptr;
  KaRxObject* pContent = pStub->getObject().get();
  if (!pContent || !inTable(g_quietOpens, pContent->isA()))
    return nullptr;
  auto* pObject = static_cast<KaDbObject*>(pContent);
  if (KaDbObjectImpl::objectOverrule(pObject))
    return nullptr;
  auto* pDb = static_cast<KaDbDatabase*>(pStub->database());
  const KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(pObject);
  if (!pDb)
    return pImpl->isFlagSet(openBit) || closedQuietly(pObject, pImpl) ? pObject : nullptr;
  const KaUInt64 conditions = conditionsOf(KaDbDatabaseImpl::getImpl(pDb));
  if (!(conditions & kOneThread))
    return nullptr;
  // Open in that mode already: the open and its release only count the object's references up and down
  // (an object that is notifying or undoing refuses an open for write).
  if (pImpl->isFlagSet(openBit))
    return pObject;
  return closedQuietly(pObject, pImpl, conditions & kOpensQuietly ? pDb : nullptr) ? pObject : nullptr;
}
} // namespace

KaDbObject* kadbQuietlyOpenable(KaDbStub* pStub, KaDb::OpenMode mode)
{
  if ((mode != KaDb::kForRead && mode != KaDb::kForWrite) || !pStub)
    return nullptr;
  return quietlyOpenable(pStub, mode == KaDb::kForWrite ? kObjWriteEnabled : kObjReadEnabled);
}

bool kadbOwnerIgnoresChange(KaDbStub* pOwner)
{
  return pOwner && quietlyOpenable(pOwner, kObjWriteEnabled);
}

namespace
{
// A class marked by either mark: its open and close hooks do nothing for an object left unchanged.
bool hooksQuiet(const KaRxClass* pClass)
{
  return inTable(g_quietHooks, pClass);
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
  pImpl->setFlag(mode == KaDb::kForWrite ? kObjWriteEnabled | kObjReadEnabled : kObjReadEnabled, true);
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
  // What the close protocol's marking does to an object without a side record, in place: the per-opening
  // flags cleared and both transaction depths back to none; the pager, where the drawing has one, hears of it.
  if (!pImpl->side())
  {
    pImpl->setFlags(kObjPerOpeningFlags | kObjModifiedDepthBits | kObjSavedDepthBits, kDepthsNone);
    if (KaDbDatabase* pDb = pImpl->database(); pDb && KaDbDatabaseImpl::getImpl(pDb)->isPagingSupported())
      KaDbObjectInternal::markClosed(pImpl);
  }
  else
    KaDbObjectInternal::markClosed(pImpl);
  --pImpl->m_nRefCounter;
}
