/*
 * Defines the leader entity: how it is filed to DWG and DXF, audited, edited, transformed and
 * turned into a polyline for R12. The values sit in KaDbLeaderImpl, which the functions here reach
 * through getImpl. DWG goes through a matched pair of body functions; DXF is written by one body
 * function but read group by group in dxfReadOwn. An R12 save depends on order: rxInitR12Form must
 * have made the class, decomposeForSave then sets m_r12Polyline, and saveAsClass and
 * dxfOutFields_R12 go by that flag.
 */
#include "KaDbLeader.h"
#include "KaDbLeaderImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbStyleNames.h"

namespace
{
// Declared ahead because the class description takes the addresses of the body functions, whose
// definitions follow further down.
KaResult dwgInBody(KaDbLeader* pLeader, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDbLeader* pLeader, KaDbDwgFiler* pFiler);
void dxfOutBody(const KaDbLeader* pLeader, KaDbDxfFiler* pFiler);
void writeR12Polyline(const KaDbLeader* pLeader, KaDbDxfFiler* pFiler);
// Null until rxInitR12Form runs; while it is null, decomposeForSave does not choose the polyline
// form.
KaRxClass* g_pR12Form = nullptr;
} // namespace

// DXF: dimension style, flags, annotation size, vertices, annotation and axes (repeating vertex groups,
// so one body step). DWG: the body of its version.
template <>
struct KaDbClassDescription<KaDbLeader>
{
  using Base = KaDbEntity;
  using Impl = KaDbLeaderImpl;
  using ImplBase = KaDbEntityImpl;
  // The body step has nullptr in the place of a DXF reader; the groups come in through
  // KaDbLeaderImpl::dxfReadOwn, so a group added to dxfOutBody needs a case there too.
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbLeader"), kaCustom<KaDbLeader>("body", dwgInBody, dwgOutBody, nullptr, dxfOutBody));
  // Checked while compiling, so an unsound description stops the build.
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbLeader, 45, L"AcDbLeader", L"LEADER")
KA_ENTITY_DEFINE_FILING_WITHOUT_R12_OUT(KaDbLeader)

void KaDbLeader::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  // Chooses between two R12 forms by the flag decomposeForSave left in the record. The flag is not
  // worked out again here, so the class name given by saveAsClass and the groups written below
  // agree.
  assertReadEnabled();
  if (KaDbLeaderImpl::getImpl(this)->m_r12Polyline)
  {
    // Only the common entity groups and the polyline's own are written in this form; the leader's
    // groups would not belong in a record named POLYLINE.
    KaDbEntity::dxfOutFields_R12(pFiler);
    writeR12Polyline(this, pFiler);
    return;
  }
  kaEntityDxfOutR12(this, pFiler);
}

namespace
{
// Groups 77 and 340 are left out when they hold zero or null, unless the filer asks for default
// values. Zero and null are also what a new record starts with, so leaving them out loses nothing
// on reading.
void dxfOutBody(const KaDbLeader* pLeader, KaDbDxfFiler* pFiler)
{
  const KaDbLeaderImpl* p = KaDbLeaderImpl::getImpl(pLeader);
  const bool all = pFiler->includesDefaultValues();
  pFiler->wrName(3, kaEntityDimStyleName(p->m_styleId, p->m_styleName));
  pFiler->wrInt16(71, p->m_arrowHead);
  pFiler->wrInt16(72, p->m_pathType);
  pFiler->wrInt16(73, p->m_annoType);
  pFiler->wrInt16(74, p->m_hookLineOnXDir);
  pFiler->wrInt16(75, p->m_hookLine);
  pFiler->wrDouble(40, p->m_annoHeight);
  pFiler->wrDouble(41, p->m_annoWidth);
  // Has to come before the 10 groups: on reading, dxfReadOwn empties the vertex list when it meets
  // 76.
  pFiler->wrInt16(76, static_cast<KaInt16>(p->m_vertices.size()));
  for (const KaGePoint3d& v : p->m_vertices)
    pFiler->wrPoint3d(10, v);
  if (p->m_byBlockColor != 0 || all)
    pFiler->wrInt16(77, p->m_byBlockColor);
  if (!p->m_annotation.isNull() || all)
    pFiler->wrObjectId(340, p->m_annotation);
  pFiler->wrVector3d(210, p->m_normal);
  pFiler->wrVector3d(211, p->m_horizontal);
  pFiler->wrVector3d(212, p->m_blockOffset);
  pFiler->wrVector3d(213, p->m_annoOffset);
}

// The projected end point is in the files of R14 to 2007 only (2010 on go from the block offset to the
// annotation's height); copies keep it.
bool holdsEndProjected(KaDbDwgFiler* pFiler)
{
  // The reader and the writer both ask here, so they agree on whether the point is in the stream.
  // The lower bound holds for copies as well: a filer set to a version before R14 gets no point,
  // whatever its type.
  const int version = pFiler->dwgVersion();
  return version >= KaDb::kDHL_R14 && (version <= KaDb::kDHL_2007 || pFiler->filerType() != KaDb::kFileFiler);
}

// Reads the values in the same order as dwgOutBody writes them. DWG values carry no codes, so a
// value added, dropped or moved in one function must change in the other under the same version
// test, or everything after it is misread.
KaResult dwgInBody(KaDbLeader* pLeader, KaDbDwgFiler* pFiler)
{
  KaDbLeaderImpl* p = KaDbLeaderImpl::getImpl(pLeader);
  const int version = pFiler->dwgVersion();
  // The value is dropped, but it must be read to keep the stream in step; dwgOutBody writes false
  // in its place.
  pFiler->rdBool();
  p->m_annoType = pFiler->rdInt16();
  p->m_pathType = pFiler->rdInt16();
  const KaInt32 count = pFiler->rdInt32();
  // A negative count, or one above 0xFFFFF (1048575), ends the reading before the old vertices are
  // cleared or the loop starts. The annotation and path types have been replaced by then.
  if (count < 0 || count > 0xFFFFF)
    return eMakeMeProxy;
  // The leader may already hold a path when it is filed in; without this the new vertices would be
  // added behind the old ones.
  p->m_vertices.clear();
  for (KaInt32 i = 0; i < count; ++i)
    p->m_vertices.push_back(pFiler->rdPoint3d());
  p->m_annoOffset = pFiler->rdVector3d();
  p->m_normal = kaEntityReadNormal(pFiler->rdVector3d(), pLeader->objectId());
  p->m_horizontal = pFiler->rdVector3d();
  p->m_blockOffset = pFiler->rdVector3d();
  if (holdsEndProjected(pFiler))
    p->m_endProjected = pFiler->rdPoint3d();
  // Later versions have no gap here, so m_dimGap keeps what the record held, 0.09 in a new leader.
  if (version <= KaDb::kDHL_R14)
    p->m_dimGap = pFiler->rdDouble();
  p->m_annoHeight = pFiler->rdDouble();
  p->m_annoWidth = pFiler->rdDouble();
  // The flags are single booleans in DWG but 16-bit integers in the record and in DXF, so they are
  // brought to 0 or 1.
  p->m_hookLineOnXDir = pFiler->rdBool() ? 1 : 0;
  p->m_arrowHead = pFiler->rdBool() ? 1 : 0;
  // Up to R14 eight values stand here; later versions have just the last three of them: the
  // by-block colour, the hook line flag and a dropped boolean.
  if (version <= KaDb::kDHL_R14)
  {
    pFiler->rdInt16(); // arrowhead type
    p->m_arrowSize = pFiler->rdDouble();
    pFiler->rdBool();
    pFiler->rdBool();
    pFiler->rdInt16();
    p->m_byBlockColor = pFiler->rdInt16();
    p->m_hookLine = pFiler->rdBool() ? 1 : 0;
    pFiler->rdBool();
  }
  else
  {
    p->m_byBlockColor = pFiler->rdInt16();
    p->m_hookLine = pFiler->rdBool() ? 1 : 0;
    pFiler->rdBool();
  }
  p->m_annotation = pFiler->rdHardPointerId();
  // Only the style's id is read from DWG; m_styleName is left as it was.
  p->m_styleId = pFiler->rdHardPointerId();
  return eOk;
}

// The mirror of dwgInBody. Where the reader drops a value, a constant false or 0 goes out, so
// whatever a file held in those places is not carried over to the next save.
void dwgOutBody(const KaDbLeader* pLeader, KaDbDwgFiler* pFiler)
{
  const KaDbLeaderImpl* p = KaDbLeaderImpl::getImpl(pLeader);
  const int version = pFiler->dwgVersion();
  pFiler->wrBool(false);
  pFiler->wrInt16(p->m_annoType);
  pFiler->wrInt16(p->m_pathType);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_vertices.size()));
  for (const KaGePoint3d& v : p->m_vertices)
    pFiler->wrPoint3d(v);
  pFiler->wrVector3d(p->m_annoOffset);
  pFiler->wrVector3d(p->m_normal);
  pFiler->wrVector3d(p->m_horizontal);
  pFiler->wrVector3d(p->m_blockOffset);
  if (holdsEndProjected(pFiler))
    pFiler->wrPoint3d(p->m_endProjected);
  if (version <= KaDb::kDHL_R14)
    pFiler->wrDouble(p->m_dimGap);
  pFiler->wrDouble(p->m_annoHeight);
  pFiler->wrDouble(p->m_annoWidth);
  // Any nonzero number counts as set: a 2 read from DXF goes out as true and comes back from DWG
  // as 1.
  pFiler->wrBool(p->m_hookLineOnXDir != 0);
  pFiler->wrBool(p->m_arrowHead != 0);
  if (version <= KaDb::kDHL_R14)
  {
    pFiler->wrInt16(0);
    pFiler->wrDouble(p->m_arrowSize);
    pFiler->wrBool(false);
    pFiler->wrBool(false);
    pFiler->wrInt16(0);
    pFiler->wrInt16(p->m_byBlockColor);
    pFiler->wrBool(p->m_hookLine != 0);
    pFiler->wrBool(false);
  }
  else
  {
    pFiler->wrInt16(p->m_byBlockColor);
    pFiler->wrBool(p->m_hookLine != 0);
    pFiler->wrBool(false);
  }
  pFiler->wrHardPointerId(p->m_annotation);
  // The helper gets the database and the kept name along with the id, so the id that reaches the
  // file need not be m_styleId itself.
  pFiler->wrHardPointerId(kaEntityDimStyleToFile(p->m_styleId, pLeader->database(), p->m_styleName));
}

// The creation function of the R12 class. The class serves to lend its DXF name to leaders being
// saved, so making an object through it is an error and throws.
KaRxObjectPtr refuseToMake()
{
  throw KaError(eNotImplementedYet, KaString(L"POLYLINE entities through the leader's R12 form (it only writes them)"));
}

// A 3D polyline through the vertices: its head's groups, then the vertices and the end of the sequence.
void writeR12Polyline(const KaDbLeader* pLeader, KaDbDxfFiler* pFiler)
{
  const KaDbLeaderImpl* p = KaDbLeaderImpl::getImpl(pLeader);
  // In DXF, 66 announces that vertex records follow up to a SEQEND. A leader with three vertices
  // gives the head, three VERTEX records and one SEQEND.
  pFiler->wrInt16(66, 1);
  pFiler->wrPoint3d(10, KaGePoint3d());
  // Flag 8 makes this a 3D polyline, and flag 32 on the vertices below marks them as belonging to
  // one; the two have to go together.
  pFiler->wrInt16(70, 8);
  // Looked up once, since the vertices and the SEQEND all carry the leader's layer. The cast is
  // there to call layerName() on a const record.
  const KaString layer = const_cast<KaDbLeaderImpl*>(p)->layerName();
  for (const KaGePoint3d& v : p->m_vertices)
  {
    pFiler->wrString(0, KaString(L"VERTEX"));
    pFiler->wrName(8, layer);
    pFiler->wrPoint3d(10, v);
    pFiler->wrInt16(70, 32);
  }
  pFiler->wrString(0, KaString(L"SEQEND"));
  pFiler->wrName(8, layer);
}
} // namespace

// Takes one group and returns true once it has consumed its value. Codes without a case, 210 among
// them, go to the normal's reader, and its answer is passed on. Numbers are stored as read; audit
// checks the ranges of the path and annotation types later.
bool KaDbLeaderImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 3:
    m_styleName = pFiler->rdString();
    // A leader being read may not be in a database yet, so the filer's serves for finding the
    // style. The name is kept beside the id, and the writers hand both to their helpers.
    m_styleId = kaEntityDimStyleId(database() ? database() : pFiler->database(), m_styleName);
    return true;
  case 71:
    m_arrowHead = pFiler->rdInt16();
    return true;
  case 72:
    m_pathType = pFiler->rdInt16();
    return true;
  case 73:
    m_annoType = pFiler->rdInt16();
    return true;
  case 74:
    m_hookLineOnXDir = pFiler->rdInt16();
    return true;
  case 75:
    m_hookLine = pFiler->rdInt16();
    return true;
  case 40:
    m_annoHeight = pFiler->rdDouble();
    return true;
  case 41:
    m_annoWidth = pFiler->rdDouble();
    return true;
  case 76:
    // The number itself is not used: the 10 groups that follow decide how many vertices there are.
    pFiler->rdInt16();
    m_vertices.clear();
    return true;
  case 10:
  {
    KaGePoint3d v;
    pFiler->rdPoint3d(v);
    m_vertices.push_back(v);
    return true;
  }
  case 77:
    m_byBlockColor = pFiler->rdInt16();
    return true;
  case 340:
    m_annotation = pFiler->rdObjectId();
    return true;
  case 211:
    pFiler->rdVector3d(m_horizontal);
    return true;
  case 212:
    pFiler->rdVector3d(m_blockOffset);
    return true;
  case 213:
    pFiler->rdVector3d(m_annoOffset);
    return true;
  default:
    return kaEntityReadNormalGroup(this, pFiler, groupCode);
  }
}

// Findings made here are reported whether or not fixing is on, while the fields set here change
// only under fixErrors(). The base class's audit runs first.
void KaDbLeaderImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* name = L"LEADER";
  kaEntityAuditPlanar(this, pAudit, name);
  for (KaGePoint3d& v : m_vertices)
    kaEntityAuditPoint(pAudit, m_id, name, L"vertex", v, KaGePoint3d::kOrigin);
  // A type of 5, say, is reported and becomes 3, the same value detachAnnotation sets.
  if (m_annoType < 0 || m_annoType > 3)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"annotation type %d", m_annoType),
                         KaString(L"not in [0, 3]"), KaString(L"set to 3 (none)"));
    if (pAudit->fixErrors())
      m_annoType = 3;
  }
  if (m_pathType != 0 && m_pathType != 1)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"path type %d", m_pathType), KaString(L"not 0 or 1"),
                         KaString(L"set to 0 (straight)"));
    if (pAudit->fixErrors())
      m_pathType = 0;
  }
  // An annotation that is gone leaves the leader without one.
  if (!m_annotation.isNull() && (m_annotation.isErased() || m_annotation.database() != database()))
  {
    kaEntityAuditFinding(pAudit, m_id, name, L"annotation handle " + m_annotation.getHandle().ascii(),
                         KaString(L"erased or not in the drawing"), KaString(L"link removed"));
    if (pAudit->fixErrors())
    {
      // The id and the type are reset together, so no type from 0 to 2 is left claiming an
      // annotation that has been unlinked.
      m_annotation = KaDbObjectId();
      m_annoType = 3;
    }
  }
  // Reported but not mended, since no second vertex can be made up. The same minimum of two
  // decides in decomposeForSave whether the leader can become a polyline.
  if (m_vertices.size() < 2)
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"%d vertices", static_cast<int>(m_vertices.size())),
                         KaString(L"fewer than 2"), KaString(L"left as it is, erase the leader"));
}

// The base class is given the new record first, so getImpl already works in the body, where the
// description's defaults are applied.
KaDbLeader::KaDbLeader() : KaDbEntity(new KaDbLeaderImpl)
{
  kadbDescribedDefaults<KaDbLeader>(*KaDbLeaderImpl::getImpl(this));
}

int KaDbLeader::numVertices() const
{
  assertReadEnabled();
  return static_cast<int>(KaDbLeaderImpl::getImpl(this)->m_vertices.size());
}

// Throws eInvalidIndex for an index outside the path, where setVertexAt returns it. firstVertex
// and lastVertex rely on this throw for an empty leader.
KaGePoint3d KaDbLeader::vertexAt(int index) const
{
  assertReadEnabled();
  const auto& v = KaDbLeaderImpl::getImpl(this)->m_vertices;
  if (index < 0 || index >= static_cast<int>(v.size()))
    throw KaError(eInvalidIndex);
  return v[index];
}

// The index is tested before assertWriteEnabled, so a refused call leaves the leader untouched.
KaResult KaDbLeader::setVertexAt(int index, const KaGePoint3d& point)
{
  auto& v = KaDbLeaderImpl::getImpl(this)->m_vertices;
  if (index < 0 || index >= static_cast<int>(v.size()))
    return eInvalidIndex;
  assertWriteEnabled();
  v[index] = point;
  return eOk;
}

// A point that is not finite is refused with false before the leader is opened to writing, and the
// path stays as it was.
bool KaDbLeader::appendVertex(const KaGePoint3d& point)
{
  if (!kaEntityFinite(point))
    return false;
  assertWriteEnabled();
  KaDbLeaderImpl::getImpl(this)->m_vertices.push_back(point);
  return true;
}

void KaDbLeader::removeLastVertex()
{
  assertWriteEnabled();
  auto& v = KaDbLeaderImpl::getImpl(this)->m_vertices;
  // An empty path stays empty; pop_back on an empty vector would be undefined.
  if (!v.empty())
    v.pop_back();
}

KaGePoint3d KaDbLeader::firstVertex() const
{
  return vertexAt(0);
}

// With no vertices this asks for index -1, which vertexAt refuses by throwing.
KaGePoint3d KaDbLeader::lastVertex() const
{
  return vertexAt(numVertices() - 1);
}

KaGeVector3d KaDbLeader::normal() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_normal;
}

// The helper receives the field itself, so testing and storing the vector are left to it, and its
// result is passed on.
KaResult KaDbLeader::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetNormal(this, KaDbLeaderImpl::getImpl(this)->m_normal, normal);
}

bool KaDbLeader::hasArrowHead() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_arrowHead != 0;
}

void KaDbLeader::enableArrowHead()
{
  assertWriteEnabled();
  KaDbLeaderImpl::getImpl(this)->m_arrowHead = 1;
}

void KaDbLeader::disableArrowHead()
{
  assertWriteEnabled();
  KaDbLeaderImpl::getImpl(this)->m_arrowHead = 0;
}

// Only 1 counts as splined; any other number read from a file is treated as straight.
bool KaDbLeader::isSplined() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_pathType == 1;
}

void KaDbLeader::setToSplineLeader()
{
  assertWriteEnabled();
  KaDbLeaderImpl::getImpl(this)->m_pathType = 1;
}

void KaDbLeader::setToStraightLeader()
{
  assertWriteEnabled();
  KaDbLeaderImpl::getImpl(this)->m_pathType = 0;
}

bool KaDbLeader::hasHookLine() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_hookLine != 0;
}

bool KaDbLeader::isHookLineOnXDir() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_hookLineOnXDir != 0;
}

KaDbLeader::AnnoType KaDbLeader::annoType() const
{
  assertReadEnabled();
  return static_cast<AnnoType>(KaDbLeaderImpl::getImpl(this)->m_annoType);
}

KaDbObjectId KaDbLeader::annotationObjId() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_annotation;
}

// Links an annotation after finding its kind from the DXF name of its class. The tests all come
// before assertWriteEnabled, so a refusal leaves the old link and type in place.
KaResult KaDbLeader::attachAnnotation(const KaDbObjectId& annoId)
{
  if (annoId.isNull() || annoId.isErased())
    return eInvalidInput;
  KaDbObjectPtr pAnno = annoId.openObject(KaDb::kForRead);
  if (pAnno.isNull() || !pAnno->isA())
    return eInvalidInput;
  const KaString type = pAnno->isA()->dxfName();
  // The numbers match AnnoType: MTEXT gives kMText, TOLERANCE kFcf and INSERT kBlockRef. Any other
  // name, such as TEXT, gives -1 and is refused.
  const KaInt16 kind = type == L"MTEXT" ? 0 : type == L"TOLERANCE" ? 1 : type == L"INSERT" ? 2 : -1;
  if (kind < 0)
    return eNotThatKindOfClass;
  assertWriteEnabled();
  KaDbLeaderImpl* p = KaDbLeaderImpl::getImpl(this);
  p->m_annotation = annoId;
  p->m_annoType = kind;
  return eOk;
}

// Clears the link and the type as a pair; the offsets and the annotation's height and width keep
// their values.
void KaDbLeader::detachAnnotation()
{
  assertWriteEnabled();
  KaDbLeaderImpl* p = KaDbLeaderImpl::getImpl(this);
  p->m_annotation = KaDbObjectId();
  p->m_annoType = kNoAnnotation;
}

// Returns the stored height, not one measured from the annotation; attachAnnotation does not
// refresh it.
double KaDbLeader::annoHeight() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_annoHeight;
}

double KaDbLeader::annoWidth() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_annoWidth;
}

KaGeVector3d KaDbLeader::horizontalDirection() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_horizontal;
}

KaGeVector3d KaDbLeader::annotationOffset() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_annoOffset;
}

KaGeVector3d KaDbLeader::blockOffset() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_blockOffset;
}

KaDbObjectId KaDbLeader::dimensionStyle() const
{
  assertReadEnabled();
  return KaDbLeaderImpl::getImpl(this)->m_styleId;
}

void KaDbLeader::setDimensionStyle(const KaDbObjectId& styleId)
{
  assertWriteEnabled();
  KaDbLeaderImpl* p = KaDbLeaderImpl::getImpl(this);
  p->m_styleId = styleId;
  // Renewed with the id, or dimensionStyleName and the writers would be handed the old style's
  // name beside the new id.
  p->m_styleName = kaEntityDimStyleName(styleId, KaString());
}

KaString KaDbLeader::dimensionStyleName() const
{
  assertReadEnabled();
  const KaDbLeaderImpl* p = KaDbLeaderImpl::getImpl(this);
  return kaEntityDimStyleName(p->m_styleId, p->m_styleName);
}

KaResult KaDbLeader::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbLeaderImpl* p = KaDbLeaderImpl::getImpl(this);
  // Tried on copies first: a matrix that flattens either direction to zero length is refused
  // before the leader has changed.
  KaGeVector3d normal = p->m_normal, horizontal = p->m_horizontal;
  normal.transformBy(xform);
  horizontal.transformBy(xform);
  if (normal.isZeroLength() || horizontal.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  // The data kept per annotation scale has to move too, or copyFromContextData could later put the
  // path back where it was.
  KaDbEntityImpl::transformContextData(this, xform);
  for (KaGePoint3d& v : p->m_vertices)
    v.transformBy(xform);
  // The two directions are kept at unit length while the offsets keep their scaling: doubling
  // everything leaves a normal of (0, 0, 1) as it is but turns an offset of (3, 0, 0) into (6, 0,
  // 0).
  p->m_normal = normal.normal();
  p->m_horizontal = horizontal.normal();
  p->m_annoOffset.transformBy(xform);
  p->m_blockOffset.transformBy(xform);
  p->m_endProjected.transformBy(xform);
  return eOk;
}

// The box encloses the vertices alone; the arrowhead and the curve of a splined leader do not
// enter into it. Without vertices the caller's extents are left unchanged.
KaResult KaDbLeader::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const auto& v = KaDbLeaderImpl::getImpl(this)->m_vertices;
  if (v.empty())
    return eInvalidExtents;
  KaGeExtents3d box;
  for (const KaGePoint3d& point : v)
    box.addPoint(point);
  extents = box;
  return eOk;
}

// A second call keeps the class already made. rxUninitR12Form is its counterpart.
void KaDbLeader::rxInitR12Form()
{
  // Not an object class: the readers never take it for the POLYLINE class.
  if (!g_pR12Form)
    g_pR12Form = newKaRxClass(L"KaDbLeaderR12Form", KaRxObject::desc(), &refuseToMake, 0, 0, 0, L"POLYLINE");
}

void KaDbLeader::rxUninitR12Form()
{
  if (g_pR12Form)
    deleteKaRxClass(g_pR12Form);
  // Reset so that later saves stop choosing the polyline form and a new rxInitR12Form can make the
  // class again.
  g_pR12Form = nullptr;
}

// Decides the form of the coming save and notes it in the record for saveAsClass and
// dxfOutFields_R12. The leader itself is written in either form; what the base class returns is
// passed on.
KaSmartPtr<KaDbObject> KaDbLeader::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                    bool& exchangeXData)
{
  KaDbLeaderImpl* p = KaDbLeaderImpl::getImpl(this);
  // Needs R12 or older, the registered class and at least two vertices. A leader with one vertex
  // takes the general R12 route instead.
  const bool polyline = version <= KaDb::kDHL_R12 && g_pR12Form && p->m_vertices.size() >= 2;
  // Works both ways: a save to a newer version after one to R12 clears the flag again. When
  // nothing changes, the record is not touched.
  if (polyline != p->m_r12Polyline)
  {
    assertWriteEnabled(false, false);
    p->m_r12Polyline = polyline;
  }
  if (polyline)
    kaEntityWarn(this, L"LEADER",
                 KaString().format(L"written as a POLYLINE through its %d vertices, its arrowhead%ls left out, DXF ",
                                   static_cast<int>(p->m_vertices.size()),
                                   p->m_annotation.isNull() ? L"" : L" and annotation link") +
                     kaEntityDxfVersionName(version) + L" cannot hold it");
  return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
}

// The class is tested again because rxUninitR12Form may have deleted it since the flag was set;
// the caller's class is then returned.
KaRxClass* KaDbLeader::saveAsClass(KaRxClass* pClass) const
{
  return KaDbLeaderImpl::getImpl(this)->m_r12Polyline && g_pR12Form ? g_pR12Form : pClass;
}
