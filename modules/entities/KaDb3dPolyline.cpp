/*
 * Implements a 3D polyline whose vertices are entities of their own, kept by the shared complex
 * polyline record. DXF fields and DWG bytes both end in the record's flags and curve type, from
 * which the poly type is worked out instead of being stored. Calls that hand out the iterator or
 * the SEQEND id settle the record first, and exploding walks that same iterator. Saving to an
 * older version first converts the record, whose mark then decides whether a class is given for
 * it.
 */
#include "KaDb3dPolyline.h"
#include "KaDbExplodeGeometry.h"
#include "KaDb3dPolylineImpl.h"

#include "KaDb3dPolylineVertex.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDb3dPolylineImpl;

KaResult dwgInBody(KaDb3dPolyline* pObject, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pObject);
  p->m_curveType = pFiler->rdUInt8();
  // The kind's bit is put in whatever the byte held, so a byte of 4 (spline-fit) becomes 12.
  p->m_flags = static_cast<KaInt16>(pFiler->rdUInt8() | Impl::k3dPolyline);
  return eOk;
}

void dwgOutBody(const KaDb3dPolyline* pObject, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pObject);
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_curveType));
  // Only the low eight bits of the flags reach the file; a higher bit would be dropped by the
  // cast.
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_flags));
}
} // namespace

// DXF: vertices follow (66), the point 10 files give (its z kept), flags, curve type, a normal some
// writers give. DWG: curve type and flags as bytes, then the vertices and the SEQEND.
template <>
struct KaDbClassDescription<KaDb3dPolyline>
{
  using Base = KaDbEntity;
  using Impl = KaDb3dPolylineImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // Group 70 defaults to the kind's bit, so a new record is already marked as a 3D polyline. The
  // normal has a DXF output function alone and the body DWG functions alone. The owned step stays
  // last because the vertices follow the body.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDb3dPolyline"), kaComplexPolylineHeadStep<KaDb3dPolyline>(),
                 kaField<&Impl::m_flags, 70, KaDbDwgOp::kNone>("flags", Impl::k3dPolyline),
                 kaField<&Impl::m_curveType, 75, KaDbDwgOp::kNone>("curve type", 0, {}, kKaDbFieldSkipDefault),
                 kaCustom<KaDb3dPolyline>("normal", nullptr, nullptr, nullptr, kaEntityDxfOutNormal<KaDb3dPolyline>),
                 kaCustom<KaDb3dPolyline>("body", dwgInBody, dwgOutBody, nullptr, nullptr),
                 kaComplexPolylineOwnedStep<KaDb3dPolyline>());
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDb3dPolyline, 16, L"AcDb3dPolyline", L"POLYLINE")
KA_ENTITY_DEFINE_FILING(KaDb3dPolyline)

bool KaDb3dPolylineImpl::isValidSubentityClass(const KaRxClass* pClass) const
{
  // An exact match of class: null is refused, and so is a class derived from the vertex.
  return pClass && pClass == KaDb3dPolylineVertex::desc();
}

void KaDb3dPolylineImpl::audit(KaDbAuditInfo* pAudit)
{
  auditPolyline(pAudit, k3dPolyline, k3dPolyline | kPolygonMesh | kPolyFaceMesh);
}

KaDb3dPolyline::KaDb3dPolyline() : KaDbEntity(new KaDb3dPolylineImpl)
{
  kadbDescribedDefaults<KaDb3dPolyline>(*Impl::getImpl(this));
}

KaDb3dPolyline::PolyType KaDb3dPolyline::polyType() const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  if (!(p->m_flags & Impl::kSplineFit))
    return k3dSimplePoly;
  // Without the spline flag the curve type is not looked at. With it, 5 means quadratic and every
  // other value, 0 included, reads as cubic.
  return p->m_curveType == 5 ? k3dQuadSplinePoly : k3dCubicSplinePoly;
}

KaResult KaDb3dPolyline::setPolyType(PolyType type)
{
  // Tested before the write check, so a bad type leaves the polyline untouched.
  if (type < k3dSimplePoly || type > k3dCubicSplinePoly)
    return eInvalidInput;
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // Flag and curve type change together, since polyType() reads both. From flags 8, the quadratic
  // type gives 12 and curve type 5; going back to simple gives 8 and 0. The vertices are not
  // refitted.
  p->m_flags = static_cast<KaInt16>(type == k3dSimplePoly ? p->m_flags & ~Impl::kSplineFit : p->m_flags | Impl::kSplineFit);
  p->m_curveType = type == k3dSimplePoly ? 0 : type == k3dQuadSplinePoly ? 5 : 6;
  return eOk;
}

bool KaDb3dPolyline::isClosed() const
{
  assertReadEnabled();
  return (Impl::getImpl(this)->m_flags & Impl::kClosed) != 0;
}

void KaDb3dPolyline::setClosed(bool closed)
{
  assertWriteEnabled();
  KaInt16& flags = Impl::getImpl(this)->m_flags;
  flags = static_cast<KaInt16>(closed ? flags | Impl::kClosed : flags & ~Impl::kClosed);
}

KaDbObjectId KaDb3dPolyline::appendVertex(KaDb3dPolylineVertex* pVertex)
{
  assertWriteEnabled();
  return Impl::getImpl(this)->appendVertex(this, pVertex);
}

KaDbObjectIteratorPtr KaDb3dPolyline::vertexIterator() const
{
  assertReadEnabled();
  Impl* p = Impl::getImpl(this);
  // getImpl gives a writable record even from a const object, which lets settle() run in a call
  // that only needs read access.
  p->settle();
  return p->newIterator(this, true, true);
}

unsigned KaDb3dPolyline::numVerts() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->vertexCount();
}

KaDbObjectId KaDb3dPolyline::seqEndId() const
{
  assertReadEnabled();
  Impl* p = Impl::getImpl(this);
  p->settle();
  return p->m_seqEndId;
}

KaResult KaDb3dPolyline::subTransformBy(const KaGeMatrix3d& xform)
{
  // Refused before any vertex is moved, so a singular matrix leaves the whole polyline as it was.
  if (xform.isSingular())
    return eInvalidInput;
  assertWriteEnabled();
  return Impl::getImpl(this)->transformWorldVertices(xform);
}

KaResult KaDb3dPolyline::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  return Impl::getImpl(this)->worldVertexExtents(extents);
}

KaSmartPtr<KaDbObject> KaDb3dPolyline::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                        bool& exchangeXData)
{
  Impl::getImpl(this)->convertForVersion(this, version, KaDb::kDHL_R10);
  return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
}

KaRxClass* KaDb3dPolyline::saveAsClass(KaRxClass* pClass) const
{
  // A null class stands for no form in the version being saved; otherwise the proposed class goes
  // back unchanged.
  return Impl::getImpl(this)->m_noFormInVersion ? nullptr : pClass;
}

KaResult KaDb3dPolyline::subExplode(KaDbEntityPtrArray& pieces) const
{
  std::vector<KaGePoint3d> points;
  for (KaDbObjectIteratorPtr pIter = vertexIterator(); !pIter->done(); pIter->step())
  {
    KaSmartPtr<KaDb3dPolylineVertex> pVertex = KaDb3dPolylineVertex::cast(pIter->entity().get());
    // Control points (16) shape the curve but do not lie on it, so lines through them would be
    // false segments. An entity that is not a 3D polyline vertex is passed over too.
    if (pVertex.isNull() || (pVertex->flags() & 16) != 0)
      continue;
    points.push_back(pVertex->position());
  }
  const std::size_t count = points.size();
  // Four points give three segments when open and four when closed, the last from point 3 to (3 +
  // 1) % 4 = 0. The test for fewer than two also keeps the unsigned count - 1 from wrapping at
  // zero.
  const std::size_t segments = count < 2 ? 0 : (isClosed() ? count : count - 1);
  for (std::size_t i = 0; i < segments; ++i)
    kaExplodeAddLine(this, points[i], points[(i + 1) % count], 0.0, KaGeVector3d(0.0, 0.0, 1.0), pieces);
  return eOk;
}
