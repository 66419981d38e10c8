#ifndef KA_DB_XLINE_H
#define KA_DB_XLINE_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// An infinite construction line through a base point along a unit direction. R12 cannot hold it: saved to R12
// it becomes a LINE clipped to the drawing's extents (named in the log), or is left out (named) when
// the drawing has no extents it crosses.
class KaDbXline : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbXline);

  KaDbXline();

  KaGePoint3d basePoint() const;
  void setBasePoint(const KaGePoint3d& point);
  KaGeVector3d unitDir() const;
  // A zero vector is refused (invalid input); others are made unit length.
  KaResult setUnitDir(const KaGeVector3d& direction);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  // Invalid extents: it has no ends.
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;

  KA_ENTITY_DECLARE_FILING;

protected:
  // An endless line through its base point along its direction.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbXlinePtr = KaSmartPtr<KaDbXline>;

#endif
