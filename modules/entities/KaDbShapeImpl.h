/*
 * Keeps the stored values of a shape, which the drawing code turns into world strokes by scaling,
 * slanting and rotating the outline found in a shape file.
 */
#ifndef KA_DB_SHAPE_IMPL_H
#define KA_DB_SHAPE_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbShape;

// The record of a shape, filed as KaDbClassDescription<KaDbShape> says (KaDbShape.cpp).
class KaDbShapeImpl : public KaDbEntityImpl
{
public:
  static KaDbShapeImpl* getImpl(const KaDbShape* pObject);

  double thickness() const override { return m_thickness; }
  void setThickness(double thickness) override { m_thickness = thickness; }
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaGePoint3d m_position;
  double m_size = 1.0;
  KaString m_name;
  // Zero means not numbered: drawing then looks the number up from m_name, while a nonzero value
  // wins over the name.
  KaInt16 m_shapeNumber = 0;
  KaDbObjectId m_styleId;
  double m_rotation = 0.0;
  double m_widthFactor = 1.0;
  double m_oblique = 0.0;
  double m_thickness = 0.0;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
};

#endif
