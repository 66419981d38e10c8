/*
 * Runs the model space views of a device: view calls go on to the device, while the helper keeps
 * the index of the active view and, once linked, the reactors that tie views to viewport records.
 * Each update hands geographic drawables, lineweights, contextual colours and the lights setting
 * over before the device draws. attachLinkReactors starts the following of the drawing, and
 * detachLinkReactors or the drawing's goodbye ends it; m_pLinkedDb is null whenever the helper is
 * not linked.
 */
#include "KaGsModelLayoutHelperImpl.h"

#include "KaDbAbstractViewportData.h"
#include "KaDbDatabase.h"
#include "KaDbGsViewSync.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbGsManager.h"
#include "KaDbHostAppServices.h"
#include "KaError.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsFiler.h"
#include "KaGsPaperLayoutHelperImpl.h"
#include "KaGsView.h"
#include "KaDbLayout.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <vector>

KaSmartPtr<KaGsModelLayoutHelperImpl> KaGsModelLayoutHelperImpl::createObject(KaGsDevice* pDevice,
                                                                             const KaDbObjectId& layoutId)
{
  // Refused here because the methods use m_pDevice without testing it.
  if (!pDevice)
    throw KaError(eInvalidInput, KaString(L"a layout helper needs a device to draw on"));
  return KaRxObjectImpl<KaGsModelLayoutHelperImpl>::createObject(pDevice, layoutId);
}

KaGsModelLayoutHelperImpl::KaGsModelLayoutHelperImpl(KaGsDevice* pDevice, const KaDbObjectId& layoutId)
    : m_pDevice(pDevice), m_layoutId(layoutId)
{
  // The link's handlers use their owner unchecked, so it is set before attachLinkReactors can
  // register the link.
  m_link.m_pOwner = this;
  m_binding.init(pDevice);
}

KaGsModelLayoutHelperImpl::~KaGsModelLayoutHelperImpl()
{
  // An exception that left the destructor would end the program.
  try
  {
    m_geo.eraseGeoDrawables();
    detachLinkReactors();
  }
  catch (...)
  {
    // The drawing may be half gone; the views are released with the device anyway.
  }
}

void KaGsModelLayoutHelperImpl::linkView(KaGsView* pView, bool link)
{
  // Before linking there is nothing to do: attachLinkReactors is later given the whole device.
  if (!m_pLinkedDb)
    return;
  if (link)
    KaDbGsLinkReactorsHelper::attachView(m_linkReactors, pView);
  else
    KaDbGsLinkReactorsHelper::detachView(m_linkReactors, pView);
}

void KaGsModelLayoutHelperImpl::addView(KaGsView* pView)
{
  m_pDevice->addView(pView);
  linkView(pView, true);
}

void KaGsModelLayoutHelperImpl::insertView(int index, KaGsView* pView)
{
  m_pDevice->insertView(index, pView);
  linkView(pView, true);
}

bool KaGsModelLayoutHelperImpl::eraseView(KaGsView* pView)
{
  for (int i = 0; i < m_pDevice->numViews(); ++i)
    if (m_pDevice->viewAt(i) == pView)
      return eraseView(i);
  return false;
}

bool KaGsModelLayoutHelperImpl::eraseView(int index)
{
  // Unlinked first, while the index still leads to the view.
  linkView(m_pDevice->viewAt(index), false);
  if (!m_pDevice->eraseView(index))
    return false;
  // The active view stays the same view; when it is the one erased, the one after it (or the last).
  if (index < m_activeView)
    --m_activeView;
  // With four views and view 1 active, erasing view 0 moves the index to 0, and erasing view 1
  // leaves it at 1, now the former view 2. Erasing view 3 while it is active gives min(3, 2) = 2;
  // the max holds 0 when no view is left.
  m_activeView = std::max(0, std::min(m_activeView, m_pDevice->numViews() - 1));
  return true;
}

void KaGsModelLayoutHelperImpl::eraseAllViews()
{
  // The links go while the views they name are still there. The helper then stays unlinked until
  // attachLinkReactors is called again.
  detachLinkReactors();
  m_pDevice->eraseAllViews();
  m_activeView = 0;
}

void KaGsModelLayoutHelperImpl::attachLinkReactors()
{
  KaGiContextForDbDatabase* pContext = context();
  KaDbDatabase* pDb = database();
  if (m_pLinkedDb || !pDb || (pContext && pContext->isLayoutHelperLinkReactorsDisabled()))
    return;
  m_pLinkedDb = pDb;
  m_viewportTable = pDb->getViewportTableId();
  pDb->addReactor(&m_link);
  KaDbGsLinkReactorsHelper::attachLinkReactors(m_pDevice.get(), m_linkReactors);
  // Must follow addReactor above, or the model would hear of a change ahead of m_link.
  m_binding.reattach();
}

void KaGsModelLayoutHelperImpl::detachLinkReactors()
{
  if (!m_pLinkedDb)
    return;
  KaDbGsLinkReactorsHelper::detachLinkReactors(m_linkReactors);
  m_pLinkedDb->removeReactor(&m_link);
  m_pLinkedDb = nullptr;
}

// Switches only when the active view names another record than the table does. False also comes
// back when the helper is not linked or no view shows the record.
bool KaGsModelLayoutHelperImpl::viewportTableRecordModified(const KaDbViewportTable* pTable)
{
  if (!m_pLinkedDb || !pTable)
    return false;
  const KaGsView* pActive = activeView();
  const KaDbObjectId active = pTable->getActiveViewportId();
  if (pActive && KaDbObjectId(pActive->clientViewInfo().viewportObjectId) == active)
    return false;
  return setActiveViewport(active);
}

void KaGsModelLayoutHelperImpl::DatabaseLink::objectModified(const KaDbDatabase*, const KaDbObject* pObject)
{
  if (!pObject || pObject->isErased())
    return;
  if (pObject->objectId() == m_pOwner->m_viewportTable)
  {
    if (const auto* pTable = dynamic_cast<const KaDbViewportTable*>(pObject))
      m_pOwner->viewportTableRecordModified(pTable);
  }
}

void KaGsModelLayoutHelperImpl::DatabaseLink::goodbye(const KaDbDatabase*)
{
  // The records go with the drawing: their reactors have nothing left to detach from.
  m_pOwner->m_linkReactors.clear();
  // Marks the helper as unlinked, so that a later detachLinkReactors, such as the destructor's,
  // does not reach for a drawing that is gone.
  m_pOwner->m_pLinkedDb = nullptr;
}

KaGsView* KaGsModelLayoutHelperImpl::activeView() const
{
  return m_pDevice->viewAt(m_activeView);
}

bool KaGsModelLayoutHelperImpl::makeViewActive(KaGsView* pView)
{
  for (int i = 0; i < m_pDevice->numViews(); ++i)
    if (m_pDevice->viewAt(i) == pView)
    {
      m_activeView = i;
      return true;
    }
  return false;
}

bool KaGsModelLayoutHelperImpl::setActiveViewport(const KaDbObjectId& viewportId)
{
  for (int i = 0; i < m_pDevice->numViews(); ++i)
    if (KaDbObjectId(m_pDevice->viewAt(i)->clientViewInfo().viewportObjectId) == viewportId)
    {
      m_activeView = i;
      return true;
    }
  return false;
}

bool KaGsModelLayoutHelperImpl::setActiveViewport(const KaGePoint2d& screenPoint)
{
  // The two -1 name no view to leave out; the paper helper passes its overall and helper-space
  // views there.
  const int index = viewUnderPoint(m_pDevice.get(), screenPoint, -1, -1);
  if (index < 0)
    return false;
  m_activeView = index;
  return true;
}

KaGiContextForDbDatabase* KaGsModelLayoutHelperImpl::context() const
{
  return KaGiContextForDbDatabase::cast(m_pDevice->userGiContext()).get();
}

KaDbDatabase* KaGsModelLayoutHelperImpl::database() const
{
  // Asked of the context each time, so a context set later counts at once, whereas boundDatabase
  // gives the drawing held by m_binding.
  KaGiContextForDbDatabase* pContext = context();
  return pContext ? pContext->getDatabase() : nullptr;
}

void KaGsModelLayoutHelperImpl::update()
{
  KaGiContextForDbDatabase* pContext = context();
  KaDbDatabase* pDb = database();
  KaGsGeoDrawables::Setting geo =
      KaGsGeoDrawables::Setting::of(m_pDevice.get(), activeView(), gsModel(), pDb, pContext);
  m_geo.updateGeoDrawables(geo);
  if (pContext && pDb && pDb->appServices() && !pContext->isPlotGeneration())
  {
    const bool display = pDb->getLWDISPLAY();
    const double scale = pDb->appServices()->getLWDISPSCALE();
    const bool constant = pContext->isConstantModelSpaceLineweightsEnabled();
    // The tolerance keeps rounding from counting as a change. A new helper starts with display off
    // and 0.55, so a first update that finds the same values touches no view.
    const bool changed = display != m_lwDisplay || std::fabs(scale - m_lwDisplayScale) > 1e-10;
    if (changed || (display && constant))
    {
      // calcLwScale depends on the view's present matrix, so this branch runs at every update,
      // even when neither setting changed.
      if (display && constant)
      {
        KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(m_layoutId.safeOpenObject(KaDb::kForRead).get());
        for (int i = 0; i < m_pDevice->numViews(); ++i)
        {
          KaGsView* pView = m_pDevice->viewAt(i);
          pView->setLineweightToDcScale(KaGsPaperLayoutHelperImpl::calcLwScale(pView, pDb, pLayout.get(), false) *
                                        scale);
        }
      }
      else if (display)
      {
        std::vector<std::uint8_t> table;
        KaDbGsManager::modelLWeights(table, scale);
        for (int i = 0; i < m_pDevice->numViews(); ++i)
          m_pDevice->viewAt(i)->setLineweightEnum(int(table.size()), table.data());
      }
      else if (m_lwDisplay)
      {
        // m_lwDisplay still holds the last applied value here, so the scale is taken back once, on
        // the update that finds the display switched off.
        for (int i = 0; i < m_pDevice->numViews(); ++i)
          m_pDevice->viewAt(i)->setLineweightToDcScale(0);
      }
      m_lwDisplay = display;
      m_lwDisplayScale = scale;
    }
  }
  if (pContext && pContext->isContextualColorsManagementEnabled())
    for (int i = 0; i < m_pDevice->numViews(); ++i)
      pContext->updateContextualColors(m_pDevice->viewAt(i));
  if (KaGsModel* pModel = gsModel(); pModel && pDb)
    pModel->setEnableLightsInBlocks(pDb->getLIGHTSINBLOCKS() != 0);
  m_pDevice->update();
}

bool KaGsModelLayoutHelperImpl::saveDeviceState(KaGsFiler* pFiler) const
{
  if (!pFiler)
    return m_pDevice->saveDeviceState(nullptr);
  // A filer that does not want the helper's section still gets the device's state.
  if (pFiler->wantsSection(kHelperStateSection))
  {
    beginHelperSection(pFiler, std::uint32_t(m_activeView), false);
    pFiler->wrBool(m_lwDisplay);
    pFiler->wrDouble(m_lwDisplayScale);
    KaDbDatabase* pDb = boundDatabase();
    // A handle of 0 stands for no bound drawing. loadDeviceState reads the fields in this order,
    // so both must change together.
    pFiler->wrHandle(pDb ? KaUInt64(pDb->getViewportTableId().getHandle()) : 0);
    pFiler->wrSectionEnd();
  }
  m_pDevice->saveDeviceState(pFiler);
  return true;
}

bool KaGsModelLayoutHelperImpl::loadDeviceState(KaGsFiler* pFiler)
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
    // A position that is no view of the device is a state of another set-up: refused.
    if (active >= std::uint32_t(m_pDevice->numViews()))
      return false;
    m_activeView = int(active);
    bool display = false;
    double scale = 0.0;
    std::uint64_t table = 0;
    if (!pFiler->rdBool(display))
      return false;
    m_lwDisplay = display;
    if (!pFiler->rdDouble(scale))
      return false;
    m_lwDisplayScale = scale;
    if (!pFiler->rdHandle(table))
      return false;
    // The handle is turned into an id of the bound drawing; without one the present table id
    // stays.
    if (pDb)
      m_viewportTable = pDb->getKaDbObjectId(KaDbHandle(table));
    if (!pFiler->rdSectionEnd())
      return false;
  }
  // When no helper section was read, and none was broken, the helper's fields stay as they are and
  // the device's part still loads.
  return m_pDevice->loadDeviceState(pFiler);
}
