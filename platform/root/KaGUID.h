#ifndef KA_GUID_H
#define KA_GUID_H

#include "KaRootExport.h"

#include <array>
#include <compare>
#include <cstdint>

// A 16-byte globally unique identifier, kept as the bytes appear in a file. The total order is the
// plain byte-by-byte order, so maps keyed by identifiers iterate the same way on every machine.
class KaGUID
{
public:
  KaGUID() = default;
  explicit KaGUID(const std::array<std::uint8_t, 16>& bytes) : m_bytes(bytes) {}

  const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }
  std::array<std::uint8_t, 16>& bytes() { return m_bytes; }
  bool isNull() const
  {
    for (std::uint8_t b : m_bytes)
      if (b)
        return false;
    return true;
  }

  friend bool operator==(const KaGUID& a, const KaGUID& b) = default;
  friend std::strong_ordering operator<=>(const KaGUID& a, const KaGUID& b) { return a.m_bytes <=> b.m_bytes; }

private:
  std::array<std::uint8_t, 16> m_bytes{};
};

#endif
