// The quasi variables: their names and read-only, unknown and case rules, the change protocol with its undo
// records, the space-dependent and frame variables, CPLOTSTYLE; and the database operations beside them
// (dimension-data undo, goodbye, the state word, transparency by name).

#include "DaRodudoReactor.h"
#include "KaDbAnnotationScaleReactor.h"
#include "KaDbAnnotationScaleReactorMgr.h"
#include "KaSysVarFixture.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryVar.h"
#include "KaDbDimDataUndo.h"
#include "KaDbQuasiVariables.h"
#include "KaDbSymbolTable.h"
#include "KaDbSysVarDict.h"
#include "KaDbSysVarNameConverters.h"
#include "KaDbTablesAudit.h"
#include "KaDbXrecord.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDimensionInfo.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaResBuf.h"
#include "KaResultOf.h"
#include "KaRxEventImpl.h"
#include "KaStaticRxObject.h"
#include "KaLineAudit.h"

#include <string>
#include <thread>
#include <vector>

namespace
{
using Journal = std::vector<std::string>;

// Writes each callback into a journal it only references, so the journal has to outlive it. The
// "db" prefix keeps its entries apart from those of the event listener, which can share the same
// journal.
class Listener : public KaStaticRxObject<KaDbDatabaseReactor>
{
public:
  explicit Listener(Journal& journal) : m_journal(journal) {}
  void headerSysVarWillChange(const KaDbDatabase*, const KaString& name) override
  {
    m_journal.push_back("db will " + name.toUtf8());
  }
  void headerSysVarChanged(const KaDbDatabase*, const KaString& name) override
  {
    m_journal.push_back("db changed " + name.toUtf8());
  }
  void goodbye(const KaDbDatabase*) override
  {
    // The entry is written before the throw, so the journal shows that the reactor was reached
    // even when it fails.
    m_journal.push_back("goodbye");
    if (throws)
      throw KaError(eInvalidInput);
  }
  bool throws = false;

private:
  Journal& m_journal;
};

// Records the same pair of notifications as they arrive from the event source. Sharing one journal
// with the database listener turns the order between the two channels into one sequence a test can
// compare.
class EventListener : public KaStaticRxObject<DaRodudoReactor>
{
public:
  explicit EventListener(Journal& journal) : m_journal(journal) {}
  void sysVarWillChange(KaDbDatabase*, const KaString& name) override { m_journal.push_back("event will " + name.toUtf8()); }
  void sysVarChanged(KaDbDatabase*, const KaString& name) override { m_journal.push_back("event changed " + name.toUtf8()); }

private:
  Journal& m_journal;
};

using LineAudit = KaLineAudit;

// The cast narrows to 16 bits without a check, so callers pass only values that fit a KaInt16.
KaResBufPtr shortRb(int value)
{
  return KaResBuf::newRb(5003, static_cast<KaInt16>(value));
}
} // namespace

// Fixture that gives every test a drawing with both listeners attached to one journal. Tests that
// expect undo switch recording on themselves.
class QuasiVariablesTest : public KaSysVarTest
{
protected:
  // A drawing with the standard tables, completed by a repairing audit (named-objects dictionary included).
  void SetUp() override
  {
    KaSysVarTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    LineAudit audit(true);
    m_pDb->KaDbObject::audit(&audit);
    // The listeners are attached only after the tables are made and the audit has run, so nothing
    // those steps announce can get into the journal the tests compare.
    m_pDb->addReactor(&m_listener);
    m_pEvents = kaEventSource();
    m_pEvents->addReactor(&m_events);
  }
  void TearDown() override
  {
    // Both listeners are members of the fixture, so each has to be detached before the fixture is
    // destroyed; otherwise its source would keep a pointer to a dead object.
    m_pEvents->removeReactor(&m_events);
    m_pEvents.release();
    // A test may release the drawing itself, as the goodbye test does; then there is nothing left
    // to detach from.
    if (!m_pDb.isNull())
      m_pDb->removeReactor(&m_listener);
    KaSysVarTest::TearDown();
  }
  // Turns the error a write throws into its result code, so that a refusal can be compared like
  // any other value; a write that throws nothing gives eOk.
  KaResult set(const wchar_t* name, const KaResBufPtr& pValue)
  {
    return kaResultOf([&] { m_pDb->setSysVar(KaString(name), pValue.get()); });
  }
  // Drops the value and keeps only the outcome of the read; tests that need the value call
  // getSysVar directly.
  KaResult get(const wchar_t* name)
  {
    return kaResultOf([&] { m_pDb->getSysVar(KaString(name)); });
  }
  // Gives direct access to the stored header variables, so a test can prepare a state such as
  // TILEMODE or PSTYLEMODE without going through setSysVar, the path under test.
  KaDbHeaderVariables& header() { return KaDbDatabaseFiling(m_pDb.get()).header(); }

  // Has to stay declared before the two listeners: members are initialised in declaration order,
  // and both bind a reference to it.
  Journal m_journal;
  Listener m_listener{m_journal};
  EventListener m_events{m_journal};
  KaSmartPtr<KaRxEventImpl> m_pEvents;
};

TEST_F(QuasiVariablesTest, NamesReadOnlyUnknownAndCase)
{
  // The count is pinned, so adding or removing a quasi variable has to be matched here.
  EXPECT_EQ(KaDbQuasiVariables::count(), 92);
  const struct
  {
    const wchar_t* name;
    KaResult read;
    KaResult writeOne;
  } cases[] = {
      {L"DATE", eOk, eNotApplicable},       {L"cdate", eOk, eNotApplicable},
      {L"DwgName", eOk, eNotApplicable},    {L"WORLDUCS", eOk, eNotApplicable},
      {L"NOSUCHQUASI", eInvalidInput, eInvalidInput},
      // The active viewport's read-only ones; CTAB of a drawing without layouts: the open fails, nothing
      // changed.
      {L"viewctr", eOk, eNotApplicable},
      {L"CTAB", eNullObjectId, eNullObjectId},
  };
  // Each name is read and then written with 1. DATE, for example, reads with eOk and refuses the
  // write with eNotApplicable, while an unknown name fails both ways with eInvalidInput. The mixed
  // spellings show that case does not matter.
  for (const auto& c : cases)
  {
    EXPECT_EQ(get(c.name), c.read) << KaString(c.name).toUtf8();
    EXPECT_EQ(set(c.name, shortRb(1)), c.writeOne) << KaString(c.name).toUtf8();
  }
  // All the writes above were refused, so none of them may have announced a change.
  EXPECT_TRUE(m_journal.empty());
  // A drawing never saved has no name.
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"DWGNAME"))->getString(), KaString());
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"DWGTITLED"))->getInt16(), 0);
  m_pDb->setFilename(KaString(L"C:\\work/a\\site.dwg"));
  // The path mixes both separators. The expected split falls after the forward slash although a
  // backslash follows it, and prefix and name together give the whole path again.
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"DWGNAME"))->getString(), KaString(L"a\\site.dwg"));
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"DWGPREFIX"))->getString(), KaString(L"C:\\work/"));
}

TEST_F(QuasiVariablesTest, AChangeIsBracketedByItsNotificationsAndUndoRecords)
{
  // The argument is negated: false switches undo recording on, without which the undo below would
  // have nothing to replay.
  m_pDb->disableUndoRecording(false);
  // The value the getter gives changes nothing at all.
  EXPECT_EQ(set(L"LIMCHECK", shortRb(0)), eOk);
  EXPECT_TRUE(m_journal.empty());

  m_pDb->startUndoRecord();
  // Written in lower case, yet the notifications below carry the upper-case name.
  EXPECT_EQ(set(L"limcheck", shortRb(1)), eOk);
  EXPECT_TRUE(m_pDb->getLIMCHECK());
  // The quasi pair around the header setter's own.
  EXPECT_EQ(m_journal, (Journal{"db will LIMCHECK", "event will LIMCHECK", "db will LIMCHECK", "event will LIMCHECK",
                                "db changed LIMCHECK", "event changed LIMCHECK", "db changed LIMCHECK",
                                "event changed LIMCHECK"}));
  // Cleared so that the checks below see only what the undo itself announces.
  m_journal.clear();
  m_pDb->undo();
  EXPECT_FALSE(m_pDb->getLIMCHECK());
  // The replay of the two quasi records tells the event source only, around the header's own undo.
  ASSERT_GE(m_journal.size(), 2u);
  // Only the first and last entries are pinned, and the size check before them makes sure both
  // exist. What the header's own undo reports in between is left open.
  EXPECT_EQ(m_journal.front(), "event will LIMCHECK");
  EXPECT_EQ(m_journal.back(), "event changed LIMCHECK");
}

TEST_F(QuasiVariablesTest, SpaceDependentVariablesInModelAndPaperSpace)
{
  EXPECT_EQ(set(L"INSBASE", KaResBuf::newRb(5009, KaGePoint3d(1, 2, 3))), eOk);
  EXPECT_TRUE(m_pDb->getINSBASE().isEqualTo(KaGePoint3d(1, 2, 3)));
  // The value is given as a 3D point, but the variable holds a 2D one, so (20, 10, 0) is stored as
  // (20, 10).
  EXPECT_EQ(set(L"LIMMAX", KaResBuf::newRb(5002, KaGePoint3d(20, 10, 0))), eOk);
  EXPECT_TRUE(m_pDb->getLIMMAX().isEqualTo(KaGePoint2d(20, 10)));
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"WORLDUCS"))->getInt16(), 1);
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"UCSNAME"))->restype(), 330);
  // UCSNAME changes the type of its value with the state: an object id (330) while no orthographic
  // view is set, then the view number as a 16-bit integer, here 3.
  header().setUCSORTHOVIEW(3);
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"UCSNAME"))->getInt16(), 3);
  // In a layout the side follows the layout's active viewport: a drawing without layouts has none, and
  // nothing is written (the layouts' own cases are with the viewports' tests).
  header().setTILEMODE(false);
  for (const wchar_t* name : {L"INSBASE", L"EXTMIN", L"LIMCHECK", L"UCSORG", L"WORLDUCS", L"ANNOALLVISIBLE"})
    EXPECT_NE(get(name), eOk) << KaString(name).toUtf8();
  EXPECT_NE(set(L"INSBASE", KaResBuf::newRb(5009, KaGePoint3d(0, 0, 0))), eOk);
  // The model-space base still has the point set at the start of the test, so the refused write
  // did not fall back to the model side.
  EXPECT_TRUE(m_pDb->getINSBASE().isEqualTo(KaGePoint3d(1, 2, 3)));
  EXPECT_EQ(m_pDb->getPINSBASE(), KaGePoint3d(0, 0, 0));
}

TEST_F(QuasiVariablesTest, FramesChangeTheirSettingAndFrameOrNothing)
{
  header().setFRAME(1);
  // Setting one frame variable on its own also moves the common FRAME, here from 1 to 3.
  EXPECT_EQ(set(L"PDFFRAME", shortRb(0)), eOk);
  EXPECT_EQ(m_pDb->getPDFFRAME(), 0);
  EXPECT_EQ(m_pDb->getFRAME(), 3);
  // Stays empty when nothing is thrown, so an accepted 3 would fail the comparison below as well.
  std::string refusal;
  try
  {
    m_pDb->setSysVar(KaString(L"DWFFRAME"), KaResBuf::newRb(280, KaInt8(3)).get());
  }
  catch (const KaError_InvalidSysvarValue& e)
  {
    refusal = e.description().toUtf8();
  }
  EXPECT_EQ(refusal, "Requires an integer between 0 and 2.");
  // Without their module no raster or wipeout settings object can be made: refused, naming the class, before
  // anything is stored.
  header().setFRAME(1);
  // Gives the text of the error a call fails with. A null value means read the variable, any other
  // value means write it.
  const auto failure = [&](const wchar_t* name, KaResBufPtr pValue) {
    try
    {
      if (pValue.isNull())
        m_pDb->getSysVar(KaString(name));
      else
        m_pDb->setSysVar(KaString(name), pValue.get());
    }
    catch (const KaError& e)
    {
      return e.description().toUtf8();
    }
    // A call that succeeds gives a text of its own, so it shows up as a mismatch and not as an
    // empty error.
    return std::string("no error");
  };
  EXPECT_EQ(set(L"WIPEOUTFRAME", shortRb(0)), eExtendedError);
  EXPECT_EQ(failure(L"WIPEOUTFRAME", shortRb(0)), "Extended error: AcDbWipeoutVariables class was not found");
  EXPECT_EQ(failure(L"FRAME", shortRb(0)), "Extended error: AcDbRasterVariables class was not found");
  EXPECT_EQ(failure(L"IMAGEFRAME", KaResBufPtr()), "Extended error: AcDbRasterVariables class was not found");
  EXPECT_EQ(set(L"IMAGEFRAME", shortRb(0)), eExtendedError);
  // An entry the drawing holds under the key is no raster variables object without the class: it reads 1
  // and cannot be changed.
  {
    // The inner scope lets go of the dictionary, opened for write, before the variable is read
    // again.
    KaDbDictionaryPtr pNamed =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
    pNamed->setAt(KaString(L"ACAD_IMAGE_VARS"), KaDbXrecord::createObject().get());
  }
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"IMAGEFRAME"))->getInt16(), 1);
  // With an entry of the wrong class in place the refusal is eInvalidInput; with no entry at all,
  // above, it was eExtendedError.
  EXPECT_EQ(set(L"IMAGEFRAME", shortRb(0)), eInvalidInput);
  EXPECT_EQ(m_pDb->getWIPEOUTFRAME(), 1);
  // FRAME still has the 1 it was reset to before the refused writes, so none of them changed it
  // halfway.
  EXPECT_EQ(m_pDb->getFRAME(), 1);
  EXPECT_EQ(m_pDb->getXCLIPFRAME(), header().getXCLIPFRAME());
  // OLEFRAME lives in a drawing variable: made for 0 or 1, gone for 2.
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"OLEFRAME"))->getInt8(), 2);
  // 2 is also what the variable reads when the drawing holds no entry, so writing 2 removes the
  // entry and writing 0 has to create it.
  EXPECT_EQ(set(L"OLEFRAME", KaResBuf::newRb(280, KaInt8(0))), eOk);
  EXPECT_FALSE(kaDbGetDictionaryVar(m_pDb.get(), KaString(L"OLEFRAME")).isNull());
  EXPECT_EQ(set(L"OLEFRAME", KaResBuf::newRb(280, KaInt8(2))), eOk);
  EXPECT_TRUE(kaDbGetDictionaryVar(m_pDb.get(), KaString(L"OLEFRAME")).isNull());
}

TEST_F(QuasiVariablesTest, CurrentPlotStyleByName)
{
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"CPLOTSTYLE"))->getString(), KaString(L"ByColor"));
  // In this mode the variable reads ByColor. Writing that same name, in any case, is accepted as
  // no change, while any other name is not applicable.
  EXPECT_EQ(set(L"CPLOTSTYLE", KaResBuf::newRb(5005, L"bycolor")), eOk);
  EXPECT_EQ(set(L"CPLOTSTYLE", KaResBuf::newRb(5005, L"ByLayer")), eNotApplicable);
  // From here on the drawing uses named plot styles, so the name can be changed.
  header().setPSTYLEMODE(false);
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"CPLOTSTYLE"))->getString(), KaString(L"ByLayer"));
  EXPECT_EQ(set(L"CPLOTSTYLE", KaResBuf::newRb(5005, L"ByBlock")), eOk);
  EXPECT_EQ(m_pDb->getCEPSNTYPE(), KaDb::kPlotStyleNameByBlock);
  // An empty name names nothing.
  EXPECT_EQ(set(L"CPLOTSTYLE", KaResBuf::newRb(5005, L"")), eInvalidInput);
  EXPECT_EQ(m_pDb->getCEPSNTYPE(), KaDb::kPlotStyleNameByBlock);
  // A new name becomes an entry; the default entry's name is the default.
  EXPECT_EQ(set(L"CPLOTSTYLE", KaResBuf::newRb(5005, L"Thin")), eOk);
  EXPECT_EQ(m_pDb->getCEPSNTYPE(), KaDb::kPlotStyleNameById);
  // The entry was written as "Thin" and reads back in upper case.
  EXPECT_EQ(m_pDb->getSysVar(KaString(L"CPLOTSTYLE"))->getString(), KaString(L"THIN"));
  EXPECT_EQ(set(L"CPLOTSTYLE", KaResBuf::newRb(5005, L"Normal")), eOk);
  EXPECT_EQ(m_pDb->getCEPSNTYPE(), KaDb::kPlotStyleNameIsDictDefault);
  // Choosing the default is stored as a type alone: the id left by the entry chosen before it has
  // to be gone.
  EXPECT_TRUE(KaDbObjectId(m_pDb->getCEPSNID()).isNull());
}

TEST_F(QuasiVariablesTest, DimensionDataUndoSkipsAnUnknownCodeAndKeepsRedoWhole)
{
  m_pDb->disableUndoRecording(false);
  KaDimensionInfo& variables = KaDbDatabaseFiling(m_pDb.get()).dimensionInfo();
  const KaInt16 before = static_cast<KaInt16>(variables.dimdec());
  // Picks a value that differs from the current one, 3 when it is 2 and otherwise 2, so that the
  // undo has a visible effect.
  const KaInt16 saved = before == 2 ? 3 : 2;
  // DIMDEC (271) to the saved value, an unknown code 9999 between, DIMDEC's pair read in step.
  KaResBufPtr pChain = KaResBuf::newRb(1070, KaInt16(9999));
  KaResBufPtr pTail = pChain;
  // After the 9999 comes its value 5, under the same group code 1070 as a key. A reader that
  // skipped only the unknown key would take 5 as the next key and lose step before reaching 271.
  for (KaResBufPtr pItem : {KaResBuf::newRb(1070, KaInt16(5)), KaResBuf::newRb(1070, KaInt16(271)),
                            KaResBuf::newRb(1070, saved), KaResBuf::newRb(1070, KaInt16(0))})
  {
    pTail->setNext(pItem.get());
    pTail = pItem;
  }
  m_pDb->startUndoRecord();
  // No variable was changed beforehand. The record is written by hand, so the undo applies the
  // values in the chain and has to save the current ones for the redo.
  writeDimDataUndo(m_pDb.get(), pChain);
  m_pDb->undo();
  EXPECT_EQ(variables.dimdec(), saved);
  m_pDb->redo();
  EXPECT_EQ(variables.dimdec(), before);
}

// A record of pairs puts each variable back and records the values it replaced, in the same order, so that
// replaying that record gives the first state again; a record holding only its end changes nothing.
TEST_F(QuasiVariablesTest, DimensionDataUndoPutsBackEachPairAndRecordsTheOtherDirection)
{
  m_pDb->disableUndoRecording(false);
  KaDimensionInfo& variables = KaDbDatabaseFiling(m_pDb.get()).dimensionInfo();
  const KaInt16 dimdec = static_cast<KaInt16>(variables.dimdec());
  const double dimasz = variables.dimasz();
  // Here each value carries the code of its own variable (271 and 41), where the test above wrote
  // it as 1070; both forms have to be read.
  const struct
  {
    const char* what;
    std::vector<KaResBufPtr> items;
    KaInt16 undoneDimdec;
    double undoneDimasz;
  } cases[] = {
      {"two pairs",
       {KaResBuf::newRb(1070, KaInt16(271)), KaResBuf::newRb(271, KaInt16(dimdec + 1)),
        KaResBuf::newRb(1070, KaInt16(41)), KaResBuf::newRb(41, dimasz * 2), KaResBuf::newRb(1070, KaInt16(0))},
       static_cast<KaInt16>(dimdec + 1),
       dimasz * 2},
      {"only the end", {KaResBuf::newRb(1070, KaInt16(0))}, dimdec, dimasz},
  };
  for (const auto& c : cases)
  {
    // Links each item to the one before it, starting at the second, so the list with a single item
    // stays as it is.
    for (std::size_t i = 1; i < c.items.size(); ++i)
      c.items[i - 1]->setNext(c.items[i].get());
    m_pDb->startUndoRecord();
    writeDimDataUndo(m_pDb.get(), c.items.front());
    m_pDb->undo();
    EXPECT_EQ(variables.dimdec(), c.undoneDimdec) << c.what;
    EXPECT_EQ(variables.dimasz(), c.undoneDimasz) << c.what;
    // The redo brings back the starting values, so the next case begins from the same state as
    // this one.
    m_pDb->redo();
    EXPECT_EQ(variables.dimdec(), dimdec) << c.what;
    EXPECT_EQ(variables.dimasz(), dimasz) << c.what;
  }
}

TEST_F(QuasiVariablesTest, GoodbyeReachesEveryReactorUnderSuppressionAndWhenOneThrows)
{
  // A journal apart from the fixture's, so that only the two reactors added here are counted.
  Journal farewell;
  Listener first(farewell), second(farewell);
  first.throws = true;
  m_pDb->removeReactor(&m_listener);
  m_pDb->addReactor(&first);
  m_pDb->addReactor(&second);
  kadbSetDbNotificationSuppression(m_pDb.get(), true);
  // Dropping the reference destroys the drawing while both reactors are still in scope. The
  // fixture's pointer is null afterwards, which TearDown checks for.
  m_pDb.release();
  EXPECT_EQ(farewell, (Journal{"goodbye", "goodbye"}));
}

// Two threads flip different bits of the same word. An update that read, changed and wrote the
// word in separate steps could put back a stale copy of the other thread's bit.
TEST_F(QuasiVariablesTest, TheStateWordTakesBitsFromSeveralThreads)
{
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(m_pDb.get());
  const bool undoEnabled = pImpl->isUndoFilerEnabled();
  auto toggle = [&](KaUInt32 bit) {
    for (int i = 0; i < 20000; ++i)
      pImpl->setState(bit, i % 2 == 0);
    // The last round of the loop has i = 19999, which is odd and clears the bit, so this call is
    // what leaves it set for the checks.
    pImpl->setState(bit, true);
  };
  std::thread a(toggle, static_cast<KaUInt32>(kDbRetainOriginalThumbnail));
  std::thread b(toggle, static_cast<KaUInt32>(kDbIsXref));
  a.join();
  b.join();
  EXPECT_TRUE(pImpl->isStateSet(kDbRetainOriginalThumbnail));
  EXPECT_TRUE(pImpl->isStateSet(kDbIsXref));
  // Neither thread writes this setting, so it has to come through with the value it had before.
  EXPECT_EQ(pImpl->isUndoFilerEnabled(), undoEnabled);
}

TEST_F(QuasiVariablesTest, TransparencyDigitsBeyondTheRangeAreRefusedWithoutOverflow)
{
  // Twenty nines are more than an unsigned 64-bit integer can hold, so a plain digit loop would
  // wrap round, possibly to a value that looks valid. The next two lines pin the limit: 91 is
  // refused and 90 accepted.
  EXPECT_EQ(set(L"CETRANSPARENCY", KaResBuf::newRb(5005, L"99999999999999999999")), eOutOfRange);
  EXPECT_EQ(set(L"CETRANSPARENCY", KaResBuf::newRb(5005, L"91")), eOutOfRange);
  EXPECT_EQ(set(L"CETRANSPARENCY", KaResBuf::newRb(5005, L"90")), eOk);
}

TEST_F(QuasiVariablesTest, ALayoutEntryThatIsNoDictionaryIsReportedAndRemoved)
{
  {
    KaDbDictionaryPtr pNamed =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForWrite).get());
    // The layout entry is replaced under its own key by an object of another class, which is what
    // the audits below have to find.
    pNamed->remove(KaString(L"ACAD_LAYOUT"));
    KaSmartPtr<KaDbXrecord> pRecord = KaDbXrecord::createObject();
    pNamed->setAt(KaString(L"ACAD_LAYOUT"), pRecord.get());
  }
  // The checking pass has to come before the repairing one, which removes the entry there is to
  // report.
  LineAudit check(false);
  m_pDb->KaDbObject::audit(&check);
  ASSERT_EQ(check.lines.size(), 1u);
  // Searching from position 0 and expecting 0 makes this a test of the beginning only; the text
  // after the opening bracket is not compared.
  EXPECT_EQ(check.lines[0].rfind("ACAD_LAYOUT Dictionary | Invalid class type of AcDbXrecord(", 0), 0u) << check.lines[0];
  EXPECT_EQ(check.numErrors(), 1);
  LineAudit repair(true);
  m_pDb->KaDbObject::audit(&repair);
  EXPECT_EQ(repair.numFixes(), 1);
  // A further repairing pass that reports nothing shows that the first repair left no follow-up
  // error behind.
  LineAudit again(true);
  m_pDb->KaDbObject::audit(&again);
  EXPECT_TRUE(again.lines.empty());
}

namespace
{
// Records its name first and only then removes another reactor or throws, so the journal shows
// every reactor that was called, whatever it did next.
class ScaleListener : public KaStaticRxObject<KaDbAnnotationScaleReactor>
{
public:
  ScaleListener(Journal& journal, const char* name) : m_journal(journal), m_name(name) {}
  void annotationScaleChanged(const KaDbDatabase*, const KaDbViewport*, const KaDbAnnotationScale*, bool) override
  {
    m_journal.push_back(m_name);
    if (pRemove)
      pManager->removeReactor(pRemove);
    if (throws)
      throw KaError(eInvalidInput);
  }
  bool throws = false;
  // Set together with pManager, which is used without a check as soon as this one is not null.
  KaDbAnnotationScaleReactor* pRemove = nullptr;
  KaDbAnnotationScaleReactorMgr* pManager = nullptr;

private:
  Journal& m_journal;
  const char* m_name;
};
} // namespace

TEST_F(QuasiVariablesTest, AThrowingScaleReactorDoesNotEndThePassForTheOthers)
{
  KaStaticRxObject<KaDbAnnotationScaleReactorMgr> manager;
  Journal heard;
  ScaleListener first(heard, "first"), second(heard, "second"), third(heard, "third");
  first.throws = true;
  // The second takes the third out: a reactor removed during the pass is not told.
  second.pRemove = &third;
  second.pManager = &manager;
  // The order of registration is the order expected in the journal.
  for (ScaleListener* p : {&first, &second, &third})
    manager.addReactor(p);
  manager.fire_AnnotationScaleChanged(m_pDb.get(), nullptr, nullptr, true);
  // The error of the first does not stop the second, and the third is missing because it was
  // removed before its turn. The pass therefore has to check that a reactor is still registered
  // before it calls it.
  EXPECT_EQ(heard, (Journal{"first", "second"}));
}

namespace
{
// A viewport-entity table that is missing, and a rebuild that can or cannot be made.
bool g_rebuildWorks = false;
// Counts only rebuilds that went through, since the failing path throws before the increment.
int g_rebuilds = 0;
// The third function reports the table missing on every call, even after a rebuild, so each audit
// meets the same fault. The functions capture nothing and reach the test through the two globals
// above.
const KaDbTablesAudit g_missingVX = {
    [](KaDbDatabase*, KaDbAuditInfo*, bool) {},
    [](const KaDbObject*) { return false; },
    [](KaDbDatabase*, KaDbAuditInfo*) { return static_cast<int>(kaAuditVXMissing); },
    [](KaDbDatabase*) {
      if (!g_rebuildWorks)
        throw KaError(eNotImplementedYet);
      ++g_rebuilds;
    },
    [](KaDbDatabase*) { return KaDbObjectId(); },
};
} // namespace

TEST_F(QuasiVariablesTest, TheFinalAuditCountsAFixOnlyWhenTheTableWasRebuilt)
{
  // The installed table is kept and put back at the end, because the replacement is global and
  // would otherwise stay in force for the tests that follow.
  const KaDbTablesAudit* pInstalled = kadbTablesAudit();
  kadbSetTablesAudit(&g_missingVX);
  for (bool works : {false, true})
  {
    g_rebuildWorks = works;
    LineAudit audit(true);
    KaDbDatabaseFiling(m_pDb.get()).auditFinal(&audit);
    // The report line and the error count are the same in both rounds; only the number of fixes
    // tells a failed rebuild from a successful one.
    EXPECT_EQ(audit.lines, (std::vector<std::string>{"Database | VX Table | Invalid | Updated"}));
    EXPECT_EQ(audit.numErrors(), 1);
    EXPECT_EQ(audit.numFixes(), works ? 1 : 0);
  }
  // Two repairing audits but one rebuild: in the first round the rebuild threw before it was
  // counted.
  EXPECT_EQ(g_rebuilds, 1);
  // A check rebuilds nothing.
  LineAudit check(false);
  // Rebuilding would still succeed at this point, so the unchanged count shows that a checking
  // audit does not attempt it.
  KaDbDatabaseFiling(m_pDb.get()).auditFinal(&check);
  EXPECT_EQ(g_rebuilds, 1);
  EXPECT_EQ(check.numFixes(), 0);
  kadbSetTablesAudit(pInstalled);
}

TEST_F(QuasiVariablesTest, APlotStyleNameIsTheDefaultOnlyWhenTheDictionaryHasOne)
{
  header().setPSTYLEMODE(false);
  {
    KaSmartPtr<KaDbDictionaryWithDefault> pNames = KaDbDictionaryWithDefault::cast(
        m_pDb->getPlotStyleNameDictionaryId(true).openObject(KaDb::kForWrite).get());
    ASSERT_FALSE(pNames.isNull());
    // Without a default entry no name can stand for the default, so the new name below has to be
    // stored by id, unlike "Normal" in the earlier plot style test.
    pNames->setDefaultId(KaDbObjectId());
  }
  EXPECT_EQ(set(L"CPLOTSTYLE", KaResBuf::newRb(5005, L"Wide")), eOk);
  EXPECT_EQ(m_pDb->getCEPSNTYPE(), KaDb::kPlotStyleNameById);
  EXPECT_FALSE(KaDbObjectId(m_pDb->getCEPSNID()).isNull());
}

TEST_F(QuasiVariablesTest, DimdsepByValueGoesThroughItsSetter)
{
  kadbSetQVarDIMDSEP(m_pDb.get(), KaResBuf::newRb(5003, KaInt16(44)).get());
  EXPECT_EQ(m_pDb->dimdsep(), 44);
  // A text buffer is refused for its type, whatever it contains.
  EXPECT_EQ(kaResultOf([&] { kadbSetQVarDIMDSEP(m_pDb.get(), KaResBuf::newRb(5005, L"x").get()); }), eInvalidResBuf);
}

TEST_F(QuasiVariablesTest, DimunitOutsideItsCodesIsRefusedAndNothingStored)
{
  const struct
  {
    int unit;
    KaResult result;
    // The rows share one drawing, so their order matters: code 6 gives 4 and 2, and the refused 9,
    // -1 and 100 have to leave exactly that pair in place.
    int lunit, frac; // stored after
  } cases[] = {{6, eOk, 4, 2}, {9, eInvalidInput, 4, 2}, {-1, eInvalidInput, 4, 2}, {100, eInvalidInput, 4, 2},
               {0, eOk, 2, 2},  {8, eOk, 6, 0}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(set(L"DIMUNIT", shortRb(c.unit)), c.result) << c.unit;
    EXPECT_EQ(m_pDb->dimlunit(), c.lunit) << c.unit;
    EXPECT_EQ(m_pDb->dimfrac(), c.frac) << c.unit;
  }
  try
  {
    m_pDb->setSysVar(KaString(L"DIMUNIT"), shortRb(9).get());
    // Reached only when the write was accepted; it ends the test as failed.
    FAIL();
  }
  catch (const KaError_InvalidSysvarValue& e)
  {
    // The error carries the permitted range as values as well as in its text.
    EXPECT_EQ(e.limmin()->getInt32(), 0);
    EXPECT_EQ(e.limmax()->getInt32(), 8);
    EXPECT_EQ(e.description(), KaString(L"Requires an integer between 0 and 8."));
  }
}

TEST_F(QuasiVariablesTest, NameConvertersTurnIdsIntoNamesAndBack)
{
  using Converter = void (*)(KaDbDatabase*, KaResBuf*, int);
  struct Case
  {
    const char* name;
    Converter convert;
    // The getter of the dictionary in which the converter beside it looks up its names.
    KaDbObjectId (KaDbDatabase::*dictionary)(bool);
  };
  const Case cases[] = {
      {"layouts", &map_type_KATLAYOUTID, &KaDbDatabase::getLayoutDictionaryId},
      {"table styles", &map_type_KATTABLESTYLEID, &KaDbDatabase::getTableStyleDictionaryId},
      {"multileader styles", &map_type_KATMLEADERSTYLEID, &KaDbDatabase::getMLeaderStyleDictionaryId},
      {"detail view styles", &map_type_KATVIEWDETAILSTYLEID, &KaDbDatabase::getDetailViewStyleDictionaryId},
      {"section view styles", &map_type_KATVIEWSECTIONSTYLEID, &KaDbDatabase::getSectionViewStyleDictionaryId},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaDbObjectId entry;
    {
      KaDbDictionaryPtr pDictionary =
          KaDbDictionary::cast((m_pDb.get()->*c.dictionary)(true).safeOpenObject(KaDb::kForWrite).get());
      // A plain Xrecord is enough as the entry, since these conversions go by the key and not by
      // the class of the object.
      entry = pDictionary->setAt(KaString(L"Mine"), KaDbXrecord::createObject().get());
    }
    KaResBufPtr pValue = KaResBuf::newRb(5005, KaString(L"Mine"));
    // The last argument gives the direction, 1 from name to id and 0 back, and the buffer is
    // converted in place, changing its type from 5005 to 330 and back.
    c.convert(m_pDb.get(), pValue.get(), 1);
    EXPECT_EQ(pValue->restype(), 330);
    EXPECT_EQ(pValue->getObjectId(m_pDb.get()), entry);
    c.convert(m_pDb.get(), pValue.get(), 0);
    EXPECT_EQ(pValue->restype(), 5005);
    EXPECT_EQ(pValue->getString(), KaString(L"Mine"));
    // Only the empty name is no entry: the null id, and back the empty name.
    pValue = KaResBuf::newRb(5005, KaString());
    c.convert(m_pDb.get(), pValue.get(), 1);
    EXPECT_TRUE(pValue->getObjectId(m_pDb.get()).isNull());
    c.convert(m_pDb.get(), pValue.get(), 0);
    EXPECT_EQ(pValue->getString(), KaString());
    pValue = KaResBuf::newRb(5005, KaString(L"Missing"));
    EXPECT_EQ(kaResultOf([&] { c.convert(m_pDb.get(), pValue.get(), 1); }), eInvalidInput);
    // A refused conversion leaves the buffer with the name it came with.
    EXPECT_EQ(pValue->getString(), KaString(L"Missing"));
  }

  // UCSNAME: a name stays a name; a view number gives the view's name.
  KaResBufPtr pName = KaResBuf::newRb(5005, KaString(L"Any"));
  map_type_KATUCSNAME(m_pDb.get(), pName.get(), 1);
  EXPECT_EQ(pName->getString(), KaString(L"Any"));
  for (const auto& [view, name] : {std::pair{3, L"*FRONT*"}, {1, L"*TOP*"}, {6, L"*RIGHT*"}, {7, L""}, {0, L""}})
  {
    // View 3, for example, becomes *FRONT*, while 0 and 7 match no view and give the empty name.
    KaResBufPtr pView = shortRb(view);
    map_type_KATUCSNAME(m_pDb.get(), pView.get(), 0);
    EXPECT_EQ(pView->restype(), 5005);
    EXPECT_EQ(pView->getString(), KaString(name)) << view;
  }
  KaResBufPtr pWorld = KaResBuf::newRb(330, KaDbObjectId());
  map_type_KATUCSNAME(m_pDb.get(), pWorld.get(), 0);
  EXPECT_EQ(pWorld->getString(), KaString());
  // The two registered: CTAB and UCSNAME.
  EXPECT_EQ(kadbSysVarInfo(KaString(L"CTAB"))->mapType, &map_type_KATLAYOUTID);
  EXPECT_EQ(kadbSysVarInfo(KaString(L"UCSNAME"))->mapType, &map_type_KATUCSNAME);
}
