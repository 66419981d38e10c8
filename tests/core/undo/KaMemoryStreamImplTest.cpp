/*
 * Checks an in-memory stream that stores its bytes in fixed-size pages, by comparing its length,
 * position, page count and content after writes, seeks and truncations. Each test makes its own
 * stream through newStream, so no state passes from one test to the next. Where content is needed,
 * writePattern fills the stream from position 0 and leaves the position at the end, so a test has
 * to seek before it reads back, overwrites or cuts. Refused operations are compared as result
 * codes through kaResultOf.
 */
#include "KaMemoryStreamImpl.h"
#include "KaResultOf.h"
#include "KaRxObjectImpl.h"
#include "KaStreamBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using Stream = KaMemoryStreamImpl<KaStreamBuf>;
// Handed to createObject as the page size. Tests state positions relative to it, so that they fall
// on, just before or just after a page boundary.
constexpr KaUInt32 kPage = 8192;

KaSmartPtr<Stream> newStream()
{
  return KaRxObjectImpl<Stream>::createObject(kPage);
}

// Byte i of the test pattern; not periodic with the page size.
KaUInt8 patternByte(KaUInt64 i)
{
  // The i / 251 term tells pages apart: 7 * 8192 is a multiple of 256, so without it byte 8192
  // would equal byte 0 and a read from the wrong page would pass. With it, byte 0 is 0 and byte
  // 8192 is 32.
  return static_cast<KaUInt8>((i * 7 + i / 251) & 0xFF);
}

// Writes at the current position but counts the pattern from 0, so byte p of the stream equals
// patternByte(p) only when the write starts at position 0.
void writePattern(Stream& s, KaUInt64 n)
{
  std::vector<KaUInt8> bytes(n);
  for (KaUInt64 i = 0; i < n; ++i)
    bytes[i] = patternByte(i);
  s.putBytes(bytes.data(), static_cast<KaUInt32>(n));
}
} // namespace

TEST(KaMemoryStreamImpl, FullPageThenOneByteAddsSecondPage)
{
  KaSmartPtr<Stream> s = newStream();
  EXPECT_EQ(s->pageCount(), 0u);
  writePattern(*s, kPage);
  // Filling a page exactly must not add the next one in advance; the single byte below does that.
  EXPECT_EQ(s->pageCount(), 1u);
  EXPECT_EQ(s->tell(), kPage);
  EXPECT_EQ(s->length(), kPage);
  EXPECT_TRUE(s->isEof());
  s->putByte(0xAB);
  EXPECT_EQ(s->pageCount(), 2u);
  EXPECT_EQ(s->length(), kPage + 1);
  s->seek(kPage, KaDb::kSeekFromStart);
  EXPECT_EQ(s->getByte(), 0xAB);
}

TEST(KaMemoryStreamImpl, SeekToFullLastPageEndThenWriteAddsPage)
{
  KaSmartPtr<Stream> s = newStream();
  writePattern(*s, 2 * kPage);
  s->rewind();
  // Position 16384 is the end of the second page and also the place where a third would begin, so
  // the write has to add that page first.
  EXPECT_EQ(s->seek(0, KaDb::kSeekFromEnd), 2 * kPage);
  s->putByte(1);
  EXPECT_EQ(s->pageCount(), 3u);
  EXPECT_EQ(s->length(), 2 * kPage + 1);
}

TEST(KaMemoryStreamImpl, RewindAndTruncateKeepFirstPage)
{
  KaSmartPtr<Stream> s = newStream();
  writePattern(*s, 3 * kPage + 5);
  // 24581 bytes: three full pages and five bytes on a fourth.
  ASSERT_EQ(s->pageCount(), 4u);
  s->rewind();
  s->truncate();
  EXPECT_EQ(s->pageCount(), 1u);
  EXPECT_EQ(s->length(), 0u);
  EXPECT_EQ(s->tell(), 0u);
  // The kept page is reused: a full page of writes needs no second one.
  writePattern(*s, kPage);
  EXPECT_EQ(s->pageCount(), 1u);
}

TEST(KaMemoryStreamImpl, TruncateCutsAtPositionAndFreesLaterPages)
{
  KaSmartPtr<Stream> s = newStream();
  writePattern(*s, 3 * kPage);
  s->seek(kPage + 10, KaDb::kSeekFromStart);
  s->truncate();
  EXPECT_EQ(s->length(), kPage + 10);
  // Position 8202 lies ten bytes into the second page, so that page stays and the third goes.
  EXPECT_EQ(s->pageCount(), 2u);
  // Position 8202, the new length, would still be a valid target; 8203 is one past it.
  EXPECT_EQ(kaResultOf([&] { s->seek(kPage + 11, KaDb::kSeekFromStart); }), eEndOfFile);
}

TEST(KaMemoryStreamImpl, TruncateOfStreamWithoutPagesDoesNothing)
{
  KaSmartPtr<Stream> s = newStream();
  s->truncate();
  EXPECT_EQ(s->length(), 0u);
  EXPECT_EQ(s->pageCount(), 0u);
}

TEST(KaMemoryStreamImpl, SeekTargets)
{
  const KaUInt64 length = 2 * kPage + 100;
  struct Case
  {
    KaUInt64 from;
    KaInt64 offset;
    KaDb::FilerSeekType type;
    KaResult result;
    KaUInt64 position; // where the stream stands afterwards
  };
  // With a length of 16484, position 3 and offset -4 give -1, and offset 1 from the end gives
  // 16485; both are refused. A refused seek leaves the position at the from value.
  const Case cases[] = {
      {5, 0, KaDb::kSeekFromStart, eOk, 0},
      {5, static_cast<KaInt64>(length), KaDb::kSeekFromStart, eOk, length},
      {5, static_cast<KaInt64>(length) + 1, KaDb::kSeekFromStart, eEndOfFile, 5},
      {kPage, -1, KaDb::kSeekFromCurrent, eOk, kPage - 1},
      {kPage, 1, KaDb::kSeekFromCurrent, eOk, kPage + 1},
      {3, -4, KaDb::kSeekFromCurrent, eEndOfFile, 3},
      {3, 0, KaDb::kSeekFromEnd, eOk, length},
      {3, -static_cast<KaInt64>(kPage), KaDb::kSeekFromEnd, eOk, length - kPage},
      {3, 1, KaDb::kSeekFromEnd, eEndOfFile, 3},
      {3, 0, static_cast<KaDb::FilerSeekType>(3), eInvalidInput, 3},
  };
  for (const Case& c : cases)
  {
    KaSmartPtr<Stream> s = newStream();
    writePattern(*s, length);
    s->seek(static_cast<KaInt64>(c.from), KaDb::kSeekFromStart);
    EXPECT_EQ(kaResultOf([&] { s->seek(c.offset, c.type); }), c.result) << c.from << " " << c.offset << " " << c.type;
    EXPECT_EQ(s->tell(), c.position) << c.from << " " << c.offset << " " << c.type;
  }
}

TEST(KaMemoryStreamImpl, ReadsTheRightBytesAfterEverySeek)
{
  // Jumps that make the page search start from the first, the current and the last page.
  const KaUInt64 length = 5 * kPage + 17;
  // The order matters, because each read leaves the position at target + n, from where the next
  // seek starts.
  const KaUInt64 targets[] = {0,         kPage - 1,     kPage,     4 * kPage + 3, 2 * kPage + 1, 1,
                              5 * kPage, 3 * kPage - 2, kPage + 1, 5 * kPage + 16, 7};
  KaSmartPtr<Stream> s = newStream();
  writePattern(*s, length);
  for (KaUInt64 target : targets)
  {
    s->seek(static_cast<KaInt64>(target), KaDb::kSeekFromStart);
    // Up to 8195 bytes, more than a page, so that reads cross boundaries: from 8191 the read ends
    // at 16385 and touches three pages. Near the end it is cut to what is left, one byte for the
    // target 5 * kPage + 16.
    const KaUInt32 n = static_cast<KaUInt32>(std::min<KaUInt64>(length - target, kPage + 3));
    std::vector<KaUInt8> bytes(n);
    s->getBytes(bytes.data(), n);
    for (KaUInt32 i = 0; i < n; ++i)
      ASSERT_EQ(bytes[i], patternByte(target + i)) << "target " << target << " byte " << i;
    EXPECT_EQ(s->tell(), target + n);
  }
}

TEST(KaMemoryStreamImpl, ReadPastEndFailsBeforeCopying)
{
  KaSmartPtr<Stream> s = newStream();
  writePattern(*s, 20);
  // Nine bytes remain from here, one fewer than the read asks for. The buffer must stay zero, so
  // not even those nine may be copied.
  s->seek(11, KaDb::kSeekFromStart);
  KaUInt8 buffer[10] = {};
  EXPECT_EQ(kaResultOf([&] { s->getBytes(buffer, 10); }), eEndOfFile);
  EXPECT_EQ(s->tell(), 11u);
  for (KaUInt8 b : buffer)
    EXPECT_EQ(b, 0);
  s->seek(0, KaDb::kSeekFromEnd);
  EXPECT_EQ(kaResultOf([&] { s->getByte(); }), eEndOfFile);
}

TEST(KaMemoryStreamImpl, OverwriteInPlaceKeepsLength)
{
  KaSmartPtr<Stream> s = newStream();
  writePattern(*s, 2 * kPage + 10);
  // The four bytes straddle a boundary: 8190 and 8191 are on the first page, 8192 and 8193 on the
  // second.
  s->seek(kPage - 2, KaDb::kSeekFromStart);
  const KaUInt8 four[4] = {1, 2, 3, 4};
  s->putBytes(four, 4);
  EXPECT_EQ(s->length(), 2 * kPage + 10);
  EXPECT_EQ(s->pageCount(), 3u);
  // Reads one byte more on both sides, 8189 to 8194, to show that the neighbours kept their
  // pattern.
  s->seek(kPage - 3, KaDb::kSeekFromStart);
  KaUInt8 back[6] = {};
  s->getBytes(back, 6);
  const KaUInt8 expected[6] = {patternByte(kPage - 3), 1, 2, 3, 4, patternByte(kPage + 2)};
  EXPECT_TRUE(std::equal(back, back + 6, expected));
}

TEST(KaMemoryStreamImpl, ZeroCountsDoNothing)
{
  KaSmartPtr<Stream> s = newStream();
  // A null pointer is accepted when the count is zero, and no page is made for it.
  s->putBytes(nullptr, 0);
  s->getBytes(nullptr, 0);
  EXPECT_EQ(s->length(), 0u);
  EXPECT_EQ(s->pageCount(), 0u);
}
