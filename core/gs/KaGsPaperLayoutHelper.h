#ifndef KA_GS_PAPER_LAYOUT_HELPER_H
#define KA_GS_PAPER_LAYOUT_HELPER_H

#include "KaGsLayoutHelper.h"
#include "KaGsView.h"

class KaDbViewport;

// The layout helper of a paper layout: an overall view that shows the sheet, and one view per viewport
// entity that shows model space through it.
class KA_EXPORT KaGsPaperLayoutHelper : public KaGsLayoutHelper
{
public:
  KA_DECLARE_MEMBERS(KaGsPaperLayoutHelper);

  virtual KaGsView* overallView() const = 0;
  // Error 5 when the view is not one of the device's.
  virtual void makeViewOverall(KaGsView* pView) = 0;
  // The view follows the viewport: its camera, frozen layers, place on the sheet, clip and on state.
  // Error 5 when the view is not one of the device's.
  virtual void initGsView(KaGsView* pView, const KaDbViewport* pViewport) = 0;
  // A new view of the viewport showing model space, made active; appended, or inserted at the index.
  virtual KaGsViewPtr addViewport(const KaDbViewport* pViewport) = 0;
  virtual KaGsViewPtr insertViewport(int index, const KaDbViewport* pViewport) = 0;
  // Switches a test of the viewports filter (1 outside, 2 too small, 4 MAXACTVP) for the screen (branch
  // bit 1) or plots (bit 2): mode 0 off, 1 or 2 marks only, 3 hides. Here nothing happens.
  virtual void setViewportFilter(int filter, int branchMask, int mode, unsigned value) {}
};

using KaGsPaperLayoutHelperPtr = KaSmartPtr<KaGsPaperLayoutHelper>;

#endif
