/*
 * Holds a mesh as flat lists (points, faces as runs of a count and its indices, edges as index
 * pairs, creases) and files, checks and transforms them. The class description routes DWG both
 * ways and DXF output through one custom step, while DXF input arrives group by group in
 * dxfReadOwn, which keeps its place in m_reading and m_left between calls. One check, fault,
 * serves both setMesh, which refuses bad lists, and audit, which empties them when fixing. The DWG
 * readers check only the list sizes, not the indices.
 */
#include "KaDbSubDMesh.h"
#include "KaDbSubDMeshImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbCurveSubents.h"
#include "KaDbMeshSubents.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

namespace
{
// Declared ahead because the step list of the description names them, while their bodies come
// after it.
KaResult dwgInMesh(KaDbSubDMesh* pMesh, KaDbDwgFiler* pFiler);
void dwgOutMesh(const KaDbSubDMesh* pMesh, KaDbDwgFiler* pFiler);
void dxfOutMesh(const KaDbSubDMesh* pMesh, KaDbDxfFiler* pFiler);
} // namespace

// DXF: version (71), blend crease (72), level (91), the vertices (92, then 10 each), the face list (93,
// then 90 each), the edges (94 pairs, 90 each), the creases (95, 140 each), no overridden sub-entities
// (90 0). DWG: the same fields in that order, the blend crease a bit.
template <>
struct KaDbClassDescription<KaDbSubDMesh>
{
  using Base = KaDbEntity;
  using Impl = KaDbSubDMeshImpl;
  using ImplBase = KaDbEntityImpl;
  // The custom step below has no DXF reader (its nullptr). The groups go to dxfReadOwn instead,
  // because what a 90 means depends on the groups read before it.
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbSubDMesh"), kaCustom<KaDbSubDMesh>("mesh", dwgInMesh, dwgOutMesh, nullptr, dxfOutMesh));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbSubDMesh, KaDbEntity, L"AcDbSubDMesh", L"MESH", KaDb::kDHL_2010, 0, 0, L"ObjectDBX Classes", 0)

namespace
{
// Reads a count and then that many items through the caller's reader. A negative count throws
// before the old list is cleared. The list grows as items arrive and reserves nothing from the
// count, so a wrong count does not claim memory up front.
template <class T, class Read>
void readList(KaDbDwgFiler* pFiler, std::vector<T>& list, Read read)
{
  const KaInt32 n = pFiler->rdInt32();
  if (n < 0)
    throw KaError(eInvalidInput, KaString(L"MESH list size"));
  list.clear();
  for (KaInt32 i = 0; i < n; ++i)
    list.push_back(read());
}

// A DWG file holds what DXF does in its order, the blend crease as a bit, the edges counted in pairs, then the
// count of overridden sub-entities (none kept).
KaResult dwgInMeshFile(KaDbSubDMeshImpl* p, KaDbDwgFiler* pFiler)
{
  p->m_version = pFiler->rdInt16();
  p->m_blendCrease = pFiler->rdBool() ? 1 : 0;
  p->m_level = pFiler->rdInt32();
  readList(pFiler, p->m_vertices, [&] { return pFiler->rdPoint3d(); });
  readList(pFiler, p->m_faces, [&] { return pFiler->rdInt32(); });
  const KaInt32 edges = pFiler->rdInt32();
  // The upper bound keeps edges * 2 within KaInt32: 1073741823 pairs give 2147483646 indices, one
  // below the largest value.
  if (edges < 0 || edges > 0x3FFFFFFF)
    throw KaError(eInvalidInput, KaString(L"MESH list size"));
  p->m_edges.clear();
  for (KaInt32 i = 0; i < edges * 2; ++i)
    p->m_edges.push_back(pFiler->rdInt32());
  readList(pFiler, p->m_creases, [&] { return pFiler->rdDouble(); });
  if (pFiler->rdInt32() != 0)
    return eMakeMeProxy; // overridden sub-entity properties are not modelled: carried as read
  return eOk;
}

// Two layouts share this reader, chosen by the filer type exactly as dwgOutMesh chooses them.
// Filers other than the file one keep the blend crease as a full 16-bit number and count edge
// indices singly, so a blend crease of 5 comes through unchanged there, while a file gives back 1.
// A field added to one side has to be added to the other at the same place.
KaResult dwgInMesh(KaDbSubDMesh* pMesh, KaDbDwgFiler* pFiler)
{
  KaDbSubDMeshImpl* p = KaDbSubDMeshImpl::getImpl(pMesh);
  if (pFiler->filerType() == KaDb::kFileFiler)
    return dwgInMeshFile(p, pFiler);
  p->m_version = pFiler->rdInt16();
  p->m_blendCrease = pFiler->rdInt16();
  p->m_level = pFiler->rdInt32();
  readList(pFiler, p->m_vertices, [&] { return pFiler->rdPoint3d(); });
  readList(pFiler, p->m_faces, [&] { return pFiler->rdInt32(); });
  readList(pFiler, p->m_edges, [&] { return pFiler->rdInt32(); });
  readList(pFiler, p->m_creases, [&] { return pFiler->rdDouble(); });
  return eOk;
}

void dwgOutMesh(const KaDbSubDMesh* pMesh, KaDbDwgFiler* pFiler)
{
  const KaDbSubDMeshImpl* p = KaDbSubDMeshImpl::getImpl(pMesh);
  const bool file = pFiler->filerType() == KaDb::kFileFiler;
  // A file counts edges in pairs: a lone index would be lost.
  if (file && p->m_edges.size() % 2)
    throw KaError(eInvalidInput, KaString(L"the edge list is no list of pairs"));
  pFiler->wrInt16(p->m_version);
  // A file holds the blend crease as a bit: another value than 0 or 1 reads back as 1.
  if (file && p->m_blendCrease != 0 && p->m_blendCrease != 1)
    kaEntityWarn(pMesh, L"MESH",
                 KaString().format(L"blend crease %d written as 1, DWG holds it as a bit", int(p->m_blendCrease)));
  if (file)
    pFiler->wrBool(p->m_blendCrease != 0);
  else
    pFiler->wrInt16(p->m_blendCrease);
  pFiler->wrInt32(p->m_level);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_vertices.size()));
  for (const KaGePoint3d& v : p->m_vertices)
    pFiler->wrPoint3d(v);
  for (const std::vector<KaInt32>* pList : {&p->m_faces, &p->m_edges})
  {
    // With 12 edges the list has 24 indices: a file gets the count 12, another filer gets 24, and
    // both get all 24 indices. The face count takes in every entry of the list, so two triangles
    // count as 8, two vertex counts and six indices.
    const std::size_t n = file && pList == &p->m_edges ? pList->size() / 2 : pList->size();
    pFiler->wrInt32(static_cast<KaInt32>(n));
    for (std::size_t i = 0; i < (file && pList == &p->m_edges ? n * 2 : n); ++i)
      pFiler->wrInt32((*pList)[i]);
  }
  pFiler->wrInt32(static_cast<KaInt32>(p->m_creases.size()));
  for (double c : p->m_creases)
    pFiler->wrDouble(c);
  // Only the file layout ends with this count. dwgInMeshFile reads it back and answers any other
  // value with eMakeMeProxy, so leaving it out would make that read run into whatever follows.
  if (file)
    pFiler->wrInt32(0);
}

// Face entries, edge indices and the closing zero all go out as group 90, so only their order
// tells them apart. Each count has to come directly before its items, and the last 90 after the
// 95, where dxfReadOwn no longer expects list items.
void dxfOutMesh(const KaDbSubDMesh* pMesh, KaDbDxfFiler* pFiler)
{
  const KaDbSubDMeshImpl* p = KaDbSubDMeshImpl::getImpl(pMesh);
  pFiler->wrInt16(71, p->m_version);
  pFiler->wrInt16(72, p->m_blendCrease);
  pFiler->wrInt32(91, p->m_level);
  pFiler->wrInt32(92, static_cast<KaInt32>(p->m_vertices.size()));
  for (const KaGePoint3d& v : p->m_vertices)
    pFiler->wrPoint3d(10, v);
  pFiler->wrInt32(93, static_cast<KaInt32>(p->m_faces.size()));
  for (KaInt32 i : p->m_faces)
    pFiler->wrInt32(90, i);
  pFiler->wrInt32(94, static_cast<KaInt32>(p->m_edges.size() / 2));
  for (KaInt32 i : p->m_edges)
    pFiler->wrInt32(90, i);
  pFiler->wrInt32(95, static_cast<KaInt32>(p->m_creases.size()));
  for (double c : p->m_creases)
    pFiler->wrDouble(140, c);
  pFiler->wrInt32(90, 0);
}
} // namespace

// Takes one group per call and returns false for a code that is not the mesh's own. A 93 or 94
// sets which list the next 90 groups fill and how many it takes; the other codes stand for
// themselves.
bool KaDbSubDMeshImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 71:
    m_version = pFiler->rdInt16();
    return true;
  case 72:
    m_blendCrease = pFiler->rdInt16();
    return true;
  case 91:
    m_level = pFiler->rdInt32();
    return true;
  case 92:
    pFiler->rdInt32(); // the points that follow are the count
    m_vertices.clear();
    return true;
  case 10:
  {
    KaGePoint3d v;
    pFiler->rdPoint3d(v);
    m_vertices.push_back(v);
    return true;
  }
  case 93:
  case 94:
  {
    const KaInt32 n = pFiler->rdInt32();
    m_reading = groupCode == 93 ? Reading::kFaces : Reading::kEdges;
    // A 94 of 12 sets m_left to 24, since an edge takes two 90 groups; a 93 of 8 sets it to 8. The
    // cast comes before the doubling so that it is not done in signed 32-bit arithmetic. A zero or
    // negative count expects no items at all.
    m_left = n > 0 ? static_cast<std::size_t>(n) * (groupCode == 94 ? 2 : 1) : 0;
    (groupCode == 93 ? m_faces : m_edges).clear();
    if (m_left == 0)
      m_reading = Reading::kAfter;
    return true;
  }
  case 95:
    // The count is read only to consume its value; the 140 groups that follow make the list.
    // Moving to kAfter also ends a face or edge list that got fewer items than announced, so a
    // later 90 is not taken for one of them.
    pFiler->rdInt32();
    m_creases.clear();
    m_reading = Reading::kAfter;
    return true;
  case 140:
    m_creases.push_back(pFiler->rdDouble());
    return true;
  case 90:
  {
    const KaInt32 value = pFiler->rdInt32();
    // While items are still owed, a 90 belongs to the list being read, and the last one owed
    // closes that list.
    if ((m_reading == Reading::kFaces || m_reading == Reading::kEdges) && m_left > 0)
    {
      (m_reading == Reading::kFaces ? m_faces : m_edges).push_back(value);
      if (--m_left == 0)
        m_reading = Reading::kAfter;
      return true;
    }
    // Outside a list, a 90 is the number of overridden sub-entities, and only zero can be
    // represented here.
    if (value != 0)
      throw KaError(eNotImplementedYet, KaString(L"overridden properties of mesh sub-entities"));
    return true;
  }
  default:
    return false;
  }
}

// Returns the first problem found as text, or an empty string. The face list is walked by its own
// counts: in {3,0,1,2, 4,0,2,3,4} the first face starts at 0, the walk moves on by 3 + 1 to 4, and
// then by 4 + 1 to 9, the end. Empty lists pass.
KaString KaDbSubDMeshImpl::fault(std::size_t vertexCount, const std::vector<KaInt32>& faceList,
                                 const std::vector<KaInt32>& edgeList, const std::vector<double>& creases)
{
  // The sign is tested before the cast, as a negative index would turn into a huge unsigned one.
  const auto vertex = [&](KaInt32 i) { return i >= 0 && static_cast<std::size_t>(i) < vertexCount; };
  for (std::size_t at = 0; at < faceList.size();)
  {
    const KaInt32 n = faceList[at];
    // A count below 3 is caught first, so the cast never sees a negative number. The subtraction
    // cannot wrap, because the loop runs only while at is below the size.
    if (n < 3 || faceList.size() - at - 1 < static_cast<std::size_t>(n))
      return KaString().format(L"face at %zu has a vertex count of %d the list does not hold", at, static_cast<int>(n));
    for (KaInt32 k = 1; k <= n; ++k)
      if (!vertex(faceList[at + static_cast<std::size_t>(k)]))
        return KaString().format(L"face at %zu names vertex %d, which is not there", at,
                                 static_cast<int>(faceList[at + static_cast<std::size_t>(k)]));
    at += static_cast<std::size_t>(n) + 1;
  }
  if (edgeList.size() % 2)
    return KaString(L"the edge list is no list of pairs");
  for (KaInt32 i : edgeList)
    if (!vertex(i))
      return KaString().format(L"an edge names vertex %d, which is not there", static_cast<int>(i));
  // The halving is exact here, since an odd edge list has already returned above.
  if (!creases.empty() && creases.size() != edgeList.size() / 2)
    return KaString().format(L"%zu creases for %zu edges", creases.size(), edgeList.size() / 2);
  return KaString();
}

void KaDbSubDMeshImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  for (KaGePoint3d& v : m_vertices)
    kaEntityAuditPoint(pAudit, m_id, L"MESH", L"vertex", v, KaGePoint3d::kOrigin);
  const KaString why = fault(m_vertices.size(), m_faces, m_edges, m_creases);
  if (why.isEmpty())
    return;
  kaEntityAuditFinding(pAudit, m_id, L"MESH", why, KaString(L"no mesh"),
                       KaString(L"faces, edges and creases removed"));
  // The three lists are emptied together: fault names only the first problem, so the rest cannot
  // be relied on, and creases are matched to edges by count. Empty lists pass the next audit. The
  // vertices stay.
  if (pAudit->fixErrors())
  {
    m_faces.clear();
    m_edges.clear();
    m_creases.clear();
  }
}

KaDbSubDMesh::KaDbSubDMesh() : KaDbEntity(new KaDbSubDMeshImpl)
{
}

// The list getters return copies, so changing a result does not touch the mesh; new lists go in
// through setMesh, which checks them against each other.
std::vector<KaGePoint3d> KaDbSubDMesh::vertices() const
{
  assertReadEnabled();
  return KaDbSubDMeshImpl::getImpl(this)->m_vertices;
}

std::vector<KaInt32> KaDbSubDMesh::faceList() const
{
  assertReadEnabled();
  return KaDbSubDMeshImpl::getImpl(this)->m_faces;
}

std::vector<KaInt32> KaDbSubDMesh::edgeList() const
{
  assertReadEnabled();
  return KaDbSubDMeshImpl::getImpl(this)->m_edges;
}

std::vector<double> KaDbSubDMesh::creases() const
{
  assertReadEnabled();
  return KaDbSubDMeshImpl::getImpl(this)->m_creases;
}

KaInt32 KaDbSubDMesh::subdivisionLevel() const
{
  assertReadEnabled();
  return KaDbSubDMeshImpl::getImpl(this)->m_level;
}

// All checks come before assertWriteEnabled, so a refused call changes nothing. A negative level
// is refused too. The version and the blend crease keep their values.
KaResult KaDbSubDMesh::setMesh(const std::vector<KaGePoint3d>& vertices, const std::vector<KaInt32>& faceList,
                               const std::vector<KaInt32>& edgeList, const std::vector<double>& creases, KaInt32 level)
{
  if (level < 0 || !KaDbSubDMeshImpl::fault(vertices.size(), faceList, edgeList, creases).isEmpty())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSubDMeshImpl* p = KaDbSubDMeshImpl::getImpl(this);
  p->m_vertices = vertices;
  p->m_faces = faceList;
  p->m_edges = edgeList;
  p->m_creases = creases;
  p->m_level = level;
  return eOk;
}

// Only the vertices need to move, because faces and edges refer to them by index. A singular
// matrix is refused, as it would flatten the mesh beyond undoing.
KaResult KaDbSubDMesh::subTransformBy(const KaGeMatrix3d& xform)
{
  if (xform.isSingular())
    return eInvalidInput;
  assertWriteEnabled();
  for (KaGePoint3d& v : KaDbSubDMeshImpl::getImpl(this)->m_vertices)
    v.transformBy(xform);
  return eOk;
}

// The box is that of the stored vertices, whatever the subdivision level. A mesh without vertices
// has no box, and then extents is left as it was.
KaResult KaDbSubDMesh::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbSubDMeshImpl* p = KaDbSubDMeshImpl::getImpl(this);
  if (p->m_vertices.empty())
    return eInvalidExtents;
  KaGeExtents3d box;
  for (const KaGePoint3d& v : p->m_vertices)
    box.addPoint(v);
  extents = box;
  return eOk;
}

KA_ENTITY_DEFINE_FILING(KaDbSubDMesh)

KaSmartPtr<KaDbEntity> KaDbSubDMesh::subSubentPtr(const KaDbFullSubentPath& path) const
{
  assertReadEnabled();
  return kaMeshSubentPtr(this, path);
}

KaResult KaDbSubDMesh::subGetSubentPathGeomExtents(const KaDbFullSubentPath& path, KaGeExtents3d& extents) const
{
  return kaSubentExtents(this, path, extents);
}
