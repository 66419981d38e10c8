#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbEllipse.h"
#include "KaDbEntityLoadConversion.h"
#include "KaDbLine.h"
#include "KaDbQuietOpen.h"
#include "KaDbRotatedDimension.h"
#include "KaDbStub.h"
#include "KaEntityClassFixture.h"
#include "KaResBuf.h"

#include <functional>

namespace
{
class LoadConversion : public KaEntityClassTest
{
protected:
  KaDbObjectId add(KaDbObject* pObject) { return m_pDb->addKaDbObject(pObject); }
};

// The load conversion leaves closed only entities of classes marked as having nothing to convert, and only
// while the entity has nothing to convert and an open would change nothing; a class without the mark (a
// new one, say) is opened and converted.
TEST_F(LoadConversion, SkipsOnlyMarkedClassesWithNothingToConvert)
{
  const KaDbObjectId line = add(KaDbLine::createObject());
  const KaDbObjectId ellipse = add(KaDbEllipse::createObject());
  const KaDbObjectId insert = add(KaDbBlockReference::createObject());
  const KaDbObjectId dimension = add(KaDbRotatedDimension::createObject());
  KaDbLinePtr pWithXData = KaDbLine::createObject();
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"ACAD"));
  pChain->setNext(KaResBuf::newRb(1000, KaString(L"x")).get());
  pWithXData->setXData(pChain.get());
  const KaDbObjectId withXData = add(pWithXData.get());
  pWithXData.release();
  const KaDbObjectId withDictionary = add(KaDbLine::createObject());
  withDictionary.safeOpenObject(KaDb::kForWrite)->createExtensionDictionary();
  const KaDbObjectId erased = add(KaDbLine::createObject());
  ASSERT_EQ(erased.safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  const struct
  {
    const char* what;
    KaDbObjectId id;
    bool asIs;
  } cases[] = {{"line", line, true},
               {"ellipse", ellipse, true},
               {"insert (converts its block)", insert, false},
               {"dimension (not marked)", dimension, false},
               {"line with extended data", withXData, false},
               {"line with an extension dictionary", withDictionary, false},
               {"erased line", erased, false}};
  for (const auto& c : cases)
    EXPECT_EQ(kadbComposedAsIs(c.id), c.asIs) << c.what;

  {
    KaDbObjectPtr pOpen = line.safeOpenObject(KaDb::kForRead);
    EXPECT_FALSE(kadbComposedAsIs(line)) << "an open line";
  }
  {
    // Held elsewhere: an open's close would not run the close protocol.
    KaDbObjectPtr pHeld = line.safeOpenObject(KaDb::kForRead);
    KaDbObject* pRaw = pHeld.get();
    pRaw->addRef();
    pHeld.release();
    EXPECT_FALSE(kadbComposedAsIs(line)) << "a held line";
    pRaw->release();
  }
  line->setFlags(kStubComposedForLoad, false);
  EXPECT_TRUE(kadbComposedAsIs(line));
  EXPECT_TRUE(line->isSet(kStubComposedForLoad)) << "marked as converted";
}

// The form for a list checks in order up to the first object with something to convert, marking those before
// it and passing by null ids and stubs with a flag it is told to pass.
TEST_F(LoadConversion, ListCheckStopsAtTheFirstObjectToConvert)
{
  const KaDbObjectId first = add(KaDbLine::createObject());
  const KaDbObjectId dimension = add(KaDbRotatedDimension::createObject());
  const KaDbObjectId last = add(KaDbLine::createObject());
  const KaDbObjectId ids[] = {first, KaDbObjectId(), dimension, last};
  const struct
  {
    const char* what;
    bool dimensionPassed;
    std::size_t found;
    bool lastMarked;
  } cases[] = {{"stops at the dimension", false, 2, false}, {"the dimension passed by", true, 4, true}};
  for (const auto& c : cases)
  {
    for (const KaDbObjectId& id : {first, dimension, last})
      id->setFlags(kStubComposedForLoad | kStubOnOwnershipPath, false);
    dimension->setFlags(kStubOnOwnershipPath, c.dimensionPassed);
    EXPECT_EQ(kadbSkipComposedAsIs(ids, 4, kStubComposedForLoad | kStubOnOwnershipPath, nullptr), c.found) << c.what;
    EXPECT_TRUE(first->isSet(kStubComposedForLoad)) << c.what;
    EXPECT_FALSE(dimension->isSet(kStubComposedForLoad)) << c.what;
    EXPECT_EQ(last->isSet(kStubComposedForLoad), c.lastMarked) << c.what;
  }
  dimension->setFlags(kStubOnOwnershipPath, false);
  EXPECT_EQ(kadbSkipComposedAsIs(ids, 0, kStubComposedForLoad, nullptr), 0u) << "an empty list";
}

// A run of checks may take the drawing-wide conditions as found once, for their database only; each
// object's own conditions are still asked.
TEST_F(LoadConversion, DrawingWideConditionsFoundOnceHoldForTheirDatabaseOnly)
{
  const KaDbObjectId line = add(KaDbLine::createObject());
  const KaDbDatabasePtr pOther = newDatabase();
  struct Listener : KaStaticRxObject<KaDbDatabaseReactor>
  {
  } listener;
  ASSERT_TRUE(kadbDatabaseOpensQuietly(m_pDb.get()));
  m_pDb->addReactor(&listener);
  EXPECT_FALSE(kadbDatabaseOpensQuietly(m_pDb.get())) << "a drawing's reactor that hears objects";
  EXPECT_FALSE(kadbDatabaseOpensQuietly(nullptr));
  const struct
  {
    const char* what;
    const KaDbDatabase* pQuietDb;
    bool open;
    bool asIs;
  } cases[] = {{"asked in full", nullptr, false, false},
               {"another database's conditions", pOther.get(), false, false},
               {"its database's conditions as found", m_pDb.get(), false, true},
               {"its database's, the line open", m_pDb.get(), true, false}};
  for (const auto& c : cases)
  {
    line->setFlags(kStubComposedForLoad, false);
    KaDbObjectPtr pOpen = c.open ? line.safeOpenObject(KaDb::kForRead) : KaDbObjectPtr();
    EXPECT_EQ(kadbComposedAsIs(line, c.pQuietDb), c.asIs) << c.what;
  }
  m_pDb->removeReactor(&listener);
  EXPECT_TRUE(kadbDatabaseOpensQuietly(m_pDb.get()));
}

// The drawing-wide conditions, kept by the database between changes, are worked out again after each change
// of what they ask.
TEST_F(LoadConversion, DrawingWideConditionsFollowEachChange)
{
  struct Listener : KaStaticRxObject<KaDbDatabaseReactor>
  {
  } listener;
  KaDbDatabase* pDb = m_pDb.get();
  const struct
  {
    const char* what;
    std::function<void()> make;
    std::function<void()> undo;
  } cases[] = {
      {"multi-threaded loading", [&] { pDb->setMultiThreadedMode(KaDb::kMTLoading); },
       [&] { pDb->setMultiThreadedMode(KaDb::kSTMode); }},
      {"a reactor that hears objects", [&] { pDb->addReactor(&listener); }, [&] { pDb->removeReactor(&listener); }},
      {"the reactor's mark taken back",
       [&] {
         kadbSetReactorIgnoresObjects(&listener, true);
         pDb->addReactor(&listener);
         ASSERT_TRUE(kadbDatabaseOpensQuietly(pDb));
         kadbSetReactorIgnoresObjects(&listener, false);
       },
       [&] { pDb->removeReactor(&listener); }},
      {"differential undo where an undo filer was made before",
       [&] {
         pDb->disableUndoRecording(false);
         pDb->startUndoRecord();
         ASSERT_NE(pDb->undoFiler(), nullptr);
         ASSERT_TRUE(kadbDatabaseOpensQuietly(pDb));
         kadbSetDiffUndoEnabled(true);
       },
       [&] {
         kadbSetDiffUndoEnabled(false);
         pDb->disableUndoRecording(true);
       }},
  };
  for (const auto& c : cases)
  {
    ASSERT_TRUE(kadbDatabaseOpensQuietly(pDb)) << c.what;
    c.make();
    EXPECT_FALSE(kadbDatabaseOpensQuietly(pDb)) << c.what;
    c.undo();
    EXPECT_TRUE(kadbDatabaseOpensQuietly(pDb)) << c.what << ", undone";
  }
}

// An open is left out (the owner told of a change, the block an insert joins) only for classes marked as
// opening quietly, and only where the open and its close would change nothing; a class derived from a
// marked one is opened.
TEST_F(LoadConversion, OpensLeftOutOnlyForMarkedClasses)
{
  if (!kadbOwnerIgnoresChange(add(KaDbDictionary::createObject())))
    GTEST_SKIP() << "the core's marks are not set in this fixture";
  const KaDbObjectId block = add(KaDbBlockTableRecord::createObject());
  const KaDbObjectId derived = add(KaDbDictionaryWithDefault::createObject());
  const KaDbObjectId line = add(KaDbLine::createObject());
  EXPECT_TRUE(kadbOwnerIgnoresChange(block)) << "a closed block";
  EXPECT_NE(kadbQuietlyOpenable(block, KaDb::kForRead), nullptr) << "a closed block, read";
  EXPECT_EQ(kadbQuietlyOpenable(block, KaDb::kForNotify), nullptr) << "a closed block, notified";
  EXPECT_FALSE(kadbOwnerIgnoresChange(derived)) << "a dictionary with default";
  EXPECT_FALSE(kadbOwnerIgnoresChange(line)) << "a line";
  {
    KaDbObjectPtr pRead = block.safeOpenObject(KaDb::kForRead);
    EXPECT_FALSE(kadbOwnerIgnoresChange(block)) << "a block open for read (the open upgrades it)";
    EXPECT_EQ(kadbQuietlyOpenable(block, KaDb::kForRead), pRead.get()) << "a block open for read, read";
  }
  {
    KaDbObjectPtr pWrite = block.safeOpenObject(KaDb::kForWrite);
    EXPECT_TRUE(kadbOwnerIgnoresChange(block)) << "a block open for write";
    m_pDb->setMultiThreadedMode(KaDb::kMTLoading);
    EXPECT_FALSE(kadbOwnerIgnoresChange(block)) << "a block open for write, drawing multi-threaded";
    EXPECT_EQ(kadbQuietlyOpenable(block, KaDb::kForWrite), nullptr) << "the same, written";
    m_pDb->setMultiThreadedMode(KaDb::kSTMode);
    EXPECT_TRUE(kadbOwnerIgnoresChange(block)) << "a block open for write, single-threaded again";
  }
  EXPECT_FALSE(kadbOwnerIgnoresChange(nullptr)) << "no owner";
  // A drawing's reactor that may hear object events keeps every open of a closed object; one marked as
  // hearing none does not.
  struct Listener : KaStaticRxObject<KaDbDatabaseReactor>
  {
  } listener;
  m_pDb->addReactor(&listener);
  EXPECT_FALSE(kadbOwnerIgnoresChange(block)) << "a drawing's reactor that hears objects";
  kadbSetReactorIgnoresObjects(&listener, true);
  EXPECT_TRUE(kadbOwnerIgnoresChange(block)) << "a drawing's reactor that hears no object";
  kadbSetReactorIgnoresObjects(&listener, false);
  m_pDb->removeReactor(&listener);
}

// An open made quietly (as the audit makes its opens) leaves the object as the open protocol leaves it, and
// only where that open and its close change nothing; a change made in it is closed by the protocol.
TEST_F(LoadConversion, QuietOpenIsTheOpenProtocolForObjectsLeftUnchanged)
{
  const KaDbObjectId line = add(KaDbLine::createObject());
  const KaDbObjectId dimension = add(KaDbRotatedDimension::createObject());
  const KaDbObjectId erased = add(KaDbLine::createObject());
  ASSERT_EQ(erased.safeOpenObject(KaDb::kForWrite)->erase(), eOk);
  EXPECT_EQ(kadbOpenQuietly(dimension, KaDb::kForRead), nullptr) << "a class without a mark";
  EXPECT_EQ(kadbOpenQuietly(erased, KaDb::kForRead), nullptr) << "an erased line";
  EXPECT_EQ(kadbOpenQuietly(line, KaDb::kForNotify), nullptr) << "an open for notify";
  {
    KaDbObjectPtr pOpen = line.safeOpenObject(KaDb::kForRead);
    EXPECT_EQ(kadbOpenQuietly(line, KaDb::kForRead), nullptr) << "an open line";
  }
  struct Listener : KaStaticRxObject<KaDbDatabaseReactor>
  {
  } listener;
  m_pDb->addReactor(&listener);
  EXPECT_EQ(kadbOpenQuietly(line, KaDb::kForRead), nullptr) << "a drawing's reactor that hears objects";
  const KaDbDatabasePtr pOther = newDatabase();
  EXPECT_EQ(kadbOpenQuietly(line, KaDb::kForRead, pOther.get()), nullptr) << "another database's conditions";
  KaDbObject* pTaken = kadbOpenQuietly(line, KaDb::kForRead, m_pDb.get());
  EXPECT_NE(pTaken, nullptr) << "its database's conditions as found";
  if (pTaken)
    kadbCloseQuietOpen(pTaken);
  m_pDb->removeReactor(&listener);

  for (KaDb::OpenMode mode : {KaDb::kForRead, KaDb::kForWrite})
  {
    SCOPED_TRACE(mode == KaDb::kForRead ? "read" : "write");
    KaDbObject* pQuiet = kadbOpenQuietly(line, mode);
    ASSERT_NE(pQuiet, nullptr);
    EXPECT_TRUE(pQuiet->isReadEnabled());
    EXPECT_EQ(pQuiet->isWriteEnabled(), mode == KaDb::kForWrite);
    EXPECT_EQ(pQuiet->numRefs(), 2);
    {
      // An open of it meanwhile finds it open, as after the protocol's open.
      KaDbObjectPtr pAgain = line.safeOpenObject(KaDb::kForRead);
      EXPECT_EQ(pAgain.get(), pQuiet);
    }
    kadbCloseQuietOpen(pQuiet);
    EXPECT_FALSE(pQuiet->isReadEnabled() || pQuiet->isWriteEnabled());
    EXPECT_EQ(pQuiet->numRefs(), 1);
    EXPECT_NE(kadbOpenQuietly(line, mode), nullptr) << "closed quietly, it opens quietly again";
    kadbCloseQuietOpen(static_cast<KaDbObject*>(line->getObject().get()));
  }

  line->setFlags(kStubModified, false);
  KaDbObject* pChanged = kadbOpenQuietly(line, KaDb::kForWrite);
  ASSERT_NE(pChanged, nullptr);
  static_cast<KaDbLine*>(pChanged)->setColorIndex(3);
  kadbCloseQuietOpen(pChanged);
  EXPECT_TRUE(line->isSet(kStubModified)) << "the change closed by the protocol";
  EXPECT_FALSE(pChanged->isWriteEnabled());
  EXPECT_EQ(pChanged->numRefs(), 1);
  EXPECT_EQ(KaDbLine::cast(line.safeOpenObject(KaDb::kForRead).get())->colorIndex(), 3);
}

// The quiet open follows the class marks as they change: either mark lets a class open quietly, a mark
// taken back stops it, and the other classes keep theirs.
TEST_F(LoadConversion, QuietOpenFollowsTheClassMarksAsTheyChange)
{
  const KaDbObjectId line = add(KaDbLine::createObject());
  const KaDbObjectId ellipse = add(KaDbEllipse::createObject());
  const KaRxClass* pLine = KaDbLine::desc();
  struct Case
  {
    bool composedAsIs;
    bool opensQuietly;
  };
  for (const Case& c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}})
  {
    SCOPED_TRACE(testing::Message() << "composed as is " << c.composedAsIs << ", opens quietly " << c.opensQuietly);
    kadbSetComposedAsIs(pLine, c.composedAsIs ? &kadbEntityComposedAsIs : nullptr);
    kadbSetOpensQuietly(pLine, c.opensQuietly);
    KaDbObject* pQuiet = kadbOpenQuietly(line, KaDb::kForRead);
    EXPECT_EQ(pQuiet != nullptr, c.composedAsIs || c.opensQuietly);
    if (pQuiet)
      kadbCloseQuietOpen(pQuiet);
    KaDbObject* pOther = kadbOpenQuietly(ellipse, KaDb::kForRead);
    EXPECT_NE(pOther, nullptr) << "another marked class";
    if (pOther)
      kadbCloseQuietOpen(pOther);
  }
  kadbSetOpensQuietly(pLine, false);
  kadbSetComposedAsIs(pLine, &kadbEntityComposedAsIs);
}
} // namespace
