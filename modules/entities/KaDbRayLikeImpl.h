#ifndef KA_DB_RAY_LIKE_IMPL_H
#define KA_DB_RAY_LIKE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// The record RAY and XLINE share: a base point and a unit direction. The entity members of both
// classes are thin calls into it; pEntity is the object, for its open checks.
class KaDbRayLikeImpl : public KaDbEntityImpl
{
public:
  bool dxfReadOwn(KaDbDxfFiler*, int) { return false; }
  void auditLine(KaDbAuditInfo* pAudit, const wchar_t* dxfName);

  KaResult setUnitDir(KaDbEntity* pEntity, const KaGeVector3d& direction);
  KaResult transformBy(KaDbEntity* pEntity, const KaGeMatrix3d& xform);
  // The LINE that stands for it in R12: clipped to the drawing's extents (one way for a ray, both for
  // an xline), named in the log; null where it crosses none (the writer names that).
  KaSmartPtr<KaDbObject> r12Line(KaDbEntity* pEntity, KaDb::DwgVersion version, bool ray, const wchar_t* dxfName);

  KaGePoint3d m_basePoint;
  // The unit direction, kept as files keep it (a point's three numbers).
  KaGePoint3d m_direction{1.0, 0.0, 0.0};
};

#endif
