/*
 * Holds the placement, display settings and clip boundary of an underlay reference, with the hooks
 * for audit and DXF reading and the mapping to world coordinates.
 */
#ifndef KA_DB_UNDERLAY_REFERENCE_IMPL_H
#define KA_DB_UNDERLAY_REFERENCE_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbEntityImpl.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbUnderlayReference;

// The record of an underlay of any kind, filed as KaDbClassDescription<KaDbUnderlayReference> says.
class KaDbUnderlayReferenceImpl : public KaDbEntityImpl
{
public:
  static KaDbUnderlayReferenceImpl* getImpl(const KaDbUnderlayReference* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // Its own coordinates to the world.
  KaGePoint3d toWorld(const KaGePoint2d& point) const;

  KaDbObjectId m_defId;
  KaGePoint3d m_position;
  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  double m_scaleZ = 1.0;
  // Radians, while DXF stores degrees.
  double m_rotation = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  // Starts as kOn alone.
  KaUInt8 m_flags = 2;
  KaUInt8 m_contrast = 100;
  KaUInt8 m_fade = 0;
  // Two points are opposite corners of a rectangle, three or more an outline.
  std::vector<KaGePoint2d> m_clip;
};

#endif
