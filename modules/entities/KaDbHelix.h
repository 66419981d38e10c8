#ifndef KA_DB_HELIX_H
#define KA_DB_HELIX_H

#include "KaDbSpline.h"

// A helix: the spline that draws it, and what it was made from (axis base point and vector, start
// point, radius, turns, turn height, handedness and which of turns, turn height or height is held).
// Before 2007 it is a proxy; its DWG file form waits for its DWG filing.
class KaDbHelix : public KaDbSpline
{
public:
  KA_DECLARE_MEMBERS(KaDbHelix);

  enum ConstrainType
  {
    kTurnHeight = 0,
    kTurns = 1,
    kHeight = 2,
  };

  KaDbHelix();

  KaGePoint3d axisPoint() const;
  KaGeVector3d axisVector() const;
  KaGePoint3d startPoint() const;
  double baseRadius() const;
  double turns() const;
  double turnHeight() const;
  bool isRightHanded() const;
  KaInt16 constrain() const;
  // Refused (invalid input) for a zero axis, a radius or turns not above zero, a turn height that is no
  // finite number, or a constraint that is none of the three.
  KaResult setHelix(const KaGePoint3d& axisPoint, const KaGeVector3d& axisVector, const KaGePoint3d& startPoint,
                    double radius, double turns, double turnHeight, bool rightHanded, KaInt16 constrain);

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Its spline; without one (made from its values alone), the helix those values give as a polyline.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbHelixPtr = KaSmartPtr<KaDbHelix>;

#endif
