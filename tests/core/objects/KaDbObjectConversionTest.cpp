/*
 * Checks what happens to objects when a drawing is converted for saving, composed after loading or
 * audited, and which events its reactors then receive. The steps are called directly, without a
 * file: the tests set stub flags and implementation fields to bring about the state that a save or
 * load would meet. A flag on the object's stub keeps it from being converted twice in one save.
 * The host collects warnings in its texts, which are cleared before a conversion and counted after
 * it to see that a loss was reported.
 */
#include "KaCoreFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbQuietOpen.h"
#include "KaDbDictionary.h"
#include "KaRoundTripHost.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbXrecord.h"
#include "KaStaticRxObject.h"
#include "KaXData.h"

#include <string>
#include <vector>

namespace
{
// Counts its own save conversions; can ask to be saved as another object.
class ConvertedObject : public KaTestObject
{
public:
  // Hands out pReplacement, which is null by default and then leaves the object in place. The id
  // and the flag passed by reference are not touched.
  KaSmartPtr<KaDbObject> decomposeForSave(KaDb::SaveType, KaDb::DwgVersion, KaDbObjectId&, bool&) override
  {
    ++calls;
    return pReplacement;
  }
  int calls = 0;
  KaSmartPtr<KaDbObject> pReplacement;
};

class ObjectConversion : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // This database comes without the standard symbol tables. A test that needs them creates them
    // itself.
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaSmartPtr<ConvertedObject> addConverted()
  {
    KaSmartPtr<ConvertedObject> p(new ConvertedObject, kKaRxObjAttach);
    m_pDb->addKaDbObject(p);
    return p;
  }
  // This stub flag is what convertForSave() goes by to see that an object has had its turn.
  // Clearing it puts the object in the state it has when another save begins.
  static void clearSaveMark(const KaDbObjectId& id) { static_cast<KaDbStub*>(id)->setFlags(kStubOwnershipChecked, false); }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};

TEST_F(ObjectConversion, OneConversionPerObjectAndSave)
{
  KaSmartPtr<ConvertedObject> p = addConverted();
  p->convertForSave(KaDb::kDHL_R14);
  p->convertForSave(KaDb::kDHL_R14);
  EXPECT_EQ(p->calls, 1);
  clearSaveMark(p->objectId()); // the next save
  p->convertForSave(KaDb::kDHL_R14);
  EXPECT_EQ(p->calls, 2);
}

TEST_F(ObjectConversion, AReplacementTakesTheIdAndIsConvertedOnce)
{
  KaSmartPtr<ConvertedObject> pOld = addConverted();
  const KaDbObjectId id = pOld->objectId();
  KaSmartPtr<ConvertedObject> pNew(new ConvertedObject, kKaRxObjAttach);
  pNew->setValue(99);
  pOld->pReplacement = KaSmartPtr<KaDbObject>(pNew.get());
  pOld->convertForSave(KaDb::kDHL_R14);
  // Drops the reference held by the old object, so that releasing pNew below closes the
  // replacement before it is opened again by id.
  pOld->pReplacement.release();
  EXPECT_TRUE(pOld->objectId().isNull());
  EXPECT_EQ(pNew->objectId(), id);
  // The replacement goes through a conversion of its own. It has no pReplacement in turn, so the
  // chain ends after this one call.
  EXPECT_EQ(pNew->calls, 1);
  pNew.release();
  KaSmartPtr<KaTestObject> pNamed(id.safeOpenObject(KaDb::kForRead));
  EXPECT_EQ(pNamed->value(), 99);
}

TEST_F(ObjectConversion, FieldEntryRemovedOnlyForR2000WithoutRoundTrip)
{
  struct Case
  {
    KaDb::DwgVersion version;
    bool roundTrip;
    bool kept;
  } cases[] = {{KaDb::kDHL_2000, false, false}, {KaDb::kDHL_2000, true, true}, {KaDb::DwgVersion(24), false, true}};
  for (const Case& c : cases)
  {
    m_host.roundTrip = c.roundTrip;
    KaSmartPtr<ConvertedObject> p = addConverted();
    p->createExtensionDictionary();
    {
      // The inner block closes the extension dictionary again before the conversion, which may
      // have to change it.
      KaDbDictionaryPtr pXDict = p->extensionDictionary().safeOpenObject(KaDb::kForWrite);
      pXDict->setAt(L"ACAD_FIELD", KaDbDictionary::createObject());
    }
    m_host.texts.clear();
    p->convertForSave(c.version);
    KaDbDictionaryPtr pXDict = p->extensionDictionary().safeOpenObject(KaDb::kForRead);
    EXPECT_EQ(pXDict->has(KaString(L"ACAD_FIELD")), c.kept) << c.version << " " << c.roundTrip;
    // A dropped field entry is a loss the file's log names.
    EXPECT_EQ(m_host.texts.size(), c.kept ? 0u : 1u);
  }
}

TEST_F(ObjectConversion, ExtendedDataTakesTheOldFormOnlyUpToR14)
{
  for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000})
  {
    KaSmartPtr<ConvertedObject> p = addConverted();
    KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"APP"));
    pChain->setNext(KaResBuf::newRb(1000, KaString(L"text")).get());
    p->setXData(pChain.get());
    p->convertForSave(version);
    const KaXData* pXData = KaDbObjectImpl::getImpl(p.get())->xDataRecord();
    ASSERT_NE(pXData, nullptr);
    // Go by the flag's use here and not by its name: it is true after a conversion to R14, which
    // takes the old form, and false for 2000, where the data is left as it was.
    EXPECT_EQ(pXData->isInR15Format(), version == KaDb::kDHL_R14) << version;
    // Reading through xData() gives the same text in either form, so callers need not know which
    // one is stored.
    EXPECT_EQ(p->xData(L"APP")->next()->getString(), KaString(L"text")) << version;
  }
}

// Extended data read before its object joined the drawing names its application; a name the drawing's
// table does not have (renamed for the older file) keeps the data by name instead of failing the save.
TEST_F(ObjectConversion, ExtendedDataNamingNoApplicationOfTheTableKeepsItsName)
{
  kadbCreateStandardTables(m_pDb.get());
  KaSmartPtr<ConvertedObject> p(new ConvertedObject, kKaRxObjAttach);
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"NO_SUCH_APP"));
  pChain->setNext(KaResBuf::newRb(1000, KaString(L"kept")).get());
  // The data is set while the object has no database, so there is no table in which to look up the
  // name. Adding the object first would test a different path.
  p->setXData(pChain.get());
  m_pDb->addKaDbObject(p);
  EXPECT_NO_THROW(p->convertForSave(KaDb::kDHL_R14));
  const KaXData* pXData = KaDbObjectImpl::getImpl(p.get())->xDataRecord();
  ASSERT_NE(pXData, nullptr);
  EXPECT_TRUE(pXData->isInR15Format());
  KaResBufPtr pBack = p->xData(L"NO_SUCH_APP");
  ASSERT_FALSE(pBack.isNull());
  EXPECT_EQ(pBack->next()->getString(), KaString(L"kept"));
}

TEST_F(ObjectConversion, LoadClearsAnExtensionDictionaryThatIsNoDictionary)
{
  KaSmartPtr<ConvertedObject> p = addConverted();
  KaDbXrecordPtr pRec = KaDbXrecord::createObject();
  const KaDbObjectId recId = m_pDb->addKaDbObject(pRec);
  // Written straight into the implementation to bring about the damaged state: the id refers to an
  // existing object, but of the wrong class.
  KaDbObjectImpl::getImpl(p.get())->setXDictionaryStub(recId);
  // Objects added outside a load count as composed already; this one comes from a file.
  static_cast<KaDbStub*>(p->objectId())->setFlags(kStubComposedForLoad, false);
  p->composeForLoad(KaDb::kDwg, KaDb::kDHL_2000, nullptr);
  EXPECT_EQ(KaDbObjectImpl::getImpl(p.get())->xDictionaryStub(), nullptr);
}

TEST_F(ObjectConversion, AuditThatFindsNothingLeavesAnOldObjectUnchanged)
{
  // Fixing is switched on, so an audit that left the object unmodified did so because it found
  // nothing, not because it was kept from changing it.
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  KaSmartPtr<ConvertedObject> pNew = addConverted();
  pNew->audit(&audit);
  EXPECT_TRUE(pNew->isModified()) << "a new object stays marked";
  const KaDbObjectId id = pNew->objectId();
  // Closing the object ends its time as a new one. Opened again by id, it shows whether the audit
  // itself marks it as modified.
  pNew.release();

  KaDbObjectPtr pOld = id.safeOpenObject(KaDb::kForWrite);
  ASSERT_FALSE(pOld->isNewObject());
  pOld->audit(&audit);
  EXPECT_FALSE(pOld->isModified());
  EXPECT_EQ(audit.numErrors(), 0);

  // A reactor id that no longer opens is counted and removed.
  KaDbObjectId gone;
  {
    KaDbXrecordPtr pRec = KaDbXrecord::createObject();
    gone = m_pDb->addKaDbObject(pRec);
  }
  pOld->addPersistentReactor(gone);
  {
    KaDbObjectPtr pGone = gone.safeOpenObject(KaDb::kForWrite);
    pGone->erase();
  }
  // Erasing alone leaves an object that can still be opened as erased. This flag makes the id one
  // that no longer opens, which is what the audit has to detect.
  static_cast<KaDbStub*>(gone)->setFlags(kStubPermanentlyErased, true);
  pOld->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(audit.numFixes(), 1);
  EXPECT_TRUE(KaDbObjectImpl::getImpl(pOld.get())->persistentReactors().empty());
}

TEST_F(ObjectConversion, AuditThatFixesAnnouncesTheChangeAndOneThatFindsNothingDoesNot)
{
  struct OpenedCounter : KaStaticRxObject<KaDbDatabaseReactor>
  {
    // A mark left on a dead reactor's address would silence the next one made there.
    ~OpenedCounter() { kadbSetReactorIgnoresObjects(this, false); }
    void objectOpenedForModify(const KaDbDatabase*, const KaDbObject*) override { ++opened; }
    void objectModified(const KaDbDatabase*, const KaDbObject*) override { ++modified; }
    int opened = 0;
    int modified = 0;
  } counter;
  // The temporary pointer closes the object at the end of the statement, so it is no longer new
  // when the cases open it.
  const KaDbObjectId soundId = addConverted()->objectId();
  // An extension dictionary that is no dictionary: found and dropped by the audit.
  const auto addBroken = [this] {
    KaSmartPtr<ConvertedObject> pBroken = addConverted();
    KaDbXrecordPtr pRec = KaDbXrecord::createObject();
    KaDbObjectImpl::getImpl(pBroken.get())->setXDictionaryStub(m_pDb->addKaDbObject(pRec));
    return pBroken->objectId();
  };
  const KaDbObjectId brokenId = addBroken();
  const KaDbObjectId heardBrokenId = addBroken();
  // Added after the objects were created, so that their creation is not counted.
  m_pDb->addReactor(&counter);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  struct Case
  {
    KaDbObjectId id;
    bool reactorHearsObjects; // else marked as hearing none: the sound object's write check may wait
    int errors;
    bool modified;
    int opened;
  } cases[] = {{soundId, false, 0, false, 0},
               {brokenId, false, 1, true, 0}, // the marked reactor hears neither the write check nor the close
               {heardBrokenId, true, 1, true, 1},
               {soundId, true, 0, false, 1}}; // a reactor that hears objects sees every write check
  for (const Case& c : cases)
  {
    kadbSetReactorIgnoresObjects(&counter, !c.reactorHearsObjects);
    counter.opened = counter.modified = 0;
    // The audit info keeps counting across the cases, so each one compares the difference and not
    // the total.
    const int before = audit.numErrors();
    {
      // The write check is counted while the object is open, but objectModified comes with the
      // close. The inner block therefore ends before counter.modified is checked.
      KaDbObjectPtr p = c.id.safeOpenObject(KaDb::kForWrite);
      p->audit(&audit);
      EXPECT_EQ(p->isModified(), c.modified);
      EXPECT_EQ(counter.opened, c.opened);
    }
    EXPECT_EQ(audit.numErrors() - before, c.errors);
    EXPECT_EQ(counter.modified, c.modified && c.reactorHearsObjects ? 1 : 0) << "the close announces the repair";
  }
  kadbSetReactorIgnoresObjects(&counter, false);
  for (const KaDbObjectId& id : {brokenId, heardBrokenId})
    EXPECT_EQ(KaDbObjectImpl::getImpl(id.safeOpenObject(KaDb::kForRead).get())->xDictionaryStub(), nullptr);
  m_pDb->removeReactor(&counter);
}

// A reactor marked as hearing no object event is passed by in each of them; the others hear every one, in
// their order.
TEST_F(ObjectConversion, ObjectEventsPassAReactorMarkedAsHearingNoneBy)
{
  std::vector<std::string> heard;
  struct Recorder : KaStaticRxObject<KaDbDatabaseReactor>
  {
    Recorder(const char* pName, std::vector<std::string>& log) : name(pName), heard(log) {}
    ~Recorder() { kadbSetReactorIgnoresObjects(this, false); }
    void objectAppended(const KaDbDatabase*, const KaDbObject*) override { heard.push_back(name + " appended"); }
    void objectOpenedForModify(const KaDbDatabase*, const KaDbObject*) override { heard.push_back(name + " opened"); }
    void objectModified(const KaDbDatabase*, const KaDbObject*) override { heard.push_back(name + " modified"); }
    void objectErased(const KaDbDatabase*, const KaDbObject*, bool) override { heard.push_back(name + " erased"); }
    std::string name;
    // One log shared by the three recorders, so the order of calls between reactors can be seen as
    // well as the order within each.
    std::vector<std::string>& heard;
  } a("a", heard), b("b", heard), c("c", heard);
  Recorder* const reactors[] = {&a, &b, &c};
  for (Recorder* p : reactors)
    m_pDb->addReactor(p);
  const struct
  {
    const char* what;
    bool marked[3];
  } cases[] = {{"none marked", {false, false, false}},
               {"the middle one marked", {false, true, false}},
               {"the first and the last marked", {true, false, true}},
               {"all marked", {true, true, true}}};
  for (const auto& c : cases)
  {
    for (int i = 0; i < 3; ++i)
      kadbSetReactorIgnoresObjects(reactors[i], c.marked[i]);
    heard.clear();
    const KaDbObjectId id = addConverted()->objectId(); // appended, closed
    {
      KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
      p->setValue(5);
    }
    {
      KaDbObjectPtr p = id.safeOpenObject(KaDb::kForWrite);
      p->erase();
    }
    std::vector<std::string> expected;
    // Adding and closing gives opened, appended, modified; setting the value gives opened,
    // modified; erasing gives opened, erased, with no modified after it. Each event goes to the
    // reactors in the order they were added. With the middle one marked, the list starts with "a
    // opened", "c opened" and has 7 times 2, or 14, entries.
    for (const char* event : {"opened", "appended", "modified", "opened", "modified", "opened", "erased"})
      for (int i = 0; i < 3; ++i)
        if (!c.marked[i])
          expected.push_back(reactors[i]->name + " " + event);
    EXPECT_EQ(heard, expected) << c.what;
  }
  for (Recorder* p : reactors)
  {
    kadbSetReactorIgnoresObjects(p, false);
    m_pDb->removeReactor(p);
  }
}

// A change of an object goes unseen only while no reactor of the drawing hears object events, no undo
// records it and no transaction holds objects.
TEST_F(ObjectConversion, ChangesGoUnseenWithoutListenersUndoOrTransactions)
{
  // It overrides nothing and still counts as hearing objects: the mark decides, not what the class
  // handles.
  struct Listener : KaStaticRxObject<KaDbDatabaseReactor>
  {
  } listener;
  // Without a database the answer is false, so a caller takes its changes as seen.
  EXPECT_FALSE(kadbChangesGoUnseen(nullptr));
  ASSERT_TRUE(kadbChangesGoUnseen(m_pDb.get()));
  m_pDb->addReactor(&listener);
  EXPECT_FALSE(kadbChangesGoUnseen(m_pDb.get())) << "a reactor that hears objects";
  kadbSetReactorIgnoresObjects(&listener, true);
  EXPECT_TRUE(kadbChangesGoUnseen(m_pDb.get())) << "a reactor that hears none";
  kadbSetReactorIgnoresObjects(&listener, false);
  m_pDb->removeReactor(&listener);
  // A transaction holds changed objects only while the database records undo.
  const KaDbObjectImpl* pDbRecord = KaDbObjectImpl::getImpl(m_pDb.get());
  // Disabling undo is counted, so several calls may be needed to bring the count to zero. The
  // limit of 8 keeps the loop from running on, and the assertion after it reports a count that did
  // not get there.
  for (int i = 0; i < 8 && pDbRecord->undoDisabledCount() > 0; ++i)
    m_pDb->disableUndoRecording(false);
  ASSERT_EQ(pDbRecord->undoDisabledCount(), 0);
  m_pDb->disableUndoRecording(true);
  m_pDb->startTransaction();
  EXPECT_TRUE(kadbChangesGoUnseen(m_pDb.get())) << "a transaction, undo recording off";
  m_pDb->endTransaction();
  m_pDb->disableUndoRecording(false);
  m_pDb->startTransaction();
  EXPECT_FALSE(kadbChangesGoUnseen(m_pDb.get())) << "a transaction, undo recording on";
  m_pDb->endTransaction();
}

TEST_F(ObjectConversion, AnnotativeMarkerInExtendedData)
{
  struct Case
  {
    std::vector<int> codes;
    // Given to both 1070 items. The full sequence with 1 is annotative and with 0 is not. In the
    // third case the chain ends after the brace, so the 1 is never used and the result is false.
    KaInt16 last;
    bool annotative;
  } cases[] = {{{1000, 1002, 1070, 1070}, 1, true}, {{1000, 1002, 1070, 1070}, 0, false}, {{1000, 1002}, 1, false}};
  for (const Case& c : cases)
  {
    KaSmartPtr<ConvertedObject> p = addConverted();
    KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"AcadAnnotative"));
    KaResBuf* pLast = pChain.get();
    for (int code : c.codes)
    {
      KaResBufPtr pItem = code == 1000   ? KaResBuf::newRb(code, KaString(L"AnnotativeData"))
                          : code == 1002 ? KaResBuf::newRb(code, KaString(L"{"))
                                         : KaResBuf::newRb(code, c.last);
      pLast->setNext(pItem.get());
      // Moves on to the new end of the chain. The item stays alive after pItem goes out of scope
      // because the item before it holds it.
      pLast = pItem.get();
    }
    p->setXData(pChain.get());
    EXPECT_EQ(KaDbObjectImpl::getImpl(p.get())->isAnnotativeByXdata(), c.annotative) << c.codes.size() << c.last;
  }
}
// File type and version decide together. Code 290 costs the record its place in an R14 DXF but not
// in an R14 DWG or a 2000 DXF; code 160 does so for 2004 but not for 2018. An R12 DWG drops even a
// record with plain text.
TEST_F(ObjectConversion, XrecordWithCodesAnOldDxfCannotHold)
{
  struct Case
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    int code;
    bool erased;
  } cases[] = {{KaDb::kDwg, KaDb::kDHL_R14, 290, false},  {KaDb::kDxf, KaDb::kDHL_R14, 290, true},
               {KaDb::kDxf, KaDb::kDHL_2000, 290, false}, {KaDb::kDxf, KaDb::kDHL_2000, 420, true},
               {KaDb::kDxf, KaDb::kDHL_2018, 160, false}, {KaDb::kDxf, KaDb::kDHL_2004, 160, true},
               {KaDb::kDwg, KaDb::kDHL_R12, 1, true}};
  m_host.roundTrip = false;
  for (const Case& c : cases)
  {
    KaDbXrecordPtr pRec = KaDbXrecord::createObject();
    const KaDbObjectId id = m_pDb->addKaDbObject(pRec);
    // The value's type has to suit the group code: text for 1, a boolean for 290, a 64-bit integer
    // for 160 and a 32-bit one for the rest.
    KaResBufPtr pChain = c.code == 1 ? KaResBuf::newRb(1, KaString(L"text"))
                         : c.code == 290 ? KaResBuf::newRb(290, true)
                         : c.code == 160 ? KaResBuf::newRb(160, KaInt64(5))
                                         : KaResBuf::newRb(c.code, KaInt32(5));
    pRec->setFromRbChain(pChain.get());
    m_host.texts.clear();
    KaDbObjectImpl::getImpl(pRec.get())->decomposeForSave(pRec.get(), c.type, c.version);
    EXPECT_EQ(id.isErased(), c.erased) << c.type << " " << c.version << " " << c.code;
    // Every record erased for the version is named, with its handle, in the warnings.
    ASSERT_EQ(m_host.texts.size(), c.erased ? 1u : 0u);
    if (c.erased)
      EXPECT_EQ(m_host.texts[0].find((KaString(L"XRECORD handle ") + id.getHandle().ascii() + L": left out, ").c_str()), 0);
  }
}

// A layer state keeps its place in a 2000 DXF: only its layers' transparency (440), which that version cannot
// hold, is left out, and named; any other record holding such a group is still left out whole.
TEST_F(ObjectConversion, ALayerStateKeepsItsRecordInA2000DxfWithoutTheTransparency)
{
  m_host.roundTrip = false;
  KaDbDictionaryPtr pStates = KaDbDictionary::createObject();
  // As in the layer table's extension dictionary, which this drawing without tables lacks.
  KaDbDictionaryPtr pXDict = KaDbDictionary::createObject();
  m_pDb->addKaDbObject(pXDict);
  pXDict->setAt(KaString(L"ACAD_LAYERSTATES"), pStates.get());
  KaDbDictionaryPtr pOther = KaDbDictionary::createObject();
  m_pDb->addKaDbObject(pOther);
  KaDbObjectId ids[2];
  // Both records get the same key and the same chain. The difference lies in the dictionary that
  // owns them: the first is the entry ACAD_LAYERSTATES of another dictionary, the second is not.
  KaDbDictionary* owners[2] = {pStates.get(), pOther.get()};
  for (int i = 0; i < 2; ++i)
  {
    KaDbXrecordPtr pRec = KaDbXrecord::createObject();
    ids[i] = owners[i]->setAt(KaString(L"Plan"), pRec.get());
    KaResBufPtr pChain = KaResBuf::newRb(91, KaInt32(2047));
    pChain->setNext(KaResBuf::newRb(440, KaInt32(33554687)));
    pRec->setFromRbChain(pChain.get());
  }
  for (int i = 0; i < 2; ++i)
  {
    m_host.texts.clear();
    KaSmartPtr<KaDbObject> pRec = ids[i].safeOpenObject(KaDb::kForWrite);
    KaDbObjectImpl::getImpl(pRec.get())->decomposeForSave(pRec.get(), KaDb::kDxf, KaDb::kDHL_2000);
    // Closed before its state is checked through the id.
    pRec.release();
    EXPECT_EQ(ids[i].isErased(), i == 1);
    ASSERT_EQ(m_host.texts.size(), 1u);
    // Only the start of the message is compared. A find() result of 0 means the text begins with
    // the record's handle and the kind of loss, and what follows is left open.
    const KaString head = KaString(L"XRECORD handle ") + ids[i].getHandle().ascii() +
                          (i == 0 ? L": layer state, its layers' transparency left out" : L": left out, ");
    EXPECT_EQ(m_host.texts[0].find(head.c_str()), 0) << i;
  }
}
} // namespace
