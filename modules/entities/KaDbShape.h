#ifndef KA_DB_SHAPE_H
#define KA_DB_SHAPE_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// A shape of a shape file placed at a point: DXF names the shape, DWG numbers it within the shape
// file of its style. Without shape files read, the one a drawing gives is kept and the other stays as
// it was (a DXF shape saved to a DWG file keeps number 0).
class KaDbShape : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbShape);

  KaDbShape();

  KaGePoint3d position() const;
  void setPosition(const KaGePoint3d& position);
  double size() const;
  KaResult setSize(double size);
  KaString name() const;
  void setName(const KaString& name);
  KaInt16 shapeNumber() const;
  void setShapeNumber(KaInt16 number);
  KaDbObjectId styleId() const;
  void setStyleId(const KaDbObjectId& id);
  double rotation() const;
  void setRotation(double angle);
  double widthFactor() const;
  KaResult setWidthFactor(double factor);
  double oblique() const;
  void setOblique(double angle);
  double thickness() const;
  void setThickness(double thickness);
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  // The box of its strokes with its thickness; without them, a square of its size along its rotation.
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // The strokes of its shape, from the shape file of its style (found as the host finds files); nothing
  // when the file or the shape cannot be found.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbShapePtr = KaSmartPtr<KaDbShape>;

#endif
