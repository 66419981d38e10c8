/*
 * Turns a drawable's calls into QPainter strokes. drawRoot lets the drawable set its colour, then
 * has it draw; its geometry calls come back here, where points pass through the top of the
 * transform stack and the view's projection before they are painted. Nested drawables re-enter
 * through draw, which limits the depth and restores the colour. Transforms and clips are stacks
 * that the drawable must push and pop in pairs, since they stay in force for whatever is drawn
 * next.
 */
#include "KaGsRasterDraw.h"

#include "KaCmEntityColor.h"
#include "KaGiClipBoundary.h"
#include "KaGiDrawable.h"
#include "KaGiInvertedClipBoundary.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <limits>

namespace
{
// A block nested in itself in a damaged drawing must end.
constexpr int kMaxDepth = 64;
constexpr int kCircleSegments = 72;

QColor qcolor(std::uint32_t rgb)
{
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
} // namespace

KaGsRasterDraw::KaGsRasterDraw(QPainter& painter, Projection project, const std::uint32_t* pPalette, int paletteSize)
    : m_painter(painter), m_project(std::move(project)), m_pPalette(pPalette), m_paletteSize(paletteSize),
      m_color(paletteSize > 7 ? pPalette[7] : 0xFFFFFF)
{
  // The identity at the bottom is never popped, so m_xforms.back() is valid even with no transform
  // pushed.
  m_xforms.push_back(KaGeMatrix3d::kIdentity);
}

// A direct colour is packed as 0xRRGGBB; an index must lie above 0 and within the palette.
// Anything else falls back to entry 7, or keeps the current colour when the palette is too short
// to have one.
void KaGsRasterDraw::setTrueColor(const KaCmEntityColor& color)
{
  if (color.isByColor())
    m_color = (std::uint32_t(color.red()) << 16) | (std::uint32_t(color.green()) << 8) | color.blue();
  else if (color.isByACI() && color.colorIndex() > 0 && color.colorIndex() < m_paletteSize)
    m_color = m_pPalette[color.colorIndex()];
  else if (m_paletteSize > 7)
    m_color = m_pPalette[7];
}

void KaGsRasterDraw::stroke(const std::vector<KaGePoint3d>& points, bool closed, bool fill)
{
  if (m_selectionOnly)
    return;
  QPolygonF polygon;
  for (const KaGePoint3d& p : points)
  {
    const QPointF q = m_project(m_xforms.back() * p);
    // One point without a finite projection drops the whole figure.
    if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
      return;
    polygon << q;
  }
  // Width 0 is Qt's cosmetic pen: one pixel whatever the painter's scale.
  m_painter.setPen(QPen(qcolor(m_color), 0));
  if (fill)
  {
    m_painter.setBrush(qcolor(m_color));
    m_painter.drawPolygon(polygon);
    // drawPolygon fills with the current brush, so a brush left set would also fill the next
    // closed outline.
    m_painter.setBrush(Qt::NoBrush);
  }
  else if (closed)
    m_painter.drawPolygon(polygon);
  else if (polygon.size() == 1)
    m_painter.drawPoint(polygon[0]);
  else
    m_painter.drawPolyline(polygon);
}

bool KaGsRasterDraw::polyline(int count, const KaGePoint3d* points, const KaGeVector3d*)
{
  if (count > 0)
    stroke(std::vector<KaGePoint3d>(points, points + count), false, false);
  return false;
}

bool KaGsRasterDraw::polygon(int count, const KaGePoint3d* points)
{
  if (count > 0)
    stroke(std::vector<KaGePoint3d>(points, points + count), true, true);
  return false;
}

std::vector<KaGePoint3d> KaGsRasterDraw::arcPoints(const KaGePoint3d& center, double radius,
                                                   const KaGeVector3d& normal, const KaGeVector3d& startVector,
                                                   double sweepAngle) const
{
  // Builds a right-handed frame around the normal, with defaults for a zero normal or start
  // vector; circle passes a zero start vector because any start will do.
  const KaGeVector3d z = normal.isZeroLength() ? KaGeVector3d::kZAxis : normal.normal();
  KaGeVector3d x = startVector.isZeroLength() ? z.perpVector() : startVector;
  // Removes the part of the start vector along the normal, so the arc stays in its plane, and
  // drops its length, since the radius comes separately.
  x = (x - z * x.dotProduct(z)).normal();
  const KaGeVector3d y = z.crossProduct(x);
  // Segments follow the size of the sweep, whatever its sign: a quarter turn gets 72 / 4 = 18
  // segments and so 19 points. The minimum of 2 keeps a middle point on short arcs.
  const int segments = std::max(2, int(std::ceil(kCircleSegments * std::fabs(sweepAngle) / (2 * M_PI))));
  std::vector<KaGePoint3d> points;
  for (int i = 0; i <= segments; ++i)
  {
    const double a = sweepAngle * i / segments;
    points.push_back(center + x * (radius * std::cos(a)) + y * (radius * std::sin(a)));
  }
  return points;
}

bool KaGsRasterDraw::circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal)
{
  stroke(arcPoints(center, radius, normal, KaGeVector3d(), 2 * M_PI), true, false);
  return false;
}

bool KaGsRasterDraw::circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                                 const KaGeVector3d& startVector, double sweepAngle)
{
  stroke(arcPoints(center, radius, normal, startVector, sweepAngle), false, false);
  return false;
}

bool KaGsRasterDraw::xline(const KaGePoint3d& firstPoint, const KaGePoint3d& secondPoint)
{
  strokeEndless(firstPoint, secondPoint, false);
  return false;
}

bool KaGsRasterDraw::ray(const KaGePoint3d& basePoint, const KaGePoint3d& throughPoint)
{
  strokeEndless(basePoint, throughPoint, true);
  return false;
}

void KaGsRasterDraw::strokeEndless(const KaGePoint3d& first, const KaGePoint3d& second, bool fromFirst)
{
  if (m_selectionOnly)
    return;
  const QPointF a = m_project(m_xforms.back() * first);
  const QPointF b = m_project(m_xforms.back() * second);
  if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
    return;
  const QPointF d = b - a;
  m_painter.setPen(QPen(qcolor(m_color), 0));
  // Seen end on, only its base is left to show.
  if (std::fabs(d.x()) < 1e-12 && std::fabs(d.y()) < 1e-12)
  {
    if (fromFirst)
      m_painter.drawPoint(a);
    return;
  }
  // Cut the line a + t d to the picture, grown by a pixel so that a line along its edge still shows.
  const QRectF area = QRectF(m_painter.window()).adjusted(-1, -1, 1, 1);
  // Each picture edge narrows the range t0 to t1. In a 100 by 100 picture, a = (0, 50) and d =
  // (10, 0) give t0 = -0.1 and t1 = 10.1, so the line runs from x = -1 to x = 101; a ray keeps t0
  // = 0 and starts at a.
  double t0 = fromFirst ? 0.0 : -std::numeric_limits<double>::infinity();
  double t1 = std::numeric_limits<double>::infinity();
  const double p[4] = {-d.x(), d.x(), -d.y(), d.y()};
  const double q[4] = {a.x() - area.left(), area.right() - a.x(), a.y() - area.top(), area.bottom() - a.y()};
  for (int i = 0; i < 4; ++i)
  {
    // Parallel to this edge: the line is either wholly outside it, or the edge sets no limit.
    if (p[i] == 0.0)
    {
      if (q[i] < 0.0)
        return;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  // The line misses the picture, or a ray points away from it.
  if (t0 > t1)
    return;
  m_painter.drawLine(a + d * t0, a + d * t1);
}

bool KaGsRasterDraw::pushModelTransform(const KaGeMatrix3d& xform)
{
  // The new transform applies first and the enclosing ones after it, so nested blocks accumulate
  // from the inside out.
  m_xforms.push_back(m_xforms.back() * xform);
  return false;
}

bool KaGsRasterDraw::popModelTransform()
{
  if (m_xforms.size() > 1)
    m_xforms.pop_back();
  return false;
}

bool KaGsRasterDraw::draw(const KaGiDrawable* pDrawable)
{
  if (!pDrawable || m_depth >= kMaxDepth)
    return false;
  const std::uint32_t color = m_color;
  // The depth is counted around the nested call so that a cycle stops at kMaxDepth, and the colour
  // is put back so that a nested drawable does not recolour what its parent draws next.
  ++m_depth;
  drawRoot(pDrawable);
  --m_depth;
  m_color = color;
  return false;
}

void KaGsRasterDraw::drawRoot(const KaGiDrawable* pDrawable)
{
  // Must come before worldDraw: it sets the colour through this object's traits, and its flags
  // tell whether to draw at all. The drawable must not be null; draw checks that before calling.
  if (pDrawable->setAttributes(this) & KaGiDrawable::kDrawableIsInvisible)
    return;
  pDrawable->worldDraw(this);
}

std::vector<KaGePoint3d> KaGsRasterDraw::boundaryOutline(const KaGiClipBoundary& boundary,
                                                         const std::vector<KaGePoint2d>& points)
{
  std::vector<KaGePoint2d> corners = points;
  // Two points are opposite corners: (1, 2) and (5, 6) become (1, 2), (5, 2), (5, 6), (1, 6).
  if (corners.size() == 2)
    corners = {points[0], KaGePoint2d(points[1].x, points[0].y), points[1], KaGePoint2d(points[0].x, points[1].y)};
  if (corners.size() < 3)
    return {};
  // Clip space back to the world the boundary was made in, then into the block as it was inserted then.
  const KaGeMatrix3d toModel = boundary.m_xInverseBlockRefXForm * boundary.m_xToClipSpace.inverse();
  std::vector<KaGePoint3d> outline;
  for (const KaGePoint2d& p : corners)
    outline.push_back(toModel * KaGePoint3d(p.x, p.y, 0.0));
  return outline;
}

bool KaGsRasterDraw::pushClipBoundary(KaGiClipBoundary* pBoundary)
{
  return pushClipBoundary(pBoundary, nullptr);
}

// Returns true when a clip was really pushed. Call popClipBoundary only then, as an extra pop
// would end the enclosing clip instead.
bool KaGsRasterDraw::pushClipBoundary(KaGiClipBoundary* pBoundary, KaGiAbstractClipBoundary* pClipInfo)
{
  if (!pBoundary)
    return false;
  const std::vector<KaGePoint3d> outline = boundaryOutline(*pBoundary, pBoundary->m_Points);
  if (outline.empty())
    return false;
  QPainterPath path;
  QPolygonF polygon;
  for (const KaGePoint3d& p : outline)
  {
    const QPointF q = m_project(m_xforms.back() * p);
    if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
      return false;
    polygon << q;
  }
  path.addPolygon(polygon);
  path.closeSubpath();
  // An inverted boundary keeps what lies outside its own polygon.
  if (const auto* pInverted = dynamic_cast<const KaGiInvertedClipBoundary*>(pClipInfo))
  {
    // With fewer than three points of its own, the inverted boundary cuts out the ordinary polygon
    // instead.
    const std::vector<KaGePoint3d> hole = boundaryOutline(*pBoundary, pInverted->clipPoints());
    QPolygonF inner;
    for (const KaGePoint3d& p : hole)
      inner << m_project(m_xforms.back() * p);
    QPainterPath outside;
    const QRectF all = m_painter.window();
    // The outer rectangle covers the window and the polygon with a pixel to spare, so what remains
    // after the cut reaches past every picture edge.
    outside.addRect(all.united(path.boundingRect()).adjusted(-1, -1, 1, 1));
    QPainterPath cut;
    cut.addPolygon(inner.isEmpty() ? polygon : inner);
    cut.closeSubpath();
    path = outside.subtracted(cut);
  }
  // The frame shows before the clip takes hold, unless it is there for selection only.
  if (pBoundary->m_bDrawBoundary)
    stroke(outline, true, false);
  // The saved state is what popClipBoundary restores. Intersecting keeps the new clip within the
  // view's rectangle and any outer boundary.
  m_painter.save();
  m_painter.setClipPath(path, m_painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
  ++m_clips;
  return true;
}

void KaGsRasterDraw::popClipBoundary()
{
  // Without a clip of its own to end, a restore would undo painter state saved elsewhere.
  if (m_clips == 0)
    return;
  --m_clips;
  m_painter.restore();
}
