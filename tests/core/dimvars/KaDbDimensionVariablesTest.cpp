/*
 * Tests the dimension variables of a database: reading, checking, announcing, storing and undoing
 * them. A setter refuses a value that breaks its rule, or a database not open for write, before
 * anyone is told; an accepted new value is announced, stored and announced again. Two journals
 * record this: HeaderJournal listens to the database and EventJournal to the event source. The
 * fixture attaches only the first, and tests that need the second add and remove it themselves.
 * Undo replays old values through the same setters.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbObjectImpl.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaResultOf.h"
#include "KaRxEventImpl.h"
#include "DaRodudoReactor.h"
#include "KaStaticRxObject.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Journal = std::vector<std::string>;

// Records the header notifications, and what the getter gives while the change is announced.
class HeaderJournal : public KaStaticRxObject<KaDbDatabaseReactor>
{
public:
  void headerSysVarWillChange(const KaDbDatabase* pDb, const KaString& name) override
  {
    // The value is read back from the database inside the callback, which shows whether the change
    // is stored yet. std::to_string writes six decimals, so 0.18 appears as 0.180000.
    journal.push_back("will " + name.toUtf8() + " " + std::to_string(pDb->dimasz()));
  }
  void headerSysVar_dimasz_WillChange(const KaDbDatabase*) override { journal.push_back("will dimasz"); }
  void headerSysVarChanged(const KaDbDatabase* pDb, const KaString& name) override
  {
    journal.push_back("changed " + name.toUtf8() + " " + std::to_string(pDb->dimasz()));
  }
  void headerSysVar_dimasz_Changed(const KaDbDatabase*) override { journal.push_back("changed dimasz"); }
  void headerSysVar_dimtxsty_Changed(const KaDbDatabase*) override { journal.push_back("changed dimtxsty"); }
  Journal journal;
};

// Records the names sent by the event source, which reach it separately from the database's own
// reactors.
class EventJournal : public KaStaticRxObject<DaRodudoReactor>
{
public:
  void sysVarWillChange(KaDbDatabase*, const KaString& name) override { journal.push_back("will " + name.toUtf8()); }
  void sysVarChanged(KaDbDatabase*, const KaString& name) override { journal.push_back("changed " + name.toUtf8()); }
  Journal journal;
};

class DimensionVariablesTest : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    m_pDb->addReactor(&m_reactor);
  }
  void TearDown() override
  {
    // Undoes SetUp in reverse order: the reactor is detached while the database still exists, and
    // the database is released before the base fixture shuts down.
    m_pDb->removeReactor(&m_reactor);
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  HeaderJournal m_reactor;
  KaDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(DimensionVariablesTest, GettersReadTheRecord)
{
  KaDimensionInfo& info = KaDbDatabaseImpl::getImpl(m_pDb.get())->dimensionInfo();
  EXPECT_EQ(m_pDb->dimasz(), 0.18);
  // Writes to the record directly, past the setter's rule: setDimasz refuses a negative size, but
  // the getter returns whatever the record holds.
  info.setDimasz(-5.0);
  EXPECT_EQ(m_pDb->dimasz(), -5.0);
  EXPECT_EQ(m_pDb->dimtxsty(), KaDbObjectId());
  EXPECT_EQ(m_pDb->dimaltmzs(), KaString());
}

TEST_F(DimensionVariablesTest, ChangeIsAnnouncedBeforeAndAfter)
{
  EventJournal events;
  KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource();
  ASSERT_FALSE(pEvents.isNull());
  pEvents->addReactor(&events);
  m_pDb->setDimasz(0.25);
  pEvents->removeReactor(&events);
  EXPECT_EQ(m_pDb->dimasz(), 0.25);
  // In each phase the general notice with the name comes before the one for dimasz alone. The
  // first phase still reads 0.18, the second already 0.25.
  EXPECT_EQ(m_reactor.journal,
            (Journal{"will DIMASZ 0.180000", "will dimasz", "changed DIMASZ 0.250000", "changed dimasz"}));
  EXPECT_EQ(events.journal, (Journal{"will DIMASZ", "changed DIMASZ"}));

  // The stored value changes nothing and tells no one.
  m_reactor.journal.clear();
  m_pDb->setDimasz(0.25);
  // The text style is null from the start, so setting a null id is no change either.
  m_pDb->setDimtxsty(KaDbHardPointerId());
  EXPECT_TRUE(m_reactor.journal.empty());
  // Nor do the legacy forms, which store raw.
  m_pDb->setDimfit(4);
  m_pDb->setDimunit(6);
  EXPECT_TRUE(m_reactor.journal.empty());
  // One legacy value is spread over two newer variables: dimfit 4 shows up as dimatfit 3 with
  // dimtmove 1, and dimunit 6 as dimlunit 4 with dimfrac 2. The legacy getters still give 4 and 6.
  EXPECT_EQ(m_pDb->dimatfit(), 3);
  EXPECT_EQ(m_pDb->dimtmove(), 1);
  EXPECT_EQ(m_pDb->dimfit(), 4);
  EXPECT_EQ(m_pDb->dimlunit(), 4);
  EXPECT_EQ(m_pDb->dimfrac(), 2);
  EXPECT_EQ(m_pDb->dimunit(), 6);
}

TEST_F(DimensionVariablesTest, RulesAcceptAndReject)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  KaDbDatabase* db = m_pDb.get();
  struct Case
  {
    const char* what;
    std::function<void()> set;
    bool accepted;
  };
  // The cases share one database, so an accepted value stays in force for those after it. Some
  // rules are more than a plain range: dimlwe refuses 1 although it lies between accepted line
  // weights, dimscale takes infinity where dimasz does not, and dimcen may be negative. The
  // dimjogang case lies 5e-11 below the lower limit and still passes, so that limit has a small
  // tolerance.
  const Case cases[] = {
      {"dimadec 8", [=] { db->setDimadec(8); }, true},
      {"dimadec -1", [=] { db->setDimadec(-1); }, false},
      {"dimaltu 0", [=] { db->setDimaltu(0); }, false},
      {"dimaltu 8", [=] { db->setDimaltu(8); }, true},
      {"dimlunit 6", [=] { db->setDimlunit(6); }, true},
      {"dimlunit 7", [=] { db->setDimlunit(7); }, false},
      {"dimzin 15", [=] { db->setDimzin(15); }, true},
      {"dimzin 16", [=] { db->setDimzin(16); }, false},
      {"dimalttz 16", [=] { db->setDimalttz(16); }, false},
      {"dimaltd 9", [=] { db->setDimaltd(9); }, false},
      {"dimlwd -3", [=] { db->setDimlwd(KaDb::kLnWtByLwDefault); }, true},
      {"dimlwd 211", [=] { db->setDimlwd(static_cast<KaDb::LineWeight>(211)); }, true},
      {"dimlwe 1", [=] { db->setDimlwe(static_cast<KaDb::LineWeight>(1)); }, false},
      {"dimlwe 212", [=] { db->setDimlwe(static_cast<KaDb::LineWeight>(212)); }, false},
      {"dimasz 0", [=] { db->setDimasz(0.0); }, true},
      {"dimasz -1", [=] { db->setDimasz(-1.0); }, false},
      {"dimasz inf", [=] { db->setDimasz(inf); }, false},
      {"dimasz nan", [=] { db->setDimasz(nan); }, false},
      {"dimscale inf", [=] { db->setDimscale(inf); }, true},
      {"dimexe -0.1", [=] { db->setDimexe(-0.1); }, false},
      {"dimtxt 0", [=] { db->setDimtxt(0.0); }, false},
      {"dimaltf 0", [=] { db->setDimaltf(0.0); }, false},
      {"dimcen -1", [=] { db->setDimcen(-1.0); }, true},
      {"dimjogang 0", [=] { db->setDimjogang(0.0); }, false},
      {"dimjogang 2", [=] { db->setDimjogang(2.0); }, false},
      {"dimjogang 5deg-", [=] { db->setDimjogang(0.08726646259971647 - 5e-11); }, true},
      {"dimdsep 0", [=] { db->setDimdsep(0); }, true},
      {"dimblk null", [=] { db->setDimblk(KaDbHardPointerId()); }, true},
      {"dimltype null", [=] { db->setDimltype(KaDbHardPointerId()); }, true},
  };
  // A setter reports a refusal by throwing, which kaResultOf turns into a result code; eOk means
  // that nothing was thrown.
  for (const Case& c : cases)
    EXPECT_EQ(kaResultOf(c.set) == eOk, c.accepted) << c.what;
  // A rejected value leaves the record and the reactors alone.
  m_reactor.journal.clear();
  // This is the 8 left by the first case, since -1 was refused after it. The 9 below is one too
  // many.
  const KaInt16 before = m_pDb->dimadec();
  EXPECT_EQ(kaResultOf([&] { m_pDb->setDimadec(9); }), eInvalidInput);
  EXPECT_EQ(m_pDb->dimadec(), before);
  EXPECT_TRUE(m_reactor.journal.empty());
  // Catches the error itself because its name and limits are checked too, not just its code. The
  // limits are 5 and 90 degrees in radians, pi/36 and pi/2.
  try
  {
    m_pDb->setDimjogang(0.0);
    FAIL();
  }
  catch (const KaError_InvalidSysvarValue& e)
  {
    // The error gives the name in small letters, while the notifications use capitals.
    EXPECT_EQ(e.name(), KaString(L"dimjogang"));
    EXPECT_EQ(e.limmin()->getDouble(), 0.08726646259971647);
    EXPECT_EQ(e.limmax()->getDouble(), 1.5707963267948966);
  }
  // An id must name a record of the right table: without the tables there is nothing to check against.
  KaDbObjectId other = m_pDb->addKaDbObject(newObject());
  EXPECT_NE(kaResultOf([&] { m_pDb->setDimtxsty(other); }), eOk);
  EXPECT_TRUE(m_pDb->dimtxsty().isNull());
  // An id owned by the text-style table is accepted.
  KaDbObjectId table = m_pDb->addKaDbObject(newObject());
  // Puts a plain object in the slot of the text-style table. The next line adds style with that
  // object as its owner, and this ownership is what makes the id acceptable.
  KaDbDatabaseImpl::getImpl(m_pDb.get())->m_tableIds[KaDbDatabaseImpl::kTextStyleTable] = table;
  KaDbObjectId style = m_pDb->addKaDbObject(newObject(), table);
  m_pDb->setDimtxsty(style);
  EXPECT_EQ(m_pDb->dimtxsty(), style);
  EXPECT_EQ(m_reactor.journal.back(), "changed dimtxsty");
  // Now there is a table to check against, and this id is refused because the table does not own
  // it.
  EXPECT_EQ(kaResultOf([&] { m_pDb->setDimtxsty(other); }), eInvalidInput);
  EXPECT_EQ(kaResultOf([&] { m_pDb->setDimltype(style); }), eNullObjectId); // no linetype table to open
}

TEST_F(DimensionVariablesTest, UndoRestoresTheOldValueThroughTheSetter)
{
  m_pDb->disableUndoRecording(false);
  // The four changes below fall into one undo record, so a single undo() takes them all back and a
  // single redo() brings them all again.
  m_pDb->startUndoRecord();
  m_pDb->setDimasz(0.5);
  m_pDb->setDimpost(L"<> mm");
  KaCmColor red;
  red.setColorIndex(1);
  m_pDb->setDimclrt(red);
  m_pDb->setDimzin(12);
  // Emptied so that the search further down can find only notices sent during the undo.
  m_reactor.journal.clear();
  m_pDb->undo();
  EXPECT_EQ(m_pDb->dimasz(), 0.18);
  EXPECT_EQ(m_pDb->dimpost(), KaString());
  EXPECT_TRUE(m_pDb->dimclrt() == KaCmColor(KaCmEntityColor::kByBlock));
  EXPECT_EQ(m_pDb->dimzin(), 0);
  // The replay went through the setter: its notifications were sent.
  EXPECT_NE(std::find(m_reactor.journal.begin(), m_reactor.journal.end(), "changed dimasz"), m_reactor.journal.end());
  m_pDb->redo();
  EXPECT_EQ(m_pDb->dimasz(), 0.5);
  EXPECT_EQ(m_pDb->dimpost(), KaString(L"<> mm"));
  EXPECT_TRUE(m_pDb->dimclrt() == red);
  EXPECT_EQ(m_pDb->dimzin(), 12);
}

TEST_F(DimensionVariablesTest, AChangeTheWriteCheckRefusesIsNeverAnnounced)
{
  KaDbObjectImpl* pObject = KaDbObjectImpl::getImpl(m_pDb.get());
  // Takes away write access directly on the database object. kaResultOf catches the error, so the
  // next line is sure to run and give the access back before the results are checked.
  pObject->setFlag(kObjWriteEnabled, false);
  const KaResult refused = kaResultOf([&] { m_pDb->setDimasz(0.5); });
  pObject->setFlag(kObjWriteEnabled, true);
  EXPECT_EQ(refused, eNotOpenForWrite);
  EXPECT_EQ(m_pDb->dimasz(), 0.18);
  // Not even a "will" notice was sent, so the write check has to come before the first
  // announcement.
  EXPECT_TRUE(m_reactor.journal.empty());
}

TEST_F(DimensionVariablesTest, UnderSuppressionOnlyTheEventSourceHearsTheChange)
{
  EventJournal events;
  KaSmartPtr<KaRxEventImpl> pEvents = kaEventSource();
  ASSERT_FALSE(pEvents.isNull());
  pEvents->addReactor(&events);
  // Suppression silences the reactors attached to the database, but the value is still stored and
  // the event source still sends both notices. It is lifted again right after the change.
  kadbSetDbNotificationSuppression(m_pDb.get(), true);
  m_pDb->setDimasz(0.5);
  kadbSetDbNotificationSuppression(m_pDb.get(), false);
  pEvents->removeReactor(&events);
  EXPECT_EQ(m_pDb->dimasz(), 0.5);
  EXPECT_TRUE(m_reactor.journal.empty());
  EXPECT_EQ(events.journal, (Journal{"will DIMASZ", "changed DIMASZ"}));
}
