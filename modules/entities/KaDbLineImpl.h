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

  // Thickness and normal are in the entity's plane part.
  static constexpr bool kPlaneApart = true;
  double thickness() const override { return planeThickness(); }
  void setThickness(double thickness) override { setPlaneThickness(thickness); }
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaGePoint3d m_start;
  KaGePoint3d m_end;
};

#endif
