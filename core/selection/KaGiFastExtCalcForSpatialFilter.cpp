/*
 * Measures the box taken up by a drawable and its clip boundary, by drawing it through the base
 * calculator. During the base drawing, pushModelTransform keeps the first transform and endless
 * lines raise a flag; the outermost draw then adds the boundary's corners, and getExtents widens
 * the result. The flag and the transform are not reset, so getObjectExtents makes a new calculator
 * for each object.
 */
#include "KaGiFastExtCalcForSpatialFilter.h"
#include "KaDbEntity.h"
#include "KaDbSpatialFilter.h"
#include "KaDbSpatialFilterImpl.h"
#include "KaGiDrawable.h"

namespace
{
bool isEndless(const KaDbObject* pObject)
{
  const KaDbEntity* pEntity = dynamic_cast<const KaDbEntity*>(pObject);
  if (!pEntity)
    return false;
  const KaString name = pEntity->dxfTypeName();
  return name == L"XLINE" || name == L"RAY";
}
} // namespace

bool KaGiFastExtCalcForSpatialFilter::xline(const KaGePoint3d&, const KaGePoint3d&)
{
  m_infiniteSeen = true;
  return false;
}

bool KaGiFastExtCalcForSpatialFilter::ray(const KaGePoint3d&, const KaGePoint3d&)
{
  m_infiniteSeen = true;
  return false;
}

bool KaGiFastExtCalcForSpatialFilter::pushModelTransform(const KaGeMatrix3d& xform)
{
  KaGiFastExtCalc::pushModelTransform(xform);
  // Later pushes must not replace the transform that addBoundaryOf applies to the outermost
  // boundary.
  if (!m_firstTransformSet)
  {
    m_firstTransform = xform;
    m_firstTransformSet = true;
  }
  return false;
}

bool KaGiFastExtCalcForSpatialFilter::draw(const KaGiDrawable* pDrawable)
{
  const KaDbObject* pObject = dynamic_cast<const KaDbObject*>(pDrawable);
  // Lines without end draw nothing here, yet the rectangle must reach past anything they show.
  if (pObject && isEndless(pObject))
    m_infiniteSeen = true;
  // The base draw may come back here for nested drawables, so the old flag is kept and only the
  // outermost call adds a boundary. That has to follow the base draw, which is when
  // m_firstTransform gets captured.
  const bool wasNested = m_nestedDraw;
  m_nestedDraw = true;
  const bool result = KaGiFastExtCalc::draw(pDrawable);
  m_nestedDraw = wasNested;
  if (!wasNested)
    addBoundaryOf(pDrawable);
  return result;
}

void KaGiFastExtCalcForSpatialFilter::addBoundaryOf(const KaGiDrawable* pDrawable)
{
  const KaDbObject* pObject = dynamic_cast<const KaDbObject*>(pDrawable);
  if (!pObject)
    return;
  KaDbSpatialFilterPtr pFilter = KaDbSpatialFilter::getFilter(pObject, KaDb::kForRead);
  if (pFilter.isNull())
    return;
  const KaDbSpatialFilterImpl* pImpl = KaDbSpatialFilterImpl::getImpl(pFilter.get());
  KaGeMatrix3d clipToWorld;
  if (!pImpl->safeClipMatrix().inverse(clipToWorld, 1e-300))
    clipToWorld = KaGeMatrix3d();
  // Applied from right to left: out of clip space, through the inverse block matrix, then through
  // the first transform pushed.
  const KaGeMatrix3d toWorld = m_firstTransform * pImpl->safeInvBlockMatrix() * clipToWorld;
  const KaArray<KaGePoint2d>& p = pImpl->m_points;
  KaArray<KaGePoint2d> corners;
  // Two points are opposite corners: (0,0) and (4,2) give (0,0), (0,2), (4,2), (4,0). All four are
  // needed because a rotation can carry the other two outside the box of the given pair.
  if (p.length() == 2)
    for (const KaGePoint2d& c : {p[0], KaGePoint2d(p[0].x, p[1].y), p[1], KaGePoint2d(p[1].x, p[0].y)})
      corners.append(c);
  else if (p.length() > 2)
    corners = p;
  for (const KaGePoint2d& c : corners)
  {
    const KaGePoint3d world = toWorld * KaGePoint3d(c.x, c.y, 0.0);
    polyline(1, &world);
  }
}

KaGeExtents3d KaGiFastExtCalcForSpatialFilter::getExtents() const
{
  // An empty box is replaced by the origin before its size is taken. A side from 0 to 100 becomes
  // -5 to 105.
  const KaGeExtents3d box = extents().isValid() ? extents() : KaGeExtents3d(KaGePoint3d(), KaGePoint3d());
  const KaGeVector3d size = box.maxPoint() - box.minPoint();
  const KaGeVector3d grow = m_infiniteSeen ? KaGeVector3d(1e10, 1e10, 1e10) : size * 0.05;
  return KaGeExtents3d(box.minPoint() - grow, box.maxPoint() + grow);
}

bool KaGiFastExtCalcForSpatialFilter::getObjectExtents(const KaDbObject* pObject, KaGeExtents3d& extents)
{
  pObject->assertReadEnabled();
  KaGiFastExtCalcForSpatialFilter calc;
  calc.draw(pObject);
  // Taken from the raw box, since getExtents gives a box even when nothing was drawn.
  const bool drawn = calc.extents().isValid();
  extents = calc.getExtents();
  return drawn;
}
