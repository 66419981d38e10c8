/*
 * Checks how named fields are kept on a database object: held as objects while the owner is
 * outside a database, and stored by id in a field dictionary once the owner is resident. The
 * fixture registers a test class for fields and one for the database's field list, then builds a
 * database with a named objects dictionary, where that list is looked up. Each test sets, fetches
 * and removes fields through the owner and reads the list back with listed(). The descriptors are
 * static and shared, so they must exist before a database uses them and outlive its objects.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbField.h"
#include "KaDbFieldList.h"
#include "KaResultOf.h"

#include <algorithm>
#include <vector>

namespace
{
// A field as the outside module would supply it: it remembers the database it was handed.
class TestField : public KaDbField
{
public:
  // Valid between the fixture's SetUp and TearDown; desc(), isA() and newField() depend on it.
  static KaRxClass* g_pDesc;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  // Passed to newKaRxClass as the factory, so newField() reaches it through desc()->create().
  static KaRxObjectPtr pseudoConstructor() { return KaRxObjectPtr(static_cast<KaRxObject*>(new TestField), kKaRxObjAttach); }
  KaResult postInDatabase(KaDbDatabase* pDb) override
  {
    // Stays null if the field is never posted, which is how a test tells a field in memory from
    // one handed to a database.
    m_pHandedDb = pDb;
    return eOk;
  }
  KaDbDatabase* m_pHandedDb = nullptr;
};
KaRxClass* TestField::g_pDesc = nullptr;

// The database's field list as the outside module would supply it.
class TestFieldList : public KaDbFieldList
{
public:
  static KaRxClass* g_pDesc;
  static KaRxClass* desc() { return g_pDesc; }
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr pseudoConstructor()
  {
    return KaRxObjectPtr(static_cast<KaRxObject*>(new TestFieldList), kKaRxObjAttach);
  }
  void addField(const KaDbObjectId& id) override
  {
    // Both ways of changing the ids demand a write open, so a caller that opened the list for
    // reading is stopped before m_ids changes.
    assertWriteEnabled();
    m_ids.push_back(id);
  }
  KaResult removeField(const KaDbObjectId& id) override
  {
    assertWriteEnabled();
    // std::remove moves the kept ids forward and erase cuts the tail, so {A, B, A} without A
    // becomes {B}. An id that is not listed leaves the vector as it was and still gives eOk.
    m_ids.erase(std::remove(m_ids.begin(), m_ids.end(), id), m_ids.end());
    return eOk;
  }
  using KaDbObject::removeField;
  // In order of addition and without a check for duplicates, so a field added twice would show up
  // twice in listed().
  std::vector<KaDbObjectId> m_ids;
};
KaRxClass* TestFieldList::g_pDesc = nullptr;

class FieldsTest : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    TestField::g_pDesc = newKaRxClass(L"KaTestField", KaDbObject::desc(), &TestField::pseudoConstructor);
    registerList();
    m_pDb = newDatabase();
    KaDbDictionaryPtr pRoot = KaDbDictionary::createObject();
    // Tests read the field list through this dictionary, so its id is entered in the database by
    // hand before any field is set.
    KaDbDatabaseImpl::getImpl(m_pDb)->m_namedObjectsDictId = m_pDb->addKaDbObject(pRoot);
  }
  void TearDown() override
  {
    // The database goes first: its objects answer isA() with the descriptors deleted below.
    m_pDb.release();
    unregisterList();
    deleteKaRxClass(TestField::g_pDesc);
    KaCoreTest::TearDown();
  }
  // Kept apart from SetUp so that a test can take the list class away and bring it back. The class
  // is registered under KaDbFieldList::kClassName, not a test name, so that the core finds it.
  void registerList()
  {
    TestFieldList::g_pDesc = newKaRxClass(KaDbFieldList::kClassName, KaDbObject::desc(), &TestFieldList::pseudoConstructor);
  }
  void unregisterList()
  {
    deleteKaRxClass(TestFieldList::g_pDesc);
    // Keeps desc() from handing out a deleted descriptor while the list class is unregistered.
    TestFieldList::g_pDesc = nullptr;
  }

  static KaSmartPtr<TestField> newField() { return KaSmartPtr<TestField>(TestField::desc()->create()); }
  KaDbObjectId addObject()
  {
    // The pointer ends with the function, so callers get an id that they can open in the mode they
    // need.
    KaSmartPtr<KaTestObject> p = newObject();
    return m_pDb->addKaDbObject(p);
  }
  KaDbDictionaryPtr nod() const
  {
    return KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject().get());
  }
  // The ids the field list holds; empty when there is no list.
  std::vector<KaDbObjectId> listed() const
  {
    KaDbObjectPtr p = nod()->getAt(KaString(KaDbFieldList::kKey), KaDb::kForRead);
    // The cast turns a null pointer, and an entry of another class, into null, so both come back
    // as an empty vector.
    auto* pList = dynamic_cast<TestFieldList*>(p.get());
    return pList ? pList->m_ids : std::vector<KaDbObjectId>();
  }
  static std::vector<KaString> keysOf(const KaDbDictionaryPtr& pDict)
  {
    std::vector<KaString> keys;
    // Collated iteration follows the order in which entries were put in, which the comparison with
    // b, a, c relies on.
    for (KaDbDictionaryIteratorPtr it = pDict->newIterator(KaRx::kDictCollated); !it->done(); it->next())
      keys.push_back(it->name());
    return keys;
  }

  KaDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(FieldsTest, FieldsOfAnObjectOutsideADatabaseStayInMemory)
{
  KaSmartPtr<KaTestObject> p = newObject();
  EXPECT_FALSE(p->hasFields());
  KaSmartPtr<TestField> pField = newField();
  // The returned id is null because the field has no database either; the object itself is what
  // the owner keeps.
  EXPECT_TRUE(p->setField(L"Date", pField).isNull());
  EXPECT_TRUE(p->hasFields());
  // Without an open mode getField answers with an id, and a field held in memory has none. The
  // overload with a mode returns the object, so the same name is found there.
  EXPECT_TRUE(p->getField(L"Date").isNull());
  EXPECT_EQ(p->getField(L"Date", KaDb::kForRead).get(), pField.get());
  EXPECT_TRUE(p->getField(L"Other", KaDb::kForRead).isNull());
  EXPECT_TRUE(p->getFieldDictionary().isNull());
  EXPECT_EQ(pField->m_pHandedDb, nullptr);

  // Removing by name drops the holder; a field held as an object gives no id back.
  EXPECT_TRUE(p->removeField(L"Date").isNull());
  EXPECT_FALSE(p->hasFields());
  EXPECT_TRUE(p->getField(L"Date", KaDb::kForRead).isNull());
}

TEST_F(FieldsTest, AddingTheObjectMovesItsFieldsInTheOrderSet)
{
  KaSmartPtr<KaTestObject> p = newObject();
  // Deliberately not in alphabetical order, so a sorted dictionary could not pass for one that
  // keeps the order of setting.
  const wchar_t* names[] = {L"b", L"a", L"c"};
  std::vector<KaSmartPtr<TestField>> fields;
  for (const wchar_t* name : names)
  {
    KaSmartPtr<TestField> pField = newField();
    p->setField(name, pField);
    fields.push_back(pField);
  }
  // Replacing a field keeps its place.
  KaSmartPtr<TestField> pReplacement = newField();
  // The name already exists, so the new field takes index 1 and the expected order remains b, a,
  // c.
  p->setField(L"a", pReplacement);
  fields[1] = pReplacement;

  // Adding the owner is the step that turns the held fields into residents with ids.
  const KaDbObjectId id = m_pDb->addKaDbObject(p);
  ASSERT_FALSE(id.isNull());
  EXPECT_TRUE(p->hasFields());
  EXPECT_FALSE(p->extensionDictionary().isNull());
  KaDbDictionaryPtr pFields = KaDbDictionary::cast(p->getFieldDictionary(KaDb::kForRead).get());
  ASSERT_FALSE(pFields.isNull());
  EXPECT_TRUE(pFields->isTreatElementsAsHard());
  EXPECT_EQ(keysOf(pFields), (std::vector<KaString>{L"b", L"a", L"c"}));
  for (std::size_t i = 0; i < 3; ++i)
  {
    // Checks the link both ways, name to id and id to name. For index 1 the id must be that of the
    // replacement.
    const KaDbObjectId fieldId = p->getField(names[i]);
    EXPECT_EQ(fieldId, fields[i]->objectId()) << i;
    EXPECT_EQ(pFields->nameAt(fieldId), KaString(names[i]));
  }
  // Fields moved this way do not join the database's field list.
  EXPECT_FALSE(nod()->has(KaString(KaDbFieldList::kKey)));
}

TEST_F(FieldsTest, AResidentFieldSetOnANewObjectIsKeptById)
{
  KaSmartPtr<TestField> pField = newField();
  const KaDbObjectId fieldId = m_pDb->addKaDbObject(pField);
  KaSmartPtr<KaTestObject> p = newObject();
  // The field is already resident, so setField can return an id although its owner has no database
  // yet.
  EXPECT_EQ(p->setField(L"F", pField), fieldId);
  EXPECT_EQ(p->getField(L"F"), fieldId);
  // Drops the test's own pointer, so the next getField has to reach the field through the stored
  // id.
  pField.release();
  EXPECT_EQ(p->getField(L"F", KaDb::kForRead)->objectId(), fieldId);
  m_pDb->addKaDbObject(p);
  EXPECT_EQ(p->getField(L"F"), fieldId);
  EXPECT_EQ(p->removeField(L"F"), fieldId);
}

TEST_F(FieldsTest, SettingAFieldOnAResidentObjectCreatesTheFieldList)
{
  const KaDbObjectId id = addObject();
  // The owner is resident before the field is set, so setField itself must post the field and
  // enter it in the list.
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForWrite);
  KaSmartPtr<TestField> pField = newField();
  const KaDbObjectId fieldId = p->setField(L"Title", pField);
  ASSERT_FALSE(fieldId.isNull());
  EXPECT_EQ(pField->m_pHandedDb, m_pDb.get());
  // The field dictionary, not the object, owns the field.
  EXPECT_EQ(pField->ownerId(), p->getFieldDictionary());
  EXPECT_EQ(p->getField(L"title"), fieldId); // database dictionaries compare keys without case
  EXPECT_EQ(listed(), std::vector<KaDbObjectId>{fieldId});

  // A second field joins the same list.
  KaSmartPtr<TestField> pSecond = newField();
  const KaDbObjectId secondId = p->setField(L"Author", pSecond);
  EXPECT_EQ(listed(), (std::vector<KaDbObjectId>{fieldId, secondId}));
}

TEST_F(FieldsTest, RemovingTheOnlyFieldRemovesItsDictionaryAndListEntry)
{
  const KaDbObjectId id = addObject();
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForWrite);
  KaSmartPtr<TestField> pField = newField();
  const KaDbObjectId fieldId = p->setField(L"Title", pField);
  // Taken before the removal, because afterwards the object no longer gives this id and the test
  // must still ask whether it is erased.
  const KaDbObjectId fieldDictId = p->getFieldDictionary();

  // A name without a field changes nothing.
  EXPECT_TRUE(p->removeField(L"Nothing").isNull());
  EXPECT_EQ(p->getFieldDictionary(), fieldDictId);
  EXPECT_EQ(listed().size(), 1u);

  // Taking out the last field also erases the field dictionary and clears the list entry.
  EXPECT_EQ(p->removeField(L"Title"), fieldId);
  EXPECT_FALSE(p->hasFields());
  EXPECT_TRUE(p->getFieldDictionary().isNull());
  EXPECT_FALSE(p->extensionDictionary().isNull()); // the extension dictionary stays
  EXPECT_TRUE(fieldDictId.isErased());
  EXPECT_TRUE(listed().empty());
}

TEST_F(FieldsTest, InvalidInput)
{
  const KaDbObjectId id = addObject();
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForWrite);
  // setField reports the error by throwing, and kaResultOf turns that into a code; removeField by
  // id returns its code directly.
  EXPECT_EQ(kaResultOf([&] { p->setField(L"x", nullptr); }), eInvalidInput);
  EXPECT_EQ(p->removeField(KaDbObjectId()), eInvalidInput);
  // An object without fields has nothing to remove.
  EXPECT_EQ(p->removeField(p->objectId()), eOk);
  EXPECT_EQ(kaResultOf([&] { KaSmartPtr<KaTestObject> q = newObject(); q->removeField(KaDbObjectId()); }), eOk);
}

TEST_F(FieldsTest, AMissingListClassIsNamedAfterTheFieldIsStored)
{
  // Takes the list class away before any field is set, so the database has no list yet and cannot
  // create one.
  unregisterList();
  const KaDbObjectId id = addObject();
  KaDbObjectPtr p = id.safeOpenObject(KaDb::kForWrite);
  KaSmartPtr<TestField> pField = newField();
  try
  {
    p->setField(L"Title", pField);
    ADD_FAILURE() << "no error";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eExtendedError);
    EXPECT_EQ(e.detail(), KaString(L"AcDbFieldList class was not found"));
  }
  // The field was stored before the list was needed, so it is still there after the exception.
  EXPECT_FALSE(p->getField(L"Title").isNull());
  // TearDown unregisters the list class again and needs a descriptor to delete.
  registerList();
}

TEST_F(FieldsTest, HandingOverMovesTheNewObjectsFieldsUnlessItTakesTheExtensionDictionary)
{
  struct Case
  {
    // When true, the new object takes over the old one's extension dictionary and loses its own
    // field, as {true, false} states. When false, its field moves into the database with it.
    bool keepExtDict;
    bool fieldKept;
  };
  for (const Case c : {Case{false, true}, Case{true, false}})
  {
    const KaDbObjectId id = addObject();
    KaDbObjectPtr pOld = id.safeOpenObject(KaDb::kForWrite);
    // The old object needs an extension dictionary of its own, or there would be no id to compare
    // with after the handover.
    pOld->createExtensionDictionary();
    const KaDbObjectId oldXDict = pOld->extensionDictionary();
    KaSmartPtr<KaTestObject> pNew = newObject();
    KaSmartPtr<TestField> pField = newField();
    pNew->setField(L"F", pField);
    pOld->handOverTo(pNew, true, c.keepExtDict);
    // The new object now answers to the old object's id.
    EXPECT_EQ(pNew->objectId(), id);
    EXPECT_EQ(pNew->extensionDictionary() == oldXDict, c.keepExtDict) << c.keepExtDict;
    EXPECT_EQ(pNew->hasFields(), c.fieldKept) << c.keepExtDict;
    EXPECT_EQ(pNew->getField(L"F").isNull(), !c.fieldKept) << c.keepExtDict;
    if (c.fieldKept)
      EXPECT_EQ(pNew->getField(L"F"), pField->objectId());
  }
}
