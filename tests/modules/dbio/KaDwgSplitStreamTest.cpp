// The object data of 2007 and later against bits worked out by hand: the type with its 2-bit prefix
// (2010 on), and where the text stream at the end of the data begins.
#include "KaBitBinaryData.h"
#include "KaDwgFileFiler.h"
#include "KaDwgR21Stream.h"
#include "KaError.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Bits from a string of '0' and '1', first bit first.
KaBitBinaryData bitsOf(const std::string& text)
{
  KaBitBinaryData bits;
  bits.setBitSize(text.size());
  KaUInt8* p = bits.asArrayPtr();
  for (std::size_t i = 0; i < (text.size() + 7) / 8; ++i)
    p[i] = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '1')
      p[i / 8] |= static_cast<KaUInt8>(0x80 >> (i % 8));
  return bits;
}

std::string textOf(const KaBinaryData& data, KaUInt64 nBits)
{
  std::string out;
  for (KaUInt64 i = 0; i < nBits; ++i)
    out.push_back((data.getPtr()[i / 8] & (0x80 >> (i % 8))) ? '1' : '0');
  return out;
}
} // namespace

TEST(DwgSplitStream, ObjectTypeByVersion)
{
  struct Case
  {
    KaDb::DwgVersion version;
    std::string bits;
    int type;
  };
  const Case cases[] = {
      {KaDb::kDHL_2010, "00" "00010011", 0x13},                  // a byte
      {KaDb::kDHL_2010, "01" "00000010", 0x1F2},                 // a byte above 0x1F0
      {KaDb::kDHL_2018, "10" "11110100" "00000001", 500},        // 16 bits, low byte first
      {KaDb::kDHL_2013, "11" "11110101" "00000001", 501},
      {KaDb::kDHL_2004, "01" "00000010", 2},                     // before 2010: a short
      {KaDb::kDHL_2004, "00" "11110100" "00000001", 500},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.bits);
    KaBitBinaryData data = bitsOf(c.bits);
    KaStaticRxObject<KaDwgStream> s;
    s.openR(&data);
    EXPECT_EQ(KaDwgFileFiler::rdObjectType(s, c.version), c.type);
    EXPECT_EQ(s.tell(), c.bits.size());
    // Written back in its shortest form: the "11" prefix is never written, and 500 takes the byte above 0x1F0.
    KaBinaryData out;
    KaStaticRxObject<KaDwgStream> w;
    w.openW(&out);
    KaDwgFileFiler::wrObjectType(w, c.version, c.type);
    const KaUInt64 n = w.tell();
    EXPECT_EQ(n, KaDwgFileFiler::objectTypeBits(c.version, c.type));
    if (c.bits.rfind("11", 0) != 0 && n == c.bits.size())
      EXPECT_EQ(textOf(out, n), c.bits);
    else if (c.type == 500 && c.version >= KaDb::kDHL_2010)
      EXPECT_EQ(textOf(out, n), "01" "00000100");
  }
  KaBitBinaryData cut = bitsOf("10" "1111");
  KaStaticRxObject<KaDwgStream> s;
  s.openR(&cut);
  EXPECT_THROW(KaDwgFileFiler::rdObjectType(s, KaDb::kDHL_2010), KaError);
}

TEST(DwgSplitStream, TextStreamStart)
{
  struct Case
  {
    const char* what;
    std::string bits;
    KaUInt64 start; // ~0: fails
  };
  const std::string data = "1111";
  const std::string text = "0000000000000010"; // 16 bits of text
  const Case cases[] = {
      {"no text: the last bit is clear, and no data", data + "0", 4},
      {"a size in 15 bits", data + text + "00010000" "00000000" + "1", 4},
      {"the size's high bit asks for 16 more bits before it", data + text + "00000000" "00000000" + "00010000" "10000000" + "1", 4},
      {"a size reaching before the data", data + text + "00100000" "00000000" + "1", ~KaUInt64(0)},
      {"a high word reaching before the data", data + text + "00000001" "00000000" + "00010000" "10000000" + "1", ~KaUInt64(0)},
      {"no room for the size", data + "0001" + "1", ~KaUInt64(0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaBitBinaryData bits = bitsOf(c.bits);
    KaStaticRxObject<KaDwgStream> s;
    s.openR(&bits);
    if (c.start == ~KaUInt64(0))
      EXPECT_THROW(KaDwgFileFiler::stringStreamStart(s, 0, c.bits.size()), KaError);
    else
      EXPECT_EQ(KaDwgFileFiler::stringStreamStart(s, 0, c.bits.size()), c.start);
  }
}

TEST(DwgSplitStream, TextComesFromItsStream)
{
  // Count 2 as a bit short ("00" and 16 bits), then "AB" in 16-bit units.
  KaBitBinaryData strings = bitsOf("00" "00000010" "00000000" "01000001" "00000000" "01000010" "00000000");
  KaStaticRxObject<KaDwgR21Stream> text;
  text.openR(&strings);
  KaBitBinaryData data = bitsOf("00000000");
  KaStaticRxObject<KaDwgFileFiler> filer;
  filer.openR(&data);
  filer.setVersion(KaDb::kDHL_2010, KaDb::kMRelease0);
  EXPECT_EQ(filer.rdString(), KaString()); // no text stream: every text is empty
  filer.setStringStream(&text);
  EXPECT_EQ(filer.rdString(), KaString(L"AB"));
  EXPECT_EQ(filer.tell(), 0u);
}
