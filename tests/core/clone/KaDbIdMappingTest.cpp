// The id mapping of a clone: pairs walked in the order their keys were first assigned, deletions and
// additions during a walk, and the stored flags.
#include "KaCoreFixture.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbStub.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <vector>

namespace
{
using Ids = std::vector<KaDbObjectId>;

class IdMapping : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    m_pMapping = KaDbIdMappingImpl::cast(KaDbIdMapping::createObject().get());
  }
  void TearDown() override
  {
    m_pMapping.release();
    KaDatabaseTest::TearDown();
  }
  KaDbObjectId addObject() { return m_pDb->addKaDbObject(newObject().get()); }
  Ids addObjects(int n)
  {
    Ids ids;
    for (int i = 0; i < n; ++i)
      ids.push_back(addObject());
    return ids;
  }
  void assignKey(const KaDbObjectId& key) { m_pMapping->assign(KaDbIdPair(key, KaDbObjectId(), false, false, false)); }
  // The keys one walk meets; visit may change the mapping on the way.
  template <class Visit>
  Ids walk(Visit visit)
  {
    Ids seen;
    for (KaDbIdMappingIterPtr it = m_pMapping->newIterator(); !it->done(); it->next())
    {
      KaDbIdPair pair;
      it->getMap(pair);
      seen.push_back(pair.key());
      visit(pair.key());
    }
    return seen;
  }
  Ids walk()
  {
    return walk([](const KaDbObjectId&) {});
  }

  KaSmartPtr<KaDbIdMappingImpl> m_pMapping;
};
} // namespace

TEST_F(IdMapping, WalksKeysInTheOrderTheyWereFirstAssignedWhateverTheirAddresses)
{
  Ids ids = addObjects(6);
  // Descending addresses, then a mixed order: neither is the order of the stubs in memory.
  std::sort(ids.begin(), ids.end(), [](const KaDbObjectId& a, const KaDbObjectId& b) {
    return static_cast<KaDbStub*>(a) > static_cast<KaDbStub*>(b);
  });
  std::swap(ids[1], ids[4]);
  for (const KaDbObjectId& id : ids)
    assignKey(id);
  // Assigning a key again changes its pair, not its place.
  m_pMapping->assign(KaDbIdPair(ids[2], ids[0], true, true, true));
  EXPECT_EQ(walk(), ids);
  EXPECT_EQ(m_pMapping->numIds(), ids.size());
}

TEST_F(IdMapping, DeletingTheCurrentKeyDuringAWalkSkipsItAndGoesOn)
{
  const Ids ids = addObjects(5);
  for (const KaDbObjectId& id : ids)
    assignKey(id);
  // Every key is deleted as it is visited, and one further ahead too: the pattern of the owner attachment.
  const Ids seen = walk([&](const KaDbObjectId& key) {
    EXPECT_TRUE(m_pMapping->del(key));
    if (key == ids[1])
      EXPECT_TRUE(m_pMapping->del(ids[3]));
  });
  EXPECT_EQ(seen, (Ids{ids[0], ids[1], ids[2], ids[4]}));
  EXPECT_EQ(m_pMapping->numIds(), 0u);
  EXPECT_TRUE(m_pMapping->newIterator()->done());
}

TEST_F(IdMapping, KeysAssignedDuringAWalkAreMetInTheSamePassInTheOrderTheyCame)
{
  Ids ids = addObjects(6);
  // The keys added during the walk lie below the first ones in memory: a walk by address would miss them.
  std::sort(ids.begin(), ids.end(), [](const KaDbObjectId& a, const KaDbObjectId& b) {
    return static_cast<KaDbStub*>(a) > static_cast<KaDbStub*>(b);
  });
  const Ids first{ids[0], ids[1], ids[2]};
  for (const KaDbObjectId& id : first)
    assignKey(id);
  m_pMapping->del(ids[1]);
  const Ids seen = walk([&](const KaDbObjectId& key) {
    if (key == ids[0])
    {
      assignKey(ids[5]);
      assignKey(ids[3]);
      assignKey(ids[2]); // already there: met once, at its first place
    }
    if (key == ids[5])
      assignKey(ids[4]);
  });
  EXPECT_EQ(seen, (Ids{ids[0], ids[2], ids[5], ids[3], ids[4]}));
  // A key deleted and assigned again goes to the end.
  assignKey(ids[1]);
  EXPECT_EQ(walk().back(), ids[1]);
}

TEST_F(IdMapping, KeepsEachFlagAndAnswersOnlyForMappedKeys)
{
  const Ids ids = addObjects(4);
  struct Case
  {
    bool cloned, ownerXlated, primary;
  };
  const Case cases[] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
  for (std::size_t i = 0; i < 4; ++i)
  {
    m_pMapping->assign(KaDbIdPair(ids[i], ids[(i + 1) % 4], cases[i].cloned, cases[i].primary, cases[i].ownerXlated));
    KaDbIdPair pair(ids[i], KaDbObjectId(), false, false, false);
    ASSERT_TRUE(m_pMapping->compute(pair));
    EXPECT_EQ(pair.value(), ids[(i + 1) % 4]);
    EXPECT_EQ(pair.isCloned(), cases[i].cloned);
    EXPECT_EQ(pair.isOwnerXlated(), cases[i].ownerXlated);
    EXPECT_EQ(pair.isPrimary(), cases[i].primary);
  }
  EXPECT_TRUE(m_pMapping->del(ids[0]));
  EXPECT_FALSE(m_pMapping->del(ids[0]));
  KaDbIdPair untouched(ids[0], ids[3], true, true, true);
  EXPECT_FALSE(m_pMapping->compute(untouched));
  EXPECT_EQ(untouched.value(), ids[3]);
  EXPECT_TRUE(untouched.isCloned());
  // A key mapped to nothing yet still answers.
  m_pMapping->assign(KaDbIdPair(ids[0], KaDbObjectId(), false, false, false));
  KaDbIdPair blank(ids[0], ids[3], true, true, true);
  EXPECT_TRUE(m_pMapping->compute(blank));
  EXPECT_TRUE(blank.value().isNull());
}

TEST_F(IdMapping, AWalkPastItsEndIsOutOfRange)
{
  const KaDbObjectId id = addObject();
  assignKey(id);
  KaDbIdMappingIterPtr it = m_pMapping->newIterator();
  it->next();
  ASSERT_TRUE(it->done());
  KaDbIdPair pair;
  EXPECT_EQ(kaResultOf([&] { it->getMap(pair); }), eOutOfRange);
  EXPECT_EQ(kaResultOf([&] { it->next(); }), eOutOfRange);
  it->start();
  ASSERT_FALSE(it->done());
  EXPECT_TRUE(it->getMap(pair));
  EXPECT_EQ(pair.key(), id);
}

TEST_F(IdMapping, IsStartedOnceItsSourceIsSet)
{
  EXPECT_FALSE(m_pMapping->isStarted());
  m_pMapping->setDestDb(m_pDb.get());
  EXPECT_FALSE(m_pMapping->isStarted());
  m_pMapping->setOrigDb(m_pDb.get());
  EXPECT_TRUE(m_pMapping->isStarted());
  KaStaticRxObject<KaDbIdMappingImpl> full(m_pDb.get(), nullptr, KaDb::kDcWblock, KaDb::kDrcReplace, KaDbIdMappingImpl::kProxyOneBlock);
  EXPECT_EQ(full.destDb(), m_pDb.get());
  EXPECT_EQ(full.deepCloneContext(), KaDb::kDcWblock);
  EXPECT_EQ(full.duplicateRecordCloning(), KaDb::kDrcReplace);
  EXPECT_EQ(full.proxyCloningOverride(), KaDbIdMappingImpl::kProxyOneBlock);
}
