#include "KaDbArc.h"
#include "KaDbEntityGeometry.h"
#include "KaGiWorldDraw.h"

#include <numbers>

bool KaDbArc::subWorldDraw(KaGiWorldDraw* pWd) const
{
  const KaGeVector3d n = normal();
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(n);
  const KaGeVector3d ax(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  const KaGeVector3d ay(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  const double start = startAngle();
  double sweep = kaEntityNormalAngle(endAngle() - start);
  // Equal angles are a full turn, as the extents take them.
  if (sweep == 0.0)
    sweep = 2.0 * std::numbers::pi;
  pWd->geometry().circularArc(center(), radius(), n, ax * std::cos(start) + ay * std::sin(start), sweep);
  return true;
}
