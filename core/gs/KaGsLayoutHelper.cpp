/*
 * Holds what the layout helpers share: finding the view under a point, linking viewport objects to
 * their views, and keeping a helper's state in a stream. beginHelperSection fixes the layout of
 * that state: section number, drawing check, layout handle, active view, paper flag. The reading
 * methods must take the values in the same order, and some stop after the handle and leave the
 * rest to the next reader.
 */
#include "KaGsLayoutHelper.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbDatabase.h"
#include "KaDbObject.h"
#include "KaGsFilerCreatorPE.h"
#include "KaGsView.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaStreamBuf.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaGsLayoutHelper, KaGsDevice, KA_RX_NO_CONSTRUCTOR);

// Searches from the last view down, so where views overlap the later one wins. With four views,
// skip1 0 and skip2 1, positions 3 and 2 are tried and 0 is the fallback. A skip1 at or beyond the
// number of views gives -1.
int KaGsLayoutHelper::viewUnderPoint(const KaGsDevice* pDevice, const KaGePoint2d& screenPoint, int skip1, int skip2)
{
  if (!pDevice)
    return -1;
  for (int i = pDevice->numViews() - 1; i >= 0; --i)
  {
    if (i == skip1 || i == skip2)
      continue;
    const KaGsView* pView = pDevice->viewAt(i);
    if (pView && pView->isVisible() && pView->pointInViewport(screenPoint))
      return i;
  }
  return skip1 >= 0 && skip1 < pDevice->numViews() ? skip1 : -1;
}

void KaGsLayoutHelper::restoreGsViewDbLinkState() const
{
  const KaGsDevice* pDevice = underlyingDevice();
  if (!pDevice || !boundDatabase())
    return;
  for (int i = 0; i < pDevice->numViews(); ++i)
  {
    KaGsView* pView = pDevice->viewAt(i);
    if (!pView)
      continue;
    KaDbObjectPtr pObject = KaDbObjectId(pView->clientViewInfo().viewportObjectId).openObject(KaDb::kForRead);
    if (pObject.isNull())
      continue;
    // Attaching hands the reference returned by queryX to the smart pointer, which releases it at
    // the end of the pass.
    KaSmartPtr<KaDbAbstractViewportData> pData(pObject->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
    if (!pData.isNull())
      pData->setGsView(pObject.get(), pView);
  }
}

// The maker is found in two steps, its class by name in the class dictionary and then its instance
// as an extension of KaGsDevice. A failure at either step gives a null filer, which callers must
// test.
KaSmartPtr<KaGsFiler> KaGsLayoutHelper::createGsFiler(KaStreamBuf* pStream, int mode, KaDbDatabase* pDb)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxClass* pCreatorClass =
      pClasses ? static_cast<KaRxClass*>(pClasses->getAt(L"KaGsFilerCreatorPE").get()) : nullptr;
  if (!pCreatorClass || !KaGsDevice::desc())
    return KaSmartPtr<KaGsFiler>();
  KaRxObjectPtr pExtension = KaGsDevice::desc()->getX(pCreatorClass);
  auto* pCreator = dynamic_cast<KaGsFilerCreatorPE*>(pExtension.get());
  return pCreator ? pCreator->createFiler(pStream, mode, pDb) : KaSmartPtr<KaGsFiler>();
}

// No filer is passed, so the device's answer alone tells whether it can save.
bool KaGsLayoutHelper::supportLayoutGsStateSaving() const
{
  const KaGsDevice* pDevice = underlyingDevice();
  return pDevice && pDevice->saveDeviceState(nullptr);
}

bool KaGsLayoutHelper::storeLayoutGsState(KaStreamBuf* pStream, unsigned) const
{
  KaSmartPtr<KaGsFiler> pFiler = createGsFiler(pStream, KaGsFiler::kWrite, boundDatabase());
  if (pFiler.isNull())
    return false;
  saveDeviceState(pFiler.get());
  return true;
}

bool KaGsLayoutHelper::restoreLayoutGsState(KaStreamBuf* pStream, unsigned)
{
  KaDbDatabase* pDb = boundDatabase();
  KaSmartPtr<KaGsFiler> pFiler = createGsFiler(pStream, KaGsFiler::kRead, pDb);
  std::uint32_t section = 0;
  std::uint64_t layout = 0;
  // The handle is read to move the filer past it, and its value is not used here. The active view
  // and the paper flag are still unread when loadDeviceState takes over.
  if (pFiler.isNull() || !pDb || !pFiler->rdSectionBegin(section) || section != kHelperStateSection ||
      !pFiler->rdDbCheck() || !pFiler->rdHandle(layout))
    return false;
  return loadDeviceState(pFiler.get());
}

bool KaGsLayoutHelper::extractLayoutIdForGsState(KaStreamBuf* pStream, KaDbDatabase* pDb, KaDbObjectId& layoutId,
                                                 unsigned)
{
  if (!pStream || !pDb)
    return false;
  const KaUInt64 position = pStream->tell();
  bool ok = false;
  {
    // The inner scope drops the filer before the stream is put back, so its release cannot move
    // the position afterwards.
    KaSmartPtr<KaGsFiler> pFiler = createGsFiler(pStream, KaGsFiler::kRead, pDb);
    std::uint32_t section = 0;
    std::uint64_t layout = 0;
    ok = !pFiler.isNull() && pFiler->rdSectionBegin(section) && section == kHelperStateSection &&
         pFiler->rdDbCheck() && pFiler->rdHandle(layout);
    // On failure layoutId keeps the caller's value.
    if (ok)
      layoutId = pDb->getKaDbObjectId(KaDbHandle(layout));
  }
  pStream->seek(KaInt64(position), KaDb::kSeekFromStart);
  return ok;
}

void KaGsLayoutHelper::beginHelperSection(KaGsFiler* pFiler, std::uint32_t activeView, bool paper) const
{
  pFiler->wrSectionBegin(kHelperStateSection);
  pFiler->wrDbCheck();
  pFiler->wrHandle(KaUInt64(layoutId().getHandle()));
  pFiler->wrUInt32(activeView);
  pFiler->wrBool(paper);
}

KaGsLayoutHelper::HelperSection KaGsLayoutHelper::readHelperSection(KaGsFiler* pFiler, KaDbDatabase* pDb,
                                                                    KaDbObjectId* pLayoutId, std::uint32_t& activeView)
{
  // A filer already inside the helper's section, as restoreLayoutGsState leaves it, has the check
  // and the handle behind it. They are not read again, and pLayoutId is then not written.
  if (pFiler->currentSection() != kHelperStateSection)
  {
    std::uint32_t section = 0;
    std::uint64_t layout = 0;
    // A missing or different section counts as absent, not broken; only a helper section that
    // fails its check or ends early is broken.
    if (!pFiler->rdSectionBegin(section) || section != kHelperStateSection)
      return kSectionAbsent;
    if (!pDb || !pFiler->rdDbCheck() || !pFiler->rdHandle(layout))
      return kSectionBroken;
    if (pLayoutId)
      *pLayoutId = pDb->getKaDbObjectId(KaDbHandle(layout));
  }
  bool paper = false;
  // The paper flag is read to get past it and is not reported to the caller.
  return pFiler->rdUInt32(activeView) && pFiler->rdBool(paper) ? kSectionRead : kSectionBroken;
}
