// The database-wide entity walk over blocks and entities made for the test: a block is an object whose
// record owns an entity list; an entity's record says it is one, and a complex entity owns a list too.
#include "KaDbBlockTable.h"
#include "KaDbBlockTableImpl.h"
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbEntNextImpl.h"
#include "KaDbObjectImpl.h"
#include "KaEntityContainer.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace
{
using Ids = std::vector<KaDbObjectId>;

// Ids in list order; erased entries stay in the list.
class TestList : public KaEntityContainer
{
public:
  KaDbObjectId entNext(const KaDbObjectId& id) override { return walk(id, true); }
  KaDbObjectId entNextWithErased(const KaDbObjectId& id) override { return walk(id, false); }
  KaDbObjectId walk(const KaDbObjectId& id, bool skipErased)
  {
    auto it = m_ids.begin();
    if (!id.isNull())
    {
      it = std::find(m_ids.begin(), m_ids.end(), id);
      if (it == m_ids.end())
        return KaDbObjectId();
      ++it;
    }
    for (; it != m_ids.end(); ++it)
      if (!skipErased || !it->isErased())
        return *it;
    return KaDbObjectId();
  }
  Ids m_ids;
};

class TestOwnerImpl : public KaDbObjectImpl
{
public:
  TestOwnerImpl(bool entity, bool hasList) : m_entity(entity), m_hasList(hasList) {}
  bool isEntity() const override { return m_entity; }
  KaEntityContainer* entContainer() override { return m_hasList ? &m_list : nullptr; }
  bool m_entity;
  bool m_hasList;
  TestList m_list;
};

// A block (no entity, a list), a plain entity (no list) or a complex entity (both).
class TestThing : public KaDbObject
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  TestThing(bool entity, bool hasList) : KaDbObject(new TestOwnerImpl(entity, hasList)) {}
  KaRxClass* isA() const override { return g_pDesc; }
  Ids& ids() { return static_cast<TestOwnerImpl*>(KaDbObjectImpl::getImpl(this))->m_list.m_ids; }
};

class EntityWalk : public KaDatabaseTest
{
protected:
  void SetUp() override
  {
    KaDatabaseTest::SetUp();
    TestThing::g_pDesc = newKaRxClass(L"KaTestThing", KaDbObject::desc(), nullptr, 0, 0, 0, L"KATESTTHING", L"Tests");
    // Erased objects then stay with their ids, as under undo.
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord();
    M = addThing(false, true, KaDbObjectId());
    P = addThing(false, true, KaDbObjectId());
  }
  void TearDown() override
  {
    m_pDb.release(); // its objects go before their class
    deleteKaRxClass(TestThing::g_pDesc);
    TestThing::g_pDesc = nullptr;
    KaDatabaseTest::TearDown();
  }

  KaDbDatabaseImpl* impl() { return KaDbDatabaseImpl::getImpl(m_pDb.get()); }
  KaDbDatabaseImpl::EntLastCache& cache() { return impl()->m_entLastCache; }

  // Added to the database and, under an owner, at the end of the owner's list.
  KaDbObjectId addThing(bool entity, bool hasList, const KaDbObjectId& owner, KaDbDatabase* pDb = nullptr)
  {
    KaSmartPtr<TestThing> p(static_cast<TestThing*>(new TestThing(entity, hasList)), kKaRxObjAttach);
    const KaDbObjectId id = (pDb ? pDb : m_pDb.get())->addKaDbObject(p, owner);
    if (!owner.isNull() && owner.database() == id.database())
      listOf(owner).push_back(id);
    return id;
  }
  KaDbObjectId entity(const KaDbObjectId& owner) { return addThing(true, false, owner); }
  KaDbObjectId complex(const KaDbObjectId& owner) { return addThing(true, true, owner); }
  static Ids& listOf(const KaDbObjectId& owner)
  {
    KaSmartPtr<TestThing> p(owner.safeOpenObject(KaDb::kForWrite, true));
    return p->ids();
  }
  static void erase(const KaDbObjectId& id, bool erasing = true)
  {
    ASSERT_EQ(id.safeOpenObject(KaDb::kForWrite, true)->erase(erasing), eOk);
  }
  // Everything later is newer.
  void markHere() { cache().mark = impl()->getNextAvailableHandle(); }

  KaDbObjectId next(const KaDbObjectId& id) { return KaDbEntNextImpl::getNext(id, m_pDb.get(), M, P); }
  KaDbObjectId first() { return KaDbEntNextImpl::getFirst(m_pDb.get(), M, P); }
  KaDbObjectId last() { return KaDbEntNextImpl::getLast(m_pDb.get(), M, P); }
  Ids walk()
  {
    Ids seen;
    for (KaDbObjectId id = first(); !id.isNull() && seen.size() < 100; id = next(id))
      seen.push_back(id);
    return seen;
  }

  KaDbObjectId M, P;
};
} // namespace

TEST_F(EntityWalk, OlderEntitiesBlockByBlockThenNewerOnesInHandleOrder)
{
  // Interleaved handles: the older part goes by block, not by handle.
  const KaDbObjectId m1 = entity(M), p1 = entity(P), m2 = entity(M), p2 = entity(P);
  markHere();
  const KaDbObjectId n1 = entity(M), n2 = entity(P), n3 = entity(M);
  struct Case
  {
    KaDbObjectId block;
    Ids expected;
  } cases[] = {
      {M, {p1, p2, m1, m2, n1, n2, n3}}, // the cache's block comes second
      {P, {m1, m2, p1, p2, n1, n2, n3}},
  };
  for (const Case& c : cases)
  {
    cache().block = c.block;
    cache().iterator = nullptr;
    EXPECT_EQ(walk(), c.expected);
  }
  EXPECT_TRUE(next(n3).isNull());
  // A new entity is found from the end the walk had reached.
  const KaDbObjectId n4 = entity(P);
  EXPECT_EQ(next(n3), n4);

  // Nothing read and no layout switched yet: all are newer.
  cache().mark = 0;
  cache().iterator = nullptr;
  EXPECT_EQ(walk(), (Ids{m1, p1, m2, p2, n1, n2, n3, n4}));
}

TEST_F(EntityWalk, SubEntitiesFollowTheirComplexEntity)
{
  const KaDbObjectId a = entity(M);
  const KaDbObjectId olderPolyline = complex(M);
  const KaDbObjectId v1 = entity(olderPolyline), v2 = entity(olderPolyline), v3 = entity(olderPolyline);
  const KaDbObjectId b = entity(M);
  const KaDbObjectId empty = complex(M);
  cache().block = M;
  markHere();
  const KaDbObjectId newerPolyline = complex(M);
  const KaDbObjectId w1 = entity(newerPolyline);
  // Nested deeper than one level: the walk climbs back out level by level.
  const KaDbObjectId inner = complex(newerPolyline);
  const KaDbObjectId x1 = entity(inner);
  const KaDbObjectId w2 = entity(newerPolyline);
  const KaDbObjectId c = entity(P);
  EXPECT_EQ(walk(), (Ids{a, olderPolyline, v1, v2, v3, b, empty, newerPolyline, w1, inner, x1, w2, c}));

  // An erased complex entity is not entered: the walk goes on after it.
  erase(olderPolyline);
  EXPECT_EQ(next(olderPolyline), b);
  EXPECT_EQ(walk(), (Ids{a, b, empty, newerPolyline, w1, inner, x1, w2, c}));
}

TEST_F(EntityWalk, AnEntityOfAnotherBlockIsFollowedByItsBlockOnly)
{
  const KaDbObjectId m1 = entity(M);
  const KaDbObjectId block = addThing(false, true, KaDbObjectId());
  const KaDbObjectId e1 = entity(block), e2 = entity(block);
  const KaDbObjectId m2 = entity(M);
  EXPECT_EQ(next(e1), e2);
  EXPECT_TRUE(next(e2).isNull());
  EXPECT_EQ(walk(), (Ids{m1, m2}));
  // Not entities: nothing follows.
  EXPECT_TRUE(next(M).isNull());
  EXPECT_TRUE(next(KaDbObjectId()).isNull());
  const KaDbObjectId loose = addThing(true, false, KaDbObjectId());
  EXPECT_TRUE(next(loose).isNull()); // owner does not open
}

TEST_F(EntityWalk, ErasedEntitiesAreNeverVisited)
{
  const KaDbObjectId m1 = entity(M), m2 = entity(M), p1 = entity(P), p2 = entity(P);
  cache().block = M;
  markHere();
  const KaDbObjectId n1 = entity(M), n2 = entity(P), n3 = entity(M), n4 = entity(P), n5 = entity(M),
                     n6 = entity(P);
  for (const KaDbObjectId& id : {p1, m2, n2, n4, n5})
    erase(id);
  EXPECT_EQ(walk(), (Ids{p2, m1, n1, n3, n6}));
  // From an erased entity the walk goes on where it would have, past erased ones of the other block.
  EXPECT_EQ(next(p1), p2);
  EXPECT_EQ(next(n2), n3);
  EXPECT_EQ(next(n4), n6);
  erase(n6);
  EXPECT_TRUE(next(n4).isNull());
  // The first entities erased: the first live ones.
  erase(p2);
  erase(m1);
  EXPECT_EQ(first(), n1);
}

TEST_F(EntityWalk, FirstEntity)
{
  EXPECT_TRUE(first().isNull()); // no entities at all

  // Both first entities newer: the lower handle; equal handles (entities of two drawings): P's.
  const KaDbObjectId m1 = entity(M);
  EXPECT_EQ(first(), m1);
  const KaDbObjectId p1 = entity(P);
  EXPECT_EQ(first(), m1);
  KaDbDatabasePtr pOther = newDatabase();
  KaSmartPtr<TestThing> pTwin(static_cast<TestThing*>(new TestThing(true, false)), kKaRxObjAttach);
  const KaDbObjectId twin = pOther->addKaDbObject(pTwin, KaDbObjectId(), m1.getHandle());
  pTwin.release();
  listOf(P).insert(listOf(P).begin(), twin);
  EXPECT_EQ(first(), twin);
  listOf(P).erase(listOf(P).begin());

  // Older ones first: the block that is not the cache's before the cache's.
  markHere();
  struct Case
  {
    KaDbObjectId block;
    KaDbObjectId expected;
  } cases[] = {{M, p1}, {P, m1}, {KaDbObjectId(), m1}};
  for (const Case& c : cases)
  {
    cache().block = c.block;
    EXPECT_EQ(first(), c.expected);
  }
  // Only one block with an older first entity: that one, whichever the cache's block.
  erase(p1);
  const KaDbObjectId p2 = entity(P);
  for (const KaDbObjectId& block : {M, P})
  {
    cache().block = block;
    EXPECT_EQ(first(), m1);
  }
  erase(m1);
  EXPECT_EQ(first(), p2);
}

TEST_F(EntityWalk, LastEntity)
{
  EXPECT_TRUE(last().isNull());
  const KaDbObjectId m1 = entity(M), p1 = entity(P), m2 = entity(M);
  const KaDbObjectId p2 = entity(P);
  markHere();
  // All older: the last of the cache's block.
  cache().block = P;
  EXPECT_EQ(last(), p2);
  cache().last.setNull();
  cache().block = M;
  EXPECT_EQ(last(), m2);
  EXPECT_EQ(kadbEntLast(m_pDb.get()), m2); // recorded: the blocks are not needed

  // Newer ones: the newest of the two blocks' last entities.
  const KaDbObjectId n1 = entity(P), n2 = entity(M);
  EXPECT_EQ(last(), m2); // still recorded
  cache().last.setNull();
  EXPECT_EQ(last(), n2);
  erase(n2);
  EXPECT_EQ(last(), n1);
  erase(n1);
  EXPECT_EQ(last(), m2);

  kadbSetEntLast(p1);
  EXPECT_EQ(cache().last, p1);
  EXPECT_EQ(kadbEntLast(m_pDb.get()), p1);
  // Unerasing any object forgets the recorded last entity.
  erase(n2, false);
  EXPECT_TRUE(cache().last.isNull());
  EXPECT_EQ(last(), n2);
}

TEST_F(EntityWalk, TheMergedIteratorOverTheNewerEntities)
{
  const KaDbObjectId old = entity(M);
  const KaDbHandle mark = impl()->getNextAvailableHandle();
  const KaDbObjectId n1 = entity(P), n2 = entity(M), n3 = entity(P);
  KaDbObjectIteratorPtr pIter = KaDbEntNextImpl::ObjectIterator::create(M, P, mark, true);
  pIter->start(true, true);
  Ids seen;
  for (; !pIter->done(); pIter->step(true, true))
    seen.push_back(pIter->objectId());
  EXPECT_EQ(seen, (Ids{n1, n2, n3}));
  EXPECT_TRUE(pIter->objectId().isNull());
  EXPECT_TRUE(pIter->entity().isNull());

  EXPECT_TRUE(pIter->seek(n2));
  EXPECT_EQ(pIter->entity()->objectId(), n2);
  // An erased entity is a place of its own: the step goes on after it.
  erase(n2);
  EXPECT_TRUE(pIter->seek(n2));
  pIter->step(true, true);
  EXPECT_EQ(pIter->objectId(), n3);
  // Older entities are left out by the start, not by a seek.
  pIter->start(true, true);
  EXPECT_EQ(pIter->objectId(), n1);
  EXPECT_TRUE(pIter->seek(old));

  struct Failure
  {
    std::function<void()> call;
    KaResult code;
  } failures[] = {
      {[&] { pIter->start(false, true); }, eNotApplicable},
      {[&] { pIter->step(false, true); }, eNotApplicable},
  };
  for (const Failure& f : failures)
  {
    try
    {
      f.call();
      ADD_FAILURE() << "no error";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), f.code);
    }
  }
}

TEST_F(EntityWalk, ErasedEntitiesAreWalkedWhenAsked)
{
  const KaDbObjectId m1 = entity(M), m2 = entity(M), m3 = entity(M);
  erase(m2);
  KaDbObjectIteratorPtr pBlock = KaDbEntNextImpl::ContainerIterator::create(M);
  struct Case
  {
    bool skipErased;
    Ids forward;
    Ids backward;
  } cases[] = {
      {true, {m1, m3}, {m3, m1}},
      {false, {m1, m2, m3}, {m3, m2, m1}},
  };
  for (const Case& c : cases)
  {
    Ids seen;
    for (pBlock->start(true, c.skipErased); !pBlock->done(); pBlock->step(true, c.skipErased))
      seen.push_back(pBlock->objectId());
    EXPECT_EQ(seen, c.forward) << c.skipErased;
    seen.clear();
    for (pBlock->start(false, c.skipErased); !pBlock->done(); pBlock->step(false, c.skipErased))
      seen.push_back(pBlock->objectId());
    EXPECT_EQ(seen, c.backward) << c.skipErased;
  }
  // The merged walk over the newer entities takes the erased one in its place too.
  KaDbObjectIteratorPtr pBoth = KaDbEntNextImpl::ObjectIterator::create(M, P, KaDbHandle(1), false);
  Ids seen;
  for (pBoth->start(true, false); !pBoth->done(); pBoth->step(true, false))
    seen.push_back(pBoth->objectId());
  EXPECT_EQ(seen, (Ids{m1, m2, m3}));
}

TEST_F(EntityWalk, TheCacheAfterADrawingWasRead)
{
  const KaDbObjectId m1 = entity(M), m2 = entity(M);
  const KaDbObjectId p1 = entity(P);
  // The walk's state before: a merged iterator made with mark 0.
  EXPECT_EQ(walk().size(), 3u);
  ASSERT_FALSE(cache().iterator.isNull());
  const KaDbObjectId before = cache().last = m1;

  // No block table: the cache stays as it was.
  impl()->updateEntLastCache(m_pDb.get());
  EXPECT_EQ(cache().last, before);
  EXPECT_TRUE(cache().block.isNull());
  EXPECT_EQ(static_cast<KaUInt64>(cache().mark), 0u);

  impl()->m_cachedIds[KaDbDatabaseImpl::kModelSpace] = M;
  impl()->updateEntLastCache(m_pDb.get());
  EXPECT_EQ(cache().last, m2);
  EXPECT_EQ(cache().block, M);
  EXPECT_EQ(cache().mark, impl()->getNextAvailableHandle());
  EXPECT_TRUE(cache().iterator.isNull());
  const KaDbObjectId n1 = entity(M);
  Ids walked = walk();
  EXPECT_EQ(walked.size(), 4u); // none twice
  EXPECT_EQ(walked.back(), n1);

  // The writers the layouts and blocks call.
  impl()->setEntLastCacheBlock(P);
  EXPECT_EQ(cache().block, P);
  EXPECT_EQ(cache().last, p1);
  EXPECT_TRUE(cache().iterator.isNull());
  impl()->entLastCacheEntityAppended(n1);
  EXPECT_EQ(cache().last, n1);
  impl()->entLastCacheAppendUndone(m1);
  EXPECT_EQ(cache().last, n1);
  impl()->entLastCacheAppendUndone(n1);
  EXPECT_TRUE(cache().last.isNull());
}

TEST_F(EntityWalk, PublicFunctionsAnswerTheirErrors)
{
  const KaDbObjectId m1 = entity(M);
  KaSmartPtr<TestThing> pLoose(static_cast<TestThing*>(new TestThing(true, false)), kKaRxObjAttach);
  struct Failure
  {
    const char* what;
    std::function<void()> call;
    KaResult code;
  } failures[] = {
      {"next without database", [&] { kadbEntNext(m1, nullptr); }, eNoDatabase},
      {"last without database", [&] { kadbEntLast(nullptr); }, eNoDatabase},
      {"set a null id", [&] { kadbSetEntLast(KaDbObjectId()); }, eNoDatabase},
      {"set an object outside a database", [&] { kadbSetEntLast(pLoose->objectId()); }, eNoDatabase},
      // A new drawing without block table: the open of its missing table fails.
      {"first on a new drawing", [&] { kadbEntNext(KaDbObjectId(), m_pDb.get()); }, eNullObjectId},
      {"next of an entity", [&] { kadbEntNext(m1, m_pDb.get()); }, eNullObjectId},
      {"last worked out", [&] { kadbEntLast(m_pDb.get()); }, eNullObjectId},
  };
  auto check = [](const Failure& f) {
    try
    {
      f.call();
      ADD_FAILURE() << f.what << ": no error";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), f.code) << f.what;
    }
  };
  for (const Failure& f : failures)
    check(f);

  // Something else where the block table belongs (a damaged file) is named as no block table.
  impl()->m_tableIds[KaDbDatabaseImpl::kBlockTable] = addThing(false, false, KaDbObjectId());
  for (Failure f : {failures[4], failures[5], failures[6]})
  {
    f.code = eNotThatKindOfClass;
    check(f);
  }
  EXPECT_TRUE(cache().last.isNull());

  // The block table's slots are what the walk goes through.
  KaDbBlockTablePtr pTable = KaDbBlockTable::createObject();
  KaDbBlockTableImpl::getImpl(pTable.get())->m_modelSpaceId = M;
  KaDbBlockTableImpl::getImpl(pTable.get())->m_paperSpaceId = P;
  impl()->m_tableIds[KaDbDatabaseImpl::kBlockTable] = m_pDb->addKaDbObject(pTable);
  pTable.release();
  EXPECT_EQ(kadbEntNext(KaDbObjectId(), m_pDb.get()), m1);
  EXPECT_EQ(m_pDb->getPaperSpaceId(), P);
}
