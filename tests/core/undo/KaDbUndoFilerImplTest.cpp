/*
 * Exercises the undo filer at the level of bytes: records go into a stream, each headed by a link
 * to the one before, and undo follows those links from the newest record back to a step start.
 * Most tests write records by hand into a filer of their own and then replay them against a probe
 * object, which notes what it was given in shared globals. Others go through the database, or add
 * a host that supplies the stream or a store for finished steps. The globals are reset in SetUp,
 * and expected offsets are worked out from the fixed record sizes below.
 */
#include "KaCopyFilerBase2.h"
#include "KaTestUndoController.h"
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbHostAppProgressMeter.h"
#include "KaDbHostAppServices.h"
#include "KaMemoryStreamImpl.h"
#include "KaStaticRxObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbUndoControllerRecord.h"
#include "KaDbUndoFilerImpl.h"
#include "KaResultOf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
using Bytes = std::vector<KaUInt8>;

// One partial record of a probe: its opcode and value, in the order replays met them.
struct Replayed
{
  KaInt16 opcode;
  KaInt32 value;
  // Lets whole replay sequences be compared with one EXPECT_EQ, which checks order and count as
  // well as contents.
  bool operator==(const Replayed& o) const { return opcode == o.opcode && value == o.value; }
};
// Shared by the probes, since replay reaches them through the database and not through the test.
// The order is that of replay, so the newest record comes first.
std::vector<Replayed> g_replayed;
// Replay throws on meeting this opcode. The resting value -1 matches none of the opcodes the tests
// write.
KaInt16 g_failingOpcode = -1;
bool g_failDwgOut = false;

// A test object that replays its own partial records (class tag: the test object class) and can be
// made to fail its replay or its filing.
class UndoProbe : public KaTestObject
{
public:
  // Reads back what writeProbeRecord wrote after the class tag, in the same order. Records with
  // another tag belong to another class level and have another layout, so they go to the base
  // class unread.
  void applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass) override
  {
    if (pClass != KaTestObject::desc())
    {
      KaTestObject::applyPartialUndo(pFiler, pClass);
      return;
    }
    const KaInt16 opcode = pFiler->rdInt16();
    const KaInt32 value = pFiler->rdInt32();
    if (opcode == g_failingOpcode)
      throw KaError(eInvalidInput, KaString(L"probe"));
    // Reached only when the record did not fail, so a failing record never shows up in the list.
    g_replayed.push_back({opcode, value});
  }
  // Throws after the base class has written its fields, so the stream is left with a record that
  // is partly there, which is the state the filer has to take back.
  void dwgOutFields(KaDbDwgFiler* pFiler) const override
  {
    KaTestObject::dwgOutFields(pFiler);
    if (g_failDwgOut)
      throw KaError(eOutOfMemory);
  }
};

// A host store of finished steps: each one a copy of the bytes handed over.



// A host that keeps finished steps and may supply its own undo stream, or something that is not one.
class UndoHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  // Hands out the same store on each call and counts the calls, so a test can see that the filer
  // asks once and keeps the answer.
  KaRxObjectPtr newUndoController() override
  {
    ++m_controllersAsked;
    return m_pStore.get();
  }
  // Null unless a test sets it; the filer then records into a stream not supplied here.
  KaRxObjectPtr newUndoStream() override { return m_pStream; }

  KaSmartPtr<StepStore> m_pStore = KaRxObjectImpl<StepStore>::createObject();
  KaRxObjectPtr m_pStream;
  int m_controllersAsked = 0;
};

// Counts calls instead of showing progress. The limit starts at -1, so a limit that was never set
// differs from one set to 0.
class CountingMeter : public KaDbHostAppProgressMeter
{
public:
  void start(const KaString& text) override { ++starts; KaDbHostAppProgressMeter::start(text); }
  void stop() override { ++stops; }
  void meterProgress() override { ++steps; }
  void setLimit(int max) override { limit = max; }
  int starts = 0, stops = 0, steps = 0, limit = -1;
};

// Switches differential undo on for one scope. The switch is global, so the destructor turns it
// off even when a failed ASSERT leaves the test early.
struct DiffUndoOn
{
  DiffUndoOn() { kadbSetDiffUndoEnabled(true); }
  ~DiffUndoOn() { kadbSetDiffUndoEnabled(false); }
};

// Lowest byte first: le(0x0102, 2) gives 02 01. A link of -1 cast to unsigned gives eight FF
// bytes. With n at most 8 the shift stays below the 64 bits of the value.
Bytes le(KaUInt64 value, int n)
{
  Bytes bytes;
  for (int i = 0; i < n; ++i)
    bytes.push_back(static_cast<KaUInt8>(value >> (8 * i)));
  return bytes;
}
// Ids and classes are stored in the stream as addresses, eight bytes wide. Expected bytes are
// therefore valid for the running process only and have to be built from live pointers.
Bytes address(const void* p)
{
  return le(reinterpret_cast<std::uintptr_t>(p), 8);
}
// Takes the left side by value, so a chain of additions can build up a record without changing its
// parts.
Bytes operator+(Bytes a, const Bytes& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Size of a record header, and of a probe's partial record (header, class, opcode, int32).
constexpr KaInt64 kHeader = 17;
// The header is 8 bytes of link, 8 of object id and 1 flag byte, 17 in all. Class, opcode and
// value add 8, 2 and 4, so a probe record takes 31 bytes, and the offsets in the tests are sums of
// 31.
constexpr KaInt64 kProbeRecord = kHeader + 8 + 2 + 4;
// A step start is a partial record of the database of the same shape.
constexpr KaInt64 kStepStart = kProbeRecord;

class UndoFilerTest : public KaCoreTest
{
protected:
  // The globals outlive a test, so leftovers of an earlier one, above all a failure switch still
  // on, are cleared before the first probe is made.
  void SetUp() override
  {
    KaCoreTest::SetUp();
    g_replayed.clear();
    g_failingOpcode = -1;
    g_failDwgOut = false;
    m_pDb = newDatabase();
    m_id = addProbe(m_pDb);
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }

  // Takes the database as a parameter so that a test can also put a probe into a foreign one.
  static KaDbObjectId addProbe(KaDbDatabase* pDb, int value = 1)
  {
    KaSmartPtr<UndoProbe> p(new UndoProbe, kKaRxObjAttach);
    p->setValue(value);
    return pDb->addKaDbObject(p);
  }
  // Makes a filer apart from the one the database uses itself, so nothing but the test writes to
  // it. The temporary returned by createObject lives until the end of the return expression, so
  // the new smart pointer has its own reference before that one goes.
  KaSmartPtr<KaDbUndoFilerImpl> newFiler()
  {
    return KaSmartPtr<KaDbUndoFilerImpl>(static_cast<KaDbUndoFilerImpl*>(KaDbUndoFilerImpl::createObject(m_pDb).get()));
  }
  // A filer of a database whose host keeps finished steps.
  KaSmartPtr<KaDbUndoFilerImpl> newControlledFiler()
  {
    // The host has to be in place first, because the filer asks it for a stream while being
    // created.
    KaDbDatabaseImpl::getImpl(m_pDb)->m_pHostApp = &m_host;
    return newFiler();
  }
  StepStore& store() { return *m_host.m_pStore; }
  // The false marks a partial record: the header is followed by what the caller writes, not by the
  // object's own output. Class, opcode and value must stay in the order applyPartialUndo and
  // probeBytes expect.
  static void writeProbeRecord(KaDbUndoFilerImpl* pFiler, const KaDbObjectId& id, KaInt16 opcode, KaInt32 value)
  {
    KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
    pFiler->writeObjectUndo(p, false);
    pFiler->wrClass(KaTestObject::desc());
    pFiler->wrInt16(opcode);
    pFiler->wrInt32(value);
  }
  int valueOf(const KaDbObjectId& id) const
  {
    KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForRead));
    return p->value();
  }
  // Records the whole object into the filer, then changes it.
  static void recordAndSet(KaDbUndoFilerImpl* pFiler, const KaDbObjectId& id, int value)
  {
    KaSmartPtr<KaTestObject> p(id.safeOpenObject(KaDb::kForWrite));
    // The copy has to be written before the change, as it holds the value that undo brings back.
    pFiler->writeObjectUndo(p, true);
    p->setValue(value);
  }
  // Reads the stream from its start to its full length, which may include stale bytes behind the
  // write position. The position is put back afterwards; otherwise the next record would land at
  // the end of what was read.
  static Bytes streamBytes(KaDbUndoFilerImpl* pFiler)
  {
    KaStreamBuf* pStream = pFiler->stream();
    const KaUInt64 position = pStream->tell();
    Bytes bytes(pStream->length());
    pStream->rewind();
    pStream->getBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    pStream->seek(static_cast<KaInt64>(position), KaDb::kSeekFromStart);
    return bytes;
  }
  // Same shape as a probe record: link, id of the database, flag 0, the database class, a two-byte
  // opcode of 0 and the depth as the value, 31 bytes together.
  Bytes stepStartBytes(KaInt64 link, KaInt32 depth) const
  {
    return le(static_cast<KaUInt64>(link), 8) + address(static_cast<KaDbStub*>(m_pDb->objectId())) + Bytes{0x00} +
           address(KaDbDatabase::desc()) + Bytes{0x00, 0x00} + le(static_cast<KaUInt32>(depth), 4);
  }
  Bytes probeBytes(KaInt64 link, KaInt16 opcode, KaInt32 value) const
  {
    return le(static_cast<KaUInt64>(link), 8) + address(static_cast<KaDbStub*>(m_id)) + Bytes{0x00} +
           address(KaTestObject::desc()) + le(static_cast<KaUInt16>(opcode), 2) + le(static_cast<KaUInt32>(value), 4);
  }

  // Declared before m_pDb and so destroyed after it, because newControlledFiler puts this object's
  // address into the database.
  KaStaticRxObject<UndoHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_id;
};
} // namespace

TEST_F(UndoFilerTest, NewFilerIsAnUndoFilerOfTheNewestVersion)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  EXPECT_EQ(f->filerType(), KaDb::kUndoFiler);
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  EXPECT_EQ(f->dwgVersion(&maint), KaDb::kDHL_2018);
  EXPECT_EQ(maint, KaDb::kMReleaseCurrent);
  EXPECT_EQ(f->database(), m_pDb.get());
  EXPECT_FALSE(f->hasUndo());
  // -1 stands for no record; 0 cannot, as it is the offset of the first one.
  EXPECT_EQ(f->newestRecord(), -1);
  // The trailer width is measured by one int64 left at the start, with the stream rewound.
  EXPECT_EQ(streamBytes(f), Bytes(8, 0xFF));
  EXPECT_EQ(f->tell(), 0u);
  EXPECT_TRUE(f->getErasedObject(KaDbHandle(1)).isNull());
  // Creation without a database fails at once with an error instead of returning a filer that has
  // none.
  EXPECT_EQ(kaResultOf([] { KaDbUndoFilerImpl::createObject(nullptr); }), eNoDatabase);
}

TEST_F(UndoFilerTest, RecordsAreChainedBackwardsByteForByte)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->startUndoRecord(0);
  writeProbeRecord(f, m_id, 7, 42);
  f->startUndoRecord(2);
  const Bytes expected =
      stepStartBytes(-1, 0) + probeBytes(0, 7, 42) + stepStartBytes(kStepStart, 2);
  // The records lie at 0, 31 and 62, and their links are -1, 0 and 31. The link of the second
  // start thus leads to the probe record before it, not to the earlier start.
  EXPECT_EQ(streamBytes(f), expected);
  EXPECT_EQ(f->newestRecord(), kStepStart + kProbeRecord);
  EXPECT_EQ(f->depthReached(), 2u);
  EXPECT_TRUE(f->hasUndo());

  // A whole-object record: the header with the full flag set, then the object's own output.
  KaSmartPtr<KaTestObject> p(m_id.safeOpenObject(KaDb::kForRead));
  f->writeObjectUndo(p, true);
  const Bytes all = streamBytes(f);
  const Bytes header(all.begin() + static_cast<long>(expected.size()), all.begin() + static_cast<long>(expected.size()) + kHeader);
  // Only the header is compared: link 62, the id, and flag 1 for a whole copy. What follows is the
  // object's own output, whose layout is not under test here.
  EXPECT_EQ(header, le(kStepStart + kProbeRecord, 8) + address(static_cast<KaDbStub*>(m_id)) + Bytes{0x01});
  EXPECT_EQ(f->newestRecord(), static_cast<KaInt64>(expected.size()));
}

TEST_F(UndoFilerTest, WholeAndPartialRecordsReplayNewestFirst)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->startUndoRecord(0);
  writeProbeRecord(f, m_id, 1, 10);
  recordAndSet(f, m_id, 5);
  writeProbeRecord(f, m_id, 2, 20);
  // A partial record whose writer stopped after the header is passed over.
  {
    KaDbObjectPtr p = m_id.safeOpenObject(KaDb::kForRead);
    f->writeObjectUndo(p, false);
  }
  // Replay meets the bare header first and passes it, then opcode 2, then the whole copy that
  // turns 5 back into 1, then opcode 1.
  f->undo(0);
  EXPECT_EQ(g_replayed, (std::vector<Replayed>{{2, 20}, {1, 10}}));
  EXPECT_EQ(valueOf(m_id), 1);
  EXPECT_FALSE(f->hasUndo());
  EXPECT_EQ(f->stream()->length(), 0u);
  EXPECT_EQ(f->newestRecord(), -1);
}

TEST_F(UndoFilerTest, StepOfItsStartOnlyEmptiesTheStream)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->startUndoRecord(0);
  f->undo(0);
  EXPECT_FALSE(f->hasUndo());
  EXPECT_EQ(f->depthReached(), 0u);
  // The stream is cut to nothing, not merely rewound.
  EXPECT_EQ(f->stream()->length(), 0u);
  EXPECT_EQ(f->tell(), 0u);
}

TEST_F(UndoFilerTest, UndoOfEmptyFilerReplaysNothing)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->undo(0);
  EXPECT_FALSE(f->hasUndo());
  // A new filer still holds the eight bytes of its trailer measurement; even an undo without
  // records removes them.
  EXPECT_EQ(f->stream()->length(), 0u);
  EXPECT_TRUE(g_replayed.empty());
}

TEST_F(UndoFilerTest, WithoutControllerOnlyTheNewestTopLevelStepCanBeUndone)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->startUndoRecord(0);
  recordAndSet(f, m_id, 2);
  // Marks the first step, so the checks below can show that its option goes away together with the
  // step.
  f->setBlockingOption(KaDbUndoFilerImpl::kMarkSet);
  f->startUndoRecord(0);
  // The new step lands at offset 0 and holds nothing yet: the discarded mark is not counted.
  EXPECT_EQ(f->newestRecord(), 0);
  EXPECT_EQ(f->blockingOption(), KaDbUndoFilerImpl::kPlainStep);
  EXPECT_EQ(f->getUNDOMARKS(), 0);
  recordAndSet(f, m_id, 3);
  // The object went from 1 to 2 to 3. The copy holding 1 was dropped with the first step, so undo
  // can reach 2 and no further.
  f->undo(0);
  EXPECT_EQ(valueOf(m_id), 2);
  EXPECT_FALSE(f->hasUndo());
}

TEST_F(UndoFilerTest, TransactionUndoRewindsToItsStepStartAndLaterRecordsOverwrite)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->startUndoRecord(0);
  writeProbeRecord(f, m_id, 1, 10);
  f->startUndoRecord(1);
  const KaInt64 transactionStart = f->newestRecord();
  EXPECT_EQ(transactionStart, kStepStart + kProbeRecord);
  writeProbeRecord(f, m_id, 2, 20);
  writeProbeRecord(f, m_id, 3, 30);
  // The start of depth 1 lies at 62 with its two records at 93 and 124. Replay runs from 124 down
  // to 62 and stops there, leaving the outer step untouched.
  f->undo(1);
  EXPECT_EQ(g_replayed, (std::vector<Replayed>{{3, 30}, {2, 20}}));
  EXPECT_EQ(f->depthReached(), 1u);
  EXPECT_TRUE(f->hasUndo());
  // Nothing is truncated; the next record takes the undone start's place and links past it.
  EXPECT_EQ(static_cast<KaInt64>(f->tell()), transactionStart);
  writeProbeRecord(f, m_id, 4, 40);
  EXPECT_EQ(f->newestRecord(), transactionStart);
  const Bytes all = streamBytes(f);
  // The record now at 62 links to 31, the last record that was not undone, rather than to the
  // start it replaced.
  EXPECT_EQ(Bytes(all.begin() + transactionStart, all.begin() + transactionStart + 8), le(kStepStart, 8));
  g_replayed.clear();
  // Old bytes of the undone records may still lie behind the new one. They are not replayed,
  // because the walk begins at the newest record and goes backwards only.
  f->undo(0);
  EXPECT_EQ(g_replayed, (std::vector<Replayed>{{4, 40}, {1, 10}}));
}

TEST_F(UndoFilerTest, UnopenableAndForeignObjectsAreSkipped)
{
  KaDbDatabasePtr pOther = newDatabase();
  const KaDbObjectId foreignId = addProbe(pOther);
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->startUndoRecord(0);
  writeProbeRecord(f, m_id, 1, 10);
  writeProbeRecord(f, foreignId, 2, 20);
  KaSmartPtr<UndoProbe> loose(new UndoProbe, kKaRxObjAttach); // no id: cannot be opened
  f->writeObjectUndo(loose, false);
  f->wrClass(KaTestObject::desc());
  f->wrInt16(3);
  f->wrInt32(30);
  f->undo(0);
  // Two of the three records name objects that cannot be replayed here. They are passed over
  // without stopping the walk, so the older record of this database's probe still gets its turn.
  EXPECT_EQ(g_replayed, (std::vector<Replayed>{{1, 10}}));
  EXPECT_FALSE(f->hasUndo());
}

TEST_F(UndoFilerTest, BrokenChainIsReportedNotFollowed)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->startUndoRecord(0);
  writeProbeRecord(f, m_id, 1, 10);
  const KaUInt64 end = f->tell();
  // The link is the first field of a record, so writing an int64 at the record's offset replaces
  // just that. The probe lies at 31 and now links to 31.
  f->seek(f->newestRecord(), KaDb::kSeekFromStart);
  f->wrInt64(f->newestRecord()); // a record linking to itself
  // Puts the position back behind the last record, so the broken link is the one thing that
  // differs from a normal stream.
  f->seek(static_cast<KaInt64>(end), KaDb::kSeekFromStart);
  EXPECT_EQ(kaResultOf([&] { f->undo(0); }), eFilerError);
  // The bad link is noticed before the record is applied; without that check the walk would never
  // leave it.
  EXPECT_TRUE(g_replayed.empty());
}

TEST_F(UndoFilerTest, FailedReplayConsumesTheRecordAndPropagates)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->startUndoRecord(0);
  writeProbeRecord(f, m_id, 1, 10);
  writeProbeRecord(f, m_id, 99, 0);
  writeProbeRecord(f, m_id, 2, 20);
  g_failingOpcode = 99;
  EXPECT_EQ(kaResultOf([&] { f->undo(0); }), eInvalidInput);
  EXPECT_EQ(g_replayed, (std::vector<Replayed>{{2, 20}}));
  // The records lie at 31, 62 and 93. After the failure at 62 the newest is 31, so the failed one
  // is already off the chain.
  EXPECT_EQ(f->newestRecord(), kStepStart);
  // Opcode 99 is still set to fail; this call succeeds because that record is not read a second
  // time.
  f->undo(0);
  EXPECT_EQ(g_replayed, (std::vector<Replayed>{{2, 20}, {1, 10}}));
}

TEST_F(UndoFilerTest, FailedDatabaseUndoTakesBackWhatTheReplayRecorded)
{
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  auto* u = static_cast<KaDbUndoFilerImpl*>(KaDbDatabaseImpl::getImpl(m_pDb)->getDbUndoFiler(false));
  ASSERT_NE(u, nullptr);
  // Written before the change below, so replay comes to it second, after the whole copy has
  // already altered the object. The failure then has something to take back.
  writeProbeRecord(u, m_id, 99, 0);
  {
    KaSmartPtr<KaTestObject> p(m_id.safeOpenObject(KaDb::kForWrite));
    p->setValue(2); // the write check records the whole object
  }
  g_failingOpcode = 99;
  EXPECT_EQ(kaResultOf([&] { m_pDb->undo(); }), eInvalidInput);
  // The whole object was restored to 1 and recorded into the redo filer; the failure replayed that back.
  EXPECT_EQ(valueOf(m_id), 2);
  // Recording was on before the failed undo and must be on after it, or later changes would go
  // unrecorded.
  EXPECT_FALSE(KaDbObjectImpl::getImpl(m_pDb)->isUndoRecordingDisabled());
}

TEST_F(UndoFilerTest, HalfWrittenWholeRecordIsTakenBack)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->startUndoRecord(0);
  const KaUInt64 end = f->tell();
  g_failDwgOut = true;
  {
    KaSmartPtr<KaTestObject> p(m_id.safeOpenObject(KaDb::kForWrite));
    EXPECT_EQ(kaResultOf([&] { f->writeObjectUndo(p, true); }), eOutOfMemory);
  }
  g_failDwgOut = false;
  // Position and newest record are both back where they were, so the next record takes the place
  // of the torn one and links to the step start at 0.
  EXPECT_EQ(f->tell(), end);
  EXPECT_EQ(f->newestRecord(), 0);
  recordAndSet(f, m_id, 7);
  f->undo(0);
  EXPECT_EQ(valueOf(m_id), 1);
}

TEST_F(UndoFilerTest, ControllerKeepsFinishedStepsWithTheirTrailer)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newControlledFiler();
  f->startUndoRecord(0);
  writeProbeRecord(f, m_id, 1, 10);
  f->startUndoRecord(1);
  writeProbeRecord(f, m_id, 2, 20);
  const KaInt64 newest = f->newestRecord();
  f->setBlockingOption(KaDbUndoFilerImpl::kGroupStarted);
  // Starting a top-level step hands the finished one to the controller. The start of depth 1 above
  // did not, so the kept step holds both levels.
  f->startUndoRecord(0);
  ASSERT_EQ(store().m_steps.size(), 1u);
  const StepStore::Step& step = store().m_steps[0];
  EXPECT_EQ(step.option, KaDbUndoFilerImpl::kGroupStarted);
  // The newest record lies at 93 and takes 31 bytes, which makes 124. The trailer adds 8, giving
  // 132.
  EXPECT_EQ(step.bytes.size(), static_cast<std::size_t>(newest + kProbeRecord + 8));
  // The trailer is the offset of the newest record, the one thing needed to enter the chain again
  // after loading.
  EXPECT_EQ(Bytes(step.bytes.end() - 8, step.bytes.end()), le(static_cast<KaUInt64>(newest), 8));
  EXPECT_EQ(f->newestRecord(), 0);
  EXPECT_EQ(f->getUndoController(), m_host.m_pStore.get());

  // The current step goes, then the kept one comes back; records written after a load overwrite its trailer.
  f->undo(0);
  EXPECT_TRUE(f->hasUndo());
  ASSERT_TRUE(f->load());
  EXPECT_EQ(f->blockingOption(), KaDbUndoFilerImpl::kGroupStarted);
  EXPECT_EQ(f->newestRecord(), newest);
  // The position is set to 124, in front of the trailer, so the next record continues the chain
  // and overwrites those eight bytes.
  EXPECT_EQ(static_cast<KaInt64>(f->tell()), newest + kProbeRecord);
  writeProbeRecord(f, m_id, 3, 30);
  EXPECT_EQ(f->newestRecord(), newest + kProbeRecord);
  // Two records from 93 on give 155 bytes: nothing of the trailer is left behind them.
  EXPECT_EQ(f->stream()->length(), static_cast<KaUInt64>(newest + 2 * kProbeRecord));
  f->undo(0);
  EXPECT_EQ(g_replayed, (std::vector<Replayed>{{3, 30}, {2, 20}, {1, 10}}));
  EXPECT_FALSE(f->hasUndo());
  EXPECT_FALSE(f->load());
}

TEST_F(UndoFilerTest, UndoLoadsTheKeptStepWhenTheStreamIsUsedUp)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newControlledFiler();
  f->startUndoRecord(0);
  recordAndSet(f, m_id, 2);
  f->startUndoRecord(0);
  recordAndSet(f, m_id, 3);
  // Uses up the stream, yet hasUndo stays true because the controller still keeps a step. The next
  // undo loads that step by itself and brings the value from 2 to 1.
  f->undo(0);
  EXPECT_EQ(valueOf(m_id), 2);
  EXPECT_TRUE(f->hasUndo());
  f->undo(0);
  EXPECT_EQ(valueOf(m_id), 1);
  EXPECT_FALSE(f->hasUndo());
}

TEST_F(UndoFilerTest, MarksInsideClosedGroupsAreNotCounted)
{
  struct Case
  {
    std::vector<KaUInt32> kept; // oldest first
    KaUInt32 current;
    int marks;
  };
  // The first case counts back from the current step: 3 counts, the kept 3 counts, the run from 2
  // back to 1 hides the 3 inside it, and the oldest 3 counts, which makes 3. In the second case
  // the only 3 lies inside such a run, so the result is 0.
  const Case cases[] = {
      {{3, 1, 3, 2, 3}, 3, 3},
      {{1, 3, 2}, 0, 0},
      {{3, 0}, 0, 1},
      {{}, 3, 1},
      {{3, 2}, 0, 0}, // a group end whose start is no longer kept: its run reaches the oldest step
  };
  for (const Case& c : cases)
  {
    // The store belongs to the fixture and is shared by the cases, so the steps of the previous
    // one have to go first.
    store().m_steps.clear();
    KaSmartPtr<KaDbUndoFilerImpl> f = newControlledFiler();
    f->startUndoRecord(0);
    for (KaUInt32 option : c.kept)
    {
      // An option applies to the step that is current now and is stored with it when the next
      // start hands it over. That is why one step is opened before the loop.
      f->setBlockingOption(option);
      f->startUndoRecord(0);
    }
    f->setBlockingOption(c.current);
    EXPECT_EQ(f->getUNDOMARKS(), c.marks) << c.kept.size();
    EXPECT_EQ(f->hasUndoMark(), c.marks > 0) << c.kept.size();
  }
}

TEST_F(UndoFilerTest, ClearUndoForgetsEverything)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newControlledFiler();
  f->startUndoRecord(0);
  f->startUndoRecord(0);
  f->setBlockingOption(KaDbUndoFilerImpl::kMarkSet);
  m_pDb->disableUndoRecording(false);
  // Before clearing there is something in each place: a kept step, a current step with an option,
  // and a redo filer. The checks afterwards would prove little otherwise.
  ASSERT_FALSE(f->redoFiler(true).isNull());
  f->clearUndo();
  EXPECT_FALSE(f->hasUndo());
  EXPECT_TRUE(store().m_steps.empty());
  EXPECT_EQ(f->blockingOption(), KaDbUndoFilerImpl::kPlainStep);
  EXPECT_EQ(f->stream()->length(), 0u);
  EXPECT_EQ(f->newestRecord(), -1);
  EXPECT_TRUE(f->redoFiler(false).isNull());
}

TEST_F(UndoFilerTest, RedoFilerIsMadeOnlyWhileThereIsSomethingToRedo)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  m_pDb->disableUndoRecording(false);
  // The argument asks for a filer to be made if there is none. It still yields null while there
  // are no records or recording is off, and a filer once both conditions are met.
  EXPECT_TRUE(f->redoFiler(true).isNull()); // nothing recorded
  f->startUndoRecord(0);
  m_pDb->disableUndoRecording(true);
  EXPECT_TRUE(f->redoFiler(true).isNull()); // recording disabled
  m_pDb->disableUndoRecording(false);
  KaSmartPtr<KaDbUndoFilerImpl> pRedo = f->redoFiler(true);
  ASSERT_FALSE(pRedo.isNull());
  EXPECT_NE(pRedo.get(), f.get());
  // A second request returns the filer made before, so what it holds is not lost by asking again.
  EXPECT_EQ(f->redoFiler(true).get(), pRedo.get());
  f->redoFiler(false) = nullptr; // callers may assign into the slot
  EXPECT_TRUE(f->redoFiler(false).isNull());
  ASSERT_FALSE(f->redoFiler(true).isNull());
  f->startUndoRecord(1); // a transaction keeps what can be redone
  EXPECT_FALSE(f->redoFiler(false).isNull());
  f->startUndoRecord(0); // a new top-level step ends it
  EXPECT_TRUE(f->redoFiler(false).isNull());
}

TEST_F(UndoFilerTest, MeterCountsEveryRecordRead)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  CountingMeter meter;
  f->setProgressMeter(&meter);
  f->startUndoRecord(0);
  writeProbeRecord(f, m_id, 1, 10);
  KaSmartPtr<UndoProbe> loose(new UndoProbe, kKaRxObjAttach);
  f->writeObjectUndo(loose, false); // skipped, but counted
  f->undo(0);
  // The limit comes from the number of objects in the database, not from the number of records.
  EXPECT_EQ(meter.limit, static_cast<int>(m_pDb->approxNumObjects()));
  EXPECT_EQ(meter.starts, 1);
  // The step start, the probe record and the record of the loose object make 3 steps.
  EXPECT_EQ(meter.steps, 3);
  EXPECT_EQ(meter.stops, 1);
}

TEST_F(UndoFilerTest, DifferentialSwitchOnWholeRecordsOfObjectsCopiedWhole)
{
  DiffUndoOn on;
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  f->startUndoRecord(0);
  const KaUInt64 end = f->tell();
  {
    // An object that allows it gets a diff base: its depth in the stream, its state kept in memory.
    KaSmartPtr<KaTestObject> p(m_id.safeOpenObject(KaDb::kForWrite));
    // A second filer is used for the differential form, so that the stream of the first one holds
    // just the whole form that is undone below.
    KaSmartPtr<KaDbUndoFilerImpl> g = newFiler();
    g->startUndoRecord(0);
    const KaUInt64 gEnd = g->tell();
    g->writeObjectUndo(p, true);
    EXPECT_EQ(streamBytes(g)[gEnd + kHeader], 0x01);
    // Behind the 17 header bytes come one form byte and a four-byte depth, so the record takes 22
    // bytes, however large the object is.
    EXPECT_EQ(g->tell(), gEnd + kHeader + 1 + 4);
    EXPECT_EQ(g->diffData().size(), 1u);
    // An object copied whole (as dictionaries are) gets the form byte, carrying its saved mark.
    KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(p);
    pImpl->setFlag(kObjDiffUndoEnabled, false);
    pImpl->setFlag(kObjDiffUndoSaved, true);
    f->writeObjectUndo(p, true);
    // Writing the record moves the mark out of the object and into the form byte; undo puts it
    // back, as the last check shows.
    EXPECT_FALSE(pImpl->isFlagSet(kObjDiffUndoSaved));
    p->setValue(9);
  }
  EXPECT_EQ(streamBytes(f)[end + kHeader], 0x40);
  writeProbeRecord(f, m_id, 5, 50);
  f->undo(0);
  // The probe record written after the whole one is replayed first, and the whole one is still
  // found and read behind it. This shows that the form byte does not upset the reading of either.
  EXPECT_EQ(g_replayed, (std::vector<Replayed>{{5, 50}}));
  EXPECT_EQ(valueOf(m_id), 1);
  KaDbObjectPtr p = m_id.safeOpenObject(KaDb::kForRead);
  EXPECT_TRUE(KaDbObjectImpl::getImpl(p)->isFlagSet(kObjDiffUndoSaved));
}

TEST_F(UndoFilerTest, SwappedIdsExchangeTheirNewestSavedCopies)
{
  using CopyFiler = KaDbDwgCopyFiler<KaCopyFilerBase2<KaDbDwgFiler, KaStreamBuf>>;
  const KaDbObjectId other = addProbe(m_pDb);
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  KaSmartPtr<KaDbDwgFiler> a1 = KaRxObjectImpl<CopyFiler>::createObject();
  KaSmartPtr<KaDbDwgFiler> a2 = KaRxObjectImpl<CopyFiler>::createObject();
  KaSmartPtr<KaDbDwgFiler> b1 = KaRxObjectImpl<CopyFiler>::createObject();
  f->appendDiffData(m_id, 1, a1);
  f->appendDiffData(m_id, 1, b1); // not deeper than the newest: dropped
  f->appendDiffData(m_id, 2, a2);
  // The newest copy under m_id is a2 of depth 2, and it moves to the other id. That id had none to
  // give back, so m_id is left with a1 alone.
  f->swapIds(m_id, other);
  const auto& data = f->diffData();
  ASSERT_EQ(data.size(), 2u);
  ASSERT_EQ(data.at(m_id).length(), 1u);
  EXPECT_EQ(data.at(m_id)[0].second.get(), a1.get());
  ASSERT_EQ(data.at(other).length(), 1u);
  EXPECT_EQ(data.at(other)[0].first, 2);
  EXPECT_EQ(data.at(other)[0].second.get(), a2.get());
  f->swapIds(m_id, other); // each newest copy moves again
  ASSERT_EQ(data.size(), 2u);
  ASSERT_EQ(data.at(m_id).length(), 1u);
  EXPECT_EQ(data.at(m_id)[0].second.get(), a2.get());
  ASSERT_EQ(data.at(other).length(), 1u);
  EXPECT_EQ(data.at(other)[0].second.get(), a1.get());
  f->clearDiffDataAll();
  EXPECT_TRUE(f->diffData().empty());
}

TEST_F(UndoFilerTest, HostPartsAreAskedThroughTheDatabase)
{
  KaDbDatabaseImpl::getImpl(m_pDb)->m_pHostApp = &m_host;
  // A stream of the host's own is recorded into.
  KaSmartPtr<KaMemoryStreamImpl<KaStreamBuf>> pHostStream = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>>::createObject(16);
  m_host.m_pStream = pHostStream.get();
  KaSmartPtr<KaDbUndoFilerImpl> f = newFiler();
  EXPECT_EQ(f->stream(), pHostStream.get());
  f->startUndoRecord(0);
  // The step start of 31 bytes needs two pages of 16, which shows that the page size given to the
  // host's stream is in use.
  EXPECT_EQ(pHostStream->length(), static_cast<KaUInt64>(kStepStart));
  EXPECT_EQ(pHostStream->pageCount(), 2u);
  // Something else is refused.
  KaSmartPtr<StepRecord> pNotAStream = KaRxObjectImpl<StepRecord>::createObject(0u);
  m_host.m_pStream = pNotAStream.get();
  // The type is checked when the filer is created, before anything is recorded.
  EXPECT_EQ(kaResultOf([&] { newFiler(); }), eWrongObjectType);
  // Cleared so that the filer the database makes for itself below does not meet the wrong object
  // again.
  m_host.m_pStream = nullptr;

  // The controller is asked for once, at the first hand-over of a step that holds records.
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  // The first start has no finished step before it, so there is nothing to hand over and no reason
  // to ask yet.
  EXPECT_EQ(m_host.m_controllersAsked, 0);
  EXPECT_EQ(kadbGetUndoController(m_pDb), nullptr);
  m_pDb->startUndoRecord();
  m_pDb->startUndoRecord();
  EXPECT_EQ(m_host.m_controllersAsked, 1);
  EXPECT_EQ(kadbGetUndoController(m_pDb), m_host.m_pStore.get());
  // The second and third start each handed over one step, though the host was asked just once.
  EXPECT_EQ(store().m_steps.size(), 2u);
}

TEST_F(UndoFilerTest, FailedHandOverKeepsTheStepInTheStream)
{
  KaSmartPtr<KaDbUndoFilerImpl> f = newControlledFiler();
  f->startUndoRecord(0);
  writeProbeRecord(f, m_id, 1, 10);
  store().m_failPush = true;
  // The store refuses the step, and the error reaches the caller before the old step is discarded
  // or a new one begun.
  EXPECT_EQ(kaResultOf([&] { f->startUndoRecord(0); }), eOutOfMemory);
  store().m_failPush = false;
  writeProbeRecord(f, m_id, 2, 20);
  // The new record lies at 62, directly behind the first probe record, so the refused step simply
  // goes on and one undo replays both records.
  EXPECT_EQ(f->newestRecord(), kStepStart + kProbeRecord);
  f->undo(0);
  EXPECT_EQ(g_replayed, (std::vector<Replayed>{{2, 20}, {1, 10}}));
}
