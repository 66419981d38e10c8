#ifndef KA_DB_LOOKUP_VIEWPORT_H
#define KA_DB_LOOKUP_VIEWPORT_H

#include "KaArray.h"
#include "KaDbObjectId.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"

// The paper-space viewports that lie under a selection: those of a layout block (its overall viewport
// aside) whose clip boundary, carried onto the device, holds the centre of the selection's device points.
class KA_EXPORT KaDbLookupViewport
{
public:
  // False, with nothing found, for a block that is no layout's or a layout with only its sheet. Each
  // viewport is tested against its non-rectangular clip boundary, else its rectangle; overlapping ones are
  // all found, the one latest in the layout's list first.
  bool findViewport(const KaDbObjectId& blockId, const KaGeMatrix3d& worldToDevice,
                    const KaArray<KaGePoint2d>& devicePoints);
  int numViewports() const { return m_viewports.length(); }
  // KaError_InvalidIndex at or past numViewports.
  KaDbObjectId getViewport(int index) const;

  // The centre of the points' 2-D extents, z 0 (the origin for no points).
  static KaGePoint3d centerPoint(const KaArray<KaGePoint2d>& points);
  static KaGePoint3d pt3d(const KaGePoint2d& point) { return KaGePoint3d(point.x, point.y, 0.0); }

private:
  KaArray<KaDbObjectId> m_viewports;
};

#endif
