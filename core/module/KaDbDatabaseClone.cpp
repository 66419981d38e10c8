// Copying between drawings: the deep clone and wblock clone entry points, wblock into a new or an existing
// drawing, and insert of one drawing into another. They need the blocks, tables and layouts, so they live
// with the composition root; the copying steps themselves are KaDbClone's.
#include "KaDbDatabase.h"

#include "KaDbAbstractViewportData.h"
#include "KaDbAnnotationScaleAccess.h"
#include "KaDbBlockRedefinitionCallback.h"
#include "KaDbBlockReferenceExplode.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbCarryDrawOrder.h"
#include "KaDbClone.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbDynamicBlockPurgePreventer.h"
#include "KaDbEntity.h"
#include "KaDbEventAnnouncer.h"
#include "KaDbHeaderVariables.h"
#include "KaDbHostAppServices.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbInsertEvent.h"
#include "KaDbInsertForms.h"
#include "KaDbLayout.h"
#include "KaDbLayoutImpl.h"
#include "KaDbSortentsTable.h"
#include "KaDbStub.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbSymUtil.h"
#include "KaDbViewport.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbWblockCloneEvent.h"
#include "KaDimensionInfo.h"
#include "KaGeMatrix3d.h"
#include "KaResBuf.h"
#include "KaRxEventImpl.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"
#include "KaRxSystemServices.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace
{
constexpr KaResult eIllegalEntityType = static_cast<KaResult>(25);
constexpr KaResult eInvalidBlockName = static_cast<KaResult>(64);
constexpr KaResult eSelfReference = static_cast<KaResult>(108);
constexpr KaResult eOwnerNotSet = static_cast<KaResult>(188);

using A = KaDbEventAnnouncer;

std::vector<KaDbObjectId> liveEntities(const KaDbBlockTableRecord* pBlock)
{
  std::vector<KaDbObjectId> ids;
  for (KaDbObjectIteratorPtr pIter = KaDbBlockTableRecordImpl::newEntityListIterator(pBlock); !pIter->done(); pIter->step())
    ids.push_back(pIter->objectId());
  return ids;
}

KaDbObjectIdArray toArray(const std::vector<KaDbObjectId>& ids)
{
  KaDbObjectIdArray out;
  for (const KaDbObjectId& id : ids)
    out.append(id);
  return out;
}

KaDbBlockTableRecordPtr openBlock(const KaDbObjectId& id, KaDb::OpenMode mode)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(id.safeOpenObject(mode).get());
  if (pBlock.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"a block record was expected"));
  return pBlock;
}

bool mappedTo(const KaDbIdMapping& mapping, const KaDbObjectId& key, KaDbIdPair& pair)
{
  pair = KaDbIdPair(key, KaDbObjectId(), false, false, false);
  return !key.isNull() && mapping.compute(pair) && !pair.value().isNull();
}

KaSmartPtr<KaDbIdMappingImpl> newMapping(KaDbDatabase* pFrom, KaDbDatabase* pTo, KaDb::DeepCloneType context,
                                         KaDb::DuplicateRecordCloning drc,
                                         KaDbIdMappingImpl::ProxyCloningOverride proxy)
{
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  pMapping->setOrigDb(pFrom);
  pMapping->setDestDb(pTo);
  pMapping->setDeepCloneContext(context);
  pMapping->setDuplicateRecordCloning(drc);
  pMapping->setProxyCloningOverride(proxy);
  return pMapping;
}

void updateSortentsTablesInBlocks(KaDbIdMapping& mapping, KaDbDatabase* pSource, bool skipLayouts)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pSource->getBlockTableId().safeOpenObject(KaDb::kForRead).get());
  if (pTable.isNull())
    return;
  for (KaSmartPtr<KaDbSymbolTableIterator> pIter = pTable->newIterator(); !pIter->done(); pIter->step())
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pIter->getRecordId().openObject(KaDb::kForRead).get());
    if (pBlock.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"a record of the block table is no block record"));
    if (skipLayouts && pBlock->isLayout())
      continue;
    KaDbIdPair pair;
    if (mappedTo(mapping, pBlock->objectId(), pair) && pair.isCloned())
      kadbCarryDrawOrder(mapping, pBlock->objectId(), pair.value());
  }
}

// With duplicate-record cloning "replace", blocks that took over an existing block's identity stop referring
// to source objects.
void translateBlockReferences(KaDbIdMapping& mapping)
{
  if (mapping.duplicateRecordCloning() != KaDb::kDrcReplace)
    return;
  for (KaDbIdMappingIterPtr it = mapping.newIterator(); !it->done(); it->next())
  {
    KaDbIdPair pair;
    it->getMap(pair);
    if (pair.value().isNull())
      continue;
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pair.value().openObject(KaDb::kForRead).get());
    if (pBlock.isNull() || pBlock->isLayout())
      continue;
    pBlock->upgradeOpen();
    KaDbBlockTableRecordImpl::translateReferences(pBlock.get(), mapping);
  }
}

// The axes stay perpendicular (each may scale on its own): what an insert can take.
bool isScaledOrtho(const KaGeMatrix3d& m)
{
  KaGeVector3d axes[3];
  for (int c = 0; c < 3; ++c)
  {
    axes[c] = KaGeVector3d(m(0, c), m(1, c), m(2, c));
    if (axes[c].isZeroLength())
      return false;
  }
  for (int a = 0; a < 3; ++a)
    for (int b = a + 1; b < 3; ++b)
      if (!axes[a].isPerpendicularTo(axes[b]))
        return false;
  return true;
}

// The layouts of a drawing in the order of its layout dictionary.
std::vector<KaDbLayoutPtr> layoutsOf(KaDbDatabase* pDb)
{
  std::vector<KaDbLayoutPtr> layouts;
  // A drawing of R12 or before has no dictionaries, hence no layouts.
  if (pDb->getNamedObjectsDictionaryId().isNull())
    return layouts;
  const KaDbObjectId dictId = pDb->getLayoutDictionaryId(false);
  KaDbDictionaryPtr pDict = dictId.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(dictId.openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return layouts;
  for (KaDbDictionaryIteratorPtr pIter = pDict->newIterator(KaRx::kDictCollated); !pIter->done(); pIter->next())
  {
    KaDbLayoutPtr pLayout = KaDbLayout::cast(pIter->getObject(KaDb::kForRead).get());
    if (!pLayout.isNull())
      layouts.push_back(pLayout);
  }
  return layouts;
}

// The new drawing's current annotation scale is its scale of the name the source's has; a name it lacks
// leaves the one it was made with.
void carryCurrentScale(KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  const KaDbAnnotationScaleAccess* pAccess = kadbAnnotationScaleAccess();
  if (!pAccess)
    return;
  // The scale stored, not resolved: resolving would give a drawing without scales a scale list.
  const KaRxObjectPtr pCurrent = KaDbDatabaseFiling(pSource).header().getCANNOSCALE();
  if (pCurrent.isNull())
    return;
  pAccess->initializeRuntime(pDest);
  const KaRxObjectPtr pSame = pAccess->contextNamed(pDest, pAccess->nameOf(pCurrent.get()));
  if (!pSame.isNull())
    kadbSetCannoscale(pDest, pSame.get());
}

// The source's active view works in a user coordinate system: the new drawing's model-space entities are
// carried from it onto the world, so that coordinates read there as they did in that system. An entity
// that cannot be transformed stays as it is.
void transformFromUcs(KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  KaDbObjectId active;
  if (pSource->getTILEMODE())
  {
    KaDbViewportTablePtr pTable = KaDbViewportTable::cast(pSource->getViewportTableId().openObject(KaDb::kForRead).get());
    if (!pTable.isNull())
      active = pTable->getActiveViewportId();
  }
  else if (const KaDbObjectId layoutId = pSource->findLayoutNamed(pSource->findActiveLayout(false)); !layoutId.isNull())
  {
    KaDbLayoutPtr pLayout = KaDbLayout::cast(layoutId.openObject(KaDb::kForRead).get());
    if (!pLayout.isNull())
      active = pLayout->activeViewportId();
  }
  KaDbObjectPtr pView = active.isNull() ? KaDbObjectPtr() : active.openObject(KaDb::kForRead);
  if (pView.isNull())
    return;
  auto* pData = dynamic_cast<KaDbAbstractViewportData*>(pView->isA()->getX(KaDbAbstractViewportData::desc()).get());
  if (!pData)
    return;
  KaGePoint3d origin;
  KaGeVector3d xAxis, yAxis;
  pData->getUcs(pView.get(), origin, xAxis, yAxis);
  pView.release();
  if (origin.isEqualTo(KaGePoint3d::kOrigin) && xAxis.isEqualTo(KaGeVector3d::kXAxis) && yAxis.isEqualTo(KaGeVector3d::kYAxis))
    return;
  xAxis.normalize();
  yAxis.normalize();
  const KaGeVector3d zAxis = xAxis.crossProduct(yAxis).normal();
  KaGeMatrix3d toWorld;
  for (int row = 0; row < 3; ++row)
  {
    toWorld(row, 0) = xAxis[row];
    toWorld(row, 1) = yAxis[row];
    toWorld(row, 2) = zAxis[row];
    toWorld(row, 3) = origin[row];
  }
  if (toWorld.isSingular())
    return;
  const KaGeMatrix3d fromUcs = toWorld.inverse();
  for (const KaDbObjectId& id : liveEntities(openBlock(pDest->getModelSpaceId(), KaDb::kForRead).get()))
    if (KaDbEntityPtr pEntity = KaDbEntity::cast(id.openObject(KaDb::kForWrite).get()); !pEntity.isNull())
      pEntity->transformBy(fromUcs);
  KaDbClone::setActionTransform(pDest, fromUcs);
}

// The copy of a layout's overall viewport, closed once more, enters the copied layout's viewport list (the
// viewport's close does that), which the copy left out. Model space has no such viewport.
void updateOverallViewport(KaDbIdMapping& mapping, const KaDbLayout* pLayout)
{
  KaDbDatabase* pSource = pLayout->database();
  if (!pSource || pLayout->getBlockTableRecordId() == pSource->getModelSpaceId())
    return;
  KaDbIdPair pair;
  if (!mappedTo(mapping, pLayout->overallVportId(), pair))
    return;
  KaDbObjectPtr pCopy;
  try
  {
    pCopy = pair.value().openObject(KaDb::kForWrite);
  }
  catch (const KaError&)
  {
    return;
  }
  if (!pCopy.isNull())
    pCopy->downgradeOpen();
}

// The viewport lists of the layouts copied are rebuilt when next asked for: the copies' viewports are new.
void invalidateCopiedLayouts(KaDbIdMapping& mapping, const std::vector<KaDbLayoutPtr>& layouts)
{
  for (const KaDbLayoutPtr& pLayout : layouts)
  {
    KaDbIdPair pair;
    if (!mappedTo(mapping, pLayout->objectId(), pair) || !pair.isCloned())
      continue;
    if (KaDbLayoutPtr pCopy = KaDbLayout::cast(pair.value().openObject(KaDb::kForRead).get()); !pCopy.isNull())
      KaDbLayoutImpl::invalidateLists(pCopy.get());
  }
}

// What a new drawing keeps of its own rather than taking from the drawing written out: its identity and
// dates, which space is current, and the user coordinate system, which starts as the world.
bool keptByNewDrawing(std::string_view name)
{
  for (std::string_view own : {"TILEMODE", "FINGERPRINTGUID", "VERSIONGUID", "TDCREATE", "TDUCREATE", "TDUPDATE",
                               "TDUUPDATE", "TDINDWG", "TDUSRTIMER", "EXTMIN", "EXTMAX", "MEASUREMENT"})
    if (name == own)
      return true;
  return name.starts_with("UCS") || name.starts_with("PUCS");
}

template <class Type>
constexpr bool isReference = std::is_same_v<Type, KaDbObjectId> || std::is_same_v<Type, KaDbHardPointerId>;

template <class Type, class Get, class Set>
void copyHeaderValue(std::string_view name, Get get, Set set)
{
  // References are taken once the objects they name have their copies; the annotation scale by name.
  if constexpr (!isReference<Type> && !std::is_same_v<Type, KaRxObjectPtr>)
    if (!keptByNewDrawing(name))
      set(get());
}

template <class Type, class Get, class Set>
void translateHeaderId(KaDbIdMapping& mapping, std::string_view name, Get get, Set set)
{
  if constexpr (isReference<Type>)
  {
    KaDbIdPair pair;
    const KaDbObjectId source = get();
    if (!keptByNewDrawing(name) && mappedTo(mapping, source, pair) && pair.value().database() == mapping.destDb())
      set(Type(pair.value()));
  }
}

// The settings of the drawing written out, as its header holds them, go with it.
void copyHeaderValues(KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  const KaDbHeaderVariables& from = KaDbDatabaseFiling(pSource).header();
  KaDbHeaderVariables& to = KaDbDatabaseFiling(pDest).header();
#define KA_WBLOCK_COPY_ROW(Name, Type, ...) \
  copyHeaderValue<Type>(#Name, [&] { return from.get##Name(); }, [&](const auto& v) { to.set##Name(v); });
  KA_DB_HEADER_VARIABLES(KA_WBLOCK_COPY_ROW)
#undef KA_WBLOCK_COPY_ROW
  const KaDimensionInfo& fromDim = KaDbDatabaseFiling(pSource).dimensionInfo();
  KaDimensionInfo& toDim = KaDbDatabaseFiling(pDest).dimensionInfo();
#define KA_WBLOCK_COPY_DIM_ROW(Name, name, Type, ...) \
  copyHeaderValue<Type>(#Name, [&] { return fromDim.name(); }, [&](const auto& v) { toDim.set##Name(v); });
  KA_DIMENSION_VARIABLES(KA_WBLOCK_COPY_DIM_ROW)
#undef KA_WBLOCK_COPY_DIM_ROW
}

// The records the header makes current (layer, linetype, text and dimension style) go along with it, each
// under its table's counterpart, as everything the header needs does.
void cloneCurrentRecords(KaDbIdMapping& mapping, KaDbDatabase* pSource)
{
  const KaDbHeaderVariables& header = KaDbDatabaseFiling(pSource).header();
  for (const KaDbObjectId& id : {header.getCLAYER(), header.getCELTYPE(), header.getTEXTSTYLE(), header.getDIMSTYLE()})
  {
    KaDbIdPair pair;
    if (id.isNull() || id.isErased() || id.database() != pSource || mappedTo(mapping, id, pair))
      continue;
    KaDbObjectPtr pRecord = id.openObject(KaDb::kForRead);
    KaDbIdPair ownerPair;
    if (pRecord.isNull() || !mappedTo(mapping, pRecord->ownerId(), ownerPair))
      continue;
    KaDbClone::wblockCloneObject(pRecord.get(), mapping, ownerPair.value(), nullptr, false);
  }
}

// The header's references (current layer, styles and the like) name the copies where the objects were
// copied; the others keep what the new drawing had.
void translateHeaderIds(KaDbIdMapping& mapping, KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  const KaDbHeaderVariables& from = KaDbDatabaseFiling(pSource).header();
  KaDbHeaderVariables& to = KaDbDatabaseFiling(pDest).header();
#define KA_WBLOCK_XLATE_ROW(Name, Type, ...) \
  translateHeaderId<Type>(mapping, #Name, [&] { return from.get##Name(); }, [&](const auto& v) { to.set##Name(v); });
  KA_DB_HEADER_VARIABLES(KA_WBLOCK_XLATE_ROW)
#undef KA_WBLOCK_XLATE_ROW
  const KaDimensionInfo& fromDim = KaDbDatabaseFiling(pSource).dimensionInfo();
  KaDimensionInfo& toDim = KaDbDatabaseFiling(pDest).dimensionInfo();
#define KA_WBLOCK_XLATE_DIM_ROW(Name, name, Type, ...) \
  translateHeaderId<Type>(mapping, #Name, [&] { return fromDim.name(); }, [&](const auto& v) { toDim.set##Name(v); });
  KA_DIMENSION_VARIABLES(KA_WBLOCK_XLATE_DIM_ROW)
#undef KA_WBLOCK_XLATE_DIM_ROW
}

// The view the drawing is looked at through goes with it, in the world coordinate system (the new
// drawing's own UCS values start as the world's).
void cloneActiveView(KaDbIdMapping& mapping, KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  if (pSource->getViewportTableId().isNull() || pDest->getViewportTableId().isNull())
    return;
  auto activeRecords = [](const KaDbObjectId& tableId) {
    std::vector<KaDbViewportTableRecordPtr> records;
    KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(tableId.safeOpenObject(KaDb::kForRead).get());
    if (pTable.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"the viewport table"));
    for (KaSmartPtr<KaDbSymbolTableIterator> pIter = pTable->newIterator(); !pIter->done(); pIter->step())
    {
      KaDbViewportTableRecordPtr pRecord =
          KaDbViewportTableRecord::cast(pIter->getRecordId().openObject(KaDb::kForRead).get());
      if (!pRecord.isNull() && KaDbSymUtil::isViewportActiveName(pRecord->getName()))
        records.push_back(pRecord);
    }
    return records;
  };
  const std::vector<KaDbViewportTableRecordPtr> from = activeRecords(pSource->getViewportTableId());
  if (from.empty())
    return;
  // The new drawing's own view makes way: the table would otherwise hold the two.
  for (const KaDbViewportTableRecordPtr& pOwn : activeRecords(pDest->getViewportTableId()))
  {
    pOwn->upgradeOpen();
    pOwn->erase();
  }
  for (const KaDbViewportTableRecordPtr& pRecord : from)
  {
    const KaDbObjectId copy = KaDbClone::wblockCloneObject(pRecord.get(), mapping, pDest->getViewportTableId(), nullptr, true);
    if (copy.isNull())
      continue;
    KaDbViewportTableRecordPtr pCopy = KaDbViewportTableRecord::cast(copy.safeOpenObject(KaDb::kForWrite).get());
    if (!pCopy.isNull())
      pCopy->setUcsToWorld();
  }
}

// The space that stands for a block written out takes what the block itself holds: its description,
// units, scaling and explodability, its extended data and the entries of its extension dictionary.
void takeBlockFields(KaDbIdMapping& mapping, const KaDbBlockTableRecord* pBlock, KaDbBlockTableRecord* pTarget)
{
  pTarget->setComments(pBlock->comments());
  pTarget->setBlockScaling(pBlock->blockScaling());
  pTarget->setBlockInsertUnits(pBlock->blockInsertUnits());
  pTarget->setExplodable(pBlock->explodable());
  // Its extended data too, each application registered in the new drawing first.
  if (KaResBufPtr pXData = pBlock->xData(); !pXData.isNull())
  {
    for (KaResBufPtr pAt = pXData; !pAt.isNull(); pAt = pAt->next())
      if (pAt->restype() == 1001)
        pTarget->database()->newRegApp(pAt->getString());
    pTarget->setXData(pXData.get());
  }
  const KaDbObjectId fromDict = pBlock->extensionDictionary();
  KaDbDictionaryPtr pFrom = fromDict.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(fromDict.openObject(KaDb::kForRead).get());
  if (pFrom.isNull())
    return;
  if (pTarget->extensionDictionary().isNull())
    pTarget->createExtensionDictionary();
  const KaDbObjectId toDict = pTarget->extensionDictionary();
  mapping.assign(KaDbIdPair(fromDict, toDict, true, false, true));
  for (KaDbDictionaryIteratorPtr pIter = pFrom->newIterator(KaRx::kDictCollated); !pIter->done(); pIter->next())
  {
    KaDbObjectPtr pEntry = pIter->getObject(KaDb::kForRead);
    KaDbClone::wblockCloneObject(pEntry.get(), mapping, toDict, nullptr, false);
  }
}

// The standard materials, multiline style and text style of the drawing written out replace the new
// drawing's own (their copies take over those ids), so that what is drawn with them looks as it did.
void cloneStandardStyles(KaDbIdMapping& mapping, KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  auto cloneUnder = [&](const KaDbObjectId& id, const KaDbObjectId& owner) {
    if (id.isNull() || id.isErased() || owner.isNull())
      return;
    if (KaDbObjectPtr pObject = id.openObject(KaDb::kForRead); !pObject.isNull())
      KaDbClone::wblockCloneObject(pObject.get(), mapping, owner, nullptr, true);
  };
  // A drawing without dictionaries (R12 and before) has no materials or multiline styles.
  if (!pSource->getNamedObjectsDictionaryId().isNull() && !pDest->getNamedObjectsDictionaryId().isNull())
  {
    const KaDbObjectId materials = pDest->getMaterialDictionaryId(true);
    for (const KaDbObjectId& material : {pSource->byLayerMaterialId(), pSource->byBlockMaterialId(), pSource->globalMaterialId()})
      cloneUnder(material, materials);
    KaDbDictionaryPtr pStyles =
        KaDbDictionary::cast(pSource->getMLStyleDictionaryId(true).safeOpenObject(KaDb::kForRead).get());
    if (!pStyles.isNull() && pStyles->has(KaString(L"Standard")))
      cloneUnder(pStyles->getAt(KaString(L"Standard")), pDest->getMLStyleDictionaryId(true));
  }
  // A drawing read from a file without tables has no text style to carry.
  if (!pSource->getTextStyleTableId().isNull())
    cloneUnder(pSource->getTextStyleStandardId(), pDest->getTextStyleTableId());
}

// The finishing steps that differ between the forms.
struct WblockFinish
{
  bool fromUcs = false;
  bool overallViewports = false;
};

// The spaces of the source stand for the new drawing's own (they are mapped, not copied): the copies that
// landed in those take the draw order they had.
void carrySpacesDrawOrder(KaDbIdMapping& mapping, KaDbDatabase* pSource)
{
  std::vector<KaDbObjectId> spaces{pSource->getModelSpaceId(), pSource->getPaperSpaceId()};
  for (const KaDbLayoutPtr& pLayout : layoutsOf(pSource))
    if (std::find(spaces.begin(), spaces.end(), pLayout->getBlockTableRecordId()) == spaces.end())
      spaces.push_back(pLayout->getBlockTableRecordId());
  for (const KaDbObjectId& space : spaces)
  {
    KaDbIdPair pair;
    if (mappedTo(mapping, space, pair) && !pair.isCloned())
      kadbCarryDrawOrder(mapping, space, pair.value());
  }
}

// Runs a wblock into a new drawing: the destination made with its standard contents, the source's
// containers mapped onto it and its settings taken, the body, then the translation, all in one
// transaction of the destination announced through the guard. Nothing is returned on failure.
template <class MakeGuard, class Body>
KaSmartPtr<KaDbDatabase> wblockIntoNew(KaDbDatabase* pSource, KaDbIdMappingImpl::ProxyCloningOverride proxy,
                                       const WblockFinish& finish, MakeGuard makeGuard, Body body)
{
  KaDbHostAppServices* pHost = pSource->appServices();
  if (!pHost)
    throw KaError(eNoDatabase, KaString(L"the drawing has no host services to make a new drawing with"));
  KaSmartPtr<KaDbDatabase> pDest = pHost->createDatabase(true, pSource->getMEASUREMENT());
  A::announce([&](KaRxEventImpl* p) { p->fire_wblockNotice(pDest.get()); });
  KaSmartPtr<KaDbIdMappingImpl> pMapping = newMapping(pSource, pDest.get(), KaDb::kDcWblock, KaDb::kDrcReplace, proxy);
  pDest->startTransaction();
  try
  {
    // The new drawing is set up before the copy is announced: a failure here was never a copy.
    KaDbClone::wblockCloneTables(*pMapping);
    KaDbClone::cloneScales(pSource, *pMapping);
    copyHeaderValues(pSource, pDest.get());
    cloneCurrentRecords(*pMapping, pSource);
    cloneActiveView(*pMapping, pSource, pDest.get());
    cloneStandardStyles(*pMapping, pSource, pDest.get());
    auto guard = makeGuard(pDest.get(), pMapping.get());
    body(*pMapping, pDest.get());
    guard->beginXlation();
    KaDbObjectIdArray erased;
    KaDbClone::xlateObjects(*pMapping, &erased);
    translateBlockReferences(*pMapping);
    translateHeaderIds(*pMapping, pSource, pDest.get());
    carryCurrentScale(pSource, pDest.get());
    updateSortentsTablesInBlocks(*pMapping, pSource, false);
    carrySpacesDrawOrder(*pMapping, pSource);
    if (finish.fromUcs)
      transformFromUcs(pSource, pDest.get());
    if (finish.overallViewports)
      for (const KaDbLayoutPtr& pLayout : layoutsOf(pSource))
        updateOverallViewport(*pMapping, pLayout.get());
    pDest->endTransaction();
    KaDbClone::eraseForGood(erased, pDest.get());
    guard->finalize();
  }
  catch (...)
  {
    pDest->abortTransaction();
    throw;
  }
  return pDest;
}

// The destination's paper-space layout takes the name the source's has.
void renamePaperLayout(KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  auto layoutNameOf = [](KaDbDatabase* pDb) {
    KaDbBlockTableRecordPtr pPaper = KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().openObject(KaDb::kForRead).get());
    const KaDbObjectId layoutId = pPaper.isNull() ? KaDbObjectId() : pPaper->getLayoutId();
    KaDbLayoutPtr pLayout = layoutId.isNull() ? KaDbLayoutPtr() : KaDbLayout::cast(layoutId.openObject(KaDb::kForRead).get());
    return pLayout.isNull() ? KaString() : pLayout->getLayoutName();
  };
  const KaString from = layoutNameOf(pDest);
  const KaString to = layoutNameOf(pSource);
  if (from.isEmpty() || to.isEmpty() || from == to)
    return;
  if (pDest->findLayoutNamed(to).isNull())
  {
    pDest->renameLayout(from, to);
    return;
  }
  // Another layout of the new drawing has the name: the two swap names.
  const KaString parked = from + L" (swapped)";
  pDest->renameLayout(to, parked);
  pDest->renameLayout(from, to);
  pDest->renameLayout(parked, from);
}

// The new drawing's layouts made like the source's: its paper-space layout takes the name the source's has, and
// what its layouts held by default (their viewports) is erased, so that every layout holds what the source's of
// that name holds (one the source lacks stays empty).
void matchLayouts(KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  renamePaperLayout(pSource, pDest);
  for (const KaDbLayoutPtr& pLayout : layoutsOf(pDest))
  {
    const KaDbObjectId blockId = pLayout->getBlockTableRecordId();
    if (blockId == pDest->getModelSpaceId())
      continue;
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
    if (pBlock.isNull())
      continue;
    for (const KaDbObjectId& id : liveEntities(pBlock.get()))
      if (KaDbObjectPtr pEntity = id.openObject(KaDb::kForWrite); !pEntity.isNull())
        pEntity->erase(true);
  }
}

// The layers of the source that depend on an external reference (dependent true), or those that do not,
// copied under the destination's layer table.
void cloneLayers(KaDbIdMapping& mapping, KaDbDatabase* pSource, KaDbDatabase* pDest, bool dependent)
{
  if (pSource->getLayerTableId().isNull())
    return;
  KaDbObjectPtr pTable = pSource->getLayerTableId().safeOpenObject(KaDb::kForRead);
  KaDbSymbolTablePtr pLayers = KaDbSymbolTable::cast(pTable.get());
  if (pLayers.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the layer table"));
  for (KaSmartPtr<KaDbSymbolTableIterator> pIter = pLayers->newIterator(); !pIter->done(); pIter->step())
  {
    KaDbSymbolTableRecordPtr pLayer = KaDbSymbolTableRecord::cast(pIter->getRecordId().openObject(KaDb::kForRead).get());
    if (pLayer.isNull() || pLayer->isDependent() != dependent)
      continue;
    KaDbClone::wblockCloneObject(pLayer.get(), mapping, pDest->getLayerTableId(), nullptr, true);
  }
}

// Every live non-layout block of the source copied under the destination's block table.
void cloneAllBlocks(KaDbIdMapping& mapping, KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pSource->getBlockTableId().safeOpenObject(KaDb::kForRead).get());
  for (KaSmartPtr<KaDbSymbolTableIterator> pIter = pTable->newIterator(); !pIter->done(); pIter->step())
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pIter->getRecordId().openObject(KaDb::kForRead).get());
    if (pBlock.isNull() || pBlock->isLayout())
      continue;
    KaDbClone::wblockCloneObject(pBlock.get(), mapping, pDest->getBlockTableId(), nullptr, true);
  }
}

// The saved layer states of the source go into the destination's dictionary of them; a state of a name the
// destination holds already keeps the destination's version.
void cloneLayerStates(KaDbIdMapping& mapping, KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  const wchar_t* const kStates = L"ACAD_LAYERSTATES";
  KaDbObjectId fromExt;
  if (KaDbObjectPtr pFromTable = pSource->getLayerTableId().openObject(KaDb::kForRead); !pFromTable.isNull())
    fromExt = pFromTable->extensionDictionary();
  KaDbDictionaryPtr pFromExt = fromExt.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(fromExt.openObject(KaDb::kForRead).get());
  const KaDbObjectId fromStates = pFromExt.isNull() ? KaDbObjectId() : pFromExt->getAt(KaString(kStates));
  pFromExt.release();
  if (fromStates.isNull())
    return;
  KaDbObjectPtr pToTable = pDest->getLayerTableId().safeOpenObject(KaDb::kForWrite);
  if (pToTable->extensionDictionary().isNull())
    pToTable->createExtensionDictionary();
  const KaDbObjectId toExt = pToTable->extensionDictionary();
  pToTable.release();
  mapping.assign(KaDbIdPair(fromExt, toExt, true, false, true));
  KaDbDictionaryPtr pToExt = KaDbDictionary::cast(toExt.safeOpenObject(KaDb::kForWrite).get());
  if (pToExt.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the extension dictionary of the layer table"));
  KaDbObjectId toStates = pToExt->getAt(KaString(kStates));
  if (toStates.isNull() || toStates.isErased())
  {
    KaDbDictionaryPtr pNew = KaDbDictionary::createObject();
    toStates = pToExt->setAt(KaString(kStates), pNew.get());
  }
  pToExt.release();
  mapping.assign(KaDbIdPair(fromStates, toStates, true, false, true));
  KaDbDictionaryPtr pFrom = KaDbDictionary::cast(fromStates.openObject(KaDb::kForRead).get());
  KaDbDictionaryPtr pTo = KaDbDictionary::cast(toStates.safeOpenObject(KaDb::kForRead).get());
  if (pFrom.isNull() || pTo.isNull())
    return;
  for (KaDbDictionaryIteratorPtr pIter = pFrom->newIterator(KaRx::kDictCollated); !pIter->done(); pIter->next())
  {
    if (pTo->has(pIter->name()))
      continue;
    KaDbObjectPtr pState = pIter->getObject(KaDb::kForRead);
    KaDbClone::wblockCloneObject(pState.get(), mapping, toStates, nullptr, false);
  }
}
} // namespace

// ---- Deep clone and wblock clone ----

void KaDbDatabase::deepCloneObjects(const KaDbObjectIdArray& ids, const KaDbObjectId& owner, KaDbIdMapping& mapping,
                                    bool deferXlation)
{
  if (owner.isNull())
    throw KaError(eOwnerNotSet);
  if (owner.database() != this || (mapping.origDb() && mapping.origDb() != this))
    throw KaError(eWrongDatabase);
  KaDbIdMappingImpl& impl = KaDbClone::implOf(mapping);
  if (!impl.isStarted())
  {
    impl.setDestDb(this);
    impl.setOrigDb(this);
    A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepClone(this, mapping); });
    startTransaction();
  }
  KaDbDatabase* pDest = impl.destDb();
  try
  {
    KaDbClone::deepCloneObjects(ids, owner, mapping);
    if (deferXlation)
      return;
    A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepCloneXlation(mapping); });
    KaDbObjectIdArray erased;
    KaDbClone::xlateObjects(mapping, &erased);
    pDest->endTransaction();
    KaDbClone::eraseForGood(erased, pDest);
  }
  catch (...)
  {
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_abortDeepClone(mapping); });
    pDest->abortTransaction();
    throw;
  }
  A::announce([&](KaRxEventImpl* p) { p->fire_endDeepClone(mapping); });
}

void KaDbDatabase::wblockCloneObjects(const KaDbObjectIdArray& ids, const KaDbObjectId& owner, KaDbIdMapping& mapping,
                                      KaDb::DuplicateRecordCloning drc, bool deferXlation)
{
  KaDbDatabase* pSource = mapping.origDb();
  if (!pSource)
  {
    if (ids.isEmpty())
      return;
    pSource = ids[0].database();
  }
  if (owner.isNull())
    throw KaError(eOwnerNotSet);
  if (KaDbDatabase* pDest = mapping.destDb())
  {
    if (owner.database() != pDest)
      throw KaError(eWrongDatabase);
  }
  else
    mapping.setDestDb(owner.database());
  KaDbDatabase* pDest = mapping.destDb();
  if (!pDest || !pSource)
    throw KaError(eNoDatabase);
  if (drc != KaDb::kDrcIgnore && drc != KaDb::kDrcReplace && drc != KaDb::kDrcMangleName && drc != KaDb::kDrcUnmangleName)
    throw KaError(eInvalidInput, KaString(L"duplicate-record cloning"));
  KaDbIdMappingImpl& impl = KaDbClone::implOf(mapping);
  KaDbDatabase* const pSourceOnEntry = impl.origDb();
  if (!impl.isStarted())
  {
    if (impl.deepCloneContext() == KaDb::kDcObjects)
      impl.setDeepCloneContext(KaDb::kDcWblkObjects);
    impl.setDuplicateRecordCloning(drc);
    impl.setOrigDb(pSource);
    A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepClone(pDest, mapping); });
    pDest->startTransaction();
  }
  try
  {
    KaDbClone::wblockCloneTables(mapping);
    if (pSourceOnEntry != pSource)
      A::announce([&](KaRxEventImpl* p) { p->fire_beginWblockObjects(pSource, mapping); });
    const KaDbObjectId modelSpace = pSource->getModelSpaceId();
    for (unsigned i = 0; i < ids.length(); ++i)
    {
      const KaDbStub* pStub = static_cast<KaDbStub*>(ids[i]);
      const KaDbObjectId sourceOwner = pStub ? KaDbObjectId(pStub->owner()) : KaDbObjectId();
      if (sourceOwner.isNull())
        continue;
      KaDbIdPair known(sourceOwner, KaDbObjectId(), false, false, false);
      if (sourceOwner == modelSpace || !mapping.compute(known))
        mapping.assign(KaDbIdPair(sourceOwner, owner, false, false, true));
    }
    KaDbClone::wblockCloneObjects(ids, owner, mapping);
    if (!deferXlation)
    {
      A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepCloneXlation(mapping); });
      KaDbObjectIdArray erased;
      KaDbClone::xlateObjects(mapping, &erased);
      translateBlockReferences(mapping);
      pDest->endTransaction();
      KaDbClone::eraseForGood(erased, pDest);
      A::announce([&](KaRxEventImpl* p) { p->fire_endDeepClone(mapping); });
    }
    updateSortentsTablesInBlocks(mapping, pSource, true);
  }
  catch (...)
  {
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_abortDeepClone(mapping); });
    pDest->abortTransaction();
    throw;
  }
}

void KaDbDatabase::abortDeepClone(KaDbIdMapping& mapping)
{
  KaDbIdMappingImpl& impl = KaDbClone::implOf(mapping);
  if (!impl.isStarted())
    return;
  A::announce([&](KaRxEventImpl* p) { p->fire_abortDeepClone(mapping); });
  impl.destDb()->abortTransaction();
}

// ---- Wblock ----

KaSmartPtr<KaDbDatabase> KaDbDatabase::wblock()
{
  auto makeGuard = [this](KaDbDatabase* pDest, KaDbIdMapping* pMapping) {
    return std::make_unique<KaDbWblockCloneEvent>(pDest, this, pMapping);
  };
  return wblockIntoNew(this, KaDbIdMappingImpl::kProxyWholeDrawing, WblockFinish{true, true}, makeGuard,
                       [this](KaDbIdMapping& mapping, KaDbDatabase* pDest) {
    KaDbClone::wblockCloneTableRecords(mapping, false);
    cloneLayers(mapping, this, pDest, false);
    const KaDbObjectId modelSpace = getModelSpaceId();
    const KaDbObjectId paperSpace = getPaperSpaceId();
    matchLayouts(this, pDest);
    std::vector<KaDbObjectId> walked;
    for (const KaDbLayoutPtr& pLayout : layoutsOf(this))
    {
      const KaDbObjectId blockId = pLayout->getBlockTableRecordId();
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
      if (pBlock.isNull())
        continue;
      KaDbObjectId target;
      KaDbIdPair pair;
      if (blockId == modelSpace || blockId == paperSpace)
      {
        if (mappedTo(mapping, blockId, pair))
          target = pair.value();
      }
      else if (const KaDbObjectId same = pDest->findLayoutNamed(pLayout->getLayoutName()); !same.isNull())
      {
        // The new drawing has a layout of that name: it takes the entities.
        KaDbLayoutPtr pSame = KaDbLayout::cast(same.openObject(KaDb::kForRead).get());
        target = pSame.isNull() ? KaDbObjectId() : pSame->getBlockTableRecordId();
        if (!target.isNull())
          mapping.assign(KaDbIdPair(blockId, target, false, false, true));
      }
      else
      {
        // A further layout comes with its paper-space block.
        KaDbDictionaryPtr pLayouts = KaDbDictionary::cast(pDest->getLayoutDictionaryId(true).openObject(KaDb::kForRead).get());
        KaDbClone::wblockCloneObject(pLayout.get(), mapping, pLayouts->objectId(), nullptr, true);
        target = KaDbClone::wblockCloneObject(pBlock.get(), mapping, pDest->getBlockTableId(), nullptr, true);
        if (target.isNull() && mappedTo(mapping, blockId, pair))
          target = pair.value();
      }
      if (!target.isNull())
        KaDbClone::wblockCloneObjects(toArray(liveEntities(pBlock.get())), target, mapping);
      walked.push_back(blockId);
    }
    // The spaces no layout names (a drawing without layouts) are copied all the same.
    for (const KaDbObjectId& space : {modelSpace, paperSpace})
    {
      KaDbIdPair pair;
      if (space.isNull() || std::find(walked.begin(), walked.end(), space) != walked.end() || !mappedTo(mapping, space, pair))
        continue;
      KaDbClone::wblockCloneObjects(toArray(liveEntities(openBlock(space, KaDb::kForRead).get())), pair.value(), mapping);
    }
    if (getVISRETAIN())
      cloneLayers(mapping, this, pDest, true);
    cloneAllBlocks(mapping, this, pDest);
    pDest->setINSBASE(getINSBASE());
  });
}

KaSmartPtr<KaDbDatabase> KaDbDatabase::wblock(const KaDbObjectId& blockId)
{
  KaDbBlockTableRecordPtr pChosen = openBlock(blockId, KaDb::kForRead);
  const KaString paperName(L"*Paper_Space");
  const KaString name = pChosen->getName();
  const bool isPaper = name.getLength() >= paperName.getLength() &&
                       name.left(paperName.getLength()).iCompare(paperName) == 0;
  auto makeGuard = [this, &blockId](KaDbDatabase* pDest, KaDbIdMapping* pMapping) {
    return std::make_unique<KaDbWblockCloneEvent>(pDest, this, pMapping, blockId);
  };
  return wblockIntoNew(this, KaDbIdMappingImpl::kProxyOneBlock, WblockFinish{false, true}, makeGuard,
                       [&](KaDbIdMapping& mapping, KaDbDatabase* pDest) {
    const KaDbObjectId space = isPaper ? getPaperSpaceId() : getModelSpaceId();
    KaDbIdPair pair;
    if (!mappedTo(mapping, space, pair))
      throw KaError(eNoDatabase, KaString(L"the new drawing has no space to take the block"));
    const KaDbObjectId target = pair.value();
    if (blockId != getModelSpaceId() && blockId != getPaperSpaceId())
    {
      // The chosen block becomes the new drawing's space instead of a block of its own.
      mapping.assign(KaDbIdPair(blockId, target, true, true, true));
    }
    takeBlockFields(mapping, pChosen.get(), openBlock(target, KaDb::kForWrite).get());
    KaDbClone::wblockCloneObjects(toArray(liveEntities(pChosen.get())), target, mapping);
    invalidateCopiedLayouts(mapping, layoutsOf(this));
    // An annotative block makes an annotative drawing, stored as is: its own annotative entities would make
    // the checked setter refuse.
    if (const KaDbAnnotationScaleAccess* pAccess = kadbAnnotationScaleAccess(); pAccess && pAccess->isAnnotative(pChosen.get()))
      KaDbDatabaseFiling(pDest).header().setANNOTATIVEDWG(1);
    pDest->setINSBASE(pChosen->origin());
  });
}

KaSmartPtr<KaDbDatabase> KaDbDatabase::wblock(const KaDbObjectIdArray& ids, const KaGePoint3d& basePoint)
{
  for (unsigned i = 0; i < ids.length(); ++i)
    if (ids[i].database() != this)
      throw KaError(eIllegalEntityType, KaString(L"an object of another drawing"));
  auto makeGuard = [this, &basePoint](KaDbDatabase* pDest, KaDbIdMapping* pMapping) {
    return std::make_unique<KaDbWblockCloneEvent>(pDest, this, pMapping, basePoint);
  };
  return wblockIntoNew(this, KaDbIdMappingImpl::kProxyObjects, WblockFinish{true, false}, makeGuard,
                       [&](KaDbIdMapping& mapping, KaDbDatabase* pDest) {
    KaDbIdPair pair;
    if (!mappedTo(mapping, getModelSpaceId(), pair))
      throw KaError(eNoDatabase, KaString(L"the new drawing has no model space"));
    const KaDbObjectId target = pair.value();
    for (unsigned i = 0; i < ids.length(); ++i)
    {
      KaDbObjectPtr pObject = ids[i].isNull() ? KaDbObjectPtr() : ids[i].openObject(KaDb::kForRead);
      if (pObject.isNull())
        continue;
      if (KaDbEntity::cast(pObject.get()))
      {
        KaDbObjectPtr pOwner = target.openObject(KaDb::kForRead);
        // Entities of any block land in model space.
        const KaDbObjectId sourceOwner = pObject->ownerId();
        KaDbIdPair ownerPair(sourceOwner, KaDbObjectId(), false, false, false);
        if (!sourceOwner.isNull() && !mapping.compute(ownerPair))
          mapping.assign(KaDbIdPair(sourceOwner, target, false, false, true));
        pObject->wblockClone(mapping, pOwner.get(), true);
        continue;
      }
      KaDbIdPair known(ids[i], KaDbObjectId(), false, false, false);
      if (!mapping.compute(known) || !known.isOwnerXlated())
        throw KaError(eIllegalEntityType, KaString(L"an object that is no entity and not already placed"));
      KaDbIdPair ownerPair;
      KaDbObjectPtr pOwner = mappedTo(mapping, pObject->ownerId(), ownerPair)
                                 ? ownerPair.value().openObject(KaDb::kForRead) : KaDbObjectPtr();
      pObject->wblockClone(mapping, pOwner.get(), true);
    }
    invalidateCopiedLayouts(mapping, layoutsOf(this));
    pDest->setINSBASE(basePoint);
    pDest->setTILEMODE(true);
  });
}

void KaDbDatabase::wblock(KaDbDatabase* pDest, const KaDbObjectIdArray& ids, const KaGePoint3d& basePoint,
                          KaDb::DuplicateRecordCloning drc)
{
  if (!pDest)
    throw KaError(eNoDatabase);
  KaSmartPtr<KaDbIdMappingImpl> pMapping = newMapping(this, pDest, KaDb::kDcWblock, drc, KaDbIdMappingImpl::kProxyObjects);
  pDest->startTransaction();
  try
  {
    KaDbWblockCloneEvent guard(pDest, this, pMapping.get(), basePoint);
    wblockCloneObjects(ids, pDest->getModelSpaceId(), *pMapping, drc, true);
    guard.beginXlation();
    KaDbObjectIdArray erased;
    KaDbClone::xlateObjects(*pMapping, &erased);
    translateBlockReferences(*pMapping);
    pDest->endTransaction();
    KaDbClone::eraseForGood(erased, pDest);
    pDest->setINSBASE(basePoint);
    guard.finalize();
  }
  catch (...)
  {
    if (pDest->numActiveTransactions() > 0)
      pDest->abortTransaction();
    throw;
  }
}

// ---- Insert ----

namespace
{
// The contents of one block cloned into another, in the destination's transaction, announced directly.
KaSmartPtr<KaDbIdMapping> insertCore(KaDbBlockTableRecord* pDestBlock, KaDbBlockTableRecord* pSourceBlock,
                                     const KaGeMatrix3d& xform, bool newBlock, KaDbObjectIdArray& erased)
{
  KaDbDatabase* pSource = pSourceBlock->database();
  KaDbDatabase* pDest = pDestBlock->database();
  KaSmartPtr<KaDbIdMappingImpl> pMapping =
      newMapping(pSource, pDest, KaDb::kDcInsertCopy, KaDb::kDrcIgnore, KaDbIdMappingImpl::kProxyObjects);
  KaDbIdMapping& mapping = *pMapping;
  try
  {
    A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepClone(pDest, mapping); });
    KaDbClone::wblockCloneTables(mapping);
    KaDbClone::wblockCloneTableRecords(mapping);
    mapping.assign(KaDbIdPair(pSourceBlock->objectId(), pDestBlock->objectId(), true, false, true));
    if (const KaDbObjectId fromDict = pSourceBlock->extensionDictionary(); newBlock && !fromDict.isNull())
    {
      pDestBlock->upgradeOpen();
      pDestBlock->createExtensionDictionary();
      const KaDbObjectId toDict = pDestBlock->extensionDictionary();
      mapping.assign(KaDbIdPair(fromDict, toDict, true, false, true));
      KaDbDictionaryPtr pFrom = KaDbDictionary::cast(fromDict.openObject(KaDb::kForRead).get());
      if (!pFrom.isNull())
        for (KaDbDictionaryIteratorPtr pIter = pFrom->newIterator(KaRx::kDictCollated); !pIter->done(); pIter->next())
        {
          if (pIter->name() == KaString(L"ACAD_ASSOCNETWORK"))
            continue;
          KaDbObjectPtr pEntry = pIter->getObject(KaDb::kForRead);
          KaDbClone::wblockCloneObject(pEntry.get(), mapping, toDict, nullptr, false);
        }
    }
    const bool identity = xform.isEqualTo(KaGeMatrix3d::kIdentity);
    KaDbObjectIdArray clones;
    const KaDbObjectId owner = identity ? pDestBlock->objectId() : KaDbObjectId();
    for (const KaDbObjectId& id : liveEntities(pSourceBlock))
    {
      KaDbObjectPtr pEntity = id.openObject(KaDb::kForRead);
      KaDbClone::wblockCloneObject(pEntity.get(), mapping, owner, identity ? nullptr : &clones, true);
    }
    cloneAllBlocks(mapping, pSource, pDest);
    cloneLayerStates(mapping, pSource, pDest);
    KaDbClone::wblockCloneDictionaryItems(mapping, &KaDbDatabase::getGroupDictionaryId);
    A::announce([&](KaRxEventImpl* p) { p->fire_otherInsert(pDest, mapping, pSource); });
    A::announce([&](KaRxEventImpl* p) { p->fire_beginDeepCloneXlation(mapping); });
    KaDbClone::xlateObjects(mapping, &erased);
    if (!clones.isEmpty())
    {
      kadbTransformThenAppendEntities(clones, pDestBlock, xform, nullptr, pMapping.get(), nullptr);
      KaDbClone::setActionTransform(pDest, xform);
    }
    if (newBlock)
    {
      updateSortentsTablesInBlocks(mapping, pSource, true);
      if (pSourceBlock->isLayout())
        kadbCarryDrawOrder(mapping, pSourceBlock->objectId(), pDestBlock->objectId());
    }
    A::announce([&](KaRxEventImpl* p) { p->fire_endDeepClone(mapping); });
  }
  catch (...)
  {
    A::announceQuietly([&](KaRxEventImpl* p) { p->fire_abortDeepClone(mapping); });
    throw;
  }
  return KaSmartPtr<KaDbIdMapping>(pMapping.get());
}

KaDbBlockRedefinitionCallback s_BlockRedefinitionCallback = nullptr;

KaString newGuid()
{
  if (KaRxSystemServices* pServices = karxSystemServices())
    return pServices->createGuid();
  // Without a host the run-time's own services still make a proper GUID.
  KaRxSystemServices services;
  return services.createGuid();
}

// Extended data of one application holding one text, the application registered first.
void setTextXData(KaDbDatabase* pDest, KaDbObject* pObject, const wchar_t* app, const KaString& text)
{
  pDest->newRegApp(KaString(app));
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(app));
  pChain->setNext(KaResBuf::newRb(1000, text).get());
  pObject->setXData(pChain.get());
}

// A dynamic block (its extension dictionary holds "ACAD_ENHANCEDBLOCK") is kept from being purged, carries
// its true name and a fresh GUID, and is shown to the redefinition callback. Others are left alone.
void markDynamicBlock(KaDbDatabase* pDest, KaDbBlockTableRecord* pBlock, const KaString& blockName,
                      const KaDbObjectId& blockId)
{
  const KaDbObjectId dictId = pBlock->extensionDictionary();
  KaDbDictionaryPtr pDict = dictId.isNull() ? KaDbDictionaryPtr() : KaDbDictionary::cast(dictId.openObject(KaDb::kForWrite).get());
  if (pDict.isNull() || !pDict->has(KaString(L"ACAD_ENHANCEDBLOCK")))
    return;
  KaDbDynamicBlockPurgePreventerPtr pPreventer = KaDbDynamicBlockPurgePreventer::safeCreateByClassName();
  pPreventer->setBlockId(blockId);
  pDict->setAt(KaString(KaDbDynamicBlockPurgePreventer::kKey), pPreventer.get());
  pPreventer.release();
  pDict.release();
  setTextXData(pDest, pBlock, L"AcDbDynamicBlockTrueName", blockName);
  setTextXData(pDest, pBlock, L"AcDbDynamicBlockGUID", newGuid());
  if (KaDbBlockRedefinitionCallback pCallback = s_BlockRedefinitionCallback)
    pCallback(pBlock);
}

// The named-block form: a new block of that name, or the redefinition of the one there.
KaDbObjectId insertAsBlock(KaDbDatabase* pDest, const KaString& blockName, const KaDbObjectId& sourceBlockId,
                           KaDbObjectIdArray& erased)
{
  KaDbDatabase* pSource = sourceBlockId.database();
  KaDbBlockTablePtr pSourceTable = KaDbBlockTable::cast(pSource->getBlockTableId().safeOpenObject(KaDb::kForRead).get());
  KaDbBlockTableRecordPtr pSourceBlock = openBlock(sourceBlockId, KaDb::kForRead);
  if (pSourceTable->has(blockName) && pSourceBlock->getName() != blockName)
    throw KaError(eSelfReference, KaString().format(L"the inserted drawing defines a block \"%ls\" itself", blockName.c_str()));
  const bool fromModelSpace = sourceBlockId == pSource->getModelSpaceId();
  KaDbBlockTableRecordPtr pNew = KaDbBlockTableRecord::createObject();
  pNew->setName(blockName);
  if (!fromModelSpace)
    pNew->setOrigin(pSourceBlock->origin());
  pNew->setBlockInsertUnits(pSourceBlock->blockInsertUnits());
  pNew->setBlockScaling(pSourceBlock->blockScaling());
  KaDbBlockTablePtr pDestTable = KaDbBlockTable::cast(pDest->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
  const KaDbObjectId existing = pDestTable->getAt(blockName);
  KaDbObjectId result;
  if (!existing.isNull())
  {
    // A redefinition: the inserts of the old block go on to the new content under the same id.
    KaDbBlockTableRecordPtr pOld = openBlock(existing, KaDb::kForWrite);
    KaDbBlockTableRecordImpl::translateReferences(pOld.get(), pSourceBlock.get());
    KaDbObjectIdArray inserts;
    pOld->getBlockReferenceIds(inserts, true);
    pOld->handOverTo(pNew.get(), false, false);
    KaDbBlockTableRecordImpl* pNewImpl = KaDbBlockTableRecordImpl::getImpl(pNew.get());
    for (unsigned i = 0; i < inserts.length(); ++i)
      pNewImpl->addReferenceId(inserts[i]);
    result = existing;
  }
  else
    result = pDestTable->add(pNew.get());
  pDestTable.release();
  KaGeMatrix3d xform;
  const KaGePoint3d base = pSource->getINSBASE();
  if (fromModelSpace && !base.isEqualTo(KaGePoint3d::kOrigin))
    xform.setToTranslation(KaGePoint3d::kOrigin - base);
  KaSmartPtr<KaDbIdMapping> pMapping = insertCore(pNew.get(), pSourceBlock.get(), xform, true, erased);
  markDynamicBlock(pDest, pNew.get(), blockName, result);
  if (!existing.isNull())
    KaDbBlockTableRecordImpl::translateReferences(pNew.get(), *pMapping);
  return result;
}

template <class Body>
auto insertInTransaction(KaDbDatabase* pDest, KaDbInsertEvent& guard, Body body)
{
  try
  {
    KaDbObjectIdArray erased;
    auto result = body(erased);
    pDest->endTransaction();
    KaDbClone::eraseForGood(erased, pDest);
    guard.finalize();
    return result;
  }
  catch (...)
  {
    pDest->abortTransaction();
    throw;
  }
}
} // namespace

KaDbObjectId insert(KaDbDatabase* pDest, const KaString& blockName, KaDbObjectId sourceBlockId, bool)
{
  if (!pDest || sourceBlockId.isNull() || !sourceBlockId.database())
    throw KaError(eNoDatabase);
  KaDbObjectIdArray erased;
  const KaDbObjectId result = insertAsBlock(pDest, blockName, sourceBlockId, erased);
  KaDbClone::eraseForGood(erased, pDest);
  return result;
}

KaSmartPtr<KaDbIdMapping> insert(KaSmartPtr<KaDbBlockTableRecord> pDestBlock, KaSmartPtr<KaDbBlockTableRecord> pSourceBlock,
                                 bool, KaGeMatrix3d xform, bool newBlock)
{
  if (pDestBlock.isNull() || pSourceBlock.isNull() || !pDestBlock->database() || !pSourceBlock->database())
    throw KaError(eNoDatabase);
  KaDbObjectIdArray erased;
  KaSmartPtr<KaDbIdMapping> pMapping = insertCore(pDestBlock.get(), pSourceBlock.get(), xform, newBlock, erased);
  KaDbClone::eraseForGood(erased, pDestBlock->database());
  return pMapping;
}

void setBlockRedefinitionCallback(KaDbBlockRedefinitionCallback pCallback)
{
  s_BlockRedefinitionCallback = pCallback;
}

KaDbBlockRedefinitionCallback blockRedefinitionCallback()
{
  return s_BlockRedefinitionCallback;
}

KaDbObjectId KaDbDatabase::insert(const KaString& blockName, KaDbDatabase* pSource, bool)
{
  if (!pSource)
    throw KaError(eNoDatabase);
  startTransaction();
  KaDbInsertEvent guard(this, blockName, pSource);
  return insertInTransaction(this, guard, [&](KaDbObjectIdArray& erased) {
    return insertAsBlock(this, blockName, pSource->getModelSpaceId(), erased);
  });
}

KaDbObjectId KaDbDatabase::insert(const KaString& sourceBlockName, const KaString& blockName, KaDbDatabase* pSource,
                                  bool)
{
  if (!pSource)
    throw KaError(eNoDatabase);
  KaDbBlockTablePtr pSourceTable = KaDbBlockTable::cast(pSource->getBlockTableId().safeOpenObject(KaDb::kForRead).get());
  const KaDbObjectId sourceBlock = pSourceTable.isNull() ? KaDbObjectId() : pSourceTable->getAt(sourceBlockName);
  if (sourceBlock.isNull())
    throw KaError(eInvalidBlockName, sourceBlockName);
  pSourceTable.release();
  startTransaction();
  KaDbInsertEvent guard(this, blockName, pSource);
  return insertInTransaction(this, guard, [&](KaDbObjectIdArray& erased) {
    return insertAsBlock(this, blockName, sourceBlock, erased);
  });
}

void KaDbDatabase::insert(const KaGeMatrix3d& xform, KaDbDatabase* pSource, bool)
{
  if (!pSource)
    throw KaError(eNoDatabase);
  startTransaction();
  KaDbInsertEvent guard(this, xform, pSource);
  insertInTransaction(this, guard, [&](KaDbObjectIdArray& erased) {
    KaDbObjectId targetId = getModelSpaceId();
    if (!getTILEMODE())
    {
      const KaDbObjectId layoutId = findLayoutNamed(findActiveLayout(true));
      KaDbLayoutPtr pLayout = layoutId.isNull() ? KaDbLayoutPtr() : KaDbLayout::cast(layoutId.openObject(KaDb::kForRead).get());
      const KaDbObjectId active = pLayout.isNull() ? KaDbObjectId() : pLayout->activeViewportId();
      KaDbViewportPtr pActive = active.isNull() ? KaDbViewportPtr() : KaDbViewport::cast(active.openObject(KaDb::kForRead).get());
      if (!pActive.isNull() && pActive->number() == 1)
        targetId = getPaperSpaceId();
    }
    KaDbBlockTableRecordPtr pTarget = openBlock(targetId, KaDb::kForWrite);
    KaDbBlockTableRecordPtr pSourceBlock = openBlock(pSource->getModelSpaceId(), KaDb::kForRead);
    const KaGeMatrix3d used = isScaledOrtho(xform) ? xform : KaGeMatrix3d::kIdentity;
    insertCore(pTarget.get(), pSourceBlock.get(), used, false, erased);
    return 0;
  });
}
