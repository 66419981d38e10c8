/*
 * Files a mesh vertex and gives access to its two values, the location and the flags. DXF takes
 * them as separate fields and DWG as one combined step, so each format has its own steps in the
 * description. Both ways end in the same record, which the accessors, the transform and the
 * extents use directly.
 */
#include "KaDbPolyFaceMeshVertex.h"
#include "KaDbPolyFaceMeshVertexImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
// Gives the record's member function the plain signature that kaCustom takes; dwgOutPoint does the
// same for writing.
KaResult dwgInPoint(KaDbPolyFaceMeshVertex* pObject, KaDbDwgFiler* pFiler)
{
  return KaDbPolyFaceMeshVertexImpl::getImpl(pObject)->dwgInPoint(pFiler);
}

void dwgOutPoint(const KaDbPolyFaceMeshVertex* pObject, KaDbDwgFiler* pFiler)
{
  KaDbPolyFaceMeshVertexImpl::getImpl(pObject)->dwgOutPoint(pFiler);
}
} // namespace

// DXF: location and flags under the vertex's markers. DWG: the flags as a byte, the location.
template <>
struct KaDbClassDescription<KaDbPolyFaceMeshVertex>
{
  using Base = KaDbEntity;
  using Impl = KaDbPolyFaceMeshVertexImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // Both fields carry kNone, which leaves DWG to the custom step, and that step has null DXF
  // functions. Giving a field a DWG operation as well would file its value twice.
  static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbVertex"), kaMarker(L"AcDbPolyFaceMeshVertex"),
                                            kaField<&Impl::m_position, 10, KaDbDwgOp::kNone>("location"),
                                            kaField<&Impl::m_flags, 70, KaDbDwgOp::kNone>("flags", 192),
                                            kaCustom<KaDbPolyFaceMeshVertex>("flags and location", dwgInPoint, dwgOutPoint, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbPolyFaceMeshVertex, 13, L"AcDbPolyFaceMeshVertex", L"VERTEX")
KA_ENTITY_DEFINE_FILING(KaDbPolyFaceMeshVertex)

KaDbPolyFaceMeshVertex::KaDbPolyFaceMeshVertex() : KaDbEntity(new KaDbPolyFaceMeshVertexImpl)
{
  kadbDescribedDefaults<KaDbPolyFaceMeshVertex>(*KaDbPolyFaceMeshVertexImpl::getImpl(this));
}

KaDbPolyFaceMeshVertex::KaDbPolyFaceMeshVertex(const KaGePoint3d& position) : KaDbPolyFaceMeshVertex()
{
  KaDbPolyFaceMeshVertexImpl::getImpl(this)->m_position = position;
}

KaGePoint3d KaDbPolyFaceMeshVertex::position() const
{
  assertReadEnabled();
  return KaDbPolyFaceMeshVertexImpl::getImpl(this)->m_position;
}

void KaDbPolyFaceMeshVertex::setPosition(const KaGePoint3d& position)
{
  assertWriteEnabled();
  KaDbPolyFaceMeshVertexImpl::getImpl(this)->m_position = position;
}

KaInt16 KaDbPolyFaceMeshVertex::flags() const
{
  assertReadEnabled();
  return KaDbPolyFaceMeshVertexImpl::getImpl(this)->m_flags;
}

void KaDbPolyFaceMeshVertex::setFlags(KaInt16 flags)
{
  assertWriteEnabled();
  // Clears bits 32, 64 and 128, then sets 64 and 128, so that no caller can make the vertex pass
  // for another kind. Other bits are kept: 33 becomes 193, and 0 becomes 192, the default.
  KaDbPolyFaceMeshVertexImpl::getImpl(this)->m_flags = static_cast<KaInt16>((flags & ~224) | 192);
}

KaResult KaDbPolyFaceMeshVertex::subTransformBy(const KaGeMatrix3d& xform)
{
  assertWriteEnabled();
  KaDbPolyFaceMeshVertexImpl::getImpl(this)->m_position.transformBy(xform);
  return eOk;
}

KaResult KaDbPolyFaceMeshVertex::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  // Starts from a new box, so what the caller's extents held is dropped and the result is the
  // point alone.
  extents = KaGeExtents3d();
  extents.addPoint(KaDbPolyFaceMeshVertexImpl::getImpl(this)->m_position);
  return eOk;
}
