#include "KaDbPolyline.h"
#include "KaDbPlanarPolylineDraw.h"
#include "KaDbPolylineImpl.h"
#include "KaGiWorldDraw.h"

bool KaDbPolyline::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  std::vector<KaGePoint2d> points;
  std::vector<double> bulges;
  for (unsigned i = 0; i < p->m_vertices.size(); ++i)
  {
    points.push_back(p->m_vertices.point(i));
    bulges.push_back(p->m_vertices.bulge(i));
  }
  kaDrawPlanarPolyline(pWd->geometry(), points, bulges, (p->m_flags & KaDbPolylineImpl::kClosed) != 0,
                       p->planeElevation(), p->planeNormal());
  return true;
}
