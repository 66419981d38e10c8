#ifndef KA_TEXT_ITERATOR_H
#define KA_TEXT_ITERATOR_H

#include "KaCharacterProperties.h"
#include "KaRootExport.h"

// Walks the characters of a text string. Unless raw, it reads the control sequences of drawing text:
// %%d, %%p, %%c (degree, plus-minus, diameter), %%% (percent), %%nnn (a three-digit character code),
// %%u and %%o (underline and overline on or off, no character of their own) and \U+XXXX (a Unicode
// character). A sequence that is cut short or names nothing is returned as plain characters.
// The text and the fonts are not copied: the caller keeps them alive.
class KA_EXPORT KaTextIterator
{
public:
  // A length of -1 walks to the terminating 0; a 0 inside an explicit length ends the walk there too.
  // Throws 5 for a length below -1 or for a missing text with a positive length.
  KaTextIterator(const wchar_t* pText, int length, bool raw, KaCodePageId codePage, const KaString* pFont,
                 const KaString* pBigFont);

  // The next character, or 0 at the end (and on every later call).
  wchar_t nextChar();
  const KaCharacterProperties& currProperties() const { return m_props; }
  // Where the next call reads from.
  const wchar_t* currPos() const { return m_pCur; }

private:
  // Whether n more characters can be read from the current position.
  bool has(int n) const;
  bool readControl(wchar_t& ch);
  bool readUnicode(const wchar_t* p, wchar_t& ch) const;

  const wchar_t* m_pCur;
  const wchar_t* m_pEnd; // null: up to the terminating 0
  bool m_raw;
  KaCharacterProperties m_props;
};

#endif
