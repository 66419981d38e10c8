/*
 * Keeps a list of link reactors in step with the views of a device. An entry is recognised by the
 * view it is linked to, so a view is looked up before a link is added and again when it is taken
 * away. An entry leaves the list before its detach() runs.
 */
#include "KaDbGsLinkReactorsHelper.h"

#include "KaDbGsLinkReactor.h"
#include "KaDbObject.h"
#include "KaGsDevice.h"
#include "KaGsView.h"

namespace
{
KaDbGsLinkReactorMS* linkOf(const KaSmartPtr<KaDbObjectReactor>& pReactor)
{
  return dynamic_cast<KaDbGsLinkReactorMS*>(pReactor.get());
}
} // namespace

void KaDbGsLinkReactorsHelper::attachLinkReactors(const KaGsDevice* pHelper, KaDbGsLinkReactorList& list,
                                                  KaGsPaperLayoutHelperImpl* pPaperHelper)
{
  if (!pHelper)
    return;
  // Can be called again after views were added: attachView passes over those that already have a
  // link.
  for (int i = 0; i < pHelper->numViews(); ++i)
    attachView(list, pHelper->viewAt(i), pPaperHelper);
}

void KaDbGsLinkReactorsHelper::detachLinkReactors(KaDbGsLinkReactorList& list)
{
  while (!list.isEmpty())
  {
    // This reference keeps the reactor alive between leaving the list and the end of detach().
    const KaSmartPtr<KaDbObjectReactor> pLast = list.last();
    list.removeLast();
    if (KaDbGsLinkReactorMS* pLink = linkOf(pLast))
      pLink->detach();
  }
}

void KaDbGsLinkReactorsHelper::attachView(KaDbGsLinkReactorList& list, KaGsView* pView,
                                          KaGsPaperLayoutHelperImpl* pPaperHelper)
{
  if (!pView)
    return;
  // The list holds plain object reactors, so an entry that is no link reactor is passed over, not
  // taken for a match.
  for (const KaSmartPtr<KaDbObjectReactor>& pReactor : list)
    if (KaDbGsLinkReactorMS* pLink = linkOf(pReactor); pLink && pLink->linkedView() == pView)
      return;
  // A view that shows no object has nothing to follow.
  const KaDbObjectId id(pView->clientViewInfo().viewportObjectId);
  if (id.isNull())
    return;
  KaDbObjectPtr pObject = id.safeOpenObject(KaDb::kForRead);
  list.append(KaSmartPtr<KaDbObjectReactor>(KaDbGsLinkReactor::attach(pView, pObject.get(), pPaperHelper).get()));
}

void KaDbGsLinkReactorsHelper::detachView(KaDbGsLinkReactorList& list, const KaGsView* pView)
{
  for (unsigned i = 0; i < list.length(); ++i)
    if (KaDbGsLinkReactorMS* pLink = linkOf(list[i]); pLink && pLink->linkedView() == pView)
    {
      const KaSmartPtr<KaDbObjectReactor> pFound = list[i];
      // Shifts the later entries down, which does no harm to the loop because it ends here.
      list.removeAt(i);
      pLink->detach();
      return;
    }
}
