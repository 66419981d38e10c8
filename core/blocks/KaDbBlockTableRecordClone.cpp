// Blocks in clones (mapped onto a block of the destination, names mangled, references translated),
// entities moved between blocks and the block's partial-undo records.
#include "KaDbBlockTableRecord.h"
#include "KaDbAssumeOwnershipUndo.h"

#include "KaDbBlockBegin.h"
#include "KaDbBlockEnd.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbIdMapping.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbOwnershipUndo.h"
#include "KaDbMoveEntToGsModel.h"
#include "KaGsModel.h"
#include "KaDbStub.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTableImpl.h"
#include "KaError_DuplicateRecordName.h"
#include "KaDbUndoFiler.h"
#include "KaDbUndoRecording.h"
#include "KaDbXlateFilerImpl.h"
#include "KaDbXrefDeadEnd.h"
#include "KaDbObjectNames.h"
#include "KaStaticRxObject.h"
#include "KaRxObjectImpl.h"
#include "KaViVezaClassTable.h"

#include <algorithm>
#include <map>

namespace
{
using Impl = KaDbBlockTableRecordImpl;

// assumeOwnershipOf returns these codes for a batch it refuses. It does so before the first entity
// moves, so the caller finds the drawing as it was.
constexpr KaResult eIllegalEntityType = static_cast<KaResult>(25);
constexpr KaResult eBlockNotInDatabase = static_cast<KaResult>(74);
constexpr KaResult eNotAnEntity = static_cast<KaResult>(101);
constexpr KaResult eNotInBlock = static_cast<KaResult>(131);

// The opcode follows the class in a partial undo record, and applyPartialUndo switches on it. The
// writers and that switch share these numbers, and most actions have a second opcode that carries
// the redo of the first.
enum UndoOpcode : KaInt16
{
  kRenamePaperSpace = 0,
  kAppend = 1,
  kAppendAgain = 2,
  kXrefBindList = 3,
  kReferenceAdded = 4,
  kReferenceAddedAgain = 5,
  kReferenceRemoved = 6,
  kReferenceRemovedAgain = 7,
};

bool isXrefOrOverlay(const Impl* p)
{
  return p->isFlagSet(Impl::kXref) || p->isFlagSet(Impl::kOverlaid);
}

// The live entities of a block in list order.
std::vector<KaDbObjectId> liveEntities(const KaDbBlockTableRecord* pBlock)
{
  std::vector<KaDbObjectId> ids;
  for (KaDbObjectIteratorPtr pIter = Impl::newEntityListIterator(pBlock); !pIter->done(); pIter->step())
    ids.push_back(pIter->objectId());
  return ids;
}

// Both lists hold entities of the same classes in the same order (an entity that does not open differs).
bool sameClassSequence(const std::vector<KaDbObjectId>& a, const std::vector<KaDbObjectId>& b)
{
  // Callers pair the two lists index by index afterwards, so equal length is as much a condition
  // as equal classes.
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    KaDbObjectPtr pA = a[i].openObject(KaDb::kForRead);
    KaDbObjectPtr pB = b[i].openObject(KaDb::kForRead);
    // isA compares the exact class. An entity of a derived class counts as different.
    if (pA.isNull() || pB.isNull() || pA->isA() != pB->isA())
      return false;
  }
  return true;
}

// Pairs by index: {A, B} onto {X, Y} gives A to X and B to Y. There is no bounds check on the
// second list, so callers run sameClassSequence first.
void mapEntitiesOnto(KaDbIdMapping& mapping, const std::vector<KaDbObjectId>& from, const std::vector<KaDbObjectId>& onto)
{
  for (std::size_t i = 0; i < from.size(); ++i)
    mapping.assign(KaDbIdPair(from[i], onto[i], false, true, false));
}

// True for the entities that must stay with their block: its begin and end markers, and viewports.
bool isRefusedMoveClass(const KaDbObject* pObject)
{
  if (pObject->isKindOf(KaDbBlockBegin::desc()) || pObject->isKindOf(KaDbBlockEnd::desc()))
    return true;
  // The viewport class is looked up by name at run time. Without an entry in the class table the
  // answer is false, and isKindOf is not asked about a null class.
  KaRxClass* pViewport = KaViVezaClassTable::desc(L"KaDbViewport");
  return pViewport && pObject->isKindOf(pViewport);
}

// Tests the DXF name of the exact class, so a derived class with a DXF name of its own does not
// count as an attribute definition.
bool isAttributeDefinition(const KaDbObject* pObject)
{
  return pObject->isA() && pObject->isA()->dxfName() == L"ATTDEF";
}

// Translation rewrites ids inside the object, hence the open for write. An id that does not open
// is passed over. The object is released again on return.
void translateThrough(KaDbXlateFilerImpl& filer, const KaDbObjectId& id)
{
  KaDbObjectPtr pObject = id.openObject(KaDb::kForWrite);
  if (!pObject.isNull())
    filer.translateObjectIds(pObject.get());
}

// Declared ahead because the two functions need each other: writeOwnershipRecord registers
// replayOwnership as the playback, and replayOwnership writes the opposite record through
// writeOwnershipRecord.
void replayOwnership(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, KaInt16 opcode);

// The database record of a move: enough to put every entity back at its place, or to move it again.
void writeOwnershipRecord(KaDbDatabase* pDb, KaInt16 opcode, const KaDbObjectId& target, bool hadAttributeDefinitions,
                          const std::vector<KaDbObjectId>& entities, const std::vector<KaDbObjectId>& owners,
                          const std::vector<int>& positions)
{
  // Registered before the early return below, so the playback is in place by the time a record can
  // exist.
  kadbSetOwnershipUndoReplay(&replayOwnership);
  KaDbUndoFiler* pFiler = KaDbUndoRecording(pDb).filer();
  // With no filer, or with recording switched off, the move still goes ahead but leaves nothing to
  // undo.
  if (!pFiler || !KaDbUndoRecording(pDb).isFilerEnabled())
    return;
  pFiler->writeObjectUndo(pDb, false);
  pFiler->wrClass(KaDbDatabase::desc());
  pFiler->wrInt16(opcode);
  // From here on the order must match the reads in replayOwnership: target, flag, count, then
  // owner, entity and place for each entity. Two entities give a count of 2 and six values after
  // it.
  pFiler->wrHardPointerId(target);
  pFiler->wrBool(hadAttributeDefinitions);
  pFiler->wrInt32(static_cast<KaInt32>(entities.size()));
  for (std::size_t i = 0; i < entities.size(); ++i)
  {
    pFiler->wrHardPointerId(owners[i]);
    pFiler->wrHardPointerId(entities[i]);
    pFiler->wrInt32(positions[i]);
  }
}

// Plays an ownership record in either direction. Undo hands the entities back to their former
// owners, redo runs the move again. The opcode arrives as an argument, so reading starts at the
// target id.
void replayOwnership(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, KaInt16 opcode)
{
  // The whole record is read before any object is opened or changed.
  const KaDbObjectId target = pFiler->rdHardPointerId();
  const bool hadAttributeDefinitions = pFiler->rdBool();
  const KaInt32 count = pFiler->rdInt32();
  std::vector<KaDbObjectId> owners;
  std::vector<KaDbObjectId> entities;
  std::vector<int> positions;
  for (KaInt32 i = 0; i < count; ++i)
  {
    owners.push_back(pFiler->rdHardPointerId());
    entities.push_back(pFiler->rdHardPointerId());
    positions.push_back(pFiler->rdInt32());
  }
  KaDbBlockTableRecordPtr pTarget = KaDbBlockTableRecord::cast(target.safeOpenObject(KaDb::kForWrite, true).get());
  if (pTarget.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the block of an ownership move"));
  Impl* pImpl = Impl::getImpl(pTarget.get());
  // The flag in a redo record is the one the block had after the move, because the undo below
  // saves it before changing it. assumeOwnershipOf then sets it again and writes a fresh undo
  // record.
  if (opcode == kKaDbAssumeOwnershipRedo)
  {
    std::vector<KaDbObjectPtr> opened;
    for (const KaDbObjectId& id : entities)
      opened.push_back(id.safeOpenObject(KaDb::kForWrite, true));
    Impl::assumeOwnershipOf(pTarget.get(), opened, owners, positions, hadAttributeDefinitions);
    return;
  }
  // Undo. The redo record goes first, so a failure part way still leaves the whole move to redo.
  KaDbUndoRecording(pDb).forceOutput(true);
  pTarget->assertWriteEnabled(false, true);
  writeOwnershipRecord(pDb, kKaDbAssumeOwnershipRedo, target, pImpl->isFlagSet(Impl::kHasAttributes), entities, owners,
                       positions);
  // Lowest places first, so each saved place exists when its entity goes back.
  std::vector<OwnershipData> entries;
  entries.reserve(entities.size());
  for (std::size_t i = 0; i < entities.size(); ++i)
    entries.push_back(OwnershipData{owners[i], entities[i], positions[i]});
  // Example: B at 1 and D at 3 were taken from A, B, C, D, which leaves A, C. B goes in at 1 to
  // give A, B, C, and now place 3 exists for D. The other way round, D would have no place 3 to go
  // to. Entries that compare equal keep their recorded order.
  std::stable_sort(entries.begin(), entries.end(), compareOwnershipIndex);
  // Owners are opened once and stay open until the end of the function. An owner that cannot be
  // opened is kept as a null pointer, so it is not tried again for its next entity.
  std::map<KaDbObjectId, KaDbBlockTableRecordPtr> opened;
  for (const OwnershipData& entry : entries)
  {
    auto found = opened.find(entry.owner);
    if (found == opened.end())
    {
      KaDbBlockTableRecordPtr pOwner =
          KaDbBlockTableRecord::cast(entry.owner.openObject(KaDb::kForWrite, true).get());
      if (!pOwner.isNull())
        pOwner->assertWriteEnabled(false, true);
      found = opened.emplace(entry.owner, pOwner).first;
    }
    KaDbObjectPtr pEntity = entry.entity.safeOpenObject(KaDb::kForWrite, true);
    KaGsCache* pOwnerNode = found->second.isNull() ? nullptr : found->second->gsNode();
    KaGsModel* pOwnerModel = pOwnerNode ? pOwnerNode->model() : nullptr;
    pImpl->setFlag(Impl::kHasAttributes, hadAttributeDefinitions);
    // An owner that is gone keeps nothing: the entity stays in the block that took it.
    if (found->second.isNull())
      continue;
    pEntity->assertWriteEnabled(false, true);
    // The entity leaves the list of the target before it enters that of its old owner, so it is
    // not listed in two blocks at once. The graphics move comes last, when the ownership is
    // settled.
    pImpl->remove(entry.entity);
    pEntity->setOwnerId(entry.owner);
    Impl::getImpl(found->second.get())->insertEntityAt(entry.position, entry.entity);
    kadbMoveEntToGsModel(KaDbEntity::cast(pEntity.get()).get(), pTarget.get(), found->second.get(), pOwnerModel);
  }
  // The draw orders of the blocks that changed are rebuilt when next used.
  pImpl->setFlags(Impl::kSortentsNeedUpdate, Impl::kSortentsNeedUpdate);
  for (auto& [ownerId, pOwner] : opened)
    if (!pOwner.isNull())
      Impl::getImpl(pOwner.get())->setFlags(Impl::kSortentsNeedUpdate, Impl::kSortentsNeedUpdate);
}
} // namespace

// Saves the present owner of every entity, so it has to run before the owners are changed. Bad
// input (no database, unequal lengths, a null entity) throws before anything is written.
void kadbWriteAssumeOwnershipUndo(KaDbBlockTableRecord* pBlock, bool hasAttributes,
                                  const std::vector<KaDbObjectPtr>& entities, const std::vector<int>& positions)
{
  if (!pBlock || !pBlock->database())
    throw KaError(eNoDatabase);
  if (positions.size() != entities.size())
    throw KaError(eInvalidInput, KaString(L"an ownership record needs one place per entity"));
  std::vector<KaDbObjectId> ids, owners;
  for (const KaDbObjectPtr& pEntity : entities)
  {
    if (pEntity.isNull())
      throw KaError(eNullObjectPointer);
    ids.push_back(pEntity->objectId());
    owners.push_back(pEntity->ownerId());
  }
  KaDbUndoRecording(pBlock->database()).forceOutput(true);
  pBlock->assertWriteEnabled(false, true);
  writeOwnershipRecord(pBlock->database(), kKaDbAssumeOwnershipUndo, pBlock->objectId(), hasAttributes, ids, owners,
                       positions);
}

// ---- Cloning ----

KaSmartPtr<KaDbObject> KaDbBlockTableRecord::subWblockClone(KaDbIdMapping& mapping, KaDbObject* pOwner,
                                                            bool isPrimary) const
{
  // Returns null when the block needs no copy of its own: it is mapped already, it is an overlay
  // inside a reference being inserted, or a block of the destination stands in for it. Otherwise
  // the base class makes the clone and the reference state and indexed name are adjusted here.
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  KaDbIdPair mine(objectId(), KaDbObjectId(), false);
  // compute fills in the pair when the mapping knows this block. A clone or a value already there
  // means the work is done, and a second copy would break the mapping.
  if (mapping.compute(mine) && (mine.isCloned() || !mine.value().isNull()))
    return KaDbObjectPtr();
  KaDbDatabase* pDest = mapping.destDb();
  if (!pDest)
    throw KaError(eNoDatabase);
  if (!mapping.insertingXrefBlockId().isNull() && p->isFlagSet(Impl::kOverlaid))
  {
    // Overlays nested in an inserted external reference all stand for the destination's dead end.
    mapping.assign(KaDbIdPair(objectId(), KaDbXrefDeadEnd::blockOf(pDest), true, isPrimary, true));
    return KaDbObjectPtr();
  }
  // True when the block table itself is being cloned. The blocks then come over with their table,
  // so none is matched by name, and the indexed names are carried over at the end.
  bool wholeTable = false;
  if (KaDbDatabase* pOrig = mapping.origDb())
  {
    KaDbIdPair tablePair(pOrig->getBlockTableId(), KaDbObjectId(), false);
    wholeTable = mapping.compute(tablePair) && tablePair.isCloned();
  }
  const KaString name = p->m_name;
  // External references and overlays are looked up under every duplicate rule. An ordinary block
  // is looked up only under kDrcIgnore and only with a real name: "DOOR" is, "*U" is not, since
  // equal anonymous names do not mean equal blocks.
  const bool lookUp = isXrefOrOverlay(p) || (!name.isEmpty() && name[0] != L'*' && mapping.duplicateRecordCloning() == KaDb::kDrcIgnore);
  // Inside one database the lookup by name would find this very block, so it is limited to clones
  // into another one.
  if (!wholeTable && lookUp && pDest != database())
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDest->getBlockTableId().openObject(KaDb::kForRead).get());
    const KaDbObjectId found = pTable.isNull() ? KaDbObjectId() : pTable->getAt(p->getName());
    if (!found.isNull() && found.database() == pDest)
    {
      mapping.assign(KaDbIdPair(objectId(), found, false, isPrimary, true));
      // The block id is mapped by now. For an ordinary block the entities are paired as well, so
      // that ids pointing into the block can be translated, but only if both lists agree class for
      // class. Line, circle against circle, line leaves just the block mapped.
      if (!isXrefOrOverlay(p))
      {
        KaDbBlockTableRecordPtr pFound = KaDbBlockTableRecord::cast(found.openObject(KaDb::kForRead).get());
        const std::vector<KaDbObjectId> mineIds = liveEntities(this);
        if (!pFound.isNull())
        {
          const std::vector<KaDbObjectId> theirs = liveEntities(pFound.get());
          if (sameClassSequence(mineIds, theirs))
            mapEntitiesOnto(mapping, mineIds, theirs);
        }
      }
      return KaDbObjectPtr();
    }
  }
  KaDbObjectPtr pClone = KaDbSymbolTableRecord::subWblockClone(mapping, pOwner, isPrimary);
  KaDbBlockTableRecord* pBlock = KaDbBlockTableRecord::cast(pClone.get());
  // The base class may hand back null or a record of another class. Either is passed on untouched.
  if (!pBlock)
    return pClone;
  Impl* pCloneImpl = Impl::getImpl(pBlock);
  // A reference or overlay that is resolved and not unloaded loses its resolved mark in the clone.
  // The source block keeps its own.
  if (isXrefOrOverlay(pCloneImpl) && !pCloneImpl->getFlags(Impl::kXrefUnloaded) &&
      pCloneImpl->isFlagSet(KaDbSymbolTableRecordImpl::kResolved))
  {
    pBlock->assertWriteEnabled();
    pCloneImpl->setFlag(KaDbSymbolTableRecordImpl::kResolved, false);
    pCloneImpl->setFlags(Impl::kXrefUnresolved, 0);
  }
  // The indexed names keep the numbers they have in the source when the whole table comes along.
  if (wholeTable)
    pCloneImpl->m_nameWithIndex = p->m_nameWithIndex;
  return pClone;
}

// Adapts the name to the duplicate rule. Returns false, with the name untouched, when the block
// has to keep it, and true otherwise, even if the name came out the same.
bool KaDbBlockTableRecordImpl::mangleName(KaDb::DeepCloneType context, KaDb::DuplicateRecordCloning drc,
                                          const KaString& name, int counter, const KaString& prefix)
{
  const bool overlay = isFlagSet(kOverlaid);
  // A plain external reference keeps its name under every rule. One that is also an overlay goes
  // on for ignore, mangle and unmangle, and is refused under the others, such as
  // kDrcXrefMangleName.
  if (isFlagSet(kXref) && (!overlay || (drc != KaDb::kDrcIgnore && drc != KaDb::kDrcMangleName && drc != KaDb::kDrcUnmangleName)))
    return false;
  if (isFlagSet(kAnonymous) || (!m_name.isEmpty() && m_name[0] == L'*'))
  {
    if (drc == KaDb::kDrcXrefMangleName && context == KaDb::kDcSymTableMerge)
    {
      // The suffix goes on once: "*U" becomes "*U|REF", and a second pass leaves that as it is.
      // The length test keeps right(4) away from names that are too short to hold the suffix.
      if (m_name.getLength() < 4 || m_name.right(4) != KaString(L"|REF"))
        m_name += L"|REF";
    }
    else if (drc == KaDb::kDrcUnmangleName)
    {
      // The search starts behind the first character, so something is left in front of the bar.
      // "*U|REF" has its bar at 2 and is cut back to "*U". A name of one character is not
      // searched.
      const int bar = m_name.getLength() > 1 ? m_name.find(L'|', 1) : -1;
      if (bar > 0)
        m_name = m_name.left(bar);
    }
  }
  else
  {
    // For an overlay every rule except unmangle turns into mangle: kDrcIgnore reaches the base
    // class as kDrcMangleName.
    const KaDb::DuplicateRecordCloning rule = overlay && drc != KaDb::kDrcUnmangleName ? KaDb::kDrcMangleName : drc;
    KaDbSymbolTableRecordImpl::mangleName(context, rule, name, counter, prefix);
  }
  // Both names are made equal again. A number that the indexed name carried is gone after this.
  m_nameWithIndex = m_name;
  return true;
}

void KaDbBlockTableRecordImpl::mergeXrefTable(KaDbIdPair& pair, KaDbSymbolTable* pTable, KaDbIdMapping& mapping,
                                              KaDbSymbolTableRecord* pRecord)
{
  // The base class goes first because it gets the pair by reference, and the value of the pair is
  // what is listed below.
  KaDbSymbolTableRecordImpl::mergeXrefTable(pair, pTable, mapping, pRecord);
  if (!isXrefOrOverlay(this))
    return;
  // The reference being loaded lists the ones nested in it; the load holds it open for write.
  KaDbBlockTableRecordPtr pLoading =
      KaDbBlockTableRecord::cast(mapping.insertingXrefBlockId().safeOpenObject(KaDb::kForRead).get());
  if (pLoading.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the external reference being loaded is no block"));
  pLoading->assertWriteEnabled();
  // The id is appended without a look for an earlier entry, so a second call for the same pair
  // would list it twice.
  getImpl(pLoading.get())->m_nestedXrefs.push_back(pair.value());
}

// For a block that gives way to one the destination keeps. The key of the pair is the source
// block, its value the kept one. Cloned entities are cut loose first, then the entities of the
// source are paired with those of the kept block.
void KaDbBlockTableRecordImpl::mapEntitiesOfKeptRecord(KaDbIdPair& pair, KaDbIdMapping& mapping,
                                                       KaDbSymbolTableRecord* pRecord)
{
  // Within one database there is nothing to pair anew.
  if (pair.key().database() == pair.value().database())
    return;
  KaDbBlockTableRecord* pClone = KaDbBlockTableRecord::cast(pRecord);
  if (!pClone)
    return;
  // The clone is not kept: its entities are dropped with it.
  for (const KaDbObjectId& id : liveEntities(pClone))
  {
    KaDbIdPair entityPair(id, KaDbObjectId(), false);
    if (!mapping.compute(entityPair) || !entityPair.isCloned() || entityPair.value() == id)
      continue;
    KaDbObjectPtr pEntity = entityPair.value().openObject(KaDb::kForWrite);
    if (pEntity.isNull())
      continue;
    // The loop runs over an array of its own, so taking reactors off the entity does not shift the
    // indexes.
    KaDbObjectIdArray reactors = pEntity->getPersistentReactors();
    for (unsigned i = 0; i < reactors.length(); ++i)
      pEntity->removePersistentReactor(reactors[i]);
    pEntity->setOwnerId(KaDbObjectId());
  }
  KaDbBlockTableRecordPtr pSource = KaDbBlockTableRecord::cast(pair.key().openObject(KaDb::kForRead).get());
  KaDbBlockTableRecordPtr pKept = KaDbBlockTableRecord::cast(pair.value().openObject(KaDb::kForRead).get());
  if (pSource.isNull() || pKept.isNull())
    return;
  const std::vector<KaDbObjectId> from = liveEntities(pSource.get());
  const std::vector<KaDbObjectId> onto = liveEntities(pKept.get());
  // With differing contents no pairs are made, because pairing by place would send ids to
  // unrelated entities.
  if (sameClassSequence(from, onto))
    mapEntitiesOnto(mapping, from, onto);
}

// Runs the references to this block through the mapping, so that ids they hold of mapped entities
// follow to the new ones.
void KaDbBlockTableRecordImpl::translateReferences(KaDbBlockTableRecord* pRecord, KaDbIdMapping& mapping)
{
  KaStaticRxObject<KaDbXlateFilerImpl> filer(&mapping);
  // The references are existing objects of the drawing, not clones in the making, so the filer
  // must not be limited to objects in flux. Extended data is left as it is.
  filer.setTranslateOnlyInFluxObjects(false);
  filer.setTranslateXData(false);
  KaDbObjectIdArray references;
  pRecord->getBlockReferenceIds(references);
  for (unsigned i = 0; i < references.length(); ++i)
  {
    // This open for write has ended when the reference is opened for reading below.
    translateThrough(filer, references[i]);
    // The attributes and the sequence end the reference owns hold ids too.
    KaDbBlockReferencePtr pReference = KaDbBlockReference::cast(references[i].openObject(KaDb::kForRead).get());
    if (pReference.isNull())
      continue;
    for (KaDbObjectIteratorPtr pIter = pReference->attributeIterator(); !pIter->done(); pIter->step())
      translateThrough(filer, pIter->objectId());
  }
}

// Builds the mapping itself by walking both blocks side by side, then translates the references to
// pRecord. Entities of pRecord are the keys, those of pOther in the same places the values.
void KaDbBlockTableRecordImpl::translateReferences(KaDbBlockTableRecord* pRecord, KaDbBlockTableRecord* pOther)
{
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  pMapping->setOrigDb(pOther->database());
  pMapping->setDestDb(pRecord->database());
  pMapping->setDeepCloneContext(KaDb::kDcCopy);
  pMapping->setDuplicateRecordCloning(KaDb::kDrcIgnore);
  KaDbObjectIteratorPtr pMine = newEntityListIterator(pRecord, true, false);
  KaDbObjectIteratorPtr pTheirs = newEntityListIterator(pOther, true, false);
  bool any = false;
  for (; !pMine->done() && !pTheirs->done(); pMine->step(true, false), pTheirs->step(true, false))
  {
    KaDbObjectPtr pA = pMine->entity(KaDb::kForRead, true);
    KaDbObjectPtr pB = pTheirs->entity(KaDb::kForRead, true);
    // Two entities that both fail to open keep the walks in step, so the pair is skipped. If just
    // one fails, or the classes differ, the walk ends but earlier pairs count: line, arc, text
    // against line, arc, circle gives two pairs.
    if (pA.isNull() && pB.isNull())
      continue;
    if (pA.isNull() || pB.isNull() || pA->isA() != pB->isA())
      break;
    pMapping->assign(KaDbIdPair(pA->objectId(), pB->objectId(), false, true, false));
    any = true;
  }
  // Without a pair there is nothing to translate, and the references are not opened for write.
  if (any)
    translateReferences(pRecord, *pMapping);
}

// References name their block by id. When the ids change places the lists of references are
// exchanged too, so that each list stays with the id it belongs to.
void KaDbBlockTableRecord::subSwapIdWith(const KaDbObjectId& otherId, bool swapXData, bool swapExtDict)
{
  assertWriteEnabled();
  KaDbObjectPtr pOtherObject = otherId.safeOpenObject(KaDb::kForWrite, true);
  if (KaDbBlockTableRecord* pOther = KaDbBlockTableRecord::cast(pOtherObject.get()))
  {
    pOther->assertWriteEnabled();
    Impl* pMine = Impl::getImpl(this);
    Impl* pTheirs = Impl::getImpl(pOther);
    std::swap(pMine->m_references, pTheirs->m_references);
    // The sorted mark describes the list and travels with it. The index is derived from the list,
    // so both blocks drop theirs.
    std::swap(pMine->m_referencesSorted, pTheirs->m_referencesSorted);
    pMine->dropReferenceIndex();
    pTheirs->dropReferenceIndex();
  }
  KaDbSymbolTableRecord::subSwapIdWith(otherId, swapXData, swapExtDict);
}

namespace
{
constexpr KaResult eInvalidBlockName = static_cast<KaResult>(103);

bool isLayoutBlockName(const KaString& name)
{
  return KaDbSymUtil::isBlockModelSpaceName(name) || KaDbSymUtil::isBlockPaperSpaceName(name);
}
} // namespace

// Prepares the block that takes over from this one: checks its name, settles its number and
// sorting in the table, and exchanges the lists of references. The base class does the handing
// over itself. The name checks throw before the lists are touched.
void KaDbBlockTableRecord::subHandOverTo(KaDbObject* pNewObject)
{
  Impl* pMine = Impl::getImpl(this);
  // While undo plays back, the names are taken as they stand: no check, no new number, no request
  // to sort.
  const bool undoing = KaDbUndoRecording(database()).isPerformingUndo();
  const KaString oldName = pMine->m_name;
  if (!undoing && isLayoutBlockName(oldName))
    throw KaError(eInvalidBlockName, L"the block \"" + oldName + L"\" of a layout cannot be replaced");
  KaDbBlockTableRecord* pNew = KaDbBlockTableRecord::cast(pNewObject);
  // If the new object is no block, or the owner is no block table, the names and references are
  // left alone and the base class alone acts.
  KaDbObjectPtr pOwner = pNew ? ownerId().openObject(KaDb::kForRead) : KaDbObjectPtr();
  KaDbBlockTable* pTable = KaDbBlockTable::cast(pOwner.get());
  if (pNew && pTable)
  {
    Impl* pTheirs = Impl::getImpl(pNew);
    KaDbSymbolTableImpl* pIndex = KaDbSymbolTableImpl::getImpl(pTable);
    const KaString name = pTheirs->m_name;
    if (!undoing)
    {
      if (name.isEmpty())
        throw KaError(eInvalidBlockName, L"a replacing block needs a name");
      if (name[0] == L'*')
      {
        // A bare "*" and the names of layout blocks are refused. Other names with a leading star
        // mark an anonymous block.
        if (name == L"*" || isLayoutBlockName(name))
          throw KaError(eInvalidBlockName, L"\"" + name + L"\" cannot name a replacing block");
        pTheirs->setFlag(Impl::kAnonymous, true);
        // An anonymous block keeps the place of the one it replaces in the table: its number goes with it.
        if (!oldName.isEmpty() && oldName[0] == L'*')
        {
          // Example: the old name "*U" with the indexed name "*U12" leaves "12" behind its two
          // characters, so a new block "*D" becomes "*D12".
          pTheirs->m_nameWithIndex = name + pMine->m_nameWithIndex.mid(oldName.getLength());
          // The letter behind the star decides whether the table order may have changed: "*U" for
          // "*U" stays in place, "*D" for "*U" asks for a new sort.
          if (oldName.getLength() < 2 || name.getLength() < 2 || oldName[1] != name[1])
            pIndex->needSorting();
        }
        else
        {
          // The replaced block had no star and so no number to pass on. The number of items in the
          // table is used: with 7 items "*U" becomes "*U7".
          pTheirs->m_nameWithIndex = name + KaString(std::to_wstring(pIndex->itemCount()).c_str());
          pIndex->needSorting();
        }
      }
      else if (name != oldName)
      {
        // A new name must be free in the table, or two records would answer to it. Keeping the old
        // name skips this test, as the lookup would find the block being replaced.
        if (const KaDbObjectId other = pTable->getAt(name); !other.isNull())
          throw KaError_DuplicateRecordName(other);
        pIndex->needSorting();
      }
    }
    std::swap(pMine->m_references, pTheirs->m_references);
    std::swap(pMine->m_referencesSorted, pTheirs->m_referencesSorted);
    pMine->dropReferenceIndex();
    pTheirs->dropReferenceIndex();
  }
  KaDbSymbolTableRecord::subHandOverTo(pNewObject);
}

// The base part is copied first. The block content follows only if the source is a block as well.
void KaDbBlockTableRecord::copyFrom(const KaRxObject* pSource)
{
  KaDbSymbolTableRecord::copyFrom(pSource);
  const KaDbBlockTableRecord* pBlock = KaDbBlockTableRecord::cast(pSource);
  if (pBlock)
    Impl::getImpl(this)->copyContentFrom(*Impl::getImpl(pBlock));
}

// ---- Ownership ----

KaResult KaDbBlockTableRecord::assumeOwnershipOf(const KaDbObjectIdArray& entitiesToMove)
{
  // Takes entities over from other blocks. The whole batch is checked and opened before anything
  // moves, so a refusal leaves every block unchanged.
  const KaDbObjectId self = objectId();
  if (self.isNull())
    return eBlockNotInDatabase;
  std::vector<KaDbObjectId> ids;
  for (unsigned i = 0; i < entitiesToMove.length(); ++i)
  {
    const KaDbObjectId& id = entitiesToMove[i];
    const KaDbStub* pStub = id;
    // Entities this block owns already are dropped from the batch. If no others remain the result
    // is eOk and no undo record is written. Null ids stay in and are refused below as
    // eNotAnEntity.
    if (pStub && pStub->owner() == static_cast<const KaDbStub*>(self))
      continue;
    ids.push_back(id);
  }
  if (ids.empty())
    return eOk;
  KaDbDatabase* pDb = database();
  // Starts from the present flag and can only be switched on by the batch, so attribute
  // definitions already in the block are not forgotten.
  bool hasAttributeDefinitions = Impl::getImpl(this)->isFlagSet(Impl::kHasAttributes);
  std::vector<KaDbObjectPtr> entities;
  std::vector<KaDbObjectId> owners;
  std::vector<int> positions;
  std::map<KaDbObjectId, KaDbBlockTableRecordPtr> ownerBlocks;
  for (const KaDbObjectId& id : ids)
  {
    KaDbObjectPtr pObject = id.isNull() ? KaDbObjectPtr() : id.openObject(KaDb::kForWrite);
    if (pObject.isNull() || !KaDbEntity::cast(pObject.get()))
      return eNotAnEntity;
    if (!pObject->isWriteEnabled())
      return eNotOpenForWrite;
    if (!pObject->database())
      return eNoDatabase;
    if (pObject->database() != pDb)
      return eWrongDatabase;
    if (isRefusedMoveClass(pObject.get()))
      return eIllegalEntityType;
    if (isAttributeDefinition(pObject.get()))
      hasAttributeDefinitions = true;
    const KaDbObjectId owner = pObject->ownerId();
    auto found = ownerBlocks.find(owner);
    if (found == ownerBlocks.end())
    {
      KaDbBlockTableRecordPtr pOwner = KaDbBlockTableRecord::cast(owner.openObject(KaDb::kForRead).get());
      if (pOwner.isNull())
        return eNotInBlock;
      found = ownerBlocks.emplace(owner, pOwner).first;
    }
    entities.push_back(pObject);
    owners.push_back(owner);
    // Places are taken while every entity is still in its list. B and C out of A, B, C, D are
    // recorded as 1 and 2. Read during the move, C would come out as 1 and undo would put it back
    // wrongly.
    positions.push_back(Impl::getImpl(found->second.get())->getEntityPosition(id));
  }
  Impl::assumeOwnershipOf(this, entities, owners, positions, hasAttributeDefinitions);
  return eOk;
}

// Carries out a checked move, for the first time or as a redo. The three lists run parallel: index
// i names one entity, its old owner and its old place there.
void KaDbBlockTableRecordImpl::assumeOwnershipOf(KaDbBlockTableRecord* pRecord, const std::vector<KaDbObjectPtr>& entities,
                                                 const std::vector<KaDbObjectId>& previousOwners,
                                                 const std::vector<int>& positions, bool hasAttributeDefinitions)
{
  KaDbDatabase* pDb = pRecord->database();
  KaDbUndoRecording(pDb).forceOutput(true);
  pRecord->assertWriteEnabled(false, true);
  Impl* pImpl = getImpl(pRecord);
  std::vector<KaDbObjectId> ids;
  for (const KaDbObjectPtr& pEntity : entities)
    ids.push_back(pEntity->objectId());
  // Has to come before the changes below: the record reads the owner from each entity, which the
  // next loop clears, and it needs the attribute flag from before the move.
  kadbWriteAssumeOwnershipUndo(pRecord, pImpl->isFlagSet(kHasAttributes), entities, positions);
  pImpl->setFlag(kHasAttributes, hasAttributeDefinitions);
  KaGsCache* pNode = pRecord->gsNode();
  KaGsModel* pModel = pNode ? pNode->model() : nullptr;
  std::map<KaDbObjectId, KaDbBlockTableRecordPtr> owners;
  for (std::size_t i = 0; i < entities.size(); ++i)
  {
    if (owners.find(previousOwners[i]) == owners.end())
      owners.emplace(previousOwners[i],
                     KaDbBlockTableRecord::cast(previousOwners[i].safeOpenObject(KaDb::kForWrite).get()));
    entities[i]->assertWriteEnabled(false, true);
    entities[i]->setOwnerId(KaDbObjectId());
  }
  // All entities leave their old blocks before the first is appended here. An old owner that is
  // not a block has no list to clean up.
  for (auto& [ownerId, pOwner] : owners)
  {
    if (pOwner.isNull())
      continue;
    pOwner->assertWriteEnabled(false, true);
    for (std::size_t i = 0; i < entities.size(); ++i)
      if (previousOwners[i] == ownerId)
        getImpl(pOwner.get())->remove(ids[i]);
  }
  for (std::size_t i = 0; i < entities.size(); ++i)
  {
    entities[i]->setOwnerId(pRecord->objectId());
    // Appending keeps the order of the batch: X, Y taking in B, C becomes X, Y, B, C.
    pImpl->append(entities[i].get());
    auto found = owners.find(previousOwners[i]);
    kadbMoveEntToGsModel(KaDbEntity::cast(entities[i].get()).get(), found == owners.end() ? nullptr : found->second.get(),
                         pRecord, pModel);
  }
}

// Serves as its own undo and redo, since it records the present name before it sets the new one.
// Renaming A to B records A; playing that back sets A and records B. m_name is not touched.
void KaDbBlockTableRecordImpl::renamePaperSpace(KaDbBlockTableRecord* pRecord, const KaString& name)
{
  pRecord->assertWriteEnabled(false, true);
  Impl* pImpl = getImpl(pRecord);
  if (KaDbDwgFiler* pFiler = pRecord->undoFiler())
  {
    static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbBlockTableRecord::desc());
    pFiler->wrInt16(kRenamePaperSpace);
    pFiler->wrString(pImpl->m_nameWithIndex);
  }
  pImpl->m_nameWithIndex = name;
}

// Records the block's present list for a bind. Playback calls it too, to write the opposite
// record. A block without a database records nothing.
void KaDbBlockTableRecordImpl::writeXrefBindUndo(KaDbBlockTableRecord* pRecord)
{
  if (!pRecord->database())
    return;
  KaDbUndoRecording(pRecord->database()).forceOutput(true);
  pRecord->assertWriteEnabled(false, true);
  if (KaDbDwgFiler* pFiler = pRecord->undoFiler())
  {
    static_cast<KaDbUndoFiler*>(pFiler)->wrClass(KaDbBlockTableRecord::desc());
    pFiler->wrInt16(kXrefBindList);
    // A block of a drawing that never held an entity has no list of ids yet: its record is an empty list,
    // not a head without a body that the playback would read past.
    if (!getImpl(pRecord)->isDBROContent())
      pFiler->wrInt32(0);
    else if (const KaResult res = getImpl(pRecord)->writePartialUndo(pFiler); res != eOk)
      throw KaError(res, KaString(L"the undo of a bind needs a block of a drawing"));
  }
}

// ---- Partial undo ----

void KaDbBlockTableRecord::applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass)
{
  // Records written by a base class are played by that class, and nothing has been read from the
  // filer at this point.
  if (pClass != KaDbBlockTableRecord::desc())
  {
    KaDbSymbolTableRecord::applyPartialUndo(pFiler, pClass);
    return;
  }
  Impl* pImpl = Impl::getImpl(this);
  // A case must read exactly what its writer put behind the opcode. Where playback changes the
  // block it also has to leave the opposite record, or the step could not be taken back again.
  switch (pFiler->rdInt16())
  {
  case kRenamePaperSpace:
    Impl::renamePaperSpace(this, pFiler->rdString());
    break;
  case kAppend:
  {
    KaDbUndoRecording(database()).forceOutput(true);
    assertWriteEnabled(false, true);
    // The record needs no id to find the entity: undo runs backwards, so the one appended is the
    // last in the list again.
    const KaDbObjectId removed = pImpl->removeLast();
    pImpl->setFlags(Impl::kSortentsNeedUpdate, Impl::kSortentsNeedUpdate);
    // The redo carries the id that was taken off. If the list had nothing to remove, there is
    // nothing to append again.
    if (KaDbDwgFiler* pRedo = undoFiler(); pRedo && !removed.isNull())
    {
      static_cast<KaDbUndoFiler*>(pRedo)->wrClass(KaDbBlockTableRecord::desc());
      pRedo->wrInt16(kAppendAgain);
      pRedo->wrHardPointerId(removed);
    }
    // The flag in the record is the one from before the append, so it is restored after the entity
    // is gone.
    pImpl->setFlag(Impl::kHasAttributes, pFiler->rdBool());
    break;
  }
  case kAppendAgain:
  {
    const KaDbObjectId id = pFiler->rdHardPointerId();
    KaDbObjectPtr pEntity = id.openObject(KaDb::kForRead, true);
    appendKaDbEntity(pEntity.get());
    break;
  }
  case kReferenceAdded:
  {
    const KaDbObjectId id = pFiler->rdSoftPointerId();
    const bool wasSorted = pFiler->rdBool();
    // In a sorted list the added id can sit anywhere and is removed by value. In an unsorted one
    // it went to the end, so dropping the last entry is enough.
    if (wasSorted)
      pImpl->removeReferenceId(id);
    else
    {
      if (!pImpl->m_references.empty())
        pImpl->m_references.pop_back();
      pImpl->dropReferenceIndex();
      KaDbUndoRecording(database()).forceOutput(true);
      assertWriteEnabled(false, true);
      if (KaDbDwgFiler* pRedo = undoFiler())
      {
        static_cast<KaDbUndoFiler*>(pRedo)->wrClass(KaDbBlockTableRecord::desc());
        pRedo->wrInt16(kReferenceAddedAgain);
        pRedo->wrSoftPointerId(id);
      }
    }
    break;
  }
  case kReferenceAddedAgain:
    pImpl->addReferenceId(pFiler->rdSoftPointerId());
    break;
  case kReferenceRemoved:
  {
    const KaDbObjectId id = pFiler->rdSoftPointerId();
    const KaInt32 index = pFiler->rdInt32();
    // A removal can leave a null in its slot. With b gone from a, b, c and index 1 still null, b
    // goes back between a and c. If the slot is out of range or taken, the id is added like a new
    // one.
    if (index >= 0 && static_cast<std::size_t>(index) < pImpl->m_references.size() &&
        pImpl->m_references[static_cast<std::size_t>(index)].isNull())
    {
      KaDbUndoRecording(database()).forceOutput(true);
      assertWriteEnabled(false, true);
      if (KaDbDwgFiler* pRedo = undoFiler())
      {
        static_cast<KaDbUndoFiler*>(pRedo)->wrClass(KaDbBlockTableRecord::desc());
        pRedo->wrInt16(kReferenceRemovedAgain);
        pRedo->wrSoftPointerId(id);
      }
      // Filled in after the redo record is written. The index was built without this id, so it is
      // dropped.
      pImpl->m_references[static_cast<std::size_t>(index)] = id;
      pImpl->dropReferenceIndex();
    }
    else
      pImpl->addReferenceId(id);
    break;
  }
  case kReferenceRemovedAgain:
    pImpl->removeReferenceId(pFiler->rdSoftPointerId());
    break;
  case kXrefBindList:
    // The list as it is now is the redo; then the one recorded comes back.
    Impl::writeXrefBindUndo(this);
    // Reading replaces the present list, so the redo record above has to be written first.
    pImpl->readPartialUndo(pFiler);
    pImpl->setFlags(Impl::kSortentsNeedUpdate, Impl::kSortentsNeedUpdate);
    break;
  // An unknown opcode changes nothing, and the rest of its record stays unread.
  default:
    break;
  }
}
