#include "KaDbOle2Frame.h"
#include "KaGiWorldDraw.h"

bool KaDbOle2Frame::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  // The corners span the frame in the plane of the drawing's axes, at the upper left's height.
  const KaGePoint3d a = upperLeft(), b = lowerRight();
  const KaGePoint3d corners[5] = {a, KaGePoint3d(b.x, a.y, a.z), KaGePoint3d(b.x, b.y, a.z), KaGePoint3d(a.x, b.y, a.z),
                                  a};
  pWd->geometry().polyline(5, corners, nullptr);
  return true;
}
