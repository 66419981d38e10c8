#ifndef KA_GI_VISUAL_STYLE_IMPL_H
#define KA_GI_VISUAL_STYLE_IMPL_H

#include "KaGiVisualStyleDataContainer.h"

// The property block of a visual style object: as the free-standing container, but the silhouette width
// (21) keeps a signed and the isolines (23) an unsigned 16-bit value, as their accessors and the older
// file layouts do, so that every version of a file reads back the same value.
class KA_EXPORT KaGiVisualStyleImpl : public KaGiVisualStyleDataContainer
{
public:
  static KaSmartPtr<KaGiVisualStyleImpl> createObject();

  using KaGiVisualStyleDataContainer::setTrait;
  bool setTrait(int id, const KaGiVariant* pValue, int operation) override;
};

#endif
