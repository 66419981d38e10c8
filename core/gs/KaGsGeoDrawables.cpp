/*
 * Keeps the geographic marker and the map drawables in a device's views in step with the drawing.
 * updateGeoDrawables settles the marker first, then compares each view's map setting and render
 * mode with its entry in m_views, and adds, swaps, invalidates or erases drawables where they
 * differ. m_views records which views hold map drawables and of which kind, so every add or erase
 * in a view has to go with a change to its entry. The chunks and the providers' text are single
 * objects shared by all views.
 */
#include "KaGsGeoDrawables.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryVar.h"
#include "KaDbGeoData.h"
#include "KaDbGeoDataChunks.h"
#include "KaDbGeoDataChunksPE.h"
#include "KaDbGeoDataMarker.h"
#include "KaDbGeoDataProvidersString.h"
#include "KaError.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsDevice.h"
#include "KaGsView.h"

#include <cwchar>

namespace
{
// Creates the object through its runtime class description, which is null until the class is
// registered; that case throws here instead of failing on a null pointer.
template <class T>
KaSmartPtr<T> created()
{
  if (!T::desc())
    throw KaError(eNotInitializedYet, KaString(L"the geographic drawables' classes are not registered"));
  return T::cast(T::desc()->create().get());
}

// A null view counts as skipped while either skip pointer is null, which both are by default.
bool skipped(const KaGsGeoDrawables::Setting& setting, const KaGsView* pView)
{
  return pView == setting.pSkip1 || pView == setting.pSkip2;
}
} // namespace

// The skip views stay null; a caller that has such views sets them on the result. A null context
// counts as no plot generation.
KaGsGeoDrawables::Setting KaGsGeoDrawables::Setting::of(KaGsDevice* pDevice, KaGsView* pActiveView,
                                                        KaGsModel* pModel, KaDbDatabase* pDb,
                                                        const KaGiContextForDbDatabase* pContext)
{
  Setting setting;
  setting.pDevice = pDevice;
  setting.pActiveView = pActiveView;
  setting.pModel = pModel;
  setting.pDb = pDb;
  setting.plotGeneration = pContext && pContext->isPlotGeneration();
  return setting;
}

KaGsGeoDrawables::KaGsGeoDrawables()
    : m_pMarker(created<KaDbGeoDataMarker>()), m_pChunks2D(created<KaDbGeoDataChunks>()),
      m_pChunks3D(created<KaDbGeoDataChunks>()), m_pProviders(created<KaDbGeoDataProvidersString>())
{
}

KaGsGeoDrawables::~KaGsGeoDrawables() = default;

KaDbGeoDataMarker* KaGsGeoDrawables::marker() const
{
  return m_pMarker.get();
}

KaDbGeoDataChunks* KaGsGeoDrawables::chunks2D() const
{
  return m_pChunks2D.get();
}

KaDbGeoDataChunks* KaGsGeoDrawables::chunks3D() const
{
  return m_pChunks3D.get();
}

KaDbGeoDataProvidersString* KaGsGeoDrawables::providersString() const
{
  return m_pProviders.get();
}

// Follows viewport, extension dictionary, variable dictionary and GEOMAPMODE in turn; a link that
// is missing or of another class answers false. A stored "2" shows the map, while "0" or "off"
// does not.
bool KaGsGeoDrawables::viewportShowsMap(const KaGsView* pView)
{
  const KaDbObjectId id(pView ? pView->clientViewInfo().viewportObjectId : nullptr);
  if (!id.isValid())
    return false;
  KaDbObjectPtr pViewport = id.openObject(KaDb::kForRead);
  if (pViewport.isNull() || !pViewport->extensionDictionary().isValid())
    return false;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pViewport->extensionDictionary().openObject(KaDb::kForRead).get());
  if (pDict.isNull())
    return false;
  KaDbDictionaryPtr pVars = KaDbDictionary::cast(pDict->getAt(L"AcDbVariableDictionary", KaDb::kForRead).get());
  if (pVars.isNull())
    return false;
  KaSmartPtr<KaDbDictionaryVar> pMode = KaDbDictionaryVar::cast(pVars->getAt(L"GEOMAPMODE", KaDb::kForRead).get());
  if (pMode.isNull())
    return false;
  // Read as a decimal integer from its start: text that is no number is 0.
  return std::wcstol(pMode->value().c_str(), nullptr, 10) != 0;
}

// pTwoD is written only when the view has an entry; otherwise the caller's value stays as it was.
bool KaGsGeoDrawables::showsMap(const KaGsView* pView, bool* pTwoD) const
{
  const auto it = m_views.find(pView);
  if (it == m_views.end())
    return false;
  if (pTwoD)
    *pTwoD = it->second.params.is2DOptimized();
  return true;
}

// The model is made once and kept by the caller's pointer, so later updates reuse it and only set
// its properties again.
void KaGsGeoDrawables::createOverlay(KaGsModelPtr& pModel, KaGsDevice* pDevice, int renderType)
{
  if (!pModel && pDevice)
    pModel = pDevice->createModel();
  if (!pModel)
    return;
  pModel->setRenderType(renderType);
  pModel->setSelectable(false);
}

// twoD has to be the kind recorded in the view's entry, because only that kind of chunks is
// erased.
void KaGsGeoDrawables::clearViewWithGeo(KaGsView* pView, bool twoD)
{
  pView->erase(twoD ? m_pChunks2D.get() : m_pChunks3D.get());
  pView->erase(m_pProviders.get());
}

void KaGsGeoDrawables::clearAllViews()
{
  // The entries go after the loop, not during it: their pHold pointers keep the views alive while
  // the drawables are erased.
  for (auto& [pView, entry] : m_views)
    clearViewWithGeo(entry.pHold.get(), entry.params.is2DOptimized());
  m_views.clear();
}

void KaGsGeoDrawables::invalidateDrawable(const KaGiDrawable* pDrawable, KaGsModel* pModel)
{
  if (pModel)
    pModel->onModified(pDrawable, 0);
}

void KaGsGeoDrawables::updateGeoDrawables(const Setting& setting)
{
  KaDbObjectId geoId;
  const bool geo = setting.pDb && kadbGetGeoDataObjId(setting.pDb, geoId) == eOk && geoId.isValid();
  KaGsView* pActive = setting.pActiveView;

  const bool markerShown = setting.pDb && setting.pDb->getGEOMARKERVISIBILITY() != 0 && !skipped(setting, pActive);
  if (markerShown && geo && pActive)
  {
    // A marker already in the active view is only invalidated, and only when that view has no map
    // entry or its recorded parameters are out of date. This test must come before the loop below,
    // which refreshes those parameters and would hide the change.
    if (m_pMarker->getView() != pActive)
    {
      m_pMarker->setView(pActive, setting.pModel);
      m_pMarkerModel = setting.pModel;
    }
    else if (const auto it = m_views.find(pActive); it == m_views.end() || !it->second.params.isUpToDate(pActive))
      invalidateDrawable(m_pMarker.get(), m_pMarkerModel);
  }
  else
    m_pMarker->clearView();

  // Without one of these conditions no view may keep map drawables, but the marker stays as
  // settled above: it can show with no chunks extension attached.
  if (setting.plotGeneration || !geo || KaDbGeoDataChunksPE::attached().isNull() || !setting.pDevice)
  {
    clearAllViews();
    return;
  }
  createOverlay(m_pImages3D, setting.pDevice, 0);
  createOverlay(m_pText, setting.pDevice, 2);
  createOverlay(m_pImages2D, setting.pDevice, -3);
  // Known views start as unseen; those the device loop does not meet have left the device and are
  // cleaned up at the end.
  std::map<const KaGsView*, bool> visited;
  for (const auto& entry : m_views)
    visited[entry.first] = false;
  for (int i = 0; i < setting.pDevice->numViews(); ++i)
  {
    KaGsView* pView = setting.pDevice->viewAt(i);
    if (!pView)
      continue;
    visited[pView] = true;
    const bool shown = !skipped(setting, pView) && viewportShowsMap(pView);
    // Render mode 0 takes the two-dimensional chunks, and any other mode the three-dimensional
    // ones.
    const bool twoD = pView->renderMode() == 0;
    auto it = m_views.find(pView);
    if (it != m_views.end())
    {
      KaGsViewUpdateParameters& params = it->second.params;
      if (params.is2DOptimized() != twoD || !shown)
      {
        if (!shown)
        {
          // Uses the recorded kind, not twoD, since the mode may have changed in the same update:
          // an entry made in mode 0 whose view is now in mode 2 with its map off still holds the
          // 2D chunks.
          clearViewWithGeo(pView, params.is2DOptimized());
          m_views.erase(it);
          continue;
        }
        // Only the chunks change places; the providers' text is in the view for both kinds. It is
        // therefore invalidated separately below, when the view's parameters have changed too.
        if (twoD)
        {
          pView->erase(m_pChunks3D.get());
          pView->add(m_pChunks2D.get(), m_pImages2D.get());
        }
        else
        {
          pView->erase(m_pChunks2D.get());
          pView->add(m_pChunks3D.get(), m_pImages3D.get());
        }
        params.set2DOptimized(twoD);
        if (!params.isUpToDate(pView))
        {
          params.set(pView);
          invalidateDrawable(m_pProviders.get(), m_pText.get());
        }
      }
      else if (!params.isUpToDate(pView))
      {
        params.set(pView);
        if (twoD)
          invalidateDrawable(m_pChunks2D.get(), m_pImages2D.get());
        else
          invalidateDrawable(m_pChunks3D.get(), m_pImages3D.get());
        invalidateDrawable(m_pProviders.get(), m_pText.get());
      }
      continue;
    }
    if (!shown)
      continue;
    // A view seen for the first time with a map gets its entry, its holding pointer and its
    // current parameters together with the drawables, so the next update has something to compare
    // with.
    MapView& entry = m_views[pView];
    entry.pHold = pView;
    entry.params.set2DOptimized(twoD);
    entry.params.set(pView);
    if (twoD)
      pView->add(m_pChunks2D.get(), m_pImages2D.get());
    else
      pView->add(m_pChunks3D.get(), m_pImages3D.get());
    pView->add(m_pProviders.get(), m_pText.get());
  }
  for (const auto& [pView, seen] : visited)
  {
    if (seen)
      continue;
    const auto it = m_views.find(pView);
    if (it == m_views.end())
      continue;
    // The view is reached through pHold, as the device no longer lists it. Erasing the entry is
    // harmless to this loop, which walks visited and not m_views.
    clearViewWithGeo(it->second.pHold.get(), it->second.params.is2DOptimized());
    m_views.erase(it);
  }
}

// The overlay models and the drawables themselves are kept, so a later update can add them again.
void KaGsGeoDrawables::eraseGeoDrawables()
{
  m_pMarker->clearView();
  clearAllViews();
}
