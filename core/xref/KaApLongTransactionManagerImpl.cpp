/*
 * Runs the editing of a block's or referenced drawing's objects in a destination block. checkOut
 * validates the list, clones it and records the clones with flags in the work set of a long
 * transaction. checkIn clones that work set back, then swaps ids so that the original ids carry
 * the new content; abortLongTransaction gives the edit up. The transaction's active id map links
 * the stages: check-out fills it with source-to-clone pairs, which check-in must save before
 * replacing it. A drawing has one open edit at a time, and reactors hear of each stage.
 */
#include "KaApLongTransactionManagerImpl.h"
#include "KaDbXrefIdMapping.h"
#include "KaDbXrefSymbols.h"
#include "KaApLongTransactionReactor.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbEntity.h"
#include "KaDbLongTransaction.h"
#include "KaDbLongTransactionForDatabase.h"
#include "KaDbLongTransactionImpl.h"
#include "KaDbObjectUndoRecords.h"
#include "KaDbSortentsTable.h"
#include "KaDbTransactionWrapper.h"
#include "KaDbUndoFiler.h"
#include "KaDbUndoRecording.h"
#include "KaDbXlateFilerImpl.h"
#include "KaResBuf.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <set>

namespace
{
// Returned when a listed id can't be opened; an object that opens but is no entity raises
// eNotThatKindOfClass instead.
constexpr KaResult kNotAnEntity = static_cast<KaResult>(101);
// Returned for an object of a filtered class. Validation goes on after it, so that the error map
// collects the other refused objects too.
constexpr KaResult kExcluded = static_cast<KaResult>(198);
constexpr KaResult kVetoed = static_cast<KaResult>(219);
constexpr KaResult kTransactionActive = static_cast<KaResult>(193);

using LtImpl = KaDbLongTransactionImpl;
using CombinedIdMapping = KaApLongTransactionManagerImpl::CombinedIdMapping;

// Walks the pairs of a CombinedIdMapping through a plain pointer, so the mapping must outlive the
// iterator. Past the end getMap returns false and leaves the pair alone.
class CombinedIdMappingIterator : public KaDbIdMappingIter
{
public:
  explicit CombinedIdMappingIterator(const CombinedIdMapping::Pairs* pPairs) : m_pPairs(pPairs), m_pos(pPairs->begin()) {}
  void start() override { m_pos = m_pPairs->begin(); }
  bool done() const override { return m_pos == m_pPairs->end(); }
  void next() override
  {
    if (m_pos != m_pPairs->end())
      ++m_pos;
  }
  bool getMap(KaDbIdPair& pair) const override
  {
    if (m_pos == m_pPairs->end())
      return false;
    pair = m_pos->second;
    return true;
  }

private:
  const CombinedIdMapping::Pairs* m_pPairs;
  CombinedIdMapping::Pairs::const_iterator m_pos;
};

// Translates references through a mapping and remembers what it changed, so that the change can be undone.
class SwappingFiler : public KaDbXlateFilerImpl
{
public:
  SwappingFiler() : KaDbXlateFilerImpl(nullptr) {}

  // Owning links and hard pointers are listed for swapIdsRecursively to follow. Soft pointers are
  // translated but not listed, so a mere soft reference does not pull its target into the swap.
  KaDbObjectId rdSoftOwnershipId() override { return swapped(KaDbDwgCopyFiler::rdSoftOwnershipId(), true); }
  KaDbObjectId rdHardOwnershipId() override { return swapped(KaDbDwgCopyFiler::rdHardOwnershipId(), true); }
  KaDbObjectId rdHardPointerId() override { return swapped(KaDbDwgCopyFiler::rdHardPointerId(), true); }
  KaDbObjectId rdSoftPointerId() override { return swapped(KaDbDwgCopyFiler::rdSoftPointerId(), false); }

  // The object base's id-translation record: each value is turned back into its key on replay.
  void writeUndo(KaDbUndoFiler* pFiler) const
  {
    pFiler->wrClass(KaDbObject::desc());
    pFiler->wrInt16(10);
    // Each pair is written new id first, and a null id ends the record because no count is stored.
    // A reference changed from A to B gives B, A, null.
    for (const auto& [key, value] : m_recorded)
    {
      pFiler->wrSoftPointerId(value);
      pFiler->wrSoftPointerId(key);
    }
    pFiler->wrSoftPointerId(KaDbObjectId());
  }

  std::vector<KaDbObjectId> takeSwappedReferences()
  {
    // The caller gets the list and the filer starts empty again; clearing the record as well keeps
    // one object's changes out of the next object's undo data.
    std::vector<KaDbObjectId> list;
    list.swap(m_swappedReferences);
    m_recorded.clear();
    return list;
  }
  void clearRecorded() { m_recorded.clear(); }
  void clearSwappedReferences() { m_swappedReferences.clear(); }

private:
  KaDbObjectId swapped(const KaDbObjectId& key, bool listed)
  {
    if (!key.isNull() && idMapping())
    {
      KaDbIdPair pair(key, KaDbObjectId(), false);
      // A mapping of an id to itself is no change and is neither recorded nor listed.
      if (idMapping()->compute(pair) && pair.value() != key)
      {
        m_recorded[key] = pair.value();
        if (listed && std::find(m_swappedReferences.begin(), m_swappedReferences.end(), key) == m_swappedReferences.end())
          m_swappedReferences.push_back(key);
        return pair.value();
      }
    }
    return validate(key);
  }

  std::map<KaDbObjectId, KaDbObjectId> m_recorded;
  std::vector<KaDbObjectId> m_swappedReferences;
};

// The translation of one object through the filer's current mapping, recorded for undo; the references it
// redirected through hard or owning links.
std::vector<KaDbObjectId> translateSwappedObject(SwappingFiler& filer, KaDbIdMapping& mapping, KaDbObject* pObject)
{
  // Set on each call, because the swap uses the same filer with the forward and the backward
  // mapping in turn.
  filer.setIdMapping(&mapping);
  filer.translateObjectIds(pObject);
  KaDbDatabase* pDb = pObject->database();
  KaDbUndoRecording(pDb).forceOutput(true);
  pObject->assertWriteEnabled(false, true);
  // Without an undo filer the references are still translated, but no undo record is written.
  if (KaDbDwgFiler* pUndo = pObject->undoFiler())
    filer.writeUndo(static_cast<KaDbUndoFiler*>(pUndo));
  return filer.takeSwappedReferences();
}

// What the whole recursion shares: forward leads from a source id to its checked-in copy, backward
// from the copy to the source, and swapped holds both ids of each pair already exchanged.
struct SwapState
{
  SwappingFiler& filer;
  CombinedIdMapping& forward;
  CombinedIdMapping& backward;
  std::set<KaDbObjectId> swapped;
};

// Gives the content of one checked-in copy its source's id, repairs the references of both
// objects, then does the same for the copies it refers to through owning or hard links.
void swapIdsRecursively(SwapState& state, const KaDbObjectId& copy)
{
  state.filer.clearSwappedReferences();
  KaDbIdPair back(copy, KaDbObjectId(), false);
  // A copy without a source has no id to take over. The test for ids already swapped ends the
  // recursion when two objects refer to each other.
  if (!state.backward.compute(back) || back.value() == copy || state.swapped.count(copy))
    return;
  const KaDbObjectId source = back.value();
  KaDbObjectPtr pNew = copy.safeOpenObject(KaDb::kForWrite);
  KaDbObjectPtr pOld = source.safeOpenObject(KaDb::kForWrite);
  state.swapped.insert(source);
  state.swapped.insert(copy);
  // With source 10 and copy 50, the new content answers to 10 afterwards and the old content to
  // 50.
  pNew->swapIdWith(source, false, false);
  // pNew now answers to the source id, pOld (the old content) to the copy's.
  translateSwappedObject(state.filer, state.forward, pOld.get());
  // The new content refers to other copies, so it is translated backward to source ids. The list
  // holds the ids from before the translation, which are copy ids, just what the recursion
  // expects.
  const std::vector<KaDbObjectId> list = translateSwappedObject(state.filer, state.backward, pNew.get());
  // Closed before the recursion, so that a long chain of references does not keep each object
  // along it open for write.
  pNew.release();
  pOld.release();
  for (const KaDbObjectId& id : list)
    swapIdsRecursively(state, id);
}

// Puts the order taken from the edit onto the origin block, with each copy that has a source
// replaced by it.
void applySwappedDrawOrder(const std::vector<KaDbObjectId>& sorted, const CombinedIdMapping& backward,
                           const KaDbObjectId& originBlock)
{
  if (sorted.empty())
    return;
  std::vector<KaDbObjectId> ids;
  for (const KaDbObjectId& id : sorted)
  {
    // The copies that exchanged ids with their sources have been erased by now, yet their places
    // in the order still count.
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead, true);
    if (pObject.isNull() || pObject->ownerId() != originBlock)
      continue;
    KaDbIdPair pair(id, KaDbObjectId(), false);
    // Copy 50 made for source 10 is entered as 10; an object added during the edit has no source
    // and keeps its own id.
    ids.push_back(backward.compute(pair) ? pair.value() : id);
  }
  if (ids.empty())
    return;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(originBlock.safeOpenObject(KaDb::kForWrite).get());
  KaSmartPtr<KaDbSortentsTable> pSortents = pBlock->getSortentsTable(KaDb::kForWrite, true);
  pSortents->setRelativeDrawOrder(ids);
}

// Checks one listed object against the origin block (set from the first object when null) and the filters.
KaResult validateCheckOutEntity(const KaDbObjectId& id, KaDbObjectId& origin, KaDbIdMapping& errorMap,
                                const std::vector<KaRxClass*>& filters)
{
  if (id.isNull())
    return eNullObjectId;
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
  if (pObject.isNull())
    return kNotAnEntity;
  KaDbEntityPtr pEntity = KaDbEntity::cast(pObject.get());
  if (pEntity.isNull())
    throw KaError(eNotThatKindOfClass);
  const KaDbObjectId owner = pEntity->ownerId();
  // The first entity fixes the origin block; each later one must have the same owner, or the
  // check-out ends with eInvalidOwnerObject.
  if (origin.isNull())
    origin = owner;
  if (owner.isNull() || owner != origin)
    return eInvalidOwnerObject;
  // An entry may be null when a proxy class was not found. The test by isKindOf also refuses
  // classes derived from a filtered one.
  for (KaRxClass* pClass : filters)
    if (pClass && pEntity->isKindOf(pClass))
    {
      // The null value only marks the id as refused; it maps to nothing.
      errorMap.assign(KaDbIdPair(id, KaDbObjectId(), false));
      return kExcluded;
    }
  return eOk;
}

KaResult validateCheckOutList(const KaDbObjectIdArray& list, KaDbObjectId& origin, KaDbIdMapping& errorMap,
                              const std::vector<KaRxClass*>& filters)
{
  bool filtered = false;
  for (KaDbObjectIdArray::size_type i = 0; i < list.length(); ++i)
  {
    const KaResult res = validateCheckOutEntity(list[i], origin, errorMap, filters);
    // A filtered object does not end the loop, while an id that can't be opened or a wrong owner
    // does. Null ids pass, as they have a meaning in splitCheckOutList.
    if (res == kExcluded)
      filtered = true;
    else if (res != eOk && res != eNullObjectId)
      return res;
  }
  return filtered ? kExcluded : eOk;
}

// Validates the list and divides it at the first null id: A, B, null, C gives A and B to be cloned
// and C to be edited in place.
KaResult splitCheckOutList(const KaDbObjectIdArray& list, KaDbObjectId origin, KaDbIdMapping& errorMap,
                           const std::vector<KaRxClass*>& filters, KaDbObjectIdArray& cloneList,
                           KaDbObjectIdArray& inPlaceList)
{
  bool inPlace = false;
  bool filtered = false;
  for (KaDbObjectIdArray::size_type i = 0; i < list.length(); ++i)
  {
    const KaDbObjectId id = list[i];
    if (id.isNull())
    {
      inPlace = true;
      continue;
    }
    const KaResult res = validateCheckOutEntity(id, origin, errorMap, filters);
    if (res == kNotAnEntity || res == eInvalidOwnerObject)
      return res;
    if (res == kExcluded)
      filtered = true;
    // Once an object was filtered the lists are no longer filled, as the caller drops them; the
    // loop goes on only for the error map.
    if (filtered)
      continue;
    (inPlace ? inPlaceList : cloneList).append(id);
  }
  return filtered ? kExcluded : eOk;
}

// While an edit is open the destination's draw order from before it waits under another key.
void moveDrawOrderEntry(const KaDbObjectId& block, bool hide)
{
  KaDbObjectPtr pBlock = block.safeOpenObject();
  // Without an extension dictionary the block has no draw-order entry to move.
  const KaDbObjectId dictId = pBlock->extensionDictionary();
  if (dictId.isNull())
    return;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.safeOpenObject(KaDb::kForWrite).get());
  if (hide)
  {
    pDict->setName(KaString(L"ACAD_SORTENTS"), KaString(L"ACAD_REFEDIT"));
    return;
  }
  // A table made during the edit is removed and erased first, which frees the key for the table
  // that was put aside.
  const KaDbObjectId current = pDict->getAt(KaString(L"ACAD_SORTENTS"));
  if (!current.isNull())
  {
    pDict->remove(KaString(L"ACAD_SORTENTS"));
    current.safeOpenObject(KaDb::kForWrite)->erase();
  }
  pDict->setName(KaString(L"ACAD_REFEDIT"), KaString(L"ACAD_SORTENTS"));
}

// Carries the relative draw order of the listed objects over to their clones. An origin without a
// draw-order table leaves the destination without a new one.
void copyCloneDrawOrder(const KaDbObjectIdArray& list, KaDbIdMapping& map, const KaDbObjectId& destination)
{
  if (list.isEmpty())
    return;
  // Validation has made sure that the listed objects share one owner, so the first is enough to
  // find the origin block.
  KaDbObjectPtr pFirst = list[0].safeOpenObject();
  KaDbBlockTableRecordPtr pOrigin = KaDbBlockTableRecord::cast(pFirst->ownerId().safeOpenObject().get());
  if (pOrigin.isNull())
    return;
  KaSmartPtr<KaDbSortentsTable> pOriginOrder = pOrigin->getSortentsTable(KaDb::kForRead, false);
  if (pOriginOrder.isNull())
    return;
  std::vector<KaDbObjectId> ids(list.begin(), list.end());
  // Sorts the ids in place: for a list A, B with B drawn first they become B, A, and the loop then
  // turns them into the clones of B and A in that order.
  pOriginOrder->getRelativeDrawOrder(ids);
  for (KaDbObjectId& id : ids)
  {
    KaDbIdPair pair(id, KaDbObjectId(), false);
    if (map.compute(pair))
      id = pair.value();
  }
  KaDbBlockTableRecordPtr pDest = KaDbBlockTableRecord::cast(destination.safeOpenObject(KaDb::kForWrite).get());
  pDest->getSortentsTable(KaDb::kForWrite, true)->setRelativeDrawOrder(ids);
}

// The destination's draw-order table rebuilt from its entity list.
void resetDrawOrder(const KaDbObjectId& destination)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(destination.safeOpenObject(KaDb::kForWrite).get());
  // False asks for an existing table only; a block that has none is left that way.
  KaSmartPtr<KaDbSortentsTable> pSortents = pBlock->getSortentsTable(KaDb::kForWrite, false);
  if (pSortents.isNull())
    return;
  std::vector<KaDbObjectId> ids;
  for (KaDbObjectIteratorPtr it = KaDbBlockTableRecordImpl::newEntityListIterator(pBlock.get()); !it->done(); it->step())
    ids.push_back(it->objectId());
  if (!ids.empty())
    pSortents->setRelativeDrawOrder(ids);
}

KaDb::DuplicateRecordCloning bindDuplicateRule(KaDbDatabase* pDb)
{
  KaSmartPtr<KaResBuf> pValue = pDb->getSysVar(KaString(L"BINDTYPE"));
  // A missing variable counts as 0, which mangles duplicate names; cloneWorkSet unmangles them on
  // the way back.
  const bool bind = !pValue.isNull() && pValue->getInt16() != 0;
  return bind ? KaDb::kDrcIgnore : KaDb::kDrcMangleName;
}
} // namespace

// Fills in the pair for its key; when the key is unknown the pair is left as it was.
bool KaApLongTransactionManagerImpl::CombinedIdMapping::compute(KaDbIdPair& pair) const
{
  auto it = m_pairs.find(pair.key());
  if (it == m_pairs.end())
    return false;
  pair.setValue(it->second.value());
  pair.setIsCloned(it->second.isCloned());
  pair.setIsOwnerXlated(it->second.isOwnerXlated());
  pair.setIsPrimary(it->second.isPrimary());
  return true;
}

KaDbIdMappingIterPtr KaApLongTransactionManagerImpl::CombinedIdMapping::newIterator() const
{
  return KaRxObjectImpl<CombinedIdMappingIterator, KaDbIdMappingIter>::createObject(&m_pairs);
}

KaApLongTransactionManagerImpl::KaApLongTransactionManagerImpl() = default;

KaApLongTransactionManagerImpl::~KaApLongTransactionManagerImpl()
{
  for (KaRxClass* pClass : m_classFilter)
    pClass->release();
}

std::vector<KaRxClass*> KaApLongTransactionManagerImpl::filters() const
{
  // The proxy classes are always refused; they may be registered after the manager was made.
  std::vector<KaRxClass*> list;
  if (KaRxDictionary* pClasses = karxClassDictionary())
    for (const wchar_t* name : {L"AcDbProxyObject", L"AcDbProxyEntity"})
      list.push_back(static_cast<KaRxClass*>(pClasses->getAt(KaString(name)).get()));
  list.insert(list.end(), m_classFilter.begin(), m_classFilter.end());
  return list;
}

KaDbObjectId KaApLongTransactionManagerImpl::currentLongTransactionFor(const KaDbDatabase* pDb) const
{
  return kadbLongTransactionForDatabase(pDb);
}

void KaApLongTransactionManagerImpl::addReactor(KaApLongTransactionReactor* pReactor)
{
  // Entering a reactor once only means it is told of each event once, however often it was added.
  if (pReactor && std::find(m_reactors.begin(), m_reactors.end(), pReactor) == m_reactors.end())
    m_reactors.push_back(pReactor);
}

void KaApLongTransactionManagerImpl::removeReactor(KaApLongTransactionReactor* pReactor)
{
  m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), pReactor), m_reactors.end());
}

KaResult KaApLongTransactionManagerImpl::addClassFilter(KaRxClass* pClass)
{
  if (!pClass)
    return eNullObjectPointer;
  // Filters match by isKindOf, so either of these base classes would refuse every entity.
  if (pClass == KaDbObject::desc() || pClass == KaDbEntity::desc())
    return eWrongObjectType;
  if (std::find(m_classFilter.begin(), m_classFilter.end(), pClass) == m_classFilter.end())
  {
    // The reference taken here is given back in the destructor.
    pClass->addRef();
    m_classFilter.push_back(pClass);
  }
  return eOk;
}

bool KaApLongTransactionManagerImpl::isFiltered(KaRxClass* pClass) const
{
  const std::vector<KaRxClass*> list = filters();
  // Compares the class itself: a class derived from a filtered one gives false here, although
  // check-out refuses its objects.
  return pClass && std::find(list.begin(), list.end(), pClass) != list.end();
}

// Ends an edit and returns the given code, so that a caller can leave with it in one statement.
KaResult KaApLongTransactionManagerImpl::abortTransaction(KaResult code, KaDbLongTransaction* pTransaction)
{
  KaDbDatabase* pDb = pTransaction->database();
  // Comes first, so that objects appended by reactors during the notification don't join the work
  // set. The reactors in turn are told before the transaction object is erased.
  m_dbReactor.unwatch(pDb);
  notify([&](KaApLongTransactionReactor* p) { p->abortLongTransaction(*pTransaction); });
  kadbSetLongTransactionForDatabase(pDb, KaDbObjectId());
  pTransaction->erase();
  return code;
}

void KaApLongTransactionManagerImpl::failedCheckOut(KaDbLongTransactionPtr& pTransaction, KaDbDatabase* pDest,
                                                    KaDbObjectId& transactionId)
{
  // The pointer is null when checkOut had already released it and the failure came from ending the
  // database transaction.
  if (!pTransaction.isNull())
    notify([&](KaApLongTransactionReactor* p) { p->abortLongTransaction(*pTransaction); });
  // Let go before the rollback, which takes back the transaction object's addition to the drawing;
  // the id set by that addition is cleared for the same reason.
  pTransaction.release();
  pDest->abortTransaction();
  transactionId = KaDbObjectId();
}

namespace
{
// A check-out that failed after the reference's drawing took back its own symbols leaves it shown with
// the host's records again (the check-out's own error is the one reported).
void mapReferenceAgain(KaDbDatabase* pXref)
{
  try
  {
    // A reference that still has its id mapping was not switched to its own symbols and needs
    // nothing.
    if (pXref && !KaDbXrefIdMapping::of(pXref))
      KaDbXrefSymbols::restoreForwardingXrefSymbols(pXref);
  }
  catch (const KaError&)
  {
  }
}
} // namespace

// Opens an edit of the listed objects in toBlock and returns its id in transactionId. The checks
// come before the database transaction starts; an exception after that rolls the destination back
// and is returned as a code. lockBlkRef is the insert that is hidden during the edit, and it also
// names the referenced drawing when the list is empty.
KaResult KaApLongTransactionManagerImpl::checkOut(KaDbObjectId& transactionId, KaDbObjectIdArray& objList,
                                                  const KaDbObjectId& toBlock, KaDbIdMapping& errorMap,
                                                  const KaDbObjectId& lockBlkRef)
{
  if (!toBlock.isValid())
    return eInvalidInput;
  KaDbDatabase* pDest = toBlock.database();
  // An empty list is accepted only with a nonzero TRACEMODE; the origin is then the model space of
  // the drawing behind lockBlkRef.
  if (objList.isEmpty() && pDest->getTRACEMODE() == 0)
    return eInvalidInput;
  // A drawing that is itself loaded as a reference can't be the destination.
  if (!pDest->xrefBlockId().isNull())
    return eWrongDatabase;
  // A second edit would take the drawing's current long transaction from the open one, which could then
  // never be ended.
  if (const KaDbObjectId open = kadbLongTransactionForDatabase(pDest); !open.isNull() && !open.isErased())
    return kTransactionActive;
  KaDbObjectId origin;
  if (!objList.isEmpty())
  {
    if (const KaResult res = validateCheckOutList(objList, origin, errorMap, filters()); res != eOk)
      return res;
  }
  else
  {
    KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(lockBlkRef.openObject().get());
    KaDbBlockTableRecordPtr pBlock =
        pRef.isNull() ? KaDbBlockTableRecordPtr() : KaDbBlockTableRecord::cast(pRef->blockTableRecord().openObject().get());
    KaDbDatabase* pXref = pBlock.isNull() ? nullptr : pBlock->xrefDatabase();
    if (!pXref)
      return eInvalidInput;
    origin = pXref->getModelSpaceId();
  }
  KaDbDatabase* pOrigin = origin.database();
  // 0 is an edit within one drawing, 1 an origin that the destination references, 2 an origin in
  // some other drawing. The type decides how objects are cloned and whether symbols are switched.
  int type = 2;
  if (pOrigin == pDest)
    type = 0;
  else if (!pOrigin->xrefBlockId().isNull() && pOrigin->xrefBlockId().database() == pDest)
    type = 1;

  KaDbLongTransactionPtr pTransaction = KaDbLongTransaction::createObject();
  LtImpl* pImpl = LtImpl::getImpl(pTransaction.get());
  pImpl->setType(type);
  pImpl->setOriginBlock(origin);
  pImpl->setDestinationBlock(toBlock);
  // The map stays with the transaction after the check-out, because check-in needs its pairs to
  // find the sources.
  pImpl->setActiveIdMap(KaDbIdMapping::createObject());

  pDest->startTransaction();
  try
  {
    transactionId = pDest->addKaDbObject(pTransaction.get());
    bool vetoed = false;
    notify([&](KaApLongTransactionReactor* p) {
      p->beginCheckOut(*pTransaction, objList);
      // takeVeto stands first so that it is also called on a reactor that follows one that has
      // refused.
      vetoed = p->takeVeto() || vetoed;
    });
    if (vetoed)
    {
      pDest->endTransaction();
      return abortTransaction(kVetoed, pTransaction.get());
    }
    KaDbObjectIdArray cloneList;
    KaDbObjectIdArray inPlaceList;
    // The list is checked again because the reactors received it in beginCheckOut and may have
    // changed it.
    if (const KaResult res = splitCheckOutList(objList, origin, errorMap, filters(), cloneList, inPlaceList); res != eOk)
    {
      pDest->endTransaction();
      return abortTransaction(res, pTransaction.get());
    }
    LtImpl::writeCheckoutUndo(pTransaction.get());
    kadbSetLongTransactionForDatabase(pDest, transactionId);
    // Has to happen before copyCloneDrawOrder, which makes a new table under the key freed here.
    moveDrawOrderEntry(toBlock, true);
    KaDbIdMapping& map = *pImpl->activeIdMap();
    if (type == 0)
      pDest->deepCloneObjects(cloneList, toBlock, map, false);
    else
    {
      // The other drawing gets its own undo record and transaction, since those of the destination
      // don't cover it.
      pOrigin->startUndoRecord();
      KaDbTransactionWrapper originTransaction(pOrigin);
      // The copies take the referenced drawing's own symbols, not the host's records standing for them.
      if (type == 1)
        KaDbXrefSymbols::restoreOriginalXrefSymbols(pOrigin);
      pOrigin->wblockCloneObjects(cloneList, toBlock, map, bindDuplicateRule(pDest), false);
      originTransaction.endTransaction();
    }
    copyCloneDrawOrder(cloneList, map, toBlock);
    LtImpl::WorkSet& workSet = pImpl->workSet();
    // These objects are not copied, so they stand in the work set under their own ids; the second
    // flag keeps check-in from cloning them.
    for (const KaDbObjectId& id : inPlaceList)
      workSet[id] = LtImpl::kPrimary | LtImpl::kInPlace;
    for (const KaDbObjectId& id : cloneList)
    {
      KaDbIdPair pair(id, KaDbObjectId(), false);
      map.compute(pair);
      KaDbEntityPtr pSource = KaDbEntity::cast(id.safeOpenObject().get());
      // Remembered so that check-in does not make a source visible that was hidden before the
      // edit.
      const bool invisible = !pSource.isNull() && pSource->visibility() == KaDb::kInvisible;
      workSet[pair.value()] = invisible ? (LtImpl::kPrimary | LtImpl::kWasInvisible) : LtImpl::kPrimary;
      if (KaDbBlockReference::cast(pSource.get()).isNull())
        continue;
      // An overlay is not followed into the edit: its copied insert shows it unresolved.
      KaDbBlockReferencePtr pCloneRef = KaDbBlockReference::cast(pair.value().openObject().get());
      KaDbBlockTableRecordPtr pBlock = pCloneRef.isNull()
                                           ? KaDbBlockTableRecordPtr()
                                           : KaDbBlockTableRecord::cast(pCloneRef->blockTableRecord().openObject().get());
      if (!pBlock.isNull() && pBlock->isFromOverlayReference())
      {
        pBlock->upgradeOpen();
        pBlock->assertWriteEnabled();
        KaDbBlockTableRecordImpl::getImpl(pBlock.get())
            ->setFlags(KaDbBlockTableRecordImpl::kXrefUnresolved, KaDbBlockTableRecordImpl::kXrefUnresolved);
      }
    }
    // Objects cloned along with the listed ones enter with no flags. Check-in does not start from
    // them, and the count test keeps the flags given above.
    for (KaDbIdMappingIterPtr it = map.newIterator(); !it->done(); it->next())
    {
      KaDbIdPair pair;
      it->getMap(pair);
      if (pair.isCloned() && !workSet.count(pair.value()))
        workSet[pair.value()] = 0;
    }
    notify([&](KaApLongTransactionReactor* p) { p->endCheckOut(*pTransaction); });
    if (type == 1)
      pImpl->setSavedCurrentLayer(pDest->getCLAYER());
    LtImpl::hideBlockReference(pTransaction.get(), lockBlkRef);
    pTransaction.release();
    pDest->endTransaction();
  }
  catch (const KaError& e)
  {
    failedCheckOut(pTransaction, pDest, transactionId);
    if (type == 1)
      mapReferenceAgain(pOrigin);
    return e.code();
  }
  catch (...)
  {
    failedCheckOut(pTransaction, pDest, transactionId);
    if (type == 1)
      mapReferenceAgain(pOrigin);
    return eInvalidInput;
  }
  // Watching begins only after the cloning; otherwise the clones would reach the work set through
  // the reactor as appended objects.
  m_dbReactor.watch(pDest);
  return eOk;
}

void KaApLongTransactionManagerImpl::cloneWorkSet(KaDbLongTransaction* pTransaction, const KaDbObjectIdArray& ids)
{
  LtImpl* pImpl = LtImpl::getImpl(pTransaction);
  // Replaces the check-out's map, so its pairs must have been copied out before this call. The new
  // map leads from the clone to its checked-in copy.
  pImpl->setActiveIdMap(KaDbIdMapping::createObject());
  KaDbIdMapping& map = *pImpl->activeIdMap();
  KaDbDatabase* pDb = pTransaction->database();
  if (pImpl->m_type == 0)
    pDb->deepCloneObjects(ids, pImpl->m_originBlock, map, false);
  else
    pDb->wblockCloneObjects(ids, pImpl->m_originBlock, map, KaDb::kDrcUnmangleName, false);
  KaDbObjectPtr pOrigin = pImpl->m_originBlock.safeOpenObject(KaDb::kForWrite);
  pOrigin->downgradeOpen();
  pOrigin->upgradeOpen();
}

// Joins the two cloning steps and lets the originals keep their ids. If check-out mapped 10 to 30
// and check-in mapped 30 to 50, forward gets 10 to 50 and backward 50 to 10. The ids are then
// swapped, leftover references redirected and the old contents erased.
void KaApLongTransactionManagerImpl::swapClonedWorkset(const std::vector<KaDbIdPair>& savedPairs,
                                                       KaDbLongTransaction* pTransaction)
{
  LtImpl* pImpl = LtImpl::getImpl(pTransaction);
  KaDbIdMapping& checkIn = *pImpl->activeIdMap();
  KaDbDatabase* pDb = checkIn.destDb();
  KaDbTransactionWrapper transaction(pDb);
  // Read before the ids are swapped and the old contents erased.
  const std::vector<KaDbObjectId> sorted = LtImpl::getSortedClones(pTransaction);
  KaStaticRxObject<CombinedIdMapping> forward(pDb, checkIn.deepCloneContext(), checkIn.duplicateRecordCloning());
  KaStaticRxObject<CombinedIdMapping> backward(pDb, checkIn.deepCloneContext(), checkIn.duplicateRecordCloning());
  const LtImpl::WorkSet& workSet = pImpl->workSet();
  for (const KaDbIdPair& saved : savedPairs)
  {
    const KaDbObjectId source = saved.key();
    const KaDbObjectId clone = saved.value();
    // The origin block itself is never swapped, and an erased source has nothing to replace.
    if (source == pImpl->m_originBlock || source.isErased())
      continue;
    KaDbIdPair pair(clone, KaDbObjectId(), false);
    if (!clone.isNull() && checkIn.compute(pair))
    {
      forward.assign(KaDbIdPair(source, pair.value(), pair.isCloned(), false, true));
      backward.assign(KaDbIdPair(pair.value(), source, pair.isCloned(), false, true));
      continue;
    }
    // From here on the clone was not checked in. Only a primary clone says something about its
    // source; objects cloned along are left alone.
    auto it = workSet.find(clone);
    if (!saved.isCloned() || it == workSet.end() || !(it->second & LtImpl::kPrimary))
      continue;
    // Removing an object from the edit, or erasing its clone, erases the source too.
    if ((it->second & LtImpl::kRemoved) || clone.isErased())
      source.safeOpenObject(KaDb::kForWrite)->erase();
    else if (!(it->second & LtImpl::kWasInvisible))
    {
      KaDbEntityPtr pSource = KaDbEntity::cast(source.safeOpenObject().get());
      if (!pSource.isNull() && pSource->visibility() == KaDb::kInvisible)
      {
        pSource->upgradeOpen();
        pSource->setVisibility(KaDb::kVisible, true);
      }
    }
  }

  KaStaticRxObject<SwappingFiler> filer;
  // The cloning is over by now, so the filer must also translate objects that are no longer in the
  // middle of it.
  filer.setTranslateOnlyInFluxObjects(false);
  SwapState state{filer, forward, backward, {}};
  // The recursion starts from the primary objects and reaches the other copies through their
  // references.
  for (const auto& [id, flags] : workSet)
  {
    if (!(flags & LtImpl::kPrimary))
      continue;
    KaDbIdPair pair(id, KaDbObjectId(), false);
    if (checkIn.compute(pair))
      swapIdsRecursively(state, pair.value());
  }
  filer.clearRecorded();
  filer.setIdMapping(&backward);
  // Second pass, after all swaps: a copy that was added has its references turned to source ids,
  // and a primary copy's id is cleaned up.
  for (const auto& [id, flags] : workSet)
  {
    if (flags & LtImpl::kInPlace)
      continue;
    KaDbIdPair pair(id, KaDbObjectId(), false);
    if (!checkIn.compute(pair))
      continue;
    // An added object has no source and stays under the id of its new copy, but it may refer to
    // copies that have since given up their ids.
    if (flags & LtImpl::kAdded)
    {
      KaDbObjectPtr pCopy = pair.value().safeOpenObject(KaDb::kForWrite);
      translateSwappedObject(filer, backward, pCopy.get());
    }
    else if (flags & LtImpl::kPrimary)
    {
      // In the example above, id 50 now holds the old content of 10, so erasing it leaves just the
      // new content under 10.
      KaDbIdPair back(pair.value(), KaDbObjectId(), false);
      if (backward.compute(back) && back.value() != pair.value())
        pair.value().safeOpenObject(KaDb::kForWrite)->erase();
    }
  }
  for (KaDbIdMappingIterPtr it = checkIn.newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    it->getMap(pair);
    if (!pair.isCloned() || pair.value().isNull())
      continue;
    KaDbIdPair back(pair.value(), KaDbObjectId(), false);
    // What remains are copies cloned along in check-in that have no source, were not in the work
    // set and were not swapped; their references still name copies.
    if (backward.compute(back) || workSet.count(pair.key()) || state.swapped.count(pair.value()))
      continue;
    KaDbObjectPtr pCopy = pair.value().openObject(KaDb::kForWrite);
    if (!pCopy.isNull())
      translateSwappedObject(filer, backward, pCopy.get());
  }
  applySwappedDrawOrder(sorted, backward, pImpl->m_originBlock);
  transaction.endTransaction();
}

// Brings the edited objects back to the origin and closes the edit. The work is done in one
// transaction of the edited drawing, so an exception rolls that drawing back and is returned as a
// code.
KaResult KaApLongTransactionManagerImpl::checkIn(const KaDbObjectId& transactionId, KaDbIdMapping&, bool keepObjs)
{
  if (transactionId.isNull())
    return eInvalidInput;
  KaDbDatabase* pDb = transactionId.database();
  pDb->startTransaction();
  try
  {
    KaDbLongTransactionPtr pTransaction = KaDbLongTransaction::cast(transactionId.safeOpenObject(KaDb::kForWrite).get());
    if (pTransaction.isNull())
      throw KaError(eNotThatKindOfClass);
    LtImpl* pImpl = LtImpl::getImpl(pTransaction.get());
    // Stops the reactor before cloning starts, so that the new copies don't join the work set
    // being read here.
    m_dbReactor.unwatch(pDb);
    notify([&](KaApLongTransactionReactor* p) { p->beginCheckIn(*pTransaction); });
    KaDbObjectIdArray list;
    bool allRemoved = true;
    for (const auto& [id, flags] : pImpl->workSet())
    {
      if (id.isErased() || !(flags & LtImpl::kPrimary))
        continue;
      // An object edited in place counts as kept although it is not listed for cloning. Only when
      // every primary object is erased or removed, or there is none, does allRemoved stay true.
      if (!(flags & LtImpl::kRemoved))
        allRemoved = false;
      if (!(flags & (LtImpl::kRemoved | LtImpl::kInPlace)))
        list.append(id);
    }
    KaDbIdMappingPtr pCheckOutMap = pImpl->activeIdMap();
    // An edit whose map names no origin drawing is taken to lie within this one.
    KaDbDatabase* pOrigin = pCheckOutMap->origDb() ? pCheckOutMap->origDb() : pDb;
    // Copied now, because cloneWorkSet puts a new map in place of this one.
    std::vector<KaDbIdPair> saved;
    for (KaDbIdMappingIterPtr it = pCheckOutMap->newIterator(); !it->done(); it->next())
    {
      KaDbIdPair pair;
      it->getMap(pair);
      saved.push_back(pair);
    }
    LtImpl::writeCheckInUndo(pTransaction.get());
    if (pImpl->m_type != 0)
      pOrigin->startUndoRecord();
    {
      KaDbTransactionWrapper originTransaction(pOrigin);
      // The swap needs the map made by the cloning, so this order is fixed. With nothing kept
      // there is nothing to clone, and the sources of the primary objects are simply erased.
      if (!allRemoved)
      {
        cloneWorkSet(pTransaction.get(), list);
        swapClonedWorkset(saved, pTransaction.get());
        LtImpl::updateCurrentLayer(pTransaction.get());
      }
      else
        for (const KaDbIdPair& pair : saved)
        {
          auto it = pImpl->workSet().find(pair.value());
          if (it == pImpl->workSet().end() || !(it->second & LtImpl::kPrimary))
            continue;
          KaDbObjectPtr pSource = pair.key().openObject(KaDb::kForWrite);
          if (!pSource.isNull())
            pSource->erase();
        }
      originTransaction.endTransaction();
    }
    if (!keepObjs)
      LtImpl::purgeClonedObjects(pTransaction.get(), false);
    notify([&](KaApLongTransactionReactor* p) { p->endCheckIn(*pTransaction); });
    // Undoes the switch to the reference's own symbols made in checkOut, once cloning no longer
    // needs them.
    if (pImpl->m_type == 1)
      KaDbXrefSymbols::restoreForwardingXrefSymbols(pImpl->m_originBlock.originalDatabase());
    // The old table returns first and is then rebuilt from the block's present entity list, as
    // entities may have come or gone during the edit.
    moveDrawOrderEntry(pImpl->m_destinationBlock, false);
    resetDrawOrder(pImpl->m_destinationBlock);
    LtImpl::restoreBlockReference(pTransaction.get());
    // Leaves the drawing without a current edit, so that checkOut accepts it again.
    kadbSetLongTransactionForDatabase(pDb, KaDbObjectId());
    pTransaction->erase();
    pTransaction.release();
    pDb->endTransaction();
  }
  catch (const KaError& e)
  {
    // The smart pointer to the transaction lives inside the try block, so it is already gone when
    // the rollback starts.
    pDb->abortTransaction();
    return e.code();
  }
  catch (...)
  {
    pDb->abortTransaction();
    return eInvalidInput;
  }
  return eOk;
}

// Gives up an edit without copying anything back. Unlike checkIn it throws for an id that is no
// long transaction, and it starts no database transaction of its own.
KaResult KaApLongTransactionManagerImpl::abortLongTransaction(const KaDbObjectId& transactionId, bool keepObjs)
{
  KaDbLongTransactionPtr pTransaction = KaDbLongTransaction::cast(transactionId.safeOpenObject(KaDb::kForWrite).get());
  if (pTransaction.isNull())
    throw KaError(eNotThatKindOfClass);
  LtImpl* pImpl = LtImpl::getImpl(pTransaction.get());
  // Fetched now, because the symbols are restored only after the transaction has been erased.
  KaDbDatabase* pOrigin = pImpl->m_originBlock.originalDatabase();
  const bool fromReference = pImpl->m_type == 1 && pOrigin;
  if (fromReference)
    pOrigin->startUndoRecord();
  // Runs before the purge, while the work set's clones still exist.
  LtImpl::restoreClonedObjectsVisibility(pTransaction.get());
  LtImpl::writeCheckInUndo(pTransaction.get());
  if (!keepObjs)
    LtImpl::purgeClonedObjects(pTransaction.get(), true);
  moveDrawOrderEntry(pImpl->m_destinationBlock, false);
  LtImpl::restoreBlockReference(pTransaction.get());
  // Stops the watching, tells the reactors, clears the drawing's current edit and erases the
  // transaction, so it comes after the steps that read from it.
  abortTransaction(eOk, pTransaction.get());
  if (fromReference)
    KaDbXrefSymbols::restoreForwardingXrefSymbols(pOrigin);
  return eOk;
}
