/*
 * Draws a paper layout through an overall view of the sheet, a view per viewport and, when the
 * draw order asks for it, a helper-space view. m_viewInfos runs parallel to the device's view
 * indices, so views should come and go through this class. An update finds the lineweight scale,
 * settles which view draws the sheet, lets setViewsParams place, clip and filter the viewport
 * views, and then has the device draw. Once linked, changes to the layout, viewports, clip
 * entities and MAXACTVP arrive through DatabaseLink or the link reactors and end in initGsView,
 * layoutChanged or eraseView.
 */
#include "KaGsPaperLayoutHelperImpl.h"

#include "ClippingBoundaryBuilder.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbGsLinkReactor.h"
#include "KaDbGsViewSync.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbLayoutImpl.h"
#include "KaDbObjectIterator.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaError.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsFiler.h"
#include "KaGsView.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <cmath>

namespace
{
// Sizes, scales and matrix terms up to this count as zero.
constexpr double kTol = 1e-10;

// A null view gives a null id, so callers need to test only the id.
KaDbObjectId viewportOf(const KaGsView* pView)
{
  return pView ? KaDbObjectId(pView->clientViewInfo().viewportObjectId) : KaDbObjectId();
}

// A root drawable shown once, whatever the view was given before.
void addOnce(KaGsView* pView, KaGiDrawable* pDrawable, KaGsModel* pModel)
{
  if (!pView || !pDrawable)
    return;
  pView->erase(pDrawable);
  pView->add(pDrawable, pModel);
}

// Goes through the object's KaDbAbstractViewportData extension, whose reference from queryX is
// taken over by the smart pointer. An object without the extension is left as it is.
void setGsViewOf(const KaDbObject* pObject, KaGsView* pView)
{
  if (!pObject)
    return;
  KaSmartPtr<KaDbAbstractViewportData> pData(pObject->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  if (!pData.isNull())
    pData->setGsView(const_cast<KaDbObject*>(pObject), pView);
}

// Null means no object, no viewport data or no view set; callers do not tell these apart.
KaGsView* gsViewOf(const KaDbObject* pObject)
{
  if (!pObject)
    return nullptr;
  KaSmartPtr<KaDbAbstractViewportData> pData(pObject->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  return pData.isNull() ? nullptr : pData->gsView(pObject);
}

// layoutChanged passes over a viewport without a size and does not enter it in m_knownViewports,
// so it is looked at again on a later change, once it may have one.
bool hasSize(const KaDbViewport* pViewport)
{
  return std::fabs(pViewport->viewHeight()) > kTol && std::fabs(pViewport->width()) > kTol &&
         std::fabs(pViewport->height()) > kTol;
}
} // namespace

KaSmartPtr<KaGsPaperLayoutHelperImpl> KaGsPaperLayoutHelperImpl::createObject(KaGsDevice* pDevice,
                                                                             const KaDbObjectId& layoutId)
{
  // Refused before construction, since the constructor already asks the device for its views.
  if (!pDevice)
    throw KaError(eInvalidInput, KaString(L"a layout helper needs a device to draw on"));
  return KaRxObjectImpl<KaGsPaperLayoutHelperImpl>::createObject(pDevice, layoutId);
}

KaGsPaperLayoutHelperImpl::KaGsPaperLayoutHelperImpl(KaGsDevice* pDevice, const KaDbObjectId& layoutId)
    : m_pDevice(pDevice), m_layoutId(layoutId)
{
  m_link.m_pOwner = this;
  // Views already on the device get an entry each, so that the indices match from the start.
  m_viewInfos.resize(std::size_t(std::max(m_pDevice->numViews(), 0)));
  m_binding.init(pDevice);
}

KaGsPaperLayoutHelperImpl::~KaGsPaperLayoutHelperImpl()
{
  try
  {
    m_geo.eraseGeoDrawables();
    detachLinkReactors();
  }
  catch (...)
  {
    // The drawing may be half gone; the views are released with the device anyway. Links left on
    // viewports must not call back into this helper.
    for (const KaSmartPtr<KaDbObjectReactor>& pReactor : m_linkReactors)
      if (auto* pLink = dynamic_cast<KaDbGsLinkReactor*>(pReactor.get()))
        pLink->forgetHelper();
  }
}

KaGiContextForDbDatabase* KaGsPaperLayoutHelperImpl::context() const
{
  return dynamic_cast<KaGiContextForDbDatabase*>(m_pDevice->userGiContext());
}

KaDbDatabase* KaGsPaperLayoutHelperImpl::database() const
{
  KaGiContextForDbDatabase* pContext = context();
  return pContext ? pContext->getDatabase() : nullptr;
}

// A view that exists but is off the device gives -1 too; update uses this to see whether the
// helper-space view has to be added.
int KaGsPaperLayoutHelperImpl::viewportIndex(const KaGsView* pView) const
{
  for (int i = 0; i < m_pDevice->numViews(); ++i)
    if (m_pDevice->viewAt(i) == pView)
      return i;
  return -1;
}

int KaGsPaperLayoutHelperImpl::indexOfViewport(const KaDbObjectId& viewportId) const
{
  // Views that name no viewport have a null id, which a null argument would otherwise match.
  if (viewportId.isNull())
    return -1;
  // The helper-space view carries the same viewport id as the overall view, so both are left out
  // and only a viewport's own view can match.
  for (int i = 0; i < m_pDevice->numViews(); ++i)
    if (i != m_overallView && m_pDevice->viewAt(i) != m_pHelperView.get() &&
        viewportOf(m_pDevice->viewAt(i)) == viewportId)
      return i;
  return -1;
}

bool KaGsPaperLayoutHelperImpl::isViewportView(int index) const
{
  const KaGsView* pView = m_pDevice->viewAt(index);
  return pView && index != m_overallView && pView != m_pHelperView.get();
}

const KaGsPaperLayoutHelperImpl::ViewInfo* KaGsPaperLayoutHelperImpl::viewInfo(int index) const
{
  return index >= 0 && index < int(m_viewInfos.size()) ? &m_viewInfos[std::size_t(index)] : nullptr;
}

bool KaGsPaperLayoutHelperImpl::makeViewActive(KaGsView* pView)
{
  const int index = viewportIndex(pView);
  if (index < 0)
    return false;
  m_activeView = index;
  return true;
}

bool KaGsPaperLayoutHelperImpl::setActiveViewport(const KaDbObjectId& viewportId)
{
  // Here the overall view counts as well, so the sheet's own viewport can become active. The first
  // view with the id wins.
  for (int i = 0; i < m_pDevice->numViews(); ++i)
    if (viewportOf(m_pDevice->viewAt(i)) == viewportId)
    {
      m_activeView = i;
      return true;
    }
  return false;
}

bool KaGsPaperLayoutHelperImpl::setActiveViewport(const KaGePoint2d& screenPoint)
{
  const int last = m_pDevice->numViews() - 1;
  const bool helperLast = m_pHelperView && last >= 0 && m_pDevice->viewAt(last) == m_pHelperView.get();
  // The overall view and a helper-space view at the end of the list are left out: update gives
  // both the same rectangle, so they would be found under points meant for a viewport.
  const int index = viewUnderPoint(m_pDevice.get(), screenPoint, m_overallView, helperLast ? last : -1);
  if (index < 0)
    return false;
  m_activeView = index;
  return true;
}

void KaGsPaperLayoutHelperImpl::makeViewOverall(KaGsView* pView)
{
  const int index = viewportIndex(pView);
  if (index < 0)
    throw KaError(eInvalidInput, KaString(L"the overall view must be one of the device's views"));
  m_overallView = index;
}

void KaGsPaperLayoutHelperImpl::initGsView(KaGsView* pView, const KaDbViewport* pViewport)
{
  const int index = viewportIndex(pView);
  if (index < 0)
    throw KaError(eInvalidInput, KaString(L"the view to set up is not one of the device's views"));
  initGsView(index, pViewport);
}

bool KaGsPaperLayoutHelperImpl::viewPsCoordinates(int index, KaGePoint2d& lowerLeft, KaGePoint2d& upperRight) const
{
  const ViewInfo* pInfo = viewInfo(index);
  if (!pInfo || !m_pDevice->viewAt(index))
    return false;
  lowerLeft = pInfo->lowerLeft;
  upperRight = pInfo->upperRight;
  return true;
}

void KaGsPaperLayoutHelperImpl::setViewPsCoordinates(int index, const KaGePoint2d& lowerLeft,
                                                     const KaGePoint2d& upperRight)
{
  if (!viewInfo(index) || !m_pDevice->viewAt(index))
    return;
  m_viewInfos[std::size_t(index)].lowerLeft = lowerLeft;
  m_viewInfos[std::size_t(index)].upperRight = upperRight;
}

void KaGsPaperLayoutHelperImpl::setViewportClipRegion(int index, int loops, const int* pCounts,
                                                      const KaGePoint3d* pPoints)
{
  if (!viewInfo(index) || !m_pDevice->viewAt(index))
    return;
  ViewInfo& info = m_viewInfos[std::size_t(index)];
  // The old loops go first, so a call with no loops or a null array leaves the view without a
  // clip.
  info.counts.clear();
  info.points.clear();
  info.loops = 0;
  if (loops <= 0 || !pCounts || !pPoints)
    return;
  info.loops = loops;
  info.counts.assign(pCounts, pCounts + loops);
  // The points of all loops lie in one array, one loop after the other: counts of 4 and 3 copy 7
  // points. A negative count adds nothing.
  int total = 0;
  for (int count : info.counts)
    total += std::max(count, 0);
  info.points.assign(pPoints, pPoints + total);
}

// Brings one view in line with its viewport. Camera and frozen layers go to the view at once; the
// place on the sheet, the clip and the on state are kept in its ViewInfo, where setViewsParams
// finds them at the next update.
void KaGsPaperLayoutHelperImpl::initGsView(int index, const KaDbViewport* pViewport)
{
  KaGsView* pView = m_pDevice->viewAt(index);
  if (!pViewport || !pView)
    return;
  KaDbGsViewSync::setView(pView, pViewport);
  KaDbGsViewSync::fixOverallParams(pView, pViewport);

  KaDbObjectIdArray frozen;
  pViewport->getFrozenLayerList(frozen);
  std::vector<KaDbStub*> stubs;
  for (int i = 0; i < int(frozen.length()); ++i)
    stubs.push_back(frozen[i]);
  pView->setFrozenLayers(int(stubs.size()), stubs.data());

  // The view may have come onto the device without an entry here.
  if (index >= int(m_viewInfos.size()))
    m_viewInfos.resize(std::size_t(index) + 1);
  ViewInfo& info = m_viewInfos[std::size_t(index)];
  const KaGePoint3d c = pViewport->centerPoint();
  const double w = pViewport->width() / 2, h = pViewport->height() / 2;
  // In sheet units: centre (5, 4), width 6 and height 2 give (2, 3) to (8, 5). placeView later
  // maps these corners to the device.
  info.lowerLeft = KaGePoint2d(c.x - w, c.y - h);
  info.upperRight = KaGePoint2d(c.x + w, c.y + h);

  // The sheet's own viewport stops here, as the clip and on state below concern only viewports
  // lying on the sheet.
  const KaDbObjectId overallId = viewportOf(overallView());
  if (overallId.isNull() || overallId == pViewport->objectId())
    return;
  KaSmartPtr<KaDbViewport> pOverall = KaDbViewport::cast(overallId.openObject(KaDb::kForRead, true).get());
  if (pOverall.isNull())
    return;
  // A missing clip entity or layer counts as not frozen.
  bool clipLayerFrozen = false;
  const KaDbObjectId clipId = pViewport->nonRectClipEntityId();
  if (pViewport->isNonRectClipOn() && clipId.isValid())
  {
    KaDbEntityPtr pClip = KaDbEntity::cast(clipId.openObject(KaDb::kForRead).get());
    if (!pClip.isNull())
    {
      KaSmartPtr<KaDbLayerTableRecord> pLayer =
          KaDbLayerTableRecord::cast(pClip->layerId().openObject(KaDb::kForRead).get());
      clipLayerFrozen = !pLayer.isNull() && pLayer->isFrozen();
    }
  }
  if (pViewport->isNonRectClipOn() && !pOverall->isLayerFrozenInViewport(pViewport->layerId()) && !clipLayerFrozen)
  {
    // Only noted here: setViewsParams builds the boundary at the next update, because the builder
    // takes its deviation from the overall view.
    info.flags |= kClipPending;
    info.clipEntity = clipId;
  }
  else
  {
    // With clipping off, or a frozen layer involved, a boundary still waiting is dropped along
    // with the loops built before.
    info.flags &= ~std::uint32_t(kClipPending);
    info.clipEntity = KaDbObjectId();
    setViewportClipRegion(index, 0, nullptr, nullptr);
  }
  const bool on = pViewport->isOn();
  info.flags = on ? info.flags & ~std::uint32_t(kOff) : info.flags | kOff;
  // kResync marks a view whose visibility differs from the viewport's on state: a viewport that is
  // on with a hidden view clears kOff and sets kResync.
  info.flags = pView->isVisible() == on ? info.flags & ~std::uint32_t(kResync) : info.flags | kResync;
  // While kInBounds is set, kShown is left as it stands.
  if (!(info.flags & kInBounds))
    info.flags = on ? info.flags | kShown : info.flags & ~std::uint32_t(kShown);
}

KaGsViewPtr KaGsPaperLayoutHelperImpl::addViewport(const KaDbViewport* pViewport)
{
  // A negative index makes insertViewport append.
  return insertViewport(-1, pViewport);
}

KaGsViewPtr KaGsPaperLayoutHelperImpl::insertViewport(int index, const KaDbViewport* pViewport)
{
  KaGiContextForDbDatabase* pContext = context();
  KaDbDatabase* pDb = database();
  if (!pViewport || !pContext || !pDb)
    throw KaError(eInvalidInput, KaString(L"a viewport view needs a viewport and a drawing context with a drawing"));
  KaGsClientViewInfo info;
  pContext->fillGsClientViewInfo(pViewport->objectId(), info);
  info.viewportFlags |= kViewportView;
  KaGsViewPtr pView = m_pDevice->createView(&info, false);
  // The view lies on the sheet and must not paint a background over it.
  pView->setClearColor(KaGsView::kTransparent);
  if (index < 0)
    addView(pView.get());
  else
    insertView(index, pView.get());
  // Comes after the view went onto the device, since initGsView throws for a view the device does
  // not have.
  initGsView(pView.get(), pViewport);
  KaDbObjectPtr pModelSpace = pDb->getModelSpaceId().safeOpenObject(KaDb::kForRead);
  pView->add(pModelSpace.get(), gsModel());
  makeViewActive(pView.get());
  return pView;
}

void KaGsPaperLayoutHelperImpl::linkView(KaGsView* pView, bool link)
{
  // A view that names no viewport has no record to put a reactor on.
  if (!m_pLinkedDb || viewportOf(pView).isNull())
    return;
  if (link)
    KaDbGsLinkReactorsHelper::attachView(m_linkReactors, pView, this);
  else
    KaDbGsLinkReactorsHelper::detachView(m_linkReactors, pView);
}

// Tells DatabaseLink whether a viewport's changes already reach the helper through a link reactor,
// so that they are not handled twice.
bool KaGsPaperLayoutHelperImpl::hasLinkReactorOn(const KaDbObjectId& id) const
{
  for (const KaSmartPtr<KaDbObjectReactor>& pReactor : m_linkReactors)
    if (const auto* pLink = dynamic_cast<const KaDbGsLinkReactorMS*>(pReactor.get());
        pLink && pLink->viewportObjectId() == id)
      return true;
  return false;
}

void KaGsPaperLayoutHelperImpl::storeFlags(std::vector<std::uint32_t>& flags) const
{
  flags.resize(m_viewInfos.size());
  for (std::size_t i = 0; i < m_viewInfos.size(); ++i)
    flags[i] = m_viewInfos[i].flags;
}

void KaGsPaperLayoutHelperImpl::restoreFlags(const std::vector<std::uint32_t>& flags)
{
  // Views may have come or gone since storeFlags, so only the indices present in both lists are
  // restored.
  const std::size_t count = std::min(flags.size(), m_viewInfos.size());
  for (std::size_t i = 0; i < count; ++i)
  {
    // kShown is kept from the present state while the other flags come back: stored kOff and
    // kShown over an entry without kShown leave kOff alone.
    const std::uint32_t shown = m_viewInfos[i].flags & kShown;
    m_viewInfos[i].flags = (flags[i] & ~std::uint32_t(kShown)) | shown;
  }
}

// Takes over the drawing's present MAXACTVP and tells whether it differs from the last known
// value. Unlinked, or with a layout that does not open, it changes nothing and answers false.
bool KaGsPaperLayoutHelperImpl::MAXACTVPChanged(bool)
{
  if (!m_pLinkedDb)
    return false;
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(m_layoutId.openObject(KaDb::kForRead).get());
  if (pLayout.isNull())
    return false;
  const int before = m_maxActVp;
  m_maxActVp = m_pLinkedDb->getMAXACTVP();
  return m_maxActVp != before;
}

void KaGsPaperLayoutHelperImpl::updateViewportsState(KaGsView*)
{
  MAXACTVPChanged(true);
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(m_layoutId.openObject(KaDb::kForRead).get());
  if (!pLayout.isNull())
    layoutChanged(pLayout.get(), false);
}

void KaGsPaperLayoutHelperImpl::addView(KaGsView* pView)
{
  const int before = m_pDevice->numViews();
  m_pDevice->addView(pView);
  // Sized from the device's own count, so a view that the device did not take adds no entry.
  m_viewInfos.resize(std::size_t(std::max(m_pDevice->numViews(), 0)));
  // Views added after the first count come before the older ones under MAXACTVP.
  if (m_pDevice->numViews() > before && !m_filter.getFlag(3, ViewportsFilter::kInitial))
    m_viewInfos.back().flags |= kPriority;
  m_filter.setRecompute();
  linkView(pView, true);
}

void KaGsPaperLayoutHelperImpl::insertView(int index, KaGsView* pView)
{
  const int before = m_pDevice->numViews();
  m_pDevice->insertView(index, pView);
  // The device took no view, so entries and indices must not shift.
  if (m_pDevice->numViews() == before)
    return;
  // With 3 views, an index of 7 becomes 3 and one of -2 becomes 0.
  const int at = std::clamp(index, 0, before);
  ViewInfo info;
  if (!m_filter.getFlag(3, ViewportsFilter::kInitial))
    info.flags |= kPriority;
  // The entries can be fewer than the device's views, so the position is also held to their end.
  m_viewInfos.insert(m_viewInfos.begin() + std::min<std::ptrdiff_t>(at, std::ptrdiff_t(m_viewInfos.size())), info);
  m_filter.setRecompute();
  // The overall and active views stay the views they were.
  if (at <= m_overallView && before > 0)
    ++m_overallView;
  // The first view of an empty device leaves both indices at 0, hence the test of before.
  if (at <= m_activeView && before > 0)
    ++m_activeView;
  linkView(pView, true);
}

bool KaGsPaperLayoutHelperImpl::eraseView(KaGsView* pView)
{
  const int index = viewportIndex(pView);
  return index >= 0 && eraseView(index);
}

bool KaGsPaperLayoutHelperImpl::eraseView(int index)
{
  KaGsViewPtr pView(m_pDevice->viewAt(index));
  if (pView.isNull())
    return false;
  // Unlinked while the view is still on the device and names its viewport.
  linkView(pView.get(), false);
  if (!m_pDevice->eraseView(index))
    return false;
  if (index < int(m_viewInfos.size()))
  {
    // Erasing a view flagged kClientBeyondLimit lets the filter's result stand; erasing any other
    // has it worked out again.
    if (!(m_viewInfos[std::size_t(index)].flags & ViewportsFilter::kClientBeyondLimit))
      m_filter.setRecompute();
    // Erasing index 2 moves entry 3 to place 2, just as the device moves its views.
    m_viewInfos.erase(m_viewInfos.begin() + index);
  }
  // With overall view 0 and active view 3, erasing view 1 leaves 0 and 2, so both indices still
  // mean the same views.
  if (index < m_overallView)
    --m_overallView;
  if (index < m_activeView)
    --m_activeView;
  return true;
}

void KaGsPaperLayoutHelperImpl::eraseAllViews()
{
  // The links are released before the views they name leave the device.
  detachLinkReactors();
  m_pDevice->eraseAllViews();
  m_viewInfos.clear();
  m_filter.setRecompute();
  m_overallView = 0;
  m_activeView = 0;
}

void KaGsPaperLayoutHelperImpl::attachLinkReactors()
{
  KaGiContextForDbDatabase* pContext = context();
  KaDbDatabase* pDb = database();
  if (m_pLinkedDb || !pDb || (pContext && pContext->isLayoutHelperLinkReactorsDisabled()))
    return;
  m_pLinkedDb = pDb;
  pDb->addReactor(&m_link);
  KaDbGsLinkReactorsHelper::attachLinkReactors(m_pDevice.get(), m_linkReactors, this);
  // What the views show now is what the layout had at this moment.
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(m_layoutId.safeOpenObject(KaDb::kForRead).get());
  // layoutChanged takes in only viewports missing from this list, so those already shown here do
  // not get a second view.
  m_knownViewports.clear();
  for (int i = 0; i < m_pDevice->numViews(); ++i)
    m_knownViewports.push_back(viewportOf(m_pDevice->viewAt(i)));
  m_activeViewport = pLayout.isNull() ? KaDbObjectId() : pLayout->activeViewportId();
  m_maxActVp = pDb->getMAXACTVP();
  // Comes after m_link was added, so the helper's views follow a change before the shared model
  // hears of it.
  m_binding.reattach();
}

void KaGsPaperLayoutHelperImpl::detachLinkReactors()
{
  if (!m_pLinkedDb)
    return;
  KaDbGsLinkReactorsHelper::detachLinkReactors(m_linkReactors);
  // The sheet viewport may name the helper-space view without a link (set up while it was off the device).
  if (!m_pHelperView.isNull())
  {
    KaDbObjectPtr pObject = viewportOf(m_pHelperView.get()).openObject(KaDb::kForRead, true);
    // The name is taken back only while it is still the helper-space view; another view set in the
    // meantime stays.
    if (!pObject.isNull() && gsViewOf(pObject.get()) == m_pHelperView.get())
      setGsViewOf(pObject.get(), nullptr);
  }
  m_pLinkedDb->removeReactor(&m_link);
  m_pLinkedDb = nullptr;
}

// Takes in the layout's viewports that are not yet known, giving each a view unless it already has
// one on this device, and then follows the layout's active viewport. True when a viewport was
// taken in or the active one changed; a new MAXACTVP alone does not count.
bool KaGsPaperLayoutHelperImpl::layoutChanged(const KaDbLayout* pLayout, bool maxActVpChanged)
{
  // Taking a viewport in may make the layout tell of itself again: that round has nothing to add.
  if (!m_pLinkedDb || !pLayout || m_inLayoutChanged)
    return false;
  m_inLayoutChanged = true;
  // Clears the flag on every way out, exceptions included. Left set, it would make later calls
  // return at once.
  struct Reset
  {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{m_inLayoutChanged};
  const KaDbObjectId overallId = pLayout->overallVportId();
  int added = 0;
  for (KaDbObjectIteratorPtr pIt = KaDbLayoutImpl::newViewportsActivityIterator(pLayout); !pIt->done(); pIt->step())
  {
    const KaDbObjectId id = pIt->objectId();
    if (id == overallId || std::find(m_knownViewports.begin(), m_knownViewports.end(), id) != m_knownViewports.end())
      continue;
    KaSmartPtr<KaDbViewport> pViewport = KaDbViewport::cast(id.openObject(KaDb::kForRead).get());
    if (pViewport.isNull() || !hasSize(pViewport.get()))
      continue;
    // insertViewport makes its new view active, so the present one is kept and put back below.
    KaGsView* pActive = activeView();
    m_knownViewports.push_back(id);
    KaGsView* pView = pViewport->gsView();
    // The viewport may name a view of another device; this device then gets a view of its own.
    if (!pView || viewportIndex(pView) < 0)
    {
      // A new view goes in front of the helper-space view, which so stays last, where
      // setActiveViewport looks for it.
      const int at = m_pHelperView.isNull() ? -1 : viewportIndex(m_pHelperView.get());
      pView = (at >= 0 ? insertViewport(at, pViewport.get()) : addViewport(pViewport.get())).get();
    }
    if (!pViewport->isOn() && pView->isVisible())
      pView->hide();
    makeViewActive(pActive);
    ++added;
  }
  if (added > 0 || maxActVpChanged)
    MAXACTVPChanged(true);
  bool activeChanged = false;
  const KaDbObjectId active = pLayout->activeViewportId();
  if (active != m_activeViewport)
  {
    setActiveViewport(active);
    m_activeViewport = active;
    activeChanged = true;
  }
  return added > 0 || activeChanged;
}

void KaGsPaperLayoutHelperImpl::viewportModified(const KaDbViewport* pViewport)
{
  // indexOfViewport leaves the overall view out, so the sheet's own viewport is matched to it
  // here.
  const int index = pViewport->objectId() == viewportOf(overallView()) ? m_overallView
                                                                        : indexOfViewport(pViewport->objectId());
  if (index >= 0)
    initGsView(index, pViewport);
  // Viewports of other layouts bring nothing new to this one.
  if (KaDbViewportImpl::layoutId(pViewport) != m_layoutId)
    return;
  // A viewport that had no view until now, say because it had no size, is taken in this way.
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(m_layoutId.openObject(KaDb::kForRead).get());
  if (!pLayout.isNull())
    layoutChanged(pLayout.get(), false);
}

void KaGsPaperLayoutHelperImpl::viewportErased(const KaDbViewport* pViewport, bool erased)
{
  const KaDbObjectId id = pViewport->objectId();
  if (erased)
  {
    // The index is looked up by id, and a viewport never shown here needs nothing done.
    const int index = indexOfViewport(id);
    if (index < 0)
      return;
    eraseView(index);
    // Unerasing takes the viewport in again as a new one.
    m_knownViewports.erase(std::remove(m_knownViewports.begin(), m_knownViewports.end(), id),
                           m_knownViewports.end());
    return;
  }
  // From here on the viewport has been brought back; only one of this layout is taken in again.
  if (KaDbViewportImpl::layoutId(pViewport) != m_layoutId)
    return;
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(m_layoutId.openObject(KaDb::kForRead).get());
  if (!pLayout.isNull())
    layoutChanged(pLayout.get(), false);
}

// Sets up anew each viewport view that is clipped by this entity, which marks its boundary to be
// built again at the next update. A viewport with clipping switched off is passed over.
void KaGsPaperLayoutHelperImpl::clipEntityModified(const KaDbObjectId& entityId)
{
  for (int i = 0; i < int(m_viewInfos.size()); ++i)
  {
    if (!isViewportView(i))
      continue;
    KaSmartPtr<KaDbViewport> pViewport =
        KaDbViewport::cast(viewportOf(m_pDevice->viewAt(i)).openObject(KaDb::kForRead).get());
    if (!pViewport.isNull() && pViewport->isNonRectClipOn() && pViewport->nonRectClipEntityId() == entityId)
      initGsView(i, pViewport.get());
  }
}

void KaGsPaperLayoutHelperImpl::DatabaseLink::objectModified(const KaDbDatabase*, const KaDbObject* pObject)
{
  if (!pObject || pObject->isErased())
    return;
  if (pObject->objectId() == m_pOwner->m_layoutId)
  {
    if (const KaDbLayout* pLayout = dynamic_cast<const KaDbLayout*>(pObject))
      m_pOwner->layoutChanged(pLayout, false);
    return;
  }
  if (const KaDbViewport* pViewport = dynamic_cast<const KaDbViewport*>(pObject))
  {
    // A viewport with a view follows through its link reactor.
    if (!m_pOwner->hasLinkReactorOn(pViewport->objectId()))
      m_pOwner->viewportModified(pViewport);
    return;
  }
  // Any other entity may be the clip boundary of a viewport; clipEntityModified finds out by
  // comparing ids.
  if (dynamic_cast<const KaDbEntity*>(pObject))
    m_pOwner->clipEntityModified(pObject->objectId());
}

void KaGsPaperLayoutHelperImpl::DatabaseLink::objectErased(const KaDbDatabase*, const KaDbObject* pObject,
                                                           bool erased)
{
  // As with changes, a viewport that has a link reactor is left to that reactor.
  if (const KaDbViewport* pViewport = dynamic_cast<const KaDbViewport*>(pObject))
    if (!m_pOwner->hasLinkReactorOn(pViewport->objectId()))
      m_pOwner->viewportErased(pViewport, erased);
}

void KaGsPaperLayoutHelperImpl::DatabaseLink::headerSysVar_MAXACTVP_Changed(const KaDbDatabase* pDb)
{
  if (!m_pOwner->m_pLinkedDb || !pDb)
    return;
  // The new limit is taken over here, so layoutChanged is told that it need not read it again.
  m_pOwner->MAXACTVPChanged(false);
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(m_pOwner->m_layoutId.openObject(KaDb::kForRead).get());
  if (!pLayout.isNull())
    m_pOwner->layoutChanged(pLayout.get(), false);
}

void KaGsPaperLayoutHelperImpl::DatabaseLink::goodbye(const KaDbDatabase*)
{
  // The viewports go with the drawing: their reactors have nothing left to detach from.
  m_pOwner->m_linkReactors.clear();
  // With no linked drawing detachLinkReactors returns at once, so the destructor does not reach
  // for a drawing that is gone.
  m_pOwner->m_pLinkedDb = nullptr;
}

// Finds the scale from lineweights to device units, from the view's matrix alone or, given a
// layout, from its print scale as well. The result is 0 without a view, and for a plot whose
// layout does not print lineweights.
double KaGsPaperLayoutHelperImpl::calcLwScale(const KaGsView* pView, const KaDbDatabase* pDb,
                                              const KaDbLayout* pLayout, bool plot)
{
  if (!pView)
    return 0.0;
  const KaGeMatrix3d m = pView->worldToDeviceMatrix();
  // A view turned by 90 degrees has its scale factors off the diagonal, so they are read from
  // there.
  const bool rotated = std::fabs(m(0, 1)) > kTol;
  // Diagonal terms of 40 give 0.4, which an English drawing divides by 25.4 to about 0.0157.
  double scale = (rotated ? std::max(m(0, 1), m(1, 0)) : std::max(m(0, 0), m(1, 1))) * 0.01;
  if (pDb && pDb->getMEASUREMENT() == KaDb::kEnglish)
    scale /= 25.4;
  if (!pLayout)
    return scale;
  if (plot && !pLayout->printLineweights())
    return 0.0;
  double printScale = 1.0;
  if (pLayout->useStandardScale())
    pLayout->getStdScale(printScale);
  else
  {
    double numerator = 1.0, denominator = 1.0;
    pLayout->getCustomPrintScale(numerator, denominator);
    // A scale with no denominator is taken as no scale, like a scale of 0.
    printScale = std::fabs(denominator) > kTol ? numerator / denominator : 0.0;
  }
  // Rules out a division by zero below: a scale of about 0 becomes 1, and a negative one loses its
  // sign.
  if (std::fabs(printScale) <= kTol)
    printScale = 1.0;
  else if (printScale < -kTol)
    printScale = -printScale;
  const KaGePoint3d origin = m * KaGePoint3d(0, 0, 0);
  // At 10 device units per sheet unit and a print scale of 0.5, the point lies at y = 2, which
  // makes d = 20 and the scale 0.2. Subtracting the mapped origin removes the matrix's offset. A
  // plot that scales lineweights multiplies by 0.5 again and gets 0.1.
  const KaGePoint3d unit = m * KaGePoint3d(0, 1.0 / printScale, 0);
  const double d = rotated ? unit.x - origin.x : unit.y - origin.y;
  scale = std::fabs(d) * 0.01;
  if (pLayout->plotPaperUnits() == KaDbPlotSettings::kInches)
    scale /= 25.4;
  if (scale != 0.0 && plot && pLayout->scaleLineweights())
    scale *= printScale;
  return scale;
}

// Makes the helper-space view but does not put it on the device; update does that where it is
// needed. The view names the same viewport as the overall view.
void KaGsPaperLayoutHelperImpl::createHelperSpaceView(KaGiContextForDbDatabase* pContext, KaGsView* pOverall,
                                                      const KaDbLayout* pLayout, bool first)
{
  KaGsClientViewInfo info;
  pContext->fillGsClientViewInfo(pLayout->overallVportId(), info);
  info.viewportFlags |= kHelperSpaceView;
  info.viewportObjectId = pOverall->clientViewInfo().viewportObjectId;
  m_pHelperView = m_pDevice->createView(&info, true);
  m_pHelperView->setClearColor(KaGsView::kTransparent);
  // With viewports drawn first this view draws the sheet, so it gets it now. Otherwise the sheet
  // is added only after the device has drawn.
  if (first)
  {
    KaDbObjectPtr pSheet = pLayout->getBlockTableRecordId().safeOpenObject(KaDb::kForRead);
    m_pHelperView->add(pSheet.get(), gsModel());
  }
}

// Maps the two sheet corners to the device: with 10 device units per sheet unit and no offset, (2,
// 3) to (8, 5) becomes (20, 30) to (80, 50).
void KaGsPaperLayoutHelperImpl::placeView(int index, KaGsView* pView, const KaGeMatrix3d& worldToDevice)
{
  const ViewInfo& info = m_viewInfos[std::size_t(index)];
  const KaGePoint3d lowerLeft = worldToDevice * KaGePoint3d(info.lowerLeft.x, info.lowerLeft.y, 0);
  const KaGePoint3d upperRight = worldToDevice * KaGePoint3d(info.upperRight.x, info.upperRight.y, 0);
  KaGsDCRectDouble rect;
  rect.m_min = KaGePoint2d(lowerLeft.x, lowerLeft.y);
  rect.m_max = KaGePoint2d(upperRight.x, upperRight.y);
  pView->setViewport(rect);
}

void KaGsPaperLayoutHelperImpl::setViewsParams(KaGiContextForDbDatabase* pContext, KaGsView* pOverall,
                                               bool psltscale, double lineweightScale)
{
  const KaGeMatrix3d w = pOverall->worldToDeviceMatrix();
  // Lines the entries up with the device before the loop uses them by index.
  m_viewInfos.resize(std::size_t(std::max(m_pDevice->numViews(), 0)));
  KaDbDatabase* pDb = database();
  if (m_pLinkedDb && pDb)
    m_maxActVp = pDb->getMAXACTVP();
  // The filter works in three steps that must keep their order: set up for all views, filterView
  // on each viewport view once it is placed, and executeViewsFiltration after the loop.
  m_filter.setupFilters(m_pDevice->numViews(), m_pDevice.get(), pContext && pContext->isPlotGeneration(), m_maxActVp);
  for (int i = 0; i < m_pDevice->numViews(); ++i)
  {
    KaGsView* pView = m_pDevice->viewAt(i);
    if (pContext && pContext->isContextualColorsManagementEnabled())
      pContext->updateContextualColors(pView);
    // The overall and helper-space views get their rectangle and scales elsewhere, so they stop
    // after the colours.
    if (!isViewportView(i))
      continue;
    ViewInfo& info = m_viewInfos[std::size_t(i)];
    placeView(i, pView, w);
    m_filter.filterView(i, pView, &info.flags);
    const double sheetWidth = info.upperRight.x - info.lowerLeft.x;
    // With PSLTSCALE on, linetypes follow the sheet and not the viewport's zoom: a field 200 wide
    // shown on 8 sheet units gives 25. With it off, or without a sheet width, the factor is 1.
    pView->setLinetypeScaleMultiplier(psltscale && std::fabs(sheetWidth) > kTol ? pView->fieldWidth() / sheetWidth
                                                                                : 1.0);
    // The boundary is built once per change. When building fails, the loops are cleared and the
    // view draws its whole rectangle.
    if (info.flags & kClipPending)
    {
      ClippingBoundaryBuilder builder(pContext);
      builder.setDeviation(pOverall);
      if (builder.buildBoundary(info.clipEntity))
        setViewportClipRegion(i, builder.loops(), builder.counts(), builder.points());
      else
        setViewportClipRegion(i, 0, nullptr, nullptr);
      info.flags &= ~std::uint32_t(kClipPending);
    }
    std::vector<KaGePoint2d> loopPoints;
    // The stored loops are in sheet coordinates, so mapping them at each update follows a zoom of
    // the overall view without building them again.
    for (const KaGePoint3d& p : info.points)
    {
      const KaGePoint3d d = w * p;
      loopPoints.emplace_back(d.x, d.y);
    }
    // A view whose clip went away draws its whole rectangle again.
    pView->setViewportClipRegion(info.loops, info.counts.data(), loopPoints.data());
    pView->setLineweightToDcScale(lineweightScale);
  }
  m_filter.executeViewsFiltration();
}

// Settles who draws the sheet before the device draws, and puts the sheet back afterwards on the
// view it was taken from. With viewports drawn first the helper-space view draws it, otherwise the
// overall view does.
void KaGsPaperLayoutHelperImpl::update()
{
  KaGiContextForDbDatabase* pContext = context();
  KaDbDatabase* pDb = database();
  KaGsGeoDrawables::Setting geo =
      KaGsGeoDrawables::Setting::of(m_pDevice.get(), activeView(), gsModel(), pDb, pContext);
  geo.pSkip1 = overallView();
  geo.pSkip2 = m_pHelperView.get();
  m_geo.updateGeoDrawables(geo);
  const int n = m_pDevice->numViews();
  KaSmartPtr<KaDbLayout> pLayout;
  KaDbObjectPtr pSheet;
  KaGsView* pOverall = nullptr;
  // A device without views needs no drawing or layout, and the update goes straight to the device.
  if (n > 0)
  {
    if (!pContext || !pDb)
      throw KaError(eNoDatabase, KaString(L"the paper layout's device has no drawing context with a drawing"));
    pLayout = KaDbLayout::cast(m_layoutId.safeOpenObject(KaDb::kForRead).get());
    if (pLayout.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"the paper layout helper's layout is no layout"));
    pOverall = overallView();
    if (!pOverall)
      throw KaError(eInvalidInput, KaString(L"the paper layout has no overall view"));
    pSheet = pLayout->getBlockTableRecordId().safeOpenObject(KaDb::kForRead);
    const bool plot = pContext->isPlotGeneration();
    // Stays 0 when LWDISPLAY is off, except for plots, where calcLwScale goes by the layout's own
    // print setting.
    double scale = 0.0;
    if (pDb->getLWDISPLAY() || plot)
      scale = calcLwScale(pOverall, pDb, pLayout.get(), plot);
    pOverall->setLineweightToDcScale(scale);
    pOverall->setLinetypeScaleMultiplier(1.0);
    pOverall->setClearColor(KaGsView::kDeviceBackground);
    if (n > 1)
    {
      const bool first = pLayout->drawViewportsFirst();
      const bool keep = pContext->isKeepPSLayoutHelperViewEnabled();
      const bool none = m_pHelperView.isNull();
      const bool erase = pContext->erasePSLayoutHelperView();
      // Opened even when erased, so that the view it names can still be set.
      KaDbObjectPtr pOverallVp = pLayout->overallVportId().openObject(KaDb::kForRead, true);
      // The views are rearranged in three cases: the helper-space view is to be kept but does not
      // exist yet while the sheet is drawn first; viewports are drawn first and the view is erased
      // after each drawing; or it is not erased and the draw order differs from the last update's.
      if ((keep && !first && none) || (first && erase) || (!erase && first != m_drawViewportsFirst))
      {
        if (none)
          createHelperSpaceView(pContext, pOverall, pLayout.get(), first);
        if (keep)
        {
          // The helper-space view stays on the device here, so the sheet is taken from whichever
          // of the two views must not draw it this time.
          if (first)
            pOverall->erase(pSheet.get());
          else if (!none)
            m_pHelperView->erase(pSheet.get());
          if (none)
          {
            // Added at the end, so that it comes after the viewport views.
            addView(m_pHelperView.get());
            setGsViewOf(pOverallVp.get(), m_pHelperView.get());
          }
        }
        else if (!first)
        {
          // The sheet is drawn first again: the overall view gets it back, the helper-space view
          // leaves the device, and the sheet's viewport names the overall view.
          addOnce(pOverall, pSheet.get(), gsModel());
          eraseView(m_pHelperView.get());
          setGsViewOf(pOverallVp.get(), pOverall);
        }
        else
        {
          pOverall->erase(pSheet.get());
          // The view is held between updates, so it may exist and yet have been erased from the
          // device after the last drawing.
          if (viewportIndex(m_pHelperView.get()) < 0)
            addView(m_pHelperView.get());
          setGsViewOf(pOverallVp.get(), m_pHelperView.get());
        }
      }
      else
      {
        // The arrangement stands, but the last update put the sheet back on this view after
        // drawing, so it must come off again or it would be drawn twice.
        if (!first && keep && !m_pHelperView.isNull())
          m_pHelperView->erase(pSheet.get());
        if (first)
          pOverall->erase(pSheet.get());
        if (!pOverallVp.isNull() && !gsViewOf(pOverallVp.get()))
          setGsViewOf(pOverallVp.get(), !first && !keep ? pOverall : m_pHelperView.get());
      }
      m_drawViewportsFirst = first;
      if ((m_drawViewportsFirst || keep) && !m_pHelperView.isNull())
      {
        KaGePoint2d lowerLeft, upperRight;
        pOverall->getViewport(lowerLeft, upperRight);
        // The helper-space view has to cover the overall view exactly, so camera and rectangle are
        // copied at each update.
        m_pHelperView->setView(pOverall->position(), pOverall->target(), pOverall->upVector(),
                               pOverall->fieldWidth(), pOverall->fieldHeight(),
                               pOverall->isPerspective() ? KaGsView::kPerspective : KaGsView::kParallel);
        m_pHelperView->setViewport(lowerLeft, upperRight);
      }
      // Runs after the rearranging, since it goes through the device's views as they stand now,
      // and these may be more or fewer than n.
      setViewsParams(pContext, pOverall, pLayout->getPSLTSCALE(), scale);
    }
    if (KaGsModel* pModel = gsModel())
      pModel->setEnableLightsInBlocks(pDb->getLIGHTSINBLOCKS() != 0);
  }
  m_pDevice->update();
  if (n > 1)
  {
    if (!m_drawViewportsFirst)
    {
      // The drawing is done; the next update takes the sheet off the helper-space view again
      // before it draws.
      if (pContext->isKeepPSLayoutHelperViewEnabled() && !m_pHelperView.isNull())
        addOnce(m_pHelperView.get(), pSheet.get(), gsModel());
    }
    else
    {
      // The overall view was without the sheet only for the drawing.
      addOnce(pOverall, pSheet.get(), gsModel());
      if (pContext->erasePSLayoutHelperView() && !m_pHelperView.isNull())
      {
        // Between updates the sheet's viewport names the overall view. m_pHelperView still holds
        // the erased view, ready to be added again.
        eraseView(m_pHelperView.get());
        KaDbObjectPtr pOverallVp = pLayout->overallVportId().openObject(KaDb::kForRead, true);
        setGsViewOf(pOverallVp.get(), pOverall);
      }
    }
  }
}

void KaGsPaperLayoutHelperImpl::onSize(const KaGsDCRect& rect)
{
  // The device takes the new size first, because the overall view's matrix read below depends on
  // it.
  m_pDevice->onSize(rect);
  KaGsView* pOverall = overallView();
  if (m_pDevice->numViews() <= 1 || !pOverall)
    return;
  const KaGeMatrix3d w = pOverall->worldToDeviceMatrix();
  m_viewInfos.resize(std::size_t(m_pDevice->numViews()));
  // Only the rectangles are set anew; clips and linetype scales wait for the next update.
  for (int i = 0; i < m_pDevice->numViews(); ++i)
    if (isViewportView(i))
      placeView(i, m_pDevice->viewAt(i), w);
}

bool KaGsPaperLayoutHelperImpl::saveDeviceState(KaGsFiler* pFiler) const
{
  if (!pFiler)
    return m_pDevice->saveDeviceState(nullptr);
  if (pFiler->wantsSection(kHelperStateSection))
  {
    // loadDeviceState reads these fields in the same order, so the two methods must change
    // together.
    beginHelperSection(pFiler, std::uint32_t(m_activeView), true);
    pFiler->wrHandle(KaUInt64(m_activeViewport.getHandle()));
    pFiler->wrInt32(m_maxActVp);
    pFiler->wrUInt32(std::uint32_t(m_overallView));
    pFiler->wrSectionEnd();
  }
  m_pDevice->saveDeviceState(pFiler);
  return true;
}

bool KaGsPaperLayoutHelperImpl::loadDeviceState(KaGsFiler* pFiler)
{
  if (!pFiler)
    return false;
  KaDbDatabase* pDb = boundDatabase();
  std::uint32_t active = 0;
  const HelperSection section = readHelperSection(pFiler, pDb, &m_layoutId, active);
  if (section == kSectionBroken)
    return false;
  if (section == kSectionRead)
  {
    // Positions that are no views of the device are a state of another set-up: refused.
    const std::uint32_t views = std::uint32_t(std::max(m_pDevice->numViews(), 0));
    if (active >= views)
      return false;
    m_activeView = int(active);
    std::uint64_t viewport = 0;
    std::int32_t maxActVp = 0;
    std::uint32_t overall = 0;
    if (!pFiler->rdHandle(viewport))
      return false;
    // The handle becomes an id of the bound drawing; without one the present active viewport
    // stays.
    if (pDb)
      m_activeViewport = pDb->getKaDbObjectId(KaDbHandle(viewport));
    if (!pFiler->rdInt32(maxActVp))
      return false;
    m_maxActVp = maxActVp;
    if (!pFiler->rdUInt32(overall))
      return false;
    // The overall index is held to the device's views like the active one, as overallView and the
    // placing of views rest on it.
    if (overall >= views)
      return false;
    m_overallView = int(overall);
    if (!pFiler->rdSectionEnd())
      return false;
  }
  // When no helper section was read, and none was broken, the helper's fields stay as they are and
  // the device's part still loads.
  return m_pDevice->loadDeviceState(pFiler);
}
