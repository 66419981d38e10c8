/*
 * Implements the vertex entity of a 3D polyline, a position and flags kept in its record. DXF goes
 * through the two described fields, while DWG goes through the record's own point functions. The
 * default value and setFlags both keep the bit 32 that marks the kind.
 */
#include "KaDb3dPolylineVertex.h"
#include "KaDb3dPolylineVertexImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
// The filing step takes a function of the object and the filer, so this one only passes the call
// on to the record.
KaResult dwgInPoint(KaDb3dPolylineVertex* pObject, KaDbDwgFiler* pFiler)
{
  return KaDb3dPolylineVertexImpl::getImpl(pObject)->dwgInPoint(pFiler);
}

void dwgOutPoint(const KaDb3dPolylineVertex* pObject, KaDbDwgFiler* pFiler)
{
  KaDb3dPolylineVertexImpl::getImpl(pObject)->dwgOutPoint(pFiler);
}
} // namespace

// DXF: location and flags under the vertex's markers. DWG: the flags as a byte, the location.
template <>
struct KaDbClassDescription<KaDb3dPolylineVertex>
{
  using Base = KaDbEntity;
  using Impl = KaDb3dPolylineVertexImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The default of 32 gives a new vertex its kind bit before anyone calls setFlags.
  static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbVertex"), kaMarker(L"AcDb3dPolylineVertex"),
                                            kaField<&Impl::m_position, 10, KaDbDwgOp::kNone>("location"),
                                            kaField<&Impl::m_flags, 70, KaDbDwgOp::kNone>("flags", 32),
                                            kaCustom<KaDb3dPolylineVertex>("flags and location", dwgInPoint, dwgOutPoint, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDb3dPolylineVertex, 11, L"AcDb3dPolylineVertex", L"VERTEX")
KA_ENTITY_DEFINE_FILING(KaDb3dPolylineVertex)

KaDb3dPolylineVertex::KaDb3dPolylineVertex() : KaDbEntity(new KaDb3dPolylineVertexImpl)
{
  kadbDescribedDefaults<KaDb3dPolylineVertex>(*KaDb3dPolylineVertexImpl::getImpl(this));
}

KaDb3dPolylineVertex::KaDb3dPolylineVertex(const KaGePoint3d& position) : KaDb3dPolylineVertex()
{
  // The delegated constructor has already set the described defaults, so the position must be
  // written after it or it would be overwritten.
  KaDb3dPolylineVertexImpl::getImpl(this)->m_position = position;
}

KaGePoint3d KaDb3dPolylineVertex::position() const
{
  assertReadEnabled();
  return KaDb3dPolylineVertexImpl::getImpl(this)->m_position;
}

void KaDb3dPolylineVertex::setPosition(const KaGePoint3d& position)
{
  assertWriteEnabled();
  KaDb3dPolylineVertexImpl::getImpl(this)->m_position = position;
}

KaInt16 KaDb3dPolylineVertex::flags() const
{
  assertReadEnabled();
  return KaDb3dPolylineVertexImpl::getImpl(this)->m_flags;
}

void KaDb3dPolylineVertex::setFlags(KaInt16 flags)
{
  assertWriteEnabled();
  // Clears bits 32, 64 and 128 (224 together) and sets 32 again, so a caller cannot change the
  // kind: 8 is stored as 40, and 80 as 48.
  KaDb3dPolylineVertexImpl::getImpl(this)->m_flags = static_cast<KaInt16>((flags & ~224) | 32);
}

KaResult KaDb3dPolylineVertex::subTransformBy(const KaGeMatrix3d& xform)
{
  assertWriteEnabled();
  // A single point can be mapped by any matrix, so unlike the polyline this refuses none.
  KaDb3dPolylineVertexImpl::getImpl(this)->m_position.transformBy(xform);
  return eOk;
}

KaResult KaDb3dPolylineVertex::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  // Starts from fresh extents, so nothing the caller had in them remains and the box is this one
  // point.
  extents = KaGeExtents3d();
  extents.addPoint(KaDb3dPolylineVertexImpl::getImpl(this)->m_position);
  return eOk;
}
