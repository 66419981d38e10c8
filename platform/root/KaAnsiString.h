/*
 * Wraps a std::string, converting implicitly from and to C strings; length and comparison work on
 * bytes.
 */
#ifndef KA_ANSI_STRING_H
#define KA_ANSI_STRING_H

#include "KaRootExport.h"

#include <string>

class KaString;

// Narrow text: bytes in a code page, UTF-8 unless said otherwise.
class KA_EXPORT KaAnsiString
{
public:
  KaAnsiString() = default;
  // Null becomes empty text, as std::string must not be built from a null pointer.
  KaAnsiString(const char* s) : m_s(s ? s : "") {}
  KaAnsiString(const char* s, std::size_t n) : m_s(s, n) {}
  KaAnsiString(std::string s) : m_s(std::move(s)) {}
  // Wide text becomes UTF-8.
  explicit KaAnsiString(const KaString& s);

  const char* c_str() const { return m_s.c_str(); }
  // The pointer lasts only until the text is changed or destroyed.
  operator const char*() const { return m_s.c_str(); }
  const std::string& str() const { return m_s; }
  // Counts bytes: one accented letter in UTF-8 can count as 2.
  int getLength() const { return static_cast<int>(m_s.size()); }
  bool isEmpty() const { return m_s.empty(); }

  KaAnsiString& operator+=(const KaAnsiString& s) { m_s += s.m_s; return *this; }
  friend bool operator==(const KaAnsiString& a, const KaAnsiString& b) { return a.m_s == b.m_s; }
  friend bool operator<(const KaAnsiString& a, const KaAnsiString& b) { return a.m_s < b.m_s; }

private:
  std::string m_s;
};

#endif
