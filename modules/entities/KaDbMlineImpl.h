#ifndef KA_DB_MLINE_IMPL_H
#define KA_DB_MLINE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaDbMline.h"

#include <vector>

// The record of a multiline, filed as KaDbClassDescription<KaDbMline> says (KaDbMline.cpp).
class KaDbMlineImpl : public KaDbEntityImpl
{
public:
  static KaDbMlineImpl* getImpl(const KaDbMline* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaDbObjectId m_styleId;
  KaString m_styleName;
  double m_scale = 1.0;
  KaInt16 m_justification = 0;
  KaInt16 m_flags = 0;
  KaInt16 m_lines = 0;
  KaGePoint3d m_base;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  std::vector<KaDbMline::Vertex> m_vertices;
  double m_thickness = 0.0; // planar audit
  bool m_r12Polylines = false;
  // Reading: the vertex and line whose groups come.
  int m_readLine = -1;
  bool m_readFill = false;
};

#endif
