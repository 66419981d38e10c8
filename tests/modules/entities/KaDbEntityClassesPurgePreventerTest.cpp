/*
 * Checks that the object made by class name alone is a KaDbPurgePreventer, that the class is
 * registered with the expected names and proxy flags, and that the block id and class version come
 * back from a round trip. The tests share just an empty fixture class over the common database
 * fixture.
 */
#include "KaDbDictionary.h"
#include "KaDbDynamicBlockPurgePreventer.h"
#include "KaDbPurgePreventer.h"
#include "KaEntityClassFixture.h"

namespace
{
class PurgePreventerClass : public KaEntityClassDbTest
{
};
} // namespace

// The class the insert of a dynamic block makes by name is this module's, under the names files give it.
TEST_F(PurgePreventerClass, IsMadeByItsClassNameAndRegisteredAsFilesNameIt)
{
  KaDbDynamicBlockPurgePreventerPtr pMade = KaDbDynamicBlockPurgePreventer::safeCreateByClassName();
  ASSERT_FALSE(pMade.isNull());
  // A non-null pointer alone would not show which class answered to the name; the cast to
  // KaDbPurgePreventer does.
  EXPECT_FALSE(KaDbPurgePreventer::cast(pMade.get()).isNull());
  const KaRxClass* pClass = KaDbPurgePreventer::desc();
  EXPECT_EQ(pClass->name(), KaString(L"AcDbDynamicBlockPurgePreventer"));
  EXPECT_EQ(pClass->dxfName(), KaString(L"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION"));
  EXPECT_EQ(pClass->appName(), KaString(L"ObjectDBX Classes"));
  EXPECT_EQ(pClass->proxyFlags(), 1153);
  EXPECT_EQ(KaDbPurgePreventer::createObject()->classVersion(), 1);
  // Something else registered under the name is no purge preventer.
  EXPECT_TRUE(KaDbDynamicBlockPurgePreventer::cast(KaDbDictionary::createObject().get()).isNull());
}

TEST_F(PurgePreventerClass, KeepsItsBlockThroughEveryForm)
{
  // A plain dictionary serves as the target, because the comparison below looks at ids and not at
  // what kind of object they lead to.
  const KaDbObjectId block = m_pDb->addKaDbObject(KaDbDictionary::createObject());
  kaExpectRoundTrip({"ACDB_DYNAMICBLOCKPURGEPREVENTER_VERSION",
                     [&] {
                       KaDbPurgePreventerPtr p = KaDbPurgePreventer::createObject();
                       p->setBlockId(block);
                       return KaDbObjectPtr(p.get());
                     },
                     [](const KaDbObject* x, const KaDbObject* y) {
                       const KaDbPurgePreventer* a = static_cast<const KaDbPurgePreventer*>(x);
                       const KaDbPurgePreventer* b = static_cast<const KaDbPurgePreventer*>(y);
                       return a->blockId() == b->blockId() && a->classVersion() == b->classVersion();
                     }});
}
