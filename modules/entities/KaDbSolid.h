#ifndef KA_DB_SOLID_H
#define KA_DB_SOLID_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// A filled triangle or quadrilateral in the plane of its normal, with a thickness along the normal.
// Corners 0, 1, 3, 2 go round the outline (the files' order); a triangle repeats its third corner.
// The corners are kept as files keep them, in the plane's coordinates (their z the elevation);
// getPointAt answers world points.
class KaDbSolid : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbSolid);

  KaDbSolid();

  // Index 0 to 3; invalid index beyond.
  KaResult getPointAt(KaUInt16 index, KaGePoint3d& point) const;
  KaResult setPointAt(KaUInt16 index, const KaGePoint3d& point);
  double thickness() const;
  void setThickness(double thickness);
  KaGeVector3d normal() const;
  // The world corners stay where they are when they lie in the new plane.
  KaResult setNormal(const KaGeVector3d& normal);

  bool isPlanar() const override { return true; }
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Its outline filled, corners 0, 1, 3, 2 (the thickness is not drawn).
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbSolidPtr = KaSmartPtr<KaDbSolid>;

#endif
