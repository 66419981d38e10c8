/*
 * Adds a helix's defining values to the spline's record; the initial ones describe three
 * right-handed turns of radius 1, rising 1 per turn about Z.
 */
#ifndef KA_DB_HELIX_IMPL_H
#define KA_DB_HELIX_IMPL_H

#include "KaDbSplineImpl.h"

class KaDbHelix;

// The record of a helix, filed as KaDbClassDescription<KaDbHelix> says (KaDbHelix.cpp).
class KaDbHelixImpl : public KaDbSplineImpl
{
public:
  static KaDbHelixImpl* getImpl(const KaDbHelix* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaInt32 m_major = 31;
  KaInt32 m_maint = 8;
  KaGePoint3d m_axisPoint;
  KaGePoint3d m_startPoint{1.0, 0.0, 0.0};
  // Its length may be other than 1, as a scaling transform changes it.
  KaGeVector3d m_axisVector{0.0, 0.0, 1.0};
  double m_radius = 1.0;
  double m_turns = 3.0;
  double m_turnHeight = 1.0;
  bool m_rightHanded = true;
  KaInt16 m_constrain = 0;
};

#endif
