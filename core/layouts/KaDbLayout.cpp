/*
 * Implements a layout: its filing, its place in the layout dictionary, its link to a block, its
 * preview image, its viewports and the drawing of the paper sheet. Data comes in through
 * LayoutSteps, and composeForLoad and decomposeObject then adapt it to the version of the file.
 * Two lists are shared by the viewport methods: m_viewports in block order, with the overall
 * viewport first, and m_activity with the active one first. They are a cache, so code that needs
 * them current goes through validateLists. Values of the model or current paper sheet are set
 * through the database, those of other sheets in the layout itself.
 */
#include "KaDbLayout.h"
#include "KaDbLayoutPaperPE.h"
#include "KaCmEntityColor.h"
#include "KaGiViewportDraw.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbClassDescription.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbDwgFiler.h"
#include "KaDbDwgVersionNames.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbIdMapping.h"
#include "KaDbIdPair.h"
#include "KaDbLayoutImpl.h"
#include "KaDbLayoutUpdater.h"
#include "KaDbObjectIterator.h"
#include "KaDbObjectNames.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbXrecord.h"
#include "KaDsRecordsSet.h"
#include "KaGiRasterImage.h"
#include "KaMemoryStreamImpl.h"
#include "KaPngDecoder.h"
#include "KaPngEncoder.h"
#include "KaRxObjectImpl.h"
#include "KaDbEntity.h"
#include "KaDbCameraUpdater.h"
#include "KaDbSymUtil.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbViewportTableRecordImpl.h"
#include "KaGeExtents3d.h"

#include <cmath>
#include "KaError.h"
#include "KaResBuf.h"
#include "LayoutVpIter.h"

#include <algorithm>

namespace
{
constexpr KaResult kModelNotRenamed = static_cast<KaResult>(235);
constexpr KaResult kInvalidLayoutName = static_cast<KaResult>(236);
constexpr KaResult kLayoutExists = static_cast<KaResult>(237);
// This bit and the next belong to m_layoutFlags, which is filed. kTabSelectedBit also has the
// value 1 but belongs to m_stateFlags, which LayoutSteps does not file.
constexpr KaUInt16 kPsltscaleBit = 1;
constexpr KaUInt16 kLimcheckBit = 2;
constexpr KaUInt16 kTabSelectedBit = 1;
constexpr int kViewportType = 34;
const wchar_t* const kAnnoApp = L"AcadAnnoAV";
const wchar_t* const kThumbnailKey = L"ZUZO_XREC_LAYOUTTHUMBNAIL";
const wchar_t* const kSelfRefKey = L"ACAD_LAYOUTSELFREF";
// Bytes of the bitmap per 310 group: 300 bytes are split into 127, 127 and 46.
constexpr unsigned kThumbnailChunk = 127;

// Removes the record under the key from the object's extension dictionary, and the dictionary when that
// leaves it empty.
void removeXrecord(KaDbObject* pObject, const wchar_t* key)
{
  const KaDbObjectId xdictId = pObject->extensionDictionary();
  if (xdictId.isNull() || xdictId.isErased())
    return;
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(xdictId.openObject(KaDb::kForWrite).get());
  if (pXDict.isNull() || !pXDict->has(KaString(key)))
    return;
  if (KaDbObjectPtr pRecord = pXDict->getAt(KaString(key), KaDb::kForWrite); !pRecord.isNull())
    pRecord->erase();
  pXDict->remove(KaString(key));
  // Let go before the object is asked to drop its dictionary, so that this function no longer
  // holds it open for write at that moment.
  pXDict.release();
  pObject->releaseExtensionDictionary();
}

KaDbLayoutImpl* implOf(const KaDbLayout* p)
{
  return KaDbLayoutImpl::getImpl(p);
}

int versionOf(const KaDbFiler* pFiler)
{
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  return pFiler->dwgVersion(&maint);
}

bool isViewportClass(const KaRxClass* pClass)
{
  // The viewport class is taken from the table of registered classes, so this code needs no header
  // for it. While the table has no class at that place, nothing counts as a viewport.
  const KaRxClass* pViewport = g_kaDbRegistredDwgClasses[kViewportType];
  return pClass && pViewport && pClass->isDerivedFrom(pViewport);
}

bool isViewport(const KaDbObject* pObject)
{
  return pObject && isViewportClass(pObject->isA());
}

// By class, without opening: the viewport being closed is still open for write.
bool isViewportId(const KaDbObjectId& id)
{
  return !id.isNull() && isViewportClass(id.objectClass());
}

// Turns a missing database or a failed lookup into a null id. Whoever compares a block with the
// result has to rule out a null block first, or null would match null and pass for model space.
KaDbObjectId modelSpaceOf(KaDbDatabase* pDb)
{
  if (!pDb)
    return KaDbObjectId();
  try
  {
    return pDb->getModelSpaceId();
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
}

KaDbObjectId paperSpaceOf(KaDbDatabase* pDb)
{
  if (!pDb)
    return KaDbObjectId();
  try
  {
    return pDb->getPaperSpaceId();
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
}

bool isModelBlock(const KaDbLayoutImpl* pImpl, KaDbDatabase* pDb)
{
  return pDb && !pImpl->m_blockId.isNull() && pImpl->m_blockId == modelSpaceOf(pDb);
}

// The active viewport a file names for a layout, as the layout keeps it. The model layout keeps none: the one
// a file of 2007 or later names for it is the viewport table's active record. A record the table does not
// take leaves the table as it is.
KaDbObjectId keptActiveViewport(const KaDbLayoutImpl* pImpl, KaDbDatabase* pDb, const KaDbObjectId& active, int version)
{
  // The block id must be known by now, as it tells whether this is the model layout. Reading meets
  // that because dwgOut and dxfOut both write the block before the active viewport.
  if (active.isNull() || !isModelBlock(pImpl, pDb))
    return active;
  if (version > KaDb::kDHL_2004)
  {
    try
    {
      KaDbViewportTablePtr pTable =
          KaDbViewportTable::cast(pDb->getViewportTableId().openObject(KaDb::kForRead).get());
      // The table is opened for write only when the record really changes.
      if (!pTable.isNull() && pTable->getActiveViewportId() != active)
      {
        pTable->upgradeOpen();
        pTable->SetActiveViewport(active);
      }
    }
    catch (const KaError&)
    {
    }
  }
  return KaDbObjectId();
}

KaDbDatabase* databaseOf(const KaDbLayout* p, const KaDbFiler* pFiler)
{
  // The filer's database comes first; the layout's own is the fallback for a filer that has none.
  return pFiler->database() ? pFiler->database() : p->database();
}

struct LayoutSteps
{
  // The reads mirror dwgOut item by item, including the choice of pointer kind and the parts left
  // out by filer type or version. A field added on one side must be added at the same place on the
  // other, or whatever follows it is read out of step.
  static KaResult dwgIn(KaDbLayout* p, KaDbDwgFiler* pFiler)
  {
    KaDbLayoutImpl* pImpl = implOf(p);
    const int version = versionOf(pFiler);
    const bool file = pFiler->filerType() == KaDb::kFileFiler;
    pImpl->m_layoutName = pFiler->rdString();
    // The purge filer sees the block as a hard pointer, the others as a soft one; dwgOut makes the
    // same choice.
    pImpl->m_blockId =
        pFiler->filerType() == KaDb::kPurgeFiler ? pFiler->rdHardPointerId() : pFiler->rdSoftPointerId();
    pImpl->m_tabOrder = pFiler->rdInt32();
    pImpl->m_layoutFlags = static_cast<KaUInt16>(pFiler->rdInt16());
    pImpl->m_activity.clear();
    KaDbObjectId active;
    if (file)
      active = pFiler->rdSoftPointerId();
    pImpl->m_insBase = pFiler->rdPoint3d();
    pImpl->m_limMin = pFiler->rdPoint2d();
    pImpl->m_limMax = pFiler->rdPoint2d();
    pImpl->m_origin = pFiler->rdPoint3d();
    pImpl->m_xAxis = pFiler->rdVector3d();
    pImpl->m_yAxis = pFiler->rdVector3d();
    pImpl->m_elevation = pFiler->rdDouble();
    pImpl->m_orthoView = static_cast<KaDb::OrthographicView>(pFiler->rdInt16());
    pImpl->m_extMin = pFiler->rdPoint3d();
    pImpl->m_extMax = pFiler->rdPoint3d();
    pImpl->m_baseUcsId = pFiler->rdHardPointerId();
    pImpl->m_namedUcsId = pFiler->rdHardPointerId();
    pImpl->m_viewports.clear();
    if (file)
      active = keptActiveViewport(pImpl, databaseOf(p, pFiler), active, version);
    // Up to 2000 the data has no viewport list. m_viewports stays empty, and the active viewport
    // is kept as the sole activity entry, from which rebuildFromBlock later takes its order.
    if (version <= KaDb::kDHL_2000)
    {
      pImpl->m_activity.push_back(active);
      return eOk;
    }
    const auto readList = [&](std::vector<KaDbObjectId>& list) -> KaResult {
      const KaInt32 count = pFiler->rdInt32();
      // Each id takes at least a bit: a count beyond the data left is damage, not a list.
      if (count < 0 || count > 0x00FFFFFF)
        return eDwgObjectImproperlyRead;
      for (KaInt32 i = 0; i < count; ++i)
      {
        // The id is read before the test, so a skipped one still advances the filer. Erased ids
        // are dropped except for undo, which has to bring the list back as it was.
        const KaDbObjectId id = pFiler->rdSoftPointerId();
        if (pFiler->filerType() == KaDb::kUndoFiler || !id.isErased())
          list.push_back(id);
      }
      return eOk;
    };
    if (const KaResult res = readList(pImpl->m_viewports); res != eOk)
      return res;
    // The other filers carry both lists, so the order of activity comes back as it was written and
    // need not be derived.
    if (!file)
      return readList(pImpl->m_activity);
    // A file holds one list and the active viewport. The activity order is the list with the
    // active one moved to the front: viewports 1, 2, 3 with 3 active give 3, 1, 2. An active
    // viewport missing from the list changes nothing, unless the list is empty: then it becomes
    // the only entry.
    pImpl->m_activity = pImpl->m_viewports;
    if (!pImpl->m_activity.empty())
    {
      if (!active.isNull() && !active.isErased() && active != pImpl->m_activity.front())
      {
        const auto at = std::find(pImpl->m_activity.begin(), pImpl->m_activity.end(), active);
        if (at != pImpl->m_activity.end())
        {
          pImpl->m_activity.erase(at);
          pImpl->m_activity.insert(pImpl->m_activity.begin(), active);
        }
      }
    }
    else if (!active.isNull() && !active.isErased())
      pImpl->m_activity.push_back(active);
    return eOk;
  }

  static void dwgOut(const KaDbLayout* p, KaDbDwgFiler* pFiler)
  {
    const bool file = pFiler->filerType() == KaDb::kFileFiler;
    // A file holds the lists as they stand in the block; the copy filers keep the cache as it is.
    const KaDbLayoutImpl* pImpl = file && p->isReadEnabled() ? KaDbLayoutImpl::validateLists(p) : implOf(p);
    const int version = versionOf(pFiler);
    pFiler->wrString(pImpl->m_layoutName);
    if (pFiler->filerType() == KaDb::kPurgeFiler)
      pFiler->wrHardPointerId(pImpl->m_blockId);
    else
      pFiler->wrSoftPointerId(pImpl->m_blockId);
    pFiler->wrInt32(pImpl->m_tabOrder);
    pFiler->wrInt16(static_cast<KaInt16>(pImpl->m_layoutFlags));
    // The model layout writes a null id here, so the position in the data stays filled and the
    // fields after it keep their places.
    if (file)
      pFiler->wrSoftPointerId(pImpl->isModelLayout() ? KaDbObjectId() : pImpl->activeViewport());
    pFiler->wrPoint3d(pImpl->m_insBase);
    pFiler->wrPoint2d(pImpl->m_limMin);
    pFiler->wrPoint2d(pImpl->m_limMax);
    pFiler->wrPoint3d(pImpl->m_origin);
    pFiler->wrVector3d(pImpl->m_xAxis);
    pFiler->wrVector3d(pImpl->m_yAxis);
    pFiler->wrDouble(pImpl->m_elevation);
    pFiler->wrInt16(static_cast<KaInt16>(pImpl->m_orthoView));
    pFiler->wrPoint3d(pImpl->m_extMin);
    pFiler->wrPoint3d(pImpl->m_extMax);
    pFiler->wrHardPointerId(pImpl->m_baseUcsId);
    pFiler->wrHardPointerId(pImpl->m_namedUcsId);
    if (version <= KaDb::kDHL_2000)
      return;
    if (file)
    {
      // The count is taken from the filtered list and not from m_viewports, because it has to
      // equal the number of ids that follow.
      const std::vector<KaDbObjectId> live = pImpl->liveViewports();
      pFiler->wrInt32(static_cast<KaInt32>(live.size()));
      for (const KaDbObjectId& id : live)
        pFiler->wrSoftPointerId(id);
      return;
    }
    // First the viewports, then the activity, the order in which dwgIn reads them. Erased ids are
    // written as well, which undo relies on.
    for (const std::vector<KaDbObjectId>* pList : {&pImpl->m_viewports, &pImpl->m_activity})
    {
      pFiler->wrInt32(static_cast<KaInt32>(pList->size()));
      for (const KaDbObjectId& id : *pList)
        pFiler->wrSoftPointerId(id);
    }
  }

  // The layout's groups after its marker, read here: group 330 would otherwise be taken for the owner.
  static KaResult dxfIn(KaDbLayout* p, KaDbDxfFiler* pFiler)
  {
    KaDbLayoutImpl* pImpl = implOf(p);
    pImpl->m_viewports.clear();
    // One null entry stands for an active viewport not known. DXF gives no viewport list, so both
    // lists are made later, and group 331 at most replaces this entry.
    pImpl->m_activity.assign(1, KaDbObjectId());
    while (!pFiler->atEOF())
    {
      const int code = pFiler->nextItem();
      switch (code)
      {
      // Extended data or the marker of a further class ends the layout's part; the item goes back
      // so that the next reader finds it.
      case 1001:
      case 100:
        pFiler->pushBackItem();
        return eOk;
      case 1: pImpl->m_layoutName = pFiler->rdString(); break;
      case 10: pFiler->rdPoint2d(pImpl->m_limMin); break;
      case 11: pFiler->rdPoint2d(pImpl->m_limMax); break;
      case 12: pFiler->rdPoint3d(pImpl->m_insBase); break;
      case 14: pFiler->rdPoint3d(pImpl->m_extMin); break;
      case 15: pFiler->rdPoint3d(pImpl->m_extMax); break;
      case 13: pFiler->rdPoint3d(pImpl->m_origin); break;
      case 16: pFiler->rdVector3d(pImpl->m_xAxis); break;
      case 17: pFiler->rdVector3d(pImpl->m_yAxis); break;
      case 70: pImpl->m_layoutFlags = static_cast<KaUInt16>(pFiler->rdInt16()); break;
      case 71: pImpl->m_tabOrder = pFiler->rdInt16(); break;
      case 72: pImpl->m_paperUnits = pFiler->rdInt16(); break;
      case 76: pImpl->m_orthoView = static_cast<KaDb::OrthographicView>(pFiler->rdInt16()); break;
      case 146: pImpl->m_elevation = pFiler->rdDouble(); break;
      case 330: pImpl->m_blockId = pFiler->rdObjectId(); break;
      // For the model layout a file's value moves on to the viewport table, and a null id remains
      // here. The entry is replaced, not added to, so a repeated group leaves the last value.
      case 331:
      {
        KaDbObjectId active = pFiler->rdObjectId();
        if (pFiler->filerType() == KaDb::kFileFiler)
          active = keptActiveViewport(pImpl, databaseOf(p, pFiler), active, versionOf(pFiler));
        pImpl->m_activity.assign(1, active);
        break;
      }
      case 345: pImpl->m_namedUcsId = pFiler->rdObjectId(); break;
      case 346: pImpl->m_baseUcsId = pFiler->rdObjectId(); break;
      default: break;
      }
    }
    return eOk;
  }

  // R13 and R14 keep dictionary keys in their old style: a name that key no longer matches (blanks, length)
  // is written as the key, so that readers find the layout under its name; the change is named.
  static KaString nameWritten(const KaDbLayout* p, KaDbDxfFiler* pFiler)
  {
    const KaString& name = implOf(p)->m_layoutName;
    const KaDb::DwgVersion version = pFiler->dwgVersion();
    if (version > KaDb::kDHL_R14 || pFiler->filerType() != KaDb::kFileFiler || p->objectId().isNull())
      return name;
    KaDbDictionaryPtr pOwner = KaDbDictionary::cast(p->ownerId().openObject(KaDb::kForRead).get());
    const KaString key = pOwner.isNull() ? KaString() : pOwner->nameAt(p->objectId());
    // An empty key means the owner is no dictionary or does not hold this layout. A key that
    // differs in case alone counts as the same name, so neither case gives a warning.
    if (key.isEmpty() || key.iCompare(name) == 0)
      return name;
    if (KaDbHostAppServices* pHost = p->database() ? p->database()->appServices() : nullptr)
      pHost->warning(kaDbGetWarningName(p->objectId()) + L": name \"" + name + L"\" written as \"" + key +
                     L"\", its key in the layout dictionary, DXF " + KaDb::DwgVersionToStr(version) +
                     L" cannot hold it");
    return key;
  }

  static void dxfOut(const KaDbLayout* p, KaDbDxfFiler* pFiler)
  {
    const KaDbLayoutImpl* pImpl = implOf(p);
    pFiler->wrString(1, nameWritten(p, pFiler));
    pFiler->wrInt16(70, static_cast<KaInt16>(pImpl->m_layoutFlags));
    pFiler->wrInt16(71, static_cast<KaInt16>(pImpl->m_tabOrder));
    pFiler->wrPoint2d(10, pImpl->m_limMin);
    pFiler->wrPoint2d(11, pImpl->m_limMax);
    pFiler->wrPoint3d(12, pImpl->m_insBase);
    pFiler->wrPoint3d(14, pImpl->m_extMin);
    pFiler->wrPoint3d(15, pImpl->m_extMax);
    pFiler->wrDouble(146, pImpl->m_elevation);
    pFiler->wrPoint3d(13, pImpl->m_origin);
    pFiler->wrVector3d(16, pImpl->m_xAxis);
    pFiler->wrVector3d(17, pImpl->m_yAxis);
    pFiler->wrInt16(76, static_cast<KaInt16>(pImpl->m_orthoView));
    pFiler->wrObjectId(330, pImpl->m_blockId);
    // Goes through activeViewportId, so the model layout writes the active record of the viewport
    // table here, where dwgOut writes null. keptActiveViewport undoes this on reading.
    if (const KaDbObjectId active = p->activeViewportId(); !active.isNull())
      pFiler->wrObjectId(331, active);
    if (!pImpl->m_namedUcsId.isNull())
      pFiler->wrObjectId(345, pImpl->m_namedUcsId);
    if (!pImpl->m_baseUcsId.isNull())
      pFiler->wrObjectId(346, pImpl->m_baseUcsId);
  }
};
} // namespace

// Binds the marker and the four functions of LayoutSteps to the shared filing functions. A
// specialization has to be declared before its first use would instantiate the general template,
// so it stands ahead of the calls further down.
template <>
struct KaDbClassDescription<KaDbLayout>
{
  using Base = KaDbPlotSettings;
  using Impl = KaDbLayoutImpl;
  using ImplBase = KaDbPlotSettingsImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_layoutDxfRead;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbLayout"), kaCustom<KaDbLayout>("layout", &LayoutSteps::dwgIn, &LayoutSteps::dwgOut,
                                                                &LayoutSteps::dxfIn, &LayoutSteps::dxfOut));
  static_assert(kadbDescriptionIsSound(kSteps));
};

#include "KaDbDescribedFiling.h"

KA_DB_DEFINE_FIXED_MEMBERS(KaDbLayout, KaDbPlotSettings, 82);

KaDbLayoutImpl* KaDbLayoutImpl::getImpl(const KaDbLayout* pLayout)
{
  return static_cast<KaDbLayoutImpl*>(KaDbObjectImpl::getImpl(pLayout));
}

int KaDbLayoutImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbLayout>(this, pFiler, groupCode, pData);
}

bool KaDbLayoutImpl::isModelLayout() const
{
  // The block link decides whenever it can be resolved, and the base class with its flag answers
  // otherwise. Model space is looked up in the block's own database first, since an id of another
  // database would not equal it.
  if (database() && !m_blockId.isNull())
  {
    KaDbDatabase* pBlockDb = m_blockId.database();
    const KaDbObjectId model = modelSpaceOf(pBlockDb ? pBlockDb : database());
    // A link to no block decides nothing: the flag stands until the link is mended.
    if (!model.isNull() && !m_blockId.isErased() && !m_blockId.openObject(KaDb::kForRead, true).isNull())
      return m_blockId == model;
  }
  return KaDbPlotSettingsImpl::isModelLayout();
}

bool KaDbLayoutImpl::isValidLayoutName(const KaString& name, KaDbDatabase*)
{
  // Tests characters alone: an empty name passes, and whether the name is already taken is left to
  // the dictionary.
  static const wchar_t kForbidden[] = L"<>/\\\":;?*|,=`";
  for (const wchar_t* p = name.c_str(); *p; ++p)
    if (std::wcschr(kForbidden, *p))
      return false;
  return true;
}

void KaDbLayoutImpl::insertIntoLayoutDictionary(KaDbLayout* pLayout, KaDbDictionary* pDict)
{
  // Numbering starts at the count of entries and goes up until a name is free. With 3 entries and
  // the name taken, number 3 is tried first, then 4.
  int n = static_cast<int>(pDict->numEntries());
  KaDbDatabase* pDb = pDict->database();
  KaDbHostAppServices* pHost = pDb ? pDb->appServices() : nullptr;
  KaString tried;
  while (pDict->has(pLayout->getLayoutName()))
  {
    // The host's text numbers the name; one that does not ("Error 514" of a host without the message)
    // would be tried for ever, so the plain form takes over.
    KaString name = pHost ? pHost->formatMessage(514, n) : KaString();
    if (name.isEmpty() || name == tried)
    {
      // Dropping the host is final for this call, so from here on the names are the plain ones,
      // and they differ with every n.
      pHost = nullptr;
      name = KaString().format(L"Layout%d", n);
    }
    tried = name;
    pLayout->setLayoutName(name);
    ++n;
  }
  pDict->setAt(pLayout->getLayoutName(), pLayout);
  // Counted after the insertion, so the new layout comes last: the fourth entry gets tab 3.
  pLayout->setTabOrder(static_cast<int>(pDict->numEntries()) - 1);
}

std::vector<KaDbObjectId> KaDbLayoutImpl::liveViewports() const
{
  // The lists may hold erased ids, because rebuildFromBlock takes over erased viewports too; this
  // copy is for callers that must not see them.
  std::vector<KaDbObjectId> live;
  for (const KaDbObjectId& id : m_viewports)
    if (!id.isNull() && !id.isErased())
      live.push_back(id);
  return live;
}

KaDbObjectId KaDbLayoutImpl::activeViewport() const
{
  // Ordered by activity, so when the active viewport has been erased, the next live one in the
  // list takes its place without a change to the list.
  for (const KaDbObjectId& id : m_activity)
    if (!id.isNull() && !id.isErased())
      return id;
  return KaDbObjectId();
}

void KaDbLayoutImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbPlotSettingsImpl::audit(pAudit);
  if (!pAudit)
    return;
  const bool fix = pAudit->fixErrors();
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  // Without a host the messages are empty strings, and the checks and fixes run all the same.
  auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  int count = 0;
  // Counts an error whether or not it will be fixed. A layout that cannot be opened is reported by
  // its id.
  const auto report = [&](const KaString& value, unsigned fixText) {
    ++count;
    if (!pSelf.isNull())
      pAudit->printError(pSelf.get(), value, text(563), text(fixText));
    else
      pAudit->printError(kaDbGetObjectIdName(m_id), value, text(563), text(fixText));
  };
  // Runs from the end, because erasing an entry moves those behind it and would make a forward
  // loop skip one.
  for (std::size_t i = m_viewports.size(); i-- > 0;)
  {
    const KaDbObjectId id = m_viewports[i];
    if (isViewport(id.openObject(KaDb::kForRead, true).get()))
      continue;
    report(text(710, kaDbGetObjectIdName(id).c_str()), 582);
    if (fix)
      m_viewports.erase(m_viewports.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // The first entry is the overall viewport and has to lie in the layout's own block, looked for
  // with erased entities included. If it does not, the whole list is in doubt: both lists are
  // reset to the state of invalidateLists, to be built anew from the block.
  if (!m_viewports.empty() && !m_viewports.front().isNull())
  {
    const KaDbObjectId first = m_viewports.front();
    bool inBlock = false;
    if (isViewport(first.openObject(KaDb::kForRead, true).get()))
    {
      KaSmartPtr<KaDbBlockTableRecord> pBlock =
          KaDbBlockTableRecord::cast(m_blockId.openObject(KaDb::kForRead, true).get());
      if (!pBlock.isNull())
        for (KaDbObjectIteratorPtr it = pBlock->newIterator(true, false); !it->done() && !inBlock; it->step(true, false))
          inBlock = it->objectId() == first;
    }
    if (!inBlock)
    {
      report(text(543, kaDbGetObjectIdName(first).c_str()), 583);
      if (fix)
      {
        m_viewports.clear();
        m_activity.assign(1, KaDbObjectId());
      }
    }
  }
  const bool model = isModelLayout();
  // Where the block link and the stored flag disagree, the link wins: bit 1024 of m_flags is set
  // or cleared to match it.
  if (model != KaDbPlotSettingsImpl::isModelLayout())
  {
    report(text(905), model ? 578 : 577);
    if (fix)
      m_flags = model ? KaInt16(m_flags | 1024) : KaInt16(m_flags & ~1024);
  }
  if (count > 0)
  {
    pAudit->errorsFound(count);
    if (fix)
      pAudit->errorsFixed(count);
  }
}

KaDbLayout::KaDbLayout() : KaDbPlotSettings(new KaDbLayoutImpl)
{
}

KaResult KaDbLayout::dwgInFields(KaDbDwgFiler* pFiler)
{
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbLayout::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbLayout::dxfInFields(KaDbDxfFiler* pFiler)
{
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbLayout::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  kadbDescribedDxfOut(this, pFiler);
}

KaString KaDbLayout::getLayoutName() const
{
  assertReadEnabled();
  return implOf(this)->m_layoutName;
}

void KaDbLayout::setLayoutName(const KaString& name)
{
  assertReadEnabled();
  KaDbLayoutImpl* pImpl = implOf(this);
  if (pImpl->isModelLayout())
    throw KaError(kModelNotRenamed);
  // A layout outside a database takes any name; the checks apply once it has an id in one.
  if (KaDbDatabase* pDb = database(); pDb && !objectId().isNull())
  {
    if (!KaDbLayoutImpl::isValidLayoutName(name, pDb))
      throw KaError(kInvalidLayoutName, name);
    const KaDbObjectId dictId = pDb->getLayoutDictionaryId(false);
    // The dictionary is renamed only if it owns this layout and the name changes. That comes
    // before m_layoutName is set, so that a name already taken throws while the layout still has
    // its old name, and key and name stay equal.
    if (!pImpl->m_layoutName.isEmpty() && !dictId.isNull() && dictId == ownerId() && name != pImpl->m_layoutName)
    {
      KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.openObject(KaDb::kForWrite).get());
      if (!pDict.isNull() && pDict->has(objectId()) && !pDict->setName(pImpl->m_layoutName, name))
        throw KaError(kLayoutExists, name);
    }
  }
  assertWriteEnabled();
  pImpl->m_layoutName = name;
}

int KaDbLayout::getTabOrder() const
{
  assertReadEnabled();
  return implOf(this)->m_tabOrder;
}

void KaDbLayout::setTabOrder(int order)
{
  assertWriteEnabled();
  // Keeps the low 16 bits as a signed number: 65535 becomes -1 and 70000 becomes 70000 - 65536 =
  // 4464. That matches DXF, where the tab order is filed with 16 bits.
  implOf(this)->m_tabOrder = static_cast<KaInt16>(static_cast<KaUInt16>(order & 0xFFFF));
}

bool KaDbLayout::getTabSelected() const
{
  assertReadEnabled();
  return (implOf(this)->m_stateFlags & kTabSelectedBit) != 0;
}

void KaDbLayout::setTabSelected(bool selected)
{
  assertWriteEnabled();
  KaUInt16& flags = implOf(this)->m_stateFlags;
  flags = selected ? KaUInt16(flags | kTabSelectedBit) : KaUInt16(flags & ~kTabSelectedBit);
}

KaDbObjectId KaDbLayout::getBlockTableRecordId() const
{
  assertReadEnabled();
  return implOf(this)->m_blockId;
}

void KaDbLayout::setBlockTableRecordId(const KaDbObjectId& blockId)
{
  assertWriteEnabled();
  KaDbLayoutImpl* pImpl = implOf(this);
  pImpl->m_blockId = blockId;
  // The viewports listed so far lie in the former block, so they go with the link to it.
  pImpl->m_viewports.clear();
  if (pImpl->m_activity.empty())
    pImpl->m_viewports.push_back(KaDbObjectId());
}

void KaDbLayout::addToLayoutDict(KaDbDatabase* pDb, const KaDbObjectId& blockId)
{
  assertWriteEnabled();
  if (!pDb)
    throw KaError(eNoDatabase);
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pDb->getLayoutDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
  if (pDict.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"ACAD_LAYOUT"));
  // Comes first, because the layout gets its object id by entering the dictionary, and setLayoutId
  // below needs that id for the link back from the block.
  KaDbLayoutImpl::insertIntoLayoutDictionary(this, pDict.get());
  implOf(this)->m_blockId = blockId;
  KaSmartPtr<KaDbBlockTableRecord> pBlock = KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForWrite).get());
  if (pBlock.isNull())
    throw KaError(eNotThatKindOfClass, kaDbGetObjectIdName(blockId));
  pBlock->setLayoutId(objectId());
}

// Places a copied layout in its new owner. When the owner is a dictionary whose ids are settled
// and which lacks the copy, the copy is entered under a free name with a tab at the end; otherwise
// the base class does the work.
void KaDbLayout::appendToOwner(KaDbIdPair& pair, KaDbObject* pOwner, KaDbIdMapping& mapping)
{
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pOwner);
  // A dictionary copied along holds its entries already, under the keys they had.
  if (pDict.isNull() || pDict->isKaDbObjectIdsInFlux() || pDict->has(objectId()))
  {
    KaDbPlotSettings::appendToOwner(pair, pOwner, mapping);
    return;
  }
  KaDbObjectId sourceBlock;
  if (KaDbLayoutPtr pSource = KaDbLayout::cast(pair.key().openObject(KaDb::kForRead, true).get()); !pSource.isNull())
    sourceBlock = pSource->getBlockTableRecordId();
  // A block left behind is no block of the copy: two layouts never share one.
  KaDbIdPair blockPair(sourceBlock, KaDbObjectId(), false);
  // The pair is looked up by the source block: a null source, no mapping or a mapping that is not
  // a clone leaves the copy without a block.
  if (sourceBlock.isNull() || !mapping.compute(blockPair) || !blockPair.isCloned())
    setBlockTableRecordId(KaDbObjectId());
  removePersistentReactor(ownerId());
  KaDbLayoutImpl::insertIntoLayoutDictionary(this, pDict.get());
}

KaGePoint2d KaDbLayout::getLIMMIN() const
{
  assertReadEnabled();
  return implOf(this)->m_limMin;
}

KaGePoint2d KaDbLayout::getLIMMAX() const
{
  assertReadEnabled();
  return implOf(this)->m_limMax;
}

KaGePoint3d KaDbLayout::getINSBASE() const
{
  assertReadEnabled();
  return implOf(this)->m_insBase;
}

KaGePoint3d KaDbLayout::getEXTMIN() const
{
  assertReadEnabled();
  return implOf(this)->m_extMin;
}

KaGePoint3d KaDbLayout::getEXTMAX() const
{
  assertReadEnabled();
  return implOf(this)->m_extMax;
}

bool KaDbLayout::getLIMCHECK() const
{
  assertReadEnabled();
  return (implOf(this)->m_layoutFlags & kLimcheckBit) != 0;
}

bool KaDbLayout::getPSLTSCALE() const
{
  assertReadEnabled();
  return (implOf(this)->m_layoutFlags & kPsltscaleBit) != 0;
}

namespace
{
// Where the values of a sheet live: with the model space, with the current paper space, or in the
// layout itself. kOther also covers a layout without a database or block.
enum class Sheet
{
  kModel,
  kCurrentPaper,
  kOther
};

Sheet sheetOf(const KaDbLayout* p)
{
  KaDbDatabase* pDb = p->database();
  const KaDbObjectId block = implOf(p)->m_blockId;
  // Excludes a null block before the comparisons, since a failed lookup gives a null id that would
  // otherwise match it.
  if (!pDb || block.isNull())
    return Sheet::kOther;
  if (block == modelSpaceOf(pDb))
    return Sheet::kModel;
  if (block == paperSpaceOf(pDb))
    return Sheet::kCurrentPaper;
  return Sheet::kOther;
}

// Sends a value to its owner. For the layout of the current paper space setLIMMIN ends in the
// database's setPLIMMIN, for the model layout in its setLIMMIN, and for another sheet in m_limMin.
// The member is written here in the last case alone, and only that case checks that the layout is
// open for write.
template <class Value, class ModelSet, class PaperSet>
void setSheetValue(KaDbLayout* p, const Value& value, Value KaDbLayoutImpl::*member, ModelSet model, PaperSet paper)
{
  switch (sheetOf(p))
  {
  case Sheet::kModel:
    (p->database()->*model)(value);
    return;
  case Sheet::kCurrentPaper:
    (p->database()->*paper)(value);
    return;
  default:
    p->assertWriteEnabled();
    implOf(p)->*member = value;
  }
}

void setLayoutFlag(KaDbLayout* p, KaUInt16 bit, bool on)
{
  p->assertWriteEnabled();
  KaUInt16& flags = implOf(p)->m_layoutFlags;
  flags = on ? KaUInt16(flags | bit) : KaUInt16(flags & ~bit);
}
} // namespace

void KaDbLayout::setLIMMIN(const KaGePoint2d& value)
{
  setSheetValue(this, value, &KaDbLayoutImpl::m_limMin, &KaDbDatabase::setLIMMIN, &KaDbDatabase::setPLIMMIN);
}

void KaDbLayout::setLIMMAX(const KaGePoint2d& value)
{
  setSheetValue(this, value, &KaDbLayoutImpl::m_limMax, &KaDbDatabase::setLIMMAX, &KaDbDatabase::setPLIMMAX);
}

void KaDbLayout::setINSBASE(const KaGePoint3d& value)
{
  setSheetValue(this, value, &KaDbLayoutImpl::m_insBase, &KaDbDatabase::setINSBASE, &KaDbDatabase::setPINSBASE);
}

void KaDbLayout::setEXTMIN(const KaGePoint3d& value)
{
  setSheetValue(this, value, &KaDbLayoutImpl::m_extMin, &KaDbDatabase::setEXTMIN, &KaDbDatabase::setPEXTMIN);
}

void KaDbLayout::setEXTMAX(const KaGePoint3d& value)
{
  setSheetValue(this, value, &KaDbLayoutImpl::m_extMax, &KaDbDatabase::setEXTMAX, &KaDbDatabase::setPEXTMAX);
}

void KaDbLayout::setLIMCHECK(bool value)
{
  switch (sheetOf(this))
  {
  case Sheet::kModel:
    database()->setLIMCHECK(value);
    return;
  case Sheet::kCurrentPaper:
    database()->setPLIMCHECK(value);
    return;
  default:
    setLayoutFlag(this, kLimcheckBit, value);
  }
}

void KaDbLayout::setPSLTSCALE(bool value)
{
  switch (sheetOf(this))
  {
  // The setting concerns paper space, so on the model layout the call does nothing and reports
  // nothing.
  case Sheet::kModel:
    return;
  case Sheet::kCurrentPaper:
    database()->setPSLTSCALE(value);
    return;
  default:
    setLayoutFlag(this, kPsltscaleBit, value);
  }
}

namespace
{
// A conversion of one preview part into the other; empty when the part holds no readable image (the load or
// save goes on without it).
template <class Convert>
std::vector<KaUInt8> convertedOrNothing(Convert&& convert)
{
  try
  {
    return convert();
  }
  catch (const KaError& e)
  {
    // Only unreadable input is passed over; another error is no matter of the image's content and
    // goes on to the caller.
    if (e.code() != eInvalidInput)
      throw;
    return {};
  }
}
} // namespace

// Adds what the target version needs beyond the layout's own fields. From R13 to R14 that is the
// block's pointer to itself, up to 2010 the preview as a bitmap record in the extension
// dictionary, and after 2010 the preview as PNG in data storage. A missing form is made from the
// other one.
bool KaDbLayoutImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  // Versions without layouts find a layout's block by its pointer to itself (R12 files hold no objects); one
  // a file or an earlier save gave is kept, so its handles stay.
  if (version <= KaDb::kDHL_R14 && version > KaDb::kDHL_R12 && !m_blockId.isNull() && !m_blockId.isErased())
  {
    KaDbObjectPtr pBlock = m_blockId.openObject(KaDb::kForWrite);
    if (!pBlock.isNull())
    {
      KaResBufPtr pSelf = KaResBuf::newRb(340);
      pSelf->setObjectId(m_blockId);
      pBlock->createXrecord(KaString(kSelfRefKey), KaDb::kDrcIgnore)->setFromRbChain(pSelf.get());
    }
  }
  KaDbDatabase* pDb = pObject->database();
  // The bitmap record an earlier save to an older version made is the layout's own preview again: newer
  // versions keep that in data storage. One whose bytes hold no preview the layout took stays.
  if (version > KaDb::kDHL_2010 && (!m_thumbnailPng.empty() || !m_thumbnailBmp.empty()))
    removeXrecord(pObject, kThumbnailKey);
  if (version > KaDb::kDHL_2010 && pDb)
  {
    KaDs::RecordsSet& records = KaDbDatabaseFiling(pDb).dsRecordsSet();
    const KaDbHandle handle = pObject->objectId().getHandle();
    // The file's own record stands for a preview it gave and nobody changed.
    if (m_previewChanged || !records.hasDsRecords(kPreviewRecordType, handle))
    {
      if (m_thumbnailPng.empty() && !m_thumbnailBmp.empty())
        m_thumbnailPng = convertedOrNothing([&] { return KaPngEncoder::fromBitmap(m_thumbnailBmp); });
      // An empty record takes the place of the file's one for a preview that was removed.
      if (!m_thumbnailPng.empty() || m_previewChanged)
      {
        // The size asked for is at least 1 even without bytes. The stream itself then stays at
        // length 0, which composeForLoad reads as no preview.
        KaSmartPtr<KaStreamBuf> pData = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(
            std::max<KaUInt32>(1, static_cast<KaUInt32>(m_thumbnailPng.size())));
        if (!m_thumbnailPng.empty())
          pData->putBytes(m_thumbnailPng.data(), static_cast<KaUInt32>(m_thumbnailPng.size()));
        // Back to the start, so that whoever takes the stream reads it from its first byte.
        pData->rewind();
        records.addDsRecord(kPreviewRecordType, handle, pData.get());
      }
    }
  }
  if (version <= KaDb::kDHL_2010 && version > KaDb::kDHL_R12 && m_thumbnailBmp.empty() && !m_thumbnailPng.empty())
    m_thumbnailBmp = convertedOrNothing([&] { return KaPngDecoder::toBitmap(m_thumbnailPng); });
  if (version <= KaDb::kDHL_2010 && version > KaDb::kDHL_R12 && !m_thumbnailBmp.empty())
  {
    KaResBufPtr pHead, pTail;
    // Cuts the bitmap into a chain of 310 groups: 300 bytes start chunks at 0, 127 and 254, the
    // last with 46 bytes. pHead keeps the chain for the record while pTail marks where the next
    // chunk goes.
    for (std::size_t at = 0; at < m_thumbnailBmp.size(); at += kThumbnailChunk)
    {
      KaBinaryData chunk;
      const std::size_t end = std::min(m_thumbnailBmp.size(), at + kThumbnailChunk);
      for (std::size_t i = at; i < end; ++i)
        chunk.append(m_thumbnailBmp[i]);
      KaResBufPtr pChunk = KaResBuf::newRb(310);
      pChunk->setBinaryChunk(chunk);
      if (pHead.isNull())
        pHead = pChunk;
      else
        pTail->setNext(pChunk.get());
      pTail = pChunk;
    }
    pObject->createXrecord(KaString(kThumbnailKey), KaDb::kDrcIgnore)->setFromRbChain(pHead.get());
  }
  return KaDbPlotSettingsImpl::decomposeObject(pObject, saveType, version);
}

// The counterpart of decomposeObject: links the block back to the layout and takes the preview out
// of the place where the file's version keeps it. Without a block it ends at once.
void KaDbLayoutImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(m_blockId.isNull() ? nullptr : m_blockId.openObject(KaDb::kForWrite, true).get());
  if (pBlock.isNull())
    return;
  // The layout refers to its block: an anonymous layout block is not taken for an unreferenced one.
  if (!m_blockId->isSet(kStubHardReferenced))
    m_blockId->setFlagsSync(kStubHardReferenced, true);
  KaDbPlotSettingsImpl::composeForLoad(pObject, saveType, version);
  // The block's pointer to itself stays: erased here, it would be made again with new handles at every
  // save to an older version, and no drawing read and written again would come out the same.
  if (version <= KaDb::kDHL_R14 && pBlock->getLayoutId() != pObject->objectId())
    pBlock->setLayoutId(pObject->objectId());
  // The block was opened for write and is let go before the preview is read, which has no need of
  // it.
  pBlock.release();
  if (version > KaDb::kDHL_2010)
  {
    KaDbDatabase* pDb = pObject->database();
    if (!pDb)
      return;
    // Kept as the file gave it, readable or not: a save writes it back unchanged.
    KaSmartPtr<KaStreamBuf> pData =
        KaDbDatabaseFiling(pDb).dsRecordsSet().extractDsAcisData(kPreviewRecordType, pObject->objectId().getHandle());
    if (pData.isNull() || pData->length() == 0)
      return;
    std::vector<KaUInt8> png(static_cast<std::size_t>(pData->length()));
    pData->getBytes(png.data(), static_cast<KaUInt32>(png.size()));
    m_thumbnailPng = std::move(png);
    // A bitmap held so far would belong to another image; thumbnailBitmap makes a new one from the
    // PNG when asked.
    m_thumbnailBmp.clear();
    // Tells decomposeObject that the file's own record still holds this preview, so it need not be
    // written again.
    m_previewChanged = false;
    return;
  }
  const KaDbObjectId xdictId = pObject->extensionDictionary();
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(xdictId.isNull() ? nullptr : xdictId.openObject(KaDb::kForRead).get());
  if (pXDict.isNull() || !pXDict->has(KaString(kThumbnailKey)))
    return;
  KaDbXrecordPtr pRecord = KaDbXrecord::cast(pXDict->getAt(KaString(kThumbnailKey), KaDb::kForRead).get());
  // This dictionary and the record below are let go before removeXrecord, which opens both for
  // write.
  pXDict.release();
  if (pRecord.isNull())
    return;
  // The bytes of the leading run of 310 groups.
  std::vector<KaUInt8> bmp;
  for (KaResBufPtr pAt = pRecord->rbChain(); !pAt.isNull() && pAt->restype() == 310; pAt = pAt->next())
  {
    const KaBinaryData& chunk = pAt->getBinaryChunk();
    for (unsigned i = 0; i < chunk.length(); ++i)
      bmp.push_back(chunk[i]);
  }
  pRecord.release();
  // What is no readable bitmap stays where it is, so that nothing of it is lost.
  std::vector<KaUInt8> png = convertedOrNothing([&] { return KaPngEncoder::fromBitmap(bmp); });
  if (png.empty())
    return;
  // Both forms are kept: the bitmap for saves up to 2010, the PNG for newer ones. The record can
  // go then, as decomposeObject makes it again from the bitmap when such a version is written.
  m_thumbnailBmp = std::move(bmp);
  m_thumbnailPng = std::move(png);
  m_previewChanged = false;
  removeXrecord(pObject, kThumbnailKey);
}

KaDbLayoutUpdater* KaDbLayout::dbLayoutUpdater()
{
  return KaDbLayoutUpdater::instance();
}

const void* KaDbLayout::thumbnailBitmap(KaUInt32& size) const
{
  assertReadEnabled();
  KaDbLayoutImpl* pImpl = implOf(this);
  // The bitmap is made on the first request and kept, although the method is const. The returned
  // pointer leads into the layout's own buffer and holds until the preview is set again; the
  // caller does not free it. Unlike on saving, a PNG that cannot be decoded throws here.
  if (pImpl->m_thumbnailBmp.empty() && !pImpl->m_thumbnailPng.empty())
    pImpl->m_thumbnailBmp = KaPngDecoder::toBitmap(pImpl->m_thumbnailPng);
  const std::vector<KaUInt8>& bytes = pImpl->m_thumbnailBmp;
  size = static_cast<KaUInt32>(bytes.size());
  return bytes.empty() ? nullptr : bytes.data();
}

void KaDbLayout::setThumbnailBitmap(const void* pBytes, KaUInt32 size)
{
  if (!pBytes && size)
    throw KaError(eInvalidInput, KaString(L"thumbnail bitmap: no bytes for a size of ") + KaString().format(L"%u", size));
  assertWriteEnabled();
  KaDbLayoutImpl* pImpl = implOf(this);
  const auto* p = static_cast<const KaUInt8*>(pBytes);
  // Without bytes the range is empty and the preview is removed. The test avoids an offset on a
  // null pointer.
  pImpl->m_thumbnailBmp.assign(p, p ? p + size : p);
  // The PNG of the image before would win over the new bitmap in newer files.
  pImpl->m_thumbnailPng.clear();
  pImpl->m_previewChanged = true;
}

KaSmartPtr<KaGiRasterImage> KaDbLayout::getPreviewImage() const
{
  assertReadEnabled();
  const KaDbLayoutImpl* pImpl = implOf(this);
  // The PNG comes first because it needs no conversion; a lone bitmap is turned into a PNG for
  // this call and the result is not kept.
  if (!pImpl->m_thumbnailPng.empty())
    return KaPngDecoder::toRasterImage(pImpl->m_thumbnailPng);
  if (!pImpl->m_thumbnailBmp.empty())
    return KaPngDecoder::toRasterImage(KaPngEncoder::fromBitmap(pImpl->m_thumbnailBmp));
  return KaSmartPtr<KaGiRasterImage>();
}

void KaDbLayout::setPreviewImage(const KaGiRasterImage* pImage)
{
  // Encoded before a member is touched, so an image that cannot be encoded throws and leaves the
  // old preview. A null image gives no bytes and removes it.
  std::vector<KaUInt8> png = pImage ? KaPngEncoder::fromRasterImage(*pImage) : std::vector<KaUInt8>();
  assertWriteEnabled();
  KaDbLayoutImpl* pImpl = implOf(this);
  pImpl->m_thumbnailPng = std::move(png);
  pImpl->m_thumbnailBmp.clear();
  pImpl->m_previewChanged = true;
}

bool KaDbLayout::annoAllVisible() const
{
  KaResBufPtr pData = xData(kAnnoApp);
  // The chain begins with the application name, and the value follows as its second item. Missing
  // data or a missing second item means false.
  return !pData.isNull() && !pData->next().isNull() && pData->next()->getInt16() == 1;
}

void KaDbLayout::setAnnoAllVisible(bool visible)
{
  KaDbDatabase* pDb = database();
  if (visible)
  {
    if (!pDb)
      return;
    // The application name must be in the table before extended data can be attached under it.
    KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForRead).get());
    if (!pTable.isNull() && !pTable->has(kAnnoApp))
    {
      KaDbRegAppTableRecordPtr pRecord = KaDbRegAppTableRecord::createObject();
      pRecord->setName(KaString(kAnnoApp));
      pTable->upgradeOpen();
      pTable->add(pRecord.get());
    }
  }
  // With the name alone in the chain, setXData removes this application's data, after which
  // annoAllVisible answers false.
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(kAnnoApp));
  if (visible)
    pChain->setNext(KaResBuf::newRb(1070, KaInt16(1)).get());
  setXData(pChain.get());
}

namespace
{
// The first entity of the block that is not erased after skipping `skip` of them; null when none.
KaDbObjectId liveEntity(const KaDbObjectId& blockId, int skip)
{
  KaSmartPtr<KaDbBlockTableRecord> pBlock = KaDbBlockTableRecord::cast(blockId.openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return KaDbObjectId();
  // With skip 1 the first live entity lowers it to 0 and the second is returned; with 0 the first
  // one is returned.
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(true, true); !it->done(); it->step(true, true))
    if (skip-- <= 0)
      return it->objectId();
  return KaDbObjectId();
}
} // namespace

bool KaDbLayout::isInitialized() const
{
  assertReadEnabled();
  const KaDbObjectId block = implOf(this)->m_blockId;
  if (block.isNull())
    return false;
  if (implOf(this)->isModelLayout())
    return true;
  // A paper layout counts as initialized once its block holds a live entity, the model layout as
  // soon as it has a block.
  return !liveEntity(block, 0).isNull();
}

bool KaDbLayout::isEmpty() const
{
  assertReadEnabled();
  const KaDbObjectId block = implOf(this)->m_blockId;
  if (block.isNull())
    return true;
  // On paper the first entity is discounted, as a sheet with nothing but its overall viewport is
  // still empty. Model space has no such entity, so there a single one is enough.
  return liveEntity(block, implOf(this)->isModelLayout() ? 0 : 1).isNull();
}

KaDbObjectId KaDbLayout::activeViewportId() const
{
  assertReadEnabled();
  const KaDbLayoutImpl* pImpl = implOf(this);
  if (pImpl->isModelLayout())
  {
    // The model layout keeps no viewport of its own: its view is the record named *Active in the
    // viewport table. The result is null without a database or table.
    KaDbDatabase* pDb = database();
    if (!pDb)
      return KaDbObjectId();
    KaSmartPtr<KaDbSymbolTable> pTable =
        KaDbSymbolTable::cast(pDb->getViewportTableId().openObject(KaDb::kForRead).get());
    return pTable.isNull() ? KaDbObjectId() : pTable->getAt(L"*Active");
  }
  return KaDbLayoutImpl::validateLists(this)->activeViewport();
}

void KaDbLayout::setActiveViewportId(const KaDbObjectId& id)
{
  {
    if (!isViewportId(id))
      throw KaError(eNotThatKindOfClass, kaDbGetObjectIdName(id));
  }
  // The lists are brought up to date first, so the test for membership runs against the block's
  // viewports and not against a stale cache.
  KaDbLayoutImpl* pImpl = KaDbLayoutImpl::validateLists(this);
  if (std::find(pImpl->m_viewports.begin(), pImpl->m_viewports.end(), id) == pImpl->m_viewports.end())
    throw KaError(eInvalidInput, KaString(L"the viewport is not one of the layout's"));
  assertWriteEnabled();
  std::vector<KaDbObjectId>& activity = pImpl->m_activity;
  // Taken out before it goes in at the front, so the viewport stands in the list once and the
  // others keep their order: 1, 2, 3 with 3 made active becomes 3, 1, 2.
  activity.erase(std::remove(activity.begin(), activity.end(), id), activity.end());
  activity.insert(activity.begin(), id);
  KaDbDatabase* pDb = database();
  if (pDb && KaDbLayoutImpl::viewportHooks().syncActive)
  {
    // The hook is told only if this layout is the one on screen: TILEMODE decides whether that is
    // model or paper space. Its second argument says whether the viewport is the overall one, the
    // first in the list.
    const KaDbObjectId current = pDb->getTILEMODE() ? modelSpaceOf(pDb) : paperSpaceOf(pDb);
    if (!current.isNull() && current == pImpl->m_blockId)
      KaDbLayoutImpl::viewportHooks().syncActive(id, id == pImpl->m_viewports.front());
  }
}

KaDbObjectId KaDbLayout::overallVportId() const
{
  assertReadEnabled();
  const KaDbLayoutImpl* pImpl = KaDbLayoutImpl::validateLists(this);
  return pImpl->m_viewports.empty() ? KaDbObjectId() : pImpl->m_viewports.front();
}

std::vector<KaDbObjectId> KaDbLayout::getViewportArray() const
{
  assertReadEnabled();
  return KaDbLayoutImpl::validateLists(this)->liveViewports();
}

namespace
{
KaDbLayoutImpl::ViewportHooks& hooks()
{
  // Made on first use, so hooks can be set during static initialization of other modules without
  // regard to its order. There is one set for the whole program, and setViewportHooks replaces it
  // as a whole.
  static KaDbLayoutImpl::ViewportHooks s;
  return s;
}
} // namespace

void KaDbLayoutImpl::setViewportHooks(const ViewportHooks& h)
{
  hooks() = h;
}

const KaDbLayoutImpl::ViewportHooks& KaDbLayoutImpl::viewportHooks()
{
  return hooks();
}

// Makes the lists usable and returns the implementation that holds them. Valid lists are returned
// as they are. The model layout gets empty ones, another layout those of the buildFromFile hook,
// and if that is not set or does not leave valid lists, the block is walked. The layout is const
// to the caller, but its cache changes.
KaDbLayoutImpl* KaDbLayoutImpl::validateLists(const KaDbLayout* pLayout)
{
  pLayout->assertReadEnabled();
  KaDbLayoutImpl* pImpl = implOf(pLayout);
  if (pImpl->listsValid())
    return pImpl;
  KaDbDatabase* pDb = pLayout->database();
  if (pDb && !pImpl->m_blockId.isNull() && pImpl->m_blockId == modelSpaceOf(pDb))
  {
    pImpl->m_viewports.clear();
    pImpl->m_activity.clear();
    return pImpl;
  }
  // A drawing read from DXF numbered and ranked its viewports itself: those values order the lists.
  if (hooks().buildFromFile && hooks().buildFromFile(pLayout) && pImpl->listsValid())
    return pImpl;
  rebuildFromBlock(pLayout);
  return pImpl;
}

void KaDbLayoutImpl::rebuildFromBlock(const KaDbLayout* pLayout)
{
  KaDbLayoutImpl* pImpl = implOf(pLayout);
  KaSmartPtr<KaDbBlockTableRecord> pBlock;
  try
  {
    pBlock = KaDbBlockTableRecord::cast(pImpl->m_blockId.openObject(KaDb::kForRead, true).get());
  }
  catch (const KaError&)
  {
  }
  // A block that does not open leaves the lists as they were, since nothing could take their
  // place.
  if (pBlock.isNull())
    return;
  pImpl->m_viewports.clear();
  // The order of the block becomes the order of the list, so the first viewport in the block is
  // the overall one. Erased viewports are included.
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(true, false); !it->done(); it->step(true, false))
  {
    const KaDbObjectId id = it->objectId();
    if (isViewportId(id))
      pImpl->m_viewports.push_back(id);
  }
  // The one thing kept from the old lists is the first activity entry. If the block holds 1, 2, 3
  // and that entry was 3, the new order is 3, 1, 2; if the block no longer has it, the block's
  // order stands.
  const KaDbObjectId active = pImpl->m_activity.empty() ? KaDbObjectId() : pImpl->m_activity.front();
  pImpl->m_activity = pImpl->m_viewports;
  if (!active.isNull() && !pImpl->m_activity.empty() && active != pImpl->m_activity.front())
  {
    const auto at = std::find(pImpl->m_activity.begin(), pImpl->m_activity.end(), active);
    if (at != pImpl->m_activity.end())
    {
      pImpl->m_activity.erase(at);
      pImpl->m_activity.insert(pImpl->m_activity.begin(), active);
    }
  }
}

void KaDbLayoutImpl::invalidateLists(const KaDbLayout* pLayout)
{
  pLayout->assertReadEnabled();
  KaDbLayoutImpl* pImpl = implOf(pLayout);
  pImpl->m_viewports.clear();
  // The former active viewport is forgotten too, so a rebuild starts with the block's first one.
  pImpl->m_activity.assign(1, KaDbObjectId());
}

KaDbObjectIteratorPtr KaDbLayoutImpl::newViewportsIterator(const KaDbLayout* pLayout, bool skipErased)
{
  KaDbLayoutImpl* pImpl = validateLists(pLayout);
  return LayoutVpIter::newIterator(pLayout, &pImpl->m_viewports, true, skipErased);
}

KaDbObjectIteratorPtr KaDbLayoutImpl::newViewportsActivityIterator(const KaDbLayout* pLayout)
{
  KaDbLayoutImpl* pImpl = validateLists(pLayout);
  return LayoutVpIter::newIterator(pLayout, &pImpl->m_activity, true, true);
}

void kadbInvalidateLayoutViewports(const KaDbLayout* pLayout)
{
  KaDbLayoutImpl::invalidateLists(pLayout);
}

KaDbObjectIteratorPtr kadbNewViewportsIterator(const KaDbLayout* pLayout)
{
  return KaDbLayoutImpl::newViewportsIterator(pLayout, true);
}

KaDbObjectIteratorPtr kadbNewViewportsActivityIterator(const KaDbLayout* pLayout)
{
  return KaDbLayoutImpl::newViewportsActivityIterator(pLayout);
}

namespace
{
constexpr double kZero = 1e-10;
}

// Gives a layout without a paper size a default sheet, A4 in a metric drawing and Letter
// otherwise, and returns whether it did so. One dimension near zero is enough for the size to
// count as missing.
bool KaDbLayoutImpl::setupPaperSettings(KaDbLayout* pLayout, KaDbDatabase* pDb)
{
  KaDbLayoutImpl* p = implOf(pLayout);
  if (std::abs(p->m_paperWidth) > kZero && std::abs(p->m_paperHeight) > kZero)
    return false;
  const bool metric = pDb && pDb->getMEASUREMENT() == KaDb::kMetric;
  p->m_rotation = 1;
  p->m_plotType = 5;
  p->m_deviceName = KaString(L"none_device");
  p->updateFileDependencies(pLayout->database());
  if (metric)
  {
    p->m_paperUnits = 1;
    p->m_paperWidth = 210.0;
    p->m_paperHeight = 297.0;
    p->m_topMargin = 20.0;
    p->m_rightMargin = 7.5;
    p->m_bottomMargin = 20.0;
    p->m_leftMargin = 7.5;
    p->m_mediaName = KaString(L"ISO_A4_(210.00_x_297.00_MM)");
  }
  else
  {
    p->m_paperWidth = 215.9;
    p->m_paperHeight = 279.4;
    p->m_topMargin = 6.35001;
    p->m_rightMargin = 6.35001;
    p->m_bottomMargin = 6.35;
    p->m_leftMargin = 6.35;
    p->m_mediaName = KaString(L"Letter_(8.50_x_11.00_Inches)");
  }
  if (pDb)
  {
    // The limits are the sheet turned sideways and moved by the margins, so that the printable
    // corner is at the origin. For A4, x runs from -20 to 297 - 20 = 277 and y from -7.5 to 210 -
    // 7.5 = 202.5. For Letter the margin is 6.35 / 25.4 = 0.25, which gives 11 - 0.25 = 10.75 and
    // 8.5 - 0.25 = 8.25.
    pDb->setPLIMMIN(metric ? KaGePoint2d(-20.0, -7.5) : KaGePoint2d(-0.25, -0.25));
    pDb->setPLIMMAX(metric ? KaGePoint2d(277.0, 202.5) : KaGePoint2d(10.75, 8.25));
  }
  return true;
}

namespace
{
double scaleOf(const KaDbPlotSettingsImpl* p)
{
  // Bit 16 selects the standard scale. A custom scale with a denominator near zero gives 0, which
  // callers treat as no scale.
  if (p->m_flags & 16)
    return p->m_stdScale;
  return std::abs(p->m_customDenominator) > kZero ? p->m_customNumerator / p->m_customDenominator : 0.0;
}
} // namespace

// Computes the corners of the sheet and of its printable area in paper space units, counted from
// lower left by way of upper left. An A4 sheet with the default margins, rotation 1, scale 1 and
// no offsets has its paper from (-20, -7.5) to (277, 202.5) and its margins from (0, 0) to (257,
// 195).
void KaDbLayoutImpl::getBorderMarginRotatedRects(KaGePoint3d paper[4], KaGePoint3d margin[4]) const
{
  const double k = scaleOf(this);
  double L = 0, R = 0, T = 0, B = 0, H = 0, W = 0, ox = 0, oy = 0;
  // With no usable scale the sizes stay 0 and both rectangles shrink to a point, instead of a
  // division by zero.
  if (std::abs(k) > kZero)
  {
    L = m_leftMargin / k;
    R = m_rightMargin / k;
    T = m_topMargin / k;
    B = m_bottomMargin / k;
    H = m_paperHeight / k;
    W = m_paperWidth / k;
    ox = m_originX / k;
    oy = m_originY / k;
  }
  double ix = m_imageOriginX, iy = m_imageOriginY;
  // The stored sizes are millimetres; for paper in inches they are converted, the image origin
  // included.
  if (m_paperUnits == 0)
  {
    for (double* v : {&L, &R, &T, &B, &H, &W, &ox, &oy, &ix, &iy})
      *v /= 25.4;
  }
  switch (m_rotation)
  {
  case 1:
  {
    // A quarter turn moves each margin to the next side. The new values are gathered in locals
    // first, as assigning one by one would overwrite a margin still needed.
    const double l = T, t = R, r = B, b = L;
    L = l, T = t, R = r, B = b;
    std::swap(ox, oy);
    std::swap(H, W);
    break;
  }
  case 2:
    std::swap(T, B);
    std::swap(L, R);
    break;
  case 3:
  {
    const double l = B, t = L, r = T, b = R;
    L = l, T = t, R = r, B = b;
    std::swap(ox, oy);
    std::swap(H, W);
    break;
  }
  default: break;
  }
  const double x0 = -(ox + ix) - L;
  const double y0 = -(oy + iy) - B;
  paper[0] = KaGePoint3d(x0, y0, 0);
  paper[1] = KaGePoint3d(x0, y0 + H, 0);
  paper[2] = KaGePoint3d(x0 + W, y0 + H, 0);
  paper[3] = KaGePoint3d(x0 + W, y0, 0);
  margin[0] = KaGePoint3d(x0 + L, y0 + B, 0);
  margin[1] = KaGePoint3d(x0 + L, y0 + H - T, 0);
  margin[2] = KaGePoint3d(x0 + W - R, y0 + H - T, 0);
  margin[3] = KaGePoint3d(x0 + W - R, y0 + B, 0);
}

void KaDbLayoutImpl::getLayoutPaperExtents(const KaDbLayout* pLayout, KaGeExtents3d& extents)
{
  KaGePoint3d paper[4], margin[4];
  implOf(pLayout)->getBorderMarginRotatedRects(paper, margin);
  // Adds to what extents already holds; a caller that wants the sheet alone passes empty extents.
  for (const KaGePoint3d& corner : paper)
    extents.addPoint(KaGePoint3d(corner.x, corner.y, 0.0));
}

double KaDbLayoutImpl::psUnitToMM() const
{
  // Divides the paper's height as it lies by the height of the limits. Turned A4 gives 210 /
  // (202.5 + 7.5) = 1, turned Letter 215.9 / 8.5 = 25.4. When the limits have no height, scale and
  // paper units decide.
  const double d = m_limMax.y - m_limMin.y;
  if (std::abs(d) > kZero)
    return (m_rotation == 1 || m_rotation == 3 ? m_paperWidth : m_paperHeight) / d;
  return scaleOf(this) * (m_paperUnits == 0 ? 25.4 : 1.0);
}

KaResult KaDbLayout::getGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbLayoutImpl* pImpl = implOf(this);
  KaDbDatabase* pDb = pImpl->m_blockId.database();
  if (!pDb)
  {
    extents = KaGeExtents3d();
    return static_cast<KaResult>(35);
  }
  KaGeExtents3d result;
  if (pImpl->isModelLayout())
    result = KaGeExtents3d(KaGePoint3d(pDb->getLIMMIN().x, pDb->getLIMMIN().y, 0),
                           KaGePoint3d(pDb->getLIMMAX().x, pDb->getLIMMAX().y, 0));
  else
  {
    const KaDbLayoutImpl* pLists = KaDbLayoutImpl::validateLists(this);
    // With the overall viewport alone, or none, the limits stand for the sheet. Otherwise the
    // extents of the other viewports are joined, from index 1 on. One that is off is left out, and
    // without the viewportOn hook that goes for all of them.
    if (pLists->m_viewports.size() <= 1)
      result = KaGeExtents3d(KaGePoint3d(pImpl->m_limMin.x, pImpl->m_limMin.y, 0),
                             KaGePoint3d(pImpl->m_limMax.x, pImpl->m_limMax.y, 0));
    else
      for (std::size_t i = 1; i < pLists->m_viewports.size(); ++i)
      {
        const KaDbObjectId id = pLists->m_viewports[i];
        if (!hooks().viewportOn || !hooks().viewportOn(id))
          continue;
        KaSmartPtr<KaDbEntity> pViewport = KaDbEntity::cast(id.openObject(KaDb::kForRead).get());
        KaGeExtents3d one;
        if (!pViewport.isNull() && pViewport->getGeomExtents(one) == eOk && one.isValid())
          result.addExt(one);
      }
  }
  // If nothing gave valid extents, a sheet of A4 or Letter size on its side takes their place, so
  // success comes with a usable box.
  if (!result.isValid())
    result = pDb->getMEASUREMENT() == KaDb::kMetric ? KaGeExtents3d(KaGePoint3d(0, 0, 0), KaGePoint3d(297.0, 210.0, 0))
                                                      : KaGeExtents3d(KaGePoint3d(0, 0, 0), KaGePoint3d(11.0, 8.5, 0));
  extents = result;
  return eOk;
}

// Brings the database in line with the layout that has become current. For the model layout the
// active viewport table record is synchronized, and made first if it is missing. For a paper
// layout the values kept in the layout go into the database's paper space variables, where the
// setters above will find them from then on.
void KaDbLayoutImpl::activated(KaDbLayout* pLayout)
{
  KaDbDatabase* pDb = pLayout->database();
  if (!pDb)
    return;
  if (implOf(pLayout)->isModelLayout())
  {
    // A drawing without its viewport table has no view to follow.
    KaSmartPtr<KaDbViewportTable> pTable =
        KaDbViewportTable::cast(pDb->getViewportTableId().openObject(KaDb::kForRead).get());
    if (pTable.isNull())
      return;
    KaDbObjectId activeId = pTable->getActiveViewportId();
    if (activeId.isNull())
    {
      KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::createObject();
      pRecord->setName(KaDbSymUtil::viewportActiveName());
      pTable->upgradeOpen();
      activeId = pTable->add(pRecord.get());
    }
    // The table is let go before its record is opened for write.
    pTable.release();
    KaDbViewportTableRecordPtr pActive =
        KaDbViewportTableRecord::cast(activeId.safeOpenObject(KaDb::kForWrite).get());
    KaDbViewportTableRecordImpl::sync(pActive.get(), true);
    return;
  }
  const KaDbLayoutImpl* p = implOf(pLayout);
  pDb->setPSLTSCALE((p->m_layoutFlags & kPsltscaleBit) != 0);
  pDb->setPLIMCHECK((p->m_layoutFlags & kLimcheckBit) != 0);
  pDb->setPINSBASE(p->m_insBase);
  // The activatePaper hook, where it is set, takes charge of the limits; otherwise they are copied
  // here like the other values.
  if (hooks().activatePaper)
    hooks().activatePaper(pLayout);
  else
  {
    pDb->setPLIMMIN(p->m_limMin);
    pDb->setPLIMMAX(p->m_limMax);
  }
  pDb->setPEXTMIN(implOf(pLayout)->m_extMin);
  pDb->setPEXTMAX(implOf(pLayout)->m_extMax);
}

void KaDbLayoutImpl::onInitialActivation(KaDbLayout* pLayout)
{
  KaDbDatabase* pDb = pLayout ? pLayout->database() : nullptr;
  if (!pDb)
    return;
  // The model layout gets a second try through the table's own record of the active viewport. If
  // no view opens, the initialize hook is left out, but the cameras are still updated.
  KaDbObjectId active = pLayout->activeViewportId();
  if (active.isNull() && implOf(pLayout)->isModelLayout())
    if (KaDbViewportTablePtr pTable =
            KaDbViewportTable::cast(pDb->getViewportTableId().openObject(KaDb::kForRead).get());
        !pTable.isNull())
      active = pTable->getActiveViewportId();
  if (const auto initialize = viewportHooks().initializeSceneObjects)
    if (KaDbObjectPtr pView = active.openObject(KaDb::kForRead); !pView.isNull())
      initialize(pView.get());
  kadbInitialUpdateViewTableRecordCameras(pDb);
}

unsigned KaDbLayout::setAttributes(KaGiDrawableTraits* pTraits) const
{
  return KaDbPlotSettings::setAttributes(pTraits) | kDrawableIsAnEntity;
}

bool KaDbLayout::worldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  // The sheet is a backdrop for the screen: it is not drawn for extents, for plots, outside a
  // database or for plot types above kLayout. The answer is true even then, because nothing is
  // left to draw per viewport; viewportDraw is empty for that reason.
  if (!pWd || pWd->regenType() == KaGiWorldDraw::kForExtents || !dynamic_cast<KaDbDatabase*>(pWd->context()) ||
      pWd->isPlotGeneration() || static_cast<int>(plotType()) > static_cast<int>(KaDbPlotSettings::kLayout))
    return true;
  KaGiSubEntityTraits& traits = pWd->subEntityTraits();
  const unsigned flagsBefore = traits.drawFlags();
  traits.setDrawFlags(flagsBefore | KaGiSubEntityTraits::kSheetDrawFlags);
  traits.setSelectionFlags(1);
  KaGePoint3d paper[4], margin[4];
  KaDbLayoutImpl::getImpl(this)->getBorderMarginRotatedRects(paper, margin);
  traits.setLineWeight(static_cast<KaDb::LineWeight>(0));
  traits.setFillType(KaGiSubEntityTraits::kGiFillAlways);
  const unsigned background = pWd->paletteBackground();
  KaCmEntityColor fill;
  // The background has red in its lowest byte: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
  fill.setRGB(static_cast<KaUInt8>(background & 0xFF), static_cast<KaUInt8>((background >> 8) & 0xFF),
              static_cast<KaUInt8>((background >> 16) & 0xFF));
  traits.setTrueColor(fill);
  traits.setLineType(KaDbObjectId());
  // A module may draw any part of the sheet itself.
  KaSmartPtr<KaDbLayoutPaperPE> pPaper = KaDbLayoutPaperPE::cast(this);
  // When there is no extension, or it returns false, the default polygon is drawn; the two
  // outlines below follow the same rule. The filled sheet comes first, as it would cover outlines
  // drawn before it.
  if (pPaper.isNull() || !pPaper->drawPaperBackground(this, pWd, paper))
    pWd->geometry().polygon(4, paper);
  traits.setFillType(KaGiSubEntityTraits::kGiFillNever);
  KaCmEntityColor outline;
  outline.setColorIndex(7);
  traits.setTrueColor(outline);
  if (pPaper.isNull() || !pPaper->drawPaperOutline(this, pWd, paper))
    pWd->geometry().polygon(4, paper);
  if (pPaper.isNull() || !pPaper->drawMarginOutline(this, pWd, margin))
    pWd->geometry().polygon(4, margin);
  traits.setSelectionFlags(0);
  // Puts back the flags found at the start, so the sheet's own flags do not carry over to what is
  // drawn next.
  traits.setDrawFlags(flagsBefore);
  return true;
}

void KaDbLayout::viewportDraw(KaGiViewportDraw*) const {}
