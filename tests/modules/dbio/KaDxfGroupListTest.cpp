#include "KaDxfGroupList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Texts of every length around the pieces they are copied in, each between its neighbours, read back whole.
TEST(DxfGroupList, TextsOfEveryLengthReadBack)
{
  KaDxfGroupList::Builder b;
  std::vector<std::string> texts;
  for (std::size_t size = 0; size <= 40; ++size)
  {
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
      text += static_cast<char>('a' + (i * 7 + size) % 26);
    texts.push_back(text);
    b.addText(1, text);
    b.addReal(10, static_cast<double>(size));
  }
  const KaDxfGroupList list = b.freeze();
  KaDxfGroupList::Cursor c(list);
  KaDxfGroupList::Group g;
  for (std::size_t size = 0; size <= 40; ++size)
  {
    ASSERT_TRUE(c.next(g));
    EXPECT_EQ(g.code, 1);
    EXPECT_EQ(g.text, texts[size]) << size;
    ASSERT_TRUE(c.next(g));
    EXPECT_EQ(g.real, static_cast<double>(size));
  }
  EXPECT_FALSE(c.next(g));
}

// A group of each kind (a text past the two-byte length too) is passed over to where reading it ends, and a
// real is taken straight only under the code asked for.
TEST(DxfGroupList, SkipsAndTakesRealsWhereReadingWould)
{
  KaDxfGroupList::Builder b;
  const std::string longText(0x10000, 'x');
  b.addText(1, "abc");
  b.addText(1, longText);
  b.addReal(10, 1.5);
  b.addInteger(70, -3);    // 16-bit
  b.addInteger(90, 70000); // 32-bit
  b.addInteger(160, 1LL << 40);
  b.addInteger(290, 1);    // bool
  b.addBytes(310, "\x01\x02");
  b.addReal(20, 2.5);
  const KaDxfGroupList list = b.freeze();
  KaDxfGroupList::Cursor reading(list), skipping(list);
  KaDxfGroupList::Group g;
  while (reading.next(g))
  {
    SCOPED_TRACE(g.code);
    ASSERT_EQ(skipping.peekCode(), g.code);
    double value = 0.0;
    const char* before = skipping.position();
    EXPECT_FALSE(skipping.takeReal(g.code + 1, value));
    EXPECT_EQ(skipping.position(), before);
    if (g.kind == KaDxfGroupKind::kReal)
    {
      ASSERT_TRUE(skipping.takeReal(g.code, value));
      EXPECT_EQ(value, g.real);
    }
    else
      skipping.skip();
    EXPECT_EQ(skipping.position(), reading.position());
  }
  double value = 0.0;
  EXPECT_FALSE(skipping.takeReal(20, value)); // at the end
}
