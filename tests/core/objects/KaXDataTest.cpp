/*
 * Checks the extended data of objects at three levels: single items written and read through a
 * cursor over a byte buffer, blocks added to a KaXData container, and whole objects set and
 * queried with chains of result buffers. The item tests compare exact bytes in the pre-R21 and R21
 * layouts. The object tests send the data through memory DWG and DXF filers, undo, audit, cloning,
 * id swaps and transforms, then read it back with xData(). Expected failures are compared as
 * numeric codes through errorOf(). Each test builds its own buffers, objects and databases, so the
 * tests do not depend on their order.
 */
#include "KaCoreFixture.h"
#include "KaDbIdMapping.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbIdPair.h"
#include "KaDbObject.h"
#include "KaDbObjectImpl.h"
#include "KaDbSymbolTable.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbUndoFilerImpl.h"
#include "KaDbAuditInfo.h"
#include "KaGeMatrix3d.h"
#include "KaXData.h"
#include "KaXDataIterator.h"
#include "KaXDataR21IteratorImpl.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
using Bytes = std::vector<KaUInt8>;

Bytes bytesOf(const KaBinaryData& b)
{
  return Bytes(b.begin(), b.end());
}

KaBinaryData binaryOf(const Bytes& v)
{
  KaBinaryData b;
  for (KaUInt8 x : v)
    b.append(x);
  return b;
}

// A cursor of either layout over a whole buffer.
std::unique_ptr<KaXDataIterator> cursor(KaBinaryData& buf, bool preR21)
{
  // The cursor edits buf itself, so the buffer must outlive it; callers declare the buffer first
  // and the cursor after it.
  auto p = KaXData::Item::getWriteIterator(buf, preR21, false);
  return p;
}

// Appends nodes to a chain.
struct Chain
{
  // head keeps the chain alive, and tail lets add() append without walking it. Once tail moves on,
  // a middle node is reachable only through the link of the node before it.
  KaResBufPtr head, tail;
  Chain& add(const KaResBufPtr& p)
  {
    if (head.isNull())
      head = p;
    else
      tail->setNext(p.get());
    tail = p;
    return *this;
  }
};

// Returns the code of a KaError thrown by f, or 0 when f returns normally. An exception of another
// type passes through and fails the test.
int errorOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const KaError& e)
  {
    return e.code();
  }
  return 0;
}

// A DXF filer that knows where an object ends and where extended data starts.
class XDxfFilerBase : public KaMemoryDxfFilerBase
{
public:
  // m_at follows the base filer's read position, so it holds the index of the group that the next
  // call will read. After group 0 has been read it is 1, and the end and marker checks look at
  // groups[1].
  int nextItem() override
  {
    const int c = KaMemoryDxfFilerBase::nextItem();
    ++m_at;
    return c;
  }
  // Must undo exactly one nextItem(), or the checks below would look at the wrong group.
  void pushBackItem() override
  {
    KaMemoryDxfFilerBase::pushBackItem();
    --m_at;
  }
  bool atEndOfObject() override { return m_at >= groups.size(); }
  // The size test comes first because groups[m_at] is out of range once the last group has been
  // read. Code 1001 is the marker that opens an application's data.
  bool atExtendedData() override { return m_at < groups.size() && groups[m_at].code == 1001; }
  bool atEOF() override { return atEndOfObject(); }

private:
  // Only reading moves this index. A filer filled with wr calls therefore still starts reading at
  // group 0, without a rewind.
  std::size_t m_at = 0;
};
using XDxfFiler = KaStaticRxObject<XDxfFilerBase>;
} // namespace

// Adds nothing to KaCoreTest; it gives the tests below their own suite.
class XDataTest : public KaCoreTest
{
};

// Hand-worked item bytes of both layouts.
TEST_F(XDataTest, ItemBytes)
{
  // An item starts with one byte, the group code less 1000, so 1070 is stored as 70. The value
  // follows with no padding, and its form depends on the code.
  struct Case
  {
    const char* what;
    bool preR21;
    std::function<void(KaXDataIterator&)> write;
    Bytes expected;
  };
  // Numbers are stored low byte first: 0x0102 gives 2, 1. Handles are the exception, eight bytes
  // with the high byte first, so 0x1A comes last. An R21 string has a two-byte count of UTF-16
  // units, and 0x1F600 counts as two units, D83D and DE00. A pre-R21 string has one more byte
  // between the count and its single-byte characters. A brace is one byte set by the first
  // character: 1 for '}', 0 for anything else, even "x". A chunk has a one-byte count.
  const Case cases[] = {
      {"R21 string", false, [](KaXDataIterator& i) { i.setString(1000, L"Ab"); }, {0, 2, 0, 'A', 0, 'b', 0}},
      {"R21 surrogate pair", false, [](KaXDataIterator& i) { i.setString(1000, KaString(std::wstring(1, wchar_t(0x1F600)))); },
       {0, 2, 0, 0x3D, 0xD8, 0x00, 0xDE}},
      {"pre-R21 string", true, [](KaXDataIterator& i) { i.setString(1000, L"Ab"); }, {0, 2, 0, 0, 'A', 'b'}},
      {"open brace", false, [](KaXDataIterator& i) { i.setString(1002, L"{"); }, {2, 0}},
      {"close brace", true, [](KaXDataIterator& i) { i.setString(1002, L"}x"); }, {2, 1}},
      {"other text brace", false, [](KaXDataIterator& i) { i.setString(1002, L"x"); }, {2, 0}},
      {"handle", false, [](KaXDataIterator& i) { i.setHandle(1005, KaDbHandle(0x1A)); }, {5, 0, 0, 0, 0, 0, 0, 0, 0x1A}},
      {"int16", false, [](KaXDataIterator& i) { i.setInt16(1070, 0x0102); }, {70, 2, 1}},
      {"int32", false, [](KaXDataIterator& i) { i.setInt32(1071, -2); }, {71, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"real 1.0", false, [](KaXDataIterator& i) { i.setDouble(1040, 1.0); }, {40, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"chunk", false, [](KaXDataIterator& i) { i.setBinaryChunk(1004, binaryOf({7, 8})); }, {4, 2, 7, 8}},
  };
  for (const Case& c : cases)
  {
    // A fresh buffer for each case, so the comparison sees one item and nothing left by the case
    // before.
    KaBinaryData buf;
    auto it = cursor(buf, c.preR21);
    c.write(*it);
    EXPECT_EQ(bytesOf(buf), c.expected) << c.what;
  }
}

// Feeds hand-made bytes to the cursor, including items that claim more data than the buffer holds.
// These must raise error 67 instead of reading past the end.
TEST_F(XDataTest, ReadingBackAndBadBytes)
{
  struct Case
  {
    const char* what;
    bool preR21;
    Bytes bytes;
    std::function<void(KaXDataIterator&)> check;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double sub = std::numeric_limits<double>::denorm_min();
  // Builds a 1040 item from the double's bytes as they lie in memory. This matches the stored form
  // on a little-endian host, where 1.0 ends in F0 3F.
  auto dbl = [](double d) {
    Bytes b{40};
    const KaUInt8* p = reinterpret_cast<const KaUInt8*>(&d);
    b.insert(b.end(), p, p + 8);
    return b;
  };
  // The cut items each ask for more than is there: an int16 needs two bytes and has one, an R21
  // count of 3 needs six bytes and has two, a chunk of 3 has one. NaN, infinity and subnormal
  // reals are read as 0.0 without an error. A string stops at a zero unit even if its count goes
  // on, so 'a', 0, 'b' reads as "a".
  const Case cases[] = {
      {"int16 cut short", false, {70, 1}, [](KaXDataIterator& i) { EXPECT_EQ(errorOf([&] { i.getInt16(); }), 67); }},
      {"pre-R21 count too large", true, {0, 5, 0, 0, 'a'}, [](KaXDataIterator& i) { EXPECT_EQ(errorOf([&] { i.getString(); }), 67); }},
      {"R21 count too large", false, {0, 3, 0, 'a', 0}, [](KaXDataIterator& i) { EXPECT_EQ(errorOf([&] { i.getString(); }), 67); }},
      {"NaN", false, dbl(nan), [](KaXDataIterator& i) { EXPECT_EQ(i.getDouble(), 0.0); }},
      {"infinity", false, dbl(inf), [](KaXDataIterator& i) { EXPECT_EQ(i.getDouble(), 0.0); }},
      {"subnormal", false, dbl(sub), [](KaXDataIterator& i) { EXPECT_EQ(i.getDouble(), 0.0); }},
      {"one", false, dbl(1.0), [](KaXDataIterator& i) { EXPECT_EQ(i.getDouble(), 1.0); }},
      {"surrogates join", false, {0, 2, 0, 0x3D, 0xD8, 0x00, 0xDE},
       [](KaXDataIterator& i) { EXPECT_EQ(i.getString(), KaString(std::wstring(1, wchar_t(0x1F600)))); }},
      {"text ends at unit 0", false, {0, 3, 0, 'a', 0, 0, 0, 'b', 0}, [](KaXDataIterator& i) { EXPECT_EQ(i.getString(), L"a"); }},
      {"handle text", false, {5, 0, 0, 0, 0, 0, 0, 0, 0x1A},
       [](KaXDataIterator& i) { EXPECT_EQ(i.readItem(nullptr)->getString(), L"1A"); }},
      {"chunk cut short", false, {4, 3, 1}, [](KaXDataIterator& i) { EXPECT_EQ(errorOf([&] { i.getBinaryChunk(); }), 67); }},
      {"code without type ends the walk", false, {6, 0, 0},
       [](KaXDataIterator& i) {
         // The item is still returned, with its code 1006, but the walk ends there although two
         // bytes remain. readItem() has to run before done() is asked, since it is what moves the
         // cursor.
         EXPECT_EQ(i.readItem(nullptr)->restype(), 1006);
         EXPECT_TRUE(i.done());
       }},
  };
  for (const Case& c : cases)
  {
    KaBinaryData buf = binaryOf(c.bytes);
    auto it = cursor(buf, c.preR21);
    // The expectations sit inside lambdas, so a failure would not otherwise say which case it came
    // from.
    SCOPED_TRACE(c.what);
    c.check(*it);
  }
}

// A write that is refused with an error or silently skipped must leave both the buffer and the
// cursor position untouched; the last two lines check this for the whole sequence.
TEST_F(XDataTest, WritesRefusedOrSkipped)
{
  KaBinaryData buf;
  auto it = cursor(buf, false);
  // 999 lies below 1000, the lowest code an item can have.
  EXPECT_EQ(errorOf([&] { it->setInt16(999, 1); }), 67);
  EXPECT_EQ(errorOf([&] { it->setInt16(5001, 1); }), 67); // the code byte cannot hold it
  KaBinaryData big;
  // One byte more than the one-byte count of a chunk can hold, which is 255.
  big.resize(256);
  EXPECT_EQ(errorOf([&] { it->setBinaryChunk(1004, big); }), 5);
  // 0x8000 is 32768 characters, one more than a signed 16-bit count can express.
  EXPECT_EQ(errorOf([&] { it->setString(1000, KaString(L'x', 0x8000)); }), 5);
  // Unlike the calls above, writeItem() raises nothing for a code that has no value type; it
  // simply writes nothing.
  it->writeItem(KaResBuf::newRb(1006).get(), nullptr);
  EXPECT_EQ(it->position(), 0u);
  EXPECT_TRUE(buf.empty());
}

// Writing over an item of another size must shift the items behind it, and cutting a range must
// close the gap. The buffer starts with "a" (5 bytes), a real (9) and "Name" (11), 25 bytes in
// all.
TEST_F(XDataTest, ReplaceInMiddleCutAndSeek)
{
  KaBinaryData buf;
  auto it = cursor(buf, false);
  it->setString(1000, L"a");
  // A set call leaves the cursor on the item it wrote. Without next(), the following set would
  // replace that item instead of appending.
  it->next();
  it->setDouble(1040, 2.5);
  it->next();
  it->setString(1000, L"Name");
  it->next();
  const KaUInt32 size = static_cast<KaUInt32>(buf.size());
  it->start();
  it->next();
  // The cursor stands on the real, so its 9 bytes give way to an int16 of 3 and the size drops
  // from 25 to 19.
  it->setInt16(1070, 7);
  EXPECT_EQ(buf.size(), size - 6);
  EXPECT_EQ(it->getInt16(), 7);
  // The string is found although its case differs, and the item before the match is passed over.
  EXPECT_TRUE(it->seek(1000, KaString(L"nAME"), true));
  EXPECT_EQ(it->getString(), L"Name");
  it->start();
  it->next();
  // The range runs from the int16 at offset 5 to the next item at offset 8. After the cut the
  // cursor goes back to 5, where "Name" has moved up, so it can be read without another next().
  const KaUInt32 from = it->position();
  it->next();
  it->cut(from, it->position());
  EXPECT_EQ(it->position(), from);
  EXPECT_EQ(it->curRestype(), 1000);
  EXPECT_EQ(it->getString(), L"Name");
}

// A block stored by name is a two-byte name length, the name, a two-byte data length and then the
// item bytes. For "AP" with one int16 this gives 2 0 A P 3 0 70 1 0.
TEST_F(XDataTest, NameFormBlockBytes)
{
  KaXData xd;
  KaXData::Item item;
  item.setAppName(L"AP");
  const KaUInt8 values[] = {70, 1, 0};
  item.m_dataLength = 3;
  item.m_pData = values;
  // Starting at the end position makes setNextItem() append a block instead of replacing one.
  KaUInt32 pos = xd.endPos();
  xd.setNextItem(pos, item, nullptr);
  EXPECT_EQ(bytesOf(xd.bytes()), (Bytes{2, 0, 'A', 'P', 3, 0, 70, 1, 0}));
  EXPECT_FALSE(xd.getAppAsIdFlag());
  // Without an application name the block could not be found again, so storing it is refused with
  // error 126.
  KaXData::Item noName;
  noName.m_dataLength = 3;
  noName.m_pData = values;
  pos = xd.endPos();
  EXPECT_EQ(errorOf([&] { xd.setNextItem(pos, noName, nullptr); }), 126);
}

TEST_F(XDataTest, SetXDataRules)
{
  auto p = newObject();
  EXPECT_FALSE(p->hasXData(nullptr));
  // A null chain on an object without extended data changes nothing, so the object must not be
  // flagged as modified.
  p->setXData(nullptr);
  EXPECT_FALSE(p->isModifiedXData());

  // A chain has to open with a 1001 application marker. This one starts with a value, so it is
  // refused with error 68 and no container is left behind.
  EXPECT_EQ(errorOf([&] { p->setXData(KaResBuf::newRb(1000, KaString(L"x")).get()); }), 68);
  EXPECT_FALSE(p->hasXData(nullptr));

  Chain c;
  c.add(KaResBuf::newRb(1001, KaString(L"APPA"))).add(KaResBuf::newRb(1070, KaInt16(1)));
  c.add(KaResBuf::newRb(1001, KaString(L"APPB"))).add(KaResBuf::newRb(1000, KaString(L"b")));
  p->setXData(c.head.get());
  EXPECT_TRUE(p->isModifiedXData());
  // Application names are matched without regard to case.
  EXPECT_TRUE(p->hasXData(L"appa"));
  // A null name returns the blocks of both applications as one chain in stored order, each led by
  // its 1001 node.
  KaResBufPtr all = p->xData(nullptr);
  ASSERT_FALSE(all.isNull());
  EXPECT_EQ(all->getString(), L"APPA");
  EXPECT_EQ(all->next()->getInt16(), 1);
  EXPECT_EQ(all->next()->next()->getString(), L"APPB");
  EXPECT_EQ(all->next()->next()->next()->getString(), L"b");
  EXPECT_TRUE(p->xData(L"NONE").isNull());

  // A marker followed at once by another removes the first application's block.
  Chain d;
  d.add(KaResBuf::newRb(1001, KaString(L"appa"))).add(KaResBuf::newRb(1001, KaString(L"appb")));
  d.add(KaResBuf::newRb(1000, KaString(L"c")));
  p->setXData(d.head.get());
  EXPECT_FALSE(p->hasXData(L"APPA"));
  KaResBufPtr b = p->xData(L"APPB");
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(b->getString(), L"appb"); // the block now carries the name as last stored
  EXPECT_EQ(b->next()->getString(), L"c");
  EXPECT_TRUE(b->next()->next().isNull());
}

// The item bytes of one application may take up to 16383 bytes; one byte more raises error 123.
// The application name is not part of that sum.
TEST_F(XDataTest, SizeLimitOfSetXData)
{
  struct Case
  {
    int int16Items;
    int chunkBytes; // a last 1004 item of this many bytes, 0 for none
    int expected;
  };
  // 5461 x 3 = 16383; 5458 x 3 + (1 + 1 + 8) = 16384.
  const Case cases[] = {{5461, 0, 0}, {5458, 8, 123}};
  for (const Case& c : cases)
  {
    auto p = newObject();
    Chain old;
    // The old value 9 differs from the first new value, 0, so the read at the end tells whether
    // the block was replaced.
    old.add(KaResBuf::newRb(1001, KaString(L"A"))).add(KaResBuf::newRb(1070, KaInt16(9)));
    p->setXData(old.head.get());
    Chain ch;
    ch.add(KaResBuf::newRb(1001, KaString(L"A")));
    for (int i = 0; i < c.int16Items; ++i)
      ch.add(KaResBuf::newRb(1070, KaInt16(i)));
    if (c.chunkBytes)
    {
      KaResBufPtr rb = KaResBuf::newRb(1004);
      KaBinaryData data;
      data.resize(static_cast<unsigned>(c.chunkBytes));
      rb->setBinaryChunk(data);
      ch.add(rb);
    }
    EXPECT_EQ(errorOf([&] { p->setXData(ch.head.get()); }), c.expected);
    KaResBufPtr back = p->xData(L"A");
    if (c.expected)
      EXPECT_EQ(back->next()->getInt16(), 9); // the old block stays
    else
      EXPECT_EQ(back->next()->getInt16(), 0);
  }
}

// Writes extended data to a memory filer and reads it into a second object, for both layouts and
// for the empty case.
TEST_F(XDataTest, DwgFormOnMemoryFilers)
{
  auto p = newObject();
  {
    KaMemoryDwgFiler f;
    KaDbObjectImpl::getImpl(p.get())->dwgOutXData(&f);
    // Without extended data only a two-byte zero is written, the mark that ends the block list.
    EXPECT_EQ(f.bytes(), (Bytes{0, 0}));
  }
  Chain c;
  c.add(KaResBuf::newRb(1001, KaString(L"APP"))).add(KaResBuf::newRb(1000, KaString(L"Hi")));
  p->setXData(c.head.get());

  // Version 25 stores the pre-R21 layout, version 27 the R21 layout; the object keeps the last one.
  struct Case
  {
    KaDb::DwgVersion version;
    bool preR21;
  };
  // The third pass returns to version 25, so the conversion is tried in both directions on the
  // same object.
  for (const Case& v : {Case{KaDb::DwgVersion(25), true}, Case{KaDb::DwgVersion(27), false}, Case{KaDb::DwgVersion(25), true}})
  {
    KaMemoryDwgFiler f;
    f.setVersion(v.version);
    KaDbObjectImpl::getImpl(p.get())->dwgOutXData(&f);
    // Writing is not free of side effects: it leaves the object's own container in the layout that
    // the filer's version asked for.
    EXPECT_EQ(KaDbObjectImpl::getImpl(p.get())->xDataRecord()->isInR15Format(), v.preR21);
    auto q = newObject();
    // Writing leaves the filer at its end, so it has to go back to the start before reading.
    f.rewind();
    KaDbObjectImpl::getImpl(q.get())->dwgInXData(&f);
    KaResBufPtr back = q->xData(L"APP");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back->next()->getString(), L"Hi");
  }
  // An empty block list read back deletes the container.
  KaMemoryDwgFiler empty;
  empty.wrInt16(0);
  empty.rewind();
  KaDbObjectImpl::getImpl(p.get())->dwgInXData(&empty);
  EXPECT_EQ(KaDbObjectImpl::getImpl(p.get())->xDataRecord(), nullptr);
}

// The filer is filled while the object still holds OLD, and the object is changed only afterwards.
// Writing after the second setXData() would record the new state and leave nothing to restore.
TEST_F(XDataTest, PartialUndoRestoresExtendedData)
{
  auto p = newObject();
  Chain c;
  c.add(KaResBuf::newRb(1001, KaString(L"OLD"))).add(KaResBuf::newRb(1071, KaInt32(5)));
  p->setXData(c.head.get());
  KaMemoryDwgFiler f;
  f.setFilerType(KaDb::kUndoFiler);
  // This number goes ahead of the data because applyPartialUndo() reads the filer from its start.
  f.wrInt16(12);
  KaDbObjectImpl::getImpl(p.get())->dwgOutXData(&f);
  Chain d;
  d.add(KaResBuf::newRb(1001, KaString(L"NEW"))).add(KaResBuf::newRb(1071, KaInt32(6)));
  p->setXData(d.head.get());
  f.rewind();
  p->applyPartialUndo(&f, KaDbObject::desc());
  EXPECT_TRUE(p->hasXData(L"OLD"));
  EXPECT_EQ(p->xData(L"OLD")->next()->getInt32(), 5);
}

TEST_F(XDataTest, DxfForm)
{
  auto p = newObject();
  Chain c;
  c.add(KaResBuf::newRb(1001, KaString(L"APP"))).add(KaResBuf::newRb(1000, KaString(L"s")));
  // The handle is given as text, yet it comes out below through wrHandle, because a 1005 item
  // holds a handle and not a string.
  c.add(KaResBuf::newRb(1040, 1.5)).add(KaResBuf::newRb(1005, KaString(L"1A")));
  p->setXData(c.head.get());
  XDxfFiler out;
  KaDbObjectImpl::getImpl(p.get())->dxfOutXData(&out);
  ASSERT_EQ(out.groups.size(), 4u);
  EXPECT_EQ(out.groups[0].code, 1001);
  EXPECT_EQ(out.groups[1].code, 1000);
  EXPECT_EQ(out.groups[2].writer, "wrDouble");
  EXPECT_EQ(out.groups[3].writer, "wrHandle");

  // A group that cannot be an item is dropped; the other values stay.
  XDxfFiler in;
  in.wrString(1001, L"APP2");
  in.wrInt16(1070, 3);
  in.wrInt16(1006, 4);
  in.wrString(1000, L"t");
  auto q = newObject();
  KaDbObjectImpl::getImpl(q.get())->dxfInXData(&in, true);
  KaResBufPtr back = q->xData(L"APP2");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->next()->getInt16(), 3);
  EXPECT_EQ(back->next()->next()->getString(), L"t");
  EXPECT_TRUE(back->next()->next()->next().isNull());
}

// A null object is reported as error 420, even with a valid mapping.
TEST_F(XDataTest, TranslateWithoutObjectIsNullPtr)
{
  KaDbIdMappingPtr pMapping = KaDbIdMapping::createObject();
  EXPECT_EQ(errorOf([&] { kadbTranslateXData(nullptr, *pMapping); }), 420);
}

// The handles of a clone's extended data: kept within a copy, mapped in an explode or into another
// drawing, cleared when they name nothing or nothing the destination holds.
TEST_F(XDataTest, TranslateMapsHandlesByContext)
{
  struct Case
  {
    const char* what;
    KaDb::DeepCloneType context;
    bool otherDestination;
    // Whether the mapping knows a copy of the target. The two contexts differ without one: the
    // explode keeps the source handle, the wblock clears it.
    bool mapped;
    const char* target; // "source", "clone" or "none"
  };
  const Case cases[] = {
      {"copy keeps", KaDb::kDcCopy, false, true, "source"},
      {"explode maps", KaDb::kDcExplode, false, true, "clone"},
      {"explode without a copy keeps", KaDb::kDcExplode, false, false, "source"},
      {"wblock maps", KaDb::kDcWblock, true, true, "clone"},
      {"wblock without a copy clears", KaDb::kDcWblock, true, false, "none"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaDbDatabasePtr pDb = newDatabase();
    KaDbDatabasePtr pOther = newDatabase();
    KaSmartPtr<KaTestObject> pTarget = newObject();
    KaSmartPtr<KaTestObject> pCopy = newObject();
    KaSmartPtr<KaTestObject> p = newObject();
    const KaDbObjectId target = pDb->addKaDbObject(pTarget);
    for (int i = 0; i < 3; ++i) // the copy's handle other than its source's in either drawing
      (c.otherDestination ? pOther : pDb)->addKaDbObject(newObject());
    const KaDbObjectId copy = (c.otherDestination ? pOther : pDb)->addKaDbObject(pCopy);
    pDb->addKaDbObject(p);
    Chain ch;
    ch.add(KaResBuf::newRb(1001, KaString(L"A"))).add(KaResBuf::newRb(1005, target.getHandle().ascii()));
    ch.add(KaResBuf::newRb(1005, KaString(L"FFFFF"))); // names nothing
    p->setXData(ch.head.get());

    KaDbIdMappingPtr pMapping = KaDbIdMapping::createObject();
    static_cast<KaDbIdMappingImpl*>(pMapping.get())->setDeepCloneContext(c.context);
    pMapping->setOrigDb(pDb.get());
    pMapping->setDestDb(c.otherDestination ? pOther.get() : pDb.get());
    // Only a mapped case records the pair from target to copy; otherwise the translation finds no
    // entry for the handle.
    if (c.mapped)
      pMapping->assign(KaDbIdPair(target, copy, true));
    kadbTranslateXData(p.get(), *pMapping);

    KaResBufPtr back = p->xData(L"A");
    ASSERT_FALSE(back.isNull());
    // One side has to be a std::string, since comparing two char pointers would compare addresses
    // instead of text.
    const std::string expected = c.target == std::string("source")  ? "src"
                                 : c.target == std::string("clone") ? "copy"
                                                                    : "none";
    const KaDbHandle first = back->next()->getHandle();
    const std::string got = first == target.getHandle() ? "src" : first == copy.getHandle() ? "copy"
                            : first.isNull()                     ? "none"
                                                                 : "other";
    // The source is tested first when the result is named, so equal handles would make a mapped
    // result look like "src".
    ASSERT_NE(target.getHandle(), copy.getHandle());
    EXPECT_EQ(got, expected);
    // The handle that names nothing is cleared in each context, even in a plain copy that keeps
    // the valid one.
    EXPECT_TRUE(back->next()->next()->getHandle().isNull());
  }
}

// Extended data of an application the drawing does not register (a damaged file keeps it by name)
// comes back from an in-memory copy by name, instead of failing the read.
TEST_F(XDataTest, UnregisteredApplicationComesBackByName)
{
  KaDbDatabasePtr pDb = newDatabase();
  kadbCreateStandardTables(pDb.get());
  auto p = newObject();
  Chain c;
  c.add(KaResBuf::newRb(1001, KaString(L"NOT_REGISTERED"))).add(KaResBuf::newRb(1000, KaString(L"kept")));
  p->setXData(c.head.get()); // by name: the object is in no drawing yet
  pDb->addKaDbObject(p.get());
  KaMemoryDwgFiler f;
  KaDbObjectImpl::getImpl(p.get())->dwgOutXData(&f);
  f.rewind();
  auto q = newObject();
  // The reading object joins the same drawing first, so the unregistered name is met on reading
  // too.
  pDb->addKaDbObject(q.get());
  KaDbObjectImpl::getImpl(q.get())->dwgInXData(&f);
  KaResBufPtr back = q->xData(L"NOT_REGISTERED");
  ASSERT_FALSE(back.isNull());
  EXPECT_EQ(back->next()->getString(), L"kept");
}

TEST_F(XDataTest, DatabaseUndoAndRedoOfSetXData)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  const KaDbObjectId id = pDb->addKaDbObject(p);
  Chain a;
  a.add(KaResBuf::newRb(1001, KaString(L"A"))).add(KaResBuf::newRb(1070, KaInt16(1)));
  // Set before recording starts, so this is the state that undo() must return to.
  p->setXData(a.head.get());
  // Gives up this hold on the object, so that it can be opened again through its id below.
  p.release();

  // The argument is negated: false turns recording on.
  pDb->disableUndoRecording(false);
  pDb->startUndoRecord();
  auto* pUndo = static_cast<KaDbUndoFilerImpl*>(KaDbDatabaseImpl::getImpl(pDb)->getDbUndoFiler(false));
  ASSERT_NE(pUndo, nullptr);
  {
    // The inner scope closes the object before undo() runs, so no open pointer holds it while its
    // state is put back.
    KaSmartPtr<KaTestObject> q(id.safeOpenObject(KaDb::kForWrite));
    Chain b;
    b.add(KaResBuf::newRb(1001, KaString(L"A"))).add(KaResBuf::newRb(1070, KaInt16(2)));
    b.add(KaResBuf::newRb(1001, KaString(L"B"))).add(KaResBuf::newRb(1000, KaString(L"x")));
    q->setXData(b.head.get());
  }
  pDb->undo();
  {
    KaSmartPtr<KaTestObject> r(id.safeOpenObject(KaDb::kForRead));
    EXPECT_FALSE(r->hasXData(L"B"));
    EXPECT_EQ(r->xData(L"A")->next()->getInt16(), 1);
  }
  // undo() must have stored the reverse change in the redo filer. Redo is then the undo of that
  // filer, and it brings back both A = 2 and the new block B.
  ASSERT_FALSE(pUndo->redoFiler(false).isNull());
  pUndo->redoFiler(false)->undo(0);
  KaSmartPtr<KaTestObject> r(id.safeOpenObject(KaDb::kForRead));
  EXPECT_TRUE(r->hasXData(L"B"));
  EXPECT_EQ(r->xData(L"A")->next()->getInt16(), 2);
}

// Four faults are planted: an open brace without its close, a real of 1e100, a handle that names
// no object and an item with code 1006. The count must be 4 whether or not fixing is on; only the
// number of fixes differs.
TEST_F(XDataTest, AuditCountsReportsAndRepairs)
{
  for (const bool fix : {false, true})
  {
    SCOPED_TRACE(fix ? "fixing" : "not fixing");
    KaDbDatabasePtr pDb = newDatabase();
    KaSmartPtr<KaTestObject> p = newObject();
    pDb->addKaDbObject(p);
    Chain c;
    c.add(KaResBuf::newRb(1001, KaString(L"OPEN"))).add(KaResBuf::newRb(1070, KaInt16(1)));
    c.add(KaResBuf::newRb(1002, KaString(L"{"))); // never closed
    // The two reals lie on either side of the accepted range: 1e100 is an error, while 9.9e99
    // passes and must survive the repair unchanged.
    c.add(KaResBuf::newRb(1001, KaString(L"NUM"))).add(KaResBuf::newRb(1040, 1e100)).add(KaResBuf::newRb(1040, 9.9e99));
    c.add(KaResBuf::newRb(1005, KaString(L"FFFFF"))); // no such object
    p->setXData(c.head.get());
    // A block with an invalid code in the middle: 1070 1, code 1006, 1070 2.
    KaXData* pXd = KaDbObjectImpl::getImpl(p.get())->xDataRecord();
    // The bytes are stored directly, because a 1006 node in a chain would be skipped on writing
    // and would never reach the container.
    const KaUInt8 bad[] = {70, 1, 0, 6, 0, 0, 70, 2, 0};
    KaXData::Item item;
    item.setAppName(L"BAD");
    item.m_dataLength = sizeof(bad);
    item.m_pData = bad;
    KaUInt32 pos = pXd->endPos();
    pXd->setNextItem(pos, item, nullptr);
    // Taken after the last block is added, so the comparison covers the whole container when the
    // audit may only report.
    const Bytes before = bytesOf(pXd->bytes());

    KaDbAuditInfo audit;
    audit.setFixErrors(fix);
    KaDbObjectImpl::getImpl(p.get())->auditXData(&audit);
    EXPECT_EQ(audit.numErrors(), 4);
    EXPECT_EQ(audit.numFixes(), fix ? 4 : 0);
    if (!fix)
    {
      EXPECT_EQ(bytesOf(pXd->bytes()), before);
      continue;
    }
    // The unclosed brace costs the application its whole block, including the valid 1070 before
    // it.
    EXPECT_FALSE(p->hasXData(L"OPEN"));
    KaResBufPtr num = p->xData(L"NUM");
    // The other two value errors are repaired in place: the real becomes 0.0 and the handle 0, so
    // the items around them keep their positions.
    EXPECT_EQ(num->next()->getDouble(), 0.0);
    EXPECT_EQ(num->next()->next()->getDouble(), 9.9e99);
    EXPECT_EQ(num->next()->next()->next()->getString(), L"0");
    KaResBufPtr kept = p->xData(L"BAD");
    EXPECT_EQ(kept->next()->getInt16(), 1);
    // The bad block is cut at the invalid code. The 1070 before it stays, and the valid 1070 after
    // it goes too.
    EXPECT_TRUE(kept->next()->next().isNull());
  }
}

TEST_F(XDataTest, HandOverAndSwapCarryExtendedData)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaTestObject> p = newObject();
  KaSmartPtr<KaTestObject> other = newObject();
  pDb->addKaDbObject(p);
  const KaDbObjectId otherId = pDb->addKaDbObject(other);
  Chain c;
  c.add(KaResBuf::newRb(1001, KaString(L"MINE"))).add(KaResBuf::newRb(1070, KaInt16(1)));
  p->setXData(c.head.get());
  other.release();

  // Saved before the swap, because afterwards p answers with the other object's id.
  const KaDbObjectId myId = p->objectId();
  // With these arguments the extended data stays with the id and not with the C++ object: p loses
  // it, and the object now found under the old id has it.
  p->swapIdWith(otherId, true, false);
  EXPECT_FALSE(p->hasXData(nullptr));
  {
    KaSmartPtr<KaTestObject> q(myId.safeOpenObject(KaDb::kForRead)); // the other object, now under my old id
    EXPECT_TRUE(q->hasXData(L"MINE"));
  }
  // A second swap with the same partner restores the first state.
  p->swapIdWith(myId, true, false);
  EXPECT_TRUE(p->hasXData(L"MINE"));

  KaSmartPtr<KaTestObject> fresh = newObject();
  p->handOverTo(fresh.get(), true, true);
  EXPECT_TRUE(fresh->hasXData(L"MINE"));
  // Handing over moves the container instead of copying it, so the source is left with none.
  EXPECT_EQ(KaDbObjectImpl::getImpl(p.get())->xDataRecord(), nullptr);
}

// Geometric values of extended data follow the object: a scale by 2 doubles distances and scale
// factors, leaves directions (1013) alone; a mirror makes the scale factors negative.
TEST_F(XDataTest, TransformMovesGeometricValues)
{
  struct Case
  {
    const char* name;
    KaGeMatrix3d xform;
    // The expected results, named after the group codes that carry them; the input values are the
    // same for all cases.
    KaGePoint3d p1011, p1012, p1013;
    double d1041, d1042;
  };
  KaGeMatrix3d mirror;
  mirror(0, 0) = -1;
  const KaGeMatrix3d move = KaGeMatrix3d::translation(KaGeVector3d(10, 0, 0));
  // The codes differ in what moves them. A translation by 10 takes the 1011 point from (1, 2, 3)
  // to (11, 2, 3) but leaves the 1012 displacement and the 1013 direction alone. A scale by 2
  // doubles the displacement, yet the direction keeps its length. The distance 3 and factor 4
  // become 6 and 8, and the mirror turns them into -3 and -4. std::acos(0.0) is a quarter turn,
  // which takes (1, 2, 3) to (-2, 1, 3).
  const Case cases[] = {
      {"scale 2", KaGeMatrix3d::scaling(2), {2, 4, 6}, {2, 0, 0}, {0, 1, 0}, 6, 8},
      {"move", move, {11, 2, 3}, {1, 0, 0}, {0, 1, 0}, 3, 4},
      {"mirror x", mirror, {-1, 2, 3}, {-1, 0, 0}, {0, 1, 0}, -3, -4},
      {"quarter turn", KaGeMatrix3d::rotation(std::acos(0.0), KaGeVector3d::kZAxis), {-2, 1, 3}, {0, 1, 0},
       {-1, 0, 0}, 3, 4},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    auto p = newObject();
    Chain ch;
    ch.add(KaResBuf::newRb(1001, KaString(L"APP")))
        .add(KaResBuf::newRb(1010, KaGePoint3d(1, 2, 3)))
        .add(KaResBuf::newRb(1011, KaGePoint3d(1, 2, 3)))
        .add(KaResBuf::newRb(1012, KaGePoint3d(1, 0, 0)))
        .add(KaResBuf::newRb(1013, KaGePoint3d(0, 1, 0)))
        .add(KaResBuf::newRb(1041, 3.0))
        .add(KaResBuf::newRb(1042, 4.0));
    p->setXData(ch.head.get());
    p->xDataTransformBy(c.xform);
    KaResBufPtr r = p->xData(L"APP");
    ASSERT_FALSE(r.isNull());
    // A raw pointer is enough for the walk, since r holds the chain until the end of the pass.
    const KaResBuf* q = r->next().get();
    EXPECT_TRUE(q->getPoint3d().isEqualTo(KaGePoint3d(1, 2, 3))); // 1010 stays
    q = q->next().get();
    EXPECT_TRUE(q->getPoint3d().isEqualTo(c.p1011));
    q = q->next().get();
    EXPECT_TRUE(q->getPoint3d().isEqualTo(c.p1012));
    q = q->next().get();
    EXPECT_TRUE(q->getPoint3d().isEqualTo(c.p1013));
    q = q->next().get();
    EXPECT_NEAR(q->getDouble(), c.d1041, 1e-12);
    EXPECT_NEAR(q->next()->getDouble(), c.d1042, 1e-12);
  }
  auto pEmpty = newObject();
  // An object without extended data is accepted, and the call must not create an empty container
  // that hasXData() would report.
  pEmpty->xDataTransformBy(KaGeMatrix3d::scaling(2)); // nothing to move
  EXPECT_FALSE(pEmpty->hasXData(nullptr));
}

// The extended data of an object alone, as DXF groups.
TEST_F(XDataTest, DxfOutOfTheExtendedDataAlone)
{
  auto p = newObject();
  Chain ch;
  ch.add(KaResBuf::newRb(1001, KaString(L"APP"))).add(KaResBuf::newRb(1070, KaInt16(5)));
  p->setXData(ch.head.get());
  KaMemoryDxfFiler filer;
  kadbDxfOutXData(&filer, p.get());
  ASSERT_EQ(filer.groups.size(), 2u);
  EXPECT_EQ(filer.groups[0].code, 1001);
  EXPECT_EQ(filer.groups[1].code, 1070);
  // A null object raises error 420, as it does for kadbTranslateXData().
  EXPECT_EQ(errorOf([&] { kadbDxfOutXData(&filer, nullptr); }), 420);
}
