/*
 * Keeps the pattern factor and lines as plain public fields, which the filing methods, the audit
 * and the public class use directly.
 */
#ifndef KA_DB_HATCH_SCALE_CONTEXT_DATA_IMPL_H
#define KA_DB_HATCH_SCALE_CONTEXT_DATA_IMPL_H

#include "KaDbAnnotScaleObjectContextDataImpl.h"
#include "KaHatchPatternManager.h"

class KaDbHatchScaleContextData;

// A hatch pattern at one annotation scale.
class KaDbHatchScaleContextDataImpl : public KaDbAnnotScaleObjectContextDataImpl
{
public:
  static KaDbHatchScaleContextDataImpl* getImpl(const KaDbHatchScaleContextData* pData);

  KaResult dwgInContextData(KaDbDwgFiler* pFiler) override;
  void dwgOutContextData(KaDbDwgFiler* pFiler) const override;
  void audit(KaDbAuditInfo* pAudit) override;

  double m_patternScale = 1.0;
  // Angles are in radians; the list stays empty until lines are read, set or copied in.
  KaHatchPatternManager::Pattern m_lines;
};

#endif
