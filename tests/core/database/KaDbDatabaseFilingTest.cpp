// What file modules reach of a database through its filing interface.
#include "KaCoreFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHeaderVariables.h"
#include "KaProxyClass.h"

#include <vector>

namespace
{
class DatabaseFiling : public KaDatabaseTest
{
};
} // namespace

TEST_F(DatabaseFiling, NoDatabaseIsRefused)
{
  // A bare nullptr would fit both constructors, so the casts choose which of them is under test.
  EXPECT_THROW(KaDbDatabaseFiling(static_cast<const KaDbDatabase*>(nullptr)), KaError);
  EXPECT_THROW(KaDbDatabaseFiling(static_cast<KaDbDatabaseImpl*>(nullptr)), KaError);
}

TEST_F(DatabaseFiling, WalkMeetsLiveStubsInHandleOrder)
{
  std::vector<KaDbObjectId> ids;
  // The handles are given out of order, so order of adding and order of handles differ. The third
  // id, ids[2], has handle 0x20 and is erased next, which leaves 0x10 and 0x30 to be met.
  for (KaUInt64 handle : {0x30u, 0x10u, 0x20u})
    ids.push_back(m_pDb->addKaDbObject(newObject(), KaDbObjectId(), KaDbHandle(handle)));
  ASSERT_EQ(ids[2].safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  std::vector<KaUInt64> met;
  KaDbDatabaseFiling(m_pDb.get()).forEachLiveStub([&](KaDbStub* pStub) {
    // The database is an object with a stub of its own; it is left out because only the added
    // objects are compared.
    if (pStub->getObject().get() != m_pDb.get())
      met.push_back(static_cast<KaUInt64>(KaDbObjectId(pStub).getHandle()));
  });
  EXPECT_EQ(met, (std::vector<KaUInt64>{0x10, 0x30}));
}

TEST_F(DatabaseFiling, StoresAreRawAndSeenByTheDatabase)
{
  const KaDbDatabaseFiling filing(m_pDb.get());
  filing.setOriginalFileVersion(KaDb::kDHL_R12, KaDb::kMRelease0);
  filing.setOriginalFileType(1);
  // Starts at another value than the stored one, so the check below proves that the call writes
  // it.
  KaDb::MaintReleaseVer maint = KaDb::kMReleaseCurrent;
  EXPECT_EQ(m_pDb->originalFileVersion(&maint), KaDb::kDHL_R12);
  EXPECT_EQ(maint, KaDb::kMRelease0);
  EXPECT_EQ(m_pDb->originalFileType(), 1);

  filing.setCodePage(static_cast<KaCodePageId>(30));
  EXPECT_EQ(static_cast<int>(filing.header().getDWGCODEPAGE()), 30);

  // The stored seed counts only while it is beyond every handle in use.
  m_pDb->addKaDbObject(newObject(), KaDbObjectId(), KaDbHandle(0x40));
  // 0x20 lies below the used handle 0x40, so the database answers 0x41, while the filing interface
  // still gives back the 0x20 as stored. The later 0x100 is beyond 0x40 and is taken as it is.
  filing.setStoredHandseed(KaDbHandle(0x20));
  EXPECT_EQ(static_cast<KaUInt64>(filing.storedHandseed()), 0x20u);
  EXPECT_EQ(static_cast<KaUInt64>(m_pDb->handseed()), 0x41u);
  filing.setStoredHandseed(KaDbHandle(0x100));
  EXPECT_EQ(static_cast<KaUInt64>(m_pDb->handseed()), 0x100u);

  EXPECT_EQ(filing.fileModuleData(), nullptr);
  const KaRxObjectPtr pData(newObject().get());
  filing.setFileModuleData(pData);
  EXPECT_EQ(filing.fileModuleData(), pData.get());
}

TEST_F(DatabaseFiling, ClassesByNumberAndByName)
{
  // Number 501 is skipped on purpose: appending 502 straight after 500 makes the list fill the gap
  // with a nameless record. The numbers 499 and 503, asked for below, lie just outside the list.
  for (auto [number, name] : {std::pair{500, L"A"}, std::pair{502, L"B"}})
  {
    KaSmartPtr<KaProxyClass> pClass(static_cast<KaProxyClass*>(new KaProxyClass), kKaRxObjAttach);
    pClass->set(name, name, L"App", 0, 0, 0, 499);
    kaDbAppendClass(m_pDb.get(), number, pClass.get());
  }
  const KaDbDatabaseFiling filing(m_pDb.get());
  EXPECT_EQ(filing.classOfNumber(499), nullptr);
  ASSERT_NE(filing.classOfNumber(502), nullptr);
  EXPECT_EQ(filing.classOfNumber(502)->name(), KaString(L"B"));
  EXPECT_EQ(filing.classOfNumber(503), nullptr);
  EXPECT_EQ(filing.classNumberOf(L"A"), 500);
  EXPECT_EQ(filing.classNumberOf(L"B"), 502);
  // The nameless record padding 501 is found by no name.
  EXPECT_EQ(filing.classNumberOf(L""), -1);
  EXPECT_EQ(filing.classNumberOf(L"C"), -1);
}
