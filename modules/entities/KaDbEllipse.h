#ifndef KA_DB_ELLIPSE_H
#define KA_DB_ELLIPSE_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

// An ellipse or elliptical arc: world centre, major axis (a vector from the centre), normal, the
// ratio of minor to major axis (0, 1], and start and end parameters (radians; equal, or 0 and 2 pi,
// for a whole ellipse). R12 cannot hold it: saved to R12 it is written as a POLYLINE through points of
// the ellipse, no point of the ellipse further than a thousandth of its major radius from it (named in
// the log).
class KaDbEllipse : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbEllipse);

  KaDbEllipse();

  KaGePoint3d center() const;
  void setCenter(const KaGePoint3d& center);
  KaGeVector3d majorAxis() const;
  KaGeVector3d minorAxis() const;
  KaGeVector3d normal() const;
  double radiusRatio() const;
  double startParam() const;
  double endParam() const;
  // Invalid input for a zero or non-perpendicular major axis and normal, or a ratio outside (0, 1].
  KaResult set(const KaGePoint3d& center, const KaGeVector3d& normal, const KaGeVector3d& majorAxis, double ratio,
               double startParam = 0.0, double endParam = 6.283185307179586);
  KaResult setRadiusRatio(double ratio);
  void setStartParam(double param);
  void setEndParam(double param);
  // The point at a parameter.
  KaGePoint3d pointAtParam(double param) const;

  bool isPlanar() const override { return true; }
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  // Chords within the drawing's deviation (a ten-thousandth of the major radius without one).
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;
  KaRxClass* saveAsClass(KaRxClass* pClass) const override;

  KA_ENTITY_DECLARE_FILING;

  // The class whose DXF name the R12 form is written under: the 2D polyline's (null while it is not
  // registered: the ellipse is then left out of R12).
  static KaRxClass* r12FormDesc();
  // Kept for callers of old: the 2D polyline registers the class itself.
  static void rxInitR12Form();
  static void rxUninitR12Form();

private:
  void writeR12Polyline(KaDbDxfFiler* pFiler) const;
};

using KaDbEllipsePtr = KaSmartPtr<KaDbEllipse>;

#endif
