/*
 * Keeps a view in step with the database object it shows, by means of a reactor on that object.
 * link() puts the reactor on the object and writes the view into the object's viewport data; from
 * then on modified() carries changes into the view, until detach() or goodbye() ends the link. The
 * view is held by a raw pointer here, so the link must not outlive it.
 */
#include "KaDbGsLinkReactorMS.h"

#include "KaDbAbstractViewportData.h"
#include "KaDbGsViewSync.h"
#include "KaDbObject.h"
#include "KaDbViewportTableRecord.h"
#include "KaError.h"
#include "KaGsView.h"
#include "KaRxObjectImpl.h"

namespace
{
KaSmartPtr<KaDbAbstractViewportData> viewportDataOf(const KaDbObject* pObject)
{
  return KaSmartPtr<KaDbAbstractViewportData>(pObject->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
}

void setGsViewOf(KaDbObject* pObject, KaGsView* pView)
{
  // An object without viewport data still carries the reactor; it just cannot name the view.
  KaSmartPtr<KaDbAbstractViewportData> pData = viewportDataOf(pObject);
  if (!pData.isNull())
    pData->setGsView(pObject, pView);
}
} // namespace

KaSmartPtr<KaDbGsLinkReactorMS> KaDbGsLinkReactorMS::attach(KaGsView* pView, KaDbObject* pObject)
{
  if (!pView || !pObject)
    throw KaError(eInvalidInput);
  KaSmartPtr<KaDbGsLinkReactorMS> pReactor = KaRxObjectImpl<KaDbGsLinkReactorMS>::createObject();
  pReactor->link(pView, pObject);
  return pReactor;
}

void KaDbGsLinkReactorMS::link(KaGsView* pView, KaDbObject* pObject)
{
  pObject->addReactor(this);
  m_pView = pView;
  m_objectId = pObject->objectId();
  setGsViewOf(pObject, pView);
}

void KaDbGsLinkReactorMS::detach()
{
  // Null before link() and after goodbye(): there is no object to let go of.
  if (m_objectId.isNull())
    return;
  // The true opens erased objects as well, so an erased viewport also loses its reactor.
  KaDbObjectPtr pObject = m_objectId.openObject(KaDb::kForRead, true);
  if (pObject.isNull())
    return;
  // Keeps this reactor alive while the object lets go of it.
  KaSmartPtr<KaDbGsLinkReactorMS> pSelf(this);
  pObject->removeReactor(this);
  KaSmartPtr<KaDbAbstractViewportData> pData = viewportDataOf(pObject.get());
  // An erased paper viewport still names the view kept for its unerase.
  if (pData.isNull() || pData->gsView(pObject.get()) != viewPtr())
    return;
  pData->setGsView(pObject.get(), nullptr);
  // From the last to the first, so that the first remaining link reactor's view wins.
  const KaDbObjectReactorArray reactors = pObject->getTransientReactors();
  // Each write replaces the one before. With links at 0 and 2, the view of 2 is written first and
  // that of 0 last, which stays. An empty array never enters the loop, as i is tested before it is
  // lowered.
  for (unsigned i = reactors.length(); i-- > 0;)
    if (const auto* pOther = dynamic_cast<const KaDbGsLinkReactorMS*>(reactors[i].get()))
      pData->setGsView(pObject.get(), pOther->viewPtr());
}

void KaDbGsLinkReactorMS::modified(const KaDbObject* pObject)
{
  KaGsView* pView = viewPtr();
  if (!pObject || pObject->isErased() || !pView)
    return;
  KaDbGsViewSync::setView(pView, pObject);
  if (const auto* pRecord = dynamic_cast<const KaDbViewportTableRecord*>(pObject))
    pView->setViewport(pRecord->lowerLeftCorner(), pRecord->upperRightCorner());
  pView->invalidate();
}

void KaDbGsLinkReactorMS::goodbye(const KaDbObject*)
{
  // With the id null, a later detach() returns at once.
  m_objectId = KaDbObjectId();
}
