#ifndef KA_GI_VISUAL_STYLE_TRAITS_H
#define KA_GI_VISUAL_STYLE_TRAITS_H

#include "KaGiDrawableTraits.h"

class KaGiVisualStyle;

// What a visual style hands the drawer before a view is drawn with it: the style whose properties the
// drawer reads. The style stays the drawable's; the drawer holds it no longer than the drawing.
class KaGiVisualStyleTraits : public KaGiDrawableTraits
{
public:
  static KaGiVisualStyleTraits* cast(KaGiDrawableTraits* pTraits)
  {
    return dynamic_cast<KaGiVisualStyleTraits*>(pTraits);
  }

  virtual void setVisualStyle(const KaGiVisualStyle& visualStyle) = 0;
};

#endif
