// The value writers of the system-variable dictionary: whatever the item held, it ends as a 16-bit integer.

#include "KaSysVarFixture.h"
#include "KaSysVarValueWriters.h"

TEST_F(KaSysVarTest, FlagsAreWrittenAsSixteenBitIntegers)
{
  const struct
  {
    bool value;
    KaResBufPtr pItem;
    KaInt16 expected;
  } cases[] = {
      {true, KaResBuf::newRb(5005, L"text"), 1},
      {false, KaResBuf::newRb(5001, 2.5), 0},
      {true, KaResBuf::newRb(5003, KaInt16(7)), 1},
  };
  for (const auto& c : cases)
  {
    KATBOOL_to_resbuf(c.value, c.pItem.get());
    EXPECT_EQ(c.pItem->restype(), 5003);
    EXPECT_EQ(c.pItem->getInt16(), c.expected);
  }
  KaResBufPtr pItem = KaResBuf::newRb(5005, L"x");
  KaInt16_to_resbuf(-3, pItem.get());
  EXPECT_EQ(pItem->restype(), 5003);
  EXPECT_EQ(pItem->getInt16(), -3);
}
