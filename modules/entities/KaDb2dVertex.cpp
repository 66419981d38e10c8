/*
 * Files a vertex of a 2D polyline and provides its position, widths, bulge, tangent, flags and
 * identifier. The position is in the plane of the owning polyline, so the vertex cannot be placed
 * in the world alone: extents borrow the owner's normal, and transforming is refused here. DXF
 * output goes through the described steps, DWG through dwgInBody() and dwgOutBody(), which share a
 * compact form for equal widths and the same version test for the identifier.
 */
#include "KaDb2dVertex.h"
#include "KaDb2dVertexImpl.h"

#include "KaDb2dPolyline.h"

#include "KaDbDwgVersionNames.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
KaResult dwgInBody(KaDb2dVertex* pObject, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDb2dVertex* pObject, KaDbDwgFiler* pFiler);
void dxfOutTangent(const KaDb2dVertex* pObject, KaDbDxfFiler* pFiler);
void dxfOutIdentifierLeftOut(const KaDb2dVertex* pObject, KaDbDxfFiler* pFiler);
} // namespace

// DXF: location, widths, bulge, flags, the tangent when it is used, the identifier (2010 on). DWG:
// flags as a byte, location, the start width (negated when the end width is the same and left out),
// end width, bulge, identifier (2010 on), tangent.
template <>
struct KaDbClassDescription<KaDb2dVertex>
{
  using Base = KaDbEntity;
  using Impl = KaDb2dVertexImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The identifier step applies from 2010 on, and the step after it covers older versions by
  // giving a warning instead of a value. As the fields are kNone, DWG data comes from the body
  // step alone.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbVertex"), kaMarker(L"AcDb2dVertex"), kaField<&Impl::m_position, 10, KaDbDwgOp::kNone>("location"),
      kaField<&Impl::m_startWidth, 40, KaDbDwgOp::kNone>("start width", 0.0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_endWidth, 41, KaDbDwgOp::kNone>("end width", 0.0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_bulge, 42, KaDbDwgOp::kNone>("bulge", 0.0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_flags, 70, KaDbDwgOp::kNone>("flags", 0),
      kaCustom<KaDb2dVertex>("tangent", nullptr, nullptr, nullptr, dxfOutTangent),
      kaField<&Impl::m_vertexId, 91, KaDbDwgOp::kNone>("identifier", 0, kaFrom(KaDb::kDHL_2010), kKaDbFieldSkipDefault),
      kaCustom<KaDb2dVertex>("identifier left out", nullptr, nullptr, nullptr, dxfOutIdentifierLeftOut),
      kaCustom<KaDb2dVertex>("body", dwgInBody, dwgOutBody, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDb2dVertex, 10, L"AcDb2dVertex", L"VERTEX")
KA_ENTITY_DEFINE_FILING(KaDb2dVertex)

namespace
{
// Identifiers are held from 2010 on: an older file is told it goes without them.
void dxfOutIdentifierLeftOut(const KaDb2dVertex* pObject, KaDbDxfFiler* pFiler)
{
  const int version = pFiler->dwgVersion();
  // Warns just when something is really lost: an identifier other than zero, going to a file
  // rather than a copy in memory, in a version after R12 and before 2010.
  if (KaDb2dVertexImpl::getImpl(pObject)->m_vertexId != 0 && version < KaDb::kDHL_2010 && version > KaDb::kDHL_R12 &&
      pFiler->filerType() == KaDb::kFileFiler)
    kaEntityWarnKind(pObject, L"VERTEX",
                     L"group 91 (vertex identifier) left out, DXF " +
                         KaDb::DwgVersionToStr(static_cast<KaDb::DwgVersion>(version)) + L" cannot hold it");
}

KaResult dwgInBody(KaDb2dVertex* pObject, KaDbDwgFiler* pFiler)
{
  KaDb2dVertexImpl* p = KaDb2dVertexImpl::getImpl(pObject);
  // A single byte in DWG, so flag bits above the low eight are not carried by this format.
  p->m_flags = pFiler->rdUInt8();
  p->m_position = pFiler->rdPoint3d();
  p->m_startWidth = pFiler->rdDouble();
  // A negative start width says that both widths are equal and that no end width follows: -0.5
  // alone stands for 0.5 and 0.5. Reading another double here would take the bulge for the end
  // width.
  if (p->m_startWidth < 0.0)
    p->m_startWidth = p->m_endWidth = -p->m_startWidth;
  else
    p->m_endWidth = pFiler->rdDouble();
  p->m_bulge = pFiler->rdDouble();
  // The test must agree with the one in dwgOutBody(), or the tangent after it would be read from
  // the wrong place.
  p->m_vertexId = pFiler->dwgVersion() >= KaDb::kDHL_2010 ? pFiler->rdInt32() : 0;
  p->m_tangent = pFiler->rdDouble();
  return eOk;
}

void dwgOutBody(const KaDb2dVertex* pObject, KaDbDwgFiler* pFiler)
{
  const KaDb2dVertexImpl* p = KaDb2dVertexImpl::getImpl(pObject);
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_flags));
  pFiler->wrPoint3d(p->m_position);
  // Zero widths take the long form, because negative zero is not less than zero and the reader
  // would go on to expect an end width.
  if (p->m_startWidth == p->m_endWidth && p->m_startWidth > 0.0)
    pFiler->wrDouble(-p->m_startWidth);
  else
  {
    pFiler->wrDouble(p->m_startWidth);
    pFiler->wrDouble(p->m_endWidth);
  }
  pFiler->wrDouble(p->m_bulge);
  if (pFiler->dwgVersion() >= KaDb::kDHL_2010)
    pFiler->wrInt32(p->m_vertexId);
  pFiler->wrDouble(p->m_tangent);
}

void dxfOutTangent(const KaDb2dVertex* pObject, KaDbDxfFiler* pFiler)
{
  const KaDb2dVertexImpl* p = KaDb2dVertexImpl::getImpl(pObject);
  // An angle that is set but switched off is still written, so it is not lost; the flags tell
  // whether it is used. The member is in radians and the group in degrees, pi/2 becoming 90.
  if ((p->m_flags & KaDbVertexLikeImpl::kTangent) || p->m_tangent != 0.0 || pFiler->includesDefaultValues())
    pFiler->wrAngle(50, kaEntityDegrees(p->m_tangent));
}
} // namespace

void KaDb2dVertexImpl::audit(KaDbAuditInfo* pAudit)
{
  auditVertex(pAudit, 0, kPolyFaceVertex | kMeshVertex | k3dPolylineVertex);
  // The last argument is the width without its sign, or zero if it is not finite: -0.25 gives
  // 0.25, NaN gives 0. The end width is handled in the same way.
  kaEntityAuditReal(pAudit, m_id, L"VERTEX", L"start width", m_startWidth, 0.0, 1e300,
                    std::isfinite(m_startWidth) ? std::fabs(m_startWidth) : 0.0);
  kaEntityAuditReal(pAudit, m_id, L"VERTEX", L"end width", m_endWidth, 0.0, 1e300,
                    std::isfinite(m_endWidth) ? std::fabs(m_endWidth) : 0.0);
  kaEntityAuditReal(pAudit, m_id, L"VERTEX", L"bulge", m_bulge, -1e12, 1e12, 0.0);
  kaEntityAuditReal(pAudit, m_id, L"VERTEX", L"tangent", m_tangent, -1e9, 1e9, 0.0);
}

KaDb2dVertex::KaDb2dVertex() : KaDbEntity(new KaDb2dVertexImpl)
{
  kadbDescribedDefaults<KaDb2dVertex>(*KaDb2dVertexImpl::getImpl(this));
}

// Delegates to the default constructor first, so the flags, identifier and tangent have their
// defaults before the given values are stored. Widths are taken unchecked here, unlike in the
// setters.
KaDb2dVertex::KaDb2dVertex(const KaGePoint3d& position, double bulge, double startWidth, double endWidth) : KaDb2dVertex()
{
  KaDb2dVertexImpl* p = KaDb2dVertexImpl::getImpl(this);
  p->m_position = position;
  p->m_bulge = bulge;
  p->m_startWidth = startWidth;
  p->m_endWidth = endWidth;
}

// In the plane of the owning polyline, not in world coordinates; setPosition() takes the same.
KaGePoint3d KaDb2dVertex::position() const
{
  assertReadEnabled();
  return KaDb2dVertexImpl::getImpl(this)->m_position;
}

void KaDb2dVertex::setPosition(const KaGePoint3d& position)
{
  assertWriteEnabled();
  KaDb2dVertexImpl::getImpl(this)->m_position = position;
}

double KaDb2dVertex::startWidth() const
{
  assertReadEnabled();
  return KaDb2dVertexImpl::getImpl(this)->m_startWidth;
}

double KaDb2dVertex::endWidth() const
{
  assertReadEnabled();
  return KaDb2dVertexImpl::getImpl(this)->m_endWidth;
}

KaResult KaDb2dVertex::setStartWidth(double width)
{
  // The negated comparison refuses NaN as well as negative widths, and isfinite() refuses
  // infinity. This keeps negative widths, which have a meaning of their own in DWG, out of the
  // record.
  if (!(width >= 0.0) || !std::isfinite(width))
    return eInvalidInput;
  assertWriteEnabled();
  KaDb2dVertexImpl::getImpl(this)->m_startWidth = width;
  return eOk;
}

KaResult KaDb2dVertex::setEndWidth(double width)
{
  if (!(width >= 0.0) || !std::isfinite(width))
    return eInvalidInput;
  assertWriteEnabled();
  KaDb2dVertexImpl::getImpl(this)->m_endWidth = width;
  return eOk;
}

double KaDb2dVertex::bulge() const
{
  assertReadEnabled();
  return KaDb2dVertexImpl::getImpl(this)->m_bulge;
}

void KaDb2dVertex::setBulge(double bulge)
{
  assertWriteEnabled();
  KaDb2dVertexImpl::getImpl(this)->m_bulge = bulge;
}

bool KaDb2dVertex::isTangentUsed() const
{
  assertReadEnabled();
  return (KaDb2dVertexImpl::getImpl(this)->m_flags & KaDbVertexLikeImpl::kTangent) != 0;
}

double KaDb2dVertex::tangent() const
{
  assertReadEnabled();
  return KaDb2dVertexImpl::getImpl(this)->m_tangent;
}

// Takes radians and also switches the tangent on. To store an angle without using it, call
// useTangent(false) afterwards.
void KaDb2dVertex::setTangent(double tangent)
{
  assertWriteEnabled();
  KaDb2dVertexImpl* p = KaDb2dVertexImpl::getImpl(this);
  p->m_tangent = tangent;
  p->m_flags = static_cast<KaInt16>(p->m_flags | KaDbVertexLikeImpl::kTangent);
}

// Switching off clears only the flag; the angle stays and applies again when the flag is set.
void KaDb2dVertex::useTangent(bool on)
{
  assertWriteEnabled();
  KaInt16& flags = KaDb2dVertexImpl::getImpl(this)->m_flags;
  flags = static_cast<KaInt16>(on ? flags | KaDbVertexLikeImpl::kTangent : flags & ~KaDbVertexLikeImpl::kTangent);
}

KaInt16 KaDb2dVertex::flags() const
{
  assertReadEnabled();
  return KaDb2dVertexImpl::getImpl(this)->m_flags;
}

void KaDb2dVertex::setFlags(KaInt16 flags)
{
  assertWriteEnabled();
  // Bits that belong to vertices of polyfaces, meshes and 3D polylines are dropped without an
  // error. The rest replaces the old flags as a whole, so a value without kTangent also switches
  // the tangent off.
  KaDb2dVertexImpl::getImpl(this)->m_flags =
      static_cast<KaInt16>(flags & ~(KaDbVertexLikeImpl::kPolyFaceVertex | KaDbVertexLikeImpl::kMeshVertex |
                                     KaDbVertexLikeImpl::k3dPolylineVertex));
}

KaInt32 KaDb2dVertex::vertexIdentifier() const
{
  assertReadEnabled();
  return KaDb2dVertexImpl::getImpl(this)->m_vertexId;
}

// An identifier does not survive a DWG file older than 2010: it is not written there, and reading
// gives 0.
void KaDb2dVertex::setVertexIdentifier(KaInt32 id)
{
  assertWriteEnabled();
  KaDb2dVertexImpl::getImpl(this)->m_vertexId = id;
}

// The polyline moves its vertices in its own subTransformBy(), since their coordinates depend on
// its normal and elevation, which have to change with them.
KaResult KaDb2dVertex::subTransformBy(const KaGeMatrix3d&)
{
  return eNotApplicable;
}

KaResult KaDb2dVertex::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  // In the plane of its polyline: the world point needs the polyline's normal.
  KaGeVector3d normal(0.0, 0.0, 1.0);
  // Without an owner, or with one that is not a 2D polyline, the normal stays at the z axis and
  // the stored position is taken as it is.
  KaDbObjectPtr pOwner = ownerId().isNull() ? KaDbObjectPtr() : ownerId().openObject(KaDb::kForRead, true);
  if (KaDb2dPolylinePtr pPolyline = KaDb2dPolyline::cast(pOwner.get()); !pPolyline.isNull())
    normal = pPolyline->normal();
  KaGePoint3d point = KaDb2dVertexImpl::getImpl(this)->m_position;
  point.transformBy(kaEntityOcsToWorld(normal));
  // Old contents of the box are discarded. The result is a single point: the arc and widths of the
  // segment that starts here are not counted.
  extents = KaGeExtents3d();
  extents.addPoint(point);
  return eOk;
}
