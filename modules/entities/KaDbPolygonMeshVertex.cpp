/*
 * Implements the vertex of a polygon mesh: a world point and a flag word held in
 * KaDbPolygonMeshVertexImpl. The description files them in two ways: as separate groups in DXF,
 * and through one custom step in DWG that forwards to the record. The public methods check access
 * and then read or change the record directly, with the kind bits of the flags kept fixed by
 * setFlags().
 */
#include "KaDbPolygonMeshVertex.h"
#include "KaDbPolygonMeshVertexImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
KaResult dwgInPoint(KaDbPolygonMeshVertex* pObject, KaDbDwgFiler* pFiler)
{
  return KaDbPolygonMeshVertexImpl::getImpl(pObject)->dwgInPoint(pFiler);
}

void dwgOutPoint(const KaDbPolygonMeshVertex* pObject, KaDbDwgFiler* pFiler)
{
  KaDbPolygonMeshVertexImpl::getImpl(pObject)->dwgOutPoint(pFiler);
}
} // namespace

// DXF: location and flags under the vertex's markers. DWG: the flags as a byte, the location.
template <>
struct KaDbClassDescription<KaDbPolygonMeshVertex>
{
  using Base = KaDbEntity;
  using Impl = KaDbPolygonMeshVertexImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The two fields are marked kNone because the custom last step does their DWG part; giving them
  // a DWG type as well would file the values twice.
  static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbVertex"), kaMarker(L"AcDbPolygonMeshVertex"),
                                            kaField<&Impl::m_position, 10, KaDbDwgOp::kNone>("location"),
                                            kaField<&Impl::m_flags, 70, KaDbDwgOp::kNone>("flags", 64),
                                            kaCustom<KaDbPolygonMeshVertex>("flags and location", dwgInPoint, dwgOutPoint, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbPolygonMeshVertex, 12, L"AcDbPolygonMeshVertex", L"VERTEX")
KA_ENTITY_DEFINE_FILING(KaDbPolygonMeshVertex)

KaDbPolygonMeshVertex::KaDbPolygonMeshVertex() : KaDbEntity(new KaDbPolygonMeshVertexImpl)
{
  kadbDescribedDefaults<KaDbPolygonMeshVertex>(*KaDbPolygonMeshVertexImpl::getImpl(this));
}

// The default constructor runs first and sets the described defaults, flags 64 among them; the
// position is then put over its default.
KaDbPolygonMeshVertex::KaDbPolygonMeshVertex(const KaGePoint3d& position) : KaDbPolygonMeshVertex()
{
  KaDbPolygonMeshVertexImpl::getImpl(this)->m_position = position;
}

KaGePoint3d KaDbPolygonMeshVertex::position() const
{
  assertReadEnabled();
  return KaDbPolygonMeshVertexImpl::getImpl(this)->m_position;
}

void KaDbPolygonMeshVertex::setPosition(const KaGePoint3d& position)
{
  assertWriteEnabled();
  KaDbPolygonMeshVertexImpl::getImpl(this)->m_position = position;
}

KaInt16 KaDbPolygonMeshVertex::flags() const
{
  assertReadEnabled();
  return KaDbPolygonMeshVertexImpl::getImpl(this)->m_flags;
}

void KaDbPolygonMeshVertex::setFlags(KaInt16 flags)
{
  assertWriteEnabled();
  // 224 is 32 + 64 + 128, the bits that tell kinds of vertex apart. They are cleared and 64 set
  // again, so a caller cannot change the kind: 8 gives 72, and 192 gives 64.
  KaDbPolygonMeshVertexImpl::getImpl(this)->m_flags = static_cast<KaInt16>((flags & ~224) | 64);
}

KaResult KaDbPolygonMeshVertex::subTransformBy(const KaGeMatrix3d& xform)
{
  assertWriteEnabled();
  KaDbPolygonMeshVertexImpl::getImpl(this)->m_position.transformBy(xform);
  return eOk;
}

KaResult KaDbPolygonMeshVertex::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  // Starts from a fresh box, so whatever the caller's extents held is dropped and the result is
  // the single point.
  extents = KaGeExtents3d();
  extents.addPoint(KaDbPolygonMeshVertexImpl::getImpl(this)->m_position);
  return eOk;
}
