/*
 * Checks a filer that packs drawing values as bit codes into a byte array and reads them back, in
 * its plain form and in the later one with 16-bit text. Early tests compare the packed bytes with
 * bytes worked out by hand; later ones compare one way of writing or reading with another at every
 * bit offset. Two rules run through them: close cuts the array at the current position, so a test
 * that moved back seeks to the end first, and a failed read reports eDwgObjectImproperlyRead and
 * leaves the position where it was. Reads may also run over the caller's own bytes, with an end
 * given in bits.
 */
#include "KaBitBinaryData.h"
#include "KaCoreFixture.h"
#include "KaDwgR21Stream.h"
#include "KaDwgStream.h"
#include "KaMemoryDwgFiler.h"
#include "KaResBufFiling.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Bytes = std::vector<KaUInt8>;
using Stream = KaStaticRxObject<KaDwgStream>;
using R21Stream = KaStaticRxObject<KaDwgR21Stream>;

Bytes bytesOf(const KaBinaryData& data)
{
  return Bytes(data.getPtr(), data.getPtr() + data.length());
}

KaBinaryData dataOf(const Bytes& bytes)
{
  KaBinaryData data;
  data.resize(static_cast<KaBinaryData::size_type>(bytes.size()));
  // An empty vector may give a null data pointer, which memcpy must not be handed even for zero
  // bytes.
  if (!bytes.empty())
    std::memcpy(data.asArrayPtr(), bytes.data(), bytes.size());
  return data;
}

double fromBits(KaUInt64 bits)
{
  double d;
  // Copies the bit pattern, where a cast would convert the number: 0x3FF0000000000001 becomes the
  // double just above 1.0.
  std::memcpy(&d, &bits, sizeof(d));
  return d;
}

// A stream opened on data with lead bits written first (bit i of pattern each), so that what follows
// starts at that bit offset.
template <class S>
void openAfterLead(S& out, KaBinaryData& data, unsigned lead, KaUInt8 pattern)
{
  out.openW(&data);
  // Takes the pattern from its lowest bit up, so 0xB5 with lead 3 writes 1, 0, 1. Lead must stay
  // below the width of an int for the shift; the tests use 0 to 7.
  for (unsigned i = 0; i < lead; ++i)
    out.wrBool(((pattern >> i) & 1) != 0);
}

// An address that is written and compared but not followed. Its six non-zero bytes all differ, so
// a wrong byte order shows in the expected bytes: B8 9A 78 56 34 12 00 00, low byte first.
KaDbStub* const kStub = reinterpret_cast<KaDbStub*>(std::uintptr_t(0x0000123456789AB8ull));

// One value written on a fresh stream: the bytes after close and the bits written, worked out by
// hand from the codes; reading the bytes back must give the value.
struct CodeCase
{
  const char* name;
  std::function<void(KaDwgStream&)> write;
  Bytes bytes;
  // Counted before close fills up the last byte, so 3 bits still give one whole byte in the bytes
  // field.
  KaUInt64 bits;
  std::function<bool(KaDwgStream&)> readsBack;
};

template <class S>
void checkCases(const std::vector<CodeCase>& cases)
{
  for (const CodeCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaBinaryData data;
    S out;
    out.openW(&data);
    c.write(out);
    // Has to be asked before close, while the stream still knows its length in bits.
    EXPECT_EQ(out.length(), c.bits);
    out.close();
    EXPECT_EQ(bytesOf(data), c.bytes);

    S in;
    in.openR(&data);
    EXPECT_TRUE(c.readsBack(in));
    // The array holds whole bytes, so its end may lie up to 7 bits further on. Comparing the
    // position shows that the reader took exactly the bits the writer made.
    EXPECT_EQ(in.tell(), c.bits);
  }
}
} // namespace

// BS starts with two code bits: 10 is 0, 11 is 256, 01 is followed by one byte, 00 by a raw short.
// BS 5 is thus 01 00000101, which fills up to 41 40. BL shares these forms except the one for 256,
// so BL 256 needs the full 2 + 32 bits. Multi-byte numbers go low byte first.
TEST(KaDwgStream, PrimitiveCodesPackBitsHighFirst)
{
  // BLL is a 3-bit byte count, then the bytes from the low end: 0x123 is 010, 23, 01, giving 44 60
  // 20. The count cannot exceed 7, so 7 stands for eight bytes and a value needing seven takes
  // eight as well. BD is 01 for 1.0, 10 for zero and 00 before a whole double; -0.0 goes out as
  // plain zero and loses its sign.
  checkCases<Stream>({
      {"B true then BS 256", [](KaDwgStream& s) { s.wrBool(true), s.wrInt16(256); }, {0xE0}, 3,
       [](KaDwgStream& s) { return s.rdBool() && s.rdInt16() == 256; }},
      {"BB, 3B", [](KaDwgStream& s) { s.wrBB(2), s.wr3B(5); }, {0xA8}, 5,
       [](KaDwgStream& s) { return s.rdBB() == 2 && s.rd3B() == 5; }},
      {"RC at bit 0", [](KaDwgStream& s) { s.wrInt8(-2); }, {0xFE}, 8, [](KaDwgStream& s) { return s.rdInt8() == -2; }},
      {"RS low byte first, across bytes",
       [](KaDwgStream& s) { s.wrBool(true), s.wrRawUInt16(0x1234); }, {0x9A, 0x09, 0x00}, 17,
       [](KaDwgStream& s) { return s.rdBool() && s.rdRawUInt16() == 0x1234; }},
      {"RL low half first", [](KaDwgStream& s) { s.wrRawUInt32(0x12345678); }, {0x78, 0x56, 0x34, 0x12}, 32,
       [](KaDwgStream& s) { return s.rdRawUInt32() == 0x12345678; }},
      {"BS 0", [](KaDwgStream& s) { s.wrInt16(0); }, {0x80}, 2, [](KaDwgStream& s) { return s.rdInt16() == 0; }},
      {"BS 5", [](KaDwgStream& s) { s.wrInt16(5); }, {0x41, 0x40}, 10, [](KaDwgStream& s) { return s.rdInt16() == 5; }},
      {"BS 300", [](KaDwgStream& s) { s.wrInt16(300); }, {0x0B, 0x00, 0x40}, 18,
       [](KaDwgStream& s) { return s.rdInt16() == 300; }},
      {"BS -1", [](KaDwgStream& s) { s.wrInt16(-1); }, {0x3F, 0xFF, 0xC0}, 18,
       [](KaDwgStream& s) { return s.rdInt16() == -1; }},
      {"BL 0", [](KaDwgStream& s) { s.wrInt32(0); }, {0x80}, 2, [](KaDwgStream& s) { return s.rdInt32() == 0; }},
      {"BL 200", [](KaDwgStream& s) { s.wrInt32(200); }, {0x72, 0x00}, 10,
       [](KaDwgStream& s) { return s.rdInt32() == 200; }},
      {"BL 256 is an RL", [](KaDwgStream& s) { s.wrInt32(256); }, {0x00, 0x00, 0x40, 0x00, 0x00}, 34,
       [](KaDwgStream& s) { return s.rdInt32() == 256; }},
      {"BL -1", [](KaDwgStream& s) { s.wrInt32(-1); }, {0x3F, 0xFF, 0xFF, 0xFF, 0xC0}, 34,
       [](KaDwgStream& s) { return s.rdInt32() == -1; }},
      {"BLL 0", [](KaDwgStream& s) { s.wrInt64(0); }, {0x00}, 3, [](KaDwgStream& s) { return s.rdInt64() == 0; }},
      {"BLL 0x123", [](KaDwgStream& s) { s.wrInt64(0x123); }, {0x44, 0x60, 0x20}, 19,
       [](KaDwgStream& s) { return s.rdInt64() == 0x123; }},
      {"BLL top byte set", [](KaDwgStream& s) { s.wrInt64(0x0100000000000000); },
       {0xE0, 0, 0, 0, 0, 0, 0, 0, 0x20}, 67, [](KaDwgStream& s) { return s.rdInt64() == 0x0100000000000000; }},
      {"BLL needing 7 bytes takes 8", [](KaDwgStream& s) { s.wrInt64(0x00FFFFFFFFFFFFFF); },
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xE0, 0x00}, 67,
       [](KaDwgStream& s) { return s.rdInt64() == 0x00FFFFFFFFFFFFFF; }},
      {"BD 1.0", [](KaDwgStream& s) { s.wrDouble(1.0); }, {0x40}, 2, [](KaDwgStream& s) { return s.rdDouble() == 1.0; }},
      {"BD -0.0 is code 2", [](KaDwgStream& s) { s.wrDouble(-0.0); }, {0x80}, 2,
       [](KaDwgStream& s) { return s.rdDouble() == 0.0; }},
      {"BD 0.5", [](KaDwgStream& s) { s.wrDouble(0.5); }, {0, 0, 0, 0, 0, 0, 0x38, 0x0F, 0xC0}, 66,
       [](KaDwgStream& s) { return s.rdDouble() == 0.5; }},
      {"RD", [](KaDwgStream& s) { s.wrRawDouble(-2.0); }, {0, 0, 0, 0, 0, 0, 0, 0xC0}, 64,
       [](KaDwgStream& s) { return s.rdRawDouble() == -2.0; }},
  });
}

// A handle is a header byte, code in the high four bits and byte count in the low four, then the
// value high byte first, unlike the numbers: 0x1F4 is 02 01 F4. An id is two bits for its kind,
// then the 64-bit address low byte first, 66 bits in all.
TEST(KaDwgStream, CompoundValuesAreBuiltFromTheCodes)
{
  // Against the default 1.0, 0x3FF0000000000000, this one differs just in the low four bytes, so
  // DD code 1 is enough: 2 + 32 = 34 bits.
  const double lowHalfDiffers = fromBits(0x3FF0000000000001ull);
  // Bytes four and five differ too, so code 2 is needed. It writes those two first (01 00), then
  // the low four (02 00 00 00): 2 + 48 = 50 bits.
  const double middleDiffers = fromBits(0x3FF0000100000002ull);
  // Compound values chain these codes. An extrusion along -z is flag 0, BD 0, BD 0 and a whole BD,
  // 1 + 2 + 2 + 66 = 71 bits; the vector is made unit length on writing, so -3 comes back as -1.
  // The point pair sets one flag for both z being zero, then for x and for y writes a raw double
  // and a DD of the second point against the first: 1 + 2 * (64 + 2) = 133.
  checkCases<Stream>({
      {"H 0", [](KaDwgStream& s) { s.wrDbHandle(KaDbHandle(0)); }, {0x00}, 8,
       [](KaDwgStream& s) { return s.rdDbHandle().isNull(); }},
      {"H 0x1F4", [](KaDwgStream& s) { s.wrDbHandle(KaDbHandle(0x1F4)); }, {0x02, 0x01, 0xF4}, 24,
       [](KaDwgStream& s) { return KaUInt64(s.rdDbHandle()) == 0x1F4; }},
      {"H code 5", [](KaDwgStream& s) { s.wrHandleParts(5, KaDbHandle(0x10)); }, {0x51, 0x10}, 16,
       [](KaDwgStream& s) {
         KaUInt8 header = 0;
         // The whole header byte comes back, not just the code: 5 in the high half, a count of 1
         // in the low.
         return KaUInt64(s.rdHandleParts(header)) == 0x10 && header == 0x51;
       }},
      {"H all 8 bytes", [](KaDwgStream& s) { s.wrDbHandle(KaDbHandle(0xFF00000000000001ull)); },
       {0x08, 0xFF, 0, 0, 0, 0, 0, 0, 0x01}, 72,
       [](KaDwgStream& s) { return KaUInt64(s.rdDbHandle()) == 0xFF00000000000001ull; }},
      {"hard ownership id", [](KaDwgStream& s) { s.wrHardOwnershipId(KaDbObjectId(kStub)); },
       {0xEE, 0x26, 0x9E, 0x15, 0x8D, 0x04, 0x80, 0x00, 0x00}, 66,
       [](KaDwgStream& s) {
         // Starts as another kind, so the check passes only if the reader sets it.
         KaDb::ReferenceType type = KaDb::kSoftPointerRef;
         return static_cast<KaDbStub*>(s.rdObjectId(&type)) == kStub && type == KaDb::kHardOwnershipRef;
       }},
      {"soft pointer id read as hard pointer", [](KaDwgStream& s) { s.wrSoftPointerId(KaDbObjectId(kStub)); },
       {0x2E, 0x26, 0x9E, 0x15, 0x8D, 0x04, 0x80, 0x00, 0x00}, 66,
       [](KaDwgStream& s) { return static_cast<KaDbStub*>(s.rdHardPointerId()) == kStub; }},
      {"TV empty", [](KaDwgStream& s) { s.wrString(KaString()); }, {0x80}, 2,
       [](KaDwgStream& s) { return s.rdString().isEmpty(); }},
      {"TV AB", [](KaDwgStream& s) { s.wrString(KaString(L"AB")); }, {0x40, 0x90, 0x50, 0x80}, 26,
       [](KaDwgStream& s) { return s.rdString() == L"AB"; }},
      {"DD equal to the default", [](KaDwgStream& s) { s.wrDoubleWithDefault(1.0, 1.0); }, {0x00}, 2,
       [](KaDwgStream& s) { return s.rdDoubleWithDefault(1.0) == 1.0; }},
      {"DD code 1", [=](KaDwgStream& s) { s.wrDoubleWithDefault(lowHalfDiffers, 1.0); },
       {0x40, 0x40, 0x00, 0x00, 0x00}, 34, [=](KaDwgStream& s) { return s.rdDoubleWithDefault(1.0) == lowHalfDiffers; }},
      {"DD code 2", [=](KaDwgStream& s) { s.wrDoubleWithDefault(middleDiffers, 1.0); },
       {0x80, 0x40, 0x00, 0x80, 0x00, 0x00, 0x00}, 50,
       [=](KaDwgStream& s) { return s.rdDoubleWithDefault(1.0) == middleDiffers; }},
      {"DD code 3", [](KaDwgStream& s) { s.wrDoubleWithDefault(2.0, 1.0); }, {0xC0, 0, 0, 0, 0, 0, 0, 0x10, 0x00}, 66,
       [](KaDwgStream& s) { return s.rdDoubleWithDefault(1.0) == 2.0; }},
      {"BT near zero", [](KaDwgStream& s) { s.wrThickness(1e-11); }, {0x80}, 1,
       [](KaDwgStream& s) { return s.rdThickness() == 0.0; }},
      {"BT 1.0", [](KaDwgStream& s) { s.wrThickness(1.0); }, {0x20}, 3,
       [](KaDwgStream& s) { return s.rdThickness() == 1.0; }},
      {"BE unit z", [](KaDwgStream& s) { s.wrExtrusion(KaGeVector3d(0, 0, 1)); }, {0x80}, 1,
       [](KaDwgStream& s) { return s.rdExtrusion() == KaGeVector3d(0, 0, 1); }},
      {"BE along -z", [](KaDwgStream& s) { s.wrExtrusion(KaGeVector3d(0, 0, -3)); },
       {0x50, 0, 0, 0, 0, 0, 0x01, 0xE1, 0x7E}, 71,
       [](KaDwgStream& s) { return s.rdExtrusion() == KaGeVector3d(0, 0, -1); }},
      {"point pair in the plane",
       [](KaDwgStream& s) { s.wrPoint3PairWDef(KaGePoint3d(1, 2, 0), KaGePoint3d(1, 2, 0)); },
       {0x80, 0, 0, 0, 0, 0, 0x78, 0x1F, 0x80, 0, 0, 0, 0, 0, 0, 0x08, 0x00}, 133,
       [](KaDwgStream& s) {
         KaGePoint3d p, q;
         s.rdPoint3PairWDef(p, q);
         return p == KaGePoint3d(1, 2, 0) && q == KaGePoint3d(1, 2, 0);
       }},
  });
}

TEST(KaDwgStream, LaterVersionTextIsSixteenBitUnits)
{
  // The count is a BS in units, then come the units low byte first: 01 00000010, 41 00, 00 F6,
  // which is 10 + 32 = 42 bits. The high part of 0x1F600 is dropped, so what reads back is 0xF600.
  checkCases<R21Stream>({
      {"TU cuts a character to its low 16 bits", [](KaDwgStream& s) { s.wrString(KaString(L"A\x1F600")); },
       {0x40, 0x90, 0x40, 0x00, 0x3D, 0x80}, 42, [](KaDwgStream& s) { return s.rdString() == L"A\xF600"; }},
      {"TU empty", [](KaDwgStream& s) { s.wrString(KaString()); }, {0x80}, 2,
       [](KaDwgStream& s) { return s.rdString().isEmpty(); }},
  });
}

TEST(KaDwgStream, ReadingPastTheBitsFailsWithoutMoving)
{
  struct ReadCase
  {
    const char* name;
    Bytes bytes;
    // Position in bits at which the read starts, and at which it must still stand after failing.
    KaUInt64 skip;
    std::function<void(KaDwgStream&)> read;
  };
  // The data runs short at different depths: before the value, after its code, or after its count.
  // BS code 0 in one byte leaves 6 bits for a 16-bit short. For the handle count of 9, nine bytes
  // do follow, so it is the count itself that is refused; BL and BD code 3 are refused as codes.
  const ReadCase cases[] = {
      {"B at the end", {0xFF}, 8, [](KaDwgStream& s) { s.rdBool(); }},
      {"RC across the end", {0xFF}, 1, [](KaDwgStream& s) { s.rdUInt8(); }},
      {"BS code 0 without its RS", {0x00}, 0, [](KaDwgStream& s) { s.rdInt16(); }},
      {"BL code 3", {0xC0}, 0, [](KaDwgStream& s) { s.rdInt32(); }},
      {"BD code 3", {0xC0}, 0, [](KaDwgStream& s) { s.rdDouble(); }},
      {"BLL short of its bytes", {0x40, 0x00}, 0, [](KaDwgStream& s) { s.rdInt64(); }},
      {"H count above 8", {0x09, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, [](KaDwgStream& s) { s.rdDbHandle(); }},
      {"H short of its bytes", {0x02, 0x01}, 0, [](KaDwgStream& s) { s.rdDbHandle(); }},
      {"TV count beyond the data", {0x41, 0x40}, 0, [](KaDwgStream& s) { s.rdString(); }},
      {"id short of its value", {0xC0, 0, 0, 0}, 0, [](KaDwgStream& s) { s.rdSoftPointerId(); }},
      {"bytes beyond the data", {0x01, 0x02}, 0, [](KaDwgStream& s) {
         KaUInt8 out[3];
         s.rdBytes(out, 3);
       }},
  };
  for (const ReadCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    KaBinaryData data = dataOf(c.bytes);
    Stream s;
    s.openR(&data);
    s.seek(static_cast<KaInt64>(c.skip), KaDb::kSeekFromStart);
    EXPECT_EQ(kaResultOf([&] { c.read(s); }), eDwgObjectImproperlyRead);
    // By now a reader may have taken the code or count bits; they have to be given back, so that
    // the caller can tell where the bad value starts.
    EXPECT_EQ(s.tell(), c.skip);
    // Read in place, with more bytes after them: the bits end where the caller says.
    Bytes longer = c.bytes;
    // With 16 more bytes in memory a reader that went by the bytes rather than the bit length
    // would succeed here. The length passed to openR below still covers just the original bytes.
    longer.resize(longer.size() + 16, 0xFF);
    Stream view;
    view.openR(longer.data(), KaUInt64(c.bytes.size()) * 8);
    view.seek(static_cast<KaInt64>(c.skip), KaDb::kSeekFromStart);
    EXPECT_EQ(kaResultOf([&] { c.read(view); }), eDwgObjectImproperlyRead);
    EXPECT_EQ(view.tell(), c.skip);
  }

  Stream none;
  // A null array opens as an empty stream, and the first read fails as at any other end.
  none.openR(static_cast<KaBinaryData*>(nullptr));
  EXPECT_EQ(none.length(), 0u);
  EXPECT_EQ(kaResultOf([&] { none.rdBool(); }), eDwgObjectImproperlyRead);
}

TEST(KaDwgStream, BitDataReadsOnlyItsBits)
{
  KaBitBinaryData bits;
  // 13 bits take two bytes. The last three bits of 0xBF lie outside: after 0xAB come 101 (5) and
  // 11 (3), then the end, although ones still follow in the byte.
  bits.setBitSize(13);
  EXPECT_EQ(bits.length(), 2u);
  bits.asArrayPtr()[0] = 0xAB;
  bits.asArrayPtr()[1] = 0xBF;
  Stream s;
  s.openR(&bits);
  EXPECT_EQ(s.length(), 13u);
  EXPECT_EQ(s.rdUInt8(), 0xAB);
  EXPECT_EQ(s.rd3B(), 5);
  EXPECT_EQ(s.rdBB(), 3);
  EXPECT_TRUE(s.isEof());
  EXPECT_EQ(kaResultOf([&] { s.rdBool(); }), eDwgObjectImproperlyRead);
}

// Bytes the caller keeps are read where they lie: no copy, no array, nothing past the bits given.
TEST(KaDwgStream, BytesAreReadInPlace)
{
  Bytes bytes{0x12, 0xAB, 0xBF, 0x77};
  Stream s;
  // Starts at the second byte with 13 bits, so 0x12 before and 0x77 after must not show up in a
  // value.
  s.openR(bytes.data() + 1, 13);
  // No array stands behind the stream in this mode, so there is none to return.
  EXPECT_EQ(s.buffer(), nullptr);
  EXPECT_EQ(s.length(), 13u);
  bytes[1] = 0xAC; // read now, not when opened
  EXPECT_EQ(s.rdUInt8(), 0xAC);
  EXPECT_EQ(s.rd3B(), 5);
  EXPECT_EQ(s.rdBB(), 3);
  EXPECT_EQ(kaResultOf([&] { s.rdBool(); }), eDwgObjectImproperlyRead);
  // Bits 5 to 12 of AC BF are 100 and 10111, together 0x97. This ends exactly on the last of the
  // 13 bits.
  s.seek(5, KaDb::kSeekFromStart);
  EXPECT_EQ(s.rdUInt8(), 0x97); // across the two bytes

  // Opened on an array again, the stream reads the array.
  KaBinaryData data = dataOf({0x5A});
  s.openR(&data);
  EXPECT_EQ(s.rdUInt8(), 0x5A);
  Stream none;
  // A null pointer counts as no data, whatever bit length comes with it.
  none.openR(static_cast<const KaUInt8*>(nullptr), 64);
  EXPECT_EQ(none.length(), 0u);
  EXPECT_EQ(kaResultOf([&] { none.rdBool(); }), eDwgObjectImproperlyRead);
}

TEST(KaDwgStream, DoublesFromDataAreCheckedAndClamped)
{
  KaBinaryData data;
  Stream out;
  out.openW(&data);
  const double inf = std::numeric_limits<double>::infinity();
  // Written twice because two readers treat it differently below: the checked one turns infinity
  // into 0.0, the unchecked one hands it over as it is.
  out.wrDouble(inf);
  out.wrDouble(inf);
  // The smallest denormal double; rdRawDouble with false must return it unchanged.
  out.wrRawDouble(5e-324);
  out.wrPoint3d(KaGePoint3d(1e200, -1e200, 2.5));
  out.wrPoint2d(KaGePoint2d(1e200, std::nan("")));
  out.wrScale3d(KaGeScale3d(1e200, 1, 1));
  out.close();

  Stream in;
  in.openR(&data);
  EXPECT_EQ(in.rdDouble(), 0.0);
  EXPECT_EQ(in.rdDoubleNoCheck(), inf);
  // The values carry no type marks, so the reads must follow the order of the writes.
  EXPECT_EQ(in.rdRawDouble(false), 5e-324);
  // Point coordinates are held to plus or minus 1e100, and a NaN coordinate becomes 0.0. Scale
  // factors are not held, so 1e200 passes through.
  EXPECT_EQ(in.rdPoint3d(), KaGePoint3d(1e100, -1e100, 2.5));
  EXPECT_EQ(in.rdPoint2d(), KaGePoint2d(1e100, 0.0));
  EXPECT_EQ(in.rdScale3d().sx, 1e200);
}

TEST(KaDwgStream, SeekStaysInsideTheWrittenBits)
{
  KaBinaryData data;
  Stream s;
  s.openW(&data);
  s.wrInt16(5);
  // BS 5 took 2 code bits and 8 value bits, so the end is at 10. One bit further, or one before
  // the start, is refused.
  s.seek(0, KaDb::kSeekFromEnd);
  EXPECT_EQ(s.tell(), 10u);
  EXPECT_EQ(kaResultOf([&] { s.seek(1, KaDb::kSeekFromEnd); }), eOutOfRange);
  EXPECT_EQ(kaResultOf([&] { s.seek(-1, KaDb::kSeekFromStart); }), eOutOfRange);
  // From 10 back to 2 lands just behind the code, on the plain byte 5.
  s.seek(-8, KaDb::kSeekFromCurrent);
  EXPECT_EQ(s.tell(), 2u);
  EXPECT_EQ(s.rdUInt8(), 5);
}

TEST(KaDwgStream, RewritingInsideWrittenData)
{
  // 0 00000000 11111111: a single byte rewritten at bit 1 keeps the bits after it, a run of bytes
  // clears the rest of its last byte.
  KaBinaryData data;
  Stream s;
  s.openW(&data);
  s.wrBool(false);
  s.wrUInt8(0x00);
  s.wrUInt8(0xFF);
  s.seek(1, KaDb::kSeekFromStart);
  // The 17 bits become 0 10101010 11111111, which is 55 7F 80: the ones after the new byte survive
  // and the length stays 17.
  s.wrUInt8(0xAA);
  EXPECT_EQ(s.length(), 17u);
  // The position is at bit 9 after the rewrite; closing there would cut off the third byte.
  s.seek(0, KaDb::kSeekFromEnd);
  s.close();
  EXPECT_EQ(bytesOf(data), (Bytes{0x55, 0x7F, 0x80}));

  s.openW(&data);
  s.wrBool(false);
  const KaUInt8 run = 0xAA;
  // Same place, same value, but as a run of bytes: the seven bits after it in byte 1 turn from
  // ones to zeros, hence 55 00. Closing at bit 9 then keeps two bytes.
  s.wrBytes(&run, 1);
  s.close();
  EXPECT_EQ(bytesOf(data), (Bytes{0x55, 0x00}));
}

TEST(KaDwgStream, RunsOfBytesOffAByteBoundaryMatchBitByBitWrites)
{
  // Every bit offset and run lengths around the eight-byte steps, over bytes already written (all ones):
  // the bits before the run are kept, those after it in its last byte cleared.
  KaUInt8 run[40];
  // The bytes vary in all their bits, so a slip in shift or order changes the result. The cast
  // keeps the low eight bits.
  for (unsigned i = 0; i < sizeof(run); ++i)
    run[i] = static_cast<KaUInt8>(i * 37 + 11);
  // Offset 0 is left out, as a run on a byte boundary shares no byte with bits before it.
  for (unsigned offset = 1; offset < 8; ++offset)
    for (unsigned n : {1u, 2u, 6u, 7u, 8u, 9u, 14u, 15u, 16u, 22u, 40u})
    {
      SCOPED_TRACE(std::to_string(offset) + " " + std::to_string(n));
      KaBinaryData data;
      Stream s;
      s.openW(&data);
      // One byte for the run's overhang and one beyond it, which has to stay 0xFF.
      for (unsigned i = 0; i < 8 * (n + 2); ++i)
        s.wrBool(true);
      s.seek(offset, KaDb::kSeekFromStart);
      s.wrBytes(run, n);
      s.seek(0, KaDb::kSeekFromEnd);
      s.close();
      Bytes expected(n + 2, 0xFF);
      // Runs from the offset to the end of the last byte touched, bit 8 * (n + 1). With offset 3
      // and n = 1, bits 3 to 10 take the run, bits 11 to 15 are cleared and byte 2 stays
      // untouched.
      for (unsigned bit = 0; bit < 8 * n + 8 - offset; ++bit)
      {
        const unsigned at = offset + bit;
        // Past the run there is nothing to copy, so those bits count as off. Testing bit < 8 * n
        // first also keeps the index inside the run.
        const bool on = bit < 8 * n && ((run[bit / 8] >> (7 - bit % 8)) & 1);
        if (!on)
          expected[at / 8] = static_cast<KaUInt8>(expected[at / 8] & ~(0x80u >> (at % 8)));
      }
      EXPECT_EQ(bytesOf(data), expected);
    }
}

// A coded value is written in one go; over written data it must leave the bits around it as its parts
// written one by one do (a single byte keeps what follows, a run of bytes clears the rest of its byte).
TEST(KaDwgStream, CodedValuesWrittenAtOnceMatchTheirParts)
{
  using Write = std::function<void(KaDwgStream&)>;
  // Holds its own copy of the bytes, as the lists passed in below are gone by the time the write
  // runs. As a run it clears the rest of its last byte.
  auto bytes = [](const Bytes& b) { return Write([b](KaDwgStream& s) { s.wrBytes(b.data(), static_cast<KaUInt32>(b.size())); }); };
  // The code, then single bytes, which keep the bits after them. Which of the two helpers a case
  // uses therefore states what the coded write must do to its surroundings.
  auto each = [](KaUInt8 code, const Bytes& b) {
    return Write([code, b](KaDwgStream& s) {
      s.wrBB(code);
      for (KaUInt8 v : b)
        s.wrUInt8(v);
    });
  };
  const double d = 2.5; // 0x4004000000000000
  const Bytes dBytes{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x40};
  struct Case
  {
    const char* name;
    Write write;
    Write parts;
  };
  // In the two shorter defaults the written value shares its upper bytes with 2.5:
  // 0x4004000012345678 differs in four bytes, code 1, and 0x4004ABCD12345678 in six, code 2 with
  // CD AB ahead of the low half. Forms ending in a whole double, and handles, are matched against
  // a run of bytes; the other forms against single bytes.
  const std::vector<Case> cases = {
      {"short 0", [](KaDwgStream& s) { s.wrInt16(0); }, each(2, {})},
      {"short 200", [](KaDwgStream& s) { s.wrInt16(200); }, each(1, {200})},
      {"short 256", [](KaDwgStream& s) { s.wrInt16(256); }, each(3, {})},
      {"short 0x1234", [](KaDwgStream& s) { s.wrInt16(0x1234); }, each(0, {0x34, 0x12})},
      {"short -2", [](KaDwgStream& s) { s.wrInt16(-2); }, each(0, {0xFE, 0xFF})},
      {"long 7", [](KaDwgStream& s) { s.wrInt32(7); }, each(1, {7})},
      {"long 0x12345678", [](KaDwgStream& s) { s.wrInt32(0x12345678); }, each(0, {0x78, 0x56, 0x34, 0x12})},
      {"raw short", [](KaDwgStream& s) { s.wrRawUInt16(0xA55A); },
       [](KaDwgStream& s) {
         s.wrUInt8(0x5A);
         s.wrUInt8(0xA5);
       }},
      {"raw long", [](KaDwgStream& s) { s.wrRawUInt32(0x89ABCDEF); },
       [](KaDwgStream& s) {
         for (KaUInt8 v : {0xEF, 0xCD, 0xAB, 0x89})
           s.wrUInt8(v);
       }},
      {"double", [d](KaDwgStream& s) { s.wrDouble(d); },
       [=](KaDwgStream& s) {
         // Code 0 announces all eight bytes; against a default, code 3 does so instead.
         s.wrBB(0);
         s.wrBytes(dBytes.data(), 8);
       }},
      {"raw double", [d](KaDwgStream& s) { s.wrRawDouble(d); }, bytes(dBytes)},
      {"default: low half", [](KaDwgStream& s) { s.wrDoubleWithDefault(fromBits(0x4004000012345678ull), 2.5); },
       each(1, {0x78, 0x56, 0x34, 0x12})},
      {"default: low six bytes", [](KaDwgStream& s) { s.wrDoubleWithDefault(fromBits(0x4004ABCD12345678ull), 2.5); },
       each(2, {0xCD, 0xAB, 0x78, 0x56, 0x34, 0x12})},
      {"default: whole", [=](KaDwgStream& s) { s.wrDoubleWithDefault(d, 1.5); },
       [=](KaDwgStream& s) {
         s.wrBB(3);
         s.wrBytes(dBytes.data(), 8);
       }},
      {"handle 0", [](KaDwgStream& s) { s.wrDbHandle(KaDbHandle(KaUInt64(0))); }, bytes({0x00})},
      {"handle of 3 bytes", [](KaDwgStream& s) { s.wrHandleParts(5, KaDbHandle(KaUInt64(0x1A2B3C))); },
       bytes({0x53, 0x1A, 0x2B, 0x3C})},
      {"handle of 6 bytes", [](KaDwgStream& s) { s.wrHandleParts(15, KaDbHandle(KaUInt64(0x0102030405A6))); },
       bytes({0xF6, 0x01, 0x02, 0x03, 0x04, 0x05, 0xA6})},
      {"handle of 7 bytes", [](KaDwgStream& s) { s.wrDbHandle(KaDbHandle(KaUInt64(0x01020304050607))); },
       bytes({0x07, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07})},
  };
  // Appended after lead bits; over ones the stream wrote (a rewrite); over ones the caller's array held before
  // the stream opened it (no room cleared ahead).
  enum Mode
  {
    kAppended,
    kOverWritten,
    kOverHeld
  };
  auto run = [](const Write& w, unsigned offset, Mode mode) {
    KaBinaryData data;
    Stream s;
    if (mode == kAppended)
      openAfterLead(s, data, offset, 0xB5);
    else
    {
      // Sixteen bytes of ones, the same amount the stream writes itself in kOverWritten, leave
      // room for the longest case at the highest offset: 7 + 72 bits of 128.
      if (mode == kOverHeld)
        for (unsigned i = 0; i < 16; ++i)
          data.append(0xFF);
      s.openW(&data);
      // The stream writes over a held array from its start: lead bits take it to the offset.
      for (unsigned i = 0; i < (mode == kOverWritten ? 8 * 16 : offset); ++i)
        s.wrBool(true);
      // Goes back from bit 128 in kOverWritten; in kOverHeld the lead bits have already brought
      // the stream here.
      s.seek(offset, KaDb::kSeekFromStart);
    }
    w(s);
    // Taken before the seek below, which moves the position away from the end of the value.
    const KaUInt64 end = s.tell();
    const KaUInt64 length = s.length();
    // Without this, close would cut the array right after the value and hide what happened to the
    // bits behind it.
    s.seek(0, KaDb::kSeekFromEnd);
    s.close();
    Bytes b = bytesOf(data);
    // Position and length join the bytes so that one comparison covers them all. They stay at 128
    // bits or below, so the cast to a byte loses nothing.
    b.push_back(static_cast<KaUInt8>(end));
    b.push_back(static_cast<KaUInt8>(length));
    return b;
  };
  for (const Case& c : cases)
    for (unsigned offset = 0; offset < 8; ++offset)
      for (Mode mode : {kAppended, kOverWritten, kOverHeld})
      {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(offset) + " mode " + std::to_string(mode));
        // Both sides start from the same offset and background, so a difference comes from writing
        // in one go.
        EXPECT_EQ(run(c.write, offset, mode), run(c.parts, offset, mode));
      }
}

TEST(KaDwgStream, CloseKeepsBytesUpToThePosition)
{
  KaBinaryData data;
  Stream s;
  s.openW(&data);
  // Room is made, but bytes are cleared only as the stream reaches them.
  EXPECT_EQ(data.length(), 0u);
  EXPECT_GE(data.physicalLength(), 4096u);
  // Negative means growth in percent of the current size, here doubling.
  EXPECT_EQ(data.growLength(), -100);
  s.wrInt16(300);
  s.wrBool(true);
  s.wrBool(true);
  // 18 + 1 + 1 = 20 bits are written by now. After going back and writing one bit the position is
  // 1, so close keeps a single byte of the three.
  s.seek(0, KaDb::kSeekFromStart);
  s.wrBool(true);
  s.close();
  EXPECT_EQ(data.length(), 1u);
  EXPECT_EQ(s.buffer(), nullptr);
  // Closing lets go of the array, and later writes are refused.
  EXPECT_EQ(kaResultOf([&] { s.wrBool(true); }), eNotOpenForWrite);

  // A caller's array is written over from its start and keeps its size until the data runs past it.
  KaBinaryData given = dataOf(Bytes(3, 0xFF));
  s.openW(&given);
  s.wrBool(false);
  s.wrUInt8(0);
  EXPECT_EQ(bytesOf(given), (Bytes{0x00, 0x7F, 0xFF}));
  // The 9 bits so far plus 34 for the long make 43, so the array has to grow from 3 to 6 bytes,
  // its last 5 bits being filler.
  s.wrInt32(-1);
  EXPECT_EQ(given.length(), 6u);
  s.close();
  EXPECT_EQ(given.length(), 6u);
}

TEST(KaDwgStream, LongTextIsRefusedBeforeAnythingIsWritten)
{
  KaBinaryData data;
  Stream s;
  s.openW(&data);
  // The count is a 16-bit BS, so 65535 is the largest. The check has to come before the count goes
  // out, or a stray count would stay in the data.
  EXPECT_EQ(kaResultOf([&] { s.wrString(KaString(L'x', 65536)); }), eStringTooLong);
  EXPECT_EQ(s.tell(), 0u);
  // The limit holds for the encoded bytes, not the characters: 40000 characters of two bytes each
  // are too many.
  EXPECT_EQ(kaResultOf([&] { s.wrString(KaString(L'\xE9', 40000)); }), eStringTooLong); // 80000 bytes in UTF-8
  // The largest count that fits. Its bits are those of -1 as a signed short, so reading has to
  // take the count as unsigned.
  s.wrString(KaString(L'x', 65535));
  s.seek(0, KaDb::kSeekFromStart);
  EXPECT_EQ(s.rdString().getLength(), 65535);

  R21Stream r;
  r.openW(&data);
  // Here the count is in 16-bit units, with the same upper limit.
  EXPECT_EQ(kaResultOf([&] { r.wrString(KaString(L'x', 65536)); }), eStringTooLong);
  EXPECT_EQ(r.tell(), 0u);
}

TEST(KaDwgStream, TextEndingInAZeroByteDropsIt)
{
  // BS 3, then 'A', 'B', 0.
  KaBinaryData data;
  Stream s;
  s.openW(&data);
  // The count includes the zero byte, yet the text that comes back has two characters.
  s.wrInt16(3);
  const char bytes[] = {'A', 'B', 0};
  s.wrBytes(bytes, 3);
  s.close();
  s.openR(&data);
  EXPECT_EQ(s.rdString(), L"AB");
}

TEST(KaDwgStream, EndBitsCopyTheRestOfAStream)
{
  KaBinaryData data;
  Stream s;
  s.openW(&data);
  s.wrBool(true);
  s.wrUInt8(0xAB);
  for (bool b : {true, false, true, true, true})
    s.wrBool(b);
  // Skips the first bit, leaving 14 - 1 = 13: 10101011 and 10111. The copy starts on a byte
  // boundary of its own, so it reads AB B8.
  s.seek(1, KaDb::kSeekFromStart);
  KaBitBinaryData rest;
  EXPECT_EQ(s.rdEndBits(rest), 13u);
  EXPECT_EQ(rest.bitSize(), 13u);
  EXPECT_EQ(bytesOf(rest), (Bytes{0xAB, 0xB8}));

  KaBinaryData copy;
  Stream t;
  t.openW(&copy);
  t.wrBool(false);
  // The 13 bits go in behind one zero bit: 0 1010101 and 1 10111, with two filler bits, are 55 DC.
  EXPECT_EQ(t.wrEndBits(rest), 13u);
  EXPECT_EQ(t.length(), 14u);
  t.close();
  EXPECT_EQ(bytesOf(copy), (Bytes{0x55, 0xDC}));
}

TEST(KaDwgStream, ReportsItselfAsAnInMemoryCopyFiler)
{
  Stream s;
  // Set to something other than the expected kMReleaseCurrent, so the check shows that dwgVersion
  // fills it in.
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  EXPECT_EQ(s.filerType(), KaDb::kCopyFiler);
  EXPECT_EQ(s.dwgVersion(&maint), KaDb::kDHL_2018);
  EXPECT_EQ(maint, KaDb::kMReleaseCurrent);
  EXPECT_EQ(s.database(), nullptr);
  EXPECT_EQ(kaResultOf([&] { s.filerStatus(); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { s.openW(nullptr); }), eNullObjectPointer);
}

// Adds nothing of its own; the tests below that work with class descriptors and result buffers run
// on KaCoreTest's set-up through it.
class KaDwgStreamClassTest : public KaCoreTest
{
};

TEST_F(KaDwgStreamClassTest, EndBitsThroughAnyFilerNeedABitStream)
{
  R21Stream s;
  // The later stream reports the class of the plain one, so code that goes by the descriptor
  // cannot tell the two apart. The class is not one to create objects from, as create gives null.
  EXPECT_EQ(s.isA(), KaDwgStream::desc());
  EXPECT_EQ(KaDwgStream::desc()->name(), KaString(L"KaDwgStream"));
  EXPECT_EQ(KaDwgStream::desc()->myParent(), KaDbDwgFiler::desc());
  EXPECT_TRUE(KaDwgStream::desc()->create().isNull());

  KaBinaryData data;
  s.openW(&data);
  // 110 and filler is C0. The seek back makes the reading start at these three bits and leaves the
  // position at their end, so writing them again appends and the length becomes 6.
  s.wr3B(6);
  s.seek(0, KaDb::kSeekFromStart);
  KaBitBinaryData bits;
  EXPECT_EQ(kaDwgReadEndBits(&s, bits), 3u);
  EXPECT_EQ(bytesOf(bits), Bytes{0xC0});
  EXPECT_EQ(kaDwgWriteEndBits(&s, bits), 3u);
  EXPECT_EQ(s.length(), 6u);

  KaMemoryDwgFiler other;
  // Another kind of filer has no bit position to copy from or to, so both helpers refuse it.
  EXPECT_EQ(kaResultOf([&] { kaDwgReadEndBits(&other, bits); }), eNotThatKindOfClass);
  EXPECT_EQ(kaResultOf([&] { kaDwgWriteEndBits(&other, bits); }), eNotThatKindOfClass);
}

TEST(KaDwgStream, AnyFilerAsABitStreamAsDynamicCastSaysIt)
{
  // Asked in turns of kinds, each answer stays that of its own filer.
  Stream plain;
  R21Stream derived;
  KaMemoryDwgFiler other;
  // The second round asks again after the other kinds and null have been seen, so an answer
  // remembered for the wrong filer would show.
  for (int round = 0; round < 2; ++round)
  {
    EXPECT_EQ(kaDwgStreamOf(&plain), &plain);
    EXPECT_EQ(kaDwgStreamOf(&derived), static_cast<KaDwgStream*>(&derived));
    EXPECT_EQ(kaDwgStreamOf(&other), nullptr);
    EXPECT_EQ(kaDwgStreamOf(&derived), static_cast<KaDwgStream*>(&derived));
    EXPECT_EQ(kaDwgStreamOf(nullptr), nullptr);
  }
}

TEST_F(KaDwgStreamClassTest, ResultBuffersTakeTheBitCodes)
{
  // BS 1000 (code 00, RS E8 03), then TV "A" (BS 01 00000001, the byte 41): 36 bits.
  KaBinaryData data;
  Stream s;
  s.openW(&data);
  writeResBuf(&s, KaResBuf::newRb(1000, KaString(L"A")));
  // Starts at bit 36 in the middle of a byte: the low half of 0x15 begins the code 01 01010000,
  // which ends at 36 + 10 = 46.
  writeResBuf(&s, KaResBuf::newRb(80)); // no value: the code alone, BS 01 01010000
  EXPECT_EQ(s.length(), 46u);
  s.close();
  EXPECT_EQ(bytesOf(data), (Bytes{0x3A, 0x00, 0xD0, 0x14, 0x15, 0x40}));
  s.openR(&data);
  KaResBufPtr pText = readResBuf(&s);
  EXPECT_EQ(pText->restype(), 1000);
  EXPECT_EQ(pText->getString(), L"A");
  // With no value to follow, reading stops right after the code, at the full 46 bits.
  EXPECT_EQ(readResBuf(&s)->restype(), 80);
  EXPECT_EQ(s.tell(), 46u);
}

TEST(KaDwgStream, GrowsByDoublingPastTheFirstPage)
{
  KaBinaryData data;
  Stream s;
  s.openW(&data);
  s.wrBool(true);
  for (int i = 0; i < 5000; ++i)
    s.wrUInt8(static_cast<KaUInt8>(i));
  // 40001 bits need 5001 bytes, more than the first 4096, and the room doubles to 8192.
  EXPECT_EQ(data.physicalLength(), 8192u);
  s.close();
  ASSERT_EQ(data.length(), 5001u);
  s.openR(&data);
  EXPECT_TRUE(s.rdBool());
  for (int i = 0; i < 5000; ++i)
    ASSERT_EQ(s.rdUInt8(), static_cast<KaUInt8>(i));
  // A plain array counts whole bytes: 5001 * 8 - 40001 leaves 7 filler bits behind the last value.
  EXPECT_EQ(s.length() - s.tell(), 7u);
}

// Each kind of write makes its own room when the array ends under it, at every bit offset and as the array
// grows: what reads back is what was written.
TEST(KaDwgStream, WritesMakeTheirRoomAtEveryBitOffset)
{
  struct Kind
  {
    const char* name;
    std::function<void(Stream&, int)> write;
    std::function<bool(Stream&, int)> readsBack;
  };
  // Cycles through the four BS forms: zero, one byte, 256 and a raw short. In the second, i is
  // odd, so i % 200 is not 0 and the one-byte form is really taken.
  const auto int16Of = [](int i) { return static_cast<KaInt16>(i % 4 == 0 ? 0 : i % 4 == 1 ? i % 200 : i % 4 == 2 ? 256 : 1000 + i); };
  // Mixes short forms with whole longs, so the values meet the end of the room at changing bit
  // positions.
  const auto int32Of = [](int i) { return i % 3 == 0 ? 0 : i % 3 == 1 ? i % 200 : 100000 + i; };
  const std::vector<Kind> kinds = {
      {"bool", [](Stream& s, int i) { s.wrBool(i % 3 == 0); }, [](Stream& s, int i) { return s.rdBool() == (i % 3 == 0); }},
      {"byte", [](Stream& s, int i) { s.wrUInt8(static_cast<KaUInt8>(i)); },
       [](Stream& s, int i) { return s.rdUInt8() == static_cast<KaUInt8>(i); }},
      {"int16", [&](Stream& s, int i) { s.wrInt16(int16Of(i)); }, [&](Stream& s, int i) { return s.rdInt16() == int16Of(i); }},
      {"int32", [&](Stream& s, int i) { s.wrInt32(int32Of(i)); }, [&](Stream& s, int i) { return s.rdInt32() == int32Of(i); }},
      {"raw16", [](Stream& s, int i) { s.wrRawUInt16(static_cast<KaUInt16>(i * 7)); },
       [](Stream& s, int i) { return s.rdRawUInt16() == static_cast<KaUInt16>(i * 7); }},
      {"raw32", [](Stream& s, int i) { s.wrRawUInt32(static_cast<KaUInt32>(i) * 2654435761u); },
       [](Stream& s, int i) { return s.rdRawUInt32() == static_cast<KaUInt32>(i) * 2654435761u; }},
  };
  for (const Kind& kind : kinds)
    for (int offset = 0; offset < 8; ++offset)
    {
      KaBinaryData data;
      Stream s;
      s.openW(&data);
      for (int k = 0; k < offset; ++k)
        s.wrBool(true);
      // At four bytes apiece the raw longs fill 12000 bytes, well past the first room of 4096, so
      // the array has to grow more than once.
      for (int i = 0; i < 3000; ++i)
        kind.write(s, i);
      // Noted before close, which ends the writing; the reader must arrive at the same bit.
      const KaUInt64 end = s.bitPosition();
      s.close();
      s.openR(&data);
      for (int k = 0; k < offset; ++k)
        ASSERT_TRUE(s.rdBool()) << kind.name << " offset " << offset;
      for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE(kind.readsBack(s, i)) << kind.name << " offset " << offset << " value " << i;
      EXPECT_EQ(s.tell(), end) << kind.name << " offset " << offset;
    }
}

// Whatever the bytes, every reader, also of several values, gives a value or fails with 83 without
// moving.
TEST(KaDwgStream, ArbitraryBytesNeverReadPastTheData)
{
  const std::function<void(KaDwgStream&)> readers[] = {
      [](KaDwgStream& s) { s.rdInt16(); },         [](KaDwgStream& s) { s.rdInt32(); },
      [](KaDwgStream& s) { s.rdInt64(); },         [](KaDwgStream& s) { s.rdDouble(); },
      [](KaDwgStream& s) { s.rdDbHandle(); },      [](KaDwgStream& s) { s.rdString(); },
      [](KaDwgStream& s) { s.rdHardPointerId(); }, [](KaDwgStream& s) { s.rdDoubleWithDefault(1.0); },
      [](KaDwgStream& s) { s.rdExtrusion(); },     [](KaDwgStream& s) { s.rdPoint2d(); },
      [](KaDwgStream& s) { s.rdPoint3d(); },       [](KaDwgStream& s) { s.rdScale3d(); },
      [](KaDwgStream& s) { s.rdThickness(); },     [](KaDwgStream& s) { s.rdPointWithDefault(KaGePoint3d()); },
      [](KaDwgStream& s) {
        KaGePoint3d p, q;
        s.rdPoint3PairWDef(p, q);
      },
  };
  // A fixed start makes a failing round repeatable. The products wrap around at 32 bits, which is
  // defined for unsigned numbers, and each byte is taken from the top eight bits.
  KaUInt32 seed = 12345;
  for (int round = 0; round < 300; ++round)
  {
    // Sizes go from 0 to 23 bytes, so empty data and data shorter than one coded value both occur.
    Bytes bytes(static_cast<std::size_t>(round % 24));
    for (KaUInt8& b : bytes)
    {
      seed = seed * 1103515245u + 12345u;
      b = static_cast<KaUInt8>(seed >> 24);
    }
    KaBinaryData data = dataOf(bytes);
    Stream s;
    s.openR(&data);
    for (int step = 0; step < 40 && !s.isEof(); ++step)
    {
      const KaUInt64 before = s.tell();
      // Adding the round shifts which reader goes first, so the readers meet the data in different
      // places.
      const KaResult result = kaResultOf([&] { readers[(round + step) % std::size(readers)](s); });
      ASSERT_TRUE(result == eOk || result == eDwgObjectImproperlyRead) << round;
      if (result != eOk)
      {
        // For readers of several values this means back to the start of the whole group: a point
        // that fails at its third coordinate gives the first two back as well.
        ASSERT_EQ(s.tell(), before);
        break;
      }
      ASSERT_LE(s.tell(), s.length());
    }
  }
}

// Values at every bit offset and every distance from the end of the bits read alike whether the bytes
// after the bits may be loaded or not; what lies past the bits never changes a value nor lets a read
// cross them.
TEST(KaDwgStream, ReadsNearTheEndAgreeWithOrWithoutBytesPastTheBits)
{
  for (unsigned lead = 0; lead < 8; ++lead)
  {
    SCOPED_TRACE(lead);
    KaBinaryData data;
    Stream out;
    // 0x55 sets the even bits, which is what readAll expects of the lead bits with i % 2 == 0.
    openAfterLead(out, data, lead, 0x55);
    out.wrRawUInt16(0xA1B2);
    out.wrRawUInt32(0xC3D4E5F6u);
    out.wrRawDouble(-1234.5);
    out.wrInt16(300);
    out.wrInt32(-7);
    out.wrDouble(2.75);
    out.wrDbHandle(KaDbHandle(0x123456789Aull));
    out.wrDbHandle(KaDbHandle(0xF123456789ABCDEFull));
    out.wrBB(2);
    out.wr3B(5);
    out.wrUInt8(0x9C);
    // The exact end of the values, taken before close adds filler bits.
    const KaUInt64 nBits = out.length();
    out.close();
    Bytes bytes = bytesOf(data);
    // The ones make a difference visible: a value that let in bits from beyond the end would come
    // out changed.
    bytes.resize(bytes.size() + 16, 0xFF); // what follows the bits in the caller's bytes
    auto readAll = [&](KaDwgStream& s) {
      for (unsigned i = 0; i < lead; ++i)
        EXPECT_EQ(s.rdBool(), i % 2 == 0);
      EXPECT_EQ(s.rdRawUInt16(), 0xA1B2);
      EXPECT_EQ(s.rdRawUInt32(), 0xC3D4E5F6u);
      EXPECT_EQ(s.rdRawDouble(), -1234.5);
      EXPECT_EQ(s.rdInt16(), 300);
      EXPECT_EQ(s.rdInt32(), -7);
      EXPECT_EQ(s.rdDouble(), 2.75);
      EXPECT_EQ(static_cast<KaUInt64>(s.rdDbHandle()), 0x123456789Aull);
      EXPECT_EQ(static_cast<KaUInt64>(s.rdDbHandle()), 0xF123456789ABCDEFull);
      EXPECT_EQ(s.rdBB(), 2);
      EXPECT_EQ(s.rd3B(), 5);
      EXPECT_EQ(s.rdUInt8(), 0x9C);
      EXPECT_EQ(s.tell(), nBits);
      // Ones or filler still lie behind this bit in memory, but the stream has to stop at nBits.
      EXPECT_EQ(kaResultOf([&] { s.rdBool(); }), eDwgObjectImproperlyRead);
      EXPECT_EQ(s.tell(), nBits);
    };
    Stream exact;
    exact.openR(bytes.data(), nBits);
    readAll(exact);
    Stream loading;
    loading.openR(bytes.data(), nBits);
    // Counted in bytes, while the length given to openR is in bits. It tells the stream how much
    // memory it may load from and must not move the end of the bits.
    loading.setLoadable(bytes.size());
    readAll(loading);
    // A limit inside the bytes: the reads past it fail unmoved, with or without loads past it.
    Stream limited;
    limited.openR(bytes.data(), KaUInt64(bytes.size()) * 8);
    limited.setLoadable(bytes.size());
    limited.limitR(nBits - 3);
    // 11 bits before the old end and 8 before the new one, so one byte fits exactly and the next
    // has nothing left.
    limited.seek(static_cast<KaInt64>(nBits - 11), KaDb::kSeekFromStart);
    EXPECT_EQ(kaResultOf([&] { limited.rdUInt8(); }), eOk);
    EXPECT_EQ(kaResultOf([&] { limited.rdUInt8(); }), eDwgObjectImproperlyRead);
    EXPECT_EQ(limited.tell(), nBits - 3);
  }
}

// A handle of every byte count at every bit offset reads the same from plenty of loadable bytes; one cut
// short by the bit length, or with a count above 8, fails with the position where it was.
TEST(KaDwgStream, HandlesWithBytesToLoadReadAsWrittenAndFailUnmoved)
{
  // One value for each byte count from 0 to 8.
  const KaUInt64 values[] = {0, 0x7F, 0x1F4, 0xABCDEF, 0x12345678, 0x123456789Aull, 0x123456789ABCull,
                             0x0123456789ABCDull, 0xF123456789ABCDEFull};
  for (unsigned lead = 0; lead < 8; ++lead)
  {
    SCOPED_TRACE(lead);
    KaBinaryData data;
    Stream out;
    openAfterLead(out, data, lead, 0xFF);
    // The remainder by 13 gives varied codes that fit the header's four bits.
    for (const KaUInt64 value : values)
      out.wrHandleParts(static_cast<KaUInt8>(value % 13), KaDbHandle(value));
    const KaUInt64 nBits = out.length();
    out.wrUInt8(0x09); // a count above 8
    out.close();
    Bytes bytes = bytesOf(data);
    bytes.resize(bytes.size() + 32, 0xA5);
    Stream s;
    // The length takes in the filler, so enough bytes follow the header 0x09 for a count of nine.
    // The failure at nBits thus comes from the count and not from the end of the data.
    s.openR(bytes.data(), KaUInt64(bytes.size()) * 8);
    s.seek(lead, KaDb::kSeekFromStart);
    for (const KaUInt64 value : values)
    {
      KaUInt8 header = 0xFF;
      EXPECT_EQ(static_cast<KaUInt64>(s.rdHandleParts(header)), value);
      EXPECT_EQ(header >> 4, value % 13);
    }
    EXPECT_EQ(s.tell(), nBits);
    EXPECT_EQ(kaResultOf([&] { s.rdDbHandle(); }), eDwgObjectImproperlyRead);
    EXPECT_EQ(s.tell(), nBits);
    // The last handle cut by one bit.
    Stream cut;
    cut.openR(bytes.data(), KaUInt64(bytes.size()) * 8);
    cut.setLoadable(bytes.size());
    cut.limitR(nBits - 1);
    // The last value fills eight bytes, so its handle is 8 + 64 = 72 bits long.
    const KaUInt64 lastStart = nBits - 72;
    cut.seek(static_cast<KaInt64>(lastStart), KaDb::kSeekFromStart);
    EXPECT_EQ(kaResultOf([&] { cut.rdDbHandle(); }), eDwgObjectImproperlyRead);
    EXPECT_EQ(cut.tell(), lastStart);
  }
}

// Text of the later versions longer than one run of units, at every bit offset, reads back unit for unit.
TEST(KaDwgStream, LaterTextOfManyUnitsReadsBackAtEveryOffset)
{
  std::wstring text;
  // The largest product, 299 * 211 = 63089, is below 0xFFD0, so the units rise steadily, fit 16
  // bits and differ from one another. They include lone surrogates such as 0xD812 at i = 262,
  // which must come back as they are.
  for (unsigned i = 0; i < 300; ++i)
    text.push_back(static_cast<wchar_t>(0x20 + i * 211 % 0xFFD0));
  for (unsigned lead = 0; lead < 8; ++lead)
  {
    SCOPED_TRACE(lead);
    KaBinaryData data;
    R21Stream out;
    openAfterLead(out, data, lead, 0xFF);
    out.wrString(KaString(text));
    out.wrUInt8(0x5A);
    out.close();
    R21Stream in;
    in.openR(&data);
    in.seek(lead, KaDb::kSeekFromStart);
    EXPECT_EQ(in.rdString().str(), text);
    // Shows that the text ended at the right bit; one unit too many or too few would shift this
    // byte.
    EXPECT_EQ(in.rdUInt8(), 0x5A);
  }
}

// Coded values of every form at every bit offset read the same with many loadable bytes after them as
// at the very end of the bits; the first bit short fails unmoved either way.
TEST(KaDwgStream, CodedValuesReadAlikeFarFromAndAtTheEnd)
{
  // The lists reach each form of the codes, with the limits of the one-byte form (255) and the
  // values just past it.
  const KaInt16 shorts[] = {0, 1, 255, 256, 257, -2};
  const KaInt32 longs[] = {0, 9, 255, 256, -70000};
  const double doubles[] = {0.0, 1.0, -2.5, 6.02e23};
  const double base = 1234.5678;
  KaUInt64 baseBits;
  std::memcpy(&baseBits, &base, sizeof(base));
  // One value for each DD code from 0 to 3: equal to the base, changed in the low four bytes,
  // changed in bytes four and five too, and different at the top.
  const double withDefault[] = {base, fromBits(baseBits ^ 0x5A5A5A5Au), fromBits(baseBits ^ 0x0000123400000001ull), -7.25};
  for (unsigned lead = 0; lead < 8; ++lead)
  {
    SCOPED_TRACE(lead);
    KaBinaryData data;
    Stream out;
    openAfterLead(out, data, lead, 0x00);
    for (const KaInt16 v : shorts)
      out.wrInt16(v);
    for (const KaInt32 v : longs)
      out.wrInt32(v);
    for (const double v : doubles)
      out.wrDouble(v);
    for (const double v : withDefault)
      out.wrDoubleWithDefault(v, base);
    const KaUInt64 nBits = out.length();
    out.close();
    Bytes bytes = bytesOf(data);
    bytes.resize(bytes.size() + 32, 0xC3);
    for (const bool far : {true, false})
    {
      SCOPED_TRACE(far);
      Stream s;
      // The bit length is the same in both rounds; only the memory the stream may load from
      // differs.
      s.openR(bytes.data(), nBits);
      if (far)
        s.setLoadable(bytes.size());
      s.seek(lead, KaDb::kSeekFromStart);
      for (const KaInt16 v : shorts)
        EXPECT_EQ(s.rdInt16(), v);
      for (const KaInt32 v : longs)
        EXPECT_EQ(s.rdInt32(), v);
      for (const double v : doubles)
        EXPECT_EQ(s.rdDouble(), v);
      for (const double v : withDefault)
        EXPECT_EQ(s.rdDoubleWithDefault(base), v);
      EXPECT_EQ(s.tell(), nBits);
      // The last value again with its final bit cut off.
      Stream cut;
      cut.openR(bytes.data(), KaUInt64(bytes.size()) * 8);
      if (far)
        cut.setLoadable(bytes.size());
      cut.limitR(nBits - 1);
      // The last value went out as DD code 3, 2 + 64 = 66 bits, so it starts here and now lacks
      // its final bit.
      cut.seek(static_cast<KaInt64>(nBits - 66), KaDb::kSeekFromStart);
      EXPECT_EQ(kaResultOf([&] { cut.rdDoubleWithDefault(0.0); }), eDwgObjectImproperlyRead);
      EXPECT_EQ(cut.tell(), nBits - 66);
      cut.seek(static_cast<KaInt64>(nBits - 66), KaDb::kSeekFromStart);
      // Read as a BD, the same place begins with code 3, which BD does not have; it too must leave
      // the position alone.
      EXPECT_EQ(kaResultOf([&] { cut.rdDouble(); }), eDwgObjectImproperlyRead);
      EXPECT_EQ(cut.tell(), nBits - 66);
    }
  }
}
