#include "KaDbMline.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <vector>

bool KaDbMline::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const int count = numVertices();
  std::vector<Vertex> vertices;
  std::size_t lines = 0;
  for (int i = 0; i < count; ++i)
  {
    vertices.push_back(vertexAt(i));
    lines = std::max(lines, vertices.back().params.size());
  }
  const KaGeVector3d n = normal();
  for (std::size_t k = 0; k < lines; ++k)
  {
    // A line's point at a vertex lies along the miter by the line's first parameter.
    std::vector<KaGePoint3d> points;
    for (const Vertex& v : vertices)
      if (k < v.params.size() && !v.params[k].empty())
        points.push_back(v.position + v.miter * v.params[k].front());
    if (closedMline() && points.size() > 2)
      points.push_back(points.front());
    if (points.size() > 1)
      pWd->geometry().polyline(int(points.size()), points.data(), &n);
  }
  return true;
}
