#ifndef KA_NAME_ITERATOR_H
#define KA_NAME_ITERATOR_H

#include "KaString.h"

// A cursor over the characters of a name, and the name's conversions for older file versions. The name
// must outlive it. A name of 65535 characters or more is refused with 5 ("Invalid input").
class KA_EXPORT KaNameIterator
{
public:
  KaNameIterator(const KaString& name, int codePage = 0);

  int length() const { return m_name.getLength(); }
  int codepage() const { return m_codePage; }
  // Position of the character or of the first character of the set; -1 when absent.
  int find(wchar_t c) const;
  int findOneOf(const wchar_t* set) const;
  KaString left(int n) const { return m_name.left(n); }
  KaString right(int n) const { return m_name.right(n); }
  KaString makeUpper() const;
  KaString replace(wchar_t from, wchar_t to) const;
  // The name followed by the text.
  KaString add(const KaString& text) const { return m_name + text; }
  // The name without its last (length of text) characters, followed by the text; the text alone when it
  // is not shorter than the name.
  KaString replaceLastChars(const KaString& text) const;
  // Upper case; every character R14 names cannot hold becomes '_' (a leading '*' stays).
  KaString convertToR14Name() const;

private:
  const KaString& m_name;
  int m_codePage;
};

// False for the characters R14 names cannot hold: control characters, blank, '.', '(', ')', '[', ']', '+' and '&'.
KA_EXPORT bool kaIsValidR14Char(wchar_t c);

#endif
