#ifndef KA_DB_LEADER_OBJECT_CONTEXT_DATA_H
#define KA_DB_LEADER_OBJECT_CONTEXT_DATA_H

#include "KaDbAnnotScaleObjectContextData.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

// What an annotative leader keeps per annotation scale: its vertices, the side of its hook line, its
// horizontal direction and the offsets of its block and annotation (world coordinates).
class KaDbLeaderObjectContextData : public KaDbAnnotScaleObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbLeaderObjectContextData);

  KaDbLeaderObjectContextData();

  std::vector<KaGePoint3d> vertices() const;
  // Unfinite points are refused (invalid input).
  KaResult setVertices(const std::vector<KaGePoint3d>& vertices);
  bool hookLineOnXDir() const;
  void setHookLineOnXDir(bool onXDir);
  KaGeVector3d horizontalDirection() const;
  // A zero or unfinite direction is refused (invalid input).
  KaResult setHorizontalDirection(const KaGeVector3d& direction);
  KaGeVector3d blockOffset() const;
  void setBlockOffset(const KaGeVector3d& offset);
  KaGeVector3d annotationOffset() const;
  void setAnnotationOffset(const KaGeVector3d& offset);

  // From data of this class: all of it; from a leader: its values; else nothing.
  void copyFrom(const KaRxObject* pSource) override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbLeaderObjectContextDataPtr = KaSmartPtr<KaDbLeaderObjectContextData>;

#endif
