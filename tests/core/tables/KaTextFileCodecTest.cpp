#include "KaTextFileCodec.h"

#include <gtest/gtest.h>

namespace
{
struct CodecCase
{
  int encoding;
  const char* bom;
  std::size_t bomSize;
};

const CodecCase kCodecCases[] = {
    {0, "", 0},
    {1, "", 0},
    {11, "\xEF\xBB\xBF", 3},
    {21, "\xFF\xFE", 2},
    {22, "\xFF\xFE", 2},
    {23, "\xFE\xFF", 2},
    {31, "\xFF\xFE\0\0", 4},
    {32, "\xFF\xFE\0\0", 4},
    {33, "\0\0\xFE\xFF", 4},
    {77, "", 0},
};
} // namespace

// Each encoding writes its mark and reads back what it wrote, even text beyond the first plane.
TEST(TextFileCodec, EveryEncodingRoundTrips)
{
  const KaString text(L"*GAS\u00e9\U0001F600,x\r\nA,.5\r\n");
  for (const CodecCase& c : kCodecCases)
  {
    SCOPED_TRACE(c.encoding);
    const auto format = KaTextFileCodec::formatOf(c.encoding);
    EXPECT_EQ(KaTextFileCodec::byteOrderMark(format), std::string(c.bom, c.bomSize));
    const std::string bytes = KaTextFileCodec::byteOrderMark(format) + KaTextFileCodec::encode(text, format);
    const auto lines = KaTextFileCodec::decodeLines(bytes, format);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], KaString(L"*GAS\u00e9\U0001F600,x"));
    EXPECT_EQ(lines[1], KaString(L"A,.5"));
  }
}

TEST(TextFileCodec, LineEndsAndBytesThatAreNoUtf8)
{
  const auto lines = KaTextFileCodec::decodeLines("a\nb\rc\r\n\r\nd\xE9", KaTextFileCodec::kUtf8);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], KaString(L"a"));
  EXPECT_EQ(lines[1], KaString(L"b"));
  EXPECT_EQ(lines[2], KaString(L"c"));
  EXPECT_EQ(lines[3], KaString(L""));
  EXPECT_EQ(lines[4], KaString(L"d\u00e9")); // the lone byte makes the whole file Latin-1
  EXPECT_TRUE(KaTextFileCodec::decodeLines("", KaTextFileCodec::kUtf8).empty());
  // A truncated wide file keeps its whole units only.
  EXPECT_EQ(KaTextFileCodec::decodeLines(std::string("\xFF\xFE" "A\0B", 5), KaTextFileCodec::kUtf8).at(0),
            KaString(L"A"));
}
