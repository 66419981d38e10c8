#ifndef KA_DB_LEADER_IMPL_H
#define KA_DB_LEADER_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbLeader;

// The record of a leader, filed as KaDbClassDescription<KaDbLeader> says (KaDbLeader.cpp).
class KaDbLeaderImpl : public KaDbEntityImpl
{
public:
  static KaDbLeaderImpl* getImpl(const KaDbLeader* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  // The values of its context data at a scale (KaDb*ObjectContextData.cpp).
  void copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData, KaDbObjectContextData* pDefault) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaDbObjectId m_styleId;
  KaString m_styleName;
  KaInt16 m_arrowHead = 1;
  KaInt16 m_pathType = 0;
  KaInt16 m_annoType = 3;
  KaInt16 m_hookLineOnXDir = 0;
  KaInt16 m_hookLine = 0;
  double m_annoHeight = 0.0;
  double m_annoWidth = 0.0;
  // World coordinates.
  std::vector<KaGePoint3d> m_vertices;
  KaInt16 m_byBlockColor = 0;
  KaDbObjectId m_annotation;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  KaGeVector3d m_horizontal{1.0, 0.0, 0.0};
  KaGeVector3d m_blockOffset;
  KaGeVector3d m_annoOffset;
  // The end of the path projected (DWG only, from R14).
  KaGePoint3d m_endProjected;
  // R13 and R14 DWG files keep the style's gap and arrow size in the entity.
  double m_dimGap = 0.09;
  double m_arrowSize = 0.18;
  double m_thickness = 0.0; // planar audit
  bool m_r12Polyline = false;
};

#endif
