#include "KaGiVariant.h"

#include <gtest/gtest.h>

// A table holds its elements in the order they were set; setting a name again replaces its value, and a
// value of another type empties the table.
TEST(GiVariant, TablesOfNamedValues)
{
  KaGiVariant table;
  EXPECT_EQ(table.getElem(KaString(L"a")), nullptr);
  table.setElem(KaString(L"a"), KaGiVariant(KaInt32(1)));
  table.setElem(KaString(L"b"), KaGiVariant(2.5));
  table.setElem(KaString(L"a"), KaGiVariant(KaString(L"x")));
  EXPECT_EQ(table.type(), KaGiVariant::kTable);
  ASSERT_EQ(table.elementCount(), 2);
  EXPECT_EQ(table.elementName(0), KaString(L"a"));
  EXPECT_EQ(table.getElem(KaString(L"a"))->asString(), KaString(L"x"));
  KaGiVariant same = table;
  EXPECT_EQ(same, table);
  same.setElem(KaString(L"b"), KaGiVariant(3.5));
  EXPECT_NE(same, table);
  same.set(true);
  EXPECT_EQ(same.elementCount(), 0);
  EXPECT_EQ(same.getElem(KaString(L"a")), nullptr);
  same.setElem(KaString(L"c"), KaGiVariant(false));
  EXPECT_EQ(same.elementCount(), 1);
}
