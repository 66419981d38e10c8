#ifndef KA_DB_RAY_H
#define KA_DB_RAY_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// A half-infinite line from a base point along a unit direction. R12 cannot hold it: saved to R12
// it becomes a LINE clipped to the drawing's extents (named in the log), or is left out (named) when
// the drawing has no extents it crosses.
class KaDbRay : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbRay);

  KaDbRay();

  KaGePoint3d basePoint() const;
  void setBasePoint(const KaGePoint3d& point);
  KaGeVector3d unitDir() const;
  // A zero vector is refused (invalid input); others are made unit length.
  KaResult setUnitDir(const KaGeVector3d& direction);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  // Invalid extents: it has no end.
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;

  KA_ENTITY_DECLARE_FILING;

protected:
  // An endless line from its base point along its direction.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbRayPtr = KaSmartPtr<KaDbRay>;

#endif
