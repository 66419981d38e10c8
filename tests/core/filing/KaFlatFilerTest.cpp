/*
 * Pins the exact bytes a flat filer puts into a memory stream and the values it reads back from
 * them. Each table case writes one value, compares the stream's bytes, then reads the value
 * through the same filer. Filer and test share one stream and so one position, which is why a
 * rewind stands between writing and reading. The other tests cover calls refused with an error
 * code and the limits of the string length field.
 */
#include "KaFlatFiler.h"
#include "KaMemoryStreamImpl.h"
#include "KaResultOf.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

namespace
{
using Bytes = std::vector<KaUInt8>;
using Stream = KaMemoryStreamImpl<KaStreamBuf>;

struct Fixture
{
  // Stays above the filer: members are built in declaration order, and the filer is built from
  // this pointer.
  KaSmartPtr<Stream> stream = KaRxObjectImpl<Stream>::createObject(64u);
  KaStaticRxObject<KaFlatFiler> filer{stream.get()};

  // Copies the whole stream and leaves the position at 0, so that a read through the filer can
  // follow at once.
  Bytes written()
  {
    Bytes bytes(stream->length());
    stream->rewind();
    stream->getBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
    stream->rewind();
    return bytes;
  }
};

struct FlatCase
{
  const char* name;
  std::function<void(KaFlatFiler&)> write;
  Bytes bytes;
  std::function<bool(KaFlatFiler&)> readsBack;
};
} // namespace

TEST(KaFlatFiler, WritesPlainLittleEndianFields)
{
  const double inf = std::numeric_limits<double>::infinity();
  // Doubles are stored bit for bit and checked on reading: infinity is written as it is and comes
  // back as 0.0. Strings carry a 16-bit count of UTF-8 bytes, not of characters: A and U+00E9 give
  // 3, then 41 C3 A9.
  const FlatCase cases[] = {
      {"bool", [](KaFlatFiler& f) { f.wrBool(true); }, {0x01}, [](KaFlatFiler& f) { return f.rdBool(); }},
      {"int16", [](KaFlatFiler& f) { f.wrInt16(-2); }, {0xFE, 0xFF}, [](KaFlatFiler& f) { return f.rdInt16() == -2; }},
      {"int32 258", [](KaFlatFiler& f) { f.wrInt32(258); }, {0x02, 0x01, 0x00, 0x00},
       [](KaFlatFiler& f) { return f.rdInt32() == 258; }},
      {"handle", [](KaFlatFiler& f) { f.wrDbHandle(KaDbHandle(0x1F4)); }, {0xF4, 0x01, 0, 0, 0, 0, 0, 0},
       [](KaFlatFiler& f) { return KaUInt64(f.rdDbHandle()) == 0x1F4; }},
      {"-2.5 unchanged", [](KaFlatFiler& f) { f.wrDouble(-2.5); }, {0, 0, 0, 0, 0, 0, 0x04, 0xC0},
       [](KaFlatFiler& f) { return f.rdDouble() == -2.5; }},
      {"infinity reads as zero", [=](KaFlatFiler& f) { f.wrDouble(inf); }, {0, 0, 0, 0, 0, 0, 0xF0, 0x7F},
       [](KaFlatFiler& f) { return f.rdDouble() == 0.0; }},
      {"denormal reads as zero", [](KaFlatFiler& f) { f.wrDouble(5e-324); }, {1, 0, 0, 0, 0, 0, 0, 0},
       [](KaFlatFiler& f) { return f.rdDouble() == 0.0; }},
      {"point checked per coordinate", [=](KaFlatFiler& f) { f.wrPoint2d(KaGePoint2d(inf, 1.0)); },
       {0, 0, 0, 0, 0, 0, 0xF0, 0x7F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F},
       [](KaFlatFiler& f) { return f.rdPoint2d() == KaGePoint2d(0.0, 1.0); }},
      {"empty string", [](KaFlatFiler& f) { f.wrString(KaString()); }, {0x00, 0x00},
       [](KaFlatFiler& f) { return f.rdString().isEmpty(); }},
      {"string in UTF-8", [](KaFlatFiler& f) { f.wrString(KaString(L"A\xE9")); }, {0x03, 0x00, 0x41, 0xC3, 0xA9},
       [](KaFlatFiler& f) { return f.rdString() == L"A\xE9"; }},
  };
  for (const FlatCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    Fixture fx;
    c.write(fx.filer);
    EXPECT_EQ(fx.written(), c.bytes);
    EXPECT_TRUE(c.readsBack(fx.filer));
    // The read must consume just what was written; a field read with the wrong width shows here.
    EXPECT_EQ(fx.filer.tell(), c.bytes.size());
  }
}

TEST(KaFlatFiler, KnowsNoDatabaseVersionOrReferences)
{
  Fixture fx;
  EXPECT_EQ(fx.filer.filerType(), KaDb::kCopyFiler);
  EXPECT_EQ(fx.filer.io(), fx.stream.get());
  EXPECT_EQ(kaResultOf([&] { fx.filer.dwgVersion(); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { fx.filer.database(); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { fx.filer.getAuditInfo(); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { fx.filer.wrHardOwnershipId(KaDbObjectId()); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { fx.filer.rdSoftPointerId(); }), eNotApplicable);
  // The refused id write must not leave bytes behind.
  EXPECT_EQ(fx.stream->length(), 0u);
}

TEST(KaFlatFiler, BadCountsAndLongTextFailClearly)
{
  Fixture fx;
  fx.filer.wrInt16(-1);
  fx.stream->rewind();
  EXPECT_EQ(kaResultOf([&] { fx.filer.rdString(); }), eDwgObjectImproperlyRead);

  Fixture shortData;
  // The count promises five bytes and one follows, so the read runs out of data; the negative
  // count above is reported as a bad object instead.
  shortData.filer.wrInt16(5);
  shortData.filer.wrUInt8('A');
  shortData.stream->rewind();
  EXPECT_EQ(kaResultOf([&] { shortData.filer.rdString(); }), eEndOfFile);

  Fixture longText;
  // 32768 is one more than a signed 16-bit count can hold. The refusal comes before the count is
  // written, so the stream stays empty.
  EXPECT_EQ(kaResultOf([&] { longText.filer.wrString(KaString(L'x', 32768)); }), eStringTooLong);
  EXPECT_EQ(longText.stream->length(), 0u);
  longText.filer.wrString(KaString(L'x', 32767));
  longText.stream->rewind();
  EXPECT_EQ(longText.filer.rdString().getLength(), 32767);

  KaStaticRxObject<KaFlatFiler> detached;
  EXPECT_EQ(kaResultOf([&] { detached.wrBool(true); }), eInvalidFiler);
}
