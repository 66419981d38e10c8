#ifndef KA_DB_POINT_H
#define KA_DB_POINT_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// A world point; its thickness and the angle of its x axis (in the plane of its normal) shape the
// point's display.
class KaDbPoint : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbPoint);

  KaDbPoint();
  explicit KaDbPoint(const KaGePoint3d& position);

  KaGePoint3d position() const;
  void setPosition(const KaGePoint3d& position);
  double thickness() const;
  void setThickness(double thickness);
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  double ecsRotation() const;
  void setEcsRotation(double angle);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // A dot at its position (the drawing's point style is not applied).
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbPointPtr = KaSmartPtr<KaDbPoint>;

#endif
