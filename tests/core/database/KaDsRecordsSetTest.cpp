/*
 * Checks a set of records found by an index and a handle together. A record enters either as a
 * stream kept in memory or as a place, meaning block, offset and length, in a data block that has
 * to be added first. Both kinds come out of extractDsAcisData as a stream, which bytesOf turns
 * back into text.
 */
#include "KaDsRecordsSet.h"
#include "KaMemoryStreamImpl.h"
#include "KaResultOf.h"
#include "KaRxObjectImpl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
KaSmartPtr<KaStreamBuf> streamOf(const std::string& bytes)
{
  KaSmartPtr<KaStreamBuf> p = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(64);
  p->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  return p;
}

std::string bytesOf(const KaSmartPtr<KaStreamBuf>& p)
{
  // Reading starts at the current position, so a stream handed out without being rewound would
  // give an empty string and not "png".
  std::string s(static_cast<std::size_t>(p->length() - p->tell()), '\0');
  p->getBytes(s.data(), static_cast<KaUInt32>(s.size()));
  return s;
}
} // namespace

// A record put in memory is handed out once, rewound; one in a block is read each time and stays.
TEST(KaDsRecordsSet, InMemoryRecordsAreTakenOutAndBlockRecordsStay)
{
  KaDs::RecordsSet set;
  EXPECT_TRUE(set.isEmpty());
  EXPECT_TRUE(set.extractDsAcisData(0, KaDbHandle(0x1A)).isNull());

  set.addDsRecord(0, KaDbHandle(0x1A), streamOf("png").get());
  const std::size_t block = set.addDataBlock({'x', 'a', 'c', 'i', 's', 'y'});
  // Offset 1 and length 4 cut "acis" out of "xacisy". The handle is the same as for the stream
  // above, so only the index tells the two records apart.
  set.addFileRecord(1, KaDbHandle(0x1A), {block, 1, 4});
  EXPECT_TRUE(set.hasDsRecords(0, KaDbHandle(0x1A)));
  EXPECT_TRUE(set.hasDsRecords(1, KaDbHandle(0x1A)));
  EXPECT_FALSE(set.hasDsRecords(0, KaDbHandle(0x1B)));

  EXPECT_EQ(bytesOf(set.extractDsAcisData(0, KaDbHandle(0x1A))), "png");
  EXPECT_FALSE(set.hasDsRecords(0, KaDbHandle(0x1A)));
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(bytesOf(set.extractDsAcisData(1, KaDbHandle(0x1A))), "acis");
  EXPECT_TRUE(set.hasDsRecords(1, KaDbHandle(0x1A)));

  set.clear();
  EXPECT_TRUE(set.isEmpty());
  EXPECT_FALSE(set.hasDsRecords(1, KaDbHandle(0x1A)));
}

// Places come from a file: one outside its block, or a block that is not there, is refused.
TEST(KaDsRecordsSet, PlacesOutsideTheirBlockAreRefused)
{
  KaDs::RecordsSet set;
  const std::size_t block = set.addDataBlock({1, 2, 3, 4});
  // In a block of 4 bytes, 2 + 3 ends one byte too far, and offset 5 is outside even with length
  // 0. In the last case 1 plus the largest 64-bit value wraps to 0, so a check on the plain sum
  // would let it through.
  const KaDs::RecordsSet::Location bad[] = {{block, 2, 3}, {block, 5, 0}, {block + 1, 0, 1}, {block, 1, ~KaUInt64(0)}};
  for (const auto& at : bad)
    EXPECT_EQ(kaResultOf([&] { set.addFileRecord(1, KaDbHandle(7), at); }), eInvalidInput) << at.offset;
  EXPECT_FALSE(set.hasDsRecords(1, KaDbHandle(7)));
  // Offset 4 with length 0 ends exactly at the end of the block, so it is accepted and gives an
  // empty stream.
  set.addFileRecord(1, KaDbHandle(7), {block, 4, 0});
  EXPECT_EQ(bytesOf(set.extractDsAcisData(1, KaDbHandle(7))), "");
  EXPECT_EQ(kaResultOf([&] { set.addDsRecord(0, KaDbHandle(7), nullptr); }), eNullObjectPointer);
}
