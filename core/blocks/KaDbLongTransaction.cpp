/*
 * Keeps the list of objects that take part in an in-place block edit and answers questions about
 * it. The list maps an object id to a byte of flags and lives in KaDbLongTransactionImpl;
 * addToWorkSet puts entities in, removeFromWorkSet only flags them, and syncWorkSet works out the
 * secondary entries again. References between objects are found by letting an object write itself
 * to a small id filer, whose callbacks receive the ids it refers to and look them up in the work
 * set. Undo filers get a snapshot of this state, while check-in and check-out records are passed
 * on to replayUndo.
 */
#include "KaDbLongTransaction.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDwgClassMap.h"
#include "KaDbDwgFiler.h"
#include "KaDbEntity.h"
#include "KaDbLongTransWorkSetIteratorImpl.h"
#include "KaDbLongTransactionImpl.h"
#include "KaIdFiler.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

namespace
{
// Index of this class in the DWG class map's table, from which desc() reads the descriptor.
constexpr int kLongTransactionType = 76;

constexpr KaResult kNoActiveTransactions = static_cast<KaResult>(192);
constexpr KaResult kNotAnEntity = static_cast<KaResult>(101);
constexpr KaResult kSelfReference = static_cast<KaResult>(108);

using WorkSet = KaDbLongTransactionImpl::WorkSet;
using Impl = KaDbLongTransactionImpl;

bool isOwnership(KaDb::ReferenceType type)
{
  return type == KaDb::kSoftOwnershipRef || type == KaDb::kHardOwnershipRef;
}

// Brings back into the edit, with the object, the work-set objects it owns.
class OwnedObjectsAddFiler : public KaIdFiler
{
public:
  // The filer is created without arguments, so bind must run before an object is written to it:
  // the reference callbacks dereference m_pWorkSet.
  void bind(WorkSet* pWorkSet, KaDbDatabase* pDb)
  {
    m_pWorkSet = pWorkSet;
    m_pDb = pDb;
  }
  KaDbDatabase* database() const override { return m_pDb; }
  void wrSoftOwnershipId(const KaDbObjectId& id) override { owned(id); }
  void wrHardOwnershipId(const KaDbObjectId& id) override { owned(id); }
  void wrSoftPointerId(const KaDbObjectId&) override {}
  void wrHardPointerId(const KaDbObjectId&) override {}
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) override
  {
    if (isOwnership(type))
      owned(id);
  }

private:
  void owned(const KaDbObjectId& id)
  {
    auto it = m_pWorkSet->find(id);
    if (id.isNull() || it == m_pWorkSet->end())
      return;
    // Clears just the removed bit: a primary entry 0x03 becomes 0x01, and a secondary 0x02 becomes
    // 0x00 and stays secondary.
    it->second &= static_cast<KaUInt8>(~Impl::kRemoved);
    // An object that does not open keeps its restored entry but is not followed to what it owns.
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
    if (!pObject.isNull())
      pObject->dwgOutFields(this);
  }

  WorkSet* m_pWorkSet = nullptr;
  KaDbDatabase* m_pDb = nullptr;
};

// Takes out of the edit, with the object, the work-set objects it owns or hard-points to; an entry already
// marked is not visited again, which ends cycles.
class OwnedObjectsRemoveFiler : public KaIdFiler
{
public:
  void bind(WorkSet* pWorkSet) { m_pWorkSet = pWorkSet; }
  void wrSoftOwnershipId(const KaDbObjectId& id) override { reached(id); }
  void wrHardOwnershipId(const KaDbObjectId& id) override { reached(id); }
  void wrHardPointerId(const KaDbObjectId& id) override { reached(id); }
  void wrSoftPointerId(const KaDbObjectId&) override {}
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) override
  {
    // Whatever is not a soft pointer counts here, in line with the three wr overrides that call
    // reached.
    if (type != KaDb::kSoftPointerRef)
      reached(id);
  }

private:
  void reached(const KaDbObjectId& id)
  {
    auto it = m_pWorkSet->find(id);
    if (id.isNull() || it == m_pWorkSet->end() || (it->second & Impl::kRemoved))
      return;
    // The bit must be set before the object is written to this same filer. Set afterwards, two
    // objects that hard-point to each other would recurse without end.
    it->second |= Impl::kRemoved;
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
    if (!pObject.isNull())
      pObject->dwgOutFields(this);
  }

  WorkSet* m_pWorkSet = nullptr;
};

// Objects of the block that an object refers to by hard reference enter the work set as secondary entries
// (marked when marking). It does not recurse.
class KaDependentObjectsFiler : public KaIdFiler
{
public:
  // Marking is on for syncWorkSet, which must tell secondary entries still referred to from stale
  // ones, and off for addToWorkSet, which only needs missing entries created.
  void bind(WorkSet* pWorkSet, bool marking, const KaDbObjectId& block)
  {
    m_pWorkSet = pWorkSet;
    m_marking = marking;
    m_block = block;
  }
  KaDbDatabase* database() const override { return m_block.database(); }
  void wrSoftOwnershipId(const KaDbObjectId&) override {}
  void wrSoftPointerId(const KaDbObjectId&) override {}
  void wrHardOwnershipId(const KaDbObjectId& id) override { reached(id); }
  void wrHardPointerId(const KaDbObjectId& id) override { reached(id); }
  void addReference(const KaDbObjectId& id, KaDb::ReferenceType type) override
  {
    if (type == KaDb::kHardOwnershipRef || type == KaDb::kHardPointerRef)
      reached(id);
  }

private:
  void reached(const KaDbObjectId& id)
  {
    if (id.isNull())
      return;
    // The second argument lets erased objects open too, so a reference to an erased object of the
    // block still counts.
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead, true);
    // Hard references also lead to table records such as layers, which the block does not own; the
    // owner test keeps those out of the work set.
    if (pObject.isNull() || pObject->ownerId() != m_block)
      return;
    // A new entry has no kPrimary bit, which makes it secondary: 0x10 when marking, else 0x00. An
    // entry already there gains at most the mark, so a primary stays primary and a removed one
    // stays removed.
    auto it = m_pWorkSet->find(id);
    if (it == m_pWorkSet->end())
      m_pWorkSet->emplace(id, m_marking ? Impl::kMarked : KaUInt8(0));
    else if (m_marking)
      it->second |= Impl::kMarked;
  }

  WorkSet* m_pWorkSet = nullptr;
  bool m_marking = false;
  KaDbObjectId m_block;
};

// The checks an id passes before it joins the work set or the fade exclusion; eOk when it passes.
KaResult checkEntityId(const Impl* pImpl, KaDbDatabase* pDb, const KaDbObjectId& id, KaDbEntityPtr& pEntity)
{
  if (id.isNull())
    return eNullObjectId;
  if (id.database() != pDb)
    return eWrongDatabase;
  if (id.isErased())
    return eWasErased;
  if (!id.isValid())
    return eWasPermanentlyErased;
  // The reference being edited stands for the edit itself and cannot be one of its members.
  if (id == pImpl->m_blockReference)
    return kSelfReference;
  // Only an id that passed the tests above is opened. Callers may use pEntity only on eOk: it is
  // null when the object is not an entity.
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
  pEntity = KaDbEntity::cast(pObject.get());
  if (pEntity.isNull())
    return kNotAnEntity;
  return eOk;
}
} // namespace

static const KaRxClassBinding s_kaDbLongTransactionBinding(L"KaDbLongTransaction", nullptr,
                                                           &KaDbLongTransaction::pseudoConstructor);

// The table is read on every call rather than cached; cast and createObject test for a null slot
// before they use it.
KaRxClass* KaDbLongTransaction::desc()
{
  return g_kaDbRegistredDwgClasses[kLongTransactionType];
}

KaRxClass* KaDbLongTransaction::isA() const
{
  return desc();
}

KaRxObject* KaDbLongTransaction::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbLongTransaction, KaDbObject>(this, pClass);
}

KaRxObjectPtr KaDbLongTransaction::pseudoConstructor()
{
  // Attach hands the new object's first reference to the smart pointer without counting another.
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbLongTransaction), kKaRxObjAttach);
}

KaSmartPtr<KaDbLongTransaction> KaDbLongTransaction::cast(const KaRxObject* pObject)
{
  if (!pObject || !desc())
    return KaSmartPtr<KaDbLongTransaction>();
  // queryX returns a pointer that already carries a reference, so it is attached; adding one more
  // would leak the object.
  return KaSmartPtr<KaDbLongTransaction>(static_cast<KaDbLongTransaction*>(pObject->queryX(desc())), kKaRxObjAttach);
}

KaSmartPtr<KaDbLongTransaction> KaDbLongTransaction::createObject()
{
  if (!desc())
    throw KaError(eNotInitializedYet, KaString(L"KaDbLongTransaction is not loaded"));
  return KaSmartPtr<KaDbLongTransaction>(desc()->create());
}

KaDbLongTransaction::KaDbLongTransaction() : KaDbObject(new KaDbLongTransactionImpl) {}

KaDbLongTransactionImpl* KaDbLongTransactionImpl::getImpl(const KaDbLongTransaction* pTransaction)
{
  return static_cast<KaDbLongTransactionImpl*>(KaDbObjectImpl::getImpl(pTransaction));
}

KaDbLongTransactionImpl* KaDbLongTransaction::ltImpl() const
{
  return static_cast<KaDbLongTransactionImpl*>(m_pImpl);
}

int KaDbLongTransaction::type() const
{
  assertReadEnabled();
  return ltImpl()->m_type;
}

KaDbObjectId KaDbLongTransaction::originBlock() const
{
  assertReadEnabled();
  return ltImpl()->m_originBlock;
}

KaDbObjectId KaDbLongTransaction::destinationBlock() const
{
  assertReadEnabled();
  return ltImpl()->m_destinationBlock;
}

KaString KaDbLongTransaction::getLongTransactionName() const
{
  assertReadEnabled();
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(ltImpl()->m_originBlock.openObject().get());
  return pBlock.isNull() ? KaString() : pBlock->getName();
}

// Refuses unsuitable ids first, then either revives an existing entry or creates a primary one
// together with the destination-block objects it depends on. A refusal leaves the work set as it
// was.
KaResult KaDbLongTransaction::addToWorkSet(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl* pImpl = ltImpl();
  if (id.isNull())
    return eNullObjectId;
  // An open edit is recognised by its entries, so the first ones have to be put into the work set
  // by other means than this method.
  if (pImpl->m_workSet.empty())
    return kNoActiveTransactions;
  KaDbEntityPtr pEntity;
  if (const KaResult res = checkEntityId(pImpl, database(), id, pEntity); res != eOk)
    return res;
  const KaDbObjectId owner = pEntity->ownerId();
  if (owner != pImpl->m_destinationBlock && owner != pImpl->m_originBlock)
    return eInvalidOwnerObject;
  // Another insert of the origin block is refused as well, since taking it in would place the
  // block inside itself; checkEntityId catches only the one reference being edited.
  if (KaDbBlockReferencePtr pRef = KaDbBlockReference::cast(pEntity.get());
      !pRef.isNull() && pRef->blockTableRecord() == pImpl->m_originBlock)
    return kSelfReference;
  auto it = pImpl->m_workSet.find(id);
  if (it != pImpl->m_workSet.end())
  {
    // The entry is revived, not rebuilt: its other bits still tell how it first came in, and a
    // secondary entry does not turn primary. The filer then does the same for the entries the
    // entity owns.
    it->second &= static_cast<KaUInt8>(~Impl::kRemoved);
    KaStaticRxObject<OwnedObjectsAddFiler> filer;
    filer.bind(&pImpl->m_workSet, database());
    pEntity->dwgOut(&filer);
    return eOk;
  }
  // An existing entity of the destination block gets 0x01 | 0x08 = 0x09, a new one 0x49 with
  // kWasNew, and an existing one of the origin block 0x0D with kInPlace. syncWorkSet and
  // purgeClonedObjects decide by these bits later.
  KaUInt8 flags = Impl::kPrimary | Impl::kAdded;
  if (pEntity->isNewObject())
    flags |= Impl::kWasNew;
  if (owner == pImpl->m_originBlock)
    flags |= Impl::kInPlace;
  pImpl->m_workSet.emplace(id, flags);
  // Dependents are looked for in the destination block only, so an entity edited in place in the
  // origin block brings none.
  if (owner != pImpl->m_originBlock)
  {
    KaStaticRxObject<KaDependentObjectsFiler> filer;
    filer.bind(&pImpl->m_workSet, false, pImpl->m_destinationBlock);
    pEntity->dwgOut(&filer);
  }
  return eOk;
}

KaResult KaDbLongTransaction::removeFromWorkSet(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl* pImpl = ltImpl();
  auto it = pImpl->m_workSet.find(id);
  if (it == pImpl->m_workSet.end())
    return eKeyNotFound;
  // The entry stays in the map with its history, so that addToWorkSet can bring it back. It is
  // flagged before the walk, which therefore does not enter this object a second time.
  it->second |= Impl::kRemoved;
  KaDbObjectPtr pObject = id.safeOpenObject();
  KaStaticRxObject<OwnedObjectsRemoveFiler> filer;
  filer.bind(&pImpl->m_workSet);
  pObject->dwgOutFields(&filer);
  return eOk;
}

// Works as mark and sweep: the live primaries mark what they refer to, then secondary entries left
// without a mark are flagged removed. Entries already removed are not revived by a mark.
KaResult KaDbLongTransaction::syncWorkSet()
{
  assertWriteEnabled();
  Impl* pImpl = ltImpl();
  KaStaticRxObject<KaDependentObjectsFiler> filer;
  filer.bind(&pImpl->m_workSet, true, pImpl->m_destinationBlock);
  // The filer adds entries while the primaries are walked: the primaries are listed first.
  std::vector<KaDbObjectId> primaries;
  // Removed primaries must not hold their dependents in the edit, and in-place ones have none in
  // the destination block.
  for (const auto& [id, flags] : pImpl->m_workSet)
    if ((flags & Impl::kPrimary) && !(flags & (Impl::kRemoved | Impl::kInPlace)))
      primaries.push_back(id);
  for (const KaDbObjectId& id : primaries)
  {
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
    if (pObject.isNull())
      continue; // an erased primary refers to nothing any more
    KaDbEntityPtr pEntity = KaDbEntity::cast(pObject.get());
    if (pEntity.isNull())
      throw KaError(eNotThatKindOfClass);
    pEntity->dwgOut(&filer);
  }
  // A secondary still referred to goes from 0x10 to 0x00, an unreferenced one from 0x00 to 0x02.
  // The mark is cleared in the same pass, so the next call starts without marks.
  for (auto& [id, flags] : pImpl->m_workSet)
  {
    if (!(flags & (Impl::kPrimary | Impl::kRemoved | Impl::kInPlace | Impl::kMarked)))
      flags |= Impl::kRemoved;
    flags &= static_cast<KaUInt8>(~Impl::kMarked);
  }
  return eOk;
}

KaDbLongTransWorkSetIteratorPtr KaDbLongTransaction::newWorkSetIterator(bool includeRemoved, bool includeSecondary) const
{
  // The iterator walks the live map, not a copy. Adding entries leaves its position valid, as
  // std::map guarantees, but the clear() in dwgInFields does not, so an iterator must not be kept
  // across an undo.
  assertReadEnabled();
  KaDbLongTransWorkSetIteratorPtr pIter =
      KaRxObjectImpl<KaDbLongTransWorkSetIteratorImpl, KaDbLongTransWorkSetIterator>::createObject(&ltImpl()->m_workSet);
  pIter->start(includeRemoved, includeSecondary);
  return pIter;
}

KaDbObjectId KaDbLongTransaction::originObject(const KaDbObjectId& id) const
{
  assertReadEnabled();
  const KaDbIdMappingPtr& pMap = ltImpl()->m_pActiveIdMap;
  if (pMap.isNull())
    return KaDbObjectId();
  // The map is looked up by source, and here the clone is known, so the pairs are walked until one
  // has the id as its value. The cost grows with the size of the map.
  for (KaDbIdMappingIterPtr pIter = pMap->newIterator(); !pIter->done(); pIter->next())
  {
    KaDbIdPair pair;
    pIter->getMap(pair);
    if (pair.value() == id)
      return pair.key();
  }
  return KaDbObjectId();
}

bool KaDbLongTransaction::workSetHas(const KaDbObjectId& id, bool anyEntry) const
{
  assertReadEnabled();
  const WorkSet& workSet = ltImpl()->m_workSet;
  auto it = workSet.find(id);
  if (it == workSet.end())
    return false;
  if (anyEntry)
    return true;
  return !(it->second & Impl::kRemoved) && !id.isErased();
}

KaResult KaDbLongTransaction::fadeExclusion(const KaDbObjectId& id)
{
  assertWriteEnabled();
  KaDbEntityPtr pEntity;
  if (const KaResult res = checkEntityId(ltImpl(), database(), id, pEntity); res != eOk)
    return res;
  ltImpl()->m_fadeExclusion.insert(id);
  return eOk;
}

bool KaDbLongTransaction::needsFading(const KaDbObjectId& id) const
{
  assertReadEnabled();
  // Tests nothing but the exclusion set: an id that has no part in the edit also gives true.
  return ltImpl()->m_fadeExclusion.count(id) == 0;
}

KaDbIdMapping* KaDbLongTransaction::activeIdMap() const
{
  assertReadEnabled();
  return ltImpl()->m_pActiveIdMap.get();
}

KaResult KaDbLongTransaction::subErase(bool erasing)
{
  // Erasing drops the id map held by the edit; unerasing does not bring it back.
  if (erasing)
    ltImpl()->m_pActiveIdMap.release();
  return KaDbObject::subErase(erasing);
}

KaResult KaDbLongTransaction::dwgInFields(KaDbDwgFiler* pFiler)
{
  const KaResult res = KaDbObject::dwgInFields(pFiler);
  if (res != eOk || pFiler->filerType() != KaDb::kUndoFiler)
    return res;
  Impl* pImpl = ltImpl();
  // The snapshot replaces the work set as a whole, so entries made after it was written disappear.
  // The reads below must keep the order of the writes in dwgOutFields.
  pImpl->m_workSet.clear();
  const KaInt32 count = pFiler->rdInt32();
  for (KaInt32 i = 0; i < count; ++i)
  {
    // The id is read into a local first because C++17 evaluates the right side of an assignment
    // before the left, which would read the flags ahead of the id.
    const KaDbObjectId id = pFiler->rdSoftPointerId();
    pImpl->m_workSet[id] = pFiler->rdUInt8();
  }
  pImpl->m_originBlock = pFiler->rdSoftPointerId();
  pImpl->m_destinationBlock = pFiler->rdSoftPointerId();
  pImpl->m_blockReference = pFiler->rdSoftPointerId();
  pImpl->m_savedLayer = pFiler->rdSoftPointerId();
  pImpl->m_type = pFiler->rdInt32();
  return eOk;
}

void KaDbLongTransaction::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  KaDbObject::dwgOutFields(pFiler);
  if (pFiler->filerType() != KaDb::kUndoFiler)
    return;
  const Impl* pImpl = ltImpl();
  // The count comes first so that dwgInFields knows where the entries end: two entries are written
  // as 2, id, flags, id, flags, followed by four ids and the type.
  pFiler->wrInt32(static_cast<KaInt32>(pImpl->m_workSet.size()));
  for (const auto& [id, flags] : pImpl->m_workSet)
  {
    pFiler->wrSoftPointerId(id);
    pFiler->wrUInt8(flags);
  }
  pFiler->wrSoftPointerId(pImpl->m_originBlock);
  pFiler->wrSoftPointerId(pImpl->m_destinationBlock);
  pFiler->wrSoftPointerId(pImpl->m_blockReference);
  pFiler->wrSoftPointerId(pImpl->m_savedLayer);
  pFiler->wrInt32(pImpl->m_type);
}

void KaDbLongTransaction::applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass)
{
  // pClass is the class that writeHead puts at the front of a record. Records of other classes
  // belong to the base; for this one, replayUndo goes on reading at the opcode.
  if (pClass != KaDbLongTransaction::desc())
  {
    KaDbObject::applyPartialUndo(pFiler, pClass);
    return;
  }
  KaDbLongTransactionImpl::replayUndo(this, pFiler);
}
