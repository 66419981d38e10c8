#include "KaDbMline.h"

#include "KaDbDatabase.h"
#include "KaDbMlineStyle.h"
#include "KaGiWorldDraw.h"

#include <algorithm>
#include <numbers>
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
  KaGiGeometry& geometry = pWd->geometry();
  // A line's point at a vertex lies along the miter by the line's first parameter.
  const auto pointOf = [&](const Vertex& v, std::size_t k, KaGePoint3d& q) {
    if (k >= v.params.size() || v.params[k].empty())
      return false;
    q = v.position + v.miter * v.params[k].front();
    return true;
  };
  int styleFlags = 0;
  KaCmColor fillColor;
  const KaDbMlineStylePtr pStyle = KaDbMlineStyle::cast(style().openObject(KaDb::kForRead).get());
  if (!pStyle.isNull())
  {
    styleFlags = pStyle->flags();
    fillColor = pStyle->fillColor();
  }
  KaGiSubEntityTraits& traits = pWd->subEntityTraits();
  // Each line in the colour and linetype of its element of the style; by block, the multiline's own.
  const KaDbObjectId byBlockLinetype = database() ? database()->getLinetypeByBlockId() : KaDbObjectId();
  const auto elementTraits = [&](std::size_t k) {
    double offset = 0.0;
    KaCmColor color;
    KaDbObjectId linetype;
    if (pStyle.isNull() || !pStyle->getElementAt(int(k), offset, color, linetype))
      return false;
    traits.setTrueColor(color.entityColor().isByBlock() ? entityColor() : color.entityColor());
    traits.setLineType(linetype.isNull() || linetype == byBlockLinetype ? linetypeId() : linetype);
    return true;
  };
  // The lines ordered from one side to the other, as they lie at the first vertex.
  std::vector<std::size_t> order;
  if (!vertices.empty())
  {
    for (std::size_t k = 0; k < lines; ++k)
      if (k < vertices.front().params.size() && !vertices.front().params[k].empty())
        order.push_back(k);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return vertices.front().params[a].front() > vertices.front().params[b].front();
    });
  }
  const bool closed = closedMline();
  const std::size_t segments = vertices.size() < 2 ? 0 : (closed ? vertices.size() : vertices.size() - 1);
  // The fill between the outermost lines, a quadrilateral a segment, under the style's fill colour.
  if ((styleFlags & KaDbMlineStyle::kFillOn) && order.size() >= 2)
  {
    traits.setTrueColor(fillColor.entityColor().isByBlock() ? entityColor() : fillColor.entityColor());
    traits.setFillType(KaGiSubEntityTraits::kGiFillAlways);
    for (std::size_t i = 0; i < segments; ++i)
    {
      const Vertex& a = vertices[i];
      const Vertex& b = vertices[(i + 1) % vertices.size()];
      KaGePoint3d quad[4];
      if (pointOf(a, order.front(), quad[0]) && pointOf(b, order.front(), quad[1]) &&
          pointOf(b, order.back(), quad[2]) && pointOf(a, order.back(), quad[3]))
        geometry.polygon(4, quad);
    }
    traits.setTrueColor(entityColor());
    traits.setFillType(KaGiSubEntityTraits::kGiFillNever);
  }
  bool styled = false;
  for (std::size_t k = 0; k < lines; ++k)
  {
    styled = elementTraits(k) || styled;
    std::vector<KaGePoint3d> points;
    KaGePoint3d q;
    for (const Vertex& v : vertices)
      if (pointOf(v, k, q))
        points.push_back(q);
    if (closed && points.size() > 2)
      points.push_back(points.front());
    if (points.size() > 1)
      geometry.polyline(int(points.size()), points.data(), &n);
  }
  // The caps and miters in the multiline's own colour and linetype.
  if (styled)
  {
    traits.setTrueColor(entityColor());
    traits.setLineType(linetypeId());
  }
  if ((styleFlags & KaDbMlineStyle::kShowMiters) && order.size() >= 2)
    for (std::size_t i = closed ? 0 : 1; i + (closed ? 0 : 1) < vertices.size(); ++i)
    {
      KaGePoint3d ends[2];
      if (pointOf(vertices[i], order.front(), ends[0]) && pointOf(vertices[i], order.back(), ends[1]))
        geometry.polyline(2, ends, &n);
    }
  if (closed || vertices.size() < 2 || order.size() < 2)
    return true;
  // Caps at either end as the style says: a line across (at the end's angle, which the end's miter
  // holds), half circles joining the outermost lines and the inner lines pairwise from outside in.
  const auto cap = [&](const Vertex& v, const KaGeVector3d& outward, bool line, bool outerArc, bool innerArcs) {
    const auto arc = [&](std::size_t first, std::size_t second) {
      KaGePoint3d a, b;
      if (!pointOf(v, first, a) || !pointOf(v, second, b) || a.distanceTo(b) <= 0.0)
        return;
      const KaGePoint3d center = a + (b - a) * 0.5;
      KaGeVector3d start = (a - center).normal();
      // Counterclockwise from start, the half circle passes start turned a right angle: keep it outward.
      if (n.crossProduct(start).dotProduct(outward) < 0.0)
        start = -start;
      geometry.circularArc(center, a.distanceTo(b) / 2.0, n, start, std::numbers::pi);
    };
    if (line)
    {
      KaGePoint3d ends[2];
      if (pointOf(v, order.front(), ends[0]) && pointOf(v, order.back(), ends[1]))
        geometry.polyline(2, ends, &n);
    }
    if (outerArc)
      arc(order.front(), order.back());
    if (innerArcs)
      for (std::size_t i = 1; i + 1 < order.size() - i; ++i)
        arc(order[i], order[order.size() - 1 - i]);
  };
  if (!(flags() & kNoStartCaps))
    cap(vertices.front(), -vertices.front().direction, (styleFlags & KaDbMlineStyle::kStartSquareCap) != 0,
        (styleFlags & KaDbMlineStyle::kStartRoundCap) != 0, (styleFlags & KaDbMlineStyle::kStartInnerArcs) != 0);
  if (!(flags() & kNoEndCaps))
  {
    // The last vertex's direction leads nowhere; the last segment tells which way is out.
    KaGeVector3d out = vertices.back().position - vertices[vertices.size() - 2].position;
    if (out.isZeroLength())
      out = vertices[vertices.size() - 2].direction;
    cap(vertices.back(), out, (styleFlags & KaDbMlineStyle::kEndSquareCap) != 0,
        (styleFlags & KaDbMlineStyle::kEndRoundCap) != 0, (styleFlags & KaDbMlineStyle::kEndInnerArcs) != 0);
  }
  return true;
}
