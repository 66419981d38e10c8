#ifndef KA_DB_DIMENSION_OBJECT_CONTEXT_DATA_H
#define KA_DB_DIMENSION_OBJECT_CONTEXT_DATA_H

#include "KaDbAnnotScaleObjectContextData.h"
#include "KaDbObjectId.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"

class KaDbDimensionObjectContextDataImpl;

// What an annotative dimension keeps per annotation scale: the block drawn at that scale, its text's
// place and rotation, the fit variables that placed them, its arrow flips, and the points of its kind
// that move with the scale (the kinds below). The base of the family is not made on its own.
class KaDbDimensionObjectContextData : public KaDbAnnotScaleObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbDimensionObjectContextData);

  // A block named by a DXF file is looked up in the drawing when asked for.
  KaDbObjectId blockId() const;
  void setBlockId(const KaDbObjectId& id);
  // In the dimension's plane.
  KaGePoint2d textPosition() const;
  void setTextPosition(const KaGePoint2d& position);
  // False once the text was placed by hand.
  bool defaultTextPosition() const;
  void setDefaultTextPosition(bool isDefault);
  double textRotation() const;
  void setTextRotation(double rotation);
  bool arrowFlipped(int which) const;
  // Arrows 1 and 2; others are refused (invalid index).
  KaResult setArrowFlipped(int which, bool flipped);
  // The kind's points (world), in the order of its DXF groups 11, 12, ...
  int pointCount() const;
  KaGePoint3d point(int i) const;
  // Indices outside the kind's points are refused (invalid index), unfinite points (invalid input).
  KaResult setPoint(int i, const KaGePoint3d& point);

  // From data of the same class: all of it; from a dimension the kind serves: its values; else nothing.
  void copyFrom(const KaRxObject* pSource) override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbDimensionObjectContextData(KaDbDimensionObjectContextDataImpl* pImpl);
};

using KaDbDimensionObjectContextDataPtr = KaSmartPtr<KaDbDimensionObjectContextData>;

#endif
