// The filed form of the common part of every entity: DWG (file and flat forms) and DXF (R13 on and R12).
#include "KaDbEntity.h"

#include "KaDbAuditInfo.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbClassDescription.h"
#include "KaDbColorNameDxfLoadResolver.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDescribedFiling.h"
#include "KaDbEntityDxfWarning.h"
#include "KaDbEntityLinetypeDxfLoadResolver.h"
#include "KaDbEntityPaperSpaceScope.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbDxfLoader.h"
#include "KaDbEntityImpl.h"
#include "KaBitBinaryData.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbLoadWorkerScope.h"
#include "KaDbMissingLayerDxfLoadResolver.h"
#include "KaDbObjectNames.h"
#include "KaDbStub.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaDbUtils.h"
#include "KaDwgReadVia.h"
#include "KaDwgStream.h"

#include <algorithm>
#include <cstdlib>

namespace
{
using Impl = KaDbEntityImpl;

Impl* impl(const KaDbEntity* p)
{
  return KaDbEntityImpl::getImpl(p);
}

KaDbObjectId standardId(KaDbDatabase* pDb, KaDbObjectId (KaDbDatabase::*get)())
{
  return kadbStandardIdOrNull(pDb, get);
}

KaDbObjectId ownerOf(const KaDbEntity* pEntity)
{
  KaDbStub* pStub = pEntity->objectId();
  return pStub ? KaDbObjectId(pStub->owner()) : KaDbObjectId();
}

void setOwner(KaDbEntity* pEntity, const KaDbObjectId& owner)
{
  if (KaDbStub* pStub = pEntity->objectId())
    pStub->setOwner(owner);
}

// ---- DWG, file form ----

// The object part after the owner: reactors, extension dictionary, and from 2013 the data-store flag.
void dwgOutRefs(const KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  const KaDbObjectIdArray reactors = pEntity->getPersistentReactors();
  KaInt32 n = 0;
  for (const KaDbObjectId& id : reactors)
    if (!id.isErased())
    {
      pFiler->wrSoftPointerId(id);
      ++n;
    }
  pFiler->wrInt32(n);
  const KaDbObjectId xdict = pEntity->extensionDictionary();
  const int ver = pFiler->dwgVersion();
  if (ver <= KaDb::kDHL_2000)
    pFiler->wrHardOwnershipId(xdict);
  else
  {
    pFiler->wrBool(xdict.isNull());
    if (!xdict.isNull())
      pFiler->wrHardOwnershipId(xdict);
  }
  if (ver > 29)
    pFiler->wrBool(KaDbObjectImpl::getImpl(pEntity)->isFlagSet(kObjHasDsData));
}

template <class Filer>
void dwgInRefs(KaDbEntity* pEntity, Filer* pFiler)
{
  KaDbObjectImpl* p = KaDbObjectImpl::getImpl(pEntity);
  const KaInt32 count = pFiler->rdInt32();
  if (count < 0)
    throw KaError(eInvalidInput);
  p->clearPersistentReactors();
  for (KaInt32 i = 0; i < count; ++i)
  {
    const KaDbObjectId id = pFiler->rdSoftPointerId();
    if (!id.isNull() && !p->persistentReactors().contains(id))
      p->persistentReactorsToWrite().append(id);
  }
  bool readId = true;
  if (pFiler->dwgVersion() > KaDb::kDHL_2000)
    readId = !pFiler->rdBool();
  if (readId)
  {
    const KaDbObjectId xdict = pFiler->rdHardOwnershipId();
    p->setXDictionaryStub(p->m_id.isNull() ? nullptr : static_cast<KaDbStub*>(xdict));
  }
  if (pFiler->dwgVersion() > 29)
    p->setFlag(kObjHasDsData, pFiler->rdBool());
}

// Two booleans: (false, false) 0, (false, true) 1, (true, false) 2, (true, true) 3 with an id.
void wrSelector(KaDbDwgFiler* pFiler, int selector, const KaDbObjectId& id)
{
  pFiler->wrBool((selector & 2) != 0);
  pFiler->wrBool((selector & 1) != 0);
  if (selector == 3)
    pFiler->wrHardPointerId(id);
}

template <class Filer>
int rdSelector(Filer* pFiler)
{
  int selector = pFiler->rdBool() ? 2 : 0;
  selector |= pFiler->rdBool() ? 1 : 0;
  return selector;
}

void reportBadReference(KaDbEntity* pEntity, KaDbDwgFiler* pFiler, const KaDbObjectId& id, unsigned valueMessage,
                        unsigned fixMessage, const wchar_t* fixName, KaResult code)
{
  // A load worker judges a reference before the objects ahead of it are placed, and must not reach the
  // host or the audit from its thread: the entity is read again on the loading thread, which judges it.
  if (KaDbLoadWorkerScope::refuse())
    return;
  KaDbDatabase* pDb = pEntity->database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  if (KaDbAuditInfo* pAudit = pFiler->getAuditInfo())
  {
    pAudit->printError(pEntity, pHost ? pHost->formatMessage(valueMessage, kaDbGetObjectIdName(id).c_str()) : KaString(),
                       pHost ? pHost->formatMessage(563) : KaString(),
                       pHost ? pHost->formatMessage(fixMessage, fixName) : KaString());
    pAudit->errorsFound(1);
    pAudit->errorsFixed(1);
  }
  else if (pHost)
    pHost->warning(code, pEntity->objectId());
}

void dwgOutFileForm(const KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  Impl* p = impl(pEntity);
  KaDbDatabase* pDb = pEntity->database();
  const int ver = pFiler->dwgVersion();
  const KaDbObjectId owner = ownerOf(pEntity);
  const KaDbObjectId model = pDb ? standardId(pDb, &KaDbDatabase::getModelSpaceId) : KaDbObjectId();
  const KaDbObjectId paper = pDb ? KaDbDatabaseFiling(pDb).lastSavedPaperSpaceId() : KaDbObjectId();
  if (!owner.isNull() && owner == model)
  {
    pFiler->wrBool(true);
    pFiler->wrBool(false);
    dwgOutRefs(pEntity, pFiler);
  }
  else if (!owner.isNull() && owner == paper && !KaDbDatabaseFiling(pDb).isIncrementalSave())
  {
    pFiler->wrBool(false);
    pFiler->wrBool(true);
    dwgOutRefs(pEntity, pFiler);
  }
  else
  {
    pFiler->wrBool(false);
    pFiler->wrBool(false);
    pEntity->KaDbObject::dwgOutFields(pFiler);
  }
  if (ver <= KaDb::kDHL_R14)
  {
    pFiler->wrHardPointerId(p->layerId());
    const bool byLayer = p->hasLinetypeByLayer();
    pFiler->wrBool(byLayer);
    if (!byLayer)
      pFiler->wrHardPointerId(p->linetypeId());
  }
  if (ver <= KaDb::kDHL_2000)
  {
    if (!pEntity->objectId().isNull())
    {
      const KaEntityStub::Owner pLinks = p->detachEntityStub();
      KaDbObjectId previous;
      KaDbObjectId next;
      KaDbEntityImpl::linksOf(pLinks.get(), pEntity->objectId(), previous, next);
      const KaUInt64 own = static_cast<KaUInt64>(pEntity->getDbHandle());
      const bool adjacent = !previous.isNull() && !next.isNull() &&
                            static_cast<KaUInt64>(previous.getHandle()) + 1 == own &&
                            static_cast<KaUInt64>(next.getHandle()) == own + 1;
      pFiler->wrBool(adjacent);
      if (!adjacent)
      {
        pFiler->wrSoftPointerId(previous);
        pFiler->wrSoftPointerId(next);
      }
    }
    else
    {
      pFiler->wrInt32(0);
      pFiler->wrInt32(0);
    }
  }
  const KaInt16 index = p->m_color.colorIndex();
  if (ver < 24)
    pFiler->wrInt16(index);
  else
  {
    KaUInt16 word = static_cast<KaUInt16>(index) & 0x1FF;
    if (p->transparency().method() != KaCmTransparency::kByLayer)
      word |= 0x2000;
    const bool liveColorObject = !p->colorObjectId().isNull() && !p->colorObjectId().isErased();
    const KaUInt8 method = p->m_color.colorMethod();
    if (liveColorObject)
      word |= 0xC000;
    else if (method == KaCmEntityColor::kByColor || method == KaCmEntityColor::kByPen)
      word |= 0x8000;
    pFiler->wrInt16(static_cast<KaInt16>(word));
    if (word & 0x8000)
    {
      if (word & 0x4000)
        pFiler->wrHardPointerId(p->colorObjectId());
      else
        pFiler->wrInt32(static_cast<KaInt32>(p->m_color.color()));
    }
    if (word & 0x2000)
      pFiler->wrInt32(static_cast<KaInt32>(p->transparency().serializeOut()));
  }
  pFiler->wrDouble(p->linetypeScale());
  if (ver <= KaDb::kDHL_R14)
  {
    pFiler->wrInt16(p->isInvisible() ? 1 : 0);
    return;
  }
  pFiler->wrHardPointerId(p->layerId());
  const int linetype = p->hasLinetypeByLayer() ? 0 : p->hasLinetypeByBlock() ? 1 : p->hasLinetypeContinuous() ? 2 : 3;
  wrSelector(pFiler, linetype, p->linetypeId());
  // The files give the plot style's flags before the material's, and the material's id before the
  // plot style's.
  const int type = p->plotStyleNameType();
  pFiler->wrBool((type & 1) != 0);
  pFiler->wrBool((type & 2) != 0);
  if (ver > KaDb::kDHL_2004)
  {
    const int material = p->hasByLayerMaterial() ? 0 : p->hasByBlockMaterial() ? 1 : p->hasGlobalMaterial() ? 2 : 3;
    wrSelector(pFiler, material, p->storedMaterialId());
    pFiler->wrUInt8(p->shadowsFlags());
  }
  if (type == 3)
    pFiler->wrHardPointerId(p->storedPlotStyleId());
  if (ver > KaDb::kDHL_2007)
    for (int i = 0; i < 3; ++i)
    {
      const KaDbObjectId& id = p->visualStyleId(i);
      pFiler->wrBool(!id.isNull());
      if (!id.isNull())
        pFiler->wrHardPointerId(id);
    }
  pFiler->wrInt16(p->isInvisible() ? 1 : 0);
  pFiler->wrInt8(p->m_lineWeightIndex);
}

// A worker's scope knows the load's stubs: the drawing's lock, taken by every worker in turn, is spared.
KaDbObjectId neighbourId(KaDbDatabase* pDb, KaUInt64 handle)
{
  if (KaDbStub* pStub = KaDbLoadWorkerScope::stubOf(handle))
    return KaDbObjectId(pStub);
  return pDb->getKaDbObjectId(KaDbHandle(handle), false, 0);
}

// Filer: the filer, or the bit stream it is (its values read without a virtual call each).
template <class Filer>
KaResult dwgInFileForm(KaDbEntity* pEntity, Filer* pFiler)
{
  Impl* p = impl(pEntity);
  KaDbDatabase* pDb = pFiler->database();
  if (!pDb)
    pDb = pEntity->database();
  const bool resident = !pEntity->objectId().isNull();
  const int ver = pFiler->dwgVersion();
  p->setAllPropertiesSetFromFile();
  int mode = pFiler->rdBool() ? 1 : 0;
  mode |= pFiler->rdBool() ? 2 : 0;
  if (mode == 1)
  {
    if (resident && pDb)
      setOwner(pEntity, standardId(pDb, &KaDbDatabase::getModelSpaceId));
    dwgInRefs(pEntity, pFiler);
  }
  else if (mode != 0)
  {
    if (resident && pDb)
      setOwner(pEntity, KaDbDatabaseFiling(pDb).lastSavedPaperSpaceId());
    dwgInRefs(pEntity, pFiler);
  }
  else
  {
    const KaResult res = pEntity->KaDbObject::dwgInFields(pFiler);
    if (res != eOk)
      return res;
  }
  KaDbObjectId layer;
  KaDbObjectId linetype;
  if (ver <= KaDb::kDHL_R14)
  {
    layer = pFiler->rdHardPointerId();
    linetype = pFiler->rdBool() ? standardId(pDb, &KaDbDatabase::getLinetypeByLayerId) : pFiler->rdHardPointerId();
  }
  if (ver <= KaDb::kDHL_2000)
  {
    if (resident)
    {
      KaDbObjectId previous;
      KaDbObjectId next;
      bool adjacent = false;
      if (pFiler->rdBool())
      {
        const KaUInt64 own = static_cast<KaUInt64>(pEntity->getDbHandle());
        if (pDb)
        {
          previous = neighbourId(pDb, own - 1);
          next = neighbourId(pDb, own + 1);
          // A damaged file's link to a handle it lacks stays null in a record of its own.
          adjacent = !previous.isNull() && !next.isNull() && pDb == pEntity->objectId().originalDatabase();
        }
      }
      else
      {
        previous = pFiler->rdSoftPointerId();
        next = pFiler->rdSoftPointerId();
      }
      if (adjacent)
        p->attachAdjacentLinks();
      else
        p->attachEntityStub(previous, next);
      if (!next.isNull())
        pFiler->addReference(next, KaDb::kSoftOwnershipRef);
    }
    else
    {
      pFiler->rdInt32();
      pFiler->rdInt32();
    }
  }
  const KaInt16 word = pFiler->rdInt16();
  KaInt16 index = ver < 24 ? word : static_cast<KaInt16>(word & 0x1FF);
  fixColorIndex(index, pFiler, pEntity);
  p->m_color.setColorIndex(index);
  p->setColorObjectId(KaDbObjectId());
  if (ver >= 24)
  {
    const KaUInt16 bits = static_cast<KaUInt16>(word);
    if (bits & 0x8000)
    {
      if (bits & 0x4000)
        p->setColorObjectId(pFiler->rdHardPointerId());
      else
        p->m_color.setColor(static_cast<KaUInt32>(pFiler->rdInt32()));
    }
    if (bits & 0x2000)
      p->storeTransparencyBits(static_cast<KaUInt32>(pFiler->rdInt32()));
  }
  p->storeLinetypeScale(pFiler->rdDouble());
  if (ver <= KaDb::kDHL_R14)
    p->setInvisible((pFiler->rdInt16() & 1) != 0);
  else
  {
    layer = pFiler->rdHardPointerId();
    switch (rdSelector(pFiler))
    {
    case 0:
      linetype = standardId(pDb, &KaDbDatabase::getLinetypeByLayerId);
      break;
    case 1:
      linetype = standardId(pDb, &KaDbDatabase::getLinetypeByBlockId);
      break;
    case 2:
      linetype = standardId(pDb, &KaDbDatabase::getLinetypeContinuousId);
      break;
    default:
      linetype = pFiler->rdHardPointerId();
    }
    int type = pFiler->rdBool() ? 1 : 0;
    type |= pFiler->rdBool() ? 2 : 0;
    if (ver > KaDb::kDHL_2004)
    {
      const int material = rdSelector(pFiler);
      p->setMaterialId(material == 3 ? pFiler->rdHardPointerId() : KaDbObjectId());
      p->setMaterialFlags(static_cast<KaUInt8>(material));
      p->setShadowsFlags(static_cast<KaUInt8>(pFiler->rdInt8()));
    }
    p->setPlotStyleId(type == 3 ? pFiler->rdHardPointerId() : KaDbObjectId());
    p->m_plotStyleNameType = static_cast<KaInt8>(type);
    if (ver > KaDb::kDHL_2007)
      for (int i = 0; i < 3; ++i)
        p->setVisualStyleId(i, pFiler->rdBool() ? pFiler->rdHardPointerId() : KaDbObjectId());
    p->setInvisible((pFiler->rdInt16() & 1) != 0);
    p->m_lineWeightIndex = pFiler->rdInt8();
  }
  if (layer.isValid())
    p->setLayer(layer);
  else if (resident)
    reportBadReference(pEntity, pFiler, layer, 598, 573, L"0", KaResult(167));
  if (linetype.isValid() && !linetype.isErased())
    p->setLinetype(linetype);
  else
  {
    if (resident)
      reportBadReference(pEntity, pFiler, linetype, 599, 574, L"ByLayer", KaResult(156));
    p->setLinetype(standardId(pDb, &KaDbDatabase::getLinetypeByLayerId));
  }
  return eOk;
}

// ---- DWG, flat form of every other filer ----

void dwgOutFlatForm(const KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  Impl* p = impl(pEntity);
  pEntity->KaDbObject::dwgOutFields(pFiler);
  pFiler->wrHardPointerId(p->colorObjectId());
  pFiler->wrInt32(static_cast<KaInt32>(p->m_color.color()));
  pFiler->wrInt32(static_cast<KaInt32>(p->transparency().serializeOut()));
  pFiler->wrDouble(p->linetypeScale());
  pFiler->wrHardPointerId(p->m_layerId);
  pFiler->wrHardPointerId(p->storedLinetypeId());
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_plotStyleNameType));
  pFiler->wrHardPointerId(p->storedPlotStyleId());
  for (int i = 0; i < 3; ++i)
    pFiler->wrHardPointerId(p->visualStyleId(i));
  pFiler->wrHardPointerId(p->storedMaterialId());
  pFiler->wrInt16(static_cast<KaInt16>(p->m_entityFlags & Impl::kPersistentFlags));
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_lineWeightIndex));
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_propertiesSet & ~Impl::kPaperSpaceAsRead));
  const KaDb::FilerType type = pFiler->filerType();
  if (type == KaDb::kPageFiler)
  {
    KaDbObjectId previous;
    KaDbObjectId next;
    p->entityLinks(previous, next);
    pFiler->wrSoftPointerId(previous);
    pFiler->wrSoftPointerId(next);
  }
  if (type != KaDb::kIdXlateFiler && type != KaDb::kIdFiler && type != KaDb::kPurgeFiler)
  {
    const KaBinaryData& graphics = p->grData();
    pFiler->wrInt32(static_cast<KaInt32>(graphics.size()));
    if (!graphics.empty())
      pFiler->wrBytes(graphics.getPtr(), static_cast<KaUInt32>(graphics.size()));
  }
  const KaDbObjectContextDataManager* pManager = p->contextDataManager();
  pFiler->wrBool(pManager != nullptr);
  if (pManager)
    pManager->dwgOutFields(pFiler);
}

KaResult dwgInFlatForm(KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  Impl* p = impl(pEntity);
  const KaResult res = pEntity->KaDbObject::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  p->setColorObjectId(pFiler->rdHardPointerId());
  p->m_color.setColor(static_cast<KaUInt32>(pFiler->rdInt32()));
  p->storeTransparencyBits(static_cast<KaUInt32>(pFiler->rdInt32()));
  p->storeLinetypeScale(pFiler->rdDouble());
  p->m_layerId = pFiler->rdHardPointerId();
  p->setLinetype(pFiler->rdHardPointerId());
  p->m_plotStyleNameType = static_cast<KaInt8>(pFiler->rdUInt8());
  p->setPlotStyleId(pFiler->rdHardPointerId());
  for (int i = 0; i < 3; ++i)
    p->setVisualStyle(pFiler->rdHardPointerId(), i);
  p->setMaterialId(pFiler->rdHardPointerId());
  p->m_entityFlags = static_cast<KaUInt8>(pFiler->rdInt16() & 0xFF) & Impl::kPersistentFlags;
  p->m_lineWeightIndex = static_cast<KaInt8>(pFiler->rdUInt8());
  p->m_propertiesSet = static_cast<KaUInt8>((pFiler->rdUInt8() & ~Impl::kPaperSpaceAsRead) | (p->m_propertiesSet & Impl::kPaperSpaceAsRead));
  const KaDb::FilerType type = pFiler->filerType();
  if (type == KaDb::kPageFiler)
  {
    const KaDbObjectId previous = pFiler->rdSoftPointerId();
    const KaDbObjectId next = pFiler->rdSoftPointerId();
    if (!previous.isNull() || !next.isNull())
      p->attachEntityStub(previous, next);
  }
  if (type != KaDb::kIdXlateFiler && type != KaDb::kIdFiler && type != KaDb::kPurgeFiler)
  {
    const KaInt32 size = pFiler->rdInt32();
    if (size < 0)
      throw KaError(eInvalidInput);
    if (size > 0)
    {
      if (KaUInt8* pBuffer = p->getGrDataBuffer(static_cast<KaUInt32>(size)))
        pFiler->rdBytes(pBuffer, static_cast<KaUInt32>(size));
      else
      {
        KaBinaryData dropped;
        dropped.resize(static_cast<unsigned>(size));
        pFiler->rdBytes(dropped.asArrayPtr(), static_cast<KaUInt32>(size));
      }
    }
  }
  if (pFiler->rdBool())
  {
    // The data follows whether or not this entity had a manager: it gets one to read them into.
    if (!p->contextDataManager())
      p->createContextDataManager();
    if (const KaResult res = p->contextDataManager()->dwgInFields(pEntity, pFiler); res != eOk)
      return res;
  }
  return eOk;
}

KaResult dwgInCommon(KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() != KaDb::kFileFiler)
    return dwgInFlatForm(pEntity, pFiler);
  return kaDwgReadVia(pFiler, [pEntity](auto* pIn) { return dwgInFileForm(pEntity, pIn); });
}

void dwgOutCommon(const KaDbEntity* pEntity, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    dwgOutFileForm(pEntity, pFiler);
  else
    dwgOutFlatForm(pEntity, pFiler);
}

// ---- DXF ----

// The standard names as the version spells them: capitals up to R14.
KaString linetypeNameFor(Impl* p, int version)
{
  if (version <= KaDb::kDHL_R14 && (p->hasLinetypeContinuous() || p->hasLinetypeByBlock()))
    return p->hasLinetypeContinuous() ? KaString(L"CONTINUOUS") : KaString(L"BYBLOCK");
  return p->linetypeName();
}

// pScope: the writer's scope for the entity's drawing, or null.
bool inPaperSpace(const KaDbEntity* pEntity, KaDbDatabase* pDb, const KaDbEntityPaperSpaceScope* pScope)
{
  KaDbObjectId paper;
  KaDbObjectId model;
  if (pScope)
  {
    paper = pScope->paperSpaceId();
    model = pScope->modelSpaceId();
  }
  else if (pDb)
    paper = standardId(pDb, &KaDbDatabase::getPaperSpaceId);
  KaDbObjectId block;
  if (!paper.isNull())
  {
    // Owned straight by a layout's block: that is the entity's block, no walk up the owners.
    // The same stubs first: the comparison across stubs costs a look at both databases.
    const KaDbObjectId owner = pEntity->ownerId();
    const KaDbStub* pOwner = owner;
    if (pOwner && pOwner == static_cast<const KaDbStub*>(paper))
      return true;
    // Owned by the model space (most entities): whether that is the paper space the scope knows, without a
    // comparison of the two ids for each entity (the model space is known only through a scope).
    if (pOwner && pOwner == static_cast<const KaDbStub*>(model))
      return pScope && pScope->spacesAreOne();
    block = !owner.isNull() && (owner == paper || owner == model) ? owner : pEntity->blockId();
  }
  // Until the drawing's block records are built, group 67 as read says it.
  if (block.isNull())
    return impl(pEntity)->paperSpaceAsRead();
  return block == paper;
}

bool inPaperSpace(const KaDbEntity* pEntity)
{
  KaDbDatabase* pDb = pEntity->database();
  return inPaperSpace(pEntity, pDb, KaDbEntityPaperSpaceScope::of(pDb));
}

// Whether the entity's linetype is ByLayer; an id the write found ByLayer before is not looked up again.
bool linetypeIsByLayer(Impl* p, KaDbEntityPaperSpaceScope* pScope)
{
  const KaDbObjectId& id = p->storedLinetypeId();
  if (id.isNull())
    return true;
  if (pScope && pScope->isKnownByLayerLinetype(id))
    return true;
  const bool byLayer = p->hasLinetypeByLayer();
  if (byLayer && pScope)
    pScope->keepByLayerLinetype(id);
  return byLayer;
}

// A bag of groups names the layout whose block holds the entity, the model included; 67 says whether that is
// a paper layout.
void bagSpace(const KaDbEntity* pEntity, KaDbDatabase* pDb, KaDbDxfFiler* pFiler)
{
  const KaDbObjectId blockId = pEntity->blockId();
  const KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(blockId.isNull() ? nullptr : blockId.openObject(KaDb::kForRead).get());
  const KaDbObjectId layoutId = pBlock.isNull() ? KaDbObjectId() : pBlock->getLayoutId();
  const KaDbLayoutPtr pLayout =
      KaDbLayout::cast(layoutId.isNull() ? nullptr : layoutId.openObject(KaDb::kForRead).get());
  if (pLayout.isNull())
  {
    pFiler->wrInt16(67, 0);
    return;
  }
  pFiler->wrInt16(67, pDb && blockId == pDb->getModelSpaceId() ? 0 : 1);
  pFiler->wrName(410, pLayout->getLayoutName());
}

// A proxy writes its graphics among its own data.
bool writesOwnGraphics(const KaDbEntity* pEntity)
{
  return pEntity->isA() && pEntity->isA()->dxfName() == L"ACAD_PROXY_ENTITY";
}

// The graphics an entity came with (what a reader without its class draws), kept as the file had them
// where the version has groups for them (2000 on).
void dxfOutGraphics(const KaDbEntity* pEntity, const KaBinaryData& graphics, KaDbDxfFiler* pFiler, int ver)
{
  if (writesOwnGraphics(pEntity))
    return;
  const KaUInt32 size = static_cast<KaUInt32>(graphics.size());
  if (ver >= KaDb::kDHL_2010)
    pFiler->wrInt64(160, static_cast<KaInt64>(size));
  else
    pFiler->wrInt32(92, static_cast<KaInt32>(size));
  constexpr KaUInt32 kChunk = 127;
  for (KaUInt32 at = 0; at < size; at += kChunk)
    pFiler->wrBinaryChunk(310, graphics.getPtr() + at, std::min(kChunk, size - at));
}

// The common groups a DXF version from R13 on has none for, named where they say more than the default:
// once a file for each group, as the losses of a kind are.
void warnCommonLeftOut(const KaDbEntity* pEntity, Impl* p, KaDbDxfFiler* pFiler, int ver, KaDbDatabase* pDb)
{
  if (ver <= KaDb::kDHL_R12 || ver > KaDb::kDHL_2004 || !pDb || pFiler->filerType() != KaDb::kFileFiler)
    return;
  const auto name = [&](bool lost, int code, const wchar_t* what) {
    if (!lost || !KaDbEntityPaperSpaceScope::firstOfKind(pDb, KaString().format(L"entity group %d", code)))
      return;
    if (KaDbHostAppServices* pHost = pDb->appServices())
      pHost->warning(kaDbGetWarningName(pEntity->objectId()) +
                     KaString().format(L": group %d (%ls) left out, DXF ", code, what) +
                     KaDb::DwgVersionToStr(static_cast<KaDb::DwgVersion>(ver)) +
                     L" cannot hold it (named for the first entity that has it)");
  };
  name(ver <= KaDb::kDHL_2000 && !p->transparency().isByLayer(), 440, L"transparency");
  name(!p->hasByLayerMaterial(), 347, L"material");
  name(p->shadowsFlags() != 0, 284, L"shadows");
  name(ver <= KaDb::kDHL_R14 && p->m_lineWeightIndex != Impl::kByLayerLineWeightIndex, 370, L"lineweight");
  name(ver <= KaDb::kDHL_R14 && !p->grData().empty() && !writesOwnGraphics(pEntity), 310, L"graphics");
}

void dxfOutCommon(const KaDbEntity* pEntity, KaDbDxfFiler* pFiler)
{
  Impl* p = static_cast<Impl*>(KaDbObjectImpl::getImpl(pEntity)); // impl() without its call, for every entity
  const int ver = pFiler->dwgVersion();
  const bool all = pFiler->includesDefaultValues();
  KaDbDatabase* pDb = pEntity->database();
  KaDbEntityPaperSpaceScope* pScope = KaDbEntityPaperSpaceScope::of(pDb);
  // Owned by the scope's model space (most entities): inPaperSpace's answer without its calls.
  const KaDbStub* pStub = p->m_id;
  const KaDbStub* pOwner = pStub ? pStub->owner() : nullptr;
  const bool inModelSpace = pScope && pOwner && !pScope->paperSpaceId().isNull() &&
                            pOwner == static_cast<const KaDbStub*>(pScope->modelSpaceId());
  if (pFiler->filerType() == KaDb::kBagFiler)
    bagSpace(pEntity, pDb, pFiler);
  else if (inModelSpace ? pScope->spacesAreOne() : inPaperSpace(pEntity, pDb, pScope))
    pFiler->wrInt16(67, 1);
  const KaDbObjectId layer = p->layerId();
  if (p->m_layerId.isNull() && !p->carriedLayerName().isEmpty())
    pFiler->wrName(8, p->carriedLayerName());
  else if (const KaString* pName = KaDbEntityPaperSpaceScope::residentRecordName(pScope, layer))
    pFiler->wrName(8, *pName); // read in place where the record allows it: no copy per entity
  else if (!layer.isNull() && !layer.isErased())
    pFiler->wrName(8, KaDbSymUtil::getSymbolName(layer));
  if (p->storedLinetypeId().isNull() && !p->carriedLinetypeName().isEmpty())
    pFiler->wrName(6, p->carriedLinetypeName());
  else if (!linetypeIsByLayer(p, pScope))
    pFiler->wrName(6, linetypeNameFor(p, ver));
  if (ver > KaDb::kDHL_2004 && (all || !p->hasByLayerMaterial()))
    pFiler->wrObjectId(347, p->materialId());
  // Most entities take their layer's colour: nothing to write, no colour to build.
  const KaUInt32 rgbm = p->m_color.color();
  if (all || !p->colorObjectId().isNull() || KaCmEntityColor::colorMethod(&rgbm) != KaCmEntityColor::kByLayer)
  {
    KaCmColor color = pEntity->color();
    if (color.colorMethod() > KaCmEntityColor::kByColor && color.colorIndex() == KaCmEntityColor::kACInone)
      color.setColorIndex(KaCmEntityColor::kACIbyLayer);
    if (all || color.colorMethod() != KaCmEntityColor::kByLayer)
      color.dxfOut(pFiler, 0);
  }
  if (ver > KaDb::kDHL_2000 && !p->transparency().isByLayer())
    pFiler->wrInt32(440, static_cast<KaInt32>(p->transparency().serializeOut()));
  warnCommonLeftOut(pEntity, p, pFiler, ver, pDb);
  if (p->isInvisible())
    pFiler->wrInt16(60, 1);
  // wrDoubleOpt's test, the filer's answer known already.
  if (const double scale = p->linetypeScale(); !(scale == 1.0) || all)
    pFiler->wrDouble(48, scale);
  if (ver > KaDb::kDHL_R14)
  {
    if (all || p->m_lineWeightIndex != Impl::kByLayerLineWeightIndex)
      pFiler->wrInt16(370, static_cast<KaInt16>(KaDbUtils::lineWeightByIndex(p->m_lineWeightIndex)));
    const int type = p->plotStyleNameType();
    if (type == KaDb::kPlotStyleNameById)
      pFiler->wrObjectId(390, p->storedPlotStyleId());
    else if (type != KaDb::kPlotStyleNameByLayer)
      pFiler->wrInt16(380, static_cast<KaInt16>(type));
    if (ver > KaDb::kDHL_2004 && (all || p->shadowsFlags() != 0))
      pFiler->wrUInt8(284, p->shadowsFlags());
  }
  // Last of the common part; a bag of groups stands for the object's data, not for what it looks like.
  if (ver >= KaDb::kDHL_2000 && pFiler->filerType() != KaDb::kBagFiler)
  {
    KaBitBinaryData made;
    const KaBinaryData& graphics = Impl::grDataToSave(pEntity, static_cast<KaDb::DwgVersion>(ver), made);
    if (!graphics.empty())
      dxfOutGraphics(pEntity, graphics, pFiler, ver);
  }
}
} // namespace

// The common part every entity files first. An entity class's description names Base = KaDbEntity and
// ImplBase = KaDbEntityImpl; the DWG form has its own order of owner, links and selectors, so it is
// one custom step, and the DXF groups are read by KaDbEntityImpl::dxfReadData.
template <>
struct KaDbClassDescription<KaDbEntity>
{
  using Base = KaDbObject;
  using Impl = KaDbEntityImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbEntity"), kaCustom<KaDbEntity>("common part", dwgInCommon, dwgOutCommon, nullptr, dxfOutCommon));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KaResult KaDbEntity::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return dwgInCommon(this, pFiler);
}

void KaDbEntity::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  dwgOutCommon(this, pFiler);
}

KaResult KaDbEntity::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbEntityImpl* p = impl(this);
  if (pFiler->filerType() == KaDb::kFileFiler)
    p->setAllPropertiesSetFromFile();
  // The entity level keeps its read state apart from the record (KaDbEntityImpl::setDxfReadState).
  p->setDxfReadState(KaDbDxfReadState{-1, this});
  struct Done
  {
    KaDbEntityImpl* p;
    ~Done() { p->setDxfReadState(KaDbDxfReadState()); }
  } done{p};
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  p->takeDxfGraphics();
  return res;
}

void KaDbEntity::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbEntity::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbEntityImpl* p = impl(this);
  p->setDxfReadState(KaDbDxfReadState{0, this});
  struct Done
  {
    KaDbEntityImpl* p;
    ~Done() { p->setDxfReadState(KaDbDxfReadState()); }
  } done{p};
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    const int code = pFiler->nextItem();
    if (code == 1001)
    {
      pFiler->pushBackItem();
      break;
    }
    p->dxfReadCommon(pFiler, code, nullptr);
  }
  return eOk;
}

void KaDbEntity::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbEntityImpl* p = impl(this);
  const int ver = pFiler->dwgVersion();
  if (ver > KaDb::kDHL_R10 && !objectId().isNull())
    pFiler->wrHandle(5, getDbHandle());
  if (inPaperSpace(this))
    pFiler->wrInt16(67, 1);
  const KaString layerName = p->m_layerId.isNull() && !p->carriedLayerName().isEmpty() ? p->carriedLayerName()
                                                                                        : p->layerName();
  pFiler->wrName(8, !layerName.isEmpty() ? layerName : KaDbSymUtil::layerZeroName());
  if (p->storedLinetypeId().isNull() && !p->carriedLinetypeName().isEmpty())
    pFiler->wrName(6, p->carriedLinetypeName());
  else if (!p->hasLinetypeByLayer())
    pFiler->wrName(6, linetypeNameFor(p, KaDb::kDHL_R12));
  if (p->m_color.colorMethod() != KaCmEntityColor::kByLayer)
    pFiler->wrInt16(62, p->m_color.colorIndex());
}

// ---- Reading the groups ----

int KaDbEntityImpl::dxfReadData(void* pFilerData, int code, void* pData)
{
  // The described reading of a class with the one marker and no fields: the marker starts our groups;
  // another marker, and any group before ours, go to the object level.
  if (code == 100)
  {
    // The marker as the class's reader read it (pData), or read here: for every entity, the file's bytes
    // compared as they are with the ASCII name.
    using namespace std::string_view_literals;
    if (const KaDbDxfFiler::Marker marker(static_cast<KaDbDxfFiler*>(pFilerData), pData); !marker.is("AcDbEntity"sv))
      return KaDbObjectImpl::dxfReadData(pFilerData, code, marker.handedDown());
    setDxfReadSection(0);
    return 0;
  }
  if (dxfReadState().section < 0)
    return KaDbObjectImpl::dxfReadData(pFilerData, code, pData);
  // Only a group 310 needs the side record.
  dxfReadCommon(static_cast<KaDbDxfFiler*>(pFilerData), code, code == 310 ? &extras().dxfGraphics : nullptr);
  return 0;
}

void KaDbEntityImpl::takeDxfGraphics()
{
  Extras* pExtras = extrasOrNull();
  if (!pExtras || pExtras->dxfGraphics.empty())
    return;
  KaBinaryData& collected = pExtras->dxfGraphics;
  const KaUInt32 size = static_cast<KaUInt32>(collected.size());
  if (KaUInt8* pBuffer = getGrDataBuffer(size))
    std::copy(collected.getPtr(), collected.getPtr() + size, pBuffer);
  collected.clear();
}

bool KaDbEntityImpl::dxfReadCommon(KaDbDxfFiler* pFiler, int code, KaBinaryData* pGraphics)
{
  KaDbDatabase* pDb = database();
  if (!pDb)
    pDb = pFiler->database();
  switch (code)
  {
  case 8:
  {
    // Read for most entities: a layer of the file's table read before is found by the name's bytes, no
    // string made (what readLayerName does when the drawing has no layer table yet).
    std::string_view bytes;
    KaDbDxfLoader* pLoader = nullptr;
    const bool asBytes = pDb && pFiler->currentText(bytes) && !bytes.empty() && pDb->getLayerTableId().isNull() &&
                         (pLoader = KaDbDxfLoader::of(pFiler)) && dxfReadState().pObject;
    KaDbObjectId read;
    const bool kept = asBytes && pLoader->recordReadAsBytes(KaDbDxfLoader::kLayersRead, bytes, read);
    if (!kept || read.isNull())
    {
      const KaString name = pFiler->rdString();
      if (!asBytes)
      {
        readLayerName(pFiler, name);
        return true;
      }
      if (!kept)
      {
        read = pLoader->recordRead(KaDbDxfLoader::kLayersRead, name);
        pLoader->keepRecordRead(KaDbDxfLoader::kLayersRead, bytes, read);
      }
      if (read.isNull())
      {
        // The table read has no such layer (looked up once above): readLayerName's way for a name the end
        // of the load resolves, without the lookup again.
        m_layerId = KaDbObjectId();
        setCarriedLayerName(KaString());
        KaDbMissingLayerDxfLoadResolver::add(static_cast<KaDbObject*>(dxfReadState().pObject), m_id, name, pFiler, true);
        return true;
      }
    }
    // A carried name lives in the side record: most entities have none to clear.
    if (extrasOrNull())
      setCarriedLayerName(KaString());
    m_layerId = read;
    return true;
  }
  case 6:
  {
    const KaString name = pFiler->rdString();
    // A load looks the name up once the file is read: the linetype table may take its records only then
    // (those of the file's table read before give it at once, as the end would).
    KaDbDxfLoader* pLoader = dxfReadState().pObject ? KaDbDxfLoader::of(pFiler) : nullptr;
    if (const KaDbObjectId read = pLoader ? pLoader->recordRead(KaDbDxfLoader::kLinetypesRead, name) : KaDbObjectId();
        !read.isNull())
    {
      setCarriedLinetypeName(KaString());
      m_linetypeId = read;
    }
    else if (pLoader)
      KaDbDxfLoader::addResolver(
          KaDbEntityLinetypeDxfLoadResolver::createObject(static_cast<KaDbObject*>(dxfReadState().pObject), name).get(), pFiler);
    else
      setLinetypeWithCheck(pFiler, name);
    return true;
  }
  case 39:
    setThickness(pFiler->rdDouble());
    return true;
  case 48:
    storeLinetypeScale(pFiler->rdDouble());
    return true;
  case 60:
    setInvisible(pFiler->rdInt16() != 0);
    return true;
  case 92: // the size of the graphics, which their groups 310 give
    pFiler->rdInt32();
    return true;
  case 160:
    pFiler->rdInt64();
    return true;
  case 62:
  case 420:
  case 430:
  {
    pFiler->pushBackItem();
    KaCmColor color;
    color.dxfIn(pFiler, 0);
    KaCmEntityColor value = color.entityColor();
    if (value.colorMethod() > KaCmEntityColor::kByColor && value.colorIndex() == KaCmEntityColor::kACInone)
      value.setColorIndex(KaCmEntityColor::kACIbyLayer);
    m_color = value;
    setColorObjectId(KaDbObjectId());
    if (!color.colorName().isEmpty())
      readColorName(pFiler, color.getDictionaryKey());
    return true;
  }
  case 67:
  {
    // Paper space by group 67, where the drawing's block records are known.
    const bool paper = pFiler->rdInt16() != 0;
    setPaperSpaceAsRead(paper);
    if (!m_id.isNull() && pDb)
    {
      KaDbStub* pStub = m_id;
      const KaDbObjectId model = standardId(pDb, &KaDbDatabase::getModelSpaceId);
      const KaDbObjectId paperId = standardId(pDb, &KaDbDatabase::getPaperSpaceId);
      const KaDbObjectId owner(pStub->owner());
      if (paper && !model.isNull() && owner == model && !paperId.isNull())
        pStub->setOwner(paperId);
      else if (!paper && !paperId.isNull() && owner == paperId && !model.isNull())
        pStub->setOwner(model);
    }
    return true;
  }
  case 284:
    setShadowsFlags(pFiler->rdUInt8());
    return true;
  case 310:
  {
    KaBinaryData chunk;
    pFiler->rdBinaryChunk(chunk);
    if (pGraphics)
      for (KaUInt8 byte : chunk)
        pGraphics->push_back(byte);
    return true;
  }
  case 347:
    setMaterial(pFiler->rdObjectId());
    return true;
  case 348:
    setVisualStyleId(0, pFiler->rdObjectId());
    return true;
  case 370:
  {
    // ByLayer has its own index (the table lists -1 twice).
    const KaInt16 weight = pFiler->rdInt16();
    int index = weight == KaDb::kLnWtByLayer ? kByLayerLineWeightIndex
                                             : KaDbUtils::lineWeightIndex(static_cast<KaDb::LineWeight>(weight));
    if (index < 0)
    {
      // No lineweight of the list: the nearest one (ByLayer for other negative values), named.
      index = kByLayerLineWeightIndex;
      if (weight > 0)
        for (int i = 0; i < 24; ++i)
          if (std::abs(KaDbUtils::lineWeightByIndex(static_cast<signed char>(i)) - weight) <
              std::abs(KaDbUtils::lineWeightByIndex(static_cast<signed char>(index)) - weight) || index == kByLayerLineWeightIndex)
            index = i;
      if (auto* pEntity = static_cast<KaDbObject*>(dxfReadState().pObject))
        KaDbEntityDxfWarning::warn(pEntity, pFiler,
                                     KaString().format(L"group 370 value %d is no lineweight, read as %d", weight,
                                                       static_cast<int>(KaDbUtils::lineWeightByIndex(static_cast<signed char>(index)))));
    }
    m_lineWeightIndex = static_cast<KaInt8>(index);
    return true;
  }
  case 380:
    m_plotStyleNameType = static_cast<KaInt8>(pFiler->rdInt16());
    return true;
  case 390:
    m_plotStyleNameType = KaDb::kPlotStyleNameById;
    m_plotStyleId = pFiler->rdObjectId();
    return true;
  case 440:
    storeTransparencyBits(static_cast<KaUInt32>(pFiler->rdInt32()));
    return true;
  case 480:
  case 481:
    pFiler->rdString();
    return true;
  default:
    return false;
  }
}

namespace
{
KaString trimmed(const KaString& s)
{
  int first = 0;
  int last = s.getLength();
  while (first < last && (s[first] == L' ' || s[first] == L'\t'))
    ++first;
  while (last > first && (s[last - 1] == L' ' || s[last - 1] == L'\t'))
    --last;
  return s.mid(first, last - first);
}
} // namespace

void KaDbEntityImpl::readLayerName(KaDbDxfFiler* pFiler, const KaString& name)
{
  KaDbDatabase* pDb = database();
  if (!pDb)
    pDb = pFiler->database();
  if (!pDb)
    return;
  if (name.isEmpty())
  {
    setLayer(standardId(pDb, &KaDbDatabase::getLayerZeroId));
    return;
  }
  // A read gives the drawing its tables at the end: no open of a null id for each entity before.
  const KaDbObjectId tableId = pDb->getLayerTableId();
  KaSmartPtr<KaDbSymbolTable> pTable =
      tableId.isNull() ? KaSmartPtr<KaDbSymbolTable>() : KaDbSymbolTable::cast(tableId.openObject(KaDb::kForRead).get());
  if (pTable.isNull())
  {
    // No layer table yet (or none at all): the name goes back to the file as it came, unless the
    // load finds the layer once the file is read.
    m_layerId = KaDbObjectId();
    KaDbDxfLoader* pLoader = KaDbDxfLoader::of(pFiler);
    const bool resolved = pLoader && dxfReadState().pObject;
    // The file's layer table read before gives the layer the end of the load would. (The entity takes
    // its database when placed: readers that find a database look up what the file has not given yet.)
    if (const KaDbObjectId read = resolved ? pLoader->recordRead(KaDbDxfLoader::kLayersRead, name) : KaDbObjectId(); !read.isNull())
    {
      setCarriedLayerName(KaString());
      m_layerId = read;
      return;
    }
    // With a loader the name is its resolver's until the file is read: it then gives the entity the
    // layer, or the name to carry (nothing writes the entity before).
    setCarriedLayerName(resolved ? KaString() : name);
    if (resolved)
      KaDbMissingLayerDxfLoadResolver::add(static_cast<KaDbObject*>(dxfReadState().pObject), m_id, name, pFiler, true);
    return;
  }
  setCarriedLayerName(KaString());
  KaString key = name;
  if (!pTable.isNull())
  {
    KaDbObjectId id = pTable->getAt(name);
    if (id.isNull())
    {
      key = trimmed(name);
      id = pTable->getAt(key);
    }
    if (!id.isNull())
    {
      setLayer(id);
      return;
    }
  }
  auto* pEntity = static_cast<KaDbObject*>(dxfReadState().pObject);
  KaDbMissingLayerDxfLoadResolver::add(pEntity, m_id, key, pFiler);
}

void KaDbEntityImpl::setLinetypeWithCheck(KaDbFiler* pFiler, const KaString& name)
{
  KaDbDatabase* pDb = database();
  if (!pDb)
    pDb = pFiler ? pFiler->database() : nullptr;
  if (!pDb)
    throw KaError(eNoDatabase);
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get());
  if (pTable.isNull())
  {
    // A drawing without a linetype table: the name goes back to the file as it came.
    setLinetype(KaDbObjectId());
    setCarriedLinetypeName(name);
    return;
  }
  setCarriedLinetypeName(KaString());
  KaDbObjectId id = pTable->getAt(name);
  if (id.isNull() && !pTable.isNull())
  {
    // Older files name ByBlock, ByLayer and Continuous without records of them: the standard record.
    const KaString* pStandard = KaDbSymUtil::isLinetypeByBlockName(name)      ? &KaDbSymUtil::linetypeByBlockName()
                                : KaDbSymUtil::isLinetypeByLayerName(name)    ? &KaDbSymUtil::linetypeByLayerName()
                                : KaDbSymUtil::isLinetypeContinuousName(name) ? &KaDbSymUtil::linetypeContinuousName()
                                                                              : nullptr;
    if (pStandard)
    {
      KaDbLinetypeTableRecordPtr pRecord = KaDbLinetypeTableRecord::createObject();
      pRecord->setName(*pStandard);
      pTable->upgradeOpen();
      id = pTable->add(pRecord.get());
      if (KaDbHostAppServices* pHost = pDb->appServices())
        pHost->warning(kaDbGetWarningName(id) + L": added, the drawing had no " + *pStandard + L" linetype");
    }
  }
  if (id.isNull())
  {
    id = standardId(pDb, &KaDbDatabase::getLinetypeByLayerId);
    KaDbHostAppServices* pHost = pDb->appServices();
    if (KaDbAuditInfo* pAudit = pFiler ? pFiler->getAuditInfo() : nullptr)
    {
      pAudit->printError(kaDbGetObjectIdName(m_id), pHost ? pHost->formatMessage(599, name.c_str()) : name,
                         pHost ? pHost->formatMessage(563) : KaString(),
                         pHost ? pHost->formatMessage(574, L"ByLayer") : KaString());
      pAudit->errorsFound(1);
      pAudit->errorsFixed(1);
    }
    else if (auto* pEntity = static_cast<KaDbObject*>(dxfReadState().pObject))
        KaDbEntityDxfWarning::warn(pEntity, static_cast<KaDbDxfFiler*>(pFiler),
                                     L"linetype \"" + name + L"\" is not in the drawing, ByLayer taken");
  }
  setLinetype(id);
}

void KaDbEntityImpl::readColorName(KaDbDxfFiler* pFiler, const KaString& key)
{
  auto* pEntity = static_cast<KaDbObject*>(dxfReadState().pObject);
  KaDbDxfLoader::addResolver(KaDbColorNameDxfLoadResolver::createObject(pEntity, m_id, key).get(), pFiler);
}
