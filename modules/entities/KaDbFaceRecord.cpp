/*
 * Files, audits and edits the four signed vertex numbers of a mesh face. The size of a number says
 * which vertex, its sign whether the edge starting there is shown, so the accessors take care to
 * change one without the other. The description table drives filing and supplies the defaults the
 * constructor applies. Whether a number is in range is known only through the owning mesh, so it
 * is the audit that checks it, not the setters.
 */
#include "KaDbFaceRecord.h"
#include "KaDbFaceRecordImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbPolyFaceMesh.h"
#include "KaDbStub.h"

#include <cstdlib>

namespace
{
KaResult dwgInIndices(KaDbFaceRecord* pObject, KaDbDwgFiler* pFiler)
{
  KaDbFaceRecordImpl* p = KaDbFaceRecordImpl::getImpl(pObject);
  // The order must match dwgOutIndices. The signs travel with the numbers, so edge visibility
  // needs no value of its own.
  for (KaUInt16 i = 0; i < 4; ++i)
    *p->index(i) = pFiler->rdInt16();
  return eOk;
}

void dwgOutIndices(const KaDbFaceRecord* pObject, KaDbDwgFiler* pFiler)
{
  KaDbFaceRecordImpl* p = KaDbFaceRecordImpl::getImpl(pObject);
  for (KaUInt16 i = 0; i < 4; ++i)
    pFiler->wrInt16(*p->index(i));
}
} // namespace

// DXF: a location of no meaning (0, 0, 0), flags 128, the vertex numbers (the third and fourth when
// used). DWG: the four numbers.
template <>
struct KaDbClassDescription<KaDbFaceRecord>
{
  using Base = KaDbEntity;
  using Impl = KaDbFaceRecordImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The fields are marked kNone for DWG, so there the four numbers pass through the last step
  // alone; that step in turn has no DXF functions.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbVertex"), kaMarker(L"AcDbFaceRecord"), kaField<&Impl::m_position, 10, KaDbDwgOp::kNone>("location"),
      kaField<&Impl::m_flags, 70, KaDbDwgOp::kNone>("flags", 128),
      kaField<&Impl::m_index1, 71, KaDbDwgOp::kNone>("first vertex", 0),
      kaField<&Impl::m_index2, 72, KaDbDwgOp::kNone>("second vertex", 0),
      kaField<&Impl::m_index3, 73, KaDbDwgOp::kNone>("third vertex", 0, {}, kKaDbFieldSkipDefault),
      kaField<&Impl::m_index4, 74, KaDbDwgOp::kNone>("fourth vertex", 0, {}, kKaDbFieldSkipDefault),
      kaCustom<KaDbFaceRecord>("vertex numbers", dwgInIndices, dwgOutIndices, nullptr, nullptr));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbFaceRecord, 14, L"AcDbFaceRecord", L"VERTEX")
KA_ENTITY_DEFINE_FILING(KaDbFaceRecord)

void KaDbFaceRecordImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  if (m_flags != kPolyFaceVertex)
  {
    kaEntityAuditFinding(pAudit, m_id, L"VERTEX", KaString().format(L"flags %d", m_flags),
                         KaString(L"not those of a face record (128)"), KaString(L"set to 128"));
    if (pAudit->fixErrors())
      m_flags = kPolyFaceVertex;
  }
  // Stays -1 when no owning polyface mesh is found, and the numbers are then left unchecked. A
  // count of 0 is a real one, which lets no number but 0 pass.
  int count = -1;
  if (KaDbStub* pStub = m_id; pStub && pStub->owner())
  {
    KaDbObjectPtr pMesh = KaDbObjectId(pStub->owner()).openObject(KaDb::kForRead, true);
    if (KaDbPolyFaceMeshPtr p = KaDbPolyFaceMesh::cast(pMesh.get()); !p.isNull())
      count = p->numVertices();
  }
  if (count < 0)
    return;
  for (KaUInt16 i = 0; i < 4; ++i)
  {
    KaInt16& v = *index(i);
    // The sign is ignored here: with 8 vertices, -8 is kept, while 9 and -9 are both reported.
    if (std::abs(v) <= count)
      continue;
    kaEntityAuditFinding(pAudit, m_id, L"VERTEX", KaString().format(L"vertex number %d of corner %u", v, i + 1u),
                         KaString().format(L"beyond the mesh's %d vertices", count), KaString(L"set to 0 (not used)"));
    if (pAudit->fixErrors())
      v = 0;
  }
}

KaDbFaceRecord::KaDbFaceRecord() : KaDbEntity(new KaDbFaceRecordImpl)
{
  kadbDescribedDefaults<KaDbFaceRecord>(*KaDbFaceRecordImpl::getImpl(this));
}

KaDbFaceRecord::KaDbFaceRecord(KaInt16 v1, KaInt16 v2, KaInt16 v3, KaInt16 v4) : KaDbFaceRecord()
{
  // The numbers are stored as given, signs included: (1, -2, 3) hides the edge that starts at the
  // second corner and leaves the fourth corner unused.
  KaDbFaceRecordImpl* p = KaDbFaceRecordImpl::getImpl(this);
  p->m_index1 = v1;
  p->m_index2 = v2;
  p->m_index3 = v3;
  p->m_index4 = v4;
}

KaResult KaDbFaceRecord::getVertexAt(KaUInt16 index, KaInt16& vertex) const
{
  assertReadEnabled();
  if (index > 3)
    return eInvalidIndex;
  vertex = static_cast<KaInt16>(std::abs(*KaDbFaceRecordImpl::getImpl(this)->index(index)));
  return eOk;
}

KaResult KaDbFaceRecord::setVertexAt(KaUInt16 index, KaInt16 vertex)
{
  if (index > 3)
    return eInvalidIndex;
  assertWriteEnabled();
  KaInt16& v = *KaDbFaceRecordImpl::getImpl(this)->index(index);
  const bool invisible = v < 0;
  // The edge keeps its visibility and the sign of the argument is dropped: over a stored -3, both
  // 5 and -5 give -5.
  v = static_cast<KaInt16>(invisible ? -std::abs(vertex) : std::abs(vertex));
  return eOk;
}

KaResult KaDbFaceRecord::isEdgeVisibleAt(KaUInt16 index, bool& visible) const
{
  assertReadEnabled();
  if (index > 3)
    return eInvalidIndex;
  // A corner not used (0) has no sign and so counts as visible.
  visible = *KaDbFaceRecordImpl::getImpl(this)->index(index) >= 0;
  return eOk;
}

KaResult KaDbFaceRecord::makeEdgeVisibleAt(KaUInt16 index)
{
  if (index > 3)
    return eInvalidIndex;
  assertWriteEnabled();
  KaInt16& v = *KaDbFaceRecordImpl::getImpl(this)->index(index);
  v = static_cast<KaInt16>(std::abs(v));
  return eOk;
}

KaResult KaDbFaceRecord::makeEdgeInvisibleAt(KaUInt16 index)
{
  if (index > 3)
    return eInvalidIndex;
  assertWriteEnabled();
  KaInt16& v = *KaDbFaceRecordImpl::getImpl(this)->index(index);
  // Negating the absolute value makes a second call harmless: 4 becomes -4 and stays -4. A 0 stays
  // 0.
  v = static_cast<KaInt16>(-std::abs(v));
  return eOk;
}

KaResult KaDbFaceRecord::subTransformBy(const KaGeMatrix3d&)
{
  // The matrix is ignored but success returned, since vertex numbers stay right wherever the
  // vertices go.
  return eOk;
}

KaResult KaDbFaceRecord::subGetGeomExtents(KaGeExtents3d&) const
{
  return eInvalidExtents;
}
