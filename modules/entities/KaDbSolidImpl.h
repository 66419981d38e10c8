#ifndef KA_DB_SOLID_IMPL_H
#define KA_DB_SOLID_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <cstddef>

class KaDbSolid;

// The record of a solid, filed as KaDbClassDescription<KaDbSolid> says (KaDbSolid.cpp).
class KaDbSolidImpl : public KaDbEntityImpl
{
public:
  static KaDbSolidImpl* getImpl(const KaDbSolid* pObject);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  KaGePoint3d* corners() { return &m_p0; }

  // In the plane's coordinates, in file order.
  KaGePoint3d m_p0;
  KaGePoint3d m_p1;
  KaGePoint3d m_p2;
  KaGePoint3d m_p3;
  double m_thickness = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  KaDbDxfReadState m_read;
};

static_assert(offsetof(KaDbSolidImpl, m_p3) - offsetof(KaDbSolidImpl, m_p0) == 3 * sizeof(KaGePoint3d));

#endif
