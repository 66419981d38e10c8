#ifndef KA_DB_MTEXT_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_MTEXT_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbAnnotScaleObjectContextDataImpl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbMTextObjectContextData;

// An MTEXT's frame and columns at one annotation scale (world coordinates, as the MTEXT keeps them).
class KaDbMTextObjectContextDataImpl : public KaDbAnnotScaleObjectContextDataImpl
{
public:
  static KaDbMTextObjectContextDataImpl* getImpl(const KaDbMTextObjectContextData* pData);

  KaResult dwgInContextData(KaDbDwgFiler* pFiler) override;
  void dwgOutContextData(KaDbDwgFiler* pFiler) const override;
  void audit(KaDbAuditInfo* pAudit) override;
  // The MTEXT's part alone, without the scale's: also the multiline part of an attribute's data.
  KaResult dwgInOwn(KaDbDwgFiler* pFiler);
  void dwgOutOwn(KaDbDwgFiler* pFiler) const;
  // Returns the count of groups not known.
  int dxfInOwn(KaDbDxfFiler* pFiler);
  void dxfOutOwn(KaDbDxfFiler* pFiler) const;
  void auditOwn(KaDbAuditInfo* pAudit, const KaDbObjectId& id, const wchar_t* name);
  // Column heights are kept for dynamic columns without auto height only.
  bool holdsHeights() const { return m_columnType == 2 && !m_columnAutoHeight; }

  KaInt16 m_attachment = 1;
  KaGeVector3d m_direction{1.0, 0.0, 0.0};
  KaGePoint3d m_location;
  double m_width = 0.0;
  double m_definedHeight = 0.0;
  double m_extentsWidth = 0.0;
  double m_extentsHeight = 0.0;
  KaInt16 m_columnType = 0;
  KaInt32 m_columnCount = 0;
  double m_columnWidth = 0.0;
  double m_columnGutter = 0.0;
  bool m_columnAutoHeight = false;
  bool m_columnFlowReversed = false;
  std::vector<double> m_columnHeights;
};

#endif
