/*
 * Maps a drawing's tables, dictionaries and records onto a host's when a reference is loaded.
 * mapIntoHost runs the phases over one shared id mapping inside a host transaction. Containers are
 * paired first, records are then cloned or matched and their references translated, and the
 * remaining blocks and styles are listed in the host while staying in the drawing. The container
 * pairs are dropped before link turns the rest into forwarding ids. The resolved flag carries the
 * result of the phases to the purge. xrefRetainLayerProperties works on these forwarding ids, so
 * it needs a linked drawing.
 */
#include "KaDbXrefMapping.h"
#include "KaDbXrefNestedXrefs.h"

#include "KaDbBlockTableRecordImpl.h"
#include "KaDbClone.h"
#include "KaDbDeepCloneEvent.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbHostAppServices.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbPlaceHolder.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbTextStyleTableRecordImpl.h"
#include "KaDbXrefPurgeFiler.h"
#include "KaStaticRxObject.h"
#include "KaDbXrefIdMapping.h"
#include "KaDbXrefLayerStates.h"
#include "KaDbXrefSymbols.h"
#include "KaResBuf.h"
#include "KaRxObjectImpl.h"
#include "KaXRefLayerPropertyOverride.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace
{
using RecordImpl = KaDbSymbolTableRecordImpl;
using BlockImpl = KaDbBlockTableRecordImpl;
using TableOf = KaDbXrefMapping::TableOf;

bool isLive(const KaDbObjectId& id)
{
  return !id.isNull() && !id.isErased();
}

// An object of the drawing stands for the host's: nothing of it is copied.
void mapOnto(KaDbIdMapping& mapping, const KaDbObjectId& source, const KaDbObjectId& dest)
{
  // The pair is entered as not cloned, which sets it apart from copies made by the phases. A null
  // on either side is skipped, so a standard record that one drawing lacks simply goes unpaired.
  if (!source.isNull() && !dest.isNull())
    mapping.assign(KaDbIdPair(source, dest, false, false, true));
}

// A standard record the drawing may lack: null instead of the lookup's error.
template <class Get>
KaDbObjectId standardRecord(const Get& get)
{
  try
  {
    return get();
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
}

bool isKnown(const KaDbIdMapping& mapping, const KaDbObjectId& key)
{
  KaDbIdPair pair(key, KaDbObjectId(), false);
  return mapping.compute(pair);
}

// A record bound into the host before stands for its bound copy.
bool mapBoundRecord(KaDbIdMapping& mapping, const KaDbObjectId& id)
{
  // A true result tells the calling loops to pass the record by: its pair now leads to the copy
  // made when it was bound.
  KaDbStub* pStub = static_cast<KaDbStub*>(id);
  if (!pStub || !pStub->isSet(kStubXrefForwarded))
    return false;
  mapping.assign(KaDbIdPair(id, KaDbObjectId(pStub->redirectionTarget()), false, false, true));
  return true;
}

// Records of the drawing itself: a reference nested in it lists its own drawing's records in its tables.
bool isOwnRecord(const KaDbObjectId& id, const KaDbDatabase* pXref)
{
  return id.originalDatabase() == pXref;
}

// The policy a phase runs with, put back after it whatever the way out.
class PolicyScope
{
public:
  // The old policy is read in the initialiser list, before the body sets the new one.
  PolicyScope(KaDbIdMappingImpl& mapping, KaDb::DuplicateRecordCloning drc)
      : m_mapping(mapping), m_saved(mapping.duplicateRecordCloning())
  {
    mapping.setDuplicateRecordCloning(drc);
  }
  ~PolicyScope() { m_mapping.setDuplicateRecordCloning(m_saved); }
  // A copy would put the old policy back a second time, possibly in the middle of a later phase.
  PolicyScope(const PolicyScope&) = delete;
  PolicyScope& operator=(const PolicyScope&) = delete;

private:
  KaDbIdMappingImpl& m_mapping;
  KaDb::DuplicateRecordCloning m_saved;
};

// The record of the drawing joins the host's table under "block|name" by its own append: it stays in
// the drawing. False when the host kept a record of that name in its place.
bool listInHost(KaDbIdMappingImpl& mapping, KaDbSymbolTableRecord* pRecord, const KaDbObjectId& hostTableId)
{
  KaDbSymbolTablePtr pHostTable = KaDbSymbolTable::cast(hostTableId.safeOpenObject(KaDb::kForWrite).get());
  if (pHostTable.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"symbol table"));
  // Key and value are the same id and the pair starts out as cloned, so the append works on the
  // drawing's own record and not on a copy. When the host keeps a record of that name, the pair
  // comes back changed, and the test below turns that into false.
  KaDbIdPair pair(pRecord->objectId(), pRecord->objectId(), true, false, true);
  pRecord->appendToOwner(pair, pHostTable.get(), mapping);
  return pair.isCloned() && pair.value() == pRecord->objectId();
}
} // namespace

void KaDbXrefMapping::xrefMapTables(KaDbIdMappingImpl& mapping)
{
  KaDbDatabase* pX = mapping.origDb();
  KaDbDatabase* pH = mapping.destDb();
  if (!pX)
    throw KaError(eNoDatabase);
  // A drawing mapped onto itself needs no pairs.
  if (!pH || pX == pH)
    return;
  mapOnto(mapping, pX->getLayerTableId(), pH->getLayerTableId());
  if (!pX->getLayerTableId().isNull() && !pH->getLayerTableId().isNull())
  {
    // Layer 0 is common to both drawings. Paired here, it counts as known in xrefTableContent and
    // is not cloned as a dependent layer.
    const KaDbObjectId zero = standardRecord([&] { return pX->getLayerZeroId(); });
    if (isLive(zero))
      mapOnto(mapping, zero, standardRecord([&] { return pH->getLayerZeroId(); }));
    // The drawing is asked without creating the layer, the host with it: the host gets a Defpoints
    // layer only when the drawing has one.
    const KaDbObjectId defpoints = standardRecord([&] { return pX->getLayerDefpointsId(false); });
    if (isLive(defpoints))
      mapOnto(mapping, defpoints, pH->getLayerDefpointsId(true));
  }
  mapOnto(mapping, pX->getBlockTableId(), pH->getBlockTableId());
  mapOnto(mapping, pX->getLinetypeTableId(), pH->getLinetypeTableId());
  if (!pX->getLinetypeTableId().isNull() && !pH->getLinetypeTableId().isNull())
  {
    // Continuous, ByBlock and ByLayer have the same meaning in both drawings, so references to
    // them are led to the host's records.
    mapOnto(mapping, standardRecord([&] { return pX->getLinetypeContinuousId(); }),
            standardRecord([&] { return pH->getLinetypeContinuousId(); }));
    mapOnto(mapping, standardRecord([&] { return pX->getLinetypeByBlockId(); }),
            standardRecord([&] { return pH->getLinetypeByBlockId(); }));
    mapOnto(mapping, standardRecord([&] { return pX->getLinetypeByLayerId(); }),
            standardRecord([&] { return pH->getLinetypeByLayerId(); }));
  }
  mapOnto(mapping, pX->getRegAppTableId(), pH->getRegAppTableId());
  mapOnto(mapping, pX->getTextStyleTableId(), pH->getTextStyleTableId());
  mapOnto(mapping, pX->getDimStyleTableId(), pH->getDimStyleTableId());
  mapOnto(mapping, pX->getViewTableId(), pH->getViewTableId());
  mapOnto(mapping, pX->getViewportTableId(), pH->getViewportTableId());
  mapOnto(mapping, pX->getUCSTableId(), pH->getUCSTableId());
  mapOnto(mapping, pX->getNamedObjectsDictionaryId(), pH->getNamedObjectsDictionaryId());
}

void KaDbXrefMapping::xrefRegApps(KaDbIdMappingImpl& mapping)
{
  KaDbDatabase* pX = mapping.origDb();
  KaDbDatabase* pH = mapping.destDb();
  // With XREFREGAPPCTL at 1 no registered applications are brought into the host.
  if (KaDbHostAppServices* pServices = pH->appServices(); pServices && pServices->getXREFREGAPPCTL() == 1)
    return;
  if (pX->getRegAppTableId().isNull() || pH->getRegAppTableId().isNull())
    return;
  // Extended data is found by its application's name: the names are not made dependent.
  const KaDbObjectId block = mapping.insertingXrefBlockId();
  // Put back on both ways out, because later phases compare records with this id; left null,
  // xrefTableContent would not recognise the reference's records and would leave them unresolved.
  mapping.setInsertingXrefBlockId(KaDbObjectId());
  try
  {
    PolicyScope policy(mapping, KaDb::kDrcIgnore);
    for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(pX->getRegAppTableId()))
      if (!isKnown(mapping, id))
        if (KaDbObjectPtr pRecord = id.openObject(KaDb::kForRead); !pRecord.isNull())
          KaDbClone::wblockCloneObject(pRecord.get(), mapping, pH->getRegAppTableId(), nullptr, false);
  }
  catch (...)
  {
    mapping.setInsertingXrefBlockId(block);
    throw;
  }
  mapping.setInsertingXrefBlockId(block);
}

void KaDbXrefMapping::xrefPlotstyleNames(KaDbIdMappingImpl& mapping)
{
  KaDbDatabase* pX = mapping.origDb();
  KaDbDatabase* pH = mapping.destDb();
  if (pX->getNamedObjectsDictionaryId().isNull() || pH->getNamedObjectsDictionaryId().isNull())
    return;
  // Both dictionaries are asked for with creation on, so a drawing that has none still goes
  // through the loop, with nothing in it.
  KaDbDictionaryPtr pFrom =
      KaDbDictionary::cast(pX->getPlotStyleNameDictionaryId(true).openObject(KaDb::kForRead).get());
  KaDbDictionaryPtr pTo = KaDbDictionary::cast(pH->getPlotStyleNameDictionaryId(true).openObject(KaDb::kForWrite).get());
  if (pFrom.isNull() || pTo.isNull())
    return;
  for (KaDbDictionaryIteratorPtr it = pFrom->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    // Entries are matched by name. A name the host lacks gets a new placeholder there, so the
    // drawing's entry has a counterpart either way and nothing is cloned.
    KaDbObjectId value = pTo->getAt(it->name());
    if (value.isNull())
      value = pTo->setAt(it->name(), KaDbPlaceHolder::createObject().get());
    mapOnto(mapping, it->objectId(), value);
  }
}

void KaDbXrefMapping::xrefMaterials(KaDbIdMappingImpl& mapping)
{
  KaDbDatabase* pX = mapping.origDb();
  if (pX->getNamedObjectsDictionaryId().isNull() || mapping.destDb()->getNamedObjectsDictionaryId().isNull())
    return;
  // Asked without creating, so the check does not add a dictionary to the drawing.
  if (!isLive(pX->getMaterialDictionaryId(false)))
    return;
  // Entries of a name the host has stand for the host's; the others are copied in.
  PolicyScope policy(mapping, KaDb::kDrcIgnore);
  KaDbClone::wblockCloneDictionaryItems(mapping, &KaDbDatabase::getMaterialDictionaryId);
}

void KaDbXrefMapping::xrefScales(KaDbIdMappingImpl& mapping)
{
  KaDbDatabase* pX = mapping.origDb();
  if (pX->getNamedObjectsDictionaryId().isNull() || mapping.destDb()->getNamedObjectsDictionaryId().isNull())
    return;
  if (!isLive(pX->getScaleListDictionaryId(false)))
    return;
  // As with materials, a scale whose name the host has stands for the host's entry, and the others
  // are copied in.
  PolicyScope policy(mapping, KaDb::kDrcIgnore);
  KaDbClone::wblockCloneDictionaryItems(mapping, &KaDbDatabase::getScaleListDictionaryId);
}

void KaDbXrefMapping::xrefShapes(KaDbIdMappingImpl& mapping, const KaDbObjectId& blockId)
{
  KaDbDatabase* pX = mapping.origDb();
  KaDbDatabase* pH = mapping.destDb();
  // Shape file styles are matched by file name, not by record name. If several host records load
  // the same file, emplace keeps the first.
  std::map<KaString, KaDbObjectId> hostShapes;
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(pH->getTextStyleTableId()))
  {
    KaSmartPtr<KaDbTextStyleTableRecord> pStyle = KaDbTextStyleTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (!pStyle.isNull() && pStyle->isShapeFile())
      hostShapes.emplace(pStyle->fileName(), id);
  }
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(pX->getTextStyleTableId()))
  {
    // Bound records are tested before the file names are compared: such a style goes to its bound
    // copy even if another host record loads the same file.
    if (!isOwnRecord(id, pX) || mapBoundRecord(mapping, id))
      continue;
    KaSmartPtr<KaDbTextStyleTableRecord> pStyle = KaDbTextStyleTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (pStyle.isNull() || !pStyle->isShapeFile())
      continue;
    const auto found = hostShapes.find(pStyle->fileName());
    if (found == hostShapes.end())
      continue;
    mapOnto(mapping, id, found->second);
    KaSmartPtr<KaDbSymbolTableRecord> pHost = KaDbSymbolTableRecord::cast(found->second.openObject(KaDb::kForRead).get());
    // A host record kept for this same reference has just proved still needed, and without the
    // mark xrefPurgeDependentRecords would erase it under VISRETAIN. The host's own styles and
    // those of other references are left as they are.
    if (!pHost.isNull() && RecordImpl::xRefBlockId(pHost.get()) == blockId)
    {
      pHost->upgradeOpen();
      RecordImpl::setXrefResolved(pHost.get(), true);
    }
  }
}

void KaDbXrefMapping::xrefTableContent(KaDbIdMappingImpl& mapping, TableOf table)
{
  KaDbDatabase* pX = mapping.origDb();
  KaDbDatabase* pH = mapping.destDb();
  const KaDbObjectId hostTable = (pH->*table)();
  if (hostTable.isNull())
    return;
  const KaDbObjectId blockId = mapping.insertingXrefBlockId();
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords((pX->*table)()))
  {
    // Passed by are records of nested references, records bound earlier and those already paired,
    // such as layer 0 from xrefMapTables.
    if (!isOwnRecord(id, pX) || mapBoundRecord(mapping, id) || isKnown(mapping, id))
      continue;
    KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    // Records of references nested in the drawing are theirs to map.
    if (pRecord.isNull() || pRecord->isDependent())
      continue;
    KaDbClone::wblockCloneObject(pRecord.get(), mapping, hostTable, nullptr, false);
    // The result is read back from the mapping, since under the ignore policy it can be a record
    // the host already had instead of a new copy.
    KaDbIdPair pair(id, KaDbObjectId(), false);
    if (!mapping.compute(pair) || pair.value().isNull() || pair.value().database() != pH)
      continue;
    KaSmartPtr<KaDbSymbolTableRecord> pHost =
        KaDbSymbolTableRecord::cast(pair.value().openObject(KaDb::kForWrite).get());
    // Only a record that stands for this reference is marked. A host record of another origin that
    // took its place keeps its state.
    if (pHost.isNull() || RecordImpl::xRefBlockId(pHost.get()) != blockId)
      continue;
    RecordImpl::setXrefResolved(pHost.get(), true);
  }
}

void KaDbXrefMapping::xrefBlocks(KaDbIdMappingImpl& mapping, bool bind)
{
  KaDbDatabase* pX = mapping.origDb();
  KaDbDatabase* pH = mapping.destDb();
  const KaDbObjectId hostTable = pH->getBlockTableId();
  if (hostTable.isNull())
    return;
  // A block name already present in the host wins over the drawing's block.
  PolicyScope policy(mapping, KaDb::kDrcIgnore);
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(pX->getBlockTableId()))
  {
    if (!isOwnRecord(id, pX) || mapBoundRecord(mapping, id))
      continue;
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.openObject(KaDb::kForRead).get());
    // Layouts are not listed, and reference blocks are left to the phase for nested references. A
    // block the host table already owns would otherwise be listed twice.
    if (pBlock.isNull() || pBlock->isLayout() || BlockImpl::getImpl(pBlock.get())->isXrefBlock() ||
        pBlock->ownerId() == hostTable || pBlock->isDependent())
      continue;
    if (bind)
    {
      // In a bind, a block already copied must not be listed beside its copy.
      KaDbIdPair pair(id, KaDbObjectId(), false);
      if (mapping.compute(pair) && pair.isCloned())
        continue;
    }
    if (pBlock->getName().isEmpty())
      continue;
    // The append renames the record, so it has to be open for write.
    pBlock->upgradeOpen();
    listInHost(mapping, pBlock.get(), hostTable);
    // The block stays the drawing's: its id must not forward.
    mapping.del(id);
  }
}

void KaDbXrefMapping::xrefStylesCopy(KaDbIdMappingImpl& mapping, TableOf table)
{
  KaDbDatabase* pX = mapping.origDb();
  KaDbDatabase* pH = mapping.destDb();
  const KaDbObjectId hostTable = (pH->*table)();
  if (hostTable.isNull() || (pX->*table)().isNull())
    return;
  PolicyScope policy(mapping, KaDb::kDrcIgnore);
  // The three fixed linetypes are kept out by id, because xrefMapTables leaves them unpaired when
  // the host lacks one. A null in the list does no harm, as no live record has that id.
  const bool linetypes = table == &KaDbDatabase::getLinetypeTableId;
  std::vector<KaDbObjectId> fixed;
  if (linetypes)
    fixed = {standardRecord([&] { return pX->getLinetypeContinuousId(); }),
             standardRecord([&] { return pX->getLinetypeByBlockId(); }),
             standardRecord([&] { return pX->getLinetypeByLayerId(); })};
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords((pX->*table)()))
  {
    if (!isOwnRecord(id, pX) || mapBoundRecord(mapping, id) || isKnown(mapping, id))
      continue;
    if (std::find(fixed.begin(), fixed.end(), id) != fixed.end())
      continue;
    KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (pRecord.isNull() || pRecord->ownerId() == hostTable || pRecord->isDependent() || pRecord->getName().isEmpty())
      continue;
    // A style that was listed loses its pair, so its id goes on leading to the drawing's record.
    // If the host kept a record of that name, the pair stays and link forwards the style to it.
    pRecord->upgradeOpen();
    if (listInHost(mapping, pRecord.get(), hostTable))
      mapping.del(id);
  }
}

void KaDbXrefMapping::resetTextStyleCounters(KaDbDatabase* pXref)
{
  // Has to follow the listing of the styles, which opened them for write and so counted as a
  // change.
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(pXref->getTextStyleTableId()))
  {
    if (!isOwnRecord(id, pXref))
      continue;
    // Opened for write, the closing would count a change again.
    KaSmartPtr<KaDbTextStyleTableRecord> pStyle = KaDbTextStyleTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (!pStyle.isNull())
      KaDbTextStyleTableRecordImpl::getImpl(pStyle.get())->m_changeCount = 0;
  }
}

void KaDbXrefMapping::xrefUnmapTables(KaDbIdMappingImpl& mapping)
{
  KaDbDatabase* pX = mapping.origDb();
  if (!pX)
    throw KaError(eNoDatabase);
  // The pairs served as owners while cloning. Left in, link would forward the drawing's own
  // tables, and opening its layer table would give the host's. Layer 0 and Defpoints are not among
  // the removed ids, so these two do go on to the host's layers.
  for (const KaDbObjectId& id :
       {pX->getBlockTableId(), pX->getLayerTableId(), pX->getLinetypeTableId(), pX->getRegAppTableId(),
        pX->getTextStyleTableId(), pX->getDimStyleTableId(), pX->getViewTableId(), pX->getViewportTableId(),
        pX->getUCSTableId(), pX->getNamedObjectsDictionaryId()})
    if (!id.isNull())
      mapping.del(id);
  // The drawing's own containers stay its own: what is added to them goes to the drawing.
  if (!pX->getNamedObjectsDictionaryId().isNull())
    for (const KaDbObjectId& id : {pX->getMaterialDictionaryId(false), pX->getScaleListDictionaryId(false),
                                   pX->getPlotStyleNameDictionaryId(false)})
      if (!id.isNull())
        mapping.del(id);
  // The drawing's layers keep naming its own fixed linetypes, which copyXrefLayerProperty
  // recognises by comparing ids.
  if (!pX->getLinetypeTableId().isNull())
    for (const KaDbObjectId& id : {standardRecord([&] { return pX->getLinetypeContinuousId(); }),
                                   standardRecord([&] { return pX->getLinetypeByBlockId(); }),
                                   standardRecord([&] { return pX->getLinetypeByLayerId(); })})
      if (!id.isNull())
        mapping.del(id);
}

void KaDbXrefMapping::link(KaDbIdMappingImpl& mapping)
{
  KaDbDatabase* pX = mapping.origDb();
  // Installed before the mapping is attached, so that the attached mapping has its release routine
  // from the start.
  KaDbXrefIdMapping::setRelease(&KaDbXrefSymbols::releaseFromHost);
  KaDbXrefIdMapping::set(pX, &mapping);
  for (KaDbIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    // A pair without a target has nowhere to forward to, and one that leads to itself would send a
    // lookup back to the same stub.
    if (!it->getMap(pair) || pair.value().isNull() || pair.key() == pair.value())
      continue;
    KaDbStub* pKey = static_cast<KaDbStub*>(pair.key());
    // Only stubs of the drawing itself are altered; keys from other databases may be in the
    // mapping too.
    if (!pKey || pKey->database() != pX)
      continue;
    // The target goes in before the flag is raised, so no stub is marked as redirected without
    // one. With layer WALL paired to the host's "P|WALL", opening WALL's id from now on gives the
    // host's record.
    pKey->setData(kStubAuxRedirection, reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(pair.value())));
    pKey->setFlags(kStubRedirected, true);
  }
  // Forwarding and listing change the names seen through these tables, so an order by name made
  // earlier no longer holds.
  for (TableOf table : {&KaDbDatabase::getLayerTableId, &KaDbDatabase::getLinetypeTableId,
                        &KaDbDatabase::getTextStyleTableId})
    if (KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast((pX->*table)().openObject(KaDb::kForRead).get());
        !pTable.isNull())
      KaDbSymbolTableImpl::needSorting(pTable.get());
}

namespace
{
// The host's own records that stand for the block's drawing.
std::vector<KaSmartPtr<KaDbSymbolTableRecord>> dependentRecords(const KaDbObjectId& tableId, const KaDbObjectId& blockId)
{
  // Collected before anything is changed, so the callers can upgrade and erase records without
  // walking the table at the same time.
  std::vector<KaSmartPtr<KaDbSymbolTableRecord>> records;
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(tableId))
  {
    // The host's table also lists records that stay in reference drawings. They have another
    // original database and must be neither marked nor erased here.
    if (id.originalDatabase() != tableId.originalDatabase())
      continue;
    KaSmartPtr<KaDbSymbolTableRecord> pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    if (!pRecord.isNull() && RecordImpl::xRefBlockId(pRecord.get()) == blockId)
      records.push_back(pRecord);
  }
  return records;
}
} // namespace

namespace
{
// The host's abort takes back what the phases did there; the drawing's own records, renamed and listed in
// the host, and its forwarding ids are put back here.
void giveBackAfterFailure(KaDbIdMappingImpl& mapping, KaDbDatabase* pXref)
{
  try
  {
    // The failure may have come before link attached the mapping, and releaseFromHost is given
    // only the drawing, so the mapping is attached here first.
    KaDbXrefIdMapping::set(pXref, &mapping);
    KaDbXrefSymbols::releaseFromHost(pXref);
  }
  catch (...)
  {
    // The phase's own error is the one passed on.
  }
}
} // namespace

void KaDbXrefMapping::unresolveDependentRecords(const KaDbObjectId& tableId, const KaDbObjectId& blockId)
{
  // First half of a mark and sweep. If the host keeps "P|A" and "P|B" and the drawing now has only
  // A, both marks are cleared here, the phases mark "P|A" again, and xrefPurgeDependentRecords
  // erases "P|B". Records already unresolved are not opened for write.
  for (KaSmartPtr<KaDbSymbolTableRecord>& pRecord : dependentRecords(tableId, blockId))
    if (pRecord->isResolved())
    {
      pRecord->upgradeOpen();
      RecordImpl::setXrefResolved(pRecord.get(), false);
    }
}

void KaDbXrefMapping::xrefPurgeDependentRecords(const KaDbObjectId& tableId, const KaDbObjectId& blockId,
                                                KaDbDwgFiler* pFiler)
{
  for (KaSmartPtr<KaDbSymbolTableRecord>& pRecord : dependentRecords(tableId, blockId))
  {
    // A record still unresolved was met by no phase and goes. A survivor is written through the
    // filer, if there is one, so that the filer meets the records it refers to.
    if (!pRecord->isResolved())
    {
      pRecord->upgradeOpen();
      pRecord->erase(true);
    }
    else if (pFiler)
      pRecord->dwgOutFields(pFiler);
  }
}

void KaDbXrefMapping::mapIntoHost(KaDbBlockTableRecord* pBlock, KaDbDatabase* pXref, bool announce)
{
  KaDbDatabase* pHost = pBlock->database();
  if (!pHost || !pXref)
    throw KaError(eNoDatabase);
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  pMapping->setOrigDb(pXref);
  pMapping->setDestDb(pHost);
  // The table-merge context, the ignore policy and the inserting block's id are set before any
  // phase runs, as the cloning works from them.
  pMapping->setDeepCloneContext(KaDb::kDcSymTableMerge);
  pMapping->setDuplicateRecordCloning(KaDb::kDrcIgnore);
  pMapping->setInsertingXrefBlockId(pBlock->objectId());
  KaDbIdMappingImpl& mapping = *pMapping;
  KaDbObjectIdArray erased;
  // Read once, so that clearing the marks and purging go by the same value. A purge without the
  // clearing would judge by marks of an earlier load.
  const bool retain = pHost->getVISRETAIN();
  const KaDbObjectId blockId = pBlock->objectId();
  // Declared outside the try block because it spans the whole transaction and is finalized only
  // after that has ended.
  std::optional<KaDbDeepCloneEvent> cloning;
  if (announce)
    cloning.emplace(pHost, pMapping.get());
  pHost->startTransaction();
  try
  {
    // Must come before any phase that marks records as resolved, or it would undo their marks.
    if (retain)
      for (TableOf table : {&KaDbDatabase::getLayerTableId, &KaDbDatabase::getLinetypeTableId,
                            &KaDbDatabase::getTextStyleTableId, &KaDbDatabase::getDimStyleTableId})
        unresolveDependentRecords((pHost->*table)(), blockId);
    // Containers come before their contents: the clones find their new owners through these pairs,
    // and the fixed records paired here are skipped by the later loops.
    xrefMapTables(mapping);
    xrefRegApps(mapping);
    xrefPlotstyleNames(mapping);
    xrefMaterials(mapping);
    xrefShapes(mapping, pBlock->objectId());
    {
      // Without VISRETAIN the drawing's layers replace what the host kept of them.
      PolicyScope policy(mapping, retain ? KaDb::kDrcIgnore : KaDb::kDrcReplace);
      xrefTableContent(mapping, &KaDbDatabase::getLayerTableId);
    }
    xrefScales(mapping);
    if (cloning)
      cloning->beginXlation();
    // Until here the clones still refer to objects of the drawing. This has to follow the cloning
    // phases and come before xrefUnmapTables, which removes pairs the translation needs.
    KaDbClone::xlateObjects(mapping, &erased);
    KaDbXrefNestedXrefs::xrefNestedXrefBlocks(mapping, pBlock);
    // Needs the layer pairs, from which the states take the host's layer names.
    KaDbXrefLayerStates::xrefLayerStates(mapping, pBlock->getName());
    xrefBlocks(mapping, false);
    xrefStylesCopy(mapping, &KaDbDatabase::getTextStyleTableId);
    xrefStylesCopy(mapping, &KaDbDatabase::getDimStyleTableId);
    xrefStylesCopy(mapping, &KaDbDatabase::getLinetypeTableId);
    resetTextStyleCounters(pXref);
    // Before link, which would otherwise forward the drawing's own containers to the host's.
    xrefUnmapTables(mapping);
    link(mapping);
    if (retain)
    {
      // What the drawing no longer has goes; what the host kept of what it still has stays.
      KaStaticRxObject<KaDbXrefPurgeFiler<KaDbLinetypeTableRecord>> linetypes;
      KaStaticRxObject<KaDbXrefPurgeFiler<KaDbTextStyleTableRecord>> textStyles;
      // The tables go from the referring records to those referred to: surviving layers pass
      // through the linetype filer before the linetypes are purged, and surviving linetypes
      // through the text style filer before the text styles are.
      xrefPurgeDependentRecords(pHost->getLayerTableId(), blockId, &linetypes);
      xrefPurgeDependentRecords(pHost->getLinetypeTableId(), blockId, &textStyles);
      xrefPurgeDependentRecords(pHost->getTextStyleTableId(), blockId, nullptr);
      xrefPurgeDependentRecords(pHost->getDimStyleTableId(), blockId, nullptr);
    }
    pHost->endTransaction();
    if (cloning)
      cloning->finalize();
  }
  catch (...)
  {
    // Comes before the drawing's side is given back, and the original error is passed on after
    // both.
    pHost->abortTransaction();
    giveBackAfterFailure(mapping, pXref);
    throw;
  }
  // Reached only after the transaction has ended well; after a failure the list is dropped unused.
  KaDbClone::eraseForGood(erased, pHost);
}

void KaDbXrefMapping::copyXrefLayerProperty(int index, KaDbLayerTableRecord* pTarget, const KaDbLayerTableRecord* pSource)
{
  using O = KaXRefLayerPropertyOverride;
  // An index without a case leaves the target as it is.
  switch (index)
  {
  case O::kOn:
    pTarget->setIsOff(pSource->isOff());
    break;
  case O::kFrozen:
    pTarget->setIsFrozen(pSource->isFrozen());
    break;
  case O::kLocked:
    pTarget->setIsLocked(pSource->isLocked());
    break;
  case O::kPlotable:
    pTarget->setIsPlottable(pSource->isPlottable());
    break;
  case O::kColor:
    pTarget->setColor(pSource->color());
    break;
  case O::kLinetype:
  {
    // The drawing's fixed linetypes are the host's own; any other is the host's record standing for it.
    KaDbDatabase* pXref = pSource->database();
    KaDbDatabase* pHost = pTarget->database();
    KaDbObjectId linetype = pSource->linetypeObjectId();
    // Compared with the drawing's fixed linetypes first, because xrefUnmapTables took their pairs
    // away and they do not forward.
    if (linetype == standardRecord([&] { return pXref->getLinetypeByBlockId(); }))
      linetype = pHost->getLinetypeByBlockId();
    else if (linetype == standardRecord([&] { return pXref->getLinetypeByLayerId(); }))
      linetype = pHost->getLinetypeByLayerId();
    else if (linetype == standardRecord([&] { return pXref->getLinetypeContinuousId(); }))
      linetype = pHost->getLinetypeContinuousId();
    else
      linetype.convertToRedirectedId();
    // An id that still belongs to the drawing after the redirection has no place in a host record.
    // The target then keeps the linetype it has.
    if (linetype.database() == pHost)
      pTarget->setLinetypeObjectId(linetype);
    break;
  }
  case O::kLineweight:
    pTarget->setLineWeight(pSource->lineWeight());
    break;
  case O::kTransparency:
    pTarget->setTransparency(pSource->transparency());
    break;
  case O::kPlotStyle:
    pTarget->setPlotStyleName(pSource->plotStyleName());
    break;
  case O::kNewViewportFrozen:
    pTarget->setVPDFLT(pSource->VPDFLT());
    break;
  case O::kDescription:
    pTarget->setDescription(pSource->description());
    break;
  default:
    break;
  }
}

void KaDbXrefMapping::xrefRetainLayerProperties(KaDbDatabase* pXref, KaDbDatabase* pHost)
{
  using O = KaXRefLayerPropertyOverride;
  KaDbHostAppServices* pServices = pHost->appServices();
  // The mode is a bit mask in which bit n stands for property index n. Without services it counts
  // as 0, and nothing is done.
  const int retainMode = pServices ? pServices->getVISRETAINMODE() : 0;
  if (retainMode == 0 || pHost->originalFileVersion() <= KaDb::kDHL_2013)
    return;
  const KaString app(L"AcXRefLayerPropertyOverride");
  for (const KaDbObjectId& id : KaDbXrefSymbols::liveRecords(pXref->getLayerTableId()))
  {
    KaDbStub* pStub = static_cast<KaDbStub*>(id);
    // A layer that does not forward has no host record to bring up to date.
    if (!pStub->isSet(kStubRedirected))
      continue;
    // The drawing's own layer, read past its forwarding, and the host's record it forwards to.
    pStub->setFlags(kStubRedirected, false);
    KaSmartPtr<KaDbLayerTableRecord> pSource;
    try
    {
      pSource = KaDbLayerTableRecord::cast(id.openObject(KaDb::kForRead).get());
    }
    catch (...)
    {
      // The flag is raised again on this way out too, or a failed open would leave the layer cut
      // off from the host.
      pStub->setFlags(kStubRedirected, true);
      throw;
    }
    pStub->setFlags(kStubRedirected, true);
    // The same id as above, but with forwarding on again, so this opens the host's record.
    KaSmartPtr<KaDbLayerTableRecord> pTarget = KaDbLayerTableRecord::cast(id.openObject(KaDb::kForWrite).get());
    // Layer 0 forwards to the host's own layer 0, which is not dependent, so the drawing's
    // settings do not overwrite it.
    if (pSource.isNull() || pTarget.isNull() || pTarget->database() != pHost || !pTarget->isDependent())
      continue;
    // Collects the properties the host has overridden; these are not copied. With a mode of 5 and
    // an override on index 0, the mask becomes 1, property 1 stays untouched because its bit is
    // not in the mode, and property 2 is copied from the drawing.
    KaInt16 mask = 0;
    for (int index = 0; index < O::kTypeCount; ++index)
    {
      if (O::hasXRefLayerOverride(pTarget->objectId(), index))
        mask |= static_cast<KaInt16>(1 << index);
      else if (retainMode & (1 << index))
      {
        // Recording is off during the copy, so that a value taken from the drawing is not noted as
        // an override made in the host. The former setting comes back on both ways out.
        const bool recording = O::isXRefLayerPropertyOverrideRecordingEnabled();
        O::disableXRefLayerPropertyOverrideRecording();
        try
        {
          copyXrefLayerProperty(index, pTarget.get(), pSource.get());
        }
        catch (...)
        {
          if (recording)
            O::enableXRefLayerPropertyOverrideRecording();
          throw;
        }
        if (recording)
          O::enableXRefLayerPropertyOverrideRecording();
      }
    }
    // Written only while recording is on and the layer carries no data of this application, so an
    // existing entry is not replaced. A mask of 0 is written as well.
    if (O::isXRefLayerPropertyOverrideRecordingEnabled() && pTarget->xData(app).isNull())
    {
      // The application has to be registered in the host before extended data can name it. The
      // chain then holds the application name (1001) followed by the mask as a 32-bit integer
      // (1071).
      kadbRegisterApplication(pHost, app);
      KaResBufPtr pChain = KaResBuf::newRb(1001, app);
      pChain->setNext(KaResBuf::newRb(1071, KaInt32(mask)).get());
      pTarget->setXData(pChain.get());
    }
  }
}
