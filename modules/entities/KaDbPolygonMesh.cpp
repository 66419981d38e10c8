/*
 * Implements the M by N polygon mesh entity: the description that files its record, the accessors
 * over that record, and its audit, transform and save steps. Most public methods check read or
 * write access and then work on KaDbPolygonMeshImpl, which holds the counts, the flags and the
 * list of vertices. M and N are plain numbers kept apart from that list: no setter here compares
 * them with it, and a mismatch shows up in audit(). For a save, decomposeForSave() prepares the
 * record for the target version and saveAsClass() answers from a flag in that record.
 */
#include "KaDbPolygonMesh.h"
#include "KaDbPolygonMeshImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbCurveSubents.h"
#include "KaDbMeshSubents.h"
#include "KaDbPolygonMeshVertex.h"

// DXF: vertices follow (66), the point 10 files give, flags, M and N, the densities and the surface
// type. DWG: flags, surface type, M, N, the densities, then the vertices and the SEQEND.
template <>
struct KaDbClassDescription<KaDbPolygonMesh>
{
  using Base = KaDbEntity;
  using Impl = KaDbPolygonMeshImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // DWG values carry no group codes, so the order of the steps is the layout itself: moving or
  // adding a field makes existing drawings read wrongly.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbPolygonMesh"), kaComplexPolylineHeadStep<KaDbPolygonMesh>(),
      kaField<&Impl::m_flags, 70, KaDbDwgOp::kInt16>("flags", Impl::kPolygonMesh),
      kaField<&Impl::m_curveType, 75, KaDbDwgOp::kInt16>("surface type", 0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_mCount, 71, KaDbDwgOp::kInt16>("M vertex count", 0),
      kaField<&Impl::m_nCount, 72, KaDbDwgOp::kInt16>("N vertex count", 0),
      kaField<&Impl::m_mDensity, 73, KaDbDwgOp::kInt16>("M density", 0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_nDensity, 74, KaDbDwgOp::kInt16>("N density", 0, {}, kKaDbFieldSkipDefault),
      kaCustom<KaDbPolygonMesh>("normal", nullptr, nullptr, nullptr, kaEntityDxfOutNormal<KaDbPolygonMesh>),
      kaComplexPolylineOwnedStep<KaDbPolygonMesh>());
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbPolygonMesh, 30, L"AcDbPolygonMesh", L"POLYLINE")
KA_ENTITY_DEFINE_FILING(KaDbPolygonMesh)

using Impl = KaDbPolygonMeshImpl;

// Compares for the exact class, so a class derived from KaDbPolygonMeshVertex is refused, as is
// null.
bool KaDbPolygonMeshImpl::isValidSubentityClass(const KaRxClass* pClass) const
{
  return pClass && pClass == KaDbPolygonMeshVertex::desc();
}

void KaDbPolygonMeshImpl::audit(KaDbAuditInfo* pAudit)
{
  auditPolyline(pAudit, kPolygonMesh, k3dPolyline | kPolygonMesh | kPolyFaceMesh);
  if (m_id.isNull() || !isDBROContent())
    return;
  const unsigned count = vertexCount();
  // Negative counts become 0 before the conversion to unsigned, or -1 would turn into a huge
  // factor. M 4 by N 3 agrees with 12 vertices; the largest product, 32767 by 32767, still fits 32
  // bits.
  if (static_cast<unsigned>(std::max<int>(m_mCount, 0)) * static_cast<unsigned>(std::max<int>(m_nCount, 0)) == count)
    return;
  // The mismatch is reported whether or not errors are being fixed; neither the counts nor the
  // vertices are changed.
  kaEntityAuditFinding(pAudit, m_id, L"POLYLINE", KaString().format(L"M %d by N %d", m_mCount, m_nCount),
                       KaString().format(L"the mesh has %u vertices", count),
                       KaString(L"left as it is, the vertices are kept"));
}

KaDbPolygonMesh::KaDbPolygonMesh() : KaDbEntity(new KaDbPolygonMeshImpl)
{
  // Takes the defaults from kSteps: the flags start as kPolygonMesh and M and N as 0, a size the
  // setters themselves refuse.
  kadbDescribedDefaults<KaDbPolygonMesh>(*Impl::getImpl(this));
}

KaInt16 KaDbPolygonMesh::mSize() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_mCount;
}

KaInt16 KaDbPolygonMesh::nSize() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_nCount;
}

// A refused size returns before assertWriteEnabled(), leaving the object untouched. Vertices are
// neither added nor removed, so the caller has to append M times N of them.
KaResult KaDbPolygonMesh::setMSize(KaInt16 size)
{
  if (size < 2)
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_mCount = size;
  return eOk;
}

KaResult KaDbPolygonMesh::setNSize(KaInt16 size)
{
  if (size < 2)
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_nCount = size;
  return eOk;
}

bool KaDbPolygonMesh::isMClosed() const
{
  assertReadEnabled();
  return (Impl::getImpl(this)->m_flags & Impl::kClosed) != 0;
}

bool KaDbPolygonMesh::isNClosed() const
{
  assertReadEnabled();
  return (Impl::getImpl(this)->m_flags & Impl::kClosedN) != 0;
}

// Changes the M bit alone, so the kind bit and the N bit survive: 16 becomes 17 when closed and 16
// again when opened.
void KaDbPolygonMesh::setMClosed(bool closed)
{
  assertWriteEnabled();
  KaInt16& flags = Impl::getImpl(this)->m_flags;
  flags = static_cast<KaInt16>(closed ? flags | Impl::kClosed : flags & ~Impl::kClosed);
}

void KaDbPolygonMesh::setNClosed(bool closed)
{
  assertWriteEnabled();
  KaInt16& flags = Impl::getImpl(this)->m_flags;
  flags = static_cast<KaInt16>(closed ? flags | Impl::kClosedN : flags & ~Impl::kClosedN);
}

KaInt16 KaDbPolygonMesh::mSurfaceDensity() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_mDensity;
}

KaInt16 KaDbPolygonMesh::nSurfaceDensity() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_nDensity;
}

void KaDbPolygonMesh::setMSurfaceDensity(KaInt16 density)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_mDensity = density;
}

void KaDbPolygonMesh::setNSurfaceDensity(KaInt16 density)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_nDensity = density;
}

KaInt16 KaDbPolygonMesh::surfaceType() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_curveType;
}

// Stores the number as given; no vertices are made or moved to suit the new type.
void KaDbPolygonMesh::setSurfaceType(KaInt16 type)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_curveType = type;
}

KaDbObjectId KaDbPolygonMesh::appendVertex(KaDbPolygonMeshVertex* pVertex)
{
  assertWriteEnabled();
  return Impl::getImpl(this)->appendVertex(this, pVertex);
}

KaDbObjectIteratorPtr KaDbPolygonMesh::vertexIterator() const
{
  assertReadEnabled();
  Impl* p = Impl::getImpl(this);
  // settle() comes before the list is handed out, and seqEndId() likewise calls it before reading
  // m_seqEndId; keep that order in both.
  p->settle();
  return p->newIterator(this, true, true);
}

unsigned KaDbPolygonMesh::numVerts() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->vertexCount();
}

KaDbObjectId KaDbPolygonMesh::seqEndId() const
{
  assertReadEnabled();
  Impl* p = Impl::getImpl(this);
  p->settle();
  return p->m_seqEndId;
}

KaResult KaDbPolygonMesh::subTransformBy(const KaGeMatrix3d& xform)
{
  // A singular matrix would flatten the mesh beyond undoing, so it is refused before write access
  // is asked for. The vertices are world points and take the matrix directly, without a plane to
  // convert through.
  if (xform.isSingular())
    return eInvalidInput;
  assertWriteEnabled();
  return Impl::getImpl(this)->transformWorldVertices(xform);
}

KaResult KaDbPolygonMesh::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  return Impl::getImpl(this)->worldVertexExtents(extents);
}

KaSmartPtr<KaDbObject> KaDbPolygonMesh::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                         bool& exchangeXData)
{
  // The record is converted before the base class carries on, with R10 as the version limit.
  Impl::getImpl(this)->convertForVersion(this, version, KaDb::kDHL_R10);
  return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
}

KaRxClass* KaDbPolygonMesh::saveAsClass(KaRxClass* pClass) const
{
  // No version is passed in, so the answer rests on what the record holds from the preparation of
  // the save.
  return Impl::getImpl(this)->m_noFormInVersion ? nullptr : pClass;
}

KaSmartPtr<KaDbEntity> KaDbPolygonMesh::subSubentPtr(const KaDbFullSubentPath& path) const
{
  assertReadEnabled();
  return kaMeshSubentPtr(this, path);
}

KaResult KaDbPolygonMesh::subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  return kaSubentExtents(this, path, extents);
}
