/*
 * Wraps a std::wstring with int positions and lengths, printf-style formatting and UTF-8
 * conversion. In the searches -1 means not found, and as a count for mid it means up to the end.
 * The text is held by value, so copies are independent, and a pointer from c_str is good only
 * until the string changes or goes away.
 */
#ifndef KA_STRING_H
#define KA_STRING_H

#include "KaRootExport.h"

#include <cstdarg>
#include <string>
#include <string_view>

class KaAnsiString;

// Wide text of the core: 32-bit code units (wchar_t is 32 bits on this platform).
class KA_EXPORT KaString
{
public:
  static const KaString kEmpty;

  KaString() = default;
  KaString(const wchar_t* s) : m_s(s ? s : L"") {}
  // Takes exactly n units, embedded zeros included, so s must hold that many.
  KaString(const wchar_t* s, std::size_t n) : m_s(s, n) {}
  KaString(std::wstring s) : m_s(std::move(s)) {}
  KaString(std::wstring_view s) : m_s(s) {}
  KaString(wchar_t ch, std::size_t count) : m_s(count, ch) {}
  // Narrow text is taken as UTF-8.
  explicit KaString(const char* utf8);
  explicit KaString(const KaAnsiString& s);

  const wchar_t* c_str() const { return m_s.c_str(); }
  operator const wchar_t*() const { return m_s.c_str(); }
  const std::wstring& str() const { return m_s; }
  std::wstring& str() { return m_s; }

  int getLength() const { return static_cast<int>(m_s.size()); }
  bool isEmpty() const { return m_s.empty(); }
  // Checked access: a negative index turns into a huge position and throws std::out_of_range like
  // one past the end.
  wchar_t getAt(int i) const { return m_s.at(static_cast<std::size_t>(i)); }
  // Unchecked access: the index must lie between 0 and getLength().
  wchar_t operator[](int i) const { return m_s[static_cast<std::size_t>(i)]; }
  KaString& empty() { m_s.clear(); return *this; }

  int compare(const wchar_t* s) const;
  // Case-insensitive, by simple per-character folding.
  int iCompare(const wchar_t* s) const;

  KaString& makeUpper();
  KaString& makeLower();
  KaString mid(int start, int count = -1) const;
  // A negative count passes through to mid and gives the whole text, whereas right gives empty
  // text for it.
  KaString left(int count) const { return mid(0, count); }
  KaString right(int count) const;
  int find(wchar_t ch, int start = 0) const;
  int find(const wchar_t* s, int start = 0) const;
  int reverseFind(wchar_t ch) const;

  KaString& format(const wchar_t* fmt, ...);
  KaString& formatV(const wchar_t* fmt, va_list args);

  std::string toUtf8() const;

  KaString& operator+=(const KaString& s) { m_s += s.m_s; return *this; }
  KaString& operator+=(const wchar_t* s) { m_s += s; return *this; }
  KaString& operator+=(wchar_t c) { m_s += c; return *this; }
  // The left operand is a copy that becomes the result, so neither argument changes.
  friend KaString operator+(KaString a, const KaString& b) { a += b; return a; }
  friend KaString operator+(KaString a, const wchar_t* b) { a += b; return a; }

  friend bool operator==(const KaString& a, const KaString& b) { return a.m_s == b.m_s; }
  friend bool operator==(const KaString& a, const wchar_t* b) { return a.m_s == (b ? b : L""); }
  friend bool operator<(const KaString& a, const KaString& b) { return a.m_s < b.m_s; }

  // Orderings used as dictionary key comparisons.
  struct lessnocase
  {
    // Keys that differ only in case are equivalent under this ordering, so a map using it keeps
    // one entry for "Line" and "LINE".
    bool operator()(const KaString& a, const KaString& b) const { return a.iCompare(b.c_str()) < 0; }
  };

private:
  std::wstring m_s;
};

KA_EXPORT std::wstring kaUtf8ToWide(std::string_view utf8);
KA_EXPORT std::string kaWideToUtf8(std::wstring_view wide);

#endif
