#ifndef KA_DB_MTEXT_ATTRIBUTE_OBJECT_CONTEXT_DATA_H
#define KA_DB_MTEXT_ATTRIBUTE_OBJECT_CONTEXT_DATA_H

#include "KaDbMTextObjectContextData.h"
#include "KaDbTextObjectContextData.h"

// What an annotative attribute or attribute definition with a multiline part keeps per annotation scale:
// the single line's placement (as text data) and the multiline part's frame (as MTEXT data).
class KaDbMTextAttributeObjectContextData : public KaDbTextObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbMTextAttributeObjectContextData);

  KaDbMTextAttributeObjectContextData();

  // A copy of the multiline part's data; null when the data has none.
  KaDbMTextObjectContextDataPtr mtextData() const;
  // Null takes the multiline part's data away.
  void setMTextData(const KaDbMTextObjectContextData* pData);

  // From data of this class: all of it; from an attribute or definition: its placement and its
  // multiline part's frame; from other text: its placement; else nothing.
  void copyFrom(const KaRxObject* pSource) override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbMTextAttributeObjectContextDataPtr = KaSmartPtr<KaDbMTextAttributeObjectContextData>;

#endif
