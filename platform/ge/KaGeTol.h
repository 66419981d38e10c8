#ifndef KA_GE_TOL_H
#define KA_GE_TOL_H

#include "KaRootExport.h"

// How far apart two points (equalPoint) or two vectors (equalVector) may be and still count as equal.
class KA_EXPORT KaGeTol
{
public:
  KaGeTol() = default;
  KaGeTol(double equalPoint, double equalVector) : m_equalPoint(equalPoint), m_equalVector(equalVector) {}

  double equalPoint() const { return m_equalPoint; }
  double equalVector() const { return m_equalVector; }
  void setEqualPoint(double tol) { m_equalPoint = tol; }
  void setEqualVector(double tol) { m_equalVector = tol; }

private:
  double m_equalPoint = 1.0e-10;
  double m_equalVector = 1.0e-10;
};

#endif
