#ifndef KA_DB_SPLINE_IMPL_H
#define KA_DB_SPLINE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGeNurbCurve3d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbSpline;

// The record of a spline, filed as KaDbClassDescription<KaDbSpline> says (KaDbSpline.cpp).
class KaDbSplineImpl : public KaDbEntityImpl
{
public:
  static KaDbSplineImpl* getImpl(const KaDbSpline* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  KaGeNurbCurve3d curve() const;

  KaInt16 m_flags = 0;
  KaInt32 m_degree = 3;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  std::vector<double> m_knots;
  std::vector<KaGePoint3d> m_controlPoints;
  std::vector<double> m_weights;
  std::vector<KaGePoint3d> m_fitPoints;
  KaGeVector3d m_startTangent;
  KaGeVector3d m_endTangent;
  double m_knotTol = 1e-10;
  double m_controlTol = 1e-10;
  double m_fitTol = 1e-10;
  // DWG 2013 on: how the spline was made (bit 0: from fit points) and the knot parameterization.
  KaInt32 m_splineFlags1 = 0;
  KaInt32 m_knotParam = 0;
  // Set by the save conversion to R12: written as a polyline.
  bool m_r12Polyline = false;
};

#endif
