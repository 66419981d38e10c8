#ifndef KA_DB_TEXT_OBJECT_CONTEXT_DATA_H
#define KA_DB_TEXT_OBJECT_CONTEXT_DATA_H

#include "KaDbAnnotScaleObjectContextData.h"
#include "KaGePoint2d.h"

class KaDbTextObjectContextDataImpl;

// What an annotative text or single-line attribute keeps per annotation scale: its horizontal mode,
// rotation, position and alignment point (in the text's plane).
class KaDbTextObjectContextData : public KaDbAnnotScaleObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbTextObjectContextData);

  KaDbTextObjectContextData();

  KaInt16 horizontalMode() const;
  double rotation() const;
  KaGePoint2d positionInEcs() const;
  KaGePoint2d alignmentPointInEcs() const;
  // Modes outside 0..5 are refused (invalid input).
  KaResult setHorizontalMode(KaInt16 mode);
  void setRotation(double rotation);
  void setPositionInEcs(const KaGePoint2d& position);
  void setAlignmentPointInEcs(const KaGePoint2d& alignment);

  // From data of this class: all of it; from a text or attribute: its placement; else nothing.
  void copyFrom(const KaRxObject* pSource) override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbTextObjectContextData(KaDbTextObjectContextDataImpl* pImpl);
};

using KaDbTextObjectContextDataPtr = KaSmartPtr<KaDbTextObjectContextData>;

#endif
