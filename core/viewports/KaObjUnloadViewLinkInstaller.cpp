// An unloaded viewport keeps its graphics view in its resolver; the database below reaches the view link
// of viewport records and viewport entities through this, installed where both classes are in reach.
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbViewportTableRecordImpl.h"
#include "KaGsView.h"
#include "KaObjUnloadResolverEx.h"

namespace
{
// Plain pointers, no counted references: the object may be closed, and a last release would close it.
KaGsView** viewSlot(const KaDbObject* pObject)
{
  if (!pObject)
    return nullptr;
  if (KaDbViewportTableRecord::desc() && pObject->isKindOf(KaDbViewportTableRecord::desc()))
    return &KaDbViewportTableRecordImpl::getImpl(static_cast<const KaDbViewportTableRecord*>(pObject))->m_pGsView;
  if (KaDbViewport::desc() && pObject->isKindOf(KaDbViewport::desc()))
    return &KaDbViewportImpl::getImpl(static_cast<const KaDbViewport*>(pObject))->m_pGsView;
  return nullptr;
}

KaRxObject* getView(const KaDbObject* pObject)
{
  KaGsView** ppView = viewSlot(pObject);
  return ppView ? *ppView : nullptr;
}

void setView(KaDbObject* pObject, KaRxObject* pView)
{
  if (KaGsView** ppView = viewSlot(pObject))
    *ppView = dynamic_cast<KaGsView*>(pView);
}

const KaObjUnloadResolverEx::ViewLink g_link{&getView, &setView};

struct Installer
{
  Installer() { KaObjUnloadResolverEx::setViewLink(&g_link); }
  ~Installer() { KaObjUnloadResolverEx::setViewLink(nullptr); }
} const g_installer;
} // namespace
