#ifndef KA_BASE_TEXT_ITERATOR_H
#define KA_BASE_TEXT_ITERATOR_H

#include "KaCharacterProperties.h"
#include "KaRxObject.h"
#include "KaSmartPtr.h"

// A counted walk over the characters of a text with their formatting. It has no run-time class of its
// own: it answers queries as a run-time object.
class KA_EXPORT KaBaseTextIterator : public KaRxObject
{
public:
  // The next character code, or 0 at the end.
  virtual wchar_t nextChar() = 0;
  // The formatting of the character returned last; owned by the iterator.
  virtual const KaCharacterProperties* currProperties() const = 0;
  // Where in the caller's text the next character is read from.
  virtual const wchar_t* currPos() const = 0;
};

using KaBaseTextIteratorPtr = KaSmartPtr<KaBaseTextIterator>;

#endif
