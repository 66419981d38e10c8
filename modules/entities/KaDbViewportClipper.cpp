#include "KaDbViewportClipper.h"

#include "KaDb2dPolyline.h"
#include "KaDbArc.h"
#include "KaDbAttribute.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceExplode.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbChordCollector.h"
#include "KaDbCircle.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbEllipse.h"
#include "KaDbEntitiesModule.h"
#include "KaDbEntityGeometry.h"
#include "KaDbEntityImpl.h"
#include "KaDbFace.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLine.h"
#include "KaDbMText.h"
#include "KaDbObjectIterator.h"
#include "KaDbPoint.h"
#include "KaDbPolyline.h"
#include "KaDbRay.h"
#include "KaDbSolid.h"
#include "KaDbSpatialFilter.h"
#include "KaDbSpline.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbText.h"
#include "KaDbTrace.h"
#include "KaDbViewport.h"
#include "KaDbXline.h"
#include "KaGeExtents3d.h"
#include "KaGeVector2d.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <vector>

namespace
{
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Exploded pieces that explode again deeper than this are a cycle of a damaged drawing.
constexpr int kMaxDepth = 32;

struct Edge
{
  KaGePoint2d a, b;
};

KaGePoint2d flat(const KaGePoint3d& p)
{
  return KaGePoint2d(p.x, p.y);
}

double normalAngle(double a)
{
  a = std::fmod(a, kTwoPi);
  return a < 0.0 ? a + kTwoPi : a;
}

// The parameters in (0, 1) where segment p->q meets segment a->b.
void crossings(const KaGePoint2d& p, const KaGePoint2d& q, const Edge& e, std::vector<double>& ts)
{
  const double rx = q.x - p.x, ry = q.y - p.y;
  const double sx = e.b.x - e.a.x, sy = e.b.y - e.a.y;
  const double den = rx * sy - ry * sx;
  if (std::abs(den) <= 1e-300)
    return; // parallel: an overlap along the outline adds no change of side
  const double wx = e.a.x - p.x, wy = e.a.y - p.y;
  const double t = (wx * sy - wy * sx) / den;
  const double u = (wx * ry - wy * rx) / den;
  if (t > 0.0 && t < 1.0 && u >= -1e-12 && u <= 1.0 + 1e-12)
    ts.push_back(t);
}

// Whether a segment touches an axis-aligned box (Liang-Barsky).
bool touchesBox(const Edge& e, double x0, double y0, double x1, double y1)
{
  double t0 = 0.0, t1 = 1.0;
  const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {e.a.x - x0, x1 - e.a.x, e.a.y - y0, y1 - e.a.y};
  for (int i = 0; i < 4; ++i)
  {
    if (p[i] == 0.0)
    {
      if (q[i] < 0.0)
        return false;
      continue;
    }
    const double r = q[i] / p[i];
    if (p[i] < 0.0)
      t0 = std::max(t0, r);
    else
      t1 = std::min(t1, r);
    if (t0 > t1)
      return false;
  }
  return true;
}
KaGePoint3d between(const KaGePoint3d& a, const KaGePoint3d& b, double t)
{
  return a + (b - a) * t;
}

KaGePoint2d between(const KaGePoint2d& a, const KaGePoint2d& b, double t)
{
  return KaGePoint2d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}

// The part of a polygon where the affine function f is at most 0: its vertices there, and where its
// edges cross f's zero.
template <class P, class F>
std::vector<P> keepWhere(const std::vector<P>& polygon, F f)
{
  std::vector<P> kept;
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i)
  {
    const P& a = polygon[i];
    const P& b = polygon[(i + 1) % n];
    const double fa = f(a), fb = f(b);
    if (fa <= 0.0)
      kept.push_back(a);
    if ((fa < 0.0 && fb > 0.0) || (fa > 0.0 && fb < 0.0))
      kept.push_back(between(a, b, fa / (fa - fb)));
  }
  return kept;
}

double cross(const KaGePoint2d& o, const KaGePoint2d& a, const KaGePoint2d& b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Twice the signed area of a flat polygon.
double area2(const std::vector<KaGePoint2d>& polygon)
{
  double sum = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i)
  {
    const KaGePoint2d& a = polygon[i];
    const KaGePoint2d& b = polygon[(i + 1) % polygon.size()];
    sum += a.x * b.y - a.y * b.x;
  }
  return sum;
}

// Whether a flat polygon turns one way only at every corner (straight corners allowed) and has an area.
bool convex(const std::vector<KaGePoint2d>& polygon)
{
  const std::size_t n = polygon.size();
  if (n < 3)
    return false;
  const double turn = area2(polygon);
  if (turn == 0.0)
    return false;
  double size = 0.0;
  for (const KaGePoint2d& p : polygon)
    size = std::max({size, std::abs(p.x - polygon[0].x), std::abs(p.y - polygon[0].y)});
  for (std::size_t i = 0; i < n; ++i)
    if (cross(polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]) * turn < -1e-12 * size * size)
      return false;
  return true;
}

// Whether the points lie on one line (a crossed outline has no net area but is no line).
bool flatLine(const std::vector<KaGePoint2d>& points)
{
  std::size_t far = 0;
  for (std::size_t i = 1; i < points.size(); ++i)
    if (points[i].distanceTo(points[0]) > points[far].distanceTo(points[0]))
      far = i;
  const double reach = points.empty() ? 0.0 : points[far].distanceTo(points[0]);
  for (const KaGePoint2d& p : points)
    if (std::abs(cross(points[0], points[far], p)) > 1e-9 * reach * reach)
      return false;
  return true;
}

// A polygon in space as seen along its own normal (Newell's), so that flat tests apply to it.
std::vector<KaGePoint2d> inItsPlane(const std::vector<KaGePoint3d>& polygon)
{
  KaGeVector3d n;
  for (std::size_t i = 0; i < polygon.size(); ++i)
  {
    const KaGePoint3d& a = polygon[i];
    const KaGePoint3d& b = polygon[(i + 1) % polygon.size()];
    n += KaGeVector3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
  }
  std::vector<KaGePoint2d> flatOnes;
  if (n.isZeroLength())
    return flatOnes;
  n.normalize();
  const KaGeVector3d x = n.perpVector().normal();
  const KaGeVector3d y = n.crossProduct(x);
  for (const KaGePoint3d& p : polygon)
    flatOnes.emplace_back(p.asVector().dotProduct(x), p.asVector().dotProduct(y));
  return flatOnes;
}

// Without points that repeat the one before (the last one against the first included).
template <class P>
void dropRepeats(std::vector<P>& polygon)
{
  std::vector<P> kept;
  for (const P& p : polygon)
    if (kept.empty() || !p.isEqualTo(kept.back()))
      kept.push_back(p);
  while (kept.size() > 1 && kept.back().isEqualTo(kept.front()))
    kept.pop_back();
  polygon = std::move(kept);
}

// Where segment a->b crosses segment c->d inside both (parameter along a->b); false when they do not.
bool crossAt(const KaGePoint2d& a, const KaGePoint2d& b, const KaGePoint2d& c, const KaGePoint2d& d, double& t)
{
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  const double den = rx * sy - ry * sx;
  if (den == 0.0)
    return false;
  const double wx = c.x - a.x, wy = c.y - a.y;
  t = (wx * sy - wy * sx) / den;
  const double u = (wx * ry - wy * rx) / den;
  return t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0;
}

// The convex pieces a fill's outline (`flatOnes` its points seen flat) covers: itself when convex; a crossed
// outline of four corners as the two triangles either side of its crossing, a concave one as the two
// triangles either side of the diagonal from its reflex corner. Empty for anything else.
template <class P>
std::vector<std::vector<P>> convexPieces(const std::vector<P>& outline, const std::vector<KaGePoint2d>& flatOnes)
{
  if (convex(flatOnes))
    return {outline};
  if (outline.size() != 4 || flatOnes.size() != 4)
    return {};
  const auto& q = flatOnes;
  double t = 0.0;
  if (crossAt(q[0], q[1], q[2], q[3], t))
  {
    const P x = between(outline[0], outline[1], t);
    return {{x, outline[1], outline[2]}, {x, outline[3], outline[0]}};
  }
  if (crossAt(q[1], q[2], q[3], q[0], t))
  {
    const P y = between(outline[1], outline[2], t);
    return {{outline[0], outline[1], y}, {y, outline[2], outline[3]}};
  }
  const double turn = area2(flatOnes);
  for (std::size_t i = 0; i < 4; ++i)
    if (cross(q[(i + 3) % 4], q[i], q[(i + 1) % 4]) * turn < 0.0)
      return {{outline[i], outline[(i + 1) % 4], outline[(i + 2) % 4]},
              {outline[i], outline[(i + 2) % 4], outline[(i + 3) % 4]}};
  return {};
}

// What an entity draws as runs of world points (curves as chords within the deviation); anything else
// it draws (other drawables, clip boundaries, filled areas) is noted as refused.
class RunCollector : public KaDbChordCollector
{
public:
  explicit RunCollector(double deviation) : KaDbChordCollector(deviation) {}

  std::vector<std::vector<KaGePoint3d>> runs;
  bool refused = false;

  bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d*) override
  {
    if (count > 0)
      addRun(std::vector<KaGePoint3d>(points, points + count));
    return false;
  }
  bool polygon(int, const KaGePoint3d*) override { return refuse(); }
  bool draw(const KaGiDrawable*) override { return refuse(); }
  bool pushClipBoundary(KaGiClipBoundary*) override { return refuse(); }

private:
  bool refuse()
  {
    refused = true;
    return true;
  }
  void takeRun(std::vector<KaGePoint3d> run) override { runs.push_back(std::move(run)); }
};

// How far an entity's chords may stray from its curves: a ten-thousandth of its size; 0 without a size.
double chordDeviation(const KaDbEntity* pEntity)
{
  KaGeExtents3d box;
  const double size =
      pEntity->getGeomExtents(box) == eOk && box.isValid() ? box.maxPoint().distanceTo(box.minPoint()) : 0.0;
  return size > 0.0 ? size * 1e-4 : 0.0;
}
} // namespace

struct KaDbViewportClipper::Impl
{
  KaDbEntitiesModule* pModule;
  const KaDbViewport* pViewport;
  KaDbDatabase* pDb;
  KaGeMatrix3d xform;
  double scale = 1.0;
  std::vector<Edge> edges; // the viewport's loops
  // The clip boundaries of the clipped references being placed, on the sheet; inverted ones keep what
  // lies outside.
  struct Region
  {
    std::vector<Edge> edges;
    bool inverted = false;
    // A boundary the sheet cannot hold as an outline (seen at a slant or through the camera, or with
    // clipping planes) cuts in the boundary's own frame, before the view flattens the model.
    bool volume = false;
    KaGeMatrix3d toClip; // the model's world into the boundary's frame
    std::vector<Edge> clipEdges;
    double zMin = -std::numeric_limits<double>::infinity();
    double zMax = std::numeric_limits<double>::infinity();
  };
  std::vector<Region> regions;
  // Volume regions below this index have been found to keep the entity at hand whole.
  std::size_t volumeFrom = 0;
  std::vector<Edge> cuts; // every edge that cuts: the loops' and the regions'
  // The viewport's outline as a polygon when it is one convex loop (fills are cut only at such); else empty.
  std::vector<KaGePoint2d> convexOutline;

  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  KaArray<const KaRxClass*> unclipped;
  // A perspective view: the camera stands the length of the view direction from the target; what lies
  // in the target's plane keeps the viewport's scale, nearer things grow, things at or behind the camera
  // are cut away. eye takes the world into the camera's frame (origin the target, Z toward the camera).
  bool perspective = false;
  double camera = 0.0;
  KaGeMatrix3d eye;
  double sheetScale = 1.0;
  KaGePoint2d viewCentre;
  KaGePoint2d sheetCentre;
  KaDbObjectId layerZero;
  KaDbObjectId linetypeByBlock;
  // The drawings of the external references being placed, each with the name of its block: their
  // symbols stand in the host as "name|symbol". Their layers "0" and linetypes "ByBlock" act as the host's.
  struct Xref
  {
    KaDbDatabase* pDb;
    KaString prefix;
    KaDbObjectId layerZero;
    KaDbObjectId linetypeByBlock;
  };
  std::vector<Xref> xrefs;
  const KaDbEntity* pTop = nullptr; // the model-space entity being placed, named in the log
  std::vector<KaString> refusals;
  std::vector<KaString> notes;

  // What an entity of a block takes from the reference that shows it: layer "0" and the ByBlock
  // properties resolve to the reference's (resolved in turn).
  struct Traits
  {
    bool valid = false;
    KaDbObjectId layer;
    KaCmColor color;
    KaDbObjectId linetype;
    KaDb::LineWeight weight = static_cast<KaDb::LineWeight>(-1);
  };
  static constexpr KaDb::LineWeight kByBlockWeight = static_cast<KaDb::LineWeight>(-2);

  Traits resolved(const KaDbEntity* pEntity, const Traits& parent) const
  {
    Traits t{true, pEntity->layerId(), pEntity->color(), pEntity->linetypeId(), pEntity->lineWeight()};
    if (!parent.valid)
      return t;
    const auto isOne = [&](const KaDbObjectId& id, KaDbObjectId Xref::*field, const KaDbObjectId& own) {
      if (id == own)
        return true;
      for (const Xref& x : xrefs)
        if (id == x.*field)
          return true;
      return false;
    };
    if (isOne(t.layer, &Xref::layerZero, layerZero))
      t.layer = parent.layer;
    if (t.color.isByBlock())
      t.color = parent.color;
    if (isOne(t.linetype, &Xref::linetypeByBlock, linetypeByBlock))
      t.linetype = parent.linetype;
    if (t.weight == kByBlockWeight)
      t.weight = parent.weight;
    return t;
  }

  void takeTraits(KaDbEntityPtrArray& out, unsigned from, const Traits& parent) const
  {
    if (!parent.valid)
      return;
    for (unsigned i = from; i < out.length(); ++i)
    {
      KaDbEntity* p = out[i].get();
      const Traits t = resolved(p, parent);
      if (t.layer != p->layerId())
        p->setLayer(t.layer, false, true);
      if (p->color().isByBlock())
        p->setColor(t.color, false);
      if (t.linetype != p->linetypeId())
        p->setLinetype(t.linetype, false);
      if (t.weight != p->lineWeight())
        p->setLineWeight(t.weight, false);
    }
  }

  enum Side
  {
    kOutside,
    kInside,
    kCrossing
  };

  KaString name(const KaDbEntity* pEntity) const
  {
    return pEntity->warningName();
  }

  void refuse(const KaDbEntity* pEntity, const KaString& why)
  {
    KaString text = name(pTop);
    if (pEntity != pTop)
      text += KaString(L": its ") + pEntity->isA()->dxfName().c_str();
    refusals.push_back(text + L": " + why);
  }

  void leaveOut(const KaDbEntity* pEntity, const KaString& why)
  {
    KaString text = name(pTop);
    if (pEntity != pTop)
      text += KaString(L": its ") + pEntity->isA()->dxfName().c_str();
    notes.push_back(text + L": " + why);
  }

  static bool within(const std::vector<Edge>& loops, const KaGePoint2d& p)
  {
    bool in = false;
    for (const Edge& e : loops)
      if ((e.a.y > p.y) != (e.b.y > p.y) && p.x < (e.b.x - e.a.x) * (p.y - e.a.y) / (e.b.y - e.a.y) + e.a.x)
        in = !in;
    return in;
  }

  bool inside(const KaGePoint2d& p) const
  {
    if (!within(edges, p))
      return false;
    for (const Region& r : regions)
      if (!r.volume && within(r.edges, p) == r.inverted)
        return false;
    return true;
  }

  void recut()
  {
    cuts = edges;
    for (const Region& r : regions)
      if (!r.volume)
        cuts.insert(cuts.end(), r.edges.begin(), r.edges.end());
  }

  bool volumesActive() const
  {
    for (std::size_t i = volumeFrom; i < regions.size(); ++i)
      if (regions[i].volume)
        return true;
    return false;
  }

  // Whether a point of the model lies where every active volume keeps it.
  bool keptByVolumes(const KaGePoint3d& world) const
  {
    for (std::size_t i = volumeFrom; i < regions.size(); ++i)
    {
      const Region& r = regions[i];
      if (!r.volume)
        continue;
      const KaGePoint3d c = r.toClip * world;
      const bool in = c.z >= r.zMin && c.z <= r.zMax && within(r.clipEdges, flat(c));
      if (in == r.inverted)
        return false;
    }
    return true;
  }

  // The spans of the model segment a->b that the active volumes keep, as parameters from 0 to 1.
  std::vector<std::pair<double, double>> volumeSpans(const KaGePoint3d& a, const KaGePoint3d& b) const
  {
    std::vector<double> ts = {0.0, 1.0};
    for (std::size_t i = volumeFrom; i < regions.size(); ++i)
    {
      const Region& r = regions[i];
      if (!r.volume)
        continue;
      const KaGePoint3d ca = r.toClip * a, cb = r.toClip * b;
      for (const Edge& e : r.clipEdges)
        crossings(flat(ca), flat(cb), e, ts);
      for (const double z : {r.zMin, r.zMax})
        if (std::isfinite(z) && (ca.z - z) * (cb.z - z) < 0.0)
          ts.push_back((z - ca.z) / (cb.z - ca.z));
    }
    std::sort(ts.begin(), ts.end());
    std::vector<std::pair<double, double>> kept;
    for (std::size_t i = 0; i + 1 < ts.size(); ++i)
    {
      const bool point = a.isEqualTo(b);
      if (!point && ts[i + 1] - ts[i] <= 1e-12)
        continue;
      if (!keptByVolumes(a + (b - a) * ((ts[i] + ts[i + 1]) / 2.0)))
        continue;
      if (!kept.empty() && std::abs(kept.back().second - ts[i]) <= 1e-12)
        kept.back().second = ts[i + 1];
      else
        kept.emplace_back(ts[i], ts[i + 1]);
      if (point)
        break;
    }
    return kept;
  }

  // Where an entity's box stands to the active volumes: wholly kept, wholly cut away, or across a boundary.
  Side volumeSide(const KaDbEntity* pEntity) const
  {
    KaGeExtents3d box;
    if (pEntity->getGeomExtents(box) != eOk || !box.isValid())
      return kCrossing;
    const KaGePoint3d& lo = box.minPoint();
    const KaGePoint3d& hi = box.maxPoint();
    bool allIn = true;
    for (std::size_t i = volumeFrom; i < regions.size(); ++i)
    {
      const Region& r = regions[i];
      if (!r.volume)
        continue;
      double x0 = 1e300, y0 = 1e300, z0 = 1e300, x1 = -1e300, y1 = -1e300, z1 = -1e300;
      for (int k = 0; k < 8; ++k)
      {
        const KaGePoint3d c =
            r.toClip * KaGePoint3d((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z);
        x0 = std::min(x0, c.x), y0 = std::min(y0, c.y), z0 = std::min(z0, c.z);
        x1 = std::max(x1, c.x), y1 = std::max(y1, c.y), z1 = std::max(z1, c.z);
      }
      Side prism = kCrossing;
      bool touched = false;
      for (const Edge& e : r.clipEdges)
        touched = touched || touchesBox(e, x0, y0, x1, y1);
      if (z1 < r.zMin || z0 > r.zMax || (!touched && !within(r.clipEdges, KaGePoint2d((x0 + x1) / 2, (y0 + y1) / 2))))
        prism = kOutside;
      else if (!touched && z0 >= r.zMin && z1 <= r.zMax)
        prism = kInside;
      if (prism == kCrossing)
      {
        allIn = false;
        continue;
      }
      if ((prism == kInside) == r.inverted)
        return kOutside;
    }
    return allIn ? kInside : kCrossing;
  }

  // A model segment as the view shows it on the sheet (through the camera in perspective, cut a little in
  // front of it, where the picture is still finite), cut at the outline unless clip is off.
  void emitChord(const KaDbEntity* pSource, KaGePoint3d a, KaGePoint3d b, bool clip, KaDbEntityPtrArray& out)
  {
    KaGePoint2d pa, pb;
    if (perspective)
    {
      const double nearZ = camera * (1.0 - 1e-6);
      a = eye * a;
      b = eye * b;
      if (a.z >= nearZ && b.z >= nearZ)
        return;
      if (a.z > nearZ)
        a = a + (b - a) * ((a.z - nearZ) / (a.z - b.z));
      else if (b.z > nearZ)
        b = b + (a - b) * ((b.z - nearZ) / (b.z - a.z));
      pa = projected(a);
      pb = projected(b);
    }
    else
    {
      pa = flat(xform * a);
      pb = flat(xform * b);
    }
    if (!clip)
      addLine(pSource, pa, pb, out);
    else if (pa.isEqualTo(pb))
    {
      if (inside(pa))
        addLine(pSource, pa, pb, out);
    }
    else
      clipSegment(pSource, pa, pb, out);
  }

  bool clippedByOutline(const KaDbEntity* pEntity) const
  {
    for (unsigned i = 0; i < unclipped.length(); ++i)
      if (pEntity->isKindOf(unclipped[i]))
        return false;
    return true;
  }

  // An entity under a volume clip: placed as usual when a volume keeps it whole, left out when one cuts
  // it away; else what it draws as chords, cut in the model and then seen. Text across a boundary is kept
  // whole, as at the viewport's outline; what draws more than chords goes by its pieces.
  bool throughVolumes(const KaDbEntity* pEntity, const Traits& own, int depth, KaDbEntityPtrArray& out, bool& leaf)
  {
    const Side where = volumeSide(pEntity);
    if (where == kOutside)
      return true;
    const auto settled = [&] {
      const std::size_t saved = volumeFrom;
      volumeFrom = regions.size();
      const bool ok = placeShown(pEntity, own, depth, out, leaf);
      volumeFrom = saved;
      return ok;
    };
    if (where == kInside)
      return settled();
    if (const KaDbSolid* pSolid = KaDbSolid::cast(pEntity))
      return fillFaces(pSolid, out);
    if (const KaDbTrace* pTrace = KaDbTrace::cast(pEntity))
      return fillFaces(pTrace, out);
    RunCollector collector(chordDeviation(pEntity));
    pEntity->worldDraw(&collector);
    if (!collector.refused && !collector.runs.empty())
    {
      const bool clip = clippedByOutline(pEntity);
      for (const std::vector<KaGePoint3d>& run : collector.runs)
        for (std::size_t i = 0; i + 1 < run.size() || (run.size() == 1 && i == 0); ++i)
        {
          const KaGePoint3d a = run[i], b = run[std::min(i + 1, run.size() - 1)];
          for (const auto& [t0, t1] : volumeSpans(a, b))
            emitChord(pEntity, a + (b - a) * t0, a + (b - a) * t1, clip, out);
        }
      return true;
    }
    if (KaDbText::cast(pEntity) || KaDbMText::cast(pEntity))
    {
      notes.push_back(name(pTop) + L": text kept whole where the clip boundary of a clipped block reference crosses it");
      return settled();
    }
    return placePieces(pEntity, own, depth, out, leaf,
                       L"not exploded, it crosses the clip boundary of a clipped block reference and is not cut there yet");
  }

  Side side(double x0, double y0, double x1, double y1) const
  {
    if (x1 < minX || x0 > maxX || y1 < minY || y0 > maxY)
      return kOutside;
    for (const Edge& e : cuts)
      if (touchesBox(e, x0, y0, x1, y1))
        return kCrossing;
    return inside(KaGePoint2d((x0 + x1) / 2.0, (y0 + y1) / 2.0)) ? kInside : kOutside;
  }

  bool paperBox(const KaDbEntity* pEntity, double& x0, double& y0, double& x1, double& y1) const
  {
    KaGeExtents3d box;
    if (pEntity->getGeomExtents(box) != eOk || !box.isValid())
      return false;
    x0 = y0 = 1e300;
    x1 = y1 = -1e300;
    const KaGePoint3d& lo = box.minPoint();
    const KaGePoint3d& hi = box.maxPoint();
    for (int i = 0; i < 8; ++i)
    {
      const KaGePoint3d c =
          xform * KaGePoint3d((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
      x0 = std::min(x0, c.x);
      y0 = std::min(y0, c.y);
      x1 = std::max(x1, c.x);
      y1 = std::max(y1, c.y);
    }
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
  }

  // A copy moved onto the sheet; false when the entity does not stay a flat figure parallel to it.
  bool placeWhole(const KaDbEntity* pEntity, KaDbEntityPtrArray& out)
  {
    KaDbEntityPtr pCopy = KaDbEntity::cast(pEntity->clone().get());
    KaDbEntityPtr pMoved;
    if (pCopy.isNull() || kadbTransformViaCopy(pCopy.get(), xform, pMoved) != eOk || pMoved.isNull())
      return false;
    KaGeExtents3d box;
    if (pMoved->getGeomExtents(box) == eOk && box.isValid())
    {
      const double depth = box.maxPoint().z - box.minPoint().z;
      const double size = std::max(box.maxPoint().x - box.minPoint().x, box.maxPoint().y - box.minPoint().y);
      if (depth > 1e-9 * std::max(1.0, size))
        return false;
      if (box.minPoint().z != 0.0 &&
          pMoved->transformBy(KaGeMatrix3d::translation(KaGeVector3d(0.0, 0.0, -box.minPoint().z))) != eOk)
        return false;
    }
    out.append(pMoved);
    return true;
  }

  // Text whose plane the parallel view sees at a slant: the view maps that plane onto the sheet by an affine
  // map, which a text on the sheet holds exactly as its rotation, height, width factor and oblique angle.
  // The oblique angle slants the glyphs on the page, after any mirroring; a view that shows the plane from
  // behind mirrors the text as a mirror does (backwards, its oblique angle negated). Seen edge on it shows
  // as no more than a line and is left out (noted); a slant beyond what a text can hold is refused.
  bool flattenText(const KaDbText* pText, bool crossing, KaDbEntityPtrArray& out)
  {
    const KaGeMatrix3d toWorld = kaEntityOcsToWorld(pText->normal());
    const double r = pText->rotation();
    KaGeVector3d along(std::cos(r), std::sin(r), 0.0), up(-std::sin(r), std::cos(r), 0.0);
    along.transformBy(toWorld).transformBy(xform);
    up.transformBy(toWorld).transformBy(xform);
    const KaGeVector2d u(along.x, along.y), v(up.x, up.y);
    const double length = u.length();
    const double det = u.x * v.y - u.y * v.x;
    if (length <= 1e-9 * scale || std::abs(det) <= 1e-9 * scale * length)
    {
      leaveOut(pText, L"left out, the view sees the text edge on");
      return true;
    }
    const double sense = det < 0.0 ? -1.0 : 1.0;
    const double height = pText->height() * std::abs(det) / length;
    const double width = pText->widthFactor() * length * length / std::abs(det);
    const double oblique = std::atan((std::tan(pText->oblique()) * length * length + u.x * v.x + u.y * v.y) / det);
    KaSmartPtr<KaDbText> pFlat = KaDbText::cast(pText->clone().get());
    if (pFlat.isNull() || pFlat->setNormal(KaGeVector3d::kZAxis) != eOk || pFlat->setHeight(height) != eOk ||
        pFlat->setWidthFactor(width) != eOk || pFlat->setOblique(oblique) != eOk)
    {
      refuse(pText, L"not exploded, the view slants the text more than a text can hold");
      return false;
    }
    pFlat->setRotation(normalAngle(std::atan2(sense * u.y, sense * u.x)));
    pFlat->mirrorInX(pText->isMirroredInX() != (sense < 0.0));
    pFlat->mirrorInY(pText->isMirroredInY());
    pFlat->setThickness(0.0);
    const KaGePoint2d position = flat(xform * pText->position());
    const KaGePoint2d alignment = flat(xform * pText->alignmentPoint());
    pFlat->setPosition(KaGePoint3d(position.x, position.y, 0.0));
    if (!pText->isDefaultAlignment())
      pFlat->setAlignmentPoint(KaGePoint3d(alignment.x, alignment.y, 0.0));
    out.append(KaDbEntityPtr(pFlat.get()));
    if (crossing)
      notes.push_back(name(pTop) + L": text kept whole where the viewport's outline crosses it");
    return true;
  }

  void addLine(const KaDbEntity* pSource, const KaGePoint2d& a, const KaGePoint2d& b, KaDbEntityPtrArray& out)
  {
    KaSmartPtr<KaDbLine> pLine = KaDbLine::createObject();
    pLine->setPropertiesFrom(pSource, false);
    pLine->setStartPoint(KaGePoint3d(a.x, a.y, 0.0));
    pLine->setEndPoint(KaGePoint3d(b.x, b.y, 0.0));
    out.append(KaDbEntityPtr(pLine.get()));
  }

  // The parts of a->b inside the loops, as lines.
  void clipSegment(const KaDbEntity* pSource, const KaGePoint2d& a, const KaGePoint2d& b, KaDbEntityPtrArray& out)
  {
    std::vector<double> ts = {0.0, 1.0};
    for (const Edge& e : cuts)
      crossings(a, b, e, ts);
    std::sort(ts.begin(), ts.end());
    const auto at = [&](double t) { return KaGePoint2d(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t); };
    double from = -1.0;
    for (size_t i = 0; i + 1 < ts.size(); ++i)
    {
      if (ts[i + 1] - ts[i] <= 1e-12)
        continue;
      const bool in = inside(at((ts[i] + ts[i + 1]) / 2.0));
      if (in && from < 0.0)
        from = ts[i];
      if (!in && from >= 0.0)
      {
        addLine(pSource, at(from), at(ts[i]), out);
        from = -1.0;
      }
    }
    if (from >= 0.0)
      addLine(pSource, at(from), b, out);
  }

  // The parts of the paper arc (centre, radius, counterclockwise from start by sweep) inside the loops.
  void clipArc(const KaDbEntity* pSource, const KaGePoint2d& c, double r, double start, double sweep, bool whole,
               double thickness, KaDbEntityPtrArray& out)
  {
    std::vector<double> us = {0.0, sweep};
    for (const Edge& e : cuts)
    {
      const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
      const double fx = e.a.x - c.x, fy = e.a.y - c.y;
      const double qa = dx * dx + dy * dy, qb = 2.0 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - r * r;
      const double disc = qb * qb - 4.0 * qa * qc;
      if (qa == 0.0 || disc < 0.0)
        continue;
      for (double sign : {-1.0, 1.0})
      {
        const double t = (-qb + sign * std::sqrt(disc)) / (2.0 * qa);
        if (t < -1e-12 || t > 1.0 + 1e-12)
          continue;
        const double u = normalAngle(std::atan2(fy + t * dy, fx + t * dx) - start);
        if (u > 0.0 && u < sweep)
          us.push_back(u);
      }
    }
    std::sort(us.begin(), us.end());
    std::vector<std::pair<double, double>> kept;
    for (size_t i = 0; i + 1 < us.size(); ++i)
    {
      if (us[i + 1] - us[i] <= 1e-12)
        continue;
      const double mid = start + (us[i] + us[i + 1]) / 2.0;
      if (!inside(KaGePoint2d(c.x + r * std::cos(mid), c.y + r * std::sin(mid))))
        continue;
      if (!kept.empty() && std::abs(kept.back().second - us[i]) <= 1e-12)
        kept.back().second = us[i + 1];
      else
        kept.emplace_back(us[i], us[i + 1]);
    }
    // A circle cut once at its seam is one arc across it.
    if (whole && kept.size() > 1 && kept.front().first == 0.0 && kept.back().second == sweep)
    {
      kept.front().first = kept.back().first - kTwoPi;
      kept.pop_back();
    }
    for (const auto& [u0, u1] : kept)
    {
      if (whole && u0 == 0.0 && u1 == sweep)
      {
        KaSmartPtr<KaDbCircle> pCircle = KaDbCircle::createObject();
        pCircle->setPropertiesFrom(pSource, false);
        pCircle->setCenter(KaGePoint3d(c.x, c.y, 0.0));
        pCircle->setRadius(r);
        pCircle->setThickness(thickness);
        out.append(KaDbEntityPtr(pCircle.get()));
        continue;
      }
      KaSmartPtr<KaDbArc> pArc = KaDbArc::createObject();
      pArc->setPropertiesFrom(pSource, false);
      pArc->setCenter(KaGePoint3d(c.x, c.y, 0.0));
      pArc->setRadius(r);
      pArc->setStartAngle(normalAngle(start + u0));
      pArc->setEndAngle(normalAngle(start + u1));
      pArc->setThickness(thickness);
      out.append(KaDbEntityPtr(pArc.get()));
    }
  }

  // Whether the normal turns to the sheet's normal (1), against it (-1), or neither (0).
  int facing(const KaGeVector3d& normal) const
  {
    KaGeVector3d n = normal.isZeroLength() ? KaGeVector3d::kZAxis : normal.normal();
    n.transformBy(xform);
    n = n.normal();
    return n.z > 1.0 - 1e-10 ? 1 : n.z < -1.0 + 1e-10 ? -1 : 0;
  }

  bool circular(const KaDbEntity* pEntity, KaDbEntityPtrArray& out)
  {
    const KaDbArc* pArc = KaDbArc::cast(pEntity);
    const KaDbCircle* pCircle = KaDbCircle::cast(pEntity);
    const KaGeVector3d normal = pArc ? pArc->normal() : pCircle->normal();
    const int face = facing(normal);
    if (face == 0)
    {
      refuse(pEntity, L"not exploded, the view shows it as an ellipse, which is not cut yet");
      return false;
    }
    const KaGePoint3d centre = pArc ? pArc->center() : pCircle->center();
    const double r = (pArc ? pArc->radius() : pCircle->radius()) * scale;
    const double thickness = (pArc ? pArc->thickness() : pCircle->thickness()) * scale * face;
    const KaGePoint2d c = flat(xform * centre);
    if (!pArc)
    {
      clipArc(pEntity, c, r, 0.0, kTwoPi, true, thickness, out);
      return true;
    }
    const KaGeMatrix3d toWorld = kaEntityOcsToWorld(normal);
    const auto ends = [&](double angle) {
      KaGeVector3d v(std::cos(angle), std::sin(angle), 0.0);
      v.transformBy(xform * toWorld);
      return std::atan2(v.y, v.x);
    };
    double a0 = ends(pArc->startAngle()), a1 = ends(pArc->endAngle());
    if (face < 0)
      std::swap(a0, a1);
    double sweep = normalAngle(a1 - a0);
    if (sweep <= 0.0)
      sweep = kTwoPi;
    clipArc(pEntity, c, r, normalAngle(a0), sweep, false, thickness, out);
    return true;
  }

  // An ellipse facing the sheet stays one: its axes turn and scale with the transform (a mirror runs its
  // parameter backwards), and it is cut where the edges meet it.
  bool elliptical(const KaDbEllipse* pEllipse, KaDbEntityPtrArray& out)
  {
    const int face = facing(pEllipse->normal());
    if (face == 0)
    {
      refuse(pEllipse, L"not exploded, the view shows it foreshortened, which is not cut yet");
      return false;
    }
    const KaGePoint2d c = flat(xform * pEllipse->center());
    KaGeVector3d major = pEllipse->majorAxis(), minor = pEllipse->minorAxis();
    major.transformBy(xform);
    minor.transformBy(xform);
    const KaGeVector2d a(major.x, major.y);
    const KaGeVector2d b(minor.x * face, minor.y * face);
    double t0 = pEllipse->startParam(), t1 = pEllipse->endParam();
    if (face < 0)
    {
      std::swap(t0, t1);
      t0 = -t0;
      t1 = -t1;
    }
    double sweep = normalAngle(t1 - t0);
    const bool whole = sweep <= 0.0 || std::abs(sweep - kTwoPi) <= 1e-12;
    if (whole)
      sweep = kTwoPi;
    const double start = normalAngle(t0);
    const auto at = [&](double t) { return KaGePoint2d(c.x + a.x * std::cos(t) + b.x * std::sin(t), c.y + a.y * std::cos(t) + b.y * std::sin(t)); };
    std::vector<double> us = {0.0, sweep};
    for (const Edge& e : cuts)
    {
      const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
      const double nx = -dy, ny = dx;
      const double ka = nx * a.x + ny * a.y, kb = nx * b.x + ny * b.y;
      const double k = nx * (e.a.x - c.x) + ny * (e.a.y - c.y);
      const double r = std::hypot(ka, kb);
      if (r == 0.0 || std::abs(k) > r)
        continue;
      const double phi = std::atan2(kb, ka), off = std::acos(std::clamp(k / r, -1.0, 1.0));
      for (double t : {phi - off, phi + off})
      {
        const KaGePoint2d p = at(t);
        const double len2 = dx * dx + dy * dy;
        const double along = len2 > 0.0 ? ((p.x - e.a.x) * dx + (p.y - e.a.y) * dy) / len2 : -1.0;
        if (along < -1e-12 || along > 1.0 + 1e-12)
          continue;
        const double u = normalAngle(t - start);
        if (u > 0.0 && u < sweep)
          us.push_back(u);
      }
    }
    std::sort(us.begin(), us.end());
    std::vector<std::pair<double, double>> kept;
    for (size_t i = 0; i + 1 < us.size(); ++i)
    {
      if (us[i + 1] - us[i] <= 1e-12 || !inside(at(start + (us[i] + us[i + 1]) / 2.0)))
        continue;
      if (!kept.empty() && std::abs(kept.back().second - us[i]) <= 1e-12)
        kept.back().second = us[i + 1];
      else
        kept.emplace_back(us[i], us[i + 1]);
    }
    if (whole && kept.size() > 1 && kept.front().first == 0.0 && kept.back().second == sweep)
    {
      kept.front().first = kept.back().first - kTwoPi;
      kept.pop_back();
    }
    const double ratio = std::min(1.0, std::hypot(b.x, b.y) / std::hypot(a.x, a.y));
    for (const auto& [u0, u1] : kept)
    {
      KaSmartPtr<KaDbEllipse> pPiece = KaDbEllipse::createObject();
      pPiece->setPropertiesFrom(pEllipse, false);
      const bool full = whole && u0 == 0.0 && u1 == sweep;
      if (pPiece->set(KaGePoint3d(c.x, c.y, 0.0), KaGeVector3d::kZAxis, KaGeVector3d(a.x, a.y, 0.0), ratio,
                      full ? 0.0 : normalAngle(start + u0), full ? kTwoPi : normalAngle(start + u1)) != eOk)
      {
        refuse(pEllipse, L"not exploded, its axes do not survive the viewport's transform");
        return false;
      }
      out.append(KaDbEntityPtr(pPiece.get()));
    }
    return true;
  }

  bool linear(const KaDbEntity* pEntity, KaDbEntityPtrArray& out)
  {
    if (const KaDbLine* pLine = KaDbLine::cast(pEntity))
    {
      if (pLine->thickness() != 0.0 && facing(pLine->normal()) == 0)
      {
        refuse(pEntity, L"not exploded, the view shows its thickness as a face, which is not cut yet");
        return false;
      }
      const KaGePoint2d a = flat(xform * pLine->startPoint()), b = flat(xform * pLine->endPoint());
      if (a.isEqualTo(b))
      {
        if (inside(a))
          addLine(pEntity, a, b, out);
        return true;
      }
      clipSegment(pEntity, a, b, out);
      return true;
    }
    const KaDbRay* pRay = KaDbRay::cast(pEntity);
    const KaDbXline* pXline = KaDbXline::cast(pEntity);
    const KaGePoint2d base = flat(xform * (pRay ? pRay->basePoint() : pXline->basePoint()));
    KaGeVector3d dir = pRay ? pRay->unitDir() : pXline->unitDir();
    dir.transformBy(xform);
    const double len = std::hypot(dir.x, dir.y);
    if (len <= 1e-12 * scale)
      return true; // seen end on: a point the view does not show as a line
    // Long enough to leave the loops on either side.
    const double reach = 2.0 * (std::hypot(base.x - (minX + maxX) / 2.0, base.y - (minY + maxY) / 2.0) +
                                std::hypot(maxX - minX, maxY - minY)) +
                         1.0;
    const KaGePoint2d far(base.x + dir.x / len * reach, base.y + dir.y / len * reach);
    const KaGePoint2d from = pRay ? base : KaGePoint2d(base.x - dir.x / len * reach, base.y - dir.y / len * reach);
    clipSegment(pEntity, from, far, out);
    return true;
  }

  KaGePoint2d projected(const KaGePoint3d& e) const
  {
    const double f = camera / (camera - e.z);
    return KaGePoint2d(sheetCentre.x + sheetScale * (e.x * f - viewCentre.x),
                       sheetCentre.y + sheetScale * (e.y * f - viewCentre.y));
  }

  // The entity's chords seen through the camera, cut at the loops unless its class is kept uncut (curves at
  // a slant to the camera stay chords: the view turns them into other conics); the number of runs it drew,
  // -1 when it draws what the collector does not take.
  int perspectiveRuns(const KaDbEntity* pEntity, bool clip, KaDbEntityPtrArray& out)
  {
    RunCollector collector(chordDeviation(pEntity));
    pEntity->worldDraw(&collector);
    if (collector.refused)
      return -1;
    for (const std::vector<KaGePoint3d>& run : collector.runs)
      for (size_t i = 0; i + 1 < run.size() || (run.size() == 1 && i == 0); ++i)
        emitChord(pEntity, run[i], run[std::min(i + 1, run.size() - 1)], clip, out);
    return static_cast<int>(collector.runs.size());
  }

  // A flat figure facing the camera stands at one depth, where the picture is the parallel one scaled by
  // its nearness: the matrix that lays it on the sheet so. False when the entity is not such a figure;
  // `behind` when it stands at or behind the camera, where nothing of it shows.
  bool facingSimilarity(const KaDbEntity* pEntity, KaGeMatrix3d& similarity, double& factor, bool& behind) const
  {
    behind = false;
    KaDbEntityPtr pCopy = KaDbEntity::cast(pEntity->clone().get());
    KaDbEntityPtr pSeen;
    if (pCopy.isNull() || kadbTransformViaCopy(pCopy.get(), eye, pSeen) != eOk || pSeen.isNull())
      return false;
    KaGeExtents3d box;
    if (pSeen->getGeomExtents(box) != eOk || !box.isValid())
      return false;
    const KaGePoint3d& lo = box.minPoint();
    const KaGePoint3d& hi = box.maxPoint();
    if (hi.z - lo.z > 1e-9 * std::max({1.0, hi.x - lo.x, hi.y - lo.y}))
      return false;
    const double z = (lo.z + hi.z) / 2.0;
    if (z >= camera * (1.0 - 1e-6))
    {
      behind = true;
      return true;
    }
    factor = sheetScale * camera / (camera - z);
    KaGeMatrix3d m;
    m(0, 0) = m(1, 1) = m(2, 2) = factor;
    m(0, 3) = sheetCentre.x - sheetScale * viewCentre.x;
    m(1, 3) = sheetCentre.y - sheetScale * viewCentre.y;
    m(2, 3) = -factor * z;
    similarity = m * eye;
    return true;
  }

  // An entity seen in perspective: a flat figure facing the camera as the parallel view would place it,
  // scaled (text, fills and curves stay what they are); else what it draws as chords through the camera;
  // else its exploded pieces. Text at a slant to the camera is refused as it is in a parallel view.
  bool seenThroughCamera(const KaDbEntity* pEntity, const Traits& own, int depth, KaDbEntityPtrArray& out, bool& leaf)
  {
    KaGeMatrix3d similarity;
    double factor = 1.0;
    bool behind = false;
    if (facingSimilarity(pEntity, similarity, factor, behind))
    {
      if (behind)
        return true;
      const KaGeMatrix3d parallel = xform;
      const double parallelScale = scale;
      xform = similarity;
      scale = factor;
      perspective = false;
      const bool ok = placeShown(pEntity, own, depth, out, leaf);
      perspective = true;
      xform = parallel;
      scale = parallelScale;
      return ok;
    }
    if (const KaDbSolid* pSolid = KaDbSolid::cast(pEntity))
      return fillFaces(pSolid, out);
    if (const KaDbTrace* pTrace = KaDbTrace::cast(pEntity))
      return fillFaces(pTrace, out);
    // The camera bends a slanted text plane by more than a text can hold (only an affine map keeps glyphs
    // what they are), so such text is refused rather than shown distorted; unless nothing of it shows
    // (wholly at or behind the camera) or its plane runs through the camera (no more than a line, left out).
    const KaDbText* pText = KaDbText::cast(pEntity);
    const KaDbMText* pMText = KaDbMText::cast(pEntity);
    if (pText || pMText)
    {
      const double nearZ = camera * (1.0 - 1e-6);
      KaGeExtents3d box;
      if (pEntity->getGeomExtents(box) == eOk && box.isValid())
      {
        bool seenAny = false;
        for (int k = 0; k < 8 && !seenAny; ++k)
        {
          const KaGePoint3d& lo = box.minPoint();
          const KaGePoint3d& hi = box.maxPoint();
          seenAny = (eye * KaGePoint3d((k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z)).z < nearZ;
        }
        if (!seenAny)
          return true;
      }
      KaGeVector3d normal = pText ? pText->normal() : pMText->normal();
      normal.transformBy(eye);
      const KaGePoint3d at = eye * (pText ? pText->position() : pMText->location());
      const KaGeVector3d toCamera = KaGePoint3d(0.0, 0.0, camera) - at;
      if (!normal.isZeroLength() &&
          std::abs(normal.normal().dotProduct(toCamera)) <= 1e-9 * std::max(camera, toCamera.length()))
      {
        leaveOut(pEntity, L"left out, the camera sees the text edge on");
        return true;
      }
      refuse(pEntity, L"not exploded, text not facing the camera is not flattened through a perspective view yet");
      return false;
    }
    bool clip = true;
    for (unsigned i = 0; i < unclipped.length(); ++i)
      clip = clip && !pEntity->isKindOf(unclipped[i]);
    if (KaDbRay::cast(pEntity) || KaDbXline::cast(pEntity))
      return perspectiveRay(pEntity, clip, out);
    // What draws nothing and has no extents shows nothing; what has extents and draws nothing the
    // collector can take is shown through its pieces.
    const int drawn = perspectiveRuns(pEntity, clip, out);
    KaGeExtents3d box;
    if (drawn > 0 || (drawn == 0 && (pEntity->getGeomExtents(box) != eOk || !box.isValid())))
      return true;
    return piecesSeen(pEntity, own, depth, out, leaf);
  }

  // A fill as the view shows it: its outline and, with a thickness, its top and sides, each a flat face
  // whose edges the view keeps straight (through the camera too). Each face is cut by the clip volumes at
  // hand and, in perspective, just before the camera, then laid on the sheet as a fill of the entity's
  // kind and cut at the viewport's outline; a face that is not convex is cut as the triangles it covers. A
  // fill seen edge on is left out, noted.
  template <class Fill>
  bool fillFaces(const Fill* pFill, KaDbEntityPtrArray& out)
  {
    std::vector<KaGePoint3d> base;
    for (KaUInt16 i : {0, 1, 3, 2})
    {
      KaGePoint3d corner;
      if (pFill->getPointAt(i, corner) != eOk)
      {
        refuse(pFill, L"not exploded, its corners cannot be read");
        return false;
      }
      base.push_back(corner);
    }
    dropRepeats(base);
    std::vector<std::vector<KaGePoint3d>> faces = {base};
    const KaGeVector3d rise = pFill->normal() * pFill->thickness();
    if (!rise.isZeroLength() && base.size() > 1)
    {
      std::vector<KaGePoint3d> top;
      for (const KaGePoint3d& p : base)
        top.push_back(p + rise);
      faces.push_back(top);
      for (std::size_t i = 0; i < base.size() && base.size() > 2; ++i)
      {
        const KaGePoint3d& a = base[i];
        const KaGePoint3d& b = base[(i + 1) % base.size()];
        faces.push_back({a, b, b + rise, a + rise});
      }
    }
    const bool clip = clippedByOutline(pFill);
    std::vector<std::vector<KaGePoint2d>> laid;
    bool edgeOn = false;
    for (std::size_t f = 0; f < faces.size(); ++f)
    {
      const std::vector<KaGePoint3d> face = faces[f];
      bool cut = false, split = false;
      std::vector<std::vector<KaGePoint2d>> seens;
      if (!faceSeen(pFill, face, seens, cut, split))
      {
        const std::vector<std::vector<KaGePoint3d>> pieces = split ? convexPieces(face, inItsPlane(face))
                                                                    : std::vector<std::vector<KaGePoint3d>>();
        if (pieces.size() < 2)
        {
          if (split)
            refuse(pFill, L"not exploded, a fill that is not convex is not cut yet");
          return false;
        }
        faces.insert(faces.end(), pieces.begin(), pieces.end());
        continue;
      }
      for (std::vector<KaGePoint2d> seen : seens)
      {
        const bool shows = seen.size() >= 3;
        dropRepeats(seen);
        if (seen.size() < 3 || flatLine(seen))
        {
          edgeOn = edgeOn || shows;
          continue;
        }
        // A face showing where another one already does adds nothing (the top of a fill seen face on).
        const auto same = [&](const std::vector<KaGePoint2d>& other) {
          if (other.size() != seen.size())
            return false;
          for (const KaGePoint2d& p : seen)
            if (std::none_of(other.begin(), other.end(), [&](const KaGePoint2d& q) { return q.isEqualTo(p); }))
              return false;
          return true;
        };
        if (std::any_of(laid.begin(), laid.end(), same))
          continue;
        if ((cut || seen.size() > 4) && !convex(seen))
        {
          refuse(pFill, L"not exploded, a fill that is not convex is not cut yet");
          return false;
        }
        laid.push_back(seen);
      }
    }
    if (laid.empty())
    {
      if (edgeOn)
        leaveOut(pFill, L"left out, the view sees the fill edge on");
      return true;
    }
    KaDbEntityPtrArray made;
    for (const std::vector<KaGePoint2d>& face : laid)
      if (!fillOnSheet(pFill, face, clip, made))
        return false;
    for (unsigned i = 0; i < made.length(); ++i)
      out.append(made[i]);
    return true;
  }

  using Side3 = std::function<double(const KaGePoint3d&)>;

  // A clip volume as convex cells, each the half-spaces (kept where at most 0) that bound it: the slab of
  // its planes and the prism over its boundary, or over each triangle of a boundary that is not convex.
  // False when the boundary cannot be split so.
  static bool volumeCells(const Region& r, std::vector<std::vector<Side3>>& cells)
  {
    std::vector<KaGePoint2d> boundary;
    for (const Edge& e : r.clipEdges)
      boundary.push_back(e.a);
    std::vector<std::vector<KaGePoint2d>> convexOnes;
    if (convex(boundary))
      convexOnes.push_back(boundary);
    else if (!triangles(boundary, convexOnes))
      return false;
    for (const std::vector<KaGePoint2d>& cellBoundary : convexOnes)
    {
      std::vector<Side3> sides;
      if (std::isfinite(r.zMax))
        sides.emplace_back([&r](const KaGePoint3d& p) { return (r.toClip * p).z - r.zMax; });
      if (std::isfinite(r.zMin))
        sides.emplace_back([&r](const KaGePoint3d& p) { return r.zMin - (r.toClip * p).z; });
      const double turn = area2(cellBoundary) > 0.0 ? 1.0 : -1.0;
      for (std::size_t i = 0; i < cellBoundary.size(); ++i)
      {
        const KaGePoint2d a = cellBoundary[i], b = cellBoundary[(i + 1) % cellBoundary.size()];
        sides.emplace_back([&r, a, b, turn](const KaGePoint3d& p) { return -turn * cross(a, b, flat(r.toClip * p)); });
      }
      cells.push_back(std::move(sides));
    }
    return true;
  }

  // A simple polygon as triangles, corner by corner cut off where no other corner lies inside (ear cutting);
  // false when it has none to cut (it crosses itself).
  static bool triangles(std::vector<KaGePoint2d> polygon, std::vector<std::vector<KaGePoint2d>>& out)
  {
    dropRepeats(polygon);
    const double turn = area2(polygon);
    if (polygon.size() < 3 || turn == 0.0)
      return false;
    while (polygon.size() > 3)
    {
      const std::size_t n = polygon.size();
      bool found = false;
      for (std::size_t i = 0; i < n && !found; ++i)
      {
        const KaGePoint2d& a = polygon[(i + n - 1) % n];
        const KaGePoint2d& b = polygon[i];
        const KaGePoint2d& c = polygon[(i + 1) % n];
        if (cross(a, b, c) * turn <= 0.0)
          continue;
        bool empty = true;
        for (std::size_t k = 0; k < n && empty; ++k)
        {
          const KaGePoint2d& p = polygon[k];
          if (k == i || k == (i + 1) % n || k == (i + n - 1) % n)
            continue;
          empty = !(cross(a, b, p) * turn >= 0.0 && cross(b, c, p) * turn >= 0.0 && cross(c, a, p) * turn >= 0.0);
        }
        if (!empty)
          continue;
        out.push_back({a, b, c});
        polygon.erase(polygon.begin() + static_cast<std::ptrdiff_t>(i));
        found = true;
      }
      if (!found)
        return false;
    }
    out.push_back(polygon);
    return true;
  }

  // One convex face of a fill (a polygon in the model) on the sheet: cut by the active clip volumes (a kept
  // inside as its part in each cell, a cut-away inside by taking each cell away in turn) and in front of
  // the camera, as convex pieces; `cut` when anything may have been cut away. False, refused, when it cannot
  // be cut; with `split` when the face must first be split into convex pieces.
  bool faceSeen(const KaDbEntity* pFill, const std::vector<KaGePoint3d>& face,
                std::vector<std::vector<KaGePoint2d>>& seens, bool& cut, bool& split)
  {
    std::vector<std::vector<KaGePoint3d>> pieces = {face};
    const auto keep = [](std::vector<KaGePoint3d> piece, const Side3& f, double sign) {
      piece = keepWhere(piece, [&](const KaGePoint3d& p) { return sign * f(p); });
      dropRepeats(piece);
      return piece;
    };
    for (std::size_t i = volumeFrom; i < regions.size() && !pieces.empty(); ++i)
    {
      const Region& r = regions[i];
      if (!r.volume)
        continue;
      if (!convex(inItsPlane(face)))
      {
        split = true;
        return false;
      }
      std::vector<std::vector<Side3>> cells;
      if (!volumeCells(r, cells))
      {
        refuse(pFill, L"not exploded, it crosses the clip boundary of a clipped block reference and is not cut there yet");
        return false;
      }
      cut = true;
      std::vector<std::vector<KaGePoint3d>> next;
      if (!r.inverted)
      {
        for (const std::vector<KaGePoint3d>& piece : pieces)
          for (const std::vector<Side3>& cell : cells)
          {
            std::vector<KaGePoint3d> kept = piece;
            for (std::size_t k = 0; k < cell.size() && kept.size() >= 3; ++k)
              kept = keep(kept, cell[k], 1.0);
            if (kept.size() >= 3)
              next.push_back(kept);
          }
        pieces = std::move(next);
        continue;
      }
      // Outside a cell bounded by h1..hn: beyond h1, or within h1 and beyond h2, and so on.
      for (const std::vector<Side3>& cell : cells)
      {
        next.clear();
        for (const std::vector<KaGePoint3d>& piece : pieces)
        {
          std::vector<KaGePoint3d> within = piece;
          for (std::size_t k = 0; k < cell.size() && within.size() >= 3; ++k)
          {
            std::vector<KaGePoint3d> beyond = keep(within, cell[k], -1.0);
            if (beyond.size() >= 3)
              next.push_back(beyond);
            within = keep(within, cell[k], 1.0);
          }
        }
        pieces = next;
      }
    }
    for (std::vector<KaGePoint3d> piece : pieces)
    {
      if (piece.size() < 3)
        continue;
      std::vector<KaGePoint2d> seen;
      if (!perspective)
      {
        for (const KaGePoint3d& p : piece)
          seen.push_back(flat(xform * p));
        seens.push_back(seen);
        continue;
      }
      // Cut a little in front of the camera, where the picture is still finite.
      const double nearZ = camera * (1.0 - 1e-6);
      std::vector<KaGePoint3d> inEye;
      for (const KaGePoint3d& p : piece)
        inEye.push_back(eye * p);
      const auto beyond = [nearZ](const KaGePoint3d& p) { return p.z - nearZ; };
      if (std::any_of(inEye.begin(), inEye.end(), [&](const KaGePoint3d& p) { return beyond(p) > 0.0; }))
      {
        if (!convex(inItsPlane(piece)))
        {
          split = true;
          return false;
        }
        cut = true;
        inEye = keepWhere(inEye, beyond);
        dropRepeats(inEye);
      }
      if (inEye.size() < 3)
        continue;
      for (const KaGePoint3d& p : inEye)
        seen.push_back(projected(p));
      seens.push_back(seen);
    }
    return true;
  }

  // A face on the sheet as fills of the source's kind: one keeping the source's corner order when it has
  // four corners or fewer, else a fan of convex pieces; each cut at the outline unless clip is off.
  template <class Fill>
  bool fillOnSheet(const Fill* pSource, const std::vector<KaGePoint2d>& face, bool clip, KaDbEntityPtrArray& out)
  {
    std::vector<std::vector<KaGePoint2d>> pieces;
    if (face.size() <= 4)
      pieces.push_back(face);
    else
      fan(face, pieces);
    for (const std::vector<KaGePoint2d>& piece : pieces)
    {
      double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
      for (const KaGePoint2d& p : piece)
      {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
      const Side where = clip ? side(x0, y0, x1, y1) : kInside;
      if (where == kOutside)
        continue;
      if (where == kInside)
      {
        if (!addFill(pSource, piece, out))
          return false;
        continue;
      }
      // Across the outline: cut by its convex pieces, at one convex loop directly, else slab by slab.
      const std::vector<std::vector<KaGePoint2d>> convexOnes = convexPieces(piece, piece);
      if (convexOnes.empty())
      {
        refuse(pSource, L"not exploded, it crosses the viewport's outline and is not cut there yet");
        return false;
      }
      const bool direct = !convexOutline.empty() && cuts.size() == edges.size();
      for (const std::vector<KaGePoint2d>& convexOne : convexOnes)
        if (!(direct ? cutAtOutline(pSource, convexOne, out) : cutBySlabs(pSource, convexOne, out)))
          return false;
    }
    return true;
  }

  // The part of a convex fill inside the loops and regions of any shape: between the x of every cutting
  // edge's end and of every crossing of two of them, the edges across a slab keep their order, so the bands
  // between them are each wholly inside or outside; each inside band's part of the fill is convex.
  template <class Fill>
  bool cutBySlabs(const Fill* pSource, const std::vector<KaGePoint2d>& piece, KaDbEntityPtrArray& out)
  {
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const KaGePoint2d& p : piece)
    {
      x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    std::vector<Edge> near;
    for (const Edge& e : cuts)
      if (std::max(e.a.x, e.b.x) >= x0 && std::min(e.a.x, e.b.x) <= x1)
        near.push_back(e.a.x <= e.b.x ? e : Edge{e.b, e.a});
    std::vector<double> xs = {x0, x1};
    for (std::size_t i = 0; i < near.size(); ++i)
    {
      for (const double x : {near[i].a.x, near[i].b.x})
        if (x > x0 && x < x1)
          xs.push_back(x);
      for (std::size_t j = i + 1; j < near.size(); ++j)
      {
        double t = 0.0;
        if (crossAt(near[i].a, near[i].b, near[j].a, near[j].b, t))
          if (const double x = between(near[i].a, near[i].b, t).x; x > x0 && x < x1)
            xs.push_back(x);
      }
    }
    std::sort(xs.begin(), xs.end());
    const double tiny = 1e-12 * std::max({1.0, x1 - x0, y1 - y0});
    for (std::size_t k = 0; k + 1 < xs.size(); ++k)
    {
      const double xa = xs[k], xb = xs[k + 1];
      if (xb - xa <= tiny)
        continue;
      const double xm = (xa + xb) / 2.0;
      std::vector<std::pair<double, const Edge*>> across;
      for (const Edge& e : near)
        if (e.a.x <= xa && e.b.x >= xb && e.b.x > e.a.x)
          across.emplace_back(e.a.y + (e.b.y - e.a.y) * (xm - e.a.x) / (e.b.x - e.a.x), &e);
      std::sort(across.begin(), across.end(), [](const auto& l, const auto& r) { return l.first < r.first; });
      for (std::size_t band = 0; band <= across.size(); ++band)
      {
        const Edge* pBelow = band > 0 ? across[band - 1].second : nullptr;
        const Edge* pAbove = band < across.size() ? across[band].second : nullptr;
        const double lo = pBelow ? across[band - 1].first : (pAbove ? across[band].first - 1.0 : (y0 + y1) / 2.0);
        const double hi = pAbove ? across[band].first : lo + 2.0;
        if (!inside(KaGePoint2d(xm, (lo + hi) / 2.0)))
          continue;
        std::vector<KaGePoint2d> kept = keepWhere(piece, [xa](const KaGePoint2d& p) { return xa - p.x; });
        kept = keepWhere(kept, [xb](const KaGePoint2d& p) { return p.x - xb; });
        if (pBelow)
          kept = keepWhere(kept, [a = pBelow->a, b = pBelow->b](const KaGePoint2d& p) { return -cross(a, b, p); });
        if (pAbove)
          kept = keepWhere(kept, [a = pAbove->a, b = pAbove->b](const KaGePoint2d& p) { return cross(a, b, p); });
        dropRepeats(kept);
        if (!addFanned(pSource, kept, out))
          return false;
      }
    }
    return true;
  }

  // The part of a convex fill inside the convex outline, as fills.
  template <class Fill>
  bool cutAtOutline(const Fill* pSource, const std::vector<KaGePoint2d>& piece, KaDbEntityPtrArray& out)
  {
    std::vector<KaGePoint2d> kept = piece;
    const double turn = area2(convexOutline) > 0.0 ? 1.0 : -1.0;
    for (std::size_t i = 0; i < convexOutline.size() && kept.size() >= 3; ++i)
    {
      const KaGePoint2d a = convexOutline[i], b = convexOutline[(i + 1) % convexOutline.size()];
      kept = keepWhere(kept, [&](const KaGePoint2d& p) { return -turn * cross(a, b, p); });
      dropRepeats(kept);
    }
    return addFanned(pSource, kept, out);
  }

  // What is left of a convex cut polygon, as fills fanned from its first corner; nothing when it has no area.
  template <class Fill>
  bool addFanned(const Fill* pSource, const std::vector<KaGePoint2d>& polygon, KaDbEntityPtrArray& out)
  {
    if (polygon.size() < 3 || flatLine(polygon))
      return true;
    std::vector<std::vector<KaGePoint2d>> parts;
    fan(polygon, parts);
    for (const std::vector<KaGePoint2d>& part : parts)
      if (!addFill(pSource, part, out))
        return false;
    return true;
  }

  // A convex polygon as pieces of four corners (three for the last when the count asks), all from its first.
  static void fan(const std::vector<KaGePoint2d>& polygon, std::vector<std::vector<KaGePoint2d>>& pieces)
  {
    for (std::size_t k = 1; k + 1 < polygon.size(); k += 2)
    {
      if (k + 2 < polygon.size())
        pieces.push_back({polygon[0], polygon[k], polygon[k + 1], polygon[k + 2]});
      else
        pieces.push_back({polygon[0], polygon[k], polygon[k + 1]});
    }
  }

  // A flat fill on the sheet with the source's properties; the corners come in outline order.
  template <class Fill>
  bool addFill(const Fill* pSource, const std::vector<KaGePoint2d>& outline, KaDbEntityPtrArray& out)
  {
    KaSmartPtr<Fill> pFlat = Fill::cast(pSource->clone().get());
    if (pFlat.isNull() || pFlat->setNormal(KaGeVector3d::kZAxis) != eOk)
    {
      refuse(pSource, L"not exploded, it cannot be laid flat on the sheet by the viewport's transform");
      return false;
    }
    pFlat->setThickness(0.0);
    const auto at = [&](std::size_t i) { return KaGePoint3d(outline[i].x, outline[i].y, 0.0); };
    // The files' corner order crosses the outline: 0, 1, 3, 2.
    pFlat->setPointAt(0, at(0));
    pFlat->setPointAt(1, at(1));
    pFlat->setPointAt(2, at(outline.size() > 3 ? 3 : 2));
    pFlat->setPointAt(3, at(2));
    out.append(KaDbEntityPtr(pFlat.get()));
    return true;
  }

  // A ray seen through the camera runs from its base toward its vanishing point, or to just before the
  // camera when it comes nearer; one at a constant depth runs on across the sheet. A construction line
  // is two rays.
  bool perspectiveRay(const KaDbEntity* pEntity, bool clip, KaDbEntityPtrArray& out)
  {
    const KaDbRay* pRay = KaDbRay::cast(pEntity);
    const KaDbXline* pXline = KaDbXline::cast(pEntity);
    const KaGePoint3d base = eye * (pRay ? pRay->basePoint() : pXline->basePoint());
    KaGeVector3d dir = pRay ? pRay->unitDir() : pXline->unitDir();
    dir.transformBy(eye);
    const double nearZ = camera * (1.0 - 1e-6);
    const double reach = 2.0 * (std::hypot(maxX - minX, maxY - minY) + 1.0);
    for (const double sign : {1.0, -1.0})
    {
      if (sign < 0.0 && pRay)
        break;
      const KaGeVector3d d = dir * sign;
      KaGePoint3d a = base;
      if (a.z >= nearZ)
      {
        if (d.z >= 0.0)
          continue; // wholly at or behind the camera
        a = a + d * ((a.z - nearZ) / -d.z);
      }
      const KaGePoint2d pa = projected(a);
      KaGePoint2d pb;
      if (d.z < 0.0)
        pb = KaGePoint2d(sheetCentre.x + sheetScale * (camera * d.x / -d.z - viewCentre.x),
                         sheetCentre.y + sheetScale * (camera * d.y / -d.z - viewCentre.y));
      else if (d.z > 0.0)
        pb = projected(a + d * ((nearZ - a.z) / d.z));
      else
      {
        const KaGePoint2d next = projected(a + d);
        const double sx = next.x - pa.x, sy = next.y - pa.y, len = std::hypot(sx, sy);
        if (len <= 0.0)
          continue;
        const double far = (std::hypot(pa.x - (minX + maxX) / 2.0, pa.y - (minY + maxY) / 2.0) + reach) / len;
        pb = KaGePoint2d(pa.x + sx * far, pa.y + sy * far);
      }
      if (pa.isEqualTo(pb))
        continue;
      if (clip)
        clipSegment(pEntity, pa, pb, out);
      else
        addLine(pEntity, pa, pb, out);
    }
    return true;
  }

  // The entity's exploded pieces, each seen through the camera; refused when it gives none.
  bool piecesSeen(const KaDbEntity* pEntity, const Traits& own, int depth, KaDbEntityPtrArray& out, bool& leaf)
  {
    return placePieces(pEntity, own, depth, out, leaf,
                       L"not exploded, what it draws is not flattened through a perspective view yet");
  }

  // The entity's exploded pieces, each placed as an entity of its own; when it gives none, its chords if
  // asked and it draws no more; else refused, with the reason (so too when the nesting is too deep).
  bool placePieces(const KaDbEntity* pEntity, const Traits& own, int depth, KaDbEntityPtrArray& out, bool& leaf,
                   const wchar_t* reason, bool orChords = false)
  {
    KaDbEntityPtrArray parts;
    if (depth >= kMaxDepth || pModule->explodeGeometry(pEntity, parts) != eOk || parts.isEmpty())
    {
      if (orChords && chordsShown(pEntity, out))
        return true;
      refuse(pEntity, reason);
      return false;
    }
    leaf = false;
    bool ok = true;
    for (unsigned i = 0; i < parts.length(); ++i)
      ok = place(parts[i].get(), own, depth + 1, out) && ok;
    return ok;
  }

  bool shown(const KaDbEntity* pEntity, const KaDbObjectId& layerId) const
  {
    if (pEntity->visibility() == KaDb::kInvisible)
      return false;
    // A layer of an external reference's drawing shows as the host's layer standing for it.
    KaDbObjectId hostLayer = layerId;
    for (const Xref& x : xrefs)
      if (layerId.database() == x.pDb)
        if (const KaDbObjectId id = hostSymbol(&KaDbDatabase::getLayerTableId, layerId, x, false); !id.isNull())
          hostLayer = id;
    if (pViewport->isLayerFrozenInViewport(hostLayer))
      return false;
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(hostLayer.openObject(KaDb::kForRead).get());
    return pLayer.isNull() || (!pLayer->isOff() && !pLayer->isFrozen());
  }

  bool place(const KaDbEntity* pEntity, const Traits& parent, int depth, KaDbEntityPtrArray& out)
  {
    const Traits own = resolved(pEntity, parent);
    if (!shown(pEntity, own.layer))
      return true;
    if (const KaDbAttributeDefinition* pDef = KaDbAttributeDefinition::cast(pEntity); pDef && !pDef->isConstant())
      return true; // a reference shows its attributes, not the block's definitions
    if (const KaDbAttribute* pAttribute = KaDbAttribute::cast(pEntity); pAttribute && pAttribute->isInvisible())
      return true;
    const unsigned first = out.length();
    bool leaf = true;
    const bool ok = placeShown(pEntity, own, depth, out, leaf);
    if (ok && leaf)
      takeTraits(out, first, parent);
    return ok;
  }

  // Pieces made of the entity itself (leaf) take the reference's traits; parts it explodes into took
  // them through `own` already.
  bool placeShown(const KaDbEntity* pEntity, const Traits& own, int depth, KaDbEntityPtrArray& out, bool& leaf)
  {
    if (volumesActive() && !KaDbBlockReference::cast(pEntity))
      return throughVolumes(pEntity, own, depth, out, leaf);
    if (perspective)
    {
      if (const KaDbBlockReference* pReference = KaDbBlockReference::cast(pEntity))
      {
        leaf = false;
        return reference(pReference, own, depth, out);
      }
      return seenThroughCamera(pEntity, own, depth, out, leaf);
    }
    for (unsigned i = 0; i < unclipped.length(); ++i)
      if (pEntity->isKindOf(unclipped[i]))
      {
        if (placeWhole(pEntity, out))
          return true;
        if (const KaDbSolid* pSolid = KaDbSolid::cast(pEntity))
          return fillFaces(pSolid, out);
        if (const KaDbTrace* pTrace = KaDbTrace::cast(pEntity))
          return fillFaces(pTrace, out);
        refuse(pEntity, L"not exploded, it cannot be laid flat on the sheet by the viewport's transform");
        return false;
      }
    if (KaDbLine::cast(pEntity) || KaDbRay::cast(pEntity) || KaDbXline::cast(pEntity))
      return linear(pEntity, out);
    if (KaDbArc::cast(pEntity) || KaDbCircle::cast(pEntity))
      return circular(pEntity, out);
    if (const KaDbEllipse* pEllipse = KaDbEllipse::cast(pEntity))
      return elliptical(pEllipse, out);
    if (const KaDbBlockReference* pReference = KaDbBlockReference::cast(pEntity))
    {
      leaf = false;
      return reference(pReference, own, depth, out);
    }
    double x0, y0, x1, y1;
    if (!paperBox(pEntity, x0, y0, x1, y1))
    {
      refuse(pEntity, L"not exploded, what it shows has no extents to cut");
      return false;
    }
    const Side where = side(x0, y0, x1, y1);
    if (where == kOutside)
      return true;
    // A fill the sheet cannot take whole (at a slant, with a thickness, across the outline) goes by its faces.
    if (KaDbSolid::cast(pEntity) || KaDbTrace::cast(pEntity))
    {
      if (where == kInside && placeWhole(pEntity, out))
        return true;
      if (const KaDbSolid* pSolid = KaDbSolid::cast(pEntity))
        return fillFaces(pSolid, out);
      const KaDbTrace* pTrace = KaDbTrace::cast(pEntity);
      return fillFaces(pTrace, out);
    }
    const bool text = KaDbText::cast(pEntity) || KaDbMText::cast(pEntity);
    if (where == kInside || text)
    {
      if (!placeWhole(pEntity, out))
      {
        // Text at a slant to the sheet: a single line flattened as the view shows it, a paragraph by its lines.
        if (const KaDbText* pText = KaDbText::cast(pEntity))
          return flattenText(pText, where == kCrossing, out);
        if (KaDbMText::cast(pEntity))
          return placePieces(pEntity, own, depth, out, leaf,
                             L"not exploded, it cannot be laid flat on the sheet by the viewport's transform");
        if (chordsShown(pEntity, out))
          return true;
        refuse(pEntity, L"not exploded, it cannot be laid flat on the sheet by the viewport's transform");
        return false;
      }
      if (where == kCrossing)
        notes.push_back(name(pTop) + L": text kept whole where the viewport's outline crosses it");
      return true;
    }
    if (const KaDbPolyline* pPolyline = KaDbPolyline::cast(pEntity); pPolyline && pPolyline->hasWidth())
    {
      refuse(pEntity, L"not exploded, a polyline with width is not cut at the viewport's outline yet");
      return false;
    }
    if (const KaDb2dPolyline* pPolyline = KaDb2dPolyline::cast(pEntity);
        pPolyline && (pPolyline->defaultStartWidth() != 0.0 || pPolyline->defaultEndWidth() != 0.0))
    {
      refuse(pEntity, L"not exploded, a polyline with width is not cut at the viewport's outline yet");
      return false;
    }
    return placePieces(pEntity, own, depth, out, leaf,
                       L"not exploded, it crosses the viewport's outline and is not cut there yet", true);
  }

  // What an entity draws as chords (exact where it draws straight runs), seen by the parallel view and cut
  // at the outline: for what neither lies flat on the sheet nor explodes. False when it draws more.
  bool chordsShown(const KaDbEntity* pEntity, KaDbEntityPtrArray& out)
  {
    RunCollector collector(chordDeviation(pEntity));
    pEntity->worldDraw(&collector);
    if (collector.refused || collector.runs.empty())
      return false;
    const bool clip = clippedByOutline(pEntity);
    for (const std::vector<KaGePoint3d>& run : collector.runs)
      for (std::size_t i = 0; i + 1 < run.size() || (run.size() == 1 && i == 0); ++i)
        emitChord(pEntity, run[i], run[std::min(i + 1, run.size() - 1)], clip, out);
    return true;
  }

  // The region of the reference's enabled clip boundary (spatial filter): on the sheet when the view sees
  // it face on and it has no clipping planes, else in the model (a volume). False, with the reason, for one
  // it cannot read or whose boundary has no area.
  bool clipRegion(const KaDbBlockReference* pReference, bool& clipped, Region& region, KaString& why) const
  {
    clipped = false;
    KaDbDictionaryPtr pXDict =
        KaDbDictionary::cast(pReference->extensionDictionary().openObject(KaDb::kForRead).get());
    if (pXDict.isNull())
      return true;
    KaDbDictionaryPtr pFilters = KaDbDictionary::cast(pXDict->getAt(KaString(L"ACAD_FILTER"), KaDb::kForRead).get());
    if (pFilters.isNull() || !pFilters->has(KaString(L"SPATIAL")))
      return true;
    KaDbSpatialFilterPtr pFilter = KaDbSpatialFilter::cast(pFilters->getAt(KaString(L"SPATIAL"), KaDb::kForRead).get());
    if (pFilter.isNull())
    {
      clipped = true;
      why = L"not exploded, the clip boundary of a clipped block reference cannot be read";
      return false;
    }
    if (!pFilter->isEnabled())
      return true;
    clipped = true;
    KaArray<KaGePoint2d> points;
    KaGeMatrix3d clipToWorld, inverseBlock;
    try
    {
      pFilter->boundary(points);
      pFilter->getClipSpaceToWCSMatrix(clipToWorld);
      pFilter->getOriginalInverseBlockXform(inverseBlock);
    }
    catch (const KaError&)
    {
      why = L"not exploded, the clip boundary of a clipped block reference cannot be read";
      return false;
    }
    if (points.length() == 2)
    {
      const KaGePoint2d a = points[0], b = points[1];
      points.setLogicalLength(0);
      points.append(a);
      points.append(KaGePoint2d(b.x, a.y));
      points.append(b);
      points.append(KaGePoint2d(a.x, b.y));
    }
    const KaGeMatrix3d clipToModel = pReference->blockTransform() * inverseBlock * clipToWorld;
    const KaGeMatrix3d toSheet = xform * clipToModel;
    KaGeVector3d depth = KaGeVector3d::kZAxis;
    depth.transformBy(toSheet);
    const bool planes = pFilter->frontClipEnabled() || pFilter->backClipDistEnabled();
    if (perspective || planes || depth.isZeroLength() || std::hypot(depth.x, depth.y) > 1e-9 * depth.length())
    {
      region.volume = true;
      if (!clipToModel.inverse(region.toClip, 1e-12))
      {
        why = L"not exploded, the clip boundary of a clipped block reference has no frame in the model";
        return false;
      }
      for (unsigned i = 0; i < points.length(); ++i)
        if (!points[i].isEqualTo(points[(i + 1) % points.length()]))
          region.clipEdges.push_back({points[i], points[(i + 1) % points.length()]});
      if (pFilter->backClipDistEnabled())
        region.zMin = pFilter->backClipDist();
      if (pFilter->frontClipEnabled())
        region.zMax = pFilter->frontClipDist();
      region.inverted = pFilter->isFilterInverted();
      if (region.clipEdges.size() < 3)
      {
        why = L"not exploded, the clip boundary of a clipped block reference has no area";
        return false;
      }
      return true;
    }
    for (unsigned i = 0; i < points.length(); ++i)
    {
      const KaGePoint2d a = flat(toSheet * KaGePoint3d(points[i].x, points[i].y, 0.0));
      const KaGePoint2d b = flat(toSheet * KaGePoint3d(points[(i + 1) % points.length()].x,
                                                       points[(i + 1) % points.length()].y, 0.0));
      if (!a.isEqualTo(b))
        region.edges.push_back({a, b});
    }
    region.inverted = pFilter->isFilterInverted();
    if (region.edges.size() < 3)
    {
      why = L"not exploded, the clip boundary of a clipped block reference has no area";
      return false;
    }
    return true;
  }

  bool reference(const KaDbBlockReference* pReference, const Traits& own, int depth, KaDbEntityPtrArray& out)
  {
    bool clipped = false;
    Region region;
    KaString why;
    if (!clipRegion(pReference, clipped, region, why))
    {
      double x0, y0, x1, y1;
      if (paperBox(pReference, x0, y0, x1, y1) && side(x0, y0, x1, y1) == kOutside)
        return true;
      refuse(pReference, why);
      return false;
    }
    if (clipped)
    {
      regions.push_back(std::move(region));
      recut();
    }
    const bool ok = referenceParts(pReference, own, depth, out);
    if (clipped)
    {
      regions.pop_back();
      recut();
    }
    return ok;
  }

  bool referenceParts(const KaDbBlockReference* pReference, const Traits& own, int depth, KaDbEntityPtrArray& out)
  {
    bool ok = true;
    for (KaDbObjectIteratorPtr pIter = pReference->attributeIterator(); !pIter->done(); pIter->step())
      if (KaDbEntityPtr pAttribute = KaDbEntity::cast(pIter->entity().get()); !pAttribute.isNull())
        ok = place(pAttribute.get(), own, depth + 1, out) && ok;
    KaDbEntityPtrArray parts;
    if (depth < kMaxDepth && isXrefInsert(pReference))
      return xrefParts(pReference, own, depth, out) && ok;
    const KaResult result = depth >= kMaxDepth ? eCannotExplodeEntity : pModule->explodeBlockReference(pReference, parts);
    if (result != eOk)
    {
      refuse(pReference, L"not exploded, its block cannot be exploded");
      return false;
    }
    for (unsigned i = 0; i < parts.length(); ++i)
      ok = place(parts[i].get(), own, depth + 1, out) && ok;
    return ok;
  }

  KaDbObjectId hostRecord(KaDbObjectId (KaDbDatabase::*tableOf)() const, const KaString& name) const
  {
    KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast((pDb->*tableOf)().openObject(KaDb::kForRead).get());
    return pTable.isNull() ? KaDbObjectId() : pTable->getAt(name);
  }

  static KaString recordName(const KaDbObjectId& id)
  {
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(id.openObject(KaDb::kForRead).get());
    return pRecord.isNull() ? KaString() : pRecord->getName();
  }

  // The host's symbol standing for a symbol of the reference's drawing; null when the host has none.
  KaDbObjectId hostSymbol(KaDbObjectId (KaDbDatabase::*tableOf)() const, const KaDbObjectId& id, const Xref& x,
                          bool plain) const
  {
    const KaString name = recordName(id);
    if (name.isEmpty())
      return KaDbObjectId();
    return hostRecord(tableOf, plain ? name : x.prefix + L"|" + name);
  }

  // Kinds whose only symbols are those rehome carries over.
  static bool carried(const KaDbEntity* pPiece)
  {
    return KaDbText::cast(pPiece) || KaDbMText::cast(pPiece) || KaDbLine::cast(pPiece) || KaDbArc::cast(pPiece) ||
           KaDbCircle::cast(pPiece) || KaDbEllipse::cast(pPiece) || KaDbRay::cast(pPiece) ||
           KaDbXline::cast(pPiece) || KaDbPolyline::cast(pPiece) || KaDbSpline::cast(pPiece) ||
           KaDbPoint::cast(pPiece) || KaDbSolid::cast(pPiece) || KaDbTrace::cast(pPiece) || KaDbFace::cast(pPiece);
  }

  // A piece of a kind that names other symbols of the reference's drawing (a dimension its style and
  // block, a polyline its vertices) goes into the host as its exploded pieces.
  bool rehomeInto(KaDbEntity* pPiece, const Xref& x, int depth, KaDbEntityPtrArray& homed, KaString& why) const
  {
    if (carried(pPiece))
    {
      if (!rehome(pPiece, x, why))
        return false;
      homed.append(KaDbEntityPtr(pPiece));
      return true;
    }
    KaDbEntityPtrArray parts;
    if (depth >= kMaxDepth || pModule->explodeGeometry(pPiece, parts) != eOk || parts.isEmpty())
    {
      why = KaString(L"not exploded, a ") + pPiece->isA()->dxfName().c_str() +
            L" of its external reference is not carried into the drawing by explode yet";
      return false;
    }
    for (unsigned i = 0; i < parts.length(); ++i)
      if (!rehomeInto(parts[i].get(), x, depth + 1, homed, why))
        return false;
    return true;
  }

  // A piece made of the reference's drawing, moved into the host: its drawing, layer, linetype, material,
  // plot style and text style become the host's. False when the host has no symbol standing for one.
  bool rehome(KaDbEntity* pPiece, const Xref& x, KaString& why) const
  {
    const KaDbObjectId layerId = pPiece->layerId();
    const KaDbObjectId linetypeId = pPiece->linetypeId();
    KaDbEntityImpl::getImpl(pPiece)->setDatabase(pDb);
    if (layerId.database() == x.pDb)
    {
      const KaDbObjectId layer =
          layerId == x.layerZero ? layerZero : hostSymbol(&KaDbDatabase::getLayerTableId, layerId, x, false);
      if (layer.isNull())
      {
        why = KaString(L"not exploded, the drawing has no layer standing for ") + x.prefix + L"|" + recordName(layerId);
        return false;
      }
      pPiece->setLayer(layer, false, true);
    }
    if (linetypeId.database() == x.pDb)
    {
      const KaString name = recordName(linetypeId);
      const bool plain = name.iCompare(L"ByLayer") == 0 || name.iCompare(L"ByBlock") == 0 ||
                         name.iCompare(L"Continuous") == 0;
      const KaDbObjectId linetype = hostSymbol(&KaDbDatabase::getLinetypeTableId, linetypeId, x, plain);
      if (linetype.isNull())
      {
        why = KaString(L"not exploded, the drawing has no linetype standing for ") + x.prefix + L"|" + name;
        return false;
      }
      pPiece->setLinetype(linetype, false);
    }
    if (pPiece->materialId().database() == x.pDb)
      pPiece->setMaterial(pDb->byLayerMaterialId(), false);
    if (KaDbObjectId plotStyle; pPiece->getPlotStyleNameId(plotStyle) == KaDb::kPlotStyleNameById &&
                               plotStyle.database() == x.pDb)
      pPiece->setPlotStyleName(KaDb::kPlotStyleNameByLayer, KaDbObjectId::kNull, false);
    const auto style = [&](const KaDbObjectId& id) {
      return id.database() == x.pDb ? hostSymbol(&KaDbDatabase::getTextStyleTableId, id, x, false) : id;
    };
    if (KaDbText* pText = KaDbText::cast(pPiece))
    {
      const KaDbObjectId id = style(pText->textStyle());
      if (id.isNull())
      {
        why = L"not exploded, the drawing has no text style standing for one of its external reference";
        return false;
      }
      pText->setTextStyle(id);
    }
    if (KaDbMText* pText = KaDbMText::cast(pPiece))
    {
      const KaDbObjectId id = style(pText->textStyle());
      if (id.isNull())
      {
        why = L"not exploded, the drawing has no text style standing for one of its external reference";
        return false;
      }
      pText->setTextStyle(id);
    }
    return true;
  }

  static bool isXrefInsert(const KaDbBlockReference* pReference)
  {
    KaDbBlockTableRecordPtr pBlock =
        KaDbBlockTableRecord::cast(pReference->blockTableRecord().openObject(KaDb::kForRead).get());
    return !pBlock.isNull() && pBlock->isFromExternalReference();
  }

  // The model space of the reference's loaded drawing, placed by the reference like a block's entities.
  bool xrefParts(const KaDbBlockReference* pReference, const Traits& own, int depth, KaDbEntityPtrArray& out)
  {
    KaDbBlockTableRecordPtr pBlock =
        KaDbBlockTableRecord::cast(pReference->blockTableRecord().openObject(KaDb::kForRead).get());
    KaDbDatabase* pXref = pBlock.isNull() ? nullptr : pBlock->xrefDatabase();
    // The viewport shows nothing of a reference whose drawing is not there to show: left out, named.
    if (!pXref)
    {
      leaveOut(pReference, L"left out, its external reference's drawing is not loaded");
      return true;
    }
    for (const Xref& x : xrefs)
      if (x.pDb == pXref)
      {
        leaveOut(pReference, L"left out, its external reference refers back to a drawing it is shown in");
        return true;
      }
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pXref->getModelSpaceId().openObject(KaDb::kForRead).get());
    if (pModel.isNull())
    {
      leaveOut(pReference, L"left out, its external reference's drawing has no model space");
      return true;
    }
    xrefs.push_back({pXref, pBlock->getName(), pXref->getLayerZeroId(), pXref->getLinetypeByBlockId()});
    const Xref x = xrefs.back();
    const KaGeMatrix3d placed = kadbExplodeTransform(pReference);
    KaDbEntityPtrArray made;
    bool ok = true;
    for (KaDbObjectIteratorPtr pIter = pModel->newIterator(); !pIter->done(); pIter->step())
    {
      KaDbEntityPtr pSource = KaDbEntity::cast(pIter->entity().get());
      if (pSource.isNull())
        continue;
      KaDbEntityPtr pCopy = KaDbEntity::cast(pSource->clone().get());
      KaDbEntityPtr pMoved;
      if (pCopy.isNull() || kadbTransformViaCopy(pCopy.get(), placed, pMoved) != eOk || pMoved.isNull())
      {
        refuse(pSource.get(), L"not exploded, it cannot be placed by its external reference");
        ok = false;
        continue;
      }
      ok = place(pMoved.get(), own, depth + 1, made) && ok;
    }
    xrefs.pop_back();
    KaDbEntityPtrArray homed;
    for (unsigned i = 0; ok && i < made.length(); ++i)
    {
      KaString why;
      if (!rehomeInto(made[i].get(), x, depth + 1, homed, why))
      {
        refuse(pReference, why);
        ok = false;
      }
    }
    if (!ok)
      return false;
    for (unsigned i = 0; i < homed.length(); ++i)
      out.append(homed[i]);
    return true;
  }

  static constexpr KaResult eCannotExplodeEntity = static_cast<KaResult>(153);
};

KaDbViewportClipper::KaDbViewportClipper(KaDbEntitiesModule* pModule, const KaDbViewport* pViewport)
    : m_pImpl(std::make_unique<Impl>())
{
  m_pImpl->pModule = pModule;
  m_pImpl->pViewport = pViewport;
  m_pImpl->pDb = pViewport->database();
}

KaDbViewportClipper::~KaDbViewportClipper() = default;

KaGeMatrix3d KaDbViewportClipper::msToPs(const KaDbViewport* pViewport)
{
  KaGeVector3d dir = pViewport->viewDirection();
  dir = dir.isZeroLength() ? KaGeVector3d::kZAxis : dir.normal();
  // The screen's axes as views take them: X from the arbitrary axis of the direction, turned by the twist.
  const bool nearZ = std::abs(dir.x) < 1.0 / 64 && std::abs(dir.y) < 1.0 / 64;
  const KaGeVector3d x0 = (nearZ ? KaGeVector3d::kYAxis.crossProduct(dir) : KaGeVector3d::kZAxis.crossProduct(dir)).normal();
  KaGeVector3d up = dir.crossProduct(x0).normal();
  if (pViewport->twistAngle() != 0.0)
    up.transformBy(KaGeMatrix3d::rotation(-pViewport->twistAngle(), dir));
  const KaGeVector3d screenX = up.crossProduct(dir).normal();
  const double viewHeight = pViewport->viewHeight();
  const double s = viewHeight > 0.0 && std::isfinite(viewHeight) ? pViewport->height() / viewHeight : 1.0;
  const KaGePoint3d target = pViewport->viewTarget();
  const KaGePoint3d centre = pViewport->centerPoint();
  const KaGePoint2d viewCentre = pViewport->viewCenter();
  KaGeMatrix3d m;
  const KaGeVector3d rows[3] = {screenX, up, dir};
  const double offsets[3] = {centre.x - s * viewCentre.x, centre.y - s * viewCentre.y, centre.z};
  for (int i = 0; i < 3; ++i)
  {
    m(i, 0) = s * rows[i].x;
    m(i, 1) = s * rows[i].y;
    m(i, 2) = s * rows[i].z;
    m(i, 3) = offsets[i] - s * rows[i].dotProduct(target.asVector());
  }
  m(3, 0) = m(3, 1) = m(3, 2) = 0.0;
  m(3, 3) = 1.0;
  return m;
}

KaResult KaDbViewportClipper::explode(const KaArray<int>& loopCounts, const KaArray<KaGePoint3d>& loopPoints,
                                      const KaArray<const KaRxClass*>& unclipped, KaDbEntityPtrArray& pieces)
{
  Impl& d = *m_pImpl;
  if (!d.pDb)
    return Impl::eCannotExplodeEntity;
  const auto warn = [&](const KaString& text) {
    if (KaDbHostAppServices* pHost = d.pDb->appServices())
      pHost->warning(text);
  };
  const KaString viewportName = d.name(d.pViewport);
  // The viewport's front and back clipping planes do not cut what an explode lays on the sheet.
  if (d.pViewport->isPerspectiveOn())
  {
    d.camera = d.pViewport->viewDirection().length();
    const double viewHeight = d.pViewport->viewHeight();
    if (!(d.camera > 1e-10) || !(viewHeight > 0.0) || !std::isfinite(viewHeight))
    {
      warn(viewportName + L": not exploded, its perspective view has no camera distance or no view height");
      return eNotImplementedYet;
    }
    d.perspective = true;
    d.sheetScale = d.pViewport->height() / viewHeight;
    d.viewCentre = d.pViewport->viewCenter();
    d.sheetCentre = flat(d.pViewport->centerPoint());
    // The camera's frame: the screen axes of the view, as msToPs takes them, without its scale.
    const KaGeMatrix3d m = msToPs(d.pViewport);
    const double s = KaGeVector3d(m(0, 0), m(0, 1), m(0, 2)).length();
    const KaGeVector3d rows[3] = {KaGeVector3d(m(0, 0), m(0, 1), m(0, 2)) / s, KaGeVector3d(m(1, 0), m(1, 1), m(1, 2)) / s,
                                  KaGeVector3d(m(2, 0), m(2, 1), m(2, 2)) / s};
    const KaGeVector3d target = d.pViewport->viewTarget().asVector();
    for (int i = 0; i < 3; ++i)
    {
      d.eye(i, 0) = rows[i].x;
      d.eye(i, 1) = rows[i].y;
      d.eye(i, 2) = rows[i].z;
      d.eye(i, 3) = -rows[i].dotProduct(target);
    }
  }
  unsigned at = 0;
  for (unsigned loop = 0; loop < loopCounts.length(); ++loop)
  {
    const int count = loopCounts[loop];
    if (count < 0 || at + static_cast<unsigned>(count) > loopPoints.length())
      return eInvalidInput;
    for (int i = 0; i < count; ++i)
    {
      const KaGePoint2d a = flat(loopPoints[at + i]), b = flat(loopPoints[at + (i + 1) % count]);
      if (!a.isEqualTo(b))
        d.edges.push_back({a, b});
      d.minX = std::min(d.minX, a.x);
      d.maxX = std::max(d.maxX, a.x);
      d.minY = std::min(d.minY, a.y);
      d.maxY = std::max(d.maxY, a.y);
    }
    at += static_cast<unsigned>(count);
  }
  if (d.edges.size() < 3)
    return eInvalidInput;
  if (loopCounts.length() == 1)
  {
    std::vector<KaGePoint2d> outline;
    for (int i = 0; i < loopCounts[0]; ++i)
      outline.push_back(flat(loopPoints[static_cast<unsigned>(i)]));
    dropRepeats(outline);
    if (convex(outline))
      d.convexOutline = outline;
  }
  d.recut();
  d.xform = msToPs(d.pViewport);
  d.scale = KaGeVector3d(d.xform(0, 0), d.xform(1, 0), d.xform(2, 0)).length();
  d.unclipped = unclipped;
  d.layerZero = d.pDb->getLayerZeroId();
  d.linetypeByBlock = d.pDb->getLinetypeByBlockId();
  KaDbBlockTableRecordPtr pModel =
      KaDbBlockTableRecord::cast(d.pDb->getModelSpaceId().safeOpenObject(KaDb::kForRead).get());
  KaDbEntityPtrArray made;
  for (KaDbObjectIteratorPtr pIter = pModel->newIterator(); !pIter->done(); pIter->step())
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(pIter->entity().get());
    if (pEntity.isNull())
      continue;
    d.pTop = pEntity.get();
    d.place(pEntity.get(), Impl::Traits(), 0, made);
  }
  d.pTop = nullptr;
  for (const KaString& line : d.refusals)
    warn(line);
  if (!d.refusals.empty())
    return eNotImplementedYet;
  for (const KaString& line : d.notes)
    warn(line);
  for (unsigned i = 0; i < made.length(); ++i)
    pieces.append(made[i]);
  return eOk;
}
