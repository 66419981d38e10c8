#ifndef KA_DB_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_DIMENSION_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbAnnotScaleObjectContextDataImpl.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"

#include <vector>

class KaDbDimension;
class KaDbDimensionObjectContextData;

// A dimension's values at one annotation scale; the kinds say which of the dimension's points they keep.
class KaDbDimensionObjectContextDataImpl : public KaDbAnnotScaleObjectContextDataImpl
{
public:
  static KaDbDimensionObjectContextDataImpl* getImpl(const KaDbDimensionObjectContextData* pData);

  explicit KaDbDimensionObjectContextDataImpl(int pointCount) : m_points(static_cast<std::size_t>(pointCount)) {}

  KaResult dwgInContextData(KaDbDwgFiler* pFiler) override;
  void dwgOutContextData(KaDbDwgFiler* pFiler) const override;
  void audit(KaDbAuditInfo* pAudit) override;

  // The kind's part.
  virtual const wchar_t* dxfName() const = 0;
  virtual const wchar_t* kindMarker() const = 0;
  // The dimension's points the kind keeps, in file order; empty when the kind does not serve that
  // dimension's class.
  virtual std::vector<KaGePoint3d*> pointsOf(KaDbDimension* pDimension) const = 0;

  // The values of a dimension the kind serves (false: another class, nothing taken), and back.
  bool takeFrom(const KaDbDimension* pDimension);
  void giveTo(KaDbDimension* pDimension) const;
  KaDbObjectId resolveBlock() const;
  KaString blockName() const;

  mutable KaDbObjectId m_blockId;
  mutable KaString m_blockName;
  bool m_defaultTextPosition = true;
  KaGePoint2d m_textPosition;
  bool m_hasTextRotation = false;
  double m_textRotation = 0.0;
  // The fit variables in force at the scale, as the dimension's overrides give them.
  bool m_dimtofl = false;
  KaInt16 m_overrideCode = 0;
  bool m_dimsoxd = false;
  KaInt16 m_dimatfit = 3;
  bool m_dimtix = false;
  KaInt16 m_dimtmove = 0;
  bool m_flipArrow1 = false;
  bool m_flipArrow2 = false;
  std::vector<KaGePoint3d> m_points;
};

#endif
