#ifndef KA_DB_FCF_IMPL_H
#define KA_DB_FCF_IMPL_H

#include "KaDbEntityImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbFcf;

// The record of a feature control frame, filed as KaDbClassDescription<KaDbFcf> says (KaDbFcf.cpp).
class KaDbFcfImpl : public KaDbEntityImpl
{
public:
  static KaDbFcfImpl* getImpl(const KaDbFcf* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  // The values of its context data at a scale (KaDb*ObjectContextData.cpp).
  void copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData, KaDbObjectContextData* pDefault) override;
  // Where its frames go: the plane's axes at the location, and per used compartment its frame
  // (left, bottom, right, top along the axes) with the text inside it a gap in from the frame.
  struct Compartment
  {
    double left, bottom, right, top;
  };
  struct Layout
  {
    KaGeVector3d x, y, normal;
    double gap = 0.0;
    std::vector<Compartment> compartments;
  };
  Layout layout(const KaDbFcf* pFcf) const;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  // World coordinates.
  KaGePoint3d m_location;
  KaGeVector3d m_normal{0.0, 0.0, 1.0};
  KaGeVector3d m_direction{1.0, 0.0, 0.0};
  KaString m_text;
  KaDbObjectId m_styleId;
  KaString m_styleName;
  // R13 and R14 DWG files keep the text height and gap of the style in the entity.
  double m_height = 0.18;
  double m_gap = 0.09;
  double m_thickness = 0.0; // planar audit
};

#endif
