#ifndef KA_DB_LINE_IMPL_H
#define KA_DB_LINE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbLine;

// The record of a line, filed as KaDbClassDescription<KaDbLine> says (KaDbLine.cpp).
class KaDbLineImpl : public KaDbEntityImpl
{
public:
  static KaDbLineImpl* getImpl(const KaDbLine* pLine);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaGePoint3d m_start;
  KaGePoint3d m_end;
  double m_thickness = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
};

#endif
