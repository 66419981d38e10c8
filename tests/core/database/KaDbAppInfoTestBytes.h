/*
 * Lets tests spell out a block field by field and read it as a stream. The writers append to one
 * byte vector and return the builder, so calls can be chained in file order; stream() then copies
 * the bytes into a new memory stream.
 */
#ifndef KA_DB_APP_INFO_TEST_BYTES_H
#define KA_DB_APP_INFO_TEST_BYTES_H

#include "KaGUID.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"

#include <cstdint>
#include <string>
#include <vector>

// Builds application-information blocks byte by byte, little-endian, as a file stores them.
struct KaAppInfoBytes
{
  std::vector<std::uint8_t> bytes;

  // Low byte first: 0x1234 becomes 34 12. Bits above the low 16 are dropped.
  KaAppInfoBytes& u16(unsigned v)
  {
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    return *this;
  }
  KaAppInfoBytes& u32(std::uint32_t v)
  {
    u16(v & 0xFFFF);
    return u16(v >> 16);
  }
  KaAppInfoBytes& guid(const KaGUID& g)
  {
    bytes.insert(bytes.end(), g.bytes().begin(), g.bytes().end());
    return *this;
  }
  // The units of the text, then the terminator the count includes.
  KaAppInfoBytes& str(const std::wstring& text)
  {
    // "AppInfo" has 7 units and gets the count 8.
    u16(static_cast<unsigned>(text.size() + 1));
    for (wchar_t c : text)
      u16(static_cast<unsigned>(c));
    return u16(0);
  }
  KaSmartPtr<KaStreamBuf> stream() const
  {
    KaSmartPtr<KaStreamBuf> p = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(64u);
    if (!bytes.empty())
      p->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    // Back to the start, as writing left the position at the end.
    p->rewind();
    return p;
  }
};

// The fixed last byte keeps the GUID from being null, even when first is 0.
inline KaGUID kaTestGuid(std::uint8_t first)
{
  KaGUID g;
  g.bytes()[0] = first;
  g.bytes()[15] = 0xAB;
  return g;
}

#endif
