#ifndef KA_DB_TEXT_ITERATOR_H
#define KA_DB_TEXT_ITERATOR_H

#include "KaBaseTextIterator.h"

class KaGiTextStyle;

// The text iterator of drawing text, bound to a text style's fonts.
class KA_EXPORT KaDbTextIterator : public KaBaseTextIterator
{
public:
  // A walk over the text: length -1 runs to the terminating 0; raw returns control sequences as they
  // stand. The text and the style are not copied. A missing style gives no fonts. Throws 5 for a length
  // below -1 or a missing text with a positive length.
  static KaSmartPtr<KaDbTextIterator> createObject(const wchar_t* pText, int length, bool raw, KaCodePageId codePage,
                                                   const KaGiTextStyle* pStyle);
};

#endif
