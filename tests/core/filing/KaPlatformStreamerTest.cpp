/*
 * Checks the static helpers that move numbers through a stream and 16-bit text through byte
 * arrays. The stream test writes a run of fields, rewinds and reads them in the same order, as
 * nothing in the stream marks where a field starts. The text test follows the caller's pointer,
 * which a successful call advances and a failed one leaves in place.
 */
#include "KaMemoryStreamImpl.h"
#include "KaPlatformStreamer.h"
#include "KaResultOf.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace
{
using Stream = KaMemoryStreamImpl<KaStreamBuf>;
using P = KaPlatformStreamer;
} // namespace

TEST(KaPlatformStreamer, FieldsAreLittleEndianAndDoublesChecked)
{
  KaSmartPtr<Stream> s = KaRxObjectImpl<Stream>::createObject(16u);
  P::wrInt16(s.get(), -2);
  P::wrInt32(s.get(), 0x01020304);
  P::wrInt64(s.get(), -3);
  const double three[3] = {1.5, std::numeric_limits<double>::quiet_NaN(), -7.0};
  P::wr3Doubles(s.get(), three);
  P::wrDouble(s.get(), 2.0);
  // The NaN takes its full 8 bytes; it turns into 0.0 on reading, and its neighbours keep their
  // values.
  EXPECT_EQ(s->length(), 2u + 4 + 8 + 24 + 8);

  s->rewind();
  // The bits of -2 read as unsigned: 65536 - 2 = 0xFFFE.
  EXPECT_EQ(P::rdUInt16(s.get()), 0xFFFE);
  const KaUInt8 expected[4] = {0x04, 0x03, 0x02, 0x01};
  KaUInt8 bytes[4];
  s->getBytes(bytes, 4);
  EXPECT_EQ(std::vector<KaUInt8>(bytes, bytes + 4), std::vector<KaUInt8>(expected, expected + 4));
  EXPECT_EQ(P::rdInt64(s.get()), -3);
  double back[3];
  P::rd3Doubles(s.get(), back);
  EXPECT_EQ(back[0], 1.5);
  EXPECT_EQ(back[1], 0.0);
  EXPECT_EQ(back[2], -7.0);
  EXPECT_EQ(P::rdDouble(s.get()), 2.0);
  EXPECT_EQ(kaResultOf([&] { P::rdInt16(s.get()); }), eEndOfFile);
}

TEST(KaPlatformStreamer, SixteenBitTextInByteArrays)
{
  const KaUInt8 units[] = {0x41, 0x00, 0x42, 0x00, 0x00, 0x00, 0x43, 0x00};
  const KaUInt8* p = units;
  // A count of -1 reads up to the zero unit and steps over it: two letters and the terminator make
  // 6 bytes. A count of 1 takes just one unit and needs no terminator.
  EXPECT_EQ(P::getUnicodeStrFromBuffer(p, units + sizeof(units), -1), L"AB");
  EXPECT_EQ(p - units, 6);
  EXPECT_EQ(P::getUnicodeStrFromBuffer(p, units + sizeof(units), 1), L"C");
  EXPECT_EQ(p, units + sizeof(units));

  // Nothing is read past the end of the array.
  p = units + 6;
  EXPECT_EQ(kaResultOf([&] { P::getUnicodeStrFromBuffer(p, units + sizeof(units), -1); }), eEndOfFile);
  EXPECT_EQ(kaResultOf([&] { P::getUnicodeStrFromBuffer(p, units + sizeof(units), 2); }), eEndOfFile);
  EXPECT_EQ(kaResultOf([&] { P::getUnicodeStrFromBuffer(p, units + sizeof(units), -2); }), eInvalidInput);
  EXPECT_EQ(p, units + 6);

  KaUInt8 out[6] = {};
  KaUInt8* q = out;
  // Each character becomes one unit: 0x1F600 keeps its low 16 bits, F600. The result counts units,
  // and no terminator is written, so q moves by 4.
  EXPECT_EQ(P::putUnicodeStrToBuffer(q, out + sizeof(out), KaString(L"A\x1F600")), 2);
  EXPECT_EQ(q - out, 4);
  EXPECT_EQ(out[2], 0x00);
  EXPECT_EQ(out[3], 0xF6);
  // Two bytes are left and "xy" needs four.
  EXPECT_EQ(kaResultOf([&] { P::putUnicodeStrToBuffer(q, out + sizeof(out), KaString(L"xy")); }), eBufferTooSmall);
  EXPECT_EQ(q - out, 4);
}
