/*
 * Draws a 3D polyline as one run of straight segments, read straight from its vertices' records.
 */
#include "KaDb3dPolyline.h"
#include "KaDb3dPolylineImpl.h"
#include "KaDbVertexLikeImpl.h"
#include "KaGiWorldDraw.h"

#include <vector>

bool KaDb3dPolyline::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  using Impl = KaDb3dPolylineImpl;
  const Impl* p = Impl::getImpl(this);
  const bool fitted = (p->m_flags & Impl::kSplineFit) != 0;
  std::vector<KaGePoint3d> points;
  p->forEachVertex(KaDb::kForRead, [&](KaDbEntity* pVertex) {
    const auto* v = dynamic_cast<const KaDbVertexLikeImpl*>(KaDbObjectImpl::getImpl(pVertex));
    // Control points are left out only when the polyline is spline-fit.
    if (!v || (fitted && (v->m_flags & KaDbVertexLikeImpl::kControlPoint)))
      return;
    points.push_back(v->m_position);
  });
  // Closing is drawn by repeating the first point: three points are sent as four.
  if ((p->m_flags & Impl::kClosed) != 0 && points.size() > 2)
    points.push_back(points.front());
  if (!points.empty())
    pWd->geometry().polyline(static_cast<int>(points.size()), points.data());
  return true;
}
