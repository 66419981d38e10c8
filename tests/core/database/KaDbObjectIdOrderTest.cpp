/*
 * Checks the sort order of object ids across two databases, for plain ids, typed ids and ids whose
 * stub is redirected. The order is checked through a sorted set and through the comparison
 * operators directly.
 */
#include "KaCoreFixture.h"
#include "KaDbStub.h"

#include <set>
#include <vector>

namespace
{
using ObjectIdOrder = KaCoreTest;

KaDbObjectId addWithHandle(KaDbDatabase* pDb, KaUInt64 handle)
{
  KaSmartPtr<KaTestObject> p = KaSmartPtr<KaTestObject>(KaTestObject::desc()->create());
  return pDb->addKaDbObject(p, KaDbObjectId(), KaDbHandle(handle));
}
} // namespace

TEST_F(ObjectIdOrder, NullFirstThenHandlesThenTheOrderDatabasesWereMadeIn)
{
  KaDbDatabasePtr pFirst = newDatabase();
  KaDbDatabasePtr pSecond = newDatabase();
  // Made in an order that is neither the handles' nor the databases'.
  const KaDbObjectId secondHigh = addWithHandle(pSecond, 0x30);
  const KaDbObjectId secondLow = addWithHandle(pSecond, 0x20);
  const KaDbObjectId firstHigh = addWithHandle(pFirst, 0x50);
  const KaDbObjectId firstLow = addWithHandle(pFirst, 0x40);
  // The database outranks the handle: firstLow (0x40) comes before secondLow (0x20) because its
  // database was made first. Handles decide only within one database.
  const std::vector<KaDbObjectId> expected = {KaDbObjectId::kNull, firstLow, firstHigh, secondLow, secondHigh};

  const std::set<KaDbObjectId> ids = {secondHigh, firstHigh, KaDbObjectId::kNull, secondLow, firstLow};
  EXPECT_EQ(std::vector<KaDbObjectId>(ids.begin(), ids.end()), expected);
  // Each pair is compared in both directions and with itself, so an order that is not strict, or
  // operators that disagree, would show.
  for (std::size_t i = 0; i < expected.size(); ++i)
    for (std::size_t j = 0; j < expected.size(); ++j)
    {
      EXPECT_EQ(expected[i] < expected[j], i < j) << i << " " << j;
      EXPECT_EQ(expected[i] > expected[j], i > j) << i << " " << j;
      EXPECT_EQ(expected[i] <= expected[j], i <= j) << i << " " << j;
    }
  // A typed id orders as the id it holds.
  EXPECT_LT(KaDbHardOwnershipId(firstHigh), KaDbSoftPointerId(secondLow));

  // A reference redirected into the second database orders as its target there.
  KaDbStub* pRedirected = pFirst->getKaDbObjectId(KaDbHandle(0x10), true);
  // Flag and target belong together: the flag says the stub is redirected, the data says where to.
  pRedirected->setFlags(kStubRedirected, true);
  pRedirected->setData(kStubAuxRedirection, reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(secondLow)));
  const KaDbObjectId redirected(pRedirected);
  EXPECT_FALSE(redirected < secondLow);
  EXPECT_FALSE(secondLow < redirected);
  EXPECT_LT(redirected, secondHigh);
  EXPECT_LT(firstHigh, redirected) << "not by its own handle 10 of the first database";
  // The stub is put back before the databases end.
  pRedirected->getData(kStubAuxRedirection, true);
  pRedirected->setFlags(kStubRedirected, false);
}
