#ifndef KA_DB_GS_LINK_REACTOR_H
#define KA_DB_GS_LINK_REACTOR_H

#include "KaDbGsLinkReactorMS.h"

#include <cstdint>
#include <vector>

class KaGsPaperLayoutHelperImpl;

// The link of a paper-space viewport entity to its view in a paper layout helper: a change of the
// viewport sets the view up again and lets the helper take over the layout's state; erasing the viewport
// takes its view off the device (kept here) and unerasing puts it back where it was, with the flag words
// the helper's views had. The sheet's own views stay on the device when its viewport is erased.
class KA_EXPORT KaDbGsLinkReactor : public KaDbGsLinkReactorMS
{
public:
  // A paper reactor when a paper helper is given, else a model-space one; 5 (thrown) for no view or object.
  static KaSmartPtr<KaDbGsLinkReactorMS> attach(KaGsView* pView, KaDbObject* pObject,
                                                KaGsPaperLayoutHelperImpl* pPaperHelper);

  // The view, or the one kept while the viewport is erased.
  KaGsView* viewPtr() const override;
  bool isViewKept() const { return !m_pKeptView.isNull(); }
  // The helper is going without having detached this reactor: from now on it hears nothing.
  void forgetHelper() { m_pHelper = nullptr; }

  void modified(const KaDbObject* pObject) override;
  void erased(const KaDbObject* pObject, bool erasing) override;

private:
  KaGsPaperLayoutHelperImpl* m_pHelper = nullptr;
  KaSmartPtr<KaGsView> m_pKeptView;
  // Where the view stood on the device; -1 appends it.
  int m_viewIndex = -1;
  std::vector<std::uint32_t> m_savedFlags;
};

#endif
