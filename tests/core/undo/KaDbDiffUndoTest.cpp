#include "DiffAlgoFiler.h"
#include "KaCoreFixture.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDiffUndoSwitch.h"
#include "KaDbObjectImpl.h"
#include "KaDbUndoFilerImpl.h"
#include "KaDbUndoObjFiler.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaResultOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// Items written as one-letter strings.
KaSmartPtr<KaDbUndoObjFiler> letters(const std::string& text)
{
  KaSmartPtr<KaDbUndoObjFiler> p = KaDbUndoObjFiler::createObject(nullptr);
  for (char c : text)
    p->wrString(KaString(std::wstring(1, static_cast<wchar_t>(c))));
  return p;
}

std::string lettersOf(KaDbUndoObjFiler& filer, KaInt32 from, KaInt32 count)
{
  std::string text;
  for (KaInt32 i = from; i < from + count; ++i)
    text += static_cast<char>(filer.item(i).text.c_str()[0]);
  return text;
}

struct Script
{
  std::string text;   // e.g. "+1@1(b) -1@1 ."
  std::string replay; // the present state with the script applied
};

// The script turning present into saved, read back, and replayed on present as undo replays it.
Script diff(const std::string& saved, const std::string& present)
{
  KaSmartPtr<KaDbUndoObjFiler> pSaved = letters(saved);
  KaSmartPtr<KaDbUndoObjFiler> pOut = KaDbUndoObjFiler::createObject(nullptr);
  {
    KaSmartPtr<DiffAlgoFiler> pDiff = DiffAlgoFiler::createObject(pSaved.get(), pOut.get());
    for (char c : present)
      pDiff->wrString(KaString(std::wstring(1, static_cast<wchar_t>(c))));
    pDiff->writeEnd();
  }
  KaSmartPtr<KaDbUndoObjFiler> pState = letters(present);
  Script s;
  pOut->rewind();
  KaInt32 shift = 0;
  for (;;)
  {
    const KaInt8 code = pOut->rdInt8();
    if (code == 4)
    {
      s.text += ".";
      break;
    }
    const KaInt32 count = (code == 1 || code == 3) ? pOut->rdInt32() : 1;
    const KaInt32 position = pOut->rdInt32();
    s.text += (code <= 1 ? "+" : "-") + std::to_string(count) + "@" + std::to_string(position);
    if (code <= 1)
    {
      KaSmartPtr<KaDbUndoObjFiler> pItems = KaDbUndoObjFiler::createObject(nullptr);
      for (KaInt32 i = 0; i < count; ++i)
        pItems->rdItem(i, pOut.get());
      s.text += "(" + lettersOf(*pItems, 0, count) + ")";
      pItems->rewind();
      for (KaInt32 i = 0; i < count; ++i)
      {
        // Back through the item form, as the undo filer reads it.
        KaSmartPtr<KaDbUndoObjFiler> pOne = KaDbUndoObjFiler::createObject(nullptr);
        pItems->wrItem(i, pOne.get());
        pOne->rewind();
        pState->rdItem(position + shift + i, pOne.get());
      }
      shift += count;
    }
    else
    {
      pState->deleteItemsAt(position + shift, count);
      shift -= count;
    }
    s.text += " ";
  }
  s.replay = lettersOf(*pState, 0, pState->size());
  return s;
}

struct DiffUndoOn
{
  DiffUndoOn() { kadbSetDiffUndoEnabled(true); }
  ~DiffUndoOn() { kadbSetDiffUndoEnabled(false); }
};

class DiffUndo : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDatabase();
    KaSmartPtr<KaTestObject> p = newObject();
    p->setValue(1);
    m_id = m_pDb->addKaDbObject(p);
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbUndoFilerImpl* startUndo()
  {
    m_pDb->disableUndoRecording(false);
    m_pDb->startUndoRecord();
    return static_cast<KaDbUndoFilerImpl*>(KaDbDatabaseImpl::getImpl(m_pDb)->getDbUndoFiler(false));
  }
  int value() const { return KaSmartPtr<KaTestObject>(m_id.safeOpenObject(KaDb::kForRead))->value(); }
  void setValue(int v) { KaSmartPtr<KaTestObject>(m_id.safeOpenObject(KaDb::kForWrite))->setValue(v); }

  KaDbDatabasePtr m_pDb;
  KaDbObjectId m_id;
};
} // namespace

TEST(UndoObjFiler, ItemsCompareByKindAndValue)
{
  KaSmartPtr<KaDbUndoObjFiler> a = KaDbUndoObjFiler::createObject(nullptr);
  KaSmartPtr<KaDbUndoObjFiler> b = KaDbUndoObjFiler::createObject(nullptr);
  a->wrBool(true);
  b->wrInt32(1); // same number, other kind
  a->wrInt8(-1);
  b->wrUInt8(255);
  a->wrDouble(std::numeric_limits<double>::quiet_NaN());
  b->wrDouble(std::numeric_limits<double>::quiet_NaN());
  a->wrDouble(0.0);
  b->wrDouble(-0.0);
  a->wrPoint3d(KaGePoint3d(1, 2, 3));
  b->wrPoint3d(KaGePoint3d(1, 2, 3 + 1e-12));
  a->wrString(L"Ab");
  b->wrString(L"ab");
  const KaUInt8 bytes[] = {1, 2, 3};
  a->wrBytes(bytes, 3);
  b->wrBytes(bytes, 3);
  const bool expected[] = {false, false, false, true, true, false, true};
  ASSERT_EQ(a->size(), 7);
  for (KaInt32 i = 0; i < 7; ++i)
    EXPECT_EQ(a->isItemEqual(i, *b, i), expected[i]) << i;
  EXPECT_FALSE(a->isItemEqual(7, *b, 7)); // past the items: a spare item equals nothing
}

TEST(UndoObjFiler, ValuesComeBackInOrderThroughEveryForm)
{
  KaSmartPtr<KaDbUndoObjFiler> p = KaDbUndoObjFiler::createObject(nullptr);
  for (int i = 0; i < 150; ++i)
    p->wrInt32(i);
  p->wrVector2d(KaGeVector2d(1, 2));
  p->wrScale3d(KaGeScale3d(2, 3, 4));
  p->wrDbHandle(KaDbHandle(0x1A));
  const KaUInt8 bytes[] = {7, 8, 9, 10, 11};
  p->wrBytes(bytes, 3);
  p->wrBytes(bytes, 5);
  p->wrBytes(bytes, 0); // no bytes, no item: as on a byte stream, where readers skip empty reads
  EXPECT_EQ(p->size(), 155);
  EXPECT_EQ(p->item(154).start, 3);
  // Byte positions it has none: the end is past any count, so byte-count checks leave it to the reads.
  p->seek(0, KaDb::kSeekFromEnd);
  EXPECT_GT(p->tell(), KaUInt64(1) << 40);
  p->seek(0, KaDb::kSeekFromStart);
  EXPECT_EQ(p->tell(), 0u);
  EXPECT_EQ(p->cursor(), 155);
  p->rewind();
  for (int i = 0; i < 150; ++i)
    ASSERT_EQ(p->rdInt32(), i);
  EXPECT_EQ(p->rdVector2d(), KaGeVector2d(1, 2));
  const KaGeScale3d s = p->rdScale3d();
  EXPECT_EQ(s.sz, 4.0);
  EXPECT_EQ(static_cast<KaUInt64>(p->rdDbHandle()), 0x1Au);
  KaUInt8 back[5] = {};
  p->rdBytes(back, 3);
  p->rdBytes(back, 5);
  EXPECT_EQ(back[4], 11);

  // One item out and back in at an index; the cursor moves when the item goes in before it.
  KaSmartPtr<KaDbUndoObjFiler> pOut = KaDbUndoObjFiler::createObject(nullptr);
  p->wrItem(154, pOut.get());
  pOut->rewind();
  KaSmartPtr<KaDbUndoObjFiler> q = letters("abcde");
  q->seekEnd();
  q->rdItem(2, pOut.get());
  EXPECT_EQ(q->size(), 6);
  EXPECT_EQ(q->cursor(), 6);
  EXPECT_TRUE(q->isItemEqual(2, *p, 154));
  q->deleteItemsAt(1, 2);
  EXPECT_EQ(lettersOf(*q, 0, 4), "acde");
  EXPECT_EQ(q->cursor(), 6); // not moved
  KaSmartPtr<KaDbUndoObjFiler> r = KaDbUndoObjFiler::createObject(nullptr);
  r->copyItems(*p, 150, 5);
  for (KaInt32 i = 0; i < 5; ++i)
    EXPECT_TRUE(r->isItemEqual(i, *p, 150 + i)) << i;
  EXPECT_EQ(kaResultOf([&] { q->deleteItemsAt(3, 5); }), eInvalidIndex);
}

TEST(DiffAlgo, ScriptsOfHandWorkedSequences)
{
  struct Case
  {
    const char* saved;
    const char* present;
    const char* script;
  };
  const Case cases[] = {
      {"abc", "abc", "."},
      {"abc", "axc", "+1@1(b) -1@1 ."},
      {"ab", "xab", "-1@0 ."},
      {"abcde", "aXYZe", "+3@1(bcd) -3@1 ."},
      {"abc", "", "+3@0(abc) ."},
      {"ab", "abxy", "."},
      {"abcd", "abd", "+2@2(cd) ."},
      {"abd", "abcd", "-1@2 ."},
      {"ab", "ba", "-1@0 +1@2(b) ."},
      {"a", "b", "+1@0(a) ."},
      {"", "xyz", "."},
      {"abcabc", "cbacba", ""},
      {"hello world", "yellow wood", ""},
  };
  for (const Case& c : cases)
  {
    const Script s = diff(c.saved, c.present);
    if (*c.script)
      EXPECT_EQ(s.text, c.script) << c.saved << " <- " << c.present;
    // Whatever the script, the present state replayed gives the saved one first.
    EXPECT_EQ(s.replay.substr(0, std::string(c.saved).size()), c.saved) << c.saved << " <- " << c.present;
  }
}

// Modify, close, undo, redo with the switch on: a diff base and a script record instead of a copy.
TEST_F(DiffUndo, ObjectIsRestoredFromItsScript)
{
  DiffUndoOn on;
  KaDbUndoFilerImpl* pUndo = startUndo();
  ASSERT_NE(pUndo, nullptr);
  setValue(5);
  EXPECT_TRUE(pUndo->diffData().empty()); // the copy became a script at the close
  {
    KaDbObjectPtr p = m_id.safeOpenObject(KaDb::kForRead);
    EXPECT_TRUE(KaDbObjectImpl::getImpl(p)->isFlagSet(kObjDiffUndoSaved));
  }
  m_pDb->undo();
  EXPECT_EQ(value(), 1);
  EXPECT_TRUE(pUndo->diffData().empty());
  {
    KaDbObjectPtr p = m_id.safeOpenObject(KaDb::kForRead);
    EXPECT_FALSE(KaDbObjectImpl::getImpl(p)->isFlagSet(kObjDiffUndoSaved));
  }
  ASSERT_FALSE(pUndo->redoFiler(false).isNull());
  pUndo->redoFiler(false)->undo(0);
  EXPECT_EQ(value(), 5);
}

// A change discarded goes back to the saved copy, and no script is written for it.
TEST_F(DiffUndo, DiscardedChangesLeaveNoScript)
{
  DiffUndoOn on;
  KaDbUndoFilerImpl* pUndo = startUndo();
  {
    KaSmartPtr<KaTestObject> p(m_id.safeOpenObject(KaDb::kForWrite));
    p->setValue(7);
    ASSERT_EQ(pUndo->diffData().size(), 1u);
    kadbDiscardChanges(p.get());
    EXPECT_EQ(p->value(), 1);
    EXPECT_TRUE(pUndo->diffData().empty());
  }
  m_pDb->undo(); // the base record finds no copy: the object stays
  EXPECT_EQ(value(), 1);
}

// An unrecorded change after a recorded one closes the copy and records the state whole.
TEST_F(DiffUndo, UnrecordedChangeClosesTheCopy)
{
  DiffUndoOn on;
  KaDbUndoFilerImpl* pUndo = startUndo();
  {
    KaSmartPtr<KaTestObject> p(m_id.safeOpenObject(KaDb::kForWrite));
    p->setValue(3);
    const KaUInt64 before = pUndo->tell();
    pUndo->checkDiffUndoState(KaDbObjectImpl::getImpl(p)->transSavedIn(), p.get());
    EXPECT_GT(pUndo->tell(), before);
    EXPECT_TRUE(pUndo->diffData().empty());
    EXPECT_FALSE(KaDbObjectImpl::getImpl(p)->isFlagSet(kObjDiffUndoSaved));
    // Nothing saved and no mark: nothing written.
    const KaUInt64 after = pUndo->tell();
    pUndo->checkDiffUndoState(0, p.get());
    EXPECT_EQ(pUndo->tell(), after);
  }
  m_pDb->undo();
  EXPECT_EQ(value(), 1);
}

// Copies held when the step is handed on become scripts, deepest first; a broken script is refused.
TEST_F(DiffUndo, FlushOfEveryCopyAndBrokenScript)
{
  DiffUndoOn on;
  KaDbUndoFilerImpl* pUndo = startUndo();
  KaSmartPtr<KaTestObject> p(m_id.safeOpenObject(KaDb::kForWrite));
  KaSmartPtr<KaDbUndoObjFiler> pOne = KaDbUndoObjFiler::createObject(m_pDb);
  p->dwgOut(pOne.get());
  KaSmartPtr<KaDbUndoObjFiler> pTwo = KaDbUndoObjFiler::createObject(m_pDb);
  p->dwgOut(pTwo.get());
  pUndo->appendDiffData(m_id, 1, pOne.get());
  pUndo->appendDiffData(m_id, 2, pTwo.get());
  KaDbObjectImpl::getImpl(p)->setTransSavedIn(2);
  const KaUInt64 before = pUndo->tell();
  pUndo->flushDiffDataAll();
  EXPECT_TRUE(pUndo->diffData().empty());
  EXPECT_GT(pUndo->tell(), before);
  EXPECT_EQ(KaDbObjectImpl::getImpl(p)->transSavedIn(), 2); // unchanged
  p.release();

  // A script record whose operation code is none of 0..4.
  {
    KaDbObjectPtr q = m_id.safeOpenObject(KaDb::kForRead);
    pUndo->writeObjectUndo(q, false);
  }
  pUndo->seek(-1, KaDb::kSeekFromCurrent);
  pUndo->wrBool(true);
  pUndo->wrInt8(2);
  pUndo->wrInt32(1);
  pUndo->wrInt8(9);
  EXPECT_EQ(kaResultOf([&] { m_pDb->undo(); }), eFilerError);
}

// Changed at two transaction depths while open: a copy per depth; the end of the inner transaction
// turns the deeper one into its script and the saved depth falls back.
TEST_F(DiffUndo, NestedTransactionsKeepACopyPerDepth)
{
  DiffUndoOn on;
  KaDbUndoFilerImpl* pUndo = startUndo();
  m_pDb->startTransaction();
  KaSmartPtr<KaTestObject> p(m_id.safeOpenObject(KaDb::kForWrite));
  p->setValue(2);
  m_pDb->startTransaction();
  p->setValue(3);
  ASSERT_EQ(pUndo->diffData().size(), 1u);
  const auto& copies = pUndo->diffData().begin()->second;
  ASSERT_EQ(copies.length(), 2u);
  EXPECT_EQ(copies[0].first, 1);
  EXPECT_EQ(copies[1].first, 2);
  m_pDb->endTransaction();
  KaDbObjectImpl* pImpl = KaDbObjectImpl::getImpl(p);
  EXPECT_EQ(pImpl->transSavedIn(), 1);
  ASSERT_EQ(pUndo->diffData().size(), 1u);
  EXPECT_EQ(pUndo->diffData().begin()->second.length(), 1u);
  p.release();
  m_pDb->endTransaction();
  EXPECT_TRUE(pUndo->diffData().empty());
  EXPECT_EQ(value(), 3);
  m_pDb->undo();
  EXPECT_EQ(value(), 1);
}

// An xrecord of mixed values (texts, reals, points, integers) changed in a few places comes back whole.
TEST_F(DiffUndo, XrecordOfMixedValuesRoundTrips)
{
  DiffUndoOn on;
  KaDbXrecordPtr pRec = KaDbXrecord::createObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(pRec.get());
  auto chain = [](const wchar_t* text, double real, const KaGePoint3d& point, KaInt16 number) {
    KaResBufPtr head = KaResBuf::newRb(1, KaString(text));
    KaResBufPtr p = head;
    for (KaResBufPtr next : {KaResBuf::newRb(40, real), KaResBuf::newRb(10, point), KaResBuf::newRb(70, number),
                             KaResBuf::newRb(1, KaString(L"tail"))})
    {
      p->setNext(next.get());
      p = next;
    }
    return head;
  };
  pRec->setFromRbChain(chain(L"first", 1.5, KaGePoint3d(1, 2, 3), 7).get());
  pRec.release();
  auto text = [&] {
    KaDbXrecordPtr p = KaDbXrecord::cast(id.safeOpenObject().get());
    std::wstring all;
    for (KaResBufPtr r = p->rbChain(); !r.isNull(); r = r->next())
      all += std::to_wstring(r->restype()) + L";";
    KaResBufPtr r = p->rbChain();
    return all + r->getString().c_str() + L";" + std::to_wstring(r->next()->getDouble()) + L";" +
           std::to_wstring(r->next()->next()->getPoint3d().z) + L";" + std::to_wstring(r->next()->next()->next()->getInt16());
  };
  const std::wstring before = text();
  startUndo();
  {
    KaDbXrecordPtr p = KaDbXrecord::cast(id.safeOpenObject(KaDb::kForWrite).get());
    p->setFromRbChain(chain(L"second, longer", 1.5, KaGePoint3d(1, 2, 9), 8).get());
  }
  const std::wstring after = text();
  ASSERT_NE(before, after);
  m_pDb->undo();
  EXPECT_EQ(text(), before);
}
