// The typed header setters, over the whole header table: a refused value, the stored value, a new value with
// its notifications in order, and its undo.

#include "DaRodudoReactor.h"
#include "KaSysVarFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDatabaseReactor.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbSymbolTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaResultOf.h"
#include "KaDbSysVarDict.h"
#include "KaResBuf.h"
#include "KaRxEventImpl.h"
#include "KaStaticRxObject.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
using Journal = std::vector<std::string>;

// Every notification of a header change, in one journal with the event source's.
class Recorder : public KaStaticRxObject<KaDbDatabaseReactor>
{
public:
  explicit Recorder(Journal& journal) : m_journal(journal) {}
  void headerSysVarWillChange(const KaDbDatabase*, const KaString& name) override
  {
    m_journal.push_back("db will " + name.toUtf8());
  }
  void headerSysVarChanged(const KaDbDatabase*, const KaString& name) override
  {
    m_journal.push_back("db changed " + name.toUtf8());
  }
#define KA_TEST_RECORD_ROW(Name, Type, Imperial, Metric, Setter, ...)                                       \
  KA_HV_IF_SETTER(Setter)(void headerSysVar_##Name##_WillChange(const KaDbDatabase*) override {             \
    m_journal.push_back("own will " #Name);                                                                 \
  } void headerSysVar_##Name##_Changed(const KaDbDatabase*) override { m_journal.push_back("own changed " #Name); })
  KA_DB_HEADER_VARIABLES(KA_TEST_RECORD_ROW)
#undef KA_TEST_RECORD_ROW

private:
  Journal& m_journal;
};

class EventRecorder : public KaStaticRxObject<DaRodudoReactor>
{
public:
  explicit EventRecorder(Journal& journal) : m_journal(journal) {}
  void sysVarWillChange(KaDbDatabase*, const KaString& name) override { m_journal.push_back("event will " + name.toUtf8()); }
  void sysVarChanged(KaDbDatabase*, const KaString& name) override { m_journal.push_back("event changed " + name.toUtf8()); }

private:
  Journal& m_journal;
};

template <class T>
T another(const T& value)
{
  if constexpr (std::is_same_v<T, bool>)
    return !value;
  else if constexpr (std::is_same_v<T, double>)
    return value + 0.5;
  else if constexpr (std::is_enum_v<T>)
    return static_cast<T>(static_cast<int>(value) + 1);
  else if constexpr (std::is_arithmetic_v<T>)
    return static_cast<T>(value + 1);
  else if constexpr (std::is_same_v<T, KaString>)
    return value + KaString(L"x");
  else if constexpr (std::is_same_v<T, KaGePoint2d>)
    return KaGePoint2d(value.x == 1.0 ? 2.0 : 1.0, 3.0);
  else if constexpr (std::is_same_v<T, KaGePoint3d>)
    return KaGePoint3d(value.x == 1.0 ? 2.0 : 1.0, 3.0, 4.0);
  else if constexpr (std::is_same_v<T, KaCmColor>)
  {
    KaCmColor colour;
    colour.setColorIndex(value.colorIndex() == 1 ? 2 : 1);
    return colour;
  }
  else if constexpr (std::is_same_v<T, KaCmTransparency>)
    return KaCmTransparency(value.isByBlock() ? KaCmTransparency::kByLayer : KaCmTransparency::kByBlock);
  else
    return value;
}

// What a rule of the table expects, worked out from the rule itself: a value it refuses with the text of
// the refusal, and a value other than the stored one that it takes (none for the record rules, which need
// the symbol tables and style dictionaries).
template <class T>
struct Probe
{
  Probe(const T& current, const char* name) : current(current), name(name) {}
  T current;
  std::string name;
  std::optional<T> bad;
  std::string text;
  std::optional<T> good;
  bool refusesCurrent = false;

  std::string cannotSet() const { return "Cannot set " + name + " to that value."; }
  template <class V, class W>
  void pick(V first, W second)
  {
    good = static_cast<T>(first) == current ? static_cast<T>(second) : static_cast<T>(first);
  }

  void ValidateNone() { good = another(current); }
  void ValidateBOOL() { good = another(current); }
  template <class L, class H>
  void ValidateRange(L lo, H hi)
  {
    if constexpr (std::is_floating_point_v<T>)
    {
      bad = static_cast<T>(lo) - 1.0;
      char buffer[100];
      std::snprintf(buffer, sizeof buffer, "Requires a real between %g and %g.", static_cast<double>(lo),
                    static_cast<double>(hi));
      text = buffer;
    }
    else
    {
      if (static_cast<long long>(hi) < 32767)
        bad = static_cast<T>(static_cast<long long>(hi) + 1);
      text = static_cast<long long>(hi) == static_cast<long long>(lo) + 1
                 ? "Requires " + std::to_string(static_cast<long long>(lo)) + " or " +
                       std::to_string(static_cast<long long>(hi)) + " only."
                 : "Requires an integer between " + std::to_string(static_cast<long long>(lo)) + " and " +
                       std::to_string(static_cast<long long>(hi)) + ".";
    }
    pick(lo, hi);
  }
  void ValidateDouble(double lo, double hi)
  {
    bad = hi + 1.0;
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, "Requires a real between %g and %g.", lo, hi);
    text = buffer;
    pick(lo, hi);
  }
  void ValidateGr(double bound)
  {
    bad = static_cast<T>(bound);
    text = cannotSet();
    pick(bound + 1.0, bound + 2.0);
  }
  void ValidateEqGr(double bound)
  {
    bad = static_cast<T>(bound - 1.0);
    text = cannotSet();
    pick(bound + 1.0, bound + 2.0);
  }
  void ValidatePositiveNonZero()
  {
    bad = static_cast<T>(0);
    text = cannotSet();
    pick(3.0, 4.0);
  }
  void ValidateNonZero()
  {
    bad = static_cast<T>(0);
    text = cannotSet();
    pick(3, 4);
  }
  void ValidatePDMODE()
  {
    bad = static_cast<T>(5);
    text = cannotSet();
    pick(34, 3);
  }
  void ValidateLineWeight(bool)
  {
    bad = static_cast<T>(7);
    text = cannotSet();
    pick(13, 25);
  }
  void ValidateCmColor()
  {
    bad = T(KaCmEntityColor::kNone);
    text = cannotSet();
    good = another(current);
  }
  void ValidateTransparency()
  {
    bad = T(KaCmTransparency::kErrorValue);
    text = cannotSet();
    good = another(current);
  }
  void ValidateANNOTATIVEDWG() { ValidateRange(0, 1); }
  void ValidateMLeaderScale()
  {
    bad = static_cast<T>(-1.0);
    text = cannotSet();
    pick(0.0, 2.0);
  }
  // Record rules: the null id is refused where the rule wants a record.
  void record(bool allowNull) { refusesCurrent = !allowNull && isNull(); }
  bool isNull() const
  {
    if constexpr (std::is_base_of_v<KaDbObjectId, T>)
      return current.isNull();
    return false;
  }
  void ValidateLayer(bool allowNull) { record(allowNull); }
  void ValidateLinetype(bool allowNull) { record(allowNull); }
  void ValidateDimStyle() { record(false); }
  void ValidateUcsRec() { record(true); }
  void ValidateMLStyle() { record(false); }
  void ValidateTableStyle() { record(false); }
  void ValidateViewDetailStyle() { record(false); }
  void ValidateViewSectionStyle() { record(false); }
  void ValidateMLeaderStyle() { record(false); }
  void ValidatePSName() { record(true); }
  void ValidateVisualStyle() { record(true); }
  void ValidateMaterial() { record(true); }
};

class HeaderSettersTest : public KaSysVarTest
{
protected:
  void SetUp() override
  {
    KaSysVarTest::SetUp();
    m_pDb->addReactor(&m_recorder);
    m_pEvents = kaEventSource();
    m_pEvents->addReactor(&m_events);
  }
  void TearDown() override
  {
    m_pEvents->removeReactor(&m_events);
    m_pEvents.release();
    m_pDb->removeReactor(&m_recorder);
    KaSysVarTest::TearDown();
  }

  // One variable through its setter: a refused value, the stored one, a new one, its undo.
  template <class T>
  void check(const char* name, T (KaDbDatabase::*get)() const, void (KaDbDatabase::*set)(T), const Probe<T>& probe)
  {
    KaDbDatabase* db = m_pDb.get();
    const T before = (db->*get)();
    if (probe.bad)
    {
      m_journal.clear();
      try
      {
        (db->*set)(*probe.bad);
        ADD_FAILURE() << name << " took a refused value";
      }
      catch (const KaError_InvalidSysvarValue& e)
      {
        EXPECT_EQ(e.code(), eInvalidInput) << name;
        EXPECT_EQ(e.description().toUtf8(), probe.text) << name;
      }
      EXPECT_TRUE((db->*get)() == before) << name;
      EXPECT_TRUE(m_journal.empty()) << name;
    }

    // The stored value changes nothing and tells no one (a rule that refuses it refuses it first).
    m_journal.clear();
    const KaResult same = kaResultOf([&] { (db->*set)((db->*get)()); });
    EXPECT_EQ(same, probe.refusesCurrent ? eInvalidInput : eOk) << name;
    EXPECT_TRUE(m_journal.empty()) << name;
    EXPECT_TRUE((db->*get)() == before) << name;

    if (!probe.good)
      return;
    m_pDb->startUndoRecord();
    m_journal.clear();
    (db->*set)(*probe.good);
    EXPECT_TRUE((db->*get)() == *probe.good) << name;
    const std::string n(name);
    EXPECT_EQ(m_journal, (Journal{"db will " + n, "own will " + n, "event will " + n, "db changed " + n,
                                  "own changed " + n, "event changed " + n}))
        << name;
    m_pDb->undo();
    EXPECT_TRUE((db->*get)() == before) << name;
    ++m_changed;
  }

  Journal m_journal;
  Recorder m_recorder{m_journal};
  EventRecorder m_events{m_journal};
  KaSmartPtr<KaRxEventImpl> m_pEvents;
  int m_changed = 0;
};
} // namespace

TEST_F(HeaderSettersTest, EverySetterChecksComparesAnnouncesAndIsUndone)
{
  m_pDb->disableUndoRecording(false);
  int checked = 0;
#define KA_TEST_SETTER_ROW(Name, Type, Imperial, Metric, Setter, ...)                                         \
  KA_HV_IF_PROTOCOL(Setter)({                                                                                 \
    Probe<Type> probe(m_pDb->get##Name(), #Name);                                                             \
    probe.KA_HV_RULE(Setter);                                                                                 \
    check<Type>(#Name, &KaDbDatabase::get##Name, &KaDbDatabase::set##Name, probe);                           \
    ++checked;                                                                                                \
  })
  KA_DB_HEADER_VARIABLES(KA_TEST_SETTER_ROW)
#undef KA_TEST_SETTER_ROW
  EXPECT_EQ(checked, 230);
  // All but the 16 record variables, which need their tables and dictionaries, changed and were undone.
  EXPECT_EQ(m_changed, checked - 16);
}

TEST_F(HeaderSettersTest, TheStoredValueLeavesTheDatabaseUnmodified)
{
  KaDbDatabaseImpl::getImpl(m_pDb.get())->setModified(false);
#define KA_TEST_SAME_ROW(Name, Type, Imperial, Metric, Setter, ...) \
  KA_HV_IF_PROTOCOL(Setter)(kaResultOf([&] { m_pDb->set##Name(m_pDb->get##Name()); });)
  KA_DB_HEADER_VARIABLES(KA_TEST_SAME_ROW)
#undef KA_TEST_SAME_ROW
  EXPECT_FALSE(m_pDb->isModified());
  EXPECT_TRUE(m_journal.empty());
  m_pDb->setLUNITS(3);
  EXPECT_TRUE(m_pDb->isModified());
}

TEST_F(HeaderSettersTest, AnUndoReplayIsNotCheckedAgain)
{
  // Values stored raw (as a file may hold them) are refused by the setters, yet their undo puts them back.
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(m_pDb.get());
  pImpl->setLUNITS(9);
  pImpl->dimensionInfo().setDimasz(-4.0);
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  m_pDb->setLUNITS(2);
  m_pDb->setDimasz(1.0);
  m_pDb->undo();
  EXPECT_EQ(m_pDb->getLUNITS(), 9);
  EXPECT_EQ(m_pDb->dimasz(), -4.0);
  // Outside a replay the check comes first, also for the stored value.
  EXPECT_EQ(kaResultOf([&] { m_pDb->setLUNITS(9); }), eInvalidInput);
}

TEST_F(HeaderSettersTest, SettersOfSubsystemsNotBuiltFailNamingThem)
{
  // A multileader style is an entry of its dictionary: the null id is refused before anyone hears of it.
  EXPECT_EQ(kaResultOf([&] { m_pDb->setCMLEADERSTYLE(KaDbObjectId()); }), eInvalidInput);
  // TILEMODE switches layouts: a drawing without its paper space refuses before anyone hears of it.
  EXPECT_EQ(kaResultOf([&] { m_pDb->setTILEMODE(false); }), eNullObjectId);
  EXPECT_TRUE(m_journal.empty());
}

TEST_F(HeaderSettersTest, AReactorThatThrowsBeforeTheChangeStopsIt)
{
  struct Thrower : KaStaticRxObject<KaDbDatabaseReactor>
  {
    void headerSysVar_ANGBASE_WillChange(const KaDbDatabase*) override { throw KaError(eNoInterface); }
  } thrower;
  m_pDb->addReactor(&thrower);
  EXPECT_EQ(kaResultOf([&] { m_pDb->setANGBASE(1.0); }), eNoInterface);
  m_pDb->removeReactor(&thrower);
  EXPECT_EQ(m_pDb->getANGBASE(), 0.0);
  EXPECT_EQ(m_journal, (Journal{"db will ANGBASE", "own will ANGBASE"}));
}

TEST_F(HeaderSettersTest, ReactorsAreCalledFromASnapshotWhileStillRegistered)
{
  // The first reactor takes the second off the list during the generic notification: the second hears
  // nothing of the change. A third, registered meanwhile, hears from the next notification on.
  struct Remover : KaStaticRxObject<KaDbDatabaseReactor>
  {
    KaDbDatabaseReactor* pVictim = nullptr;
    KaDbDatabaseReactor* pLate = nullptr;
    void headerSysVarWillChange(const KaDbDatabase* pDb, const KaString&) override
    {
      pDb->removeReactor(pVictim);
      pDb->addReactor(pLate);
    }
  } remover;
  Journal victimJournal;
  Journal lateJournal;
  Recorder victim(victimJournal);
  Recorder late(lateJournal);
  remover.pVictim = &victim;
  remover.pLate = &late;
  m_pDb->removeReactor(&m_recorder);
  m_pDb->addReactor(&remover);
  m_pDb->addReactor(&victim);
  m_pDb->setANGDIR(true);
  m_pDb->removeReactor(&remover);
  m_pDb->removeReactor(&late);
  EXPECT_TRUE(victimJournal.empty());
  EXPECT_EQ(lateJournal, (Journal{"own will ANGDIR", "db changed ANGDIR", "own changed ANGDIR"}));
  // Only the event source hears a change while the database's notifications are suppressed.
  m_pDb->addReactor(&m_recorder);
  m_journal.clear();
  kadbSetDbNotificationSuppression(m_pDb.get(), true);
  m_pDb->setANGBASE(1.0);
  kadbSetDbNotificationSuppression(m_pDb.get(), false);
  EXPECT_EQ(m_journal, (Journal{"event will ANGBASE", "event changed ANGBASE"}));
  EXPECT_EQ(m_pDb->getANGBASE(), 1.0);
}

namespace
{
template <class Record>
KaSmartPtr<Record> addRecord(const KaDbObjectId& tableId, const wchar_t* name)
{
  KaSmartPtr<Record> p = Record::createObject();
  p->setName(name);
  KaDbSymbolTable::cast(tableId.safeOpenObject(KaDb::kForWrite).get())->add(p.get());
  return p;
}

double priorSizeOf(const KaDbObjectId& id)
{
  return KaDbTextStyleTableRecord::cast(id.safeOpenObject(KaDb::kForRead).get())->priorSize();
}

Journal announced(const std::string& name)
{
  return {"db will " + name, "own will " + name, "event will " + name,
          "db changed " + name, "own changed " + name, "event changed " + name};
}
} // namespace

TEST_F(HeaderSettersTest, TextStyleAndTextSizeKeepEachOtherInStep)
{
  kadbCreateStandardTables(m_pDb.get());
  KaSmartPtr<KaDbTextStyleTableRecord> pNotes = addRecord<KaDbTextStyleTableRecord>(m_pDb->getTextStyleTableId(), L"Notes");
  KaSmartPtr<KaDbTextStyleTableRecord> pTitles = addRecord<KaDbTextStyleTableRecord>(m_pDb->getTextStyleTableId(), L"Titles");
  const KaDbObjectId notes = pNotes->objectId();
  const KaDbObjectId titles = pTitles->objectId();
  pNotes.release();
  pTitles.release();
  // A new style takes the drawing's TEXTSIZE when it is first closed: the sizes are given after that.
  KaDbTextStyleTableRecord::cast(notes.safeOpenObject(KaDb::kForWrite).get())->setPriorSize(1.5);
  KaDbTextStyleTableRecord::cast(titles.safeOpenObject(KaDb::kForWrite).get())->setPriorSize(3.0);
  const KaDbObjectId walls = addRecord<KaDbLayerTableRecord>(m_pDb->getLayerTableId(), L"Walls")->objectId();

  // Without a current style the size has no style to follow.
  m_pDb->setTEXTSIZE(0.4);
  EXPECT_EQ(m_pDb->getTEXTSIZE(), 0.4);

  // What each setter refuses, before anything changes or is announced.
  struct Refusal
  {
    const char* what;
    std::function<void()> set;
    const char* text;
  };
  const Refusal refusals[] = {
      {"no style", [&] { m_pDb->setTEXTSTYLE(KaDbObjectId()); }, "Cannot set TEXTSTYLE to that value."},
      {"a layer", [&] { m_pDb->setTEXTSTYLE(walls); }, "Cannot set TEXTSTYLE to that value."},
      {"size 0", [&] { m_pDb->setTEXTSIZE(0.0); }, "Cannot set TEXTSIZE to that value."},
      {"size -1", [&] { m_pDb->setTEXTSIZE(-1.0); }, "Cannot set TEXTSIZE to that value."},
  };
  for (const Refusal& r : refusals)
  {
    m_journal.clear();
    try
    {
      r.set();
      ADD_FAILURE() << r.what;
    }
    catch (const KaError_InvalidSysvarValue& e)
    {
      EXPECT_EQ(e.description().toUtf8(), r.text) << r.what;
    }
    EXPECT_TRUE(m_journal.empty()) << r.what;
    EXPECT_TRUE(m_pDb->getTEXTSTYLE().isNull()) << r.what;
    EXPECT_EQ(m_pDb->getTEXTSIZE(), 0.4) << r.what;
  }

  // A new style: announced once, the size taken from it without a word of its own; the same style again
  // does nothing, not even reload the size.
  m_pDb->disableUndoRecording(false);
  m_pDb->setTEXTSTYLE(notes);
  m_pDb->startUndoRecord();
  m_journal.clear();
  m_pDb->setTEXTSTYLE(titles);
  EXPECT_EQ(m_journal, announced("TEXTSTYLE"));
  EXPECT_EQ(m_pDb->getTEXTSIZE(), 3.0);
  KaDbDatabaseImpl::getImpl(m_pDb.get())->setTEXTSIZE(7.0);
  m_journal.clear();
  m_pDb->setTEXTSTYLE(titles);
  EXPECT_TRUE(m_journal.empty());
  EXPECT_EQ(m_pDb->getTEXTSIZE(), 7.0);
  m_pDb->undo();
  EXPECT_EQ(m_pDb->getTEXTSTYLE(), notes);
  EXPECT_EQ(m_pDb->getTEXTSIZE(), 1.5);

  // A new size: announced once and written into the current style; within 1e-10 nothing, not even the check.
  m_pDb->startUndoRecord();
  m_journal.clear();
  m_pDb->setTEXTSIZE(2.5);
  EXPECT_EQ(m_journal, announced("TEXTSIZE"));
  EXPECT_EQ(priorSizeOf(notes), 2.5);
  EXPECT_EQ(priorSizeOf(titles), 3.0);
  m_journal.clear();
  m_pDb->setTEXTSIZE(2.5 + 1e-11);
  EXPECT_TRUE(m_journal.empty());
  m_pDb->undo();
  EXPECT_EQ(m_pDb->getTEXTSIZE(), 1.5);
  EXPECT_EQ(priorSizeOf(notes), 1.5);

  // By name, through the dictionary: the same setters.
  KaResBufPtr pName = KaResBuf::newRb(5005, KaString(L"titles"));
  kadbSysVarInfo(KaString(L"TEXTSTYLE"))->mapType(m_pDb.get(), pName.get(), 1);
  m_pDb->setSysVar(KaString(L"TEXTSTYLE"), pName.get());
  EXPECT_EQ(m_pDb->getTEXTSTYLE(), titles);
  m_pDb->setSysVar(KaString(L"TEXTSIZE"), KaResBuf::newRb(5001, 4.0).get());
  EXPECT_EQ(priorSizeOf(titles), 4.0);
}
