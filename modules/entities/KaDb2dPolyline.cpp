/*
 * Files a 2D polyline and provides its properties, transformation, extents and explosion. The
 * record holds the flags, curve type, default widths, elevation, thickness and normal; the
 * vertices are separate owned entities whose x and y are read in the plane of that normal. The
 * geometry methods therefore walk the vertices and combine them with the record, and a
 * transformation has to change both together. In a spline-fit polyline the control points are
 * passed over when extents are taken or pieces are made.
 */
#include "KaDb2dPolyline.h"
#include "KaDbExplodeGeometry.h"
#include "KaDb2dPolylineImpl.h"

#include "KaDb2dVertex.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbPolylineGeometry.h"
#include "KaDbVertexLikeImpl.h"

namespace
{
using Impl = KaDb2dPolylineImpl;

// Reads the fixed part in the order dwgOutBody() writes it; a field moved in one has to move in
// the other, or the values after it are misread.
KaResult dwgInBody(KaDb2dPolyline* pObject, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pObject);
  p->m_flags = pFiler->rdInt16();
  p->m_curveType = pFiler->rdInt16();
  p->m_startWidth = pFiler->rdDouble();
  p->m_endWidth = pFiler->rdDouble();
  p->m_thickness = pFiler->rdThickness();
  p->m_elevation = pFiler->rdDouble();
  p->m_normal = kaEntityReadNormal(pFiler->rdExtrusion(), pObject->objectId());
  return eOk;
}

void dwgOutBody(const KaDb2dPolyline* pObject, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pObject);
  pFiler->wrInt16(p->m_flags);
  pFiler->wrInt16(p->m_curveType);
  pFiler->wrDouble(p->m_startWidth);
  pFiler->wrDouble(p->m_endWidth);
  pFiler->wrThickness(p->m_thickness);
  pFiler->wrDouble(p->m_elevation);
  pFiler->wrExtrusion(p->m_normal);
}
} // namespace

// DXF: vertices follow (66), elevation (the z of 10), thickness, flags, default widths, curve type,
// normal. DWG: flags, curve type, widths, thickness, elevation, extrusion, then the vertices and the
// SEQEND.
template <>
struct KaDbClassDescription<KaDb2dPolyline>
{
  using Base = KaDbEntity;
  using Impl = KaDb2dPolylineImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The kNone fields serve DXF only, as the body step files the same members in DWG. That step
  // stands before the owned step because the vertices follow the fixed part in the file.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDb2dPolyline"), kaComplexPolylineHeadStep<KaDb2dPolyline>(),
      kaField<&Impl::m_thickness, 39, KaDbDwgOp::kNone>("thickness", 0.0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_flags, 70, KaDbDwgOp::kNone>("flags", 0),
      kaField<&Impl::m_startWidth, 40, KaDbDwgOp::kNone>("default start width", 0.0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_endWidth, 41, KaDbDwgOp::kNone>("default end width", 0.0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_curveType, 75, KaDbDwgOp::kNone>("curve type", 0, {}, kKaDbFieldSkipDefault),
      kaCustom<KaDb2dPolyline>("normal", nullptr, nullptr, nullptr, kaEntityDxfOutNormal<KaDb2dPolyline>),
      kaCustom<KaDb2dPolyline>("body", dwgInBody, dwgOutBody, nullptr, nullptr),
      kaComplexPolylineOwnedStep<KaDb2dPolyline>());
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDb2dPolyline, 15, L"AcDb2dPolyline", L"POLYLINE")
KA_ENTITY_DEFINE_FILING(KaDb2dPolyline)

bool KaDb2dPolylineImpl::isValidSubentityClass(const KaRxClass* pClass) const
{
  // An exact match: a null class and a class derived from the vertex class are both refused.
  return pClass && pClass == KaDb2dVertex::desc();
}

void KaDb2dPolylineImpl::audit(KaDbAuditInfo* pAudit)
{
  // The mask names the bits that would make this a 3D polyline, a mesh or a polyface.
  auditPolyline(pAudit, 0, k3dPolyline | kPolygonMesh | kPolyFaceMesh);
}

KaDb2dPolyline::KaDb2dPolyline() : KaDbEntity(new KaDb2dPolylineImpl)
{
  kadbDescribedDefaults<KaDb2dPolyline>(*Impl::getImpl(this));
}

KaDb2dPolyline::PolyType KaDb2dPolyline::polyType() const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  // The spline bit outranks the curve-fit bit when both are set. A curve type other than 5 counts
  // as cubic, so a spline-fit polyline with curve type 0 is reported as cubic too.
  if (p->m_flags & Impl::kSplineFit)
    return p->m_curveType == 5 ? k2dQuadSplinePoly : k2dCubicSplinePoly;
  return (p->m_flags & Impl::kCurveFit) ? k2dFitCurvePoly : k2dSimplePoly;
}

// Changes the flags and curve type only; vertices are neither added, removed nor refitted. Going
// from curve fit (flag 2) to quadratic clears 2, sets 4 and stores curve type 5.
KaResult KaDb2dPolyline::setPolyType(PolyType type)
{
  if (type < k2dSimplePoly || type > k2dCubicSplinePoly)
    return eInvalidInput;
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // Both fit bits and the curve type are cleared first, so no trace of the former type is left
  // beside the new one.
  p->m_flags = static_cast<KaInt16>(p->m_flags & ~(Impl::kCurveFit | Impl::kSplineFit));
  p->m_curveType = 0;
  if (type == k2dFitCurvePoly)
    p->m_flags = static_cast<KaInt16>(p->m_flags | Impl::kCurveFit);
  else if (type != k2dSimplePoly)
  {
    p->m_flags = static_cast<KaInt16>(p->m_flags | Impl::kSplineFit);
    p->m_curveType = type == k2dQuadSplinePoly ? 5 : 6;
  }
  return eOk;
}

bool KaDb2dPolyline::isClosed() const
{
  assertReadEnabled();
  return (Impl::getImpl(this)->m_flags & Impl::kClosed) != 0;
}

void KaDb2dPolyline::setClosed(bool closed)
{
  assertWriteEnabled();
  KaInt16& flags = Impl::getImpl(this)->m_flags;
  flags = static_cast<KaInt16>(closed ? flags | Impl::kClosed : flags & ~Impl::kClosed);
}

bool KaDb2dPolyline::isLinetypeGenerationOn() const
{
  assertReadEnabled();
  return (Impl::getImpl(this)->m_flags & Impl::kPlinegen) != 0;
}

void KaDb2dPolyline::setLinetypeGeneration(bool on)
{
  assertWriteEnabled();
  KaInt16& flags = Impl::getImpl(this)->m_flags;
  flags = static_cast<KaInt16>(on ? flags | Impl::kPlinegen : flags & ~Impl::kPlinegen);
}

double KaDb2dPolyline::defaultStartWidth() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_startWidth;
}

double KaDb2dPolyline::defaultEndWidth() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_endWidth;
}

KaResult KaDb2dPolyline::setDefaultStartWidth(double width)
{
  // Written as a negated comparison so that NaN, which fails any comparison, is refused along with
  // negative widths; isfinite() then refuses infinity. A refused value leaves the old width in
  // place.
  if (!(width >= 0.0) || !std::isfinite(width))
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_startWidth = width;
  return eOk;
}

KaResult KaDb2dPolyline::setDefaultEndWidth(double width)
{
  if (!(width >= 0.0) || !std::isfinite(width))
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_endWidth = width;
  return eOk;
}

double KaDb2dPolyline::elevation() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_elevation;
}

void KaDb2dPolyline::setElevation(double elevation)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_elevation = elevation;
}

double KaDb2dPolyline::thickness() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_thickness;
}

void KaDb2dPolyline::setThickness(double thickness)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_thickness = thickness;
}

KaGeVector3d KaDb2dPolyline::normal() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_normal;
}

KaResult KaDb2dPolyline::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetNormal(this, Impl::getImpl(this)->m_normal, normal);
}

KaDbObjectId KaDb2dPolyline::appendVertex(KaDb2dVertex* pVertex)
{
  assertWriteEnabled();
  return Impl::getImpl(this)->appendVertex(this, pVertex);
}

KaDbObjectIteratorPtr KaDb2dPolyline::vertexIterator() const
{
  assertReadEnabled();
  Impl* p = Impl::getImpl(this);
  // settle() comes before the owned entities are looked at, as it does in seqEndId(); it may be
  // called from these const methods because getImpl() gives a writable record.
  p->settle();
  return p->newIterator(this, true, true);
}

unsigned KaDb2dPolyline::numVerts() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->vertexCount();
}

KaDbObjectId KaDb2dPolyline::seqEndId() const
{
  assertReadEnabled();
  Impl* p = Impl::getImpl(this);
  p->settle();
  return p->m_seqEndId;
}

// Works in two passes over the vertices. The first only reads, to learn whether the matrix can be
// accepted; nothing is changed until move.set() has agreed, so a refused matrix leaves the
// polyline as it was.
KaResult KaDb2dPolyline::subTransformBy(const KaGeMatrix3d& xform)
{
  Impl* p = Impl::getImpl(this);
  // Bulges are circular arcs and widths are measured across the segment, so neither survives a
  // scale that differs by direction. A single one, in the defaults or on a vertex, is enough to
  // make the polyline curved.
  bool curved = p->m_startWidth != 0.0 || p->m_endWidth != 0.0;
  p->forEachVertex(KaDb::kForRead, [&](KaDbEntity* pVertex) {
    const auto* v = static_cast<const KaDbVertexLikeImpl*>(KaDbObjectImpl::getImpl(pVertex));
    curved = curved || v->m_bulge != 0.0 || v->m_startWidth != 0.0 || v->m_endWidth != 0.0;
  });
  KaPolylinePlanarMove move;
  if (!move.set(p->m_normal, xform, curved))
    return eInvalidInput;
  assertWriteEnabled();
  const double oldElevation = p->m_elevation;
  double elevation = oldElevation;
  // With no points to move, this call serves to turn the old elevation into the new one for the
  // record.
  std::vector<KaGePoint3d> none;
  move.apply(none, elevation);
  p->forEachVertex(KaDb::kForWrite, [&](KaDbEntity* pVertex) {
    auto* v = static_cast<KaDbVertexLikeImpl*>(KaDbObjectImpl::getImpl(pVertex));
    // A fresh copy for each vertex, because apply() changes the elevation it is given and every
    // vertex has to start from the old one.
    double e = oldElevation;
    std::vector<KaGePoint3d> point{KaGePoint3d(v->m_position.x, v->m_position.y, oldElevation)};
    // The tangent is carried along as a second point one unit away in its direction. At (2,3) with
    // tangent 0 the pair is (2,3) and (3,3); a quarter turn about the world z axis, with the
    // normal along z, gives (-3,2) and (-3,3), so the new tangent is pi/2.
    point.emplace_back(v->m_position.x + std::cos(v->m_tangent), v->m_position.y + std::sin(v->m_tangent), oldElevation);
    move.apply(point, e);
    const KaGeVector3d along = point[1] - point[0];
    // A vertex z equal to the old elevation follows it to the new one; a z that differs is kept
    // unchanged.
    v->m_position = KaGePoint3d(point[0].x, point[0].y, v->m_position.z == oldElevation ? elevation : v->m_position.z);
    v->m_tangent = kaEntityNormalAngle(std::atan2(along.y, along.x));
    v->m_startWidth *= move.scale;
    v->m_endWidth *= move.scale;
    // The sign of a bulge tells which way its arc turns, and a mirror image turns the other way.
    if (move.mirrored)
      v->m_bulge = -v->m_bulge;
  });
  p->m_elevation = elevation;
  p->m_startWidth *= move.scale;
  p->m_endWidth *= move.scale;
  // Thickness runs along the normal, not in the plane, so it has a factor of its own.
  p->m_thickness *= move.thicknessScale;
  p->m_normal = move.normal;
  return eOk;
}

KaResult KaDb2dPolyline::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  // A fitted polyline is drawn through its fit vertices, not its control points.
  const bool fitted = (p->m_flags & Impl::kSplineFit) != 0;
  std::vector<KaGePoint2d> points;
  std::vector<double> bulges;
  p->forEachVertex(KaDb::kForRead, [&](KaDbEntity* pVertex) {
    const auto* v = static_cast<const KaDbVertexLikeImpl*>(KaDbObjectImpl::getImpl(pVertex));
    if (fitted && (v->m_flags & KaDbVertexLikeImpl::kControlPoint))
      return;
    points.emplace_back(v->m_position.x, v->m_position.y);
    // Fit vertices are joined by straight segments here, so their bulges are passed as zero. Both
    // lists must grow together, since a bulge belongs to the point at the same index.
    bulges.push_back(fitted ? 0.0 : v->m_bulge);
  });
  // Also the result for a spline-fit polyline that holds nothing but control points.
  if (points.empty())
    return eInvalidExtents;
  extents = kaPolylinePlanarExtents(points, bulges, (p->m_flags & Impl::kClosed) != 0, p->m_elevation, p->m_normal,
                                    p->m_thickness);
  return eOk;
}

KaResult KaDb2dPolyline::subExplode(KaDbEntityPtrArray& pieces) const
{
  struct Point
  {
    double x, y, bulge;
  };
  std::vector<Point> points;
  for (KaDbObjectIteratorPtr pIter = vertexIterator(); !pIter->done(); pIter->step())
  {
    KaSmartPtr<KaDb2dVertex> pVertex = KaDb2dVertex::cast(pIter->entity().get());
    // The control points of a spline fit frame the curve; the fit vertices are the curve.
    if (pVertex.isNull() || (pVertex->flags() & 16) != 0)
      continue;
    const KaGePoint3d at = pVertex->position();
    points.push_back({at.x, at.y, pVertex->bulge()});
  }
  const std::size_t count = points.size();
  // Four vertices give four segments when closed and three when open. Fewer than two give none;
  // the test comes first because count - 1 would wrap round for an unsigned zero.
  const std::size_t segments = count < 2 ? 0 : (isClosed() ? count : count - 1);
  for (std::size_t i = 0; i < segments; ++i)
  {
    const Point& a = points[i];
    // The remainder takes the last segment of a closed polyline back to the start: with four
    // points, segment 3 runs from point 3 to point 0. The bulge used is that of the segment's
    // first vertex.
    const Point& b = points[(i + 1) % count];
    kaExplodeAddSegment(this, normal(), elevation(), a.x, a.y, b.x, b.y, a.bulge, thickness(), pieces);
  }
  return eOk;
}
