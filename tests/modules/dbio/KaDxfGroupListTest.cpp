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
