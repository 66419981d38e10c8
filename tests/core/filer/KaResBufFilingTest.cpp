/*
 * Writes result buffers to an in-memory DWG filer and reads them back, checking both the value and
 * the sequence of filer calls. A buffer is filed as a 16-bit group code followed by a value whose
 * form depends on that code. Reading therefore has to take the code first and derive the rest from
 * it. The later tests use codes, references and byte counts that cannot be filed or read, and
 * expect an error.
 */
#include "KaCmColor.h"
#include "KaDxfCode.h"
#include "KaFilingTestCore.h"
#include "KaMemoryDwgFiler.h"
#include "KaResBufFiling.h"
#include "KaResultOf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class BinaryResBuf : public KaFilingTestCore
{
protected:
  // Writes and reads through one filer with no rewind between, as its first read starts at the
  // beginning of the data. A null pDb will do for values that hold no live reference.
  KaResBufPtr roundTrip(const KaResBuf* pRb, KaDbDatabase* pDb)
  {
    KaMemoryDwgFiler filer;
    filer.setDatabase(pDb);
    writeResBuf(&filer, pRb);
    KaResBufPtr pBack = readResBuf(&filer);
    // Every byte written must be consumed; a reader stopping short would leave the next item in a
    // stream misaligned.
    EXPECT_EQ(filer.tell(), filer.bytes().size()) << pRb->restype();
    return pBack;
  }
};
} // namespace

TEST_F(BinaryResBuf, EachValueTypeInItsOwnForm)
{
  const KaDbObjectId id = idOf(0x2B);
  KaBinaryData bytes;
  bytes.append(9);
  const struct
  {
    KaResBufPtr pRb;
    // Expected filer calls in order, the first being the group code: 1070 logs wrInt16 twice, once
    // for the code and once for the value, while -3 logs it once because it has no value.
    std::vector<std::string> writers;
  } cases[] = {
      {KaResBuf::newRb(1000, L"text"), {"wrInt16", "wrString"}},
      {KaResBuf::newRb(1003, L"0"), {"wrInt16", "wrString"}},
      {KaResBuf::newRb(290, true), {"wrInt16", "wrBool"}},
      {KaResBuf::newRb(280, KaInt8(-2)), {"wrInt16", "wrInt8"}},
      {KaResBuf::newRb(1070, KaInt16(-300)), {"wrInt16", "wrInt16"}},
      {KaResBuf::newRb(1071, KaInt32(-70000)), {"wrInt16", "wrInt32"}},
      {KaResBuf::newRb(160, KaInt64(1) << 40), {"wrInt16", "wrInt64"}},
      {KaResBuf::newRb(1040, 2.5), {"wrInt16", "wrDouble"}},
      {KaResBuf::newRb(50, 0.5), {"wrInt16", "wrDouble"}},
      {KaResBuf::newRb(1010, KaGePoint3d(1, 2, 3)), {"wrInt16", "wrPoint3d"}},
      {KaResBuf::newRb(1005, id), {"wrInt16", "wrSoftPointerId"}},
      {KaResBuf::newRb(330, id), {"wrInt16", "wrSoftPointerId"}},
      {KaResBuf::newRb(-1, id), {"wrInt16", "wrSoftPointerId"}},
      {KaResBuf::newRb(340, id), {"wrInt16", "wrHardPointerId"}},
      {KaResBuf::newRb(-2, id), {"wrInt16", "wrHardPointerId"}},
      {KaResBuf::newRb(5006, id), {"wrInt16", "wrHardPointerId"}},
      {KaResBuf::newRb(350, id), {"wrInt16", "wrSoftOwnershipId"}},
      {KaResBuf::newRb(360, id), {"wrInt16", "wrHardOwnershipId"}},
      {KaResBuf::newRb(390, id), {"wrInt16", "wrDbHandle"}},
      {KaResBuf::newRb(-3), {"wrInt16"}},
      {KaResBuf::newRb(-5), {"wrInt16"}},
  };
  for (const auto& c : cases)
  {
    KaMemoryDwgFiler filer;
    filer.setDatabase(m_pDb);
    writeResBuf(&filer, c.pRb);
    EXPECT_EQ(filer.log, c.writers) << c.pRb->restype();
    EXPECT_EQ(filer.rdInt16(), c.pRb->restype());
    filer.rewind();
    KaResBufPtr pBack = readResBuf(&filer);
    EXPECT_EQ(filer.tell(), filer.bytes().size()) << c.pRb->restype();
    EXPECT_EQ(pBack->restype(), c.pRb->restype());
    const int type = KaDxfCode::_getType(c.pRb->restype());
    if (KaDxfCode::isId(type))
    {
      // References are compared as ids resolved through the database, not with the buffers' own
      // equality.
      EXPECT_EQ(pBack->getObjectId(m_pDb), id) << c.pRb->restype();
    }
    else if (type != KaDxfCode::kNone)
    {
      EXPECT_TRUE(*pBack == *c.pRb) << c.pRb->restype();
    }
  }
}

TEST_F(BinaryResBuf, BinaryChunkIsCountThenBytes)
{
  KaBinaryData bytes;
  for (KaUInt8 b : {0xAA, 0xBB, 0xCC})
    bytes.append(b);
  KaResBufPtr pRb = KaResBuf::newRb(1004);
  pRb->setBinaryChunk(bytes);
  KaMemoryDwgFiler filer;
  writeResBuf(&filer, pRb);
  // The count is 32 bits wide and stands before the bytes, so the three bytes are filed as 1004,
  // 3, AA BB CC.
  EXPECT_EQ(filer.log, (std::vector<std::string>{"wrInt16", "wrInt32", "wrBytes"}));
  EXPECT_EQ(filer.rdInt16(), 1004);
  EXPECT_EQ(filer.rdInt32(), 3);
  KaUInt8 raw[3] = {};
  filer.rdBytes(raw, 3);
  EXPECT_EQ(raw[2], 0xCC);
  filer.rewind();
  EXPECT_EQ(readResBuf(&filer)->getBinaryChunk(), bytes);
}

TEST_F(BinaryResBuf, HandleTextComesBackAsText)
{
  idOf(0x2B);
  KaResBufPtr pRb = KaResBuf::newRb(1005, L"2B");
  KaResBufPtr pBack = roundTrip(pRb, m_pDb);
  EXPECT_EQ(pBack->getString(), KaString(L"2B"));
}

TEST_F(BinaryResBuf, ColourTravelsInItsOwnForm)
{
  KaCmColor color;
  color.setRGB(1, 2, 3);
  color.setNames(L"Sky", L"Book");
  KaResBufPtr pRb = KaResBuf::newRb(5011);
  pRb->setColor(color);
  EXPECT_EQ(roundTrip(pRb, nullptr)->getColor(), color);
}

TEST_F(BinaryResBuf, HandlesNeedTheFilersDatabase)
{
  KaResBufPtr pRef = KaResBuf::newRb(330);
  // A bare handle becomes an id only through a database, and the filer below has none.
  pRef->setHandle(KaDbHandle(0x2B));
  KaMemoryDwgFiler filer;
  EXPECT_EQ(kaResultOf([&] { writeResBuf(&filer, pRef); }), eNoDatabase);
  EXPECT_TRUE(filer.bytes().empty()); // nothing half written
  // The null reference needs no database.
  KaResBufPtr pNull = KaResBuf::newRb(330);
  EXPECT_TRUE(roundTrip(pNull, nullptr)->getObjectId(nullptr).isNull());
}

TEST_F(BinaryResBuf, ValuelessCodesReadBackAsWritten)
{
  for (int code : {80, 5000, 5007, 5023, 1006, -3})
  {
    KaResBufPtr pRb = KaResBuf::newRb(code);
    KaMemoryDwgFiler filer;
    writeResBuf(&filer, pRb);
    EXPECT_EQ(filer.log, (std::vector<std::string>{"wrInt16"})) << code;
    filer.rewind();
    KaResBufPtr pBack = readResBuf(&filer);
    EXPECT_EQ(pBack->restype(), code);
    EXPECT_EQ(filer.tell(), filer.bytes().size()) << code;
  }
  // A code that does not fit the 16-bit field is not written at all.
  for (int code : {40000, -40000})
  {
    // A signed 16-bit field ends at 32767; cut to 16 bits, 40000 would come back as -25536, a
    // different code.
    KaMemoryDwgFiler filer;
    EXPECT_EQ(kaResultOf([&] { writeResBuf(&filer, KaResBuf::newRb(code)); }), eInvalidGroupCode) << code;
    EXPECT_TRUE(filer.bytes().empty()) << code;
  }
}

TEST_F(BinaryResBuf, DamagedDataFailsWithoutHugeAllocation)
{
  const struct
  {
    KaInt32 count;
    KaResult result;
  } cases[] = {{-1, eInvalidInput}, {0x7FFFFFFF, eEndOfFile}, {4, eEndOfFile}};
  for (const auto& c : cases)
  {
    KaMemoryDwgFiler filer;
    // Code 310, a count and one byte of data: -1 is refused as a count, while 4 and 0x7FFFFFFF
    // both run out after the single byte.
    filer.wrInt16(310);
    filer.wrInt32(c.count);
    filer.wrInt8(1);
    EXPECT_EQ(kaResultOf([&] { readResBuf(&filer); }), c.result) << c.count;
  }
  KaMemoryDwgFiler empty;
  EXPECT_EQ(kaResultOf([&] { readResBuf(&empty); }), eEndOfFile);
  KaMemoryDwgFiler truncated;
  // 1040 calls for a double, but the data ends right after the code.
  truncated.wrInt16(1040);
  EXPECT_EQ(kaResultOf([&] { readResBuf(&truncated); }), eEndOfFile);
}
