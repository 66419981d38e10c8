#include "KaDwgCrc.h"

#include <array>

namespace
{
constexpr std::array<KaUInt16, 256> makeTable()
{
  std::array<KaUInt16, 256> table{};
  for (unsigned i = 0; i < 256; ++i)
  {
    unsigned c = i;
    for (int bit = 0; bit < 8; ++bit)
      c = (c & 1) ? (c >> 1) ^ 0xA001u : c >> 1;
    table[i] = static_cast<KaUInt16>(c);
  }
  return table;
}
constexpr std::array<KaUInt16, 256> kTable = makeTable();
static_assert(kTable[1] == 0xC0C1 && kTable[255] == 0x4040);

// kShifted[k][i]: the table's entry for byte i followed by k zero bytes, so that eight bytes go at once.
constexpr std::array<std::array<KaUInt16, 256>, 8> makeShifted()
{
  std::array<std::array<KaUInt16, 256>, 8> t{};
  t[0] = kTable;
  for (int k = 1; k < 8; ++k)
    for (unsigned i = 0; i < 256; ++i)
      t[k][i] = static_cast<KaUInt16>((t[k - 1][i] >> 8) ^ kTable[t[k - 1][i] & 0xFFu]);
  return t;
}
constexpr auto kShifted = makeShifted();
} // namespace

KaUInt16 KaDwgCrc::compute(KaUInt16 seed, const void* pData, std::size_t nBytes)
{
  const auto* p = static_cast<const KaUInt8*>(pData);
  unsigned crc = seed;
  for (; nBytes >= 8; nBytes -= 8, p += 8)
  {
    const unsigned x = crc ^ (p[0] | (unsigned(p[1]) << 8));
    crc = kShifted[7][x & 0xFFu] ^ kShifted[6][x >> 8] ^ kShifted[5][p[2]] ^ kShifted[4][p[3]] ^ kShifted[3][p[4]] ^
          kShifted[2][p[5]] ^ kShifted[1][p[6]] ^ kShifted[0][p[7]];
  }
  for (; nBytes >= 4; nBytes -= 4, p += 4)
  {
    const unsigned x = crc ^ (p[0] | (unsigned(p[1]) << 8));
    crc = kShifted[3][x & 0xFFu] ^ kShifted[2][x >> 8] ^ kShifted[1][p[2]] ^ kShifted[0][p[3]];
  }
  for (std::size_t i = 0; i < nBytes; ++i)
    crc = (crc >> 8) ^ kTable[(crc ^ p[i]) & 0xFFu];
  return static_cast<KaUInt16>(crc);
}

KaUInt16 KaDwgCrc::fileHeaderMask(int nLocators)
{
  switch (nLocators)
  {
  case 3:
    return 0xA598;
  case 4:
    return 0x8101;
  case 5:
    return 0x3CC4;
  case 6:
    return 0x8461;
  default:
    return 0;
  }
}
