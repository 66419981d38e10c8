#include "KaDb2dPolyline.h"
#include "KaDb2dPolylineImpl.h"
#include "KaDbPlanarPolylineDraw.h"
#include "KaDbVertexLikeImpl.h"
#include "KaGiWorldDraw.h"

bool KaDb2dPolyline::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  using Impl = KaDb2dPolylineImpl;
  const Impl* p = Impl::getImpl(this);
  // A fitted polyline is drawn through its fit vertices, not its control points.
  const bool fitted = (p->m_flags & Impl::kSplineFit) != 0;
  std::vector<KaGePoint2d> points;
  std::vector<double> bulges;
  p->forEachVertex(KaDb::kForRead, [&](KaDbEntity* pVertex) {
    const auto* v = static_cast<const KaDbVertexLikeImpl*>(KaDbObjectImpl::getImpl(pVertex));
    if (fitted && (v->m_flags & KaDbVertexLikeImpl::kControlPoint))
      return;
    points.emplace_back(v->m_position.x, v->m_position.y);
    bulges.push_back(fitted ? 0.0 : v->m_bulge);
  });
  kaDrawPlanarPolyline(pWd->geometry(), points, bulges, (p->m_flags & Impl::kClosed) != 0, p->m_elevation,
                       p->m_normal);
  return true;
}
