/*
 * Implements the trace entity as a thin layer over its KaDbTraceImpl record: point access,
 * transform, extents and setting the normal go to the record together with the object, while
 * thickness and reading the normal touch the record's fields directly.
 */
#include "KaDbTrace.h"
#include "KaDbTraceImpl.h"

#include "KaDbEntityMembers.h"
#include "KaDbSolidLikeDescription.h"

// Has to stand before the first use of the description for KaDbTrace, or the general template
// would be taken.
template <>
struct KaDbClassDescription<KaDbTrace> : KaDbSolidLikeDescription<KaDbTrace, KaDbTraceImpl>
{
};

KA_ENTITY_DEFINE_MEMBERS(KaDbTrace, 32, L"AcDbTrace", L"TRACE")
KA_ENTITY_DEFINE_FILING(KaDbTrace)

KaDbTrace::KaDbTrace() : KaDbEntity(new KaDbTraceImpl)
{
  // The base has been given the new record by now, so getImpl can reach it to fill in the
  // defaults.
  kadbDescribedDefaults<KaDbTrace>(*KaDbTraceImpl::getImpl(this));
}

KaResult KaDbTrace::getPointAt(KaUInt16 index, KaGePoint3d& point) const
{
  return KaDbTraceImpl::getImpl(this)->getPointAt(this, index, point);
}

KaResult KaDbTrace::setPointAt(KaUInt16 index, const KaGePoint3d& point)
{
  return KaDbTraceImpl::getImpl(this)->setPointAt(this, index, point);
}

double KaDbTrace::thickness() const
{
  assertReadEnabled();
  return KaDbTraceImpl::getImpl(this)->m_thickness;
}

void KaDbTrace::setThickness(double thickness)
{
  assertWriteEnabled();
  KaDbTraceImpl::getImpl(this)->m_thickness = thickness;
}

KaGeVector3d KaDbTrace::normal() const
{
  assertReadEnabled();
  return KaDbTraceImpl::getImpl(this)->m_normal;
}

KaResult KaDbTrace::setNormal(const KaGeVector3d& normal)
{
  return KaDbTraceImpl::getImpl(this)->setNormal(this, normal);
}

KaResult KaDbTrace::subTransformBy(const KaGeMatrix3d& xform)
{
  return KaDbTraceImpl::getImpl(this)->transformBy(this, xform);
}

KaResult KaDbTrace::subGetGeomExtents(KaGeExtents3d& extents) const
{
  return KaDbTraceImpl::getImpl(this)->getGeomExtents(this, extents);
}
