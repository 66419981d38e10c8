/*
 * Hands out the 16-byte marks and compares file bytes with them. The start marks are written out
 * as tables, and the end marks are worked out from them at compile time, so the two of a pair
 * cannot drift apart. A comparison looks its mark up through the same switch that serves direct
 * callers, and all of it works on constant data.
 */
#include "KaDwgSentinel.h"

#include <cstring>

namespace
{
constexpr KaUInt8 kFileHeaderBytes[16] = {0x95, 0xA0, 0x4E, 0x28, 0x99, 0x82, 0x1A, 0xE5,
                                     0x5E, 0x41, 0xE0, 0x5F, 0x9D, 0x3A, 0x4D, 0x00};
constexpr KaUInt8 kHeaderBytes[16] = {0xCF, 0x7B, 0x1F, 0x23, 0xFD, 0xDE, 0x38, 0xA9,
                                 0x5F, 0x7C, 0x68, 0xB8, 0x4E, 0x6D, 0x33, 0x5F};
constexpr KaUInt8 kClassesBytes[16] = {0x8D, 0xA1, 0xC4, 0xB8, 0xC4, 0xA9, 0xF8, 0xC5,
                                  0xC0, 0xDC, 0xF4, 0x5F, 0xE7, 0xCF, 0xB6, 0x8A};
constexpr KaUInt8 kSecondHeaderBytes[16] = {0xD4, 0x7B, 0x21, 0xCE, 0x28, 0x93, 0x9F, 0xBF,
                                       0x53, 0x24, 0x40, 0x09, 0x12, 0x3C, 0xAA, 0x01};
constexpr KaUInt8 kImageBytes[16] = {0x1F, 0x25, 0x6D, 0x07, 0xD4, 0x36, 0x28, 0x28,
                                0x9D, 0x57, 0xCA, 0x3F, 0x9D, 0x44, 0x10, 0x2B};

struct Turned
{
  KaUInt8 b[16];
  constexpr explicit Turned(const KaUInt8 (&start)[16]) : b{}
  {
    // ~ works on an int, so the cast keeps just the low 8 bits: 0xCF turns into 0x30.
    for (int i = 0; i < 16; ++i)
      b[i] = static_cast<KaUInt8>(~start[i]);
  }
};
constexpr Turned kTurnedHeaderEnd(kHeaderBytes);
constexpr Turned kTurnedClassesEnd(kClassesBytes);
constexpr Turned kTurnedSecondHeaderEnd(kSecondHeaderBytes);
constexpr Turned kTurnedImageEnd(kImageBytes);
} // namespace

const KaUInt8* KaDwgSentinel::bytes(Kind kind)
{
  switch (kind)
  {
  case kFileHeaderEnd:
    return kFileHeaderBytes;
  case kHeaderStart:
    return kHeaderBytes;
  case kHeaderEnd:
    return kTurnedHeaderEnd.b;
  case kClassesStart:
    return kClassesBytes;
  case kClassesEnd:
    return kTurnedClassesEnd.b;
  case kSecondHeaderStart:
    return kSecondHeaderBytes;
  case kSecondHeaderEnd:
    return kTurnedSecondHeaderEnd.b;
  case kImageStart:
    return kImageBytes;
  case kImageEnd:
    return kTurnedImageEnd.b;
  }
  // Reached only by a value that is none of the enumerators; the result is thus never null.
  return kFileHeaderBytes;
}

bool KaDwgSentinel::matches(Kind kind, const KaUInt8* p)
{
  // No length is passed in: the caller must see to it that 16 bytes can be read at p.
  return std::memcmp(bytes(kind), p, kSize) == 0;
}
