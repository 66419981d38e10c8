/*
 * Fills copy filers and paged memory streams with values of known size, then checks the byte
 * counts, the page counts and the values read back. One position serves both writing and reading,
 * so the tests that read back rewind or seek to the start in between. The later tests take a filer
 * from the factory and pass an object's fields through it, then through a bit stream over a binary
 * buffer.
 */
#include "KaCopyFilerBase.h"
#include "KaCoreFixture.h"
#include "KaDbDwgCopyFiler.h"
#include "KaDwgStream.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

#include <gtest/gtest.h>

namespace
{
using PageStream = KaMemoryStreamImpl<KaMemoryStreamDummyBase>;
using CopyFiler = KaStaticRxObject<KaDbDwgCopyFiler<KaCopyFilerBase<KaDbDwgFiler>>>;
} // namespace

TEST(KaCopyFilerBase, ValuesComeBackAcrossPageBoundaries)
{
  CopyFiler filer;
  EXPECT_EQ(filer.stream()->pageDataSize(), 8192u);
  for (int i = 0; i < 1000; ++i)
  {
    filer.wrInt16(static_cast<KaInt16>(i));
    filer.wrPoint3d(KaGePoint3d(i, -i, 0.5));
    filer.wrString(KaString(L"p"));
  }
  const KaUInt64 end = filer.tell();
  // A record takes 2 bytes for the integer, 24 for three doubles, 2 for the text's length and 4
  // for its one character: 32 together, so 32000 for the thousand, which need four pages of 8192.
  EXPECT_EQ(end, 1000u * (2 + 24 + 2 + 4));
  EXPECT_EQ(filer.stream()->pageCount(), (end + 8191) / 8192);
  filer.rewind();
  for (int i = 0; i < 1000; ++i)
  {
    ASSERT_EQ(filer.rdInt16(), i);
    ASSERT_EQ(filer.rdPoint3d(), KaGePoint3d(i, -i, 0.5));
    ASSERT_EQ(filer.rdString(), L"p");
  }
  EXPECT_EQ(kaResultOf([&] { filer.rdBool(); }), eEndOfFile);
}

TEST(KaCopyFilerBase, TextLongerThanSixteenBitsSurvives)
{
  CopyFiler filer;
  filer.wrString(KaString(L'x', 70000));
  filer.wrString(KaString());
  // The long text files a 16-bit marker and a 32-bit count before its 4-byte characters, the empty
  // text only the 16-bit count: 2 + 4 + 280000 + 2 = 280008.
  EXPECT_EQ(filer.tell(), 2u + 4u + 4u * 70000u + 2u);
  filer.rewind();
  EXPECT_EQ(filer.rdString(), KaString(L'x', 70000));
  EXPECT_TRUE(filer.rdString().isEmpty());

  // A damaged long count is checked against the data before any text is made.
  CopyFiler damaged;
  damaged.wrInt16(-1);
  damaged.wrInt32(-1);
  damaged.rewind();
  EXPECT_EQ(kaResultOf([&] { damaged.rdString(); }), eEndOfFile);
}

TEST(KaCopyFilerBase, PageSizeIsFixedOnceThereArePages)
{
  PageStream stream(16);
  stream.setPageDataSize(32);
  // Room for 65 bytes takes three pages of 32, so 96 bytes are allocated while the length stays 0.
  stream.reserve(65);
  EXPECT_EQ(stream.pageCount(), 3u);
  EXPECT_EQ(stream.allocated(), 96u);
  EXPECT_EQ(stream.length(), 0u);
  EXPECT_EQ(kaResultOf([&] { stream.setPageDataSize(8); }), eNotApplicable);
  const KaUInt8 bytes[40] = {1, 2, 3};
  // 40 bytes fit in the first two reserved pages, so the page count stays at three.
  stream.putBytes(bytes, 40);
  EXPECT_EQ(stream.pageCount(), 3u);
  stream.rewind();
  EXPECT_EQ(stream.getByte(), 1);
}

class KaCopyFilerFactoryTest : public KaCoreTest
{
};

TEST_F(KaCopyFilerFactoryTest, MadeFilerIsANewestVersionCopyFilerOfTheDatabase)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaDbDwgFiler> pFiler = kadbCreateCopyFiler(pDb.get(), 7);
  ASSERT_FALSE(pFiler.isNull());
  KaDb::MaintReleaseVer maint = KaDb::kMRelease0;
  EXPECT_EQ(pFiler->filerType(), KaDb::kCopyFiler);
  EXPECT_EQ(pFiler->dwgVersion(&maint), KaDb::kDHL_2018);
  EXPECT_EQ(maint, KaDb::kMReleaseCurrent);
  EXPECT_EQ(pFiler->database(), pDb.get());
  EXPECT_EQ(kaResultOf([&] { pFiler->filerStatus(); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { pFiler->setController(nullptr); }), eNotApplicable);
}

// An object's fields written by one object and read by another, through either in-memory form.
TEST_F(KaCopyFilerFactoryTest, ObjectDataCopiesThroughBothInMemoryForms)
{
  KaSmartPtr<KaTestObject> pSource = newObject();
  // Below the 16-bit range, so a value cut to 16 bits on the way would not compare equal.
  pSource->setValue(-70000);

  KaSmartPtr<KaDbDwgFiler> pCopy = kadbCreateCopyFiler(nullptr);
  pSource->dwgOutFields(pCopy.get());
  pCopy->seek(0, KaDb::kSeekFromStart);
  KaSmartPtr<KaTestObject> pFromCopy = newObject();
  EXPECT_EQ(pFromCopy->dwgInFields(pCopy.get()), eOk);
  EXPECT_EQ(pFromCopy->value(), -70000);

  KaBinaryData bits;
  KaStaticRxObject<KaDwgStream> stream;
  stream.openW(&bits);
  pSource->dwgOutFields(&stream);
  stream.seek(0, KaDb::kSeekFromStart);
  KaSmartPtr<KaTestObject> pFromBits = newObject();
  EXPECT_EQ(pFromBits->dwgInFields(&stream), eOk);
  EXPECT_EQ(pFromBits->value(), -70000);
  EXPECT_TRUE(stream.isEof());
}
