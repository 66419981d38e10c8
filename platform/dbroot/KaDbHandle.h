#ifndef KA_DB_HANDLE_H
#define KA_DB_HANDLE_H

#include "KaRootExport.h"
#include "KaString.h"

// The persistent 64-bit handle of an object within its drawing; 0 is the null handle.
class KA_EXPORT KaDbHandle
{
public:
  constexpr KaDbHandle() = default;
  constexpr KaDbHandle(KaUInt64 value) : m_value(value) {}
  // From hexadecimal text as drawings store it; text that is not a handle gives the null handle.
  explicit KaDbHandle(const KaString& hex);

  constexpr operator KaUInt64() const { return m_value; }
  constexpr bool isNull() const { return m_value == 0; }
  void setNull() { m_value = 0; }

  // Upper-case hexadecimal without leading zeros ("0" for the null handle).
  KaString ascii() const;
  // The eight bytes, least significant first.
  void bytes(KaUInt8 out[8]) const;

  KaDbHandle& operator++()
  {
    ++m_value;
    return *this;
  }
  KaDbHandle operator+(KaUInt64 n) const { return KaDbHandle(m_value + n); }
  KaDbHandle& operator+=(KaUInt64 n)
  {
    m_value += n;
    return *this;
  }

private:
  KaUInt64 m_value = 0;
};

#endif
