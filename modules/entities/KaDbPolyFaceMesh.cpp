/*
 * Implements a mesh whose vertices and faces are entities it owns in one list, with two stored
 * counts kept beside that list. Appending raises the counts, and the audit compares them with the
 * list and can reset them. Exploding reads the list through vertexIterator and turns each face
 * record into a KaDbFace. Transforms, extents and version conversion are left to the shared
 * polyline record, and subentities to the mesh helpers.
 */
#include "KaDbPolyFaceMesh.h"
#include "KaDbPolyFaceMeshImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbCurveSubents.h"
#include "KaDbMeshSubents.h"
#include "KaDbFace.h"
#include "KaDbFaceRecord.h"
#include "KaDbPolyFaceMeshVertex.h"

// DXF: vertices follow (66), the point 10 files give, flags, the counts of vertices and faces. DWG:
// the two counts, then the vertices and faces and the SEQEND.
template <>
struct KaDbClassDescription<KaDbPolyFaceMesh>
{
  using Base = KaDbEntity;
  using Impl = KaDbPolyFaceMeshImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The inherited m_mCount and m_nCount serve here as the counts of vertices and faces. The flags
  // have no DWG operation, and the normal step has only a DXF writer, its other three functions
  // being null.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbPolyFaceMesh"), kaComplexPolylineHeadStep<KaDbPolyFaceMesh>(),
                 kaField<&Impl::m_flags, 70, KaDbDwgOp::kNone>("flags", Impl::kPolyFaceMesh),
                 kaField<&Impl::m_mCount, 71, KaDbDwgOp::kInt16>("vertex count", 0),
                 kaField<&Impl::m_nCount, 72, KaDbDwgOp::kInt16>("face count", 0),
                 kaCustom<KaDbPolyFaceMesh>("normal", nullptr, nullptr, nullptr, kaEntityDxfOutNormal<KaDbPolyFaceMesh>),
                 kaComplexPolylineOwnedStep<KaDbPolyFaceMesh>());
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbPolyFaceMesh, 29, L"AcDbPolyFaceMesh", L"POLYLINE")
KA_ENTITY_DEFINE_FILING(KaDbPolyFaceMesh)

using Impl = KaDbPolyFaceMeshImpl;

bool KaDbPolyFaceMeshImpl::isValidSubentityClass(const KaRxClass* pClass) const
{
  // Compares the exact class, so a class derived from either is refused, as is null.
  return pClass && (pClass == KaDbPolyFaceMeshVertex::desc() || pClass == KaDbFaceRecord::desc());
}

void KaDbPolyFaceMeshImpl::countList(KaInt16& vertices, KaInt16& faces) const
{
  // Counted as int and capped at the end, because the fields are 16 bits wide: 40000 vertices give
  // 32767, where a bare cast would give -25536. Whatever is not exactly a face record counts as a
  // vertex.
  int v = 0, f = 0;
  forEachVertex(KaDb::kForRead, [&](KaDbEntity* pEntity) {
    if (pEntity->isA() == KaDbFaceRecord::desc())
      ++f;
    else
      ++v;
  });
  vertices = static_cast<KaInt16>(std::min(v, 32767));
  faces = static_cast<KaInt16>(std::min(f, 32767));
}

void KaDbPolyFaceMeshImpl::audit(KaDbAuditInfo* pAudit)
{
  auditPolyline(pAudit, kPolyFaceMesh, k3dPolyline | kPolygonMesh | kPolyFaceMesh);
  // The list is compared only for a mesh that has an id and lives in a database; for others the
  // audit ends with the polyline's own fields.
  if (m_id.isNull() || !isDBROContent())
    return;
  KaInt16 vertices = 0, faces = 0;
  countList(vertices, faces);
  if (vertices == m_mCount && faces == m_nCount)
    return;
  kaEntityAuditFinding(pAudit, m_id, L"POLYLINE", KaString().format(L"counts %d vertices, %d faces", m_mCount, m_nCount),
                       KaString().format(L"the mesh has %d vertices and %d faces", vertices, faces),
                       KaString(L"set to those"));
  // The finding is reported either way; the stored counts change only when the audit is told to
  // fix.
  if (pAudit->fixErrors())
  {
    m_mCount = vertices;
    m_nCount = faces;
  }
}

KaDbPolyFaceMesh::KaDbPolyFaceMesh() : KaDbEntity(new KaDbPolyFaceMeshImpl)
{
  kadbDescribedDefaults<KaDbPolyFaceMesh>(*Impl::getImpl(this));
}

KaInt16 KaDbPolyFaceMesh::numVertices() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_mCount;
}

KaInt16 KaDbPolyFaceMesh::numFaces() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_nCount;
}

KaDbObjectId KaDbPolyFaceMesh::appendVertex(KaDbEntity* pVertexOrFace)
{
  // The test precedes the write assertion and the append, so a refused entity leaves both list and
  // counts unchanged.
  if (!pVertexOrFace || (pVertexOrFace->isA() != KaDbPolyFaceMeshVertex::desc() &&
                         pVertexOrFace->isA() != KaDbFaceRecord::desc()))
    throw KaError(eInvalidInput, KaString(L"a polyface mesh holds its vertices and faces only"));
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // The count is raised only after the append has returned, so an append that throws does not
  // leave it one too high.
  const KaDbObjectId id = p->appendVertex(this, pVertexOrFace);
  KaInt16& count = pVertexOrFace->isA() == KaDbFaceRecord::desc() ? p->m_nCount : p->m_mCount;
  count = static_cast<KaInt16>(count + 1);
  return id;
}

KaDbObjectIteratorPtr KaDbPolyFaceMesh::vertexIterator() const
{
  assertReadEnabled();
  Impl* p = Impl::getImpl(this);
  p->settle();
  return p->newIterator(this, true, true);
}

KaDbObjectId KaDbPolyFaceMesh::seqEndId() const
{
  assertReadEnabled();
  Impl* p = Impl::getImpl(this);
  p->settle();
  return p->m_seqEndId;
}

KaResult KaDbPolyFaceMesh::subTransformBy(const KaGeMatrix3d& xform)
{
  // A singular matrix would flatten the mesh; it is refused before any vertex is moved.
  if (xform.isSingular())
    return eInvalidInput;
  assertWriteEnabled();
  return Impl::getImpl(this)->transformWorldVertices(xform);
}

KaResult KaDbPolyFaceMesh::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  return Impl::getImpl(this)->worldVertexExtents(extents);
}

KaSmartPtr<KaDbObject> KaDbPolyFaceMesh::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData)
{
  // Must run before the class is asked for, since saveAsClass answers from m_noFormInVersion in
  // the same record.
  Impl::getImpl(this)->convertForVersion(this, version, KaDb::kDHL_R12);
  return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
}

KaRxClass* KaDbPolyFaceMesh::saveAsClass(KaRxClass* pClass) const
{
  return Impl::getImpl(this)->m_noFormInVersion ? nullptr : pClass;
}

KaResult KaDbPolyFaceMesh::subExplode(KaDbEntityPtrArray& pieces) const
{
  std::vector<KaGePoint3d> points;
  std::vector<KaSmartPtr<KaDbFaceRecord>> records;
  // The whole list is read before a face is built, because the records name vertices by their
  // place among the vertices alone, not by their place in the list.
  for (KaDbObjectIteratorPtr pIter = vertexIterator(); !pIter->done(); pIter->step())
  {
    KaDbObjectPtr pObject = pIter->entity();
    if (KaSmartPtr<KaDbPolyFaceMeshVertex> pVertex = KaDbPolyFaceMeshVertex::cast(pObject.get()); !pVertex.isNull())
      points.push_back(pVertex->position());
    else if (KaSmartPtr<KaDbFaceRecord> pRecord = KaDbFaceRecord::cast(pObject.get()); !pRecord.isNull())
      records.push_back(pRecord);
  }
  // Faces gather here first, so that a bad vertex number in a late record returns with pieces
  // untouched.
  KaDbEntityPtrArray faces;
  for (const KaSmartPtr<KaDbFaceRecord>& pRecord : records)
  {
    KaSmartPtr<KaDbFace> pFace = KaDbFace::createObject();
    pFace->setPropertiesFrom(pRecord.get(), false);
    KaGePoint3d previous;
    for (KaUInt16 k = 0; k < 4; ++k)
    {
      KaInt16 number = 0;
      pRecord->getVertexAt(k, number);
      // A 0 in the fourth corner means a triangle, and the third corner is repeated: numbers 1, 2,
      // 3, 0 give corners 1, 2, 3, 3. A 0 in an earlier corner falls to the next test and fails
      // the whole explode.
      if (number == 0 && k == 3)
        pFace->setVertexAt(k, previous);
      else if (number < 1 || static_cast<std::size_t>(number) > points.size())
        return eInvalidInput;
      else
        pFace->setVertexAt(k, previous = points[static_cast<std::size_t>(number - 1)]);
      bool visible = true;
      pRecord->isEdgeVisibleAt(k, visible);
      if (!visible)
        pFace->makeEdgeInvisibleAt(k);
    }
    faces.append(KaDbEntityPtr(pFace.get()));
  }
  // Added behind whatever the caller's array already holds.
  for (unsigned i = 0; i < faces.length(); ++i)
    pieces.append(faces[i]);
  return eOk;
}

KaSmartPtr<KaDbEntity> KaDbPolyFaceMesh::subSubentPtr(const KaDbFullSubentPath& path) const
{
  assertReadEnabled();
  return kaMeshSubentPtr(this, path);
}

KaResult KaDbPolyFaceMesh::subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  return kaSubentExtents(this, path, extents);
}
