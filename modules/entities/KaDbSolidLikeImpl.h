#ifndef KA_DB_SOLID_LIKE_IMPL_H
#define KA_DB_SOLID_LIKE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <cstddef>

class KaDbDwgFiler;
class KaGiWorldDraw;

// The record SOLID and TRACE share: four corners in the plane of a normal and a thickness. The entity
// members of both classes are thin calls into it; pEntity is the object, for its open checks.
class KaDbSolidLikeImpl : public KaDbEntityImpl
{
public:
  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  KaGePoint3d* corners() { return &m_p0; }

  // DWG: one elevation, then the corners as raw 2D points.
  KaResult dwgInCorners(KaDbDwgFiler* pFiler);
  void dwgOutCorners(KaDbDwgFiler* pFiler);
  void auditCorners(KaDbAuditInfo* pAudit, const wchar_t* dxfName);

  KaResult getPointAt(const KaDbEntity* pEntity, KaUInt16 index, KaGePoint3d& point);
  KaResult setPointAt(KaDbEntity* pEntity, KaUInt16 index, const KaGePoint3d& point);
  KaResult setNormal(KaDbEntity* pEntity, const KaGeVector3d& normal);
  KaResult transformBy(KaDbEntity* pEntity, const KaGeMatrix3d& xform);
  KaResult getGeomExtents(const KaDbEntity* pEntity, KaGeExtents3d& extents);
  bool worldDraw(const KaDbEntity* pEntity, KaGiWorldDraw* pWd);

  // In the plane's coordinates, in file order.
  KaGePoint3d m_p0;
  KaGePoint3d m_p1;
  KaGePoint3d m_p2;
  KaGePoint3d m_p3;
  double m_thickness = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
};

static_assert(offsetof(KaDbSolidLikeImpl, m_p3) - offsetof(KaDbSolidLikeImpl, m_p0) == 3 * sizeof(KaGePoint3d));

// The DWG corner steps of a description, for either class.
template <class Object>
KaResult kaSolidLikeDwgInCorners(Object* pObject, KaDbDwgFiler* pFiler)
{
  return static_cast<KaDbSolidLikeImpl*>(KaDbObjectImpl::getImpl(pObject))->dwgInCorners(pFiler);
}

template <class Object>
void kaSolidLikeDwgOutCorners(const Object* pObject, KaDbDwgFiler* pFiler)
{
  static_cast<KaDbSolidLikeImpl*>(KaDbObjectImpl::getImpl(pObject))->dwgOutCorners(pFiler);
}

#endif
