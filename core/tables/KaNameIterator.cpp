#include "KaNameIterator.h"
#include "KaError.h"

#include <cwchar>
#include <cwctype>

KaNameIterator::KaNameIterator(const KaString& name, int codePage) : m_name(name), m_codePage(codePage)
{
  if (name.getLength() > 65534)
    throw KaError(eInvalidInput, KaString().format(L"a name of %d characters", name.getLength()));
}

int KaNameIterator::find(wchar_t c) const
{
  return m_name.find(c);
}

int KaNameIterator::findOneOf(const wchar_t* set) const
{
  for (int i = 0; i < m_name.getLength(); ++i)
    if (std::wcschr(set, m_name[i]))
      return i;
  return -1;
}

KaString KaNameIterator::makeUpper() const
{
  KaString upper = m_name;
  upper.makeUpper();
  return upper;
}

KaString KaNameIterator::replace(wchar_t from, wchar_t to) const
{
  KaString out;
  for (int i = 0; i < m_name.getLength(); ++i)
    out += m_name[i] == from ? to : m_name[i];
  return out;
}

KaString KaNameIterator::replaceLastChars(const KaString& text) const
{
  if (m_name.getLength() > text.getLength())
    return m_name.left(m_name.getLength() - text.getLength()) + text;
  return text;
}

KaString KaNameIterator::convertToR14Name() const
{
  KaString out;
  for (int i = 0; i < m_name.getLength(); ++i)
  {
    const wchar_t c = m_name[i];
    out += (i == 0 && c == L'*') || kaIsValidR14Char(c) ? c : L'_';
  }
  out.makeUpper();
  return out;
}

bool kaIsValidR14Char(wchar_t c)
{
  // A control character (a damaged file's NUL above all, which cut the name short wherever it was looked up)
  // is no name's either.
  return c >= 0x20 && std::wcschr(L" .()[]+&", c) == nullptr;
}
