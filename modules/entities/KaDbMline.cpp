/*
 * Holds a multiline and files it as a DWG body, as DXF groups or, for R12, as a set of 3D
 * polylines. Each vertex has a position, a direction, a miter and, for each line of the style, a
 * list of parameters and one of fill parameters; m_lines sets how many pairs of lists are written.
 * DXF comes in group by group through dxfReadOwn, which keeps its place in the object between
 * calls. For R12, decomposeForSave has to run first, since the flag it sets steers both
 * saveAsClass and dxfOutFields_R12.
 */
#include "KaDbMline.h"
#include "KaDbMlineImpl.h"

#include "KaDbDictionary.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbMlineStyle.h"

namespace
{
// Declared ahead because the class description names them before their definitions, which come
// after it.
KaResult dwgInBody(KaDbMline* pMline, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDbMline* pMline, KaDbDwgFiler* pFiler);
void dxfOutBody(const KaDbMline* pMline, KaDbDxfFiler* pFiler);
constexpr int kMaxCount = 0xFFFF;
} // namespace

// DXF: style (name and reference), scale, justification, flags, counts, base point, normal, then each
// vertex with its lines' parameters (repeating groups: one body step). DWG: the body of its version.
template <>
struct KaDbClassDescription<KaDbMline>
{
  using Base = KaDbEntity;
  using Impl = KaDbMlineImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The null entry stands where a DXF reader would go: the groups are read by
  // KaDbMlineImpl::dxfReadOwn instead.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbMline"), kaCustom<KaDbMline>("body", dwgInBody, dwgOutBody, nullptr, dxfOutBody));
  static_assert(kadbDescriptionIsSound(kSteps));
};

// The filing macro that follows leaves out the R12 writer because dxfOutFields_R12 is written by
// hand at the end.
KA_ENTITY_DEFINE_MEMBERS(KaDbMline, 47, L"AcDbMline", L"MLINE")
KA_ENTITY_DEFINE_FILING_WITHOUT_R12_OUT(KaDbMline)

namespace
{
// Takes the name from the style object if it opens as a multiline style, else the name kept from
// DXF, else STANDARD. An erased style thus still answers with the kept name, if there is one.
KaString styleNameOf(const KaDbMlineImpl* p)
{
  if (!p->m_styleId.isNull() && !p->m_styleId.isErased())
  {
    KaDbMlineStylePtr pStyle = KaDbMlineStyle::cast(p->m_styleId.openObject(KaDb::kForRead).get());
    if (!pStyle.isNull())
      return pStyle->name();
  }
  return p->m_styleName.isEmpty() ? KaString(L"STANDARD") : p->m_styleName;
}

void dxfOutBody(const KaDbMline* pMline, KaDbDxfFiler* pFiler)
{
  // The order matters to dxfReadOwn: 72 empties the vertex list, so it has to precede the first
  // 11; each 11 begins a vertex that 12 and 13 complete; each 74 begins a line, to which the
  // following 41, 75 and 42 belong.
  const KaDbMlineImpl* p = KaDbMlineImpl::getImpl(pMline);
  pFiler->wrString(2, styleNameOf(p));
  pFiler->wrObjectId(340, p->m_styleId);
  pFiler->wrDouble(40, p->m_scale);
  pFiler->wrInt16(70, p->m_justification);
  pFiler->wrInt16(71, p->m_flags);
  pFiler->wrInt16(72, static_cast<KaInt16>(p->m_vertices.size()));
  pFiler->wrInt16(73, p->m_lines);
  pFiler->wrPoint3d(10, p->m_base);
  pFiler->wrVector3d(210, p->m_normal);
  for (const KaDbMline::Vertex& v : p->m_vertices)
  {
    pFiler->wrPoint3d(11, v.position);
    pFiler->wrVector3d(12, v.direction);
    pFiler->wrVector3d(13, v.miter);
    for (int line = 0; line < p->m_lines; ++line)
    {
      // A vertex with fewer lists than m_lines gets empty ones here, so the groups still agree
      // with the count in 73: with 3 lines and 2 lists, the third line writes 74 and 75 as 0.
      const std::vector<double> none;
      const auto& params = line < static_cast<int>(v.params.size()) ? v.params[line] : none;
      const auto& fill = line < static_cast<int>(v.fillParams.size()) ? v.fillParams[line] : none;
      pFiler->wrInt16(74, static_cast<KaInt16>(params.size()));
      for (double d : params)
        pFiler->wrDouble(41, d);
      pFiler->wrInt16(75, static_cast<KaInt16>(fill.size()));
      for (double d : fill)
        pFiler->wrDouble(42, d);
    }
  }
}

KaResult dwgInBody(KaDbMline* pMline, KaDbDwgFiler* pFiler)
{
  // Reads the fields in the order and widths dwgOutBody writes them. The body has no group codes
  // to find its place by, so a change in one function needs the same change in the other.
  KaDbMlineImpl* p = KaDbMlineImpl::getImpl(pMline);
  p->m_scale = pFiler->rdDouble();
  p->m_justification = pFiler->rdUInt8();
  p->m_base = pFiler->rdPoint3d();
  p->m_normal = kaEntityReadNormal(pFiler->rdVector3d(), p->m_id);
  // Open (1) or closed (3); the flags' cap bits are not in DWG files.
  const KaInt16 openClosed = pFiler->rdInt16();
  // Only the closed bit is replaced: 3 sets it, another value clears it, and the other bits
  // already in m_flags stay.
  p->m_flags = static_cast<KaInt16>((p->m_flags & ~(KaDbMline::kClosed)) | (openClosed == 3 ? KaDbMline::kClosed : 0));
  p->m_lines = pFiler->rdUInt8();
  const int count = pFiler->rdInt16();
  // Tested before the cast below, where a negative count would turn into an enormous size. A
  // negative list length ends the read with the same result.
  if (count < 0)
    return eMakeMeProxy;
  p->m_vertices.assign(static_cast<std::size_t>(count), {});
  const auto readList = [&](std::vector<double>& list) {
    const int n = pFiler->rdInt16();
    if (n < 0)
      return false;
    list.clear();
    for (int i = 0; i < n; ++i)
      list.push_back(pFiler->rdDouble());
    return true;
  };
  for (KaDbMline::Vertex& v : p->m_vertices)
  {
    v.position = pFiler->rdPoint3d();
    v.direction = pFiler->rdVector3d();
    v.miter = pFiler->rdVector3d();
    // Both outer lists get one slot a line first, so readList can fill them by index and their
    // sizes match m_lines, as audit expects.
    v.params.assign(p->m_lines, {});
    v.fillParams.assign(p->m_lines, {});
    for (int line = 0; line < p->m_lines; ++line)
      if (!readList(v.params[line]) || !readList(v.fillParams[line]))
        return eMakeMeProxy;
  }
  // The body holds no such bit, so it is derived from the count.
  if (count > 0)
    p->m_flags |= KaDbMline::kHasVertices;
  p->m_styleId = pFiler->rdHardPointerId();
  return eOk;
}

void dwgOutBody(const KaDbMline* pMline, KaDbDwgFiler* pFiler)
{
  const KaDbMlineImpl* p = KaDbMlineImpl::getImpl(pMline);
  pFiler->wrDouble(p->m_scale);
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_justification));
  pFiler->wrPoint3d(p->m_base);
  pFiler->wrVector3d(p->m_normal);
  pFiler->wrInt16((p->m_flags & KaDbMline::kClosed) ? 3 : 1);
  pFiler->wrUInt8(static_cast<KaUInt8>(p->m_lines));
  pFiler->wrInt16(static_cast<KaInt16>(p->m_vertices.size()));
  for (const KaDbMline::Vertex& v : p->m_vertices)
  {
    pFiler->wrPoint3d(v.position);
    pFiler->wrVector3d(v.direction);
    pFiler->wrVector3d(v.miter);
    // Writes exactly m_lines pairs of lists whatever the vertex holds, because dwgInBody reads by
    // that count. Missing lists go out as a zero length; lists beyond m_lines are not written.
    for (int line = 0; line < p->m_lines; ++line)
    {
      const std::vector<double> none;
      const auto& params = line < static_cast<int>(v.params.size()) ? v.params[line] : none;
      const auto& fill = line < static_cast<int>(v.fillParams.size()) ? v.fillParams[line] : none;
      pFiler->wrInt16(static_cast<KaInt16>(params.size()));
      for (double d : params)
        pFiler->wrDouble(d);
      pFiler->wrInt16(static_cast<KaInt16>(fill.size()));
      for (double d : fill)
        pFiler->wrDouble(d);
    }
  }
  pFiler->wrHardPointerId(p->m_styleId);
}
} // namespace

bool KaDbMlineImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // The vertex begun by the latest group 11, or null before the first. The groups that belong to a
  // vertex test it, so one that comes too early changes nothing.
  KaDbMline::Vertex* pVertex = m_vertices.empty() ? nullptr : &m_vertices.back();
  switch (groupCode)
  {
  case 2:
    m_styleName = pFiler->rdString();
    return true;
  case 340:
    m_styleId = pFiler->rdObjectId();
    return true;
  case 40:
    m_scale = pFiler->rdDouble();
    return true;
  case 70:
    m_justification = pFiler->rdInt16();
    return true;
  case 71:
    m_flags = pFiler->rdInt16();
    return true;
  case 72:
    // The value is read but not kept, as the vertices are counted by their 11 groups. Clearing the
    // list lets an object that already has vertices be read anew.
    pFiler->rdInt16();
    m_vertices.clear();
    return true;
  case 73:
    // A count out of range goes to the nearer end, as in setNumLines: 20 becomes 16 and -1 becomes
    // 0.
    m_lines = static_cast<KaInt16>(std::clamp<int>(pFiler->rdInt16(), 0, 16));
    return true;
  case 10:
    pFiler->rdPoint3d(m_base);
    return true;
  case 11:
  {
    KaDbMline::Vertex v;
    pFiler->rdPoint3d(v.position);
    m_vertices.push_back(v);
    // -1 says that no line of this vertex has begun; the first 74 makes it 0.
    m_readLine = -1;
    return true;
  }
  case 12:
  case 13:
    if (pVertex)
      pFiler->rdVector3d(groupCode == 12 ? pVertex->direction : pVertex->miter);
    return true;
  case 74:
  case 75:
    pFiler->rdInt16();
    if (pVertex)
    {
      if (groupCode == 74)
      {
        // Both lists grow together, so m_readLine is a valid index into either one, even for a
        // line that has no 42 groups.
        ++m_readLine;
        pVertex->params.resize(static_cast<std::size_t>(m_readLine + 1));
        pVertex->fillParams.resize(static_cast<std::size_t>(m_readLine + 1));
      }
      m_readFill = groupCode == 75;
    }
    return true;
  case 41:
  case 42:
    if (pVertex && m_readLine >= 0)
      (groupCode == 41 ? pVertex->params : pVertex->fillParams)[m_readLine].push_back(pFiler->rdDouble());
    return true;
  default:
    return kaEntityReadNormalGroup(this, pFiler, groupCode);
  }
}

void KaDbMlineImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* name = L"MLINE";
  kaEntityAuditPlanar(this, pAudit, name);
  // The base point is audited before the vertices because their check is given it as an argument.
  kaEntityAuditPoint(pAudit, m_id, name, L"base point", m_base, KaGePoint3d::kOrigin);
  kaEntityAuditReal(pAudit, m_id, name, L"scale", m_scale, -1e300, 1e300, 1.0);
  for (KaDbMline::Vertex& v : m_vertices)
    kaEntityAuditPoint(pAudit, m_id, name, L"vertex", v.position, m_base);
  if (m_justification < 0 || m_justification > 2)
  {
    // The finding is reported in either case; the value changes only when the audit is to fix
    // errors.
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"justification %d", m_justification),
                         KaString(L"not in [0, 2]"), KaString(L"set to 0"));
    if (pAudit->fixErrors())
      m_justification = 0;
  }
  // Every vertex carries as many lines as the style has.
  bool ragged = false;
  // Gathers one answer over all the vertices, so a multiline gets a single finding however many of
  // them differ.
  for (const KaDbMline::Vertex& v : m_vertices)
    ragged = ragged || static_cast<int>(v.params.size()) != m_lines || static_cast<int>(v.fillParams.size()) != m_lines;
  if (ragged)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"%d lines", m_lines),
                         KaString(L"not the count of every vertex's line parameters"),
                         KaString(L"each vertex given that many, missing ones empty"));
    if (pAudit->fixErrors())
      for (KaDbMline::Vertex& v : m_vertices)
      {
        // Resizing works both ways: with m_lines 3, a vertex with one list gains two empty ones
        // and a vertex with five loses its last two.
        v.params.resize(static_cast<std::size_t>(m_lines));
        v.fillParams.resize(static_cast<std::size_t>(m_lines));
      }
  }
}

KaDbMline::KaDbMline() : KaDbEntity(new KaDbMlineImpl)
{
  kadbDescribedDefaults<KaDbMline>(*KaDbMlineImpl::getImpl(this));
}

KaDbObjectId KaDbMline::style() const
{
  assertReadEnabled();
  return KaDbMlineImpl::getImpl(this)->m_styleId;
}

// Drops the name kept from DXF, or styleNameOf could fall back to the former style's. The line
// count follows the new style's elements; if the id is null or opens no multiline style, it is
// stored all the same and the count stays. The vertices' lists are not resized, so they can differ
// from m_lines until audit evens them out.
void KaDbMline::setStyle(const KaDbObjectId& styleId)
{
  assertWriteEnabled();
  KaDbMlineImpl* p = KaDbMlineImpl::getImpl(this);
  p->m_styleId = styleId;
  p->m_styleName = KaString();
  if (KaDbMlineStylePtr pStyle = KaDbMlineStyle::cast(styleId.isNull() ? nullptr : styleId.openObject(KaDb::kForRead).get());
      !pStyle.isNull())
    p->m_lines = static_cast<KaInt16>(pStyle->numElements());
}

KaString KaDbMline::styleName() const
{
  assertReadEnabled();
  return styleNameOf(KaDbMlineImpl::getImpl(this));
}

double KaDbMline::scale() const
{
  assertReadEnabled();
  return KaDbMlineImpl::getImpl(this)->m_scale;
}

KaResult KaDbMline::setScale(double scale)
{
  // Tested before the write check, so a refused value leaves the object untouched. Zero and
  // negative scales are accepted.
  if (!std::isfinite(scale))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMlineImpl::getImpl(this)->m_scale = scale;
  return eOk;
}

KaDbMline::Justification KaDbMline::justification() const
{
  assertReadEnabled();
  return static_cast<Justification>(KaDbMlineImpl::getImpl(this)->m_justification);
}

KaResult KaDbMline::setJustification(Justification justification)
{
  // An enum can carry a number outside its named values through a cast, hence the range test.
  if (justification < kTop || justification > kBottom)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMlineImpl::getImpl(this)->m_justification = static_cast<KaInt16>(justification);
  return eOk;
}

int KaDbMline::flags() const
{
  assertReadEnabled();
  return KaDbMlineImpl::getImpl(this)->m_flags;
}

// Replaces all the bits at once. To change one, pass flags() with that bit altered, or kClosed and
// kHasVertices are lost with the rest.
void KaDbMline::setFlags(int flags)
{
  assertWriteEnabled();
  KaDbMlineImpl::getImpl(this)->m_flags = static_cast<KaInt16>(flags);
}

bool KaDbMline::closedMline() const
{
  // The check for read access is made inside flags().
  return (flags() & kClosed) != 0;
}

KaGePoint3d KaDbMline::basePoint() const
{
  assertReadEnabled();
  return KaDbMlineImpl::getImpl(this)->m_base;
}

KaGeVector3d KaDbMline::normal() const
{
  assertReadEnabled();
  return KaDbMlineImpl::getImpl(this)->m_normal;
}

KaResult KaDbMline::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetNormal(this, KaDbMlineImpl::getImpl(this)->m_normal, normal);
}

int KaDbMline::numLines() const
{
  assertReadEnabled();
  return KaDbMlineImpl::getImpl(this)->m_lines;
}

// Clamps without reporting it, so 20 is stored as 16, and leaves the vertices' lists at their old
// size.
void KaDbMline::setNumLines(int lines)
{
  assertWriteEnabled();
  KaDbMlineImpl::getImpl(this)->m_lines = static_cast<KaInt16>(std::clamp(lines, 0, 16));
}

int KaDbMline::numVertices() const
{
  assertReadEnabled();
  return static_cast<int>(KaDbMlineImpl::getImpl(this)->m_vertices.size());
}

// Returns a copy, so changes to it do not reach the multiline; an index out of range throws.
KaDbMline::Vertex KaDbMline::vertexAt(int index) const
{
  assertReadEnabled();
  const auto& v = KaDbMlineImpl::getImpl(this)->m_vertices;
  if (index < 0 || index >= static_cast<int>(v.size()))
    throw KaError(eInvalidIndex);
  return v[index];
}

void KaDbMline::appendVertex(const Vertex& vertex)
{
  assertWriteEnabled();
  KaDbMlineImpl* p = KaDbMlineImpl::getImpl(this);
  // The first vertex also sets the base point; later ones leave it alone.
  if (p->m_vertices.empty())
    p->m_base = vertex.position;
  p->m_vertices.push_back(vertex);
  p->m_flags |= kHasVertices;
}

KaResult KaDbMline::subTransformBy(const KaGeMatrix3d& xform)
{
  // A matrix that kaEntityUniformScale refuses is turned down before anything changes. One factor
  // must serve every parameter, because the lists hold plain lengths without a direction of their
  // own.
  double scale = 0.0;
  if (!kaEntityUniformScale(xform, scale))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMlineImpl* p = KaDbMlineImpl::getImpl(this);
  p->m_base.transformBy(xform);
  p->m_normal.transformBy(xform);
  p->m_normal.normalize();
  for (Vertex& v : p->m_vertices)
  {
    v.position.transformBy(xform);
    v.direction.transformBy(xform);
    v.miter.transformBy(xform);
    v.direction.normalize();
    v.miter.normalize();
    // Parameters are lengths along the miter and the segment.
    for (auto& list : v.params)
      for (double& d : list)
        d *= scale;
    for (auto& list : v.fillParams)
      for (double& d : list)
        d *= scale;
  }
  p->m_scale *= scale;
  return eOk;
}

KaResult KaDbMline::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbMlineImpl* p = KaDbMlineImpl::getImpl(this);
  // Without vertices there is no box, and the caller's extents are left as they were.
  if (p->m_vertices.empty())
    return eInvalidExtents;
  // Each line's point at a vertex lies along the miter by the line's first parameter.
  KaGeExtents3d box;
  for (const Vertex& v : p->m_vertices)
  {
    box.addPoint(v.position);
    // With a vertex at the origin, a miter of (0,1,0) and a first parameter of 2, the box also
    // takes in (0,2,0). An empty list adds nothing beyond the vertex itself.
    for (const auto& list : v.params)
      if (!list.empty())
        box.addPoint(v.position + v.miter * list.front());
  }
  extents = box;
  return eOk;
}

namespace
{
// The class R12 saves are filed under. It is null before rxInitR12Form and after rxUninitR12Form,
// so its users test it first.
KaRxClass* g_pR12Form = nullptr;

// Given to the R12 class as its maker. That class lends its DXF name for writing, and asking it
// for an object throws.
KaRxObjectPtr refuseToMake()
{
  throw KaError(eNotImplementedYet, KaString(L"POLYLINE entities through the multiline's R12 form (it only writes them)"));
}

// The point of a line of the style at a vertex: along the miter by the line's first parameter.
KaGePoint3d pointOf(const KaDbMline::Vertex& v, int line)
{
  // A missing or empty list counts as 0, which puts the line's point on the vertex itself.
  const double along = line < static_cast<int>(v.params.size()) && !v.params[line].empty() ? v.params[line].front() : 0.0;
  return v.position + v.miter * along;
}
} // namespace

void KaDbMline::rxInitR12Form()
{
  // Not an object class: the readers never take it for the POLYLINE class.
  if (!g_pR12Form)
    g_pR12Form = newKaRxClass(L"KaDbMlineR12Form", KaRxObject::desc(), &refuseToMake, 0, 0, 0, L"POLYLINE");
}

void KaDbMline::rxUninitR12Form()
{
  if (g_pR12Form)
    deleteKaRxClass(g_pR12Form);
  // Back to null, so that a later rxInitR12Form makes the class anew and no save uses the deleted
  // one.
  g_pR12Form = nullptr;
}

KaSmartPtr<KaDbObject> KaDbMline::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                   bool& exchangeXData)
{
  KaDbMlineImpl* p = KaDbMlineImpl::getImpl(this);
  // Polylines are chosen when the target is R12 or older, the substitute class exists, and there
  // are at least two vertices and one line. Otherwise the multiline keeps its usual class and
  // dxfOutFields_R12 hands it to kaEntityDxfOutR12.
  const bool polylines = version <= KaDb::kDHL_R12 && g_pR12Form && p->m_vertices.size() >= 2 && p->m_lines > 0;
  // Write access is asked for only when the answer changes. It has to be able to change back:
  // after an R12 save, a save to a newer version must clear the flag, or saveAsClass would still
  // answer with the R12 class.
  if (polylines != p->m_r12Polylines)
  {
    assertWriteEnabled(false, false);
    p->m_r12Polylines = polylines;
  }
  if (polylines)
    kaEntityWarn(this, L"MLINE",
                 KaString().format(L"written as %d POLYLINE entities, one a line of its style, its fill and caps left "
                                   L"out, DXF ",
                                   static_cast<int>(p->m_lines)) +
                     kaEntityDxfVersionName(version) + L" cannot hold it");
  return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
}

KaRxClass* KaDbMline::saveAsClass(KaRxClass* pClass) const
{
  // The class is tested again along with the flag, since the flag stays set if rxUninitR12Form
  // runs in between.
  return KaDbMlineImpl::getImpl(this)->m_r12Polylines && g_pR12Form ? g_pR12Form : pClass;
}

// One 3D polyline a line of the style; the first carries the multiline's handle, the others none.
void KaDbMline::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  const KaDbMlineImpl* p = KaDbMlineImpl::getImpl(this);
  if (!p->m_r12Polylines)
  {
    kaEntityDxfOutR12(this, pFiler);
    return;
  }
  auto* pEntity = const_cast<KaDbMlineImpl*>(p);
  const KaString layer = pEntity->layerName();
  const bool closed = (p->m_flags & kClosed) != 0;
  // Each line becomes a POLYLINE, its vertices and a SEQEND: 3 lines over 4 vertices give 3
  // polylines with 12 VERTEX entities in all.
  for (int line = 0; line < p->m_lines; ++line)
  {
    if (line == 0)
      KaDbEntity::dxfOutFields_R12(pFiler);
    else
    {
      pFiler->wrString(0, KaString(L"POLYLINE"));
      pFiler->wrName(8, layer);
      if (p->m_color.colorMethod() != KaCmEntityColor::kByLayer)
        pFiler->wrInt16(62, static_cast<KaInt16>(colorIndex()));
    }
    // In DXF, 66 announces that vertices follow, up to SEQEND. In group 70, 8 marks a 3D polyline
    // and 1 a closed one, hence 9 for both; the 32 on each vertex marks it as belonging to a 3D
    // polyline.
    pFiler->wrInt16(66, 1);
    pFiler->wrPoint3d(10, KaGePoint3d());
    pFiler->wrInt16(70, static_cast<KaInt16>(closed ? 9 : 8));
    for (const Vertex& v : p->m_vertices)
    {
      pFiler->wrString(0, KaString(L"VERTEX"));
      pFiler->wrName(8, layer);
      pFiler->wrPoint3d(10, pointOf(v, line));
      pFiler->wrInt16(70, 32);
    }
    pFiler->wrString(0, KaString(L"SEQEND"));
    pFiler->wrName(8, layer);
  }
}
