#ifndef KA_DB_TRACE_IMPL_H
#define KA_DB_TRACE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <cstddef>

class KaDbTrace;

// The record of a trace, filed as KaDbClassDescription<KaDbTrace> says (KaDbTrace.cpp).
class KaDbTraceImpl : public KaDbEntityImpl
{
public:
  static KaDbTraceImpl* getImpl(const KaDbTrace* pObject);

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

static_assert(offsetof(KaDbTraceImpl, m_p3) - offsetof(KaDbTraceImpl, m_p0) == 3 * sizeof(KaGePoint3d));

#endif
