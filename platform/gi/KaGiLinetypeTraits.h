#ifndef KA_GI_LINETYPE_TRAITS_H
#define KA_GI_LINETYPE_TRAITS_H

#include "KaGiDrawableTraits.h"

class KaGiLinetypeDash;

// What a linetype hands the drawer before lines are drawn with it: its dashes, the length of one repeat,
// and the scale its pattern is drawn at (annotation scaling divides it).
class KaGiLinetypeTraits : public KaGiDrawableTraits
{
public:
  virtual double scale() const = 0;
  // The dashes in pattern order; count 0 for a continuous line.
  virtual void setLineType(const KaGiLinetypeDash* pDashes, int count) = 0;
  virtual void setScale(double scale) = 0;
  virtual double patternLength() const = 0;
  virtual void setPatternLength(double length) = 0;
};

#endif
