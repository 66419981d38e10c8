#include "KaDbGsLinkReactor.h"

#include "KaDbObject.h"
#include "KaDbViewport.h"
#include "KaError.h"
#include "KaGsPaperLayoutHelperImpl.h"
#include "KaGsView.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDbGsLinkReactorMS> KaDbGsLinkReactor::attach(KaGsView* pView, KaDbObject* pObject,
                                                          KaGsPaperLayoutHelperImpl* pPaperHelper)
{
  if (!pPaperHelper)
    return KaDbGsLinkReactorMS::attach(pView, pObject);
  if (!pView || !pObject)
    throw KaError(eInvalidInput);
  KaSmartPtr<KaDbGsLinkReactor> pReactor = KaRxObjectImpl<KaDbGsLinkReactor>::createObject();
  pReactor->m_pHelper = pPaperHelper;
  pReactor->link(pView, pObject);
  return KaSmartPtr<KaDbGsLinkReactorMS>(pReactor.get());
}

KaGsView* KaDbGsLinkReactor::viewPtr() const
{
  return m_pKeptView.isNull() ? m_pView : m_pKeptView.get();
}

void KaDbGsLinkReactor::modified(const KaDbObject* pObject)
{
  if (!m_pHelper || !pObject || pObject->isErased() || !m_pView || m_pHelper->viewportIndex(m_pView) < 0)
    return;
  if (const auto* pViewport = dynamic_cast<const KaDbViewport*>(pObject))
  {
    m_pHelper->initGsView(m_pView, pViewport);
    if (m_pView->clientViewInfo().viewportFlags & KaGsPaperLayoutHelperImpl::kViewportView)
      m_pHelper->updateViewportsState(m_pView);
    return;
  }
  // Another entity (the viewport's clip boundary) changed: the clip is built again.
  KaSmartPtr<KaDbViewport> pViewport = KaDbViewport::cast(m_objectId.openObject(KaDb::kForRead).get());
  if (!pViewport.isNull() && pViewport->isNonRectClipOn())
    m_pHelper->initGsView(m_pView, pViewport.get());
}

void KaDbGsLinkReactor::erased(const KaDbObject* pObject, bool erasing)
{
  // The sheet's own views (the overall and the helper-space view) stay: without them nothing is drawn.
  const KaGsView* pShown = viewPtr();
  if (!m_pHelper || !pShown || !(pShown->clientViewInfo().viewportFlags & KaGsPaperLayoutHelperImpl::kViewportView))
    return;
  if (erasing && m_pView)
  {
    m_viewIndex = m_pHelper->viewportIndex(m_pView);
    m_pHelper->storeFlags(m_savedFlags);
    m_pKeptView = KaSmartPtr<KaGsView>(m_pView);
    // Cleared first: the helper erasing the view does not find this reactor by it and leaves it attached.
    m_pView = nullptr;
    m_pHelper->eraseView(m_pKeptView.get());
  }
  else if (!erasing && !m_pKeptView.isNull())
  {
    m_pView = m_pKeptView.get();
    if (m_viewIndex < 0 || m_viewIndex > m_pHelper->numViews())
      m_pHelper->addView(m_pView);
    else
      m_pHelper->insertView(m_viewIndex, m_pView);
    m_pHelper->restoreFlags(m_savedFlags);
    m_pKeptView.release();
    // The view's place on the sheet and its clip come back with it.
    if (const auto* pViewport = dynamic_cast<const KaDbViewport*>(pObject))
      m_pHelper->initGsView(m_pView, pViewport);
  }
  else
    return;
  m_pHelper->updateViewportsState(viewPtr());
}
