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
  for (const KaDbPolylineImpl::Vertex& v : p->m_vertices)
  {
    points.push_back(v.point);
    bulges.push_back(v.bulge);
  }
  kaDrawPlanarPolyline(pWd->geometry(), points, bulges, (p->m_flags & KaDbPolylineImpl::kClosed) != 0,
                       p->planeElevation(), p->planeNormal());
  return true;
}
