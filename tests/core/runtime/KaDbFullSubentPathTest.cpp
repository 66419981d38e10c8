/*
 * Checks the identity of a subentity, made of a type, an index and sometimes a text, and the path
 * that leads to it through a list of object ids. Most paths are built from made-up stub pointers,
 * which is enough for equality and for orderings settled before the ids are looked at. Where the
 * ids themselves decide, the test needs objects in a database, because their handles are compared.
 */
#include "KaCoreFixture.h"
#include "KaDbFullSubentPath.h"

#include <gtest/gtest.h>

namespace
{
// Stubs only compared, never opened.
KaDbStub* stub(std::uintptr_t n)
{
  // Different numbers give different aligned addresses, such as 1 for 0x10 and 9 for 0x90.
  // Following such a pointer would read memory that belongs to nothing.
  return reinterpret_cast<KaDbStub*>(n * 16);
}

KaDbFullSubentPath path(std::initializer_list<std::uintptr_t> stubs, KaInt32 type, KaInt64 index)
{
  KaDbObjectIdArray ids;
  for (std::uintptr_t n : stubs)
    ids.push_back(KaDbObjectId(stub(n)));
  return KaDbFullSubentPath(ids, KaDbSubentId(type, index));
}
} // namespace

TEST(KaDbSubentId, OnlyTheTextKindKeepsAText)
{
  KaDbSubentId id(KaDbSubentId::kTextType, 3);
  id.setText(KaString(L"cell"));
  EXPECT_EQ(id.text(), KaString(L"cell"));
  KaDbSubentId same(KaDbSubentId::kTextType, 3);
  // The text counts in equality: type and index already match here, and only the missing text
  // makes the ids differ.
  EXPECT_NE(id, same);
  same.setText(KaString(L"cell"));
  EXPECT_EQ(id, same);
  // Changing to another type drops the text, and a later setText has no effect while that type
  // stays.
  id.setType(1);
  EXPECT_TRUE(id.text().isEmpty());
  id.setText(KaString(L"ignored"));
  EXPECT_TRUE(id.text().isEmpty());
}

class FullSubentPath : public KaCoreTest
{
};

// Ids are ordered by their objects' handles: real objects of a drawing.
TEST_F(FullSubentPath, OrderByIndexTypeLengthThenIds)
{
  KaDbDatabasePtr pDb = newDatabase();
  const KaDbObjectId first = pDb->addKaDbObject(newObject());
  const KaDbObjectId second = pDb->addKaDbObject(newObject());
  const auto real = [&](KaDbObjectId a, KaDbObjectId b) {
    KaDbObjectIdArray ids;
    ids.push_back(a);
    ids.push_back(b);
    return KaDbFullSubentPath(ids, KaDbSubentId(1, 2));
  };
  // In the first three rows the keys of lower rank point the other way. In the first one, path a
  // has the larger type and the longer list, yet index 1 against 2 puts it first.
  const struct
  {
    const char* name;
    KaDbFullSubentPath a, b;
  } cases[] = {
      {"index first", path({9, 9}, 9, 1), path({1}, 1, 2)},
      {"then type", path({9, 9}, 1, 2), path({1}, 2, 2)},
      {"then the shorter list", path({9}, 1, 2), path({1, 1}, 1, 2)},
      {"then the first differing id", real(first, first), real(first, second)},
  };
  for (const auto& c : cases)
  {
    EXPECT_TRUE(KaDbFullSubentPath::less(c.a, c.b)) << c.name;
    // Testing the reverse as well catches a comparison that answers true both ways, which would
    // break sorted containers.
    EXPECT_FALSE(KaDbFullSubentPath::less(c.b, c.a)) << c.name;
  }
  EXPECT_FALSE(KaDbFullSubentPath::less(path({1}, 1, 2), path({1}, 1, 2)));
}

TEST(KaDbFullSubentPath, TheEntriesAndTheIdsAreOnePath)
{
  KaDbStubPtrArray stubs;
  stubs.push_back(stub(1));
  stubs.push_back(stub(2));
  const KaDbBaseFullSubentPath base(stubs, KaDbSubentId(2, 5));
  const KaDbFullSubentPath full(base);
  ASSERT_EQ(full.objectIds().size(), 2u);
  EXPECT_EQ(full.objectIds()[1], KaDbObjectId(stub(2)));
  EXPECT_EQ(full.stubs()[0], stub(1));
  EXPECT_EQ(full, path({1, 2}, 2, 5));
  EXPECT_NE(full, path({1, 2}, 2, 6));
  EXPECT_NE(full, path({1}, 2, 5));
  KaDbObjectIdArray out;
  // This overload fills an array of the caller instead of returning a reference.
  full.objectIds(out);
  EXPECT_EQ(out.size(), 2u);
}
