/*
 * Checks how a stub keeps its flags, database and auxiliary data, how ids compare and resolve
 * through stubs, and how a mutex pool counts its users. Stubs are built on the stack with a null
 * database or the address of a local int, so what counts is pointer identity. The id tests set
 * flags and data on a stub and read the effect back through KaDbObjectId.
 */
#include "KaDbStub.h"
#include "KaMutexPool.h"

#include <gtest/gtest.h>

TEST(KaDbStub, AuxiliaryDataInlineAndListForms)
{
  KaDbStub stub(nullptr, KaDbHandle(5));
  stub.setData(kStubAuxPager, 0x1111);
  EXPECT_TRUE(stub.isSet(kStubSingleAuxData));
  // A second kind of data ends the inline form, and the value stored first must survive the move.
  stub.setData(kStubAuxIndexData, 0x2222);
  EXPECT_FALSE(stub.isSet(kStubSingleAuxData));
  EXPECT_EQ(stub.getData(kStubAuxIndexData), 0x2222u);
  EXPECT_EQ(stub.getData(kStubAuxPager), 0x1111u);
  stub.setData(kStubAuxRedirection, 0x3333);
  EXPECT_EQ(stub.getData(kStubAuxRedirection), 0x3333u);
  // Passing true removes the value as well as returning it. Once 0x2222 and 0x3333 are taken out,
  // 0x1111 is what remains.
  EXPECT_EQ(stub.getData(kStubAuxIndexData, true), 0x2222u);
  EXPECT_EQ(stub.getData(kStubAuxRedirection, true), 0x3333u);
  EXPECT_TRUE(stub.isSet(kStubSingleAuxData)); // one left: back inline
  EXPECT_EQ(stub.getData(kStubAuxPager), 0x1111u);
  EXPECT_EQ(stub.getData(kStubAuxPager, true), 0x1111u);
  EXPECT_FALSE(stub.isSet(kStubSingleAuxData | kStubAuxPager));
  EXPECT_EQ(stub.getData(kStubAuxPager), 0u);
}

TEST(KaDbObjectId, NullId)
{
  const KaDbObjectId id;
  EXPECT_TRUE(id.isNull());
  EXPECT_TRUE(id.isErased());
  EXPECT_FALSE(id.isValid());
  EXPECT_EQ(id.database(), nullptr);
  EXPECT_EQ(id.originalDatabase(), nullptr);
  EXPECT_TRUE(id.getHandle().isNull());
  EXPECT_EQ(id, KaDbObjectId::kNull);
  KaDbStub stub(nullptr, KaDbHandle(1));
  // The null id sorts before an id that has a stub.
  EXPECT_LT(id, KaDbObjectId(&stub));
}

TEST(KaDbObjectId, RedirectedIdsCompareEqual)
{
  int dbA = 0, dbB = 0; // stand-ins: only the addresses are compared
  KaDbStub host(reinterpret_cast<KaRxObject*>(&dbA), KaDbHandle(0x10));
  KaDbStub xref(reinterpret_cast<KaRxObject*>(&dbB), KaDbHandle(0x20));
  host.setFlags(kStubRedirected, true);
  host.setData(kStubAuxRedirection, reinterpret_cast<std::uintptr_t>(&xref));
  const KaDbObjectId a(&host), b(&xref);
  EXPECT_EQ(a, b);
  // getHandle follows the redirection from 0x10 to 0x20, while getNonForwardedHandle stays at the
  // host's own 0x10.
  EXPECT_EQ(static_cast<KaUInt64>(a.getHandle()), 0x20u);
  EXPECT_EQ(static_cast<KaUInt64>(a.getNonForwardedHandle()), 0x10u);
}

TEST(KaMutexPool, EntriesLiveWhileUsed)
{
  KaMutexPool pool;
  int a = 0, b = 0;
  EXPECT_EQ(pool.get(&a), nullptr); // no buckets yet
  pool.initialize(97);
  EXPECT_EQ(pool.bucketCount(), 97u);
  EXPECT_EQ(pool.get(nullptr), nullptr);
  KaMutex* pA = pool.get(&a);
  EXPECT_EQ(pool.get(&a), pA);
  // Both get calls share one mutex but count as two uses, so it takes two releases to reach 0.
  EXPECT_EQ(pool.useCount(&a), 2);
  KaMutex* pB = pool.get(&b);
  EXPECT_NE(pA, pB);
  pool.release(&a);
  pool.release(&a);
  EXPECT_EQ(pool.useCount(&a), 0);
  pool.release(&b);
  pool.clear();
  EXPECT_EQ(pool.useCount(&b), 0);
}

TEST(KaDbStub, DatabaseKeptByNumberAndAuxiliaryDataApart)
{
  // A stub is repeated for every object of a drawing: 32 bytes.
  static_assert(sizeof(KaDbStub) <= 32);
  int dbA = 0, dbB = 0; // stand-ins: only the addresses are kept
  auto* pA = reinterpret_cast<KaRxObject*>(&dbA);
  auto* pB = reinterpret_cast<KaRxObject*>(&dbB);
  KaDbStub a1(pA, KaDbHandle(1)), b(pB, KaDbHandle(2)), a2(pA, KaDbHandle(3)), none(nullptr, KaDbHandle(4));
  EXPECT_EQ(a1.database(), pA);
  EXPECT_EQ(a2.database(), pA);
  EXPECT_EQ(b.database(), pB);
  EXPECT_EQ(none.database(), nullptr);
  EXPECT_EQ(KaDbStub::databaseNumber(pA), KaDbStub::databaseNumber(pA));
  EXPECT_NE(KaDbStub::databaseNumber(pA), KaDbStub::databaseNumber(pB));
  EXPECT_EQ(KaDbStub::databaseNumber(nullptr), 0u);
  // Data of one stub are not another's, and go with the stub.
  {
    // It has the same database and the same kind of data as a1, so a1's 0x11 must outlive c's
    // destruction at the closing brace.
    KaDbStub c(pA, KaDbHandle(5));
    c.setData(kStubAuxPager, 0x55);
    a1.setData(kStubAuxPager, 0x11);
    EXPECT_EQ(c.getData(kStubAuxPager), 0x55u);
    EXPECT_FALSE(a2.hasData(kStubAuxPager));
    EXPECT_EQ(a2.getData(kStubAuxPager), 0u);
  }
  EXPECT_EQ(a1.getData(kStubAuxPager, true), 0x11u);
  EXPECT_FALSE(a1.hasData(kStubAuxPager));
}
