/*
 * Checks that a copy filer stores values as raw bytes on a memory stream and reads the same values
 * back. The encoding tests write through the filer, return to the start of the stream and read
 * through the same filer, so writing and reading share one position. The others cover long texts
 * and their counts, a count larger than the data, what the filer reports about itself, and calls
 * made before a stream is set.
 */
#include "KaCopyFilerBase2.h"
#include "KaDbDwgCopyFiler.h"
#include "KaDbDwgFiler.h"
#include "KaMemoryStreamImpl.h"
#include "KaResultOf.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using Stream = KaMemoryStreamImpl<KaStreamBuf>;
using CopyFiler = KaDbDwgCopyFiler<KaCopyFilerBase2<KaDbDwgFiler, KaStreamBuf>>;
using Bytes = std::vector<KaUInt8>;

struct Fixture
{
  // Members are destroyed in reverse order, so the fixture lets go of the filer before it lets go
  // of the stream that the filer uses.
  KaSmartPtr<Stream> stream = KaRxObjectImpl<Stream>::createObject(8192);
  KaSmartPtr<CopyFiler> filer = KaRxObjectImpl<CopyFiler>::createObject();
  Fixture() { filer->setStream(stream.get()); }

  // Copies the whole stream, whatever the current position. The first rewind makes the copy start
  // at byte 0, and the second lets the filer's next read start there too. Call it after the last
  // write, since the write position is lost.
  Bytes written()
  {
    Bytes bytes(stream->length());
    stream->rewind();
    stream->getBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    stream->rewind();
    return bytes;
  }
};

// Little-endian on the target: the bytes of each value, least significant first.
struct EncodingCase
{
  const char* name;
  std::function<void(CopyFiler&)> write;
  // Used twice: as the expected stream content and, by its size, as the expected position after
  // reading.
  Bytes bytes;
  // Returns true when the value matches. It must consume exactly what write produced, because the
  // position is checked afterwards.
  std::function<bool(CopyFiler&)> readsBack;
};
} // namespace

TEST(KaCopyFilerImpl, EncodesEveryValueAsItsRawBytes)
{
  // Ids are never followed by the filer, so any address stands for a stub.
  static KaDbStub* const pStub = reinterpret_cast<KaDbStub*>(std::uintptr_t(0x0000123456789AB8ull));
  // The address 0x0000123456789AB8 with its lowest byte first: B8 comes first and the two zero
  // bytes last.
  const Bytes idBytes = {0xB8, 0x9A, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00};

  // The double 1.0 is 0x3FF0000000000000 and 2.0 is 0x4000000000000000, so their bytes end in F0
  // 3F and 00 40. In the string case two characters give the count 02 00, then each takes four
  // bytes: 41 00 00 00 and 00 F6 01 00.
  const EncodingCase cases[] = {
      {"bool true", [](CopyFiler& f) { f.wrBool(true); }, {0x01}, [](CopyFiler& f) { return f.rdBool(); }},
      {"bool false", [](CopyFiler& f) { f.wrBool(false); }, {0x00}, [](CopyFiler& f) { return !f.rdBool(); }},
      {"int8", [](CopyFiler& f) { f.wrInt8(-2); }, {0xFE}, [](CopyFiler& f) { return f.rdInt8() == -2; }},
      {"uint8", [](CopyFiler& f) { f.wrUInt8(0xC3); }, {0xC3}, [](CopyFiler& f) { return f.rdUInt8() == 0xC3; }},
      {"int16", [](CopyFiler& f) { f.wrInt16(-3); }, {0xFD, 0xFF}, [](CopyFiler& f) { return f.rdInt16() == -3; }},
      {"int32",
       [](CopyFiler& f) { f.wrInt32(0x12345678); },
       {0x78, 0x56, 0x34, 0x12},
       [](CopyFiler& f) { return f.rdInt32() == 0x12345678; }},
      {"int64",
       [](CopyFiler& f) { f.wrInt64(-1); },
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       [](CopyFiler& f) { return f.rdInt64() == -1; }},
      {"double",
       [](CopyFiler& f) { f.wrDouble(1.0); },
       {0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
       [](CopyFiler& f) { return f.rdDouble() == 1.0; }},
      {"handle",
       [](CopyFiler& f) { f.wrDbHandle(KaDbHandle(0x0102030405060708ull)); },
       {8, 7, 6, 5, 4, 3, 2, 1},
       [](CopyFiler& f) { return KaUInt64(f.rdDbHandle()) == 0x0102030405060708ull; }},
      {"soft pointer id",
       [](CopyFiler& f) { f.wrSoftPointerId(KaDbObjectId(pStub)); },
       idBytes,
       [](CopyFiler& f) { return static_cast<KaDbStub*>(f.rdSoftPointerId()) == pStub; }},
      {"hard ownership id read as hard pointer",
       [](CopyFiler& f) { f.wrHardOwnershipId(KaDbObjectId(pStub)); },
       idBytes,
       [](CopyFiler& f) { return static_cast<KaDbStub*>(f.rdHardPointerId()) == pStub; }},
      {"null id",
       [](CopyFiler& f) { f.wrSoftOwnershipId(KaDbObjectId()); },
       Bytes(8, 0),
       [](CopyFiler& f) { return f.rdSoftOwnershipId().isNull(); }},
      {"point2d",
       [](CopyFiler& f) { f.wrPoint2d(KaGePoint2d(1.0, 2.0)); },
       {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40},
       [](CopyFiler& f) { KaGePoint2d p = f.rdPoint2d(); return p.x == 1.0 && p.y == 2.0; }},
      {"vector3d",
       [](CopyFiler& f) { f.wrVector3d(KaGeVector3d(0.0, 1.0, 2.0)); },
       {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0x40},
       [](CopyFiler& f) { KaGeVector3d v = f.rdVector3d(); return v.x == 0.0 && v.y == 1.0 && v.z == 2.0; }},
      {"point3d",
       [](CopyFiler& f) { f.wrPoint3d(KaGePoint3d(2.0, 0.0, 1.0)); },
       {0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
       [](CopyFiler& f) { KaGePoint3d p = f.rdPoint3d(); return p.x == 2.0 && p.y == 0.0 && p.z == 1.0; }},
      {"scale3d",
       [](CopyFiler& f) { f.wrScale3d(KaGeScale3d(1.0)); },
       {0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
       [](CopyFiler& f) { KaGeScale3d s = f.rdScale3d(); return s.sx == 1.0 && s.sy == 1.0 && s.sz == 1.0; }},
      {"string",
       [](CopyFiler& f) { f.wrString(KaString(L"A\x1F600")); },
       {0x02, 0x00, 0x41, 0, 0, 0, 0x00, 0xF6, 0x01, 0x00},
       [](CopyFiler& f) { return f.rdString() == L"A\x1F600"; }},
      {"empty string",
       [](CopyFiler& f) { f.wrString(KaString()); },
       {0x00, 0x00},
       [](CopyFiler& f) { return f.rdString().isEmpty(); }},
      {"bytes",
       [](CopyFiler& f) { const KaUInt8 b[3] = {9, 8, 7}; f.wrBytes(b, 3); },
       {9, 8, 7},
       [](CopyFiler& f) { KaUInt8 b[3]; f.rdBytes(b, 3); return b[0] == 9 && b[1] == 8 && b[2] == 7; }},
  };
  for (const EncodingCase& c : cases)
  {
    // A new stream for each case, so that its bytes and its position start at zero.
    Fixture fx;
    c.write(*fx.filer);
    // This has to come before readsBack, because written() also rewinds the stream.
    EXPECT_EQ(fx.written(), c.bytes) << c.name;
    EXPECT_TRUE(c.readsBack(*fx.filer)) << c.name;
    EXPECT_EQ(fx.filer->tell(), c.bytes.size()) << c.name;
  }
}

TEST(KaCopyFilerImpl, AnyNonZeroByteReadsAsTrue)
{
  // Neither 2 nor 0x80 has its lowest bit set, so a reader that compared with 1 or looked at that
  // bit alone would return false.
  Fixture fx;
  fx.filer->wrUInt8(2);
  fx.filer->wrUInt8(0x80);
  fx.filer->rewind();
  EXPECT_TRUE(fx.filer->rdBool());
  EXPECT_TRUE(fx.filer->rdBool());
}

TEST(KaCopyFilerImpl, TextOfAnyLengthComesBackWhole)
{
  // Below 0xFFFF the count is 2 bytes; from 0xFFFF on, the escape FF FF and a 4-byte count follow.
  struct LengthCase
  {
    int length;
    Bytes head;
  };
  // 65534 is 0xFFFE and still fits the short form. 65535 equals the escape itself, so it needs the
  // long form, and 70000 is 0x00011170, stored as 70 11 01 00.
  const LengthCase cases[] = {
      {65534, {0xFE, 0xFF}},
      {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
      {70000, {0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
  };
  for (const LengthCase& c : cases)
  {
    Fixture fx;
    fx.filer->wrString(KaString(L'x', static_cast<std::size_t>(c.length)));
    // A value behind the text: it reads back as true only if rdString() stopped exactly at the end
    // of the text.
    fx.filer->wrBool(true);
    const Bytes bytes = fx.written();
    // Count bytes, four bytes per character and one for the bool: 2 + 262136 + 1 for the first
    // case.
    EXPECT_EQ(bytes.size(), c.head.size() + 4u * c.length + 1u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.head.size())), c.head);
    EXPECT_EQ(fx.filer->rdString().getLength(), c.length);
    EXPECT_TRUE(fx.filer->rdBool());
  }
}

TEST(KaCopyFilerImpl, StringCountBeyondDataFailsWithEndOfFile)
{
  Fixture fx;
  // The bytes FF FF are the escape, and 0x41 is then the long count: 65 characters are announced
  // and none follow.
  fx.filer->wrInt16(-1);
  fx.filer->wrInt32(0x41);
  fx.filer->rewind();
  EXPECT_EQ(kaResultOf([&] { fx.filer->rdString(); }), eEndOfFile);
}

TEST(KaCopyFilerImpl, ReportsCopyFilerOfNewestVersionAndItsDatabase)
{
  Fixture fx;
  EXPECT_EQ(fx.filer->filerType(), KaDb::kCopyFiler);
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  // The call gives two results: the version it returns and the maintenance release it stores
  // through the pointer.
  EXPECT_EQ(fx.filer->dwgVersion(&maint), KaDb::kDHL_2018);
  EXPECT_EQ(maint, KaDb::kMReleaseCurrent);
  EXPECT_EQ(fx.filer->database(), nullptr);
  // No database exists here. The fixture's address only serves as a pointer that is not null, to
  // be compared and not followed.
  auto* pDb = reinterpret_cast<KaDbDatabase*>(&fx);
  fx.filer->setDatabaseRef(pDb);
  EXPECT_EQ(fx.filer->database(), pDb);
}

TEST(KaCopyFilerImpl, FilerWithoutStreamFailsCleanly)
{
  // Created without Fixture, whose constructor would set a stream.
  KaSmartPtr<CopyFiler> filer = KaRxObjectImpl<CopyFiler>::createObject();
  EXPECT_EQ(kaResultOf([&] { filer->wrInt32(1); }), eInvalidFiler);
  EXPECT_EQ(kaResultOf([&] { filer->rdInt32(); }), eInvalidFiler);
  EXPECT_EQ(kaResultOf([&] { filer->tell(); }), eInvalidFiler);
}
