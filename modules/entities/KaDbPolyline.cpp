#include "KaDbPolyline.h"
#include "KaDbExplodeGeometry.h"
#include "KaDbPolylineImpl.h"

#include "KaDb2dPolyline.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbPolylineGeometry.h"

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
  return kadbDescribedDwgIn(this, pFiler);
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
  p->m_vertices.clear();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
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
  pFiler->wrPoint3d(10, KaGePoint3d(0.0, 0.0, p->planeElevation()));
  if (p->planeThickness() != 0.0)
    pFiler->wrDouble(39, p->planeThickness());
  pFiler->wrInt16(70, static_cast<KaInt16>(p->m_flags & (KaDbPolylineImpl::kClosed | KaDbPolylineImpl::kPlinegen)));
  double width = 0.0;
  const bool constant = p->constantWidth(width);
  if (constant && width != 0.0)
  {
    pFiler->wrDouble(40, width);
    pFiler->wrDouble(41, width);
  }
  kaEntityDxfOutNormal(this, pFiler);
  // Extended data is the POLYLINE's, not the SEQEND's the object's own writing would end with.
  if (p->m_r12Polyline && p->KaDbEntityImpl::hasXData(pFiler->dwgVersion(), pFiler->filerType()))
  {
    pFiler->writeXDataStart();
    const_cast<KaDbPolylineImpl*>(p)->dxfOutXData(pFiler);
  }
  const KaString layer = kaEntityDxfLayerName(this);
  for (const KaDbPolylineImpl::Vertex& v : p->m_vertices)
  {
    pFiler->wrString(0, KaString(L"VERTEX"));
    pFiler->wrName(8, layer);
    pFiler->wrPoint3d(10, KaGePoint3d(v.point.x, v.point.y, p->planeElevation()));
    if (!constant)
    {
      pFiler->wrDouble(40, v.startWidth);
      pFiler->wrDouble(41, v.endWidth);
    }
    if (v.bulge != 0.0)
      pFiler->wrDouble(42, v.bulge);
    pFiler->wrInt16(70, 0);
  }
  pFiler->wrString(0, KaString(L"SEQEND"));
  pFiler->wrName(8, layer);
}

namespace
{
KaResult dwgInBody(KaDbPolyline* pObject, KaDbDwgFiler* pFiler)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(pObject);
  const KaInt16 flags = pFiler->rdInt16();
  p->m_flags = static_cast<KaInt16>(((flags & kDwgClosed) ? KaDbPolylineImpl::kClosed : 0) |
                                    ((flags & kDwgPlinegen) ? KaDbPolylineImpl::kPlinegen : 0));
  KaDbEntityImpl::Planar plane;
  if (flags & kDwgConstWidth)
    plane.constantWidth = pFiler->rdDouble();
  if (flags & kDwgElevation)
    plane.elevation = pFiler->rdDouble();
  if (flags & kDwgThickness)
    plane.thickness = pFiler->rdDouble();
  if (flags & kDwgNormal)
    plane.normal = kaEntityReadNormal(pFiler->rdVector3d());
  p->setPlanar(plane);
  const KaInt32 count = pFiler->rdInt32();
  const KaInt32 bulges = (flags & kDwgBulges) ? pFiler->rdInt32() : 0;
  const bool idsFiled = (flags & kDwgIds) && pFiler->dwgVersion() >= KaDb::kDHL_2010;
  const KaInt32 ids = idsFiled ? pFiler->rdInt32() : 0;
  const KaInt32 widths = (flags & kDwgWidths) ? pFiler->rdInt32() : 0;
  // A damaged count fails the object, not the load; the vertices grow as they are read, so a count
  // beyond the data ends at the data's end rather than in one huge allocation.
  if (count < 0 || bulges < 0 || bulges > count || ids < 0 || ids > count || widths < 0 || widths > count)
    return eDwgObjectImproperlyRead;
  p->m_vertices.clear();
  p->m_vertices.reserve(static_cast<std::size_t>(std::min<KaInt32>(count, 4096)));
  for (KaInt32 i = 0; i < count; ++i)
  {
    p->m_vertices.emplace_back();
    KaGePoint2d& point = p->m_vertices.back().point;
    if (pFiler->dwgVersion() <= KaDb::kDHL_R14 || i == 0)
    {
      point.x = kaEntityRdRawDouble(pFiler);
      point.y = kaEntityRdRawDouble(pFiler);
    }
    else
    {
      const KaGePoint2d& before = p->m_vertices[static_cast<std::size_t>(i - 1)].point;
      point.x = kaEntityRdDefaulted(pFiler, before.x);
      point.y = kaEntityRdDefaulted(pFiler, before.y);
    }
    p->m_vertices[static_cast<std::size_t>(i)].startWidth = p->m_vertices[static_cast<std::size_t>(i)].endWidth =
        plane.constantWidth;
  }
  for (KaInt32 i = 0; i < bulges; ++i)
    p->m_vertices[static_cast<std::size_t>(i)].bulge = pFiler->rdDouble();
  for (KaInt32 i = 0; i < ids; ++i)
    p->m_vertices[static_cast<std::size_t>(i)].id = pFiler->rdInt32();
  for (KaInt32 i = 0; i < widths; ++i)
  {
    p->m_vertices[static_cast<std::size_t>(i)].startWidth = pFiler->rdDouble();
    p->m_vertices[static_cast<std::size_t>(i)].endWidth = pFiler->rdDouble();
  }
  return eOk;
}

void dwgOutBody(const KaDbPolyline* pObject, KaDbDwgFiler* pFiler)
{
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(pObject);
  double width = 0.0;
  const bool constant = p->constantWidth(width);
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
  const auto count = static_cast<KaInt32>(p->m_vertices.size());
  pFiler->wrInt32(count);
  if (flags & kDwgBulges)
    pFiler->wrInt32(count);
  if (ids)
    pFiler->wrInt32(count);
  if (flags & kDwgWidths)
    pFiler->wrInt32(count);
  for (std::size_t i = 0; i < p->m_vertices.size(); ++i)
  {
    const KaGePoint2d& point = p->m_vertices[i].point;
    if (pFiler->dwgVersion() <= KaDb::kDHL_R14 || i == 0)
    {
      kaEntityWrRawDouble(pFiler, point.x);
      kaEntityWrRawDouble(pFiler, point.y);
    }
    else
    {
      kaEntityWrDefaulted(pFiler, point.x, p->m_vertices[i - 1].point.x);
      kaEntityWrDefaulted(pFiler, point.y, p->m_vertices[i - 1].point.y);
    }
  }
  if (flags & kDwgBulges)
    for (const KaDbPolylineImpl::Vertex& v : p->m_vertices)
      pFiler->wrDouble(v.bulge);
  if (ids)
    for (const KaDbPolylineImpl::Vertex& v : p->m_vertices)
      pFiler->wrInt32(v.id);
  if (flags & kDwgWidths)
    for (const KaDbPolylineImpl::Vertex& v : p->m_vertices)
    {
      pFiler->wrDouble(v.startWidth);
      pFiler->wrDouble(v.endWidth);
    }
}

void dxfOutBody(const KaDbPolyline* pObject, KaDbDxfFiler* pFiler)
{
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(pObject);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_vertices.size()));
  pFiler->wrInt16(70, p->m_flags);
  double width = 0.0;
  const bool constant = p->constantWidth(width);
  if (constant)
    pFiler->wrDouble(43, width);
  if (p->planeElevation() != 0.0 || pFiler->includesDefaultValues())
    pFiler->wrDouble(38, p->planeElevation());
  if (p->planeThickness() != 0.0 || pFiler->includesDefaultValues())
    pFiler->wrDouble(39, p->planeThickness());
  const bool ids = p->hasIds() && pFiler->dwgVersion() >= KaDb::kDHL_2010;
  for (const KaDbPolylineImpl::Vertex& v : p->m_vertices)
  {
    pFiler->wrPoint2d(10, v.point);
    if (ids)
      pFiler->wrInt32(91, v.id);
    if (!constant)
    {
      pFiler->wrDouble(40, v.startWidth);
      pFiler->wrDouble(41, v.endWidth);
    }
    if (v.bulge != 0.0 || !constant)
      pFiler->wrDouble(42, v.bulge);
  }
  if (p->hasIds() && !ids && pFiler->filerType() == KaDb::kFileFiler)
    kaEntityWarn(pObject, L"LWPOLYLINE", L"vertex identifiers (group 91) left out, DXF of this version cannot hold them");
}
} // namespace

bool KaDbPolylineImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  switch (groupCode)
  {
  case 90:
    m_vertices.reserve(static_cast<std::size_t>(std::clamp<KaInt32>(pFiler->rdInt32(), 0, 1 << 16)));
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
  case 39:
    setPlaneThickness(pFiler->rdDouble());
    return true;
  case 10:
  {
    Vertex v;
    pFiler->rdPoint2d(v.point);
    m_vertices.push_back(v);
    return true;
  }
  case 40:
  case 41:
  case 42:
  case 91:
    if (m_vertices.empty())
      return false; // before any vertex: nothing to hold it
    if (groupCode == 91)
      m_vertices.back().id = pFiler->rdInt32();
    else if (groupCode == 42)
      m_vertices.back().bulge = pFiler->rdDouble();
    else
    {
      (groupCode == 40 ? m_vertices.back().startWidth : m_vertices.back().endWidth) = pFiler->rdDouble();
      m_vertices.back().widthsRead |= groupCode == 40 ? 1 : 2;
    }
    return true;
  default:
    return kaEntityReadNormalGroup(this, pFiler, groupCode);
  }
}

void KaDbPolylineImpl::finishDxfRead()
{
  const double constWidth = planeConstantWidth();
  for (Vertex& v : m_vertices)
  {
    if (!(v.widthsRead & 1))
      v.startWidth = constWidth;
    if (!(v.widthsRead & 2))
      v.endWidth = constWidth;
    v.widthsRead = 0;
  }
}

bool KaDbPolylineImpl::hasXData(int version, int filerType) const
{
  return !(m_r12Polyline && version <= KaDb::kDHL_R12) && KaDbEntityImpl::hasXData(version, filerType);
}

bool KaDbPolylineImpl::constantWidth(double& width) const
{
  width = m_vertices.empty() ? planeConstantWidth() : m_vertices.front().startWidth;
  for (const Vertex& v : m_vertices)
    if (v.startWidth != width || v.endWidth != width)
      return false;
  return true;
}

bool KaDbPolylineImpl::hasBulges() const
{
  return std::any_of(m_vertices.begin(), m_vertices.end(), [](const Vertex& v) { return v.bulge != 0.0; });
}

bool KaDbPolylineImpl::hasIds() const
{
  return std::any_of(m_vertices.begin(), m_vertices.end(), [](const Vertex& v) { return v.id != 0; });
}

void KaDbPolylineImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* kName = L"LWPOLYLINE";
  if (const Planar* pPlane = planar())
  {
    Planar plane = *pPlane;
    kaEntityAuditReal(pAudit, m_id, kName, L"elevation", plane.elevation, -1e300, 1e300, 0.0);
    kaEntityAuditReal(pAudit, m_id, kName, L"thickness", plane.thickness, -1e300, 1e300, 0.0);
    if (!kaEntityNormalIsSound(plane.normal))
      kaEntityAuditNormalFinding(pAudit, m_id, kName, plane.normal);
    kaEntityAuditReal(pAudit, m_id, kName, L"constant width", plane.constantWidth, 0.0, 1e300, 0.0);
    if (pAudit->fixErrors())
      setPlanar(plane);
  }
  for (std::size_t i = 0; i < m_vertices.size(); ++i)
  {
    Vertex& v = m_vertices[i];
    // The vertex's name only for a vertex with something to report.
    const auto inRange = [](double x, double low, double high) { return kaEntityFinite(x) && x >= low && x <= high; };
    if (std::isfinite(v.point.x) && std::isfinite(v.point.y) && inRange(v.bulge, -1e12, 1e12) &&
        inRange(v.startWidth, 0.0, 1e300) && inRange(v.endWidth, 0.0, 1e300))
      continue;
    KaString at;
    at.format(L"vertex %u ", static_cast<unsigned>(i));
    if (!std::isfinite(v.point.x) || !std::isfinite(v.point.y))
    {
      const KaGePoint2d fixed = i > 0 ? m_vertices[i - 1].point : KaGePoint2d(0.0, 0.0);
      kaEntityAuditFinding(pAudit, m_id, kName, at + kaEntityText(KaGePoint3d(v.point.x, v.point.y, 0.0)),
                           KaString(L"not finite"), L"set to " + kaEntityText(KaGePoint3d(fixed.x, fixed.y, 0.0)));
      if (pAudit->fixErrors())
        v.point = fixed;
    }
    kaEntityAuditReal(pAudit, m_id, kName, (at + L"bulge").c_str(), v.bulge, -1e12, 1e12, 0.0);
    kaEntityAuditReal(pAudit, m_id, kName, (at + L"start width").c_str(), v.startWidth, 0.0, 1e300,
                      std::isfinite(v.startWidth) ? std::fabs(v.startWidth) : 0.0);
    kaEntityAuditReal(pAudit, m_id, kName, (at + L"end width").c_str(), v.endWidth, 0.0, 1e300,
                      std::isfinite(v.endWidth) ? std::fabs(v.endWidth) : 0.0);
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

KaResult KaDbPolyline::addVertexAt(unsigned index, const KaGePoint2d& point, double bulge, double startWidth,
                                   double endWidth, KaInt32 vertexId)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index > p->m_vertices.size())
    return eInvalidIndex;
  assertWriteEnabled();
  KaDbPolylineImpl::Vertex v;
  v.point = point;
  v.bulge = bulge;
  double width = 0.0;
  p->constantWidth(width);
  v.startWidth = startWidth < 0.0 ? width : startWidth;
  v.endWidth = endWidth < 0.0 ? width : endWidth;
  v.id = vertexId;
  p->m_vertices.insert(p->m_vertices.begin() + index, v);
  return eOk;
}

KaResult KaDbPolyline::removeVertexAt(unsigned index)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  assertWriteEnabled();
  p->m_vertices.erase(p->m_vertices.begin() + index);
  return eOk;
}

KaResult KaDbPolyline::getPointAt(unsigned index, KaGePoint2d& point) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  point = p->m_vertices[index].point;
  return eOk;
}

KaResult KaDbPolyline::getPointAt(unsigned index, KaGePoint3d& point) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  point = KaGePoint3d(p->m_vertices[index].point.x, p->m_vertices[index].point.y, p->planeElevation());
  point.transformBy(kaEntityOcsToWorld(p->planeNormal()));
  return eOk;
}

KaResult KaDbPolyline::setPointAt(unsigned index, const KaGePoint2d& point)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  assertWriteEnabled();
  p->m_vertices[index].point = point;
  return eOk;
}

KaResult KaDbPolyline::getBulgeAt(unsigned index, double& bulge) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  bulge = p->m_vertices[index].bulge;
  return eOk;
}

KaResult KaDbPolyline::setBulgeAt(unsigned index, double bulge)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  if (!std::isfinite(bulge))
    return eInvalidInput;
  assertWriteEnabled();
  p->m_vertices[index].bulge = bulge;
  return eOk;
}

KaResult KaDbPolyline::getWidthsAt(unsigned index, double& startWidth, double& endWidth) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  startWidth = p->m_vertices[index].startWidth;
  endWidth = p->m_vertices[index].endWidth;
  return eOk;
}

KaResult KaDbPolyline::setWidthsAt(unsigned index, double startWidth, double endWidth)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  if (!(startWidth >= 0.0) || !(endWidth >= 0.0))
    return eInvalidInput;
  assertWriteEnabled();
  p->m_vertices[index].startWidth = startWidth;
  p->m_vertices[index].endWidth = endWidth;
  return eOk;
}

KaResult KaDbPolyline::getVertexIdentifierAt(unsigned index, KaInt32& id) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  id = p->m_vertices[index].id;
  return eOk;
}

KaResult KaDbPolyline::setVertexIdentifierAt(unsigned index, KaInt32 id)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (index >= p->m_vertices.size())
    return eInvalidIndex;
  assertWriteEnabled();
  p->m_vertices[index].id = id;
  return eOk;
}

KaResult KaDbPolyline::getConstantWidth(double& width) const
{
  assertReadEnabled();
  return KaDbPolylineImpl::getImpl(this)->constantWidth(width) ? eOk : eNotApplicable;
}

KaResult KaDbPolyline::setConstantWidth(double width)
{
  if (!(width >= 0.0) || !std::isfinite(width))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  p->setPlaneConstantWidth(width);
  for (KaDbPolylineImpl::Vertex& v : p->m_vertices)
    v.startWidth = v.endWidth = width;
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
  return !KaDbPolylineImpl::getImpl(this)->constantWidth(width) || width != 0.0;
}

KaResult KaDbPolyline::transformBy(const KaGeMatrix3d& xform)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  std::vector<KaGePoint3d> points;
  points.reserve(p->m_vertices.size());
  for (const KaDbPolylineImpl::Vertex& v : p->m_vertices)
    points.emplace_back(v.point.x, v.point.y, p->planeElevation());
  double width = 0.0;
  const bool curved = p->hasBulges() || !p->constantWidth(width) || width != 0.0;
  KaPolylinePlanarMove move;
  if (!move.set(p->planeNormal(), xform, curved))
    return eInvalidInput;
  assertWriteEnabled();
  double elevation = p->planeElevation();
  move.apply(points, elevation);
  for (std::size_t i = 0; i < points.size(); ++i)
  {
    KaDbPolylineImpl::Vertex& v = p->m_vertices[i];
    v.point = KaGePoint2d(points[i].x, points[i].y);
    v.startWidth *= move.scale;
    v.endWidth *= move.scale;
    if (move.mirrored)
      v.bulge = -v.bulge;
  }
  KaDbEntityImpl::Planar plane = p->planeOrDefaults();
  plane.constantWidth *= move.scale;
  plane.elevation = elevation;
  plane.thickness *= move.thicknessScale;
  plane.normal = move.normal;
  p->setPlanar(plane);
  return eOk;
}

KaResult KaDbPolyline::getGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  if (p->m_vertices.empty())
    return eInvalidExtents;
  std::vector<KaGePoint2d> points;
  std::vector<double> bulges;
  for (const KaDbPolylineImpl::Vertex& v : p->m_vertices)
  {
    points.push_back(v.point);
    bulges.push_back(v.bulge);
  }
  extents = kaPolylinePlanarExtents(points, bulges, (p->m_flags & KaDbPolylineImpl::kClosed) != 0, p->planeElevation(),
                                    p->planeNormal(), p->planeThickness());
  return eOk;
}

KaSmartPtr<KaDbObject> KaDbPolyline::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                      bool& exchangeXData)
{
  KaDbPolylineImpl* p = KaDbPolylineImpl::getImpl(this);
  const bool polyline = version <= KaDb::kDHL_R12 && KaDb2dPolyline::desc();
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
  return KaDbPolylineImpl::getImpl(this)->m_r12Polyline && KaDb2dPolyline::desc() ? KaDb2dPolyline::desc() : pClass;
}

KaResult KaDbPolyline::subExplode(KaDbEntityPtrArray& pieces) const
{
  const unsigned count = numVerts();
  const unsigned segments = count < 2 ? 0 : (isClosed() ? count : count - 1);
  const KaGeVector3d plane = normal();
  for (unsigned i = 0; i < segments; ++i)
  {
    KaGePoint2d a;
    KaGePoint2d b;
    double bulge = 0.0;
    getPointAt(i, a);
    getPointAt((i + 1) % count, b);
    getBulgeAt(i, bulge);
    kaExplodeAddSegment(this, plane, elevation(), a.x, a.y, b.x, b.y, bulge, thickness(), pieces);
  }
  return eOk;
}
