#include "KaDbLeader.h"
#include "KaGiWorldDraw.h"

#include <vector>

bool KaDbLeader::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  std::vector<KaGePoint3d> points;
  for (int i = 0; i < numVertices(); ++i)
    points.push_back(vertexAt(i));
  const KaGeVector3d n = normal();
  if (!points.empty())
    pWd->geometry().polyline(int(points.size()), points.data(), &n);
  return true;
}
