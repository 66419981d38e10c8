#include "KaDbEntityGeometry.h"
#include "KaDbShape.h"
#include "KaDbShapeImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaGeExtents3d.h"
#include "KaGiWorldDraw.h"
#include "KaShxShapeOutline.h"

#include <cmath>
#include <vector>

namespace
{
using ShapeWorldStrokes = std::vector<std::vector<KaGePoint3d>>;

// The shape's axes in the world: along its rotation in the plane of its normal.
void shapeAxes(const KaDbShapeImpl* p, KaGeVector3d& x, KaGeVector3d& y)
{
  const double c = std::cos(p->m_rotation), s = std::sin(p->m_rotation);
  const KaGeMatrix3d planeToWorld = kaEntityOcsToWorld(p->m_normal);
  x = KaGeVector3d(c, s, 0.0);
  y = KaGeVector3d(-s, c, 0.0);
  x.transformBy(planeToWorld);
  y.transformBy(planeToWorld);
}

// Its strokes in the world; false when its style names no shape file that can be read or the file has
// no such shape.
bool shapeWorldStrokes(const KaDbShape* pShape, const KaDbShapeImpl* p, ShapeWorldStrokes& world)
{
  KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(p->m_styleId.openObject(KaDb::kForRead).get());
  if (pStyle.isNull() || !pStyle->isShapeFile())
    return false;
  KaShxShapeOutline font;
  if (!font.load(pStyle->fileName(), pShape->database()))
    return false;
  // DWG numbers the shape, DXF names it.
  const KaUInt16 number = p->m_shapeNumber ? static_cast<KaUInt16>(p->m_shapeNumber) : font.numberOf(p->m_name);
  std::vector<KaShxShapeOutline::Stroke> strokes;
  if (!font.strokes(number, strokes))
    return false;
  const double scale = p->m_size / font.above();
  const double slant = std::tan(p->m_oblique);
  KaGeVector3d x, y;
  shapeAxes(p, x, y);
  world.clear();
  for (const KaShxShapeOutline::Stroke& stroke : strokes)
  {
    std::vector<KaGePoint3d>& points = world.emplace_back();
    for (const KaGePoint2d& q : stroke)
      points.push_back(p->m_position + x * ((q.x * p->m_widthFactor + q.y * slant) * scale) + y * (q.y * scale));
  }
  return true;
}
} // namespace

bool KaDbShape::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  const KaDbShapeImpl* p = KaDbShapeImpl::getImpl(this);
  ShapeWorldStrokes strokes;
  if (!shapeWorldStrokes(this, p, strokes))
    return true;
  const KaGeVector3d normal = p->m_normal;
  for (const std::vector<KaGePoint3d>& points : strokes)
    pWd->geometry().polyline(static_cast<int>(points.size()), points.data(), &normal);
  return true;
}

KaResult KaDbShape::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbShapeImpl* p = KaDbShapeImpl::getImpl(this);
  KaGeExtents3d box;
  const auto add = [&](const KaGePoint3d& point) {
    box.addPoint(point).addPoint(point + p->m_normal * p->m_thickness);
  };
  ShapeWorldStrokes strokes;
  if (shapeWorldStrokes(this, p, strokes) && !strokes.empty())
  {
    for (const std::vector<KaGePoint3d>& points : strokes)
      for (const KaGePoint3d& point : points)
        add(point);
  }
  else
  {
    // Without its strokes: a square of its size along its rotation.
    KaGeVector3d x, y;
    shapeAxes(p, x, y);
    for (double u : {0.0, p->m_size * p->m_widthFactor})
      for (double v : {0.0, p->m_size})
        add(p->m_position + x * u + y * v);
  }
  extents = box;
  return eOk;
}
