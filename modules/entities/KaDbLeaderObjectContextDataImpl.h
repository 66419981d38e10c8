/*
 * Holds what a leader keeps for one annotation scale, its vertices, hook line flag, horizontal
 * direction and two offsets, and overrides the DWG reading, DWG writing and audit of its base.
 */
#ifndef KA_DB_LEADER_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_LEADER_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbAnnotScaleObjectContextDataImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbLeaderObjectContextData;

// A leader's path and offsets at one annotation scale.
class KaDbLeaderObjectContextDataImpl : public KaDbAnnotScaleObjectContextDataImpl
{
public:
  static KaDbLeaderObjectContextDataImpl* getImpl(const KaDbLeaderObjectContextData* pData);

  KaResult dwgInContextData(KaDbDwgFiler* pFiler) override;
  void dwgOutContextData(KaDbDwgFiler* pFiler) const override;
  void audit(KaDbAuditInfo* pAudit) override;

  std::vector<KaGePoint3d> m_vertices;
  bool m_hookLineOnXDir = false;
  // Starts as the X axis, so a new record has a unit direction.
  KaGeVector3d m_horizontal{1.0, 0.0, 0.0};
  KaGeVector3d m_blockOffset;
  KaGeVector3d m_annoOffset;
};

#endif
