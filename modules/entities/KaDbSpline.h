#ifndef KA_DB_SPLINE_H
#define KA_DB_SPLINE_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGeNurbCurve3d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbSplineImpl;

// A NURBS curve: degree, flags, knots, control points and weights, and the fit points and end
// tangents it was made from, with the tolerances of each. R12 cannot hold it: saved to R12 it is
// written as a POLYLINE (2D in its plane when planar, else 3D) whose vertices lie on the spline, no
// point of the spline further than a thousandth of its size from the polyline (named in the log).
class KaDbSpline : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbSpline);

  // The bits of flags().
  enum Flags
  {
    kClosed = 1,
    kPeriodic = 2,
    kRational = 4,
    kPlanar = 8,
    kLinear = 16,
  };

  KaDbSpline();

  int flags() const;
  void setFlags(int flags);
  int degree() const;
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  const std::vector<double>& knots() const;
  const std::vector<KaGePoint3d>& controlPoints() const;
  // Empty when every weight is 1.
  const std::vector<double>& weights() const;
  const std::vector<KaGePoint3d>& fitPoints() const;
  KaGeVector3d startFitTangent() const;
  KaGeVector3d endFitTangent() const;
  double knotTolerance() const;
  double controlPointTolerance() const;
  double fitTolerance() const;
  // Invalid input (nothing changes) when the curve is not a valid NURBS curve; sets the rational bit.
  KaResult setNurbsData(int degree, const std::vector<double>& knots, const std::vector<KaGePoint3d>& points,
                        const std::vector<double>& weights = {});
  KaResult setFitData(const std::vector<KaGePoint3d>& fitPoints, const KaGeVector3d& startTangent,
                      const KaGeVector3d& endTangent, double fitTolerance = 1e-10);
  void setTolerances(double knotTol, double controlTol);
  // The curve: from the control points, or interpolated through the fit points when it has none
  // (invalid when neither makes a curve).
  KaGeNurbCurve3d curve() const;

  bool isPlanar() const override;
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                          bool& exchangeXData) override;
  using KaDbEntity::decomposeForSave;
  KaRxClass* saveAsClass(KaRxClass* pClass) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // For the classes built on a spline (a helix), with their record.
  explicit KaDbSpline(KaDbSplineImpl* pImpl);
  // The curve as a polyline, no point of the curve further from it than the drawer's deviation (a
  // thousandth of the curve's size when the drawer gives none); nothing for a curve that is not valid.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;

private:
  void writeR12Polyline(KaDbDxfFiler* pFiler) const;
};

using KaDbSplinePtr = KaSmartPtr<KaDbSpline>;

#endif
