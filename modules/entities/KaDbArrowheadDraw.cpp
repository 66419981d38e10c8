/*
 * Builds a frame at the tip of a line from the line's direction and the given normal, then draws
 * the arrow block's entities through it, or a filled triangle when no block can be opened. All
 * output goes to the world draw passed in, and nothing is kept between calls.
 */
#include "KaDbArrowheadDraw.h"

#include "KaDbBlockTableRecord.h"
#include "KaDbEntity.h"
#include "KaDbObjectIterator.h"
#include "KaGiWorldDraw.h"

#include <cmath>

void KaDbArrowheadDraw::draw(KaGiWorldDraw* pWd, const KaDbObjectId& arrowBlock, const KaGePoint3d& tip,
                             const KaGeVector3d& back, double size, const KaGeVector3d& normal)
{
  if (!(size > 0.0) || !std::isfinite(size) || back.isZeroLength())
    return;
  KaGeVector3d z = normal.isZeroLength() ? KaGeVector3d::kZAxis : normal.normal();
  // The arrow points away from the line; a line leaving the plane is flattened onto it.
  KaGeVector3d x = -back.normal();
  // Taking out the part along z leaves x in the plane: back (-3, 0, -4) gives x (0.6, 0, 0.8),
  // which with z (0, 0, 1) becomes (0.6, 0, 0).
  x = x - z * x.dotProduct(z);
  if (x.isZeroLength())
  {
    // The line runs along the normal, so its own direction is kept and a perpendicular to it
    // serves as z.
    x = -back.normal();
    z = x.perpVector().normal();
  }
  x.normalize();
  const KaGeVector3d y = z.crossProduct(x).normal();
  KaGiGeometry& geometry = pWd->geometry();
  KaDbBlockTableRecordPtr pBlock;
  if (!arrowBlock.isNull() && !arrowBlock.isErased())
    pBlock = KaDbBlockTableRecord::cast(arrowBlock.openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
  {
    const KaGePoint3d tail = tip - x * size;
    const KaGePoint3d triangle[3] = {tip, tail + y * (size / 6.0), tail - y * (size / 6.0)};
    pWd->subEntityTraits().setFillType(KaGiSubEntityTraits::kGiFillAlways);
    geometry.polygon(3, triangle);
    return;
  }
  KaGeMatrix3d place;
  for (int r = 0; r < 3; ++r)
  {
    place(r, 0) = x[r] * size;
    place(r, 1) = y[r] * size;
    place(r, 2) = z[r] * size;
    place(r, 3) = tip[r];
  }
  // The block's origin is moved to zero first, so that it lands on the tip.
  place = place * KaGeMatrix3d::translation(KaGePoint3d::kOrigin - pBlock->origin());
  geometry.pushModelTransform(place);
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done() && !pWd->regenAbort(); it->step())
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(it->objectId().openObject(KaDb::kForRead).get());
    if (!pEntity.isNull())
      geometry.draw(pEntity.get());
  }
  // An abort only ends the loop, so the pop still matches the push.
  geometry.popModelTransform();
}
