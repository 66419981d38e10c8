#include "KaDbCurvePartGripsPE.h"

#include "KaDb2dPolyline.h"
#include "KaDb2dPolylineImpl.h"
#include "KaDb2dVertex.h"
#include "KaDbArc.h"
#include "KaDbCircle.h"
#include "KaDbCurveSubents.h"
#include "KaDbEntityGeometry.h"
#include "KaDbFace.h"
#include "KaDbGripData.h"
#include "KaDbLine.h"
#include "KaDbPolyline.h"
#include "KaDbVertexLikeImpl.h"
#include "KaGePoint2d.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace
{
KaStaticRxObject<KaDbCurvePartGripsPE> g_pe;

KaRxClass* partClasses(std::size_t i)
{
  KaRxClass* classes[] = {KaDbLine::desc(), KaDbPolyline::desc(), KaDbFace::desc(), KaDbCircle::desc(),
                          KaDbArc::desc(), KaDb2dPolyline::desc()};
  return i < std::size(classes) ? classes[i] : nullptr;
}

// The parts of one entity as the grips see them: the drawn pieces and vertices, the middle of an edge
// as drawn, and how to move a vertex (from 0) by an offset.
struct Target
{
  KaDbCurveParts parts;
  std::function<KaGePoint3d(int)> edgeMiddle;
  std::function<void(int, const KaGeVector3d&)> moveVertex;
  // Moves the given vertices together where one at a time would not do; none: one at a time.
  std::function<KaResult(const std::vector<int>&, const KaGeVector3d&)> moveVertices;
};

KaGePoint3d arcPointAt(const KaDbArc* pArc, double angle)
{
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(pArc->normal());
  const KaGeVector3d ax(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  const KaGeVector3d ay(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  return pArc->center() + (ax * std::cos(angle) + ay * std::sin(angle)) * pArc->radius();
}

double arcMiddleAngle(const KaDbArc* pArc)
{
  double sweep = std::fmod(pArc->endAngle() - pArc->startAngle(), 2 * std::numbers::pi);
  if (sweep <= 0)
    sweep += 2 * std::numbers::pi;
  return pArc->startAngle() + sweep / 2;
}

// Both ends move the whole arc. One end alone: the arc through the moved end, its middle and the other
// end, in its plane; ends in a line with the middle leave no arc (5, nothing changed).
KaResult moveArcEnds(KaDbArc* pArc, const std::vector<int>& vertices, const KaGeVector3d& offset)
{
  if (vertices.size() == 2)
  {
    pArc->setCenter(pArc->center() + offset);
    return eOk;
  }
  const KaGeMatrix3d toPlane = kaEntityOcsToWorld(pArc->normal()).transpose();
  const KaGePoint3d c = pArc->center();
  auto local = [&](const KaGePoint3d& q) { return toPlane * (q - c); };
  KaGeVector3d a = local(arcPointAt(pArc, pArc->startAngle()));
  KaGeVector3d b = local(arcPointAt(pArc, pArc->endAngle()));
  const KaGeVector3d m = local(arcPointAt(pArc, arcMiddleAngle(pArc)));
  const KaGeVector3d shift = toPlane * offset;
  KaGeVector3d& moved = vertices.front() == 0 ? a : b;
  moved = moved + shift;
  const double cross = (m.x - a.x) * (b.y - a.y) - (m.y - a.y) * (b.x - a.x);
  const double d = 2 * (a.x * (m.y - b.y) + m.x * (b.y - a.y) + b.x * (a.y - m.y));
  const double scale = std::max({std::hypot(a.x, a.y), std::hypot(b.x, b.y), std::hypot(m.x, m.y), 1.0});
  if (std::fabs(d) <= 1e-10 * scale * scale)
    return eInvalidInput;
  const double a2 = a.x * a.x + a.y * a.y;
  const double m2 = m.x * m.x + m.y * m.y;
  const double b2 = b.x * b.x + b.y * b.y;
  const double ux = (a2 * (m.y - b.y) + m2 * (b.y - a.y) + b2 * (a.y - m.y)) / d;
  const double uy = (a2 * (b.x - m.x) + m2 * (a.x - b.x) + b2 * (m.x - a.x)) / d;
  const KaResult res = pArc->setRadius(std::hypot(a.x - ux, a.y - uy));
  if (res != eOk)
    return res;
  pArc->setCenter(c + kaEntityOcsToWorld(pArc->normal()) * KaGeVector3d(ux, uy, 0.0));
  double start = std::atan2(a.y - uy, a.x - ux);
  double end = std::atan2(b.y - uy, b.x - ux);
  // The arc runs counter-clockwise from its start: through the middle it must still pass.
  if (cross < 0)
    std::swap(start, end);
  pArc->setStartAngle(start);
  pArc->setEndAngle(end);
  return eOk;
}

// A bulged segment's middle lies on its arc, off the chord by the sagitta.
KaGePoint3d segmentMiddle(const KaDbPolyline* pLine, int edge)
{
  KaGePoint2d a;
  KaGePoint2d b;
  pLine->getPointAt(unsigned(edge - 1), a);
  pLine->getPointAt(unsigned(edge) % pLine->numVerts(), b);
  double bulge = 0.0;
  pLine->getBulgeAt(unsigned(edge - 1), bulge);
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  KaGePoint3d middle((a.x + b.x) / 2 + dy * bulge / 2, (a.y + b.y) / 2 - dx * bulge / 2, pLine->elevation());
  return middle.transformBy(kaEntityOcsToWorld(pLine->normal()));
}

// The vertices of a 2D polyline as drawn, each with its bulge: a spline-fit polyline is drawn through its
// fit vertices, its control points left out, as its parts are counted.
void forEachDrawnVertex(const KaDb2dPolyline* pLine, KaDb::OpenMode mode,
                        const std::function<void(KaDbEntity*, KaDbVertexLikeImpl*)>& fn)
{
  const KaDb2dPolylineImpl* p = KaDb2dPolylineImpl::getImpl(pLine);
  const bool fitted = (p->m_flags & KaDb2dPolylineImpl::kSplineFit) != 0;
  p->forEachVertex(mode, [&](KaDbEntity* pVertex) {
    auto* v = static_cast<KaDbVertexLikeImpl*>(KaDbObjectImpl::getImpl(pVertex));
    if (!(fitted && (v->m_flags & KaDbVertexLikeImpl::kControlPoint)))
      fn(pVertex, v);
  });
}

struct PlaneVertices
{
  std::vector<KaGePoint2d> points;
  std::vector<double> bulges;
};

bool targetOf2d(KaDb2dPolyline* pLine, Target& target)
{
  auto pVertices = std::make_shared<PlaneVertices>();
  forEachDrawnVertex(pLine, KaDb::kForRead, [&](KaDbEntity*, KaDbVertexLikeImpl* v) {
    pVertices->points.emplace_back(v->m_position.x, v->m_position.y);
    pVertices->bulges.push_back(v->m_bulge);
  });
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(pLine->normal());
  const double elevation = pLine->elevation();
  const int count = int(pVertices->points.size());
  const bool closed = pLine->isClosed();
  auto world = [pVertices, toWorld, elevation](const KaGePoint2d& q) {
    return KaGePoint3d(q.x, q.y, elevation).transformBy(toWorld);
  };
  target.parts = {count < 2 ? 0 : (closed ? count : count - 1), count, closed,
                  [pVertices, world](int i) { return world(pVertices->points[std::size_t(i)]); }};
  target.edgeMiddle = [pVertices, world, count](int edge) {
    const KaGePoint2d& a = pVertices->points[std::size_t(edge - 1)];
    const KaGePoint2d& b = pVertices->points[std::size_t(edge % count)];
    const double bulge = pVertices->bulges[std::size_t(edge - 1)];
    return world(KaGePoint2d((a.x + b.x) / 2 + (b.y - a.y) * bulge / 2, (a.y + b.y) / 2 - (b.x - a.x) * bulge / 2));
  };
  // Each vertex is an entity of its own, moved in the polyline's plane.
  target.moveVertices = [pLine, toWorld](const std::vector<int>& vertices, const KaGeVector3d& offset) {
    const KaGeVector3d inPlane = toWorld.transpose() * offset;
    int index = 0;
    forEachDrawnVertex(pLine, KaDb::kForWrite, [&](KaDbEntity* pVertex, KaDbVertexLikeImpl*) {
      if (std::binary_search(vertices.begin(), vertices.end(), index++))
        if (auto* p2d = dynamic_cast<KaDb2dVertex*>(pVertex))
          p2d->setPosition(p2d->position() + KaGeVector3d(inPlane.x, inPlane.y, 0.0));
    });
    return eOk;
  };
  return true;
}

// What the entity offers; false for a class the extension does not know.
bool targetOf(const KaDbEntity* pEntity, Target& target)
{
  if (KaDbLine* pLine = dynamic_cast<KaDbLine*>(const_cast<KaDbEntity*>(pEntity)))
  {
    target.parts = {1, 2, false, [pLine](int i) { return i == 0 ? pLine->startPoint() : pLine->endPoint(); }};
    target.moveVertex = [pLine](int i, const KaGeVector3d& offset) {
      if (i == 0)
        pLine->setStartPoint(pLine->startPoint() + offset);
      else
        pLine->setEndPoint(pLine->endPoint() + offset);
    };
    return true;
  }
  if (KaDbPolyline* pLine = dynamic_cast<KaDbPolyline*>(const_cast<KaDbEntity*>(pEntity)))
  {
    const int count = int(pLine->numVerts());
    target.parts = {count < 2 ? 0 : (pLine->isClosed() ? count : count - 1), count, pLine->isClosed(),
                    [pLine](int i) {
                      KaGePoint3d point;
                      pLine->getPointAt(unsigned(i), point);
                      return point;
                    }};
    target.edgeMiddle = [pLine](int edge) { return segmentMiddle(pLine, edge); };
    // The vertices stay in the polyline's plane: what the offset has along the normal is dropped.
    target.moveVertex = [pLine](int i, const KaGeVector3d& offset) {
      const KaGeVector3d inPlane = kaEntityOcsToWorld(pLine->normal()).transpose() * offset;
      KaGePoint2d point;
      pLine->getPointAt(unsigned(i), point);
      pLine->setPointAt(unsigned(i), KaGePoint2d(point.x + inPlane.x, point.y + inPlane.y));
    };
    return true;
  }
  if (KaDbArc* pArc = dynamic_cast<KaDbArc*>(const_cast<KaDbEntity*>(pEntity)))
  {
    target.parts = {1, 2, false,
                    [pArc](int i) { return arcPointAt(pArc, i == 0 ? pArc->startAngle() : pArc->endAngle()); }};
    target.edgeMiddle = [pArc](int) { return arcPointAt(pArc, arcMiddleAngle(pArc)); };
    target.moveVertices = [pArc](const std::vector<int>& vertices, const KaGeVector3d& offset) {
      return moveArcEnds(pArc, vertices, offset);
    };
    return true;
  }
  if (KaDb2dPolyline* pLine = dynamic_cast<KaDb2dPolyline*>(const_cast<KaDbEntity*>(pEntity)))
    return targetOf2d(pLine, target);
  if (KaDbFace* pFace = dynamic_cast<KaDbFace*>(const_cast<KaDbEntity*>(pEntity)))
  {
    target.parts = {4, 4, true, [pFace](int i) {
                      KaGePoint3d point;
                      pFace->getVertexAt(KaUInt16(i), point);
                      return point;
                    }};
    target.moveVertex = [pFace](int i, const KaGeVector3d& offset) {
      KaGePoint3d point;
      pFace->getVertexAt(KaUInt16(i), point);
      pFace->setVertexAt(KaUInt16(i), point + offset);
    };
    return true;
  }
  return false;
}

// The grips' application data names what they drag: vertex k (from 1) as k, the middle of edge k as -k.
void* dataOf(int code)
{
  return reinterpret_cast<void*>(static_cast<std::intptr_t>(code));
}

int vertexAfter(const KaDbCurveParts& parts, int edge)
{
  return edge % parts.vertices;
}

// A path names the entity by its own id last; one without ids names the entity it is given to.
KaResult checkOwner(const KaDbEntity* pEntity, const KaDbFullSubentPath& path)
{
  const KaDbObjectIdArray& ids = path.objectIds();
  return ids.isEmpty() || ids.last() == pEntity->objectId() ? eOk : eInvalidInput;
}

KaResult checkPath(const KaDbCurveParts& parts, const KaDbFullSubentPath& path)
{
  const KaDbSubentId& id = path.subentId();
  const bool edge = id.type() == KaDb::kEdgeSubentType;
  if ((!edge && id.type() != KaDb::kVertexSubentType) || parts.vertices == 0)
    return KaResult(189);
  const KaInt64 count = edge ? parts.pieces : parts.vertices;
  if (id.index() < 1 || id.index() > count)
    return eInvalidInput;
  return eOk;
}

// The grip codes of the part a checked path names: a vertex's own; an edge's ends, then its middle.
void codesOf(const KaDbCurveParts& parts, const KaDbFullSubentPath& path, std::vector<int>& codes)
{
  const int k = int(path.subentId().index());
  codes.push_back(k);
  if (path.subentId().type() == KaDb::kEdgeSubentType)
  {
    codes.push_back(vertexAfter(parts, k) + 1);
    codes.push_back(-k);
  }
}

// A circle's one edge has its centre's grip (code 1), which moves the circle, and the four quadrants'
// (codes 2 to 5, along the plane's axes), which change the radius.
KaResult circleGrips(const KaDbCircle* pCircle, const KaDbFullSubentPath& path, KaDbGripDataPtrArray& grips)
{
  const KaDbSubentId& id = path.subentId();
  if (id.type() != KaDb::kEdgeSubentType)
    return KaResult(189);
  if (id.index() != 1)
    return eInvalidInput;
  const KaGeMatrix3d toWorld = kaEntityOcsToWorld(pCircle->normal());
  const KaGeVector3d x(toWorld(0, 0), toWorld(1, 0), toWorld(2, 0));
  const KaGeVector3d y(toWorld(0, 1), toWorld(1, 1), toWorld(2, 1));
  const KaGePoint3d c = pCircle->center();
  const double r = pCircle->radius();
  const KaGePoint3d points[] = {c, c + x * r, c + y * r, c + x * -r, c + y * -r};
  for (int i = 0; i < 5; ++i)
    grips.append(KaDbGripDataPtr(new KaDbGripData(points[i], dataOf(i + 1))));
  return eOk;
}

KaResult moveCircleGrips(KaDbCircle* pCircle, const KaArray<KaDbFullSubentPath>& paths,
                         const KaDbVoidPtrArray& appData, const KaGeVector3d& offset)
{
  if (paths.isEmpty() || appData.isEmpty())
    return eInvalidInput;
  for (const KaDbFullSubentPath& path : paths)
  {
    if (path.subentId().type() != KaDb::kEdgeSubentType)
      return KaResult(189);
    if (path.subentId().index() != 1)
      return eInvalidInput;
  }
  bool centre = false;
  int quadrant = 0;
  for (void* pData : appData)
  {
    const int code = int(reinterpret_cast<std::intptr_t>(pData));
    if (code < 1 || code > 5)
      return eInvalidInput;
    if (code == 1)
      centre = true;
    else
      quadrant = code;
  }
  pCircle->assertWriteEnabled();
  // With its centre the whole circle moves; a quadrant alone sets the radius to its distance, seen in
  // the circle's plane, from the centre.
  if (centre)
  {
    pCircle->setCenter(pCircle->center() + offset);
    return eOk;
  }
  KaDbGripDataPtrArray grips;
  circleGrips(pCircle, paths.first(), grips);
  const KaGeVector3d moved = (grips[unsigned(quadrant - 1)]->gripPoint() + offset) - pCircle->center();
  const KaGeVector3d inPlane = kaEntityOcsToWorld(pCircle->normal()).transpose() * moved;
  return pCircle->setRadius(std::hypot(inPlane.x, inPlane.y));
}
} // namespace

KaResult KaDbCurvePartGripsPE::getGripPointsAtSubentPath(const KaDbEntity* pEntity, const KaDbFullSubentPath& path,
                                                         KaDbGripDataPtrArray& grips, double, int,
                                                         const KaGeVector3d&, int)
{
  if (pEntity && checkOwner(pEntity, path) != eOk)
    return eInvalidInput;
  if (const KaDbCircle* pCircle = dynamic_cast<const KaDbCircle*>(pEntity))
  {
    pCircle->assertReadEnabled();
    return circleGrips(pCircle, path, grips);
  }
  Target target;
  if (!pEntity || !targetOf(pEntity, target))
    return eNotApplicable;
  pEntity->assertReadEnabled();
  const KaDbCurveParts& parts = target.parts;
  const KaResult res = checkPath(parts, path);
  if (res != eOk)
    return res;
  std::vector<int> codes;
  codesOf(parts, path, codes);
  for (int code : codes)
  {
    KaGePoint3d point;
    if (code > 0)
      point = parts.vertexAt(code - 1);
    else if (target.edgeMiddle)
      point = target.edgeMiddle(-code);
    else
    {
      const KaGePoint3d a = parts.vertexAt(-code - 1);
      const KaGePoint3d b = parts.vertexAt(vertexAfter(parts, -code));
      point = KaGePoint3d((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
    }
    grips.append(KaDbGripDataPtr(new KaDbGripData(point, dataOf(code))));
  }
  return eOk;
}

KaResult KaDbCurvePartGripsPE::moveGripPointsAtSubentPaths(KaDbEntity* pEntity,
                                                           const KaArray<KaDbFullSubentPath>& paths,
                                                           const KaDbVoidPtrArray& appData,
                                                           const KaGeVector3d& offset, int)
{
  for (const KaDbFullSubentPath& path : paths)
    if (pEntity && checkOwner(pEntity, path) != eOk)
      return eInvalidInput;
  if (KaDbCircle* pCircle = dynamic_cast<KaDbCircle*>(pEntity))
  {
    pCircle->assertReadEnabled();
    return moveCircleGrips(pCircle, paths, appData, offset);
  }
  Target target;
  if (!pEntity || !targetOf(pEntity, target))
    return eNotApplicable;
  pEntity->assertReadEnabled();
  if (paths.isEmpty() || appData.isEmpty())
    return eInvalidInput;
  const KaDbCurveParts& parts = target.parts;
  std::vector<int> codes;
  for (const KaDbFullSubentPath& path : paths)
  {
    const KaResult res = checkPath(parts, path);
    if (res != eOk)
      return res;
    codesOf(parts, path, codes);
  }
  std::vector<int> vertices;
  for (void* pData : appData)
  {
    const int code = int(reinterpret_cast<std::intptr_t>(pData));
    if (std::find(codes.begin(), codes.end(), code) == codes.end())
      return eInvalidInput;
    if (code > 0)
      vertices.push_back(code - 1);
    else
    {
      vertices.push_back(-code - 1);
      vertices.push_back(vertexAfter(parts, -code));
    }
  }
  std::sort(vertices.begin(), vertices.end());
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  pEntity->assertWriteEnabled();
  if (target.moveVertices)
    return target.moveVertices(vertices, offset);
  for (int v : vertices)
    target.moveVertex(v, offset);
  return eOk;
}

KaResult KaDbCurvePartGripsPE::moveGripPointsAt(KaDbEntity* pEntity, const KaArray<int>& indices,
                                                const KaGeVector3d& offset)
{
  if (!pEntity || indices.isEmpty())
    return eInvalidInput;
  return pEntity->transformBy(KaGeMatrix3d::translation(offset));
}

void KaDbCurvePartGripsPE::attach()
{
  // Without the core's grip extension class (a partial start) there is nothing to attach to.
  if (!KaDbGripPointsPE::desc())
    return;
  for (std::size_t i = 0; KaRxClass* pClass = partClasses(i); ++i)
    pClass->addX(KaDbGripPointsPE::desc(), &g_pe);
}

void KaDbCurvePartGripsPE::detach()
{
  if (!KaDbGripPointsPE::desc())
    return;
  for (std::size_t i = 0; KaRxClass* pClass = partClasses(i); ++i)
    pClass->delX(KaDbGripPointsPE::desc());
}
