/*
 * Checks how a selection set stores whole objects and subentity paths together with the method
 * that selected them. The fixture makes database objects, paths of one id, and two method objects
 * that are told apart by address alone. Each test appends and removes entries, then reads them
 * back by id, path, raw stub or iterator.
 */
#include "KaCoreFixture.h"
#include "KaDbSelectionSet.h"
#include "KaDbSelectionSetIterator.h"
#include "KaRxObjectImpl.h"

namespace
{
class Method : public KaDbSelectionMethod
{
};

class SelectionSet : public KaDatabaseTest
{
protected:
  KaDbObjectId newId() { return m_pDb->addKaDbObject(newObject().get()); }
  // The subentity type is fixed at 1, so two paths to the same id differ only in their marker.
  static KaDbFullSubentPath path(const KaDbObjectId& id, KaInt64 marker)
  {
    KaDbObjectIdArray ids;
    ids.append(id);
    return KaDbFullSubentPath(ids, KaDbSubentId(1, marker));
  }
  KaSmartPtr<KaDbSelectionMethod> m1 = KaRxObjectImpl<Method, KaDbSelectionMethod>::createObject();
  KaSmartPtr<KaDbSelectionMethod> m2 = KaRxObjectImpl<Method, KaDbSelectionMethod>::createObject();
};
} // namespace

TEST_F(SelectionSet, IdsKeepTheirFirstMethodAndOrder)
{
  EXPECT_THROW(KaDbSelectionSet::createObject(nullptr), KaError);
  KaDbSelectionSetPtr p = KaDbSelectionSet::createObject(m_pDb.get());
  const KaDbObjectId a = newId(), b = newId(), c = newId();
  KaDbObjectIdArray list;
  // Five values go in and three stay: the second a and the null id are skipped, which leaves a, b,
  // c with c at index 2.
  for (const KaDbObjectId& id : {a, b, a, KaDbObjectId(), c})
    list.append(id);
  p->append(list, m1.get());
  EXPECT_EQ(p->numEntities(), 3);
  EXPECT_EQ(p->objectIdArray().at(2), c);
  // Appending an id that is already a member does not replace its method.
  p->append(a, m2.get());
  EXPECT_EQ(p->method(a).get(), m1.get());
  p->remove(b);
  EXPECT_FALSE(p->isMember(b));
  // Asked through the run-time's interface, as a filtered drawing context asks it.
  const KaSelectionSet* pRuntimeSet = p.get();
  EXPECT_TRUE(pRuntimeSet->isMember(static_cast<KaDbStub*>(a)));
  EXPECT_FALSE(pRuntimeSet->isMember(static_cast<KaDbStub*>(b)));
  // A new iterator already stands on the first entry. With b removed, one next() reaches c and the
  // following one returns false and leaves the iterator done.
  KaDbSelectionSetIteratorPtr it = p->newIterator();
  EXPECT_EQ(it->objectId(), a);
  EXPECT_TRUE(it->next());
  EXPECT_EQ(it->objectId(), c);
  EXPECT_FALSE(it->next());
  EXPECT_TRUE(it->done());
  p->clear();
  EXPECT_TRUE(p->newIterator()->done());
  EXPECT_FALSE(p->newIterator()->next());
}

TEST_F(SelectionSet, PathsOfAnotherMethodMakeASecondEntry)
{
  KaDbSelectionSetPtr p = KaDbSelectionSet::createObject(m_pDb.get());
  const KaDbObjectId a = newId();
  p->append(path(a, 7), m1.get());
  p->append(path(a, 7), m2.get()); // the same path is stored once
  p->append(path(a, 8), m2.get());
  EXPECT_EQ(p->numEntities(), 1);
  // A null id asks about the whole set and counts entries: one of m1 with marker 7 and one of m2
  // with marker 8. With an id, the paths of that id are counted, here also 2.
  EXPECT_EQ(p->subentCount(KaDbObjectId()), 2) << "entries, not ids";
  EXPECT_EQ(p->subentCount(a), 2);
  EXPECT_EQ(p->method(a).get(), m1.get());
  EXPECT_EQ(p->method(path(a, 8)).get(), m2.get());
  KaDbFullSubentPath got;
  // The path index runs on across the entries of an id: 0 is marker 7 under m1, 1 is marker 8
  // under m2, and 2 is past the end.
  ASSERT_TRUE(p->getSubentity(a, 1, got));
  EXPECT_EQ(got.subentId().index(), 8);
  EXPECT_FALSE(p->getSubentity(a, 2, got));
  p->remove(path(a, 7));
  EXPECT_TRUE(p->isMember(a));
  p->remove(path(a, 8));
  EXPECT_FALSE(p->isMember(a)) << "the last path took the id with it";
}

TEST_F(SelectionSet, RemovingAWholeObjectKeepsPathsHeldHere)
{
  const KaDbObjectId a = newId(), b = newId();
  KaDbSelectionSetPtr p = KaDbSelectionSet::createObject(m_pDb.get());
  p->append(path(a, 1), m1.get());
  p->append(b, m1.get());
  KaDbSelectionSetPtr other = KaDbSelectionSet::createObject(m_pDb.get());
  other->append(a, m2.get());
  other->append(b, m2.get());
  // The other set holds both ids as whole objects. That takes out b, which is whole here too, but
  // not a, which is held here by a path.
  p->remove(other.get());
  EXPECT_TRUE(p->isMember(path(a, 1)));
  EXPECT_FALSE(p->isMember(b));
  KaDbSelectionSetPtr copy = KaDbSelectionSet::createObject(m_pDb.get());
  copy->append(p.get());
  EXPECT_TRUE(copy->isMember(path(a, 1)));
  copy->append(other.get());
  // The copy had only a, by its path. Appending the other set adds b, while a still counts as one
  // entity.
  EXPECT_EQ(copy->numEntities(), 2);
}

TEST_F(SelectionSet, RawEntriesAndBasePathsActAsTheirIdsAndPaths)
{
  KaDbSelectionSetPtr p = KaDbSelectionSet::createObject(m_pDb.get());
  const KaDbObjectId a = newId(), b = newId();
  KaDbStub* entry = a;
  p->append(entry, m1.get());
  p->append(static_cast<const KaDbBaseFullSubentPath&>(path(b, 3)), m2.get());
  const struct
  {
    KaDbStub* entry;
    bool member;
    const KaDbSelectionMethod* method;
    int paths;
  } cases[] = {{a, true, m1.get(), 0}, {b, true, m2.get(), 1}, {newId(), false, nullptr, 0}};
  // A whole object is a member with 0 paths, an object held by a path has 1, and an object never
  // added has a null method and no paths.
  for (const auto& c : cases)
  {
    EXPECT_EQ(p->isMember(c.entry), c.member);
    EXPECT_EQ(p->method(c.entry).get(), c.method);
    EXPECT_EQ(p->subentCount(c.entry), c.paths);
  }
  EXPECT_EQ(p->subentCount(static_cast<KaDbStub*>(nullptr)), 2) << "entries of the whole set";
  EXPECT_TRUE(p->isMember(static_cast<const KaDbBaseFullSubentPath&>(path(b, 3))));
  // Removing the only path of b takes b out as well, so removing a afterwards leaves the set
  // empty.
  p->remove(static_cast<const KaDbBaseFullSubentPath&>(path(b, 3)));
  p->remove(entry);
  EXPECT_EQ(p->numEntities(), 0);
}
