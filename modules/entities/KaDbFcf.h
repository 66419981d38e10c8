#ifndef KA_DB_FCF_H
#define KA_DB_FCF_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// A feature control frame (DXF TOLERANCE): the frames' text with its codes ("%%v" between cells, "^J"
// between lines), placed at its location along its direction in the plane of its normal, drawn by its
// dimension style. R12 has none: a save to R12 leaves it out (named).
class KaDbFcf : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbFcf);

  KaDbFcf();

  KaGePoint3d location() const;
  void setLocation(const KaGePoint3d& point);
  KaString text() const;
  void setText(const KaString& text);
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  // World direction of the frame's X axis, in the plane.
  KaGeVector3d direction() const;
  KaResult setDirection(const KaGeVector3d& direction);
  KaDbObjectId dimensionStyle() const;
  void setDimensionStyle(const KaDbObjectId& styleId);
  // The style's name as filed (also while the drawing's dimension styles are not modelled).
  KaString dimensionStyleName() const;

  bool isPlanar() const override { return true; }
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  // The box of its frames as drawn; the location alone when no compartment holds anything.
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // A row of frames per line of its text, one around each compartment, and each compartment's text as a
  // box; sized by its dimension style's text height and gap, times its scale.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbFcfPtr = KaSmartPtr<KaDbFcf>;

#endif
