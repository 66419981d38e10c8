/*
 * Implements the lightweight polyline: its DWG, DXF and R12 forms, the compact store of its
 * vertices, and its audit, editing, transform and explode. KaDbPolyline checks access and indices
 * and works on KaDbPolylineImpl, whose Vertices keeps the points in one heap block together with
 * just those optional parts (bulges, widths, identifiers, read marks) that were needed. Elevation,
 * thickness, normal and constant width are held apart as plane values. A DXF read must end with
 * finishDxfRead(), which settles the widths. An R12 save links decomposeForSave(), saveAsClass()
 * and dxfOutFields_R12() through m_r12Polyline.
 */
#include "KaDbPolyline.h"
#include "KaDbExplodeGeometry.h"
#include "KaDbPolylineImpl.h"

#include "KaDb2dPolyline.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbPolylineGeometry.h"
#include "KaDwgReadVia.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
KaResult dwgInBody(KaDbPolyline* pObject, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDbPolyline* pObject, KaDbDwgFiler* pFiler);
void dxfOutBody(const KaDbPolyline* pObject, KaDbDxfFiler* pFiler);

// DWG flag bits of the body.
enum : KaInt16
{
  kDwgNormal = 1,
  kDwgThickness = 2,
  kDwgConstWidth = 4,
  kDwgElevation = 8,
  kDwgBulges = 16,
  kDwgWidths = 32,
  // This bit and kDwgClosed are complete in themselves; the other bits announce a value or a count
  // that follows the flag word.
  kDwgPlinegen = 256,
  kDwgClosed = 512,
  kDwgIds = 1024,
};
} // namespace

// DXF: count, flags, constant width, elevation, thickness, then per vertex its point, identifier (from
// 2010), widths (unless one width holds for all) and bulge; the normal. DWG: a flag word saying which
// values follow, then the counts and arrays (from 2000 each point after the first relative to the one
// before it).
template <>
struct KaDbClassDescription<KaDbPolyline>
{
  using Base = KaDbEntity;
  using Impl = KaDbPolylineImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The body is one custom step because the flag word decides which values follow, which a fixed
  // list of fields cannot express. The normal's own step serves DXF output alone: in DWG the body
  // files it, and in DXF dxfReadOwn() reads it.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbPolyline"), kaCustom<KaDbPolyline>("body", dwgInBody, dwgOutBody, nullptr, dxfOutBody),
                 kaCustom<KaDbPolyline>("normal", nullptr, nullptr, nullptr, kaEntityDxfOutNormal<KaDbPolyline>));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbPolyline, 77, L"AcDbPolyline", L"LWPOLYLINE")

KaDbPolylineImpl* KaDbPolylineImpl::getImpl(const KaDbPolyline* pObject)
{
  return static_cast<KaDbPolylineImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbPolylineImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbPolyline>(this, pFiler, groupCode, pData);
}

KaResult KaDbPolyline::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kaEntityDescribedDwgIn(this, pFiler);
}

void KaDbPolyline::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbPolyline::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  // Each group 10 appends a vertex, so reading into an object that already has vertices would add
  // to them without this.
  p->m_vertices.clear();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // Runs after a failed read too, so that the read marks do not stay behind in the block.
  p->finishDxfRead();
  return res;
}

void KaDbPolyline::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbPolyline::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  // As in dxfInFields(): start from no vertices, and settle the widths at the end whatever the
  // result.
  p->m_vertices.clear();
  const KaResult res = kaEntityDxfInR12(this, pFiler);
  p->finishDxfRead();
  return res;
}

// R12 form: the POLYLINE's groups after its common ones, then a VERTEX per vertex and the SEQEND, in
// the plane of the normal at the elevation.
void KaDbPolyline::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  KaDbEntity::dxfOutFields_R12(pFiler);
  if (pFiler->filerType() == KaDb::kFileFiler)
    kaEntityWarnCommonR12(this, p, pFiler->dwgVersion());
  pFiler->wrInt16(66, 1);
  // The point carries the elevation in z; x and y are 0, as the vertices have their own.
  pFiler->wrPoint3d(10, KaGePoint3d(0.0, 0.0, p->planeElevation()));
  if (p->planeThickness() != 0.0)
    pFiler->wrDouble(39, p->planeThickness());
  // dxfReadOwn() stores group 70 whole, so the mask keeps any other bits out of the POLYLINE's
  // flags.
  pFiler->wrInt16(70, static_cast<KaInt16>(p->m_flags & (KaDbPolylineImpl::kClosed | KaDbPolylineImpl::kPlinegen)));
  double width = 0.0;
  const bool constant = p->constantWidth(width);
  if (constant && width != 0.0)
  {
    // One width for all is written once here, as start and end, and the VERTEX records below then
    // leave it out.
    pFiler->wrDouble(40, width);
    pFiler->wrDouble(41, width);
  }
  kaEntityDxfOutNormal(this, pFiler);
  // Extended data is the POLYLINE's, not the SEQEND's the object's own writing would end with.
  if (p->m_r12Polyline && p->KaDbEntityImpl::hasXData(pFiler->dwgVersion(), pFiler->filerType()))
  {
    // The condition asks the base class's hasXData() by name, because the override answers false
    // in just this case. The cast is there because dxfOutXData() is not const.
    pFiler->writeXDataStart();
    const_cast<KaDbPolylineImpl*>(p)->dxfOutXData(pFiler);
  }
  const KaString layer = kaEntityDxfLayerName(this);
  const KaDbPolylineImpl::Vertices& vertices = p->m_vertices;
  for (unsigned i = 0; i < vertices.size(); ++i)
  {
    pFiler->wrString(0, KaString(L"VERTEX"));
    pFiler->wrName(8, layer);
    pFiler->wrPoint3d(10, KaGePoint3d(vertices.point(i).x, vertices.point(i).y, p->planeElevation()));
    if (!constant)
    {
      pFiler->wrDouble(40, vertices.startWidth(i));
      pFiler->wrDouble(41, vertices.endWidth(i));
    }
    if (vertices.bulge(i) != 0.0)
      pFiler->wrDouble(42, vertices.bulge(i));
    pFiler->wrInt16(70, 0);
  }
  pFiler->wrString(0, KaString(L"SEQEND"));
  pFiler->wrName(8, layer);
}

namespace
{
// Filer: the filer, or the bit stream it is.
template <class Filer>
KaResult readBody(KaDbPolylineImpl* p, Filer* pFiler)
{
  // The reads mirror dwgOutBody() value for value: constant width, elevation, thickness, normal;
  // the counts of vertices, bulges, identifiers and widths; then the arrays in that same order.
  // Nothing in the stream labels them, so a read too many or too few shifts all that follows.
  // Change both functions together.
  const KaInt16 flags = pFiler->rdInt16();
  // The record uses its own bit values, so the two DWG bits are translated rather than copied; the
  // remaining bits serve this read only.
  p->m_flags = static_cast<KaInt16>(((flags & kDwgClosed) ? KaDbPolylineImpl::kClosed : 0) |
                                    ((flags & kDwgPlinegen) ? KaDbPolylineImpl::kPlinegen : 0));
  // A fresh set of plane values stands in for those the flag word leaves out, so nothing of an
  // earlier state of the object remains.
  KaDbEntityImpl::Planar plane;
  if (flags & kDwgConstWidth)
    plane.constantWidth = pFiler->rdDouble();
  if (flags & kDwgElevation)
    plane.elevation = pFiler->rdDouble();
  if (flags & kDwgThickness)
    plane.thickness = pFiler->rdDouble();
  if (flags & kDwgNormal)
    plane.normal = kaEntityReadNormal(pFiler->rdVector3d(), p->m_id);
  p->setPlanar(plane);
  const KaInt32 count = pFiler->rdInt32();
  const KaInt32 bulges = (flags & kDwgBulges) ? pFiler->rdInt32() : 0;
  const int version = pFiler->dwgVersion();
  // The identifier bit alone is not enough: below 2010 no count is read for it, matching the
  // writer, which does not set the bit there.
  const bool idsFiled = (flags & kDwgIds) && version >= KaDb::kDHL_2010;
  const KaInt32 ids = idsFiled ? pFiler->rdInt32() : 0;
  const KaInt32 widths = (flags & kDwgWidths) ? pFiler->rdInt32() : 0;
  // A damaged count fails the object, not the load; the vertices grow as they are read, so a count
  // beyond the data ends at the data's end rather than in one huge allocation.
  if (count < 0 || bulges < 0 || bulges > count || ids < 0 || ids > count || widths < 0 || widths > count)
    return eDwgObjectImproperlyRead;
  KaDbPolylineImpl::Vertices& vertices = p->m_vertices;
  vertices.clear();
  // The count is only a claim at this point. A count of 10 reserves 10 places, a count of 1000000
  // reserves 4096 and the block grows from there.
  vertices.reserve(static_cast<unsigned>(std::min<KaInt32>(count, 4096)));
  for (KaInt32 i = 0; i < count; ++i)
  {
    KaGePoint2d point;
    if (version <= KaDb::kDHL_R14 || i == 0)
    {
      point.x = kaEntityRdRawDouble(pFiler);
      point.y = kaEntityRdRawDouble(pFiler);
    }
    else
    {
      // The point before serves as the default for each coordinate, so the points must be read
      // strictly in order. The reference points into the block and is used up before append(),
      // which may replace the block.
      const KaGePoint2d& before = vertices.point(static_cast<unsigned>(i - 1));
      point.x = kaEntityRdDefaulted(pFiler, before.x);
      point.y = kaEntityRdDefaulted(pFiler, before.y);
    }
    vertices.append(point);
  }
  // Must come before the widths are read: their count may be smaller than the vertex count, and
  // the vertices beyond it keep the constant width. With 5 vertices and 2 width pairs, vertices 2
  // to 4 keep it.
  vertices.setAllWidths(plane.constantWidth);
  for (KaInt32 i = 0; i < bulges; ++i)
    vertices.setBulge(static_cast<unsigned>(i), pFiler->rdDouble());
  for (KaInt32 i = 0; i < ids; ++i)
    vertices.setId(static_cast<unsigned>(i), pFiler->rdInt32());
  for (KaInt32 i = 0; i < widths; ++i)
  {
    // The start width is read in a statement of its own because C++ does not fix the order in
    // which arguments are evaluated; two reads in one call could swap start and end.
    const double startWidth = pFiler->rdDouble();
    vertices.setWidths(static_cast<unsigned>(i), startWidth, pFiler->rdDouble());
  }
  vertices.shrinkToFit();
  return eOk;
}

KaResult dwgInBody(KaDbPolyline* pObject, KaDbDwgFiler* pFiler)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(pObject);
  // The generic lambda lets readBody() be instantiated for whichever stream type kaDwgReadVia()
  // passes in.
  return kaDwgReadVia(pFiler, [p](auto* pIn) { return readBody(p, pIn); });
}

void dwgOutBody(const KaDbPolyline* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(pObject);
  double width = 0.0;
  // Decides between the two width forms: one non-zero width sets kDwgConstWidth, differing widths
  // set kDwgWidths, and width 0 throughout sets neither. The two bits are therefore never written
  // together.
  const bool constant = p->constantWidth(width);
  // Identifiers are filed if at least one is non-zero and the version can hold them. The same
  // value governs the bit, the count and the array, which have to agree.
  const bool ids = p->hasIds() && pFiler->dwgVersion() >= KaDb::kDHL_2010;
  KaInt16 flags = 0;
  if (!kaEntityIsZAxis(p->planeNormal()))
    flags |= kDwgNormal;
  if (p->planeThickness() != 0.0)
    flags |= kDwgThickness;
  if (constant && width != 0.0)
    flags |= kDwgConstWidth;
  if (p->planeElevation() != 0.0)
    flags |= kDwgElevation;
  if (p->hasBulges())
    flags |= kDwgBulges;
  if (!constant)
    flags |= kDwgWidths;
  if (p->m_flags & KaDbPolylineImpl::kPlinegen)
    flags |= kDwgPlinegen;
  if (p->m_flags & KaDbPolylineImpl::kClosed)
    flags |= kDwgClosed;
  if (ids)
    flags |= kDwgIds;
  pFiler->wrInt16(flags);
  if (flags & kDwgConstWidth)
    pFiler->wrDouble(width);
  if (flags & kDwgElevation)
    pFiler->wrDouble(p->planeElevation());
  if (flags & kDwgThickness)
    pFiler->wrDouble(p->planeThickness());
  if (flags & kDwgNormal)
    pFiler->wrVector3d(p->planeNormal());
  const KaDbPolylineImpl::Vertices& vertices = p->m_vertices;
  const auto count = static_cast<KaInt32>(vertices.size());
  pFiler->wrInt32(count);
  // Each array that is present is written for all vertices. With 4 vertices and a single arc, the
  // bulge count is 4 and three of the bulges are 0.
  if (flags & kDwgBulges)
    pFiler->wrInt32(count);
  if (ids)
    pFiler->wrInt32(count);
  if (flags & kDwgWidths)
    pFiler->wrInt32(count);
  for (unsigned i = 0; i < vertices.size(); ++i)
  {
    const KaGePoint2d& point = vertices.point(i);
    // Same test as in readBody(): up to R14, and for the first vertex, there is no earlier point
    // to lean on, so the coordinates go out raw.
    if (pFiler->dwgVersion() <= KaDb::kDHL_R14 || i == 0)
    {
      kaEntityWrRawDouble(pFiler, point.x);
      kaEntityWrRawDouble(pFiler, point.y);
    }
    else
    {
      kaEntityWrDefaulted(pFiler, point.x, vertices.point(i - 1).x);
      kaEntityWrDefaulted(pFiler, point.y, vertices.point(i - 1).y);
    }
  }
  if (flags & kDwgBulges)
    for (unsigned i = 0; i < vertices.size(); ++i)
      pFiler->wrDouble(vertices.bulge(i));
  if (ids)
    for (unsigned i = 0; i < vertices.size(); ++i)
      pFiler->wrInt32(vertices.id(i));
  if (flags & kDwgWidths)
    for (unsigned i = 0; i < vertices.size(); ++i)
    {
      pFiler->wrDouble(vertices.startWidth(i));
      pFiler->wrDouble(vertices.endWidth(i));
    }
}

void dxfOutBody(const KaDbPolyline* pObject, KaDbDxfFiler* pFiler)
{
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(pObject);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_vertices.size()));
  pFiler->wrInt16(70, p->m_flags);
  double width = 0.0;
  const bool constant = p->constantWidth(width);
  // Group 43 is written for width 0 too. Its absence means that the widths follow vertex by vertex
  // as groups 40 and 41.
  if (constant)
    pFiler->wrDouble(43, width);
  if (p->planeElevation() != 0.0 || pFiler->includesDefaultValues())
    pFiler->wrDouble(38, p->planeElevation());
  if (p->planeThickness() != 0.0 || pFiler->includesDefaultValues())
    pFiler->wrDouble(39, p->planeThickness());
  const bool ids = p->hasIds() && pFiler->dwgVersion() >= KaDb::kDHL_2010;
  const KaDbPolylineImpl::Vertices& vertices = p->m_vertices;
  for (unsigned i = 0; i < vertices.size(); ++i)
  {
    pFiler->wrPoint2d(10, vertices.point(i));
    if (ids)
      pFiler->wrInt32(91, vertices.id(i));
    if (!constant)
    {
      pFiler->wrDouble(40, vertices.startWidth(i));
      pFiler->wrDouble(41, vertices.endWidth(i));
    }
    const double bulge = vertices.bulge(i);
    // A straight segment's 0 is left out while one width holds for all; once a vertex carries its
    // own widths, its bulge is written as well.
    if (bulge != 0.0 || !constant)
      pFiler->wrDouble(42, bulge);
  }
  // The loss is reported for real files only, not for other uses of the DXF filer.
  if (p->hasIds() && !ids && pFiler->filerType() == KaDb::kFileFiler)
    kaEntityWarn(pObject, L"LWPOLYLINE", L"vertex identifiers (group 91) left out, DXF of this version cannot hold them");
}
} // namespace

// Takes one group at a time. Group 10 begins a vertex, and groups 40, 41, 42 and 91 belong to the
// vertex begun last, so the order of groups in the file matters. The result is false for a group
// that was not taken.
bool KaDbPolylineImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 90:
    // Group 90 is a hint for the reservation, held to 0 to 65536; the number of vertices comes
    // from the groups 10 actually read. A count of -5 reserves nothing.
    m_vertices.reserve(static_cast<unsigned>(std::clamp<KaInt32>(pFiler->rdInt32(), 0, 1 << 16)));
    return true;
  case 70:
    m_flags = pFiler->rdInt16();
    return true;
  case 43:
    setPlaneConstantWidth(pFiler->rdDouble());
    return true;
  case 38:
    setPlaneElevation(pFiler->rdDouble());
    return true;
  case 10:
  {
    KaGePoint2d point;
    pFiler->rdPoint2d(point);
    m_vertices.append(point);
    return true;
  }
  case 40:
  case 41:
  case 42:
  case 91:
  {
    if (m_vertices.empty())
      return false; // before any vertex: nothing to hold it
    const unsigned last = m_vertices.size() - 1;
    if (groupCode == 91)
      m_vertices.setId(last, pFiler->rdInt32());
    else if (groupCode == 42)
      m_vertices.setBulge(last, pFiler->rdDouble());
    else
    {
      const double width = pFiler->rdDouble();
      // Start and end widths arrive in separate groups, so each one replaces its own side and
      // passes the other back unchanged.
      m_vertices.setWidths(last, groupCode == 40 ? width : m_vertices.startWidth(last),
                           groupCode == 41 ? width : m_vertices.endWidth(last));
      // Records that the width was given: 1 for the start, 2 for the end. Without the mark an
      // explicit 0 would look like a missing width and finishDxfRead() would replace it with the
      // constant one.
      m_vertices.markWidthsRead(last, groupCode == 40 ? 1 : 2);
    }
    return true;
  }
  default:
    return kaEntityReadThicknessGroup(this, pFiler, groupCode) || kaEntityReadNormalGroup(this, pFiler, groupCode);
  }
}

// Gives each width the file left out the constant width, once all groups are in, so it does not
// matter where group 43 stood. With a constant width of 0.5, a vertex that had only group 40 with
// 2 ends up as 2 and 0.5.
void KaDbPolylineImpl::finishDxfRead()
{
  const double constWidth = planeConstantWidth();
  // No vertex brought a width of its own, so a single fill does for all of them.
  if (!m_vertices.has(Vertices::kWidthsRead))
    m_vertices.setAllWidths(constWidth);
  else
  {
    for (unsigned i = 0; i < m_vertices.size(); ++i)
    {
      const KaUInt8 read = m_vertices.widthsRead(i);
      m_vertices.setWidths(i, (read & 1) ? m_vertices.startWidth(i) : constWidth,
                           (read & 2) ? m_vertices.endWidth(i) : constWidth);
    }
    // The marks serve the read alone; dropping them saves a byte per vertex and keeps them from
    // influencing a later one.
    m_vertices.dropPart(Vertices::kWidthsRead);
  }
  m_vertices.shrinkToFit();
}

// Answers false while the object is saved as an R12 POLYLINE: dxfOutFields_R12() has then already
// written the extended data after the POLYLINE's own groups, and the usual writing would add it
// again after the SEQEND.
bool KaDbPolylineImpl::hasXData(int version, int filerType) const
{
  return !(m_r12Polyline && version <= KaDb::kDHL_R12) && KaDbEntityImpl::hasXData(version, filerType);
}

// True if one width holds for all starts and ends. The width is set in either case: pairs (1, 1)
// and (1, 2) give false with 1, the first start width, which addVertexAt() relies on. Without
// vertices the plane's constant width is the answer.
bool KaDbPolylineImpl::constantWidth(double& width) const
{
  width = m_vertices.empty() ? planeConstantWidth() : m_vertices.startWidth(0);
  // With no width part all widths are 0, and so is the one just taken from vertex 0.
  if (!m_vertices.has(Vertices::kWidths))
    return true;
  for (unsigned i = 0; i < m_vertices.size(); ++i)
    if (m_vertices.startWidth(i) != width || m_vertices.endWidth(i) != width)
      return false;
  return true;
}

bool KaDbPolylineImpl::hasBulges() const
{
  // The part's presence proves little: setBulge() writes a 0 into it without removing it, so the
  // values themselves are looked at. hasIds() works the same way.
  if (m_vertices.has(Vertices::kBulges))
    for (unsigned i = 0; i < m_vertices.size(); ++i)
      if (m_vertices.bulge(i) != 0.0)
        return true;
  return false;
}

bool KaDbPolylineImpl::hasIds() const
{
  if (m_vertices.has(Vertices::kIds))
    for (unsigned i = 0; i < m_vertices.size(); ++i)
      if (m_vertices.id(i) != 0)
        return true;
  return false;
}

// ---- The vertices' block: points, bulges, widths (start and end), identifiers, read marks ----

// The flags share the vertices' last word.
static_assert(sizeof(KaDbPolylineImpl) <= sizeof(KaDbEntityImpl) + 24);

namespace
{
// The loops that copy, shift and zero the optional parts go through this list. A new part has to
// be added here and given its size in partBytes(), or its values are lost at the next relayout.
constexpr KaDbPolylineImpl::Vertices::Part kParts[] = {
    KaDbPolylineImpl::Vertices::kBulges, KaDbPolylineImpl::Vertices::kWidths, KaDbPolylineImpl::Vertices::kIds,
    KaDbPolylineImpl::Vertices::kWidthsRead};

// The bytes of one vertex in a part.
constexpr std::size_t partBytes(KaDbPolylineImpl::Vertices::Part part)
{
  switch (part)
  {
  case KaDbPolylineImpl::Vertices::kBulges:
    return sizeof(double);
  case KaDbPolylineImpl::Vertices::kWidths:
    return 2 * sizeof(double);
  case KaDbPolylineImpl::Vertices::kIds:
    return sizeof(KaInt32);
  // The read marks: two bits, kept in one byte.
  default:
    return sizeof(KaUInt8);
  }
}
} // namespace

// Moves the vertices to a new block for the given capacity and parts. Parts kept are copied, parts
// added start as 0, and parts dropped are left behind. The capacity must be no less than m_count.
// References and pointers into the old block end here, and places beyond m_count are not
// initialised.
void KaDbPolylineImpl::Vertices::relayout(KaUInt32 capacity, KaUInt8 parts)
{
  const std::size_t bytes = bytesOf(capacity, parts);
  // Allocated before anything is changed, so if operator new throws, the old block and the members
  // still stand.
  auto* pBlock = static_cast<char*>(bytes ? ::operator new(bytes) : nullptr);
  if (m_count)
  {
    const auto* pOld = reinterpret_cast<const char*>(m_pBlock);
    std::memcpy(pBlock, pOld, m_count * sizeof(KaGePoint2d));
    for (Part part : kParts)
    {
      if (!(parts & part))
        continue;
      // The offset depends on capacity as well as on parts, so the new place and the old one are
      // each worked out with their own block's values.
      char* pTo = pBlock + offsetOf(part, capacity, parts);
      if (has(part))
        std::memcpy(pTo, pOld + offsetOf(part, m_capacity, m_parts), m_count * partBytes(part));
      else
        std::memset(pTo, 0, m_count * partBytes(part));
    }
  }
  if (m_pBlock)
    ::operator delete(m_pBlock);
  m_pBlock = reinterpret_cast<KaGePoint2d*>(pBlock);
  m_capacity = capacity;
  m_parts = parts;
}

// Makes room and adds parts in a single relayout, and does nothing if both already fit. Capacity
// at least doubles to keep repeated appends cheap: from an empty block a need of 1 gives 4, and
// from 4 a need of 5 gives 8. The doubling is done in 64 bits so that it cannot wrap.
void KaDbPolylineImpl::Vertices::grow(KaUInt32 capacity, KaUInt8 parts)
{
  if (capacity > m_capacity)
  {
    const auto doubled = static_cast<KaUInt32>(std::min<std::uint64_t>(2ull * m_capacity, UINT32_MAX));
    capacity = std::max<KaUInt32>({capacity, 4, doubled});
  }
  else
    capacity = m_capacity;
  if (capacity != m_capacity || parts != m_parts)
    relayout(capacity, parts);
}

// The quick look audit() takes before going vertex by vertex. Its bounds repeat those in audit(),
// and the two must stay the same: a limit tightened there alone would go unnoticed, as audit()
// returns when this is true.
bool KaDbPolylineImpl::Vertices::allInRange() const
{
  for (unsigned i = 0; i < m_count; ++i)
    if (!std::isfinite(m_pBlock[i].x) || !std::isfinite(m_pBlock[i].y))
      return false;
  // A part that is not kept is 0 throughout, which is in range. The bounds are finite: a value that is not
  // fails them.
  if (has(kBulges))
    for (const double* p = bulges(); p != bulges() + m_count; ++p)
      if (!(*p >= -1e12 && *p <= 1e12))
        return false;
  if (has(kWidths))
    for (const double* p = widths(); p != widths() + 2 * m_count; ++p)
      if (!(*p >= 0.0 && *p <= 1e300))
        return false;
  return true;
}

// A zero for a polyline without bulges needs no storage; the first other value adds the part, with
// 0 for the other vertices. The index is not checked here and must be below the count.
void KaDbPolylineImpl::Vertices::setBulge(unsigned i, double bulge)
{
  if (!has(kBulges))
  {
    if (isZero(bulge))
      return;
    relayout(m_capacity, m_parts | kBulges);
  }
  bulges()[i] = bulge;
}

void KaDbPolylineImpl::Vertices::setWidths(unsigned i, double startWidth, double endWidth)
{
  if (!has(kWidths))
  {
    if (isZero(startWidth) && isZero(endWidth))
      return;
    relayout(m_capacity, m_parts | kWidths);
  }
  // The widths lie in pairs, start then end: vertex 3 has places 6 and 7.
  widths()[2 * i] = startWidth;
  widths()[2 * i + 1] = endWidth;
}

void KaDbPolylineImpl::Vertices::setId(unsigned i, KaInt32 id)
{
  if (!has(kIds))
  {
    if (id == 0)
      return;
    relayout(m_capacity, m_parts | kIds);
  }
  ids()[i] = id;
}

void KaDbPolylineImpl::Vertices::markWidthsRead(unsigned i, KaUInt8 which)
{
  if (!has(kWidthsRead))
    relayout(m_capacity, m_parts | kWidthsRead);
  // Or, not assignment: groups 40 and 41 of one vertex arrive separately and together give 3.
  marks()[i] |= which;
}

// Width 0 is stored by having no width part at all. With no vertices nothing is stored here
// either, so for an empty polyline the width lives in the plane values alone.
void KaDbPolylineImpl::Vertices::setAllWidths(double width)
{
  if (isZero(width))
  {
    dropPart(kWidths);
    return;
  }
  if (!has(kWidths) && m_count)
    relayout(m_capacity, m_parts | kWidths);
  std::fill_n(widths(), 2 * std::size_t(m_count), width);
}

void KaDbPolylineImpl::Vertices::scaleWidths(double scale)
{
  // Without the part the widths are 0, which no scale changes.
  if (has(kWidths))
    for (double* p = widths(); p != widths() + 2 * std::size_t(m_count); ++p)
      *p *= scale;
}

void KaDbPolylineImpl::Vertices::negateBulges()
{
  if (has(kBulges))
    for (double* p = bulges(); p != bulges() + m_count; ++p)
      *p = -*p;
}

void KaDbPolylineImpl::Vertices::dropPart(Part part)
{
  if (has(part))
    relayout(m_capacity, static_cast<KaUInt8>(m_parts & ~part));
}

// Releases the block and forgets the parts as well as the vertices, so the next vertex starts from
// bare points.
void KaDbPolylineImpl::Vertices::clear()
{
  if (m_pBlock)
    ::operator delete(m_pBlock);
  m_pBlock = nullptr;
  m_count = m_capacity = 0;
  m_parts = 0;
}

// Raises the capacity to exactly the number asked for, without the doubling of grow(), and does
// not lower it.
void KaDbPolylineImpl::Vertices::reserve(unsigned capacity)
{
  if (capacity > m_capacity)
    relayout(capacity, m_parts);
}

// Called at the end of a read to give back the spare places. With no vertices left the parts go as
// well.
void KaDbPolylineImpl::Vertices::shrinkToFit()
{
  if (!m_count)
    clear();
  else if (m_capacity != m_count)
    relayout(m_count, m_parts);
}

// Sets all parts of one vertex to 0. A place beyond the count holds leftovers, uninitialised after
// relayout() or stale after erase(), so it needs this before it is used without values of its own.
void KaDbPolylineImpl::Vertices::zeroParts(unsigned i)
{
  char* pBlock = reinterpret_cast<char*>(m_pBlock);
  for (Part part : kParts)
    if (has(part))
      std::memset(pBlock + offsetOf(part, m_capacity, m_parts) + i * partBytes(part), 0, partBytes(part));
}

void KaDbPolylineImpl::Vertices::insert(unsigned at, const KaGePoint2d& point, double bulge, double startWidth,
                                        double endWidth, KaInt32 id)
{
  // The parts needed are gathered first so that grow() changes room and parts in one move. The
  // position may equal the count, which appends.
  KaUInt8 parts = m_parts;
  if (!isZero(bulge))
    parts |= kBulges;
  if (!isZero(startWidth) || !isZero(endWidth))
    parts |= kWidths;
  if (id != 0)
    parts |= kIds;
  grow(m_count + 1, parts);
  // Fetched after grow(), which may have replaced the block.
  char* pBlock = reinterpret_cast<char*>(m_pBlock);
  const std::size_t after = m_count - at;
  // Source and target overlap, hence memmove. Inserting at 1 among 3 vertices moves points 1 and 2
  // to places 2 and 3.
  std::memmove(m_pBlock + at + 1, m_pBlock + at, after * sizeof(KaGePoint2d));
  for (Part part : kParts)
    if (has(part))
    {
      const std::size_t size = partBytes(part);
      char* pAt = pBlock + offsetOf(part, m_capacity, m_parts) + at * size;
      std::memmove(pAt + size, pAt, after * size);
      // Clears the old vertex's value from the gap. The parts written below do not need it, but
      // the read marks have no argument here and would otherwise be inherited.
      std::memset(pAt, 0, size);
    }
  ++m_count;
  m_pBlock[at] = point;
  if (has(kBulges))
    bulges()[at] = bulge;
  if (has(kWidths))
  {
    widths()[2 * at] = startWidth;
    widths()[2 * at + 1] = endWidth;
  }
  if (has(kIds))
    ids()[at] = id;
}

// Closes the gap in the points and in each part. The index must be below the count, or the number
// of vertices after it would wrap around. Capacity and parts stay as they are, even if the last
// non-zero bulge or width goes.
void KaDbPolylineImpl::Vertices::erase(unsigned at)
{
  char* pBlock = reinterpret_cast<char*>(m_pBlock);
  const std::size_t after = m_count - at - 1;
  std::memmove(m_pBlock + at, m_pBlock + at + 1, after * sizeof(KaGePoint2d));
  for (Part part : kParts)
    if (has(part))
    {
      const std::size_t size = partBytes(part);
      char* pAt = pBlock + offsetOf(part, m_capacity, m_parts) + at * size;
      std::memmove(pAt, pAt + size, after * size);
    }
  --m_count;
}

// Checks the plane values first and then the vertices. Values are examined in local copies and
// stored back only when errors are to be fixed, so an audit that merely reports leaves the
// polyline as it was.
void KaDbPolylineImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* kName = L"LWPOLYLINE";
  // The plane's checks in the order of its findings: elevation, thickness and normal, constant width.
  if (planar())
  {
    double elevation = planeElevation();
    kaEntityAuditReal(pAudit, m_id, kName, L"elevation", elevation, -1e300, 1e300, 0.0);
    if (pAudit->fixErrors())
      setPlaneElevation(elevation);
  }
  kaEntityAuditPlanar(this, pAudit, kName);
  if (planar())
  {
    double width = planeConstantWidth();
    kaEntityAuditReal(pAudit, m_id, kName, L"constant width", width, 0.0, 1e300, 0.0);
    if (pAudit->fixErrors())
      setPlaneConstantWidth(width);
  }
  // Nearly every polyline's vertices are sound: one look over their parts first, the vertex by vertex check
  // only when that finds something.
  if (m_vertices.allInRange())
    return;
  for (unsigned i = 0; i < m_vertices.size(); ++i)
  {
    KaGePoint2d point = m_vertices.point(i);
    double bulge = m_vertices.bulge(i);
    double startWidth = m_vertices.startWidth(i);
    double endWidth = m_vertices.endWidth(i);
    // The vertex's name only for a vertex with something to report.
    const auto inRange = [](double x, double low, double high) { return kaEntityFinite(x) && x >= low && x <= high; };
    if (std::isfinite(point.x) && std::isfinite(point.y) && inRange(bulge, -1e12, 1e12) &&
        inRange(startWidth, 0.0, 1e300) && inRange(endWidth, 0.0, 1e300))
      continue;
    KaString at;
    at.format(L"vertex %u ", i);
    if (!std::isfinite(point.x) || !std::isfinite(point.y))
    {
      // A point that is not finite takes the place of the vertex before it, which has itself been
      // corrected by then if errors are being fixed; the first vertex goes to the origin. The
      // vertex is kept, so the other vertices keep their indices.
      const KaGePoint2d fixed = i > 0 ? m_vertices.point(i - 1) : KaGePoint2d(0.0, 0.0);
      kaEntityAuditFinding(pAudit, m_id, kName, at + kaEntityText(KaGePoint3d(point.x, point.y, 0.0)),
                           KaString(L"not finite"), L"set to " + kaEntityText(KaGePoint3d(fixed.x, fixed.y, 0.0)));
      if (pAudit->fixErrors())
        m_vertices.point(i) = fixed;
    }
    kaEntityAuditReal(pAudit, m_id, kName, (at + L"bulge").c_str(), bulge, -1e12, 1e12, 0.0);
    // A negative width is taken as a wrong sign, so -2 is to become 2; a width that is not finite
    // has no usable size and is to become 0.
    kaEntityAuditReal(pAudit, m_id, kName, (at + L"start width").c_str(), startWidth, 0.0, 1e300,
                      std::isfinite(startWidth) ? std::fabs(startWidth) : 0.0);
    kaEntityAuditReal(pAudit, m_id, kName, (at + L"end width").c_str(), endWidth, 0.0, 1e300,
                      std::isfinite(endWidth) ? std::fabs(endWidth) : 0.0);
    if (pAudit->fixErrors())
    {
      m_vertices.setBulge(i, bulge);
      m_vertices.setWidths(i, startWidth, endWidth);
    }
  }
}

KaDbPolyline::KaDbPolyline() : KaDbEntity(new KaDbPolylineImpl)
{
  kadbDescribedDefaults<KaDbPolyline>(*KaDbPolylineImpl::getImpl(this));
}

unsigned KaDbPolyline::numVerts() const
{
  assertReadEnabled();
  return static_cast<unsigned>(KaDbPolylineImpl::getImpl(this)->m_vertices.size());
}

// An index equal to the count appends. A negative width asks for the width in use: on a polyline
// 0.5 wide throughout, -1 gives 0.5. If the widths differ, the first vertex's start width is used,
// since constantWidth() sets it even when it returns false.
KaResult KaDbPolyline::addVertexAt(unsigned index, const KaGePoint2d& point, double bulge, double startWidth,
                                   double endWidth, KaInt32 vertexId)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index > p->m_vertices.size())
    return eInvalidIndex;
  assertWriteEnabled();
  double width = 0.0;
  p->constantWidth(width);
  p->m_vertices.insert(index, point, bulge, startWidth < 0.0 ? width : startWidth, endWidth < 0.0 ? width : endWidth,
                       vertexId);
  return eOk;
}

KaResult KaDbPolyline::removeVertexAt(unsigned index)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  assertWriteEnabled();
  p->m_vertices.erase(index);
  return eOk;
}

KaResult KaDbPolyline::getPointAt(unsigned index, KaGePoint2d& point) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  point = p->m_vertices.point(index);
  return eOk;
}

// The stored point is in the polyline's plane: the elevation becomes its z, and the normal's
// matrix takes it to world coordinates. The 2D overload returns the plane point as stored.
KaResult KaDbPolyline::getPointAt(unsigned index, KaGePoint3d& point) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  point = KaGePoint3d(p->m_vertices.point(index).x, p->m_vertices.point(index).y, p->planeElevation());
  point.transformBy(kaEntityOcsToWorld(p->planeNormal()));
  return eOk;
}

KaResult KaDbPolyline::setPointAt(unsigned index, const KaGePoint2d& point)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  assertWriteEnabled();
  p->m_vertices.point(index) = point;
  return eOk;
}

KaResult KaDbPolyline::getBulgeAt(unsigned index, double& bulge) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  bulge = p->m_vertices.bulge(index);
  return eOk;
}

// A bulge is the tangent of a quarter of the arc's angle, 0 for a straight segment and 1 for a
// half circle. Index and value are checked before write access is asked for, so a refused call
// changes nothing.
KaResult KaDbPolyline::setBulgeAt(unsigned index, double bulge)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  if (!std::isfinite(bulge))
    return eInvalidInput;
  assertWriteEnabled();
  p->m_vertices.setBulge(index, bulge);
  return eOk;
}

KaResult KaDbPolyline::getWidthsAt(unsigned index, double& startWidth, double& endWidth) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  startWidth = p->m_vertices.startWidth(index);
  endWidth = p->m_vertices.endWidth(index);
  return eOk;
}

KaResult KaDbPolyline::setWidthsAt(unsigned index, double startWidth, double endWidth)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  // Written as a negated comparison so that NaN, which fails every comparison, is refused along
  // with negative widths.
  if (!(startWidth >= 0.0) || !(endWidth >= 0.0))
    return eInvalidInput;
  assertWriteEnabled();
  p->m_vertices.setWidths(index, startWidth, endWidth);
  return eOk;
}

KaResult KaDbPolyline::getVertexIdentifierAt(unsigned index, KaInt32& id) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  id = p->m_vertices.id(index);
  return eOk;
}

KaResult KaDbPolyline::setVertexIdentifierAt(unsigned index, KaInt32 id)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  assertWriteEnabled();
  p->m_vertices.setId(index, id);
  return eOk;
}

KaResult KaDbPolyline::getConstantWidth(double& width) const
{
  assertReadEnabled();
  // On eNotApplicable the argument has still been overwritten, with the first vertex's start
  // width.
  return KaDbPolylineImpl::getImpl(this)->constantWidth(width) ? eOk : eNotApplicable;
}

KaResult KaDbPolyline::setConstantWidth(double width)
{
  if (!(width >= 0.0) || !std::isfinite(width))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  // The width is kept in both places: the vertices carry it for filing and geometry, the plane
  // value answers for a polyline that has no vertices. Setting just one would let them disagree.
  p->setPlaneConstantWidth(width);
  p->m_vertices.setAllWidths(width);
  return eOk;
}

bool KaDbPolyline::isClosed() const
{
  assertReadEnabled();
  return (KaDbPolylineImpl::getImpl(this)->m_flags & KaDbPolylineImpl::kClosed) != 0;
}

void KaDbPolyline::setClosed(bool closed)
{
  assertWriteEnabled();
  KaInt16& flags = KaDbPolylineImpl::getImpl(this)->m_flags;
  flags = static_cast<KaInt16>(closed ? flags | KaDbPolylineImpl::kClosed : flags & ~KaDbPolylineImpl::kClosed);
}

bool KaDbPolyline::hasPlinegen() const
{
  assertReadEnabled();
  return (KaDbPolylineImpl::getImpl(this)->m_flags & KaDbPolylineImpl::kPlinegen) != 0;
}

void KaDbPolyline::setPlinegen(bool on)
{
  assertWriteEnabled();
  KaInt16& flags = KaDbPolylineImpl::getImpl(this)->m_flags;
  flags = static_cast<KaInt16>(on ? flags | KaDbPolylineImpl::kPlinegen : flags & ~KaDbPolylineImpl::kPlinegen);
}

double KaDbPolyline::elevation() const
{
  assertReadEnabled();
  return KaDbPolylineImpl::getImpl(this)->planeElevation();
}

void KaDbPolyline::setElevation(double elevation)
{
  assertWriteEnabled();
  KaDbPolylineImpl::getImpl(this)->setPlaneElevation(elevation);
}

double KaDbPolyline::thickness() const
{
  assertReadEnabled();
  return KaDbPolylineImpl::getImpl(this)->planeThickness();
}

void KaDbPolyline::setThickness(double thickness)
{
  assertWriteEnabled();
  KaDbPolylineImpl::getImpl(this)->setPlaneThickness(thickness);
}

KaGeVector3d KaDbPolyline::normal() const
{
  assertReadEnabled();
  return KaDbPolylineImpl::getImpl(this)->planeNormal();
}

KaResult KaDbPolyline::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetPlaneNormal(this, KaDbPolylineImpl::getImpl(this), normal);
}

bool KaDbPolyline::hasBulges() const
{
  assertReadEnabled();
  return KaDbPolylineImpl::getImpl(this)->hasBulges();
}

bool KaDbPolyline::hasWidth() const
{
  assertReadEnabled();
  double width = 0.0;
  // False only if all widths are 0; differing widths count even where the first is 0.
  return !KaDbPolylineImpl::getImpl(this)->constantWidth(width) || width != 0.0;
}

// Works on copies of the points with the elevation as z, lets KaPolylinePlanarMove turn them into
// coordinates of the new plane, and stores points, widths, bulges and plane values back together.
KaResult KaDbPolyline::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  KaDbPolylineImpl::Vertices& vertices = p->m_vertices;
  std::vector<KaGePoint3d> points;
  points.reserve(vertices.size());
  for (unsigned i = 0; i < vertices.size(); ++i)
    points.emplace_back(vertices.point(i).x, vertices.point(i).y, p->planeElevation());
  double width = 0.0;
  // Bulges and widths have to follow by a single scale factor, so the move is told whether there
  // are any and can refuse a matrix they cannot follow.
  const bool curved = p->hasBulges() || !p->constantWidth(width) || width != 0.0;
  KaPolylinePlanarMove move;
  // Decided before assertWriteEnabled() and before the first change, so a refused matrix leaves
  // the polyline whole.
  if (!move.set(p->planeNormal(), xform, curved))
    return eInvalidInput;
  assertWriteEnabled();
  double elevation = p->planeElevation();
  move.apply(points, elevation);
  for (unsigned i = 0; i < vertices.size(); ++i)
    vertices.point(i) = KaGePoint2d(points[i].x, points[i].y);
  vertices.scaleWidths(move.scale);
  // A polyline without bulges keeps none (its zeros are not turned to -0.0).
  if (move.mirrored)
    vertices.negateBulges();
  // The plane's constant width is scaled by the same factor as the vertices' widths, keeping the
  // two in step; thickness has a factor of its own because it runs along the normal and not in the
  // plane.
  KaDbEntityImpl::Planar plane = p->planeOrDefaults();
  plane.constantWidth *= move.scale;
  plane.elevation = elevation;
  plane.thickness *= move.thicknessScale;
  plane.normal = move.normal;
  p->setPlanar(plane);
  return eOk;
}

KaResult KaDbPolyline::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (p->m_vertices.empty())
    return eInvalidExtents;
  std::vector<KaGePoint2d> points;
  std::vector<double> bulges;
  // The bulges go along because an arc can reach past its end points: from (0, 0) to (2, 0) with
  // bulge 1 the curve dips to y = -1.
  for (unsigned i = 0; i < p->m_vertices.size(); ++i)
  {
    points.push_back(p->m_vertices.point(i));
    bulges.push_back(p->m_vertices.bulge(i));
  }
  extents = kaPolylinePlanarExtents(points, bulges, (p->m_flags & KaDbPolylineImpl::kClosed) != 0, p->planeElevation(),
                                    p->planeNormal(), p->planeThickness());
  return eOk;
}

KaSmartPtr<KaDbObject> KaDbPolyline::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                      bool& exchangeXData)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  // The 2D polyline form is used for R12 and earlier, provided that its class exists; otherwise
  // the polyline stays what it is.
  const bool polyline = version <= KaDb::kDHL_R12 && KaDb2dPolyline::desc();
  // The flag outlives the save, so it is set back when a later one is for a newer version. Write
  // access is asked for only when it really changes.
  if (polyline != p->m_r12Polyline)
  {
    assertWriteEnabled(false, false);
    p->m_r12Polyline = polyline;
  }
  if (polyline && p->hasIds())
    kaEntityWarn(this, L"LWPOLYLINE",
                 KaString(L"vertex identifiers (group 91) left out, DXF ") + kaEntityDxfVersionName(version) +
                     L" cannot hold them");
  return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
}

KaRxClass* KaDbPolyline::saveAsClass(KaRxClass* pClass) const
{
  // Names the class to file as. It relies on decomposeForSave() having set the flag for the
  // version being saved.
  return KaDbPolylineImpl::getImpl(this)->m_r12Polyline && KaDb2dPolyline::desc() ? KaDb2dPolyline::desc() : pClass;
}

KaResult KaDbPolyline::subExplode(KaDbEntityPtrArray& pieces) const
{
  const unsigned count = numVerts();
  // A closed polyline has one more segment, from the last vertex back to the first. With 4
  // vertices that is 4 segments closed and 3 open; fewer than 2 vertices give none.
  const unsigned segments = count < 2 ? 0 : (isClosed() ? count : count - 1);
  const KaGeVector3d plane = normal();
  for (unsigned i = 0; i < segments; ++i)
  {
    KaGePoint2d a;
    KaGePoint2d b;
    double bulge = 0.0;
    getPointAt(i, a);
    // The remainder leads the closing segment back to vertex 0: for i = 3 of 4 it gives 0. In an
    // open polyline i + 1 stays below the count.
    getPointAt((i + 1) % count, b);
    getBulgeAt(i, bulge);
    // The segment's own bulge, that of its start vertex, goes with it. Widths are not passed on,
    // so the pieces do not carry them.
    kaExplodeAddSegment(this, plane, elevation(), a.x, a.y, b.x, b.y, bulge, thickness(), pieces);
  }
  return eOk;
}
