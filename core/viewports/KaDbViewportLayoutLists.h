#ifndef KA_DB_VIEWPORT_LAYOUT_LISTS_H
#define KA_DB_VIEWPORT_LAYOUT_LISTS_H

#include "KaDbObjectId.h"

class KaDbDatabase;
class KaDbLayout;
class KaDbViewport;

// What a layout's viewport lists say about a viewport, and how a viewport enters them. The layouts sit
// below the viewports: these answers are installed into both when the core library loads.
class KA_EXPORT KaDbViewportLayoutLists
{
public:
  // 1-based place in its layout's viewport list, erased ones passed over when asked; -1 when the
  // viewport is not listed (or, counted, is erased).
  static KaInt16 vpNumber(const KaDbViewport* pViewport, bool skipErased);
  // DXF group 68: 0 off (or no live viewport in the layout), else the rank among the viewports that
  // are on in activity order, -1 beyond MAXACTVP or not listed.
  static KaInt16 vpStatusField(const KaDbViewport* pViewport);
  // Enters a new or re-enabled viewport into its layout's lists; it inherits the UCS-follow mode of
  // the most recently active viewport other than the overall one.
  static void onViewportAdded(KaDbViewport* pViewport);
  // Both lists from the block's viewports ordered by their DXF numbers (69) and, for activity, by
  // display lock and status (68); the active viewport the file named stays in front. False when no
  // viewport of the block came with a number.
  static bool buildListsFromDXF(const KaDbLayout* pLayout);
  // Both lists from the VX table of a DWG 2000 or older: records in table order, activity along the
  // previous-active links from the current record. A broken chain (169) leaves the lists stale.
  static void buildListsFromVXTAB(const KaDbLayout* pLayout, KaDbDatabase* pDb);
  // The reverse, for a save to DWG 2000 or older: the VX table (made when missing) holds a leading
  // record, then one record per viewport of the current sheet in list order, chained by activity.
  // Records are reused in stored order, the surplus erased; no undo, one transaction.
  static void updateVxTable(KaDbDatabase* pDb);
  // The first viewport of the paper-space block whose VX record is missing or names another viewport.
  static KaDbObjectId firstUnlinkedViewport(KaDbDatabase* pDb);
  // The viewport part of a paper layout's activation (see KaDbLayoutImpl::activated).
  static void activatePaper(KaDbLayout* pLayout);
  // Centres a new overall viewport on the paper limits (the paper size when they have none) and makes
  // it 1.058 times their size.
  static void setupOverallViewport(const KaDbLayout* pLayout, KaDbDatabase* pDb, KaDbViewport* pViewport);
  // DXF number ascending, taken unsigned after subtracting 1: 1 first, 0 last.
  static bool viewportIdLessFn(const KaDbObjectId& a, const KaDbObjectId& b);
  // Unlocked before display-locked, then DXF status ascending taken unsigned: 0 first, -1 last.
  static bool stackValLessFn(const KaDbObjectId& a, const KaDbObjectId& b);
};

#endif
