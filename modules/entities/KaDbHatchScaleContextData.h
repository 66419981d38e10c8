#ifndef KA_DB_HATCH_SCALE_CONTEXT_DATA_H
#define KA_DB_HATCH_SCALE_CONTEXT_DATA_H

#include "KaDbAnnotScaleObjectContextData.h"
#include "KaHatchPatternManager.h"

// What an annotative hatch keeps per annotation scale: its pattern scale and the pattern's lines at that
// scale (none for a solid fill).
class KaDbHatchScaleContextData : public KaDbAnnotScaleObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbHatchScaleContextData);

  KaDbHatchScaleContextData();

  double patternScale() const;
  // A scale that is not above 0 or not finite is refused (invalid input).
  KaResult setPatternScale(double scale);
  KaHatchPatternManager::Pattern patternLines() const;
  void setPatternLines(const KaHatchPatternManager::Pattern& lines);

  // From data of this class: all of it; from a hatch: its pattern; else nothing.
  void copyFrom(const KaRxObject* pSource) override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbHatchScaleContextDataPtr = KaSmartPtr<KaDbHatchScaleContextData>;

#endif
