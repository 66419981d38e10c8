#ifndef KA_DB_GS_LINK_REACTORS_HELPER_H
#define KA_DB_GS_LINK_REACTORS_HELPER_H

#include "KaArray.h"
#include "KaDbObjectReactor.h"
#include "KaSmartPtr.h"

class KaGsDevice;
class KaGsPaperLayoutHelperImpl;
class KaGsView;

// The link reactors a layout helper keeps for its views, one a view.
using KaDbGsLinkReactorList = KaArray<KaSmartPtr<KaDbObjectReactor>>;

// Adds and removes the link reactors of a layout helper's views as the views come and go.
class KA_EXPORT KaDbGsLinkReactorsHelper
{
public:
  // A reactor for every view of the device, in order; paper-space ones when a paper helper is given.
  static void attachLinkReactors(const KaGsDevice* pHelper, KaDbGsLinkReactorList& list,
                                 KaGsPaperLayoutHelperImpl* pPaperHelper = nullptr);
  // Every reactor detached and removed, from the last to the first.
  static void detachLinkReactors(KaDbGsLinkReactorList& list);
  // A reactor on the object the view shows, unless the list has one for the view already or the view
  // shows no object. An object that cannot be opened fails as the safe open does, the list unchanged.
  static void attachView(KaDbGsLinkReactorList& list, KaGsView* pView,
                         KaGsPaperLayoutHelperImpl* pPaperHelper = nullptr);
  // The view's reactor detached and removed; nothing without one. A paper viewport's reactor is not
  // found by its view while the viewport is erased.
  static void detachView(KaDbGsLinkReactorList& list, const KaGsView* pView);
};

#endif
