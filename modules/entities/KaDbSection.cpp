/*
 * Keeps a section object: a line of vertices with an optional back line, a vertical direction with
 * heights above and below, and the look of its indicator. DWG goes through one pair of body
 * functions, while DXF combines described fields with custom writers and dxfReadOwn() for the
 * groups that are not a plain field. The setters that return a result check their input before
 * assertWriteEnabled(), so a refused value changes nothing. Values read from a file skip those
 * checks, and audit() covers them later.
 */
#include "KaDbSection.h"
#include "KaDbSectionImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityGeometry.h"
#include "KaDbEntityMembers.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

#include <cmath>

namespace
{
// DWG: the fields of DXF in its order; a file holds the colour in its own form, the copy filers whole.
KaResult dwgInBody(KaDbSection* pSection, KaDbDwgFiler* pFiler)
{
  const bool file = pFiler->filerType() == KaDb::kFileFiler;
  KaDbSectionImpl* p = KaDbSectionImpl::getImpl(pSection);
  p->m_state = pFiler->rdInt32();
  p->m_flags = pFiler->rdInt32();
  p->m_name = pFiler->rdString();
  p->m_verticalDir = pFiler->rdVector3d();
  p->m_topHeight = pFiler->rdDouble();
  p->m_bottomHeight = pFiler->rdDouble();
  p->m_transparency = pFiler->rdInt16();
  if (file)
    p->m_color.dwgIn(pFiler);
  else
    p->m_color.dwgInAsTrueColor(pFiler);
  // Both lists have the same form, a count and then the points, with the front line first. A
  // negative count ends the read before that list is cleared, but the fields read earlier keep
  // their new values.
  for (std::vector<KaGePoint3d>* pList : {&p->m_vertices, &p->m_backVertices})
  {
    const KaInt32 n = pFiler->rdInt32();
    // The result depends on the filer: a file read reports invalid input, other filers get
    // eMakeMeProxy.
    if (n < 0)
      return file ? eInvalidInput : eMakeMeProxy;
    pList->clear();
    for (KaInt32 i = 0; i < n; ++i)
      pList->push_back(pFiler->rdPoint3d());
  }
  p->m_settingsId = pFiler->rdHardOwnershipId();
  return eOk;
}

// Keeps the order of dwgInBody() and chooses the colour form by the same filer test; if the two
// differed, the reader would take the bytes after the colour for the wrong fields.
void dwgOutBody(const KaDbSection* pSection, KaDbDwgFiler* pFiler)
{
  const KaDbSectionImpl* p = KaDbSectionImpl::getImpl(pSection);
  pFiler->wrInt32(p->m_state);
  pFiler->wrInt32(p->m_flags);
  pFiler->wrString(p->m_name);
  pFiler->wrVector3d(p->m_verticalDir);
  pFiler->wrDouble(p->m_topHeight);
  pFiler->wrDouble(p->m_bottomHeight);
  pFiler->wrInt16(p->m_transparency);
  if (pFiler->filerType() == KaDb::kFileFiler)
    p->m_color.dwgOut(pFiler);
  else
    p->m_color.dwgOutAsTrueColor(pFiler);
  for (const std::vector<KaGePoint3d>* pList : {&p->m_vertices, &p->m_backVertices})
  {
    pFiler->wrInt32(static_cast<KaInt32>(pList->size()));
    for (const KaGePoint3d& point : *pList)
      pFiler->wrPoint3d(point);
  }
  pFiler->wrHardOwnershipId(p->m_settingsId);
}

void dxfOutDirection(const KaDbSection* pSection, KaDbDxfFiler* pFiler)
{
  pFiler->wrVector3d(10, KaDbSectionImpl::getImpl(pSection)->m_verticalDir);
}

// The index is written in any case and the 24-bit value just for a true colour. The top byte,
// which holds the colour method, is masked off: red 255, green 128, blue 0 goes out as 0xFF8000,
// or 16744448.
void dxfOutColor(const KaDbSection* pSection, KaDbDxfFiler* pFiler)
{
  const KaCmColor& color = KaDbSectionImpl::getImpl(pSection)->m_color;
  pFiler->wrInt16(63, static_cast<KaInt16>(color.colorIndex()));
  if (color.isByColor())
    pFiler->wrInt32(411, static_cast<KaInt32>(color.color() & 0x00FFFFFF));
}

// Each count goes before its points, because dxfReadOwn() empties the list when it meets the
// count.
void dxfOutVertices(const KaDbSection* pSection, KaDbDxfFiler* pFiler)
{
  const KaDbSectionImpl* p = KaDbSectionImpl::getImpl(pSection);
  pFiler->wrInt32(92, static_cast<KaInt32>(p->m_vertices.size()));
  for (const KaGePoint3d& point : p->m_vertices)
    pFiler->wrPoint3d(11, point);
  pFiler->wrInt32(93, static_cast<KaInt32>(p->m_backVertices.size()));
  for (const KaGePoint3d& point : p->m_backVertices)
    pFiler->wrPoint3d(12, point);
}

bool finite(const KaGePoint3d& p)
{
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

// DXF: state (90), flags (91), name (1), vertical direction (10), top and bottom heights (40, 41),
// indicator transparency (70) and colour (63, 411), the vertices (92 count, 11 each), the back line (93
// count, 12 each), the settings (360). DWG holds the same in that order.
template <>
struct KaDbClassDescription<KaDbSection>
{
  using Base = KaDbEntity;
  using Impl = KaDbSectionImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The "body" step does the whole DWG form, so the fields are marked kNone for DWG and would
  // otherwise be filed twice. The custom steps without DWG functions just place their DXF output
  // between the fields, which keeps the groups in file order.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbSection"), kaCustom<KaDbSection>("body", dwgInBody, dwgOutBody, nullptr, nullptr),
                 kaField<&Impl::m_state, 90, KaDbDwgOp::kNone>("state", 1),
                 kaField<&Impl::m_flags, 91, KaDbDwgOp::kNone>("flags", 0),
                 kaField<&Impl::m_name, 1, KaDbDwgOp::kNone>("name"),
                 kaCustom<KaDbSection>("vertical direction", nullptr, nullptr, nullptr, dxfOutDirection),
                 kaField<&Impl::m_topHeight, 40, KaDbDwgOp::kNone>("top height", 0.0),
                 kaField<&Impl::m_bottomHeight, 41, KaDbDwgOp::kNone>("bottom height", 0.0),
                 kaField<&Impl::m_transparency, 70, KaDbDwgOp::kNone>("indicator transparency", 70),
                 kaCustom<KaDbSection>("indicator colour", nullptr, nullptr, nullptr, dxfOutColor),
                 kaCustom<KaDbSection>("vertices", nullptr, nullptr, nullptr, dxfOutVertices),
                 kaField<&Impl::m_settingsId, 360, KaDbDwgOp::kNone>("settings"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbSection, KaDbEntity, L"AcDbSection", L"SECTIONOBJECT", KaDb::kDHL_2007, 0, 1025,
                                   L"ObjectDBX Classes", 0)

KaDbSection::KaDbSection() : KaDbEntity(new KaDbSectionImpl)
{
}

// Getters return by value: changing the vertex list a caller receives does not change the section,
// and each call copies the whole list.
#define KA_SECTION_GETTER(Type, Name, Member) \
  Type KaDbSection::Name() const              \
  {                                           \
    assertReadEnabled();                      \
    return KaDbSectionImpl::getImpl(this)->Member; \
  }
KA_SECTION_GETTER(KaString, name, m_name)
KA_SECTION_GETTER(KaInt32, state, m_state)
KA_SECTION_GETTER(KaInt32, flags, m_flags)
KA_SECTION_GETTER(KaGeVector3d, verticalDirection, m_verticalDir)
KA_SECTION_GETTER(double, topHeight, m_topHeight)
KA_SECTION_GETTER(double, bottomHeight, m_bottomHeight)
KA_SECTION_GETTER(KaInt16, indicatorTransparency, m_transparency)
KA_SECTION_GETTER(KaCmColor, indicatorFillColor, m_color)
KA_SECTION_GETTER(std::vector<KaGePoint3d>, vertices, m_vertices)
KA_SECTION_GETTER(std::vector<KaGePoint3d>, backLineVertices, m_backVertices)
KA_SECTION_GETTER(KaDbObjectId, settingsId, m_settingsId)
#undef KA_SECTION_GETTER

void KaDbSection::setName(const KaString& name)
{
  assertWriteEnabled();
  KaDbSectionImpl::getImpl(this)->m_name = name;
}

void KaDbSection::setState(KaInt32 state)
{
  assertWriteEnabled();
  KaDbSectionImpl::getImpl(this)->m_state = state;
}

void KaDbSection::setFlags(KaInt32 flags)
{
  assertWriteEnabled();
  KaDbSectionImpl::getImpl(this)->m_flags = flags;
}

// Stores a unit vector, so that heights are true distances along it: (0, 0, 5) is kept as (0, 0,
// 1). One test of the length is enough, since a component that is infinite or not a number makes
// the length not finite as well.
KaResult KaDbSection::setVerticalDirection(const KaGeVector3d& direction)
{
  const double length = direction.length();
  if (!std::isfinite(length) || length == 0.0)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSectionImpl::getImpl(this)->m_verticalDir = direction / length;
  return eOk;
}

// Both heights are distances from the vertices, the bottom one measured against the vertical
// direction, so a depth of 2 below is passed as 2 and not as -2. The finite test is needed because
// a comparison with NaN is false and would let it pass.
KaResult KaDbSection::setHeights(double top, double bottom)
{
  if (!std::isfinite(top) || !std::isfinite(bottom) || top < 0.0 || bottom < 0.0)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSectionImpl* p = KaDbSectionImpl::getImpl(this);
  p->m_topHeight = top;
  p->m_bottomHeight = bottom;
  return eOk;
}

KaResult KaDbSection::setIndicatorTransparency(KaInt16 percent)
{
  if (percent < 0 || percent > 100)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSectionImpl::getImpl(this)->m_transparency = percent;
  return eOk;
}

void KaDbSection::setIndicatorFillColor(const KaCmColor& color)
{
  assertWriteEnabled();
  KaDbSectionImpl::getImpl(this)->m_color = color;
}

// A section line needs two points at least. All points are checked before the list is replaced, so
// one bad point leaves the old line whole.
KaResult KaDbSection::setVertices(const std::vector<KaGePoint3d>& points)
{
  if (points.size() < 2)
    return eInvalidInput;
  for (const KaGePoint3d& point : points)
    if (!finite(point))
      return eInvalidInput;
  assertWriteEnabled();
  KaDbSectionImpl::getImpl(this)->m_vertices = points;
  return eOk;
}

// Unlike the section line, the back line may be empty; an empty list removes it.
KaResult KaDbSection::setBackLineVertices(const std::vector<KaGePoint3d>& points)
{
  for (const KaGePoint3d& point : points)
    if (!finite(point))
      return eInvalidInput;
  assertWriteEnabled();
  KaDbSectionImpl::getImpl(this)->m_backVertices = points;
  return eOk;
}

// Stores the id alone; the settings object it refers to is not opened or changed here. The filers
// write this id as a hard ownership reference.
void KaDbSection::setSettingsId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  KaDbSectionImpl::getImpl(this)->m_settingsId = id;
}

KaResult KaDbSection::subTransformBy(const KaGeMatrix3d& xform)
{
  // Heights scale with the plane: only a uniform scaling keeps their meaning.
  double scale = 1.0;
  // Comes before the write check, so a refused matrix leaves the section as it was.
  if (!kaEntityUniformScale(xform, scale))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbSectionImpl* p = KaDbSectionImpl::getImpl(this);
  for (std::vector<KaGePoint3d>* pList : {&p->m_vertices, &p->m_backVertices})
    for (KaGePoint3d& point : *pList)
      point.transformBy(xform);
  KaGeVector3d dir = p->m_verticalDir;
  dir.transformBy(xform);
  // The direction is brought back to unit length because the heights carry the scale. With a
  // scaling by 2, (0, 0, 1) becomes (0, 0, 2) and returns to (0, 0, 1), while a top height of 3
  // becomes 6; without the division the scale would count twice.
  if (dir.length() > 0.0)
    p->m_verticalDir = dir / dir.length();
  p->m_topHeight *= scale;
  p->m_bottomHeight *= scale;
  return eOk;
}

// Encloses each vertex of both lines moved up by the top height and down by the bottom height. A
// vertex at the origin with direction (0, 0, 1), top 3 and bottom 1 gives z from -1 to 3. Without
// section vertices there are no extents, even if a back line exists, and the caller's box is left
// untouched.
KaResult KaDbSection::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbSectionImpl* p = KaDbSectionImpl::getImpl(this);
  if (p->m_vertices.empty())
    return eInvalidExtents;
  KaGeExtents3d box;
  for (const std::vector<KaGePoint3d>* pList : {&p->m_vertices, &p->m_backVertices})
    for (const KaGePoint3d& point : *pList)
    {
      box.addPoint(point + p->m_verticalDir * p->m_topHeight);
      box.addPoint(point - p->m_verticalDir * p->m_bottomHeight);
    }
  extents = box;
  return eOk;
}

// Takes the groups that the described fields do not cover and returns false for the others, such
// as 90 or 40, so that the caller can handle them.
bool KaDbSectionImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 10:
    pFiler->rdVector3d(m_verticalDir);
    return true;
  case 63:
    m_color.setColorIndex(static_cast<KaUInt16>(pFiler->rdInt16()));
    return true;
  case 411:
  case 421:
    // Puts back the method byte that dxfOutColor() masked off. As 63 is written before 411, the
    // true colour arrives later and replaces the index.
    m_color.setColor((static_cast<KaUInt32>(pFiler->rdInt32()) & 0x00FFFFFF) | (KaUInt32(KaCmEntityColor::kByColor) << 24));
    return true;
  case 92:
    // The count is read to consume the group but not used: the list grows with each point that
    // follows. Clearing here keeps a second read from adding to the points of the first.
    m_vertices.clear();
    pFiler->rdInt32();
    return true;
  case 93:
    m_backVertices.clear();
    pFiler->rdInt32();
    return true;
  case 11:
  case 12:
  {
    KaGePoint3d point;
    pFiler->rdPoint3d(point);
    (groupCode == 11 ? m_vertices : m_backVertices).push_back(point);
    return true;
  }
  default:
    return false;
  }
}

// Checks the record after the base class has checked its own part. Findings on the direction and
// the transparency are reported in any case, but the values change just when fixErrors() is set.
void KaDbSectionImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* name = L"SECTIONOBJECT";
  kaEntityAuditReal(pAudit, m_id, name, L"top height", m_topHeight, 0.0, 1e300, 0.0);
  kaEntityAuditReal(pAudit, m_id, name, L"bottom height", m_bottomHeight, 0.0, 1e300, 0.0);
  for (std::vector<KaGePoint3d>* pList : {&m_vertices, &m_backVertices})
    for (KaGePoint3d& point : *pList)
      kaEntityAuditPoint(pAudit, m_id, name, pList == &m_vertices ? L"vertex" : L"back line vertex", point,
                         KaGePoint3d::kOrigin);
  // The same test as in setVerticalDirection(), needed here because a DXF or DWG read stores the
  // direction as it comes.
  const double length = m_verticalDir.length();
  if (!std::isfinite(length) || length == 0.0)
  {
    kaEntityAuditFinding(pAudit, m_id, name, L"vertical direction " + kaEntityText(KaGePoint3d::kOrigin + m_verticalDir),
                         KaString(L"zero or not finite"), KaString(L"set to 0,0,1"));
    if (pAudit->fixErrors())
      m_verticalDir = KaGeVector3d(0.0, 0.0, 1.0);
  }
  // The limits are those of setIndicatorTransparency(), and the replacement 70 is the value given
  // for this field in the class description.
  if (m_transparency < 0 || m_transparency > 100)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"indicator transparency %d", int(m_transparency)),
                         KaString(L"not in [0, 100]"), KaString(L"set to 70"));
    if (pAudit->fixErrors())
      m_transparency = 70;
  }
}

KA_ENTITY_DEFINE_FILING(KaDbSection)
