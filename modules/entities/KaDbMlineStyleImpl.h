#ifndef KA_DB_MLINE_STYLE_IMPL_H
#define KA_DB_MLINE_STYLE_IMPL_H

#include "KaCmColor.h"
#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <vector>

class KaDbMlineStyle;

// The record of a multiline style, filed as KaDbClassDescription<KaDbMlineStyle> says.
class KaDbMlineStyleImpl : public KaDbObjectImpl
{
public:
  static KaDbMlineStyleImpl* getImpl(const KaDbMlineStyle* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  struct Element
  {
    double offset = 0.0;
    KaCmColor color;
    KaDbObjectId linetypeId;
    // As filed: written back when the drawing's linetypes are not modelled.
    KaString linetypeName;
  };

  KaString m_name;
  KaString m_description;
  KaInt16 m_flags = 0;
  KaCmColor m_fillColor;
  double m_startAngle = 1.5707963267948966;
  double m_endAngle = 1.5707963267948966;
  std::vector<Element> m_elements;
  bool m_inElements = false;
};

#endif
