/*
 * Files, audits, transforms and measures a line. The two end points are members of KaDbLineImpl,
 * while thickness and normal live in the plane part of its entity base. The step table drives
 * filing: the points are plain fields in DXF but go through dwgInPoints and dwgOutPoints in DWG,
 * where the layout depends on the version. Accessors assert access and then read or set the
 * record.
 */
#include "KaDbLine.h"
#include "KaDbLineImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDwgReadVia.h"
#include "KaGeExtents3d.h"

namespace
{
KaResult dwgInPoints(KaDbLine* pLine, KaDbDwgFiler* pFiler);
void dwgOutPoints(const KaDbLine* pLine, KaDbDwgFiler* pFiler);
} // namespace

// DXF: thickness, the two points, the normal where it is not the Z axis. DWG: the two points (from
// 2000 packed: a flag for both z zero, each end as a default of its start), thickness, extrusion.
template <>
struct KaDbClassDescription<KaDbLine>
{
  using Base = KaDbEntity;
  using Impl = KaDbLineImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // The point fields carry kNone as their DWG operation, since the custom "points" step files them
  // there; that step in turn has no DXF functions. Giving the fields a DWG operation would file
  // the points twice.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbLine"),
                 kaThicknessDxfStep<KaDbLine>(),
                 kaField<&Impl::m_start, 10, KaDbDwgOp::kNone>("start point"),
                 kaField<&Impl::m_end, 11, KaDbDwgOp::kNone>("end point"),
                 kaCustom<KaDbLine>("points", dwgInPoints, dwgOutPoints, nullptr, nullptr),
                 kaThicknessDwgStep<KaDbLine>(), kaNormalStep<KaDbLine>());
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbLine, 19, L"AcDbLine", L"LINE")

namespace
{
// Filer: the filer, or the bit stream it is.
template <class Filer>
void readPoints(KaDbLineImpl* p, Filer* pFiler)
{
  // The reads must follow the writes of dwgOutPoints exactly: flag, both x, both y, then both z
  // only if not flat. Each end coordinate is read against the start coordinate just before it, so
  // the start has to come first.
  const bool flat = pFiler->rdBool();
  p->m_start.x = kaEntityRdRawDouble(pFiler);
  p->m_end.x = kaEntityRdDefaulted(pFiler, p->m_start.x);
  p->m_start.y = kaEntityRdRawDouble(pFiler);
  p->m_end.y = kaEntityRdDefaulted(pFiler, p->m_start.y);
  // A flat line has no z in the file, so both are cleared here rather than left at what the record
  // held before.
  p->m_start.z = p->m_end.z = 0.0;
  if (!flat)
  {
    p->m_start.z = kaEntityRdRawDouble(pFiler);
    p->m_end.z = kaEntityRdDefaulted(pFiler, p->m_start.z);
  }
}

KaResult dwgInPoints(KaDbLine* pLine, KaDbDwgFiler* pFiler)
{
  KaDbLineImpl* p = KaDbLineImpl::getImpl(pLine);
  // Up to R14 the points are filed whole, with no flag and no defaults; dwgOutPoints branches on
  // the same version.
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
  {
    p->m_start = pFiler->rdPoint3d();
    p->m_end = pFiler->rdPoint3d();
  }
  else
    kaDwgReadVia(pFiler, [p](auto* pIn) { readPoints(p, pIn); });
  return eOk;
}

void dwgOutPoints(const KaDbLine* pLine, KaDbDwgFiler* pFiler)
{
  const KaDbLineImpl* p = KaDbLineImpl::getImpl(pLine);
  if (pFiler->dwgVersion() <= KaDb::kDHL_R14)
  {
    pFiler->wrPoint3d(p->m_start);
    pFiler->wrPoint3d(p->m_end);
    return;
  }
  // Both z must be exactly zero. For (1, 2, 0) to (1, 5, 0) the flag is true and only x and y
  // follow: 1, then 1 against default 1, 2, then 5 against default 2. With an end z of 5 the flag
  // is false, and 0 and then 5 against default 0 are added.
  const bool flat = p->m_start.z == 0.0 && p->m_end.z == 0.0;
  pFiler->wrBool(flat);
  kaEntityWrRawDouble(pFiler, p->m_start.x);
  kaEntityWrDefaulted(pFiler, p->m_end.x, p->m_start.x);
  kaEntityWrRawDouble(pFiler, p->m_start.y);
  kaEntityWrDefaulted(pFiler, p->m_end.y, p->m_start.y);
  if (!flat)
  {
    kaEntityWrRawDouble(pFiler, p->m_start.z);
    kaEntityWrDefaulted(pFiler, p->m_end.z, p->m_start.z);
  }
}
} // namespace

bool KaDbLineImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  // Thickness and normal are kept in the plane part, not in members of this record, so their
  // groups go to helpers that take the whole record.
  return kaEntityReadThicknessGroup(this, pFiler, groupCode) || kaEntityReadNormalGroup(this, pFiler, groupCode);
}

void KaDbLineImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  // Each end falls back on the other when that one is finite, and on the origin otherwise. A bad
  // start with an end at (4, 0, 0) is offered (4, 0, 0), which keeps the line near its remaining
  // geometry.
  kaEntityAuditPoint(pAudit, m_id, L"LINE", L"start point", m_start,
                     kaEntityFinite(m_end) ? m_end : KaGePoint3d::kOrigin);
  kaEntityAuditPoint(pAudit, m_id, L"LINE", L"end point", m_end, kaEntityFinite(m_start) ? m_start : KaGePoint3d::kOrigin);
  kaEntityAuditPlanar(this, pAudit, L"LINE");
}

KaDbLine::KaDbLine() : KaDbEntity(new KaDbLineImpl)
{
  kadbDescribedDefaults<KaDbLine>(*KaDbLineImpl::getImpl(this));
}

// Delegates to the default constructor, so the described defaults are in place before the points
// are set.
KaDbLine::KaDbLine(const KaGePoint3d& start, const KaGePoint3d& end) : KaDbLine()
{
  KaDbLineImpl* p = KaDbLineImpl::getImpl(this);
  p->m_start = start;
  p->m_end = end;
}

KaGePoint3d KaDbLine::startPoint() const
{
  assertReadEnabled();
  return KaDbLineImpl::getImpl(this)->m_start;
}

void KaDbLine::setStartPoint(const KaGePoint3d& point)
{
  assertWriteEnabled();
  KaDbLineImpl::getImpl(this)->m_start = point;
}

KaGePoint3d KaDbLine::endPoint() const
{
  assertReadEnabled();
  return KaDbLineImpl::getImpl(this)->m_end;
}

void KaDbLine::setEndPoint(const KaGePoint3d& point)
{
  assertWriteEnabled();
  KaDbLineImpl::getImpl(this)->m_end = point;
}

double KaDbLine::thickness() const
{
  assertReadEnabled();
  return KaDbLineImpl::getImpl(this)->planeThickness();
}

void KaDbLine::setThickness(double thickness)
{
  assertWriteEnabled();
  KaDbLineImpl::getImpl(this)->setPlaneThickness(thickness);
}

KaGeVector3d KaDbLine::normal() const
{
  assertReadEnabled();
  return KaDbLineImpl::getImpl(this)->planeNormal();
}

KaResult KaDbLine::setNormal(const KaGeVector3d& normal)
{
  return kaEntitySetPlaneNormal(this, KaDbLineImpl::getImpl(this), normal);
}

KaResult KaDbLine::subTransformBy(const KaGeMatrix3d& xform)
{
  KaDbLineImpl* p = KaDbLineImpl::getImpl(this);
  KaGeVector3d normal = p->planeNormal();
  normal.transformBy(xform);
  const double length = normal.length();
  // Written as !(length > 0.0) so that a NaN length is refused as well as a zero one. The test
  // precedes all changes, so a refused matrix leaves the line as it was.
  if (!(length > 0.0) || xform.isSingular())
    return eInvalidInput;
  assertWriteEnabled();
  p->m_start.transformBy(xform);
  p->m_end.transformBy(xform);
  KaDbEntityImpl::Planar plane = p->planeOrDefaults();
  // The old normal has unit length, so its length after the transform is the scale along it.
  // Scaling by 2 turns a thickness of 3 into 6, and dividing by the same length makes the normal a
  // unit vector again.
  plane.thickness *= length;
  plane.normal = normal / length;
  p->setPlanar(plane);
  return eOk;
}

KaResult KaDbLine::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbLineImpl* p = KaDbLineImpl::getImpl(this);
  KaGeExtents3d box;
  box.addPoint(p->m_start).addPoint(p->m_end);
  // A thickness sweeps the line along its normal, so the two shifted ends join the box. A negative
  // one counts too: -2 along Z takes a line at z = 0 down to z = -2.
  if (const double thickness = p->planeThickness(); thickness != 0.0)
  {
    const KaGeVector3d up = p->planeNormal() * thickness;
    box.addPoint(p->m_start + up).addPoint(p->m_end + up);
  }
  extents = box;
  return eOk;
}

KA_ENTITY_DEFINE_FILING(KaDbLine)
