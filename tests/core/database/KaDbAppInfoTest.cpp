/*
 * Checks the application-information record that is produced for saving, with and without a host,
 * and the record sets a database gives out. The generated product text is queried through
 * KaDbAppInfoRecordImpl, and a written block is read back through KaDbAppInfoDataStructure, so
 * writer and readers are held to the same format. A stream has to be rewound between writing and
 * reading. Two hosts with unusual product names test the limits of the string format.
 */
#include "KaCoreFixture.h"
#include "KaDbAppInfo.h"
#include "KaDbAppInfoDataStructure.h"
#include "KaDbAppInfoTestBytes.h"
#include "KaDbAppInfoRecordImpl.h"
#include "KaDbAppInfoRecordIterator.h"
#include "KaDbAppInfoRecordSet.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbLibraryInfo.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"

namespace
{
// Supplies one-letter product and company names that the tests look for in the generated text. The
// longer and wider hosts below derive from it and replace just the product name.
class ProductHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
  KaString product() override { return KaString(L"P"); }
  KaString companyName() override { return KaString(L"C"); }
};

using ProductQuery = bool (KaDbAppInfoRecord::*)(KaString&) const;
} // namespace

TEST(KaDbAppInfo, RecordForSavingNamesTheHostProduct)
{
  KaStaticRxObject<ProductHost> host;
  KaDbAppInfo info(&host);
  EXPECT_EQ(info.listHeader(), 2u);
  EXPECT_EQ(info.listName(), L"AppInfoDataList");
  EXPECT_EQ(info.recordCount(), 3u);
  EXPECT_EQ(info.version(), L"Varnel(R) 26.10.0.0");
  EXPECT_FALSE(info.comment().isEmpty());
  EXPECT_TRUE(info.versionGuid().isNull() && info.commentGuid().isNull() && info.productGuid().isNull());

  KaDbAppInfoRecordImpl record(KaGUID(), info.productInformation());
  EXPECT_EQ(record.recordType(), 1);
  const struct
  {
    ProductQuery query;
    const wchar_t* value;
  } cases[] = {
      {&KaDbAppInfoRecord::getProductInformation_name, L"P"},
      {&KaDbAppInfoRecord::getProductInformation_registry_version, L"26.10"},
      {&KaDbAppInfoRecord::getProductInformation_build_version, L"0.0"},
      {&KaDbAppInfoRecord::getProductInformation_install_id_string, L"Zev"},
      {&KaDbAppInfoRecord::getProductInformation_registry_localeID, L"1033"},
  };
  for (const auto& c : cases)
  {
    KaString value;
    EXPECT_TRUE((record.*c.query)(value)) << KaString(c.value).toUtf8();
    EXPECT_EQ(value, c.value);
  }
  // The company name is checked in the raw text, so the spaces around the equals sign are part of
  // the match.
  EXPECT_NE(info.productInformation().find(L"CompanyName = \"C\""), -1);
}

TEST(KaDbAppInfo, WithoutHostTheLibraryRecordNamesTheProduct)
{
  // Without a host, the product and company names come from the library information.
  KaDbAppInfo info;
  KaDbAppInfoRecordImpl record(KaGUID(), info.productInformation());
  KaString name;
  ASSERT_TRUE(record.getProductInformation_name(name));
  EXPECT_EQ(name, kadbGetLibraryInfo()->getLibName());
  EXPECT_NE(info.productInformation().find(kadbGetLibraryInfo()->getCompanyName().c_str()), -1);
}

TEST(KaDbAppInfo, WrittenRecordReadsBackAsACurrentBlock)
{
  KaStaticRxObject<ProductHost> host;
  KaDbAppInfo info(&host);
  // A byte builder with nothing in it gives an empty stream to write to.
  KaSmartPtr<KaStreamBuf> pStream = KaAppInfoBytes().stream();
  info.write(pStream.get());
  pStream->rewind();
  KaDbAppInfoDataStructure data;
  data.read(pStream.get());
  // Being at the end shows that the reader consumed exactly what was written, with no bytes left
  // over.
  EXPECT_TRUE(pStream->isEof());
  EXPECT_EQ(data.headerValue(), 2u);
  EXPECT_EQ(data.name(), L"AppInfoDataList");
  ASSERT_EQ(data.recordGuids().size(), 3u);
  // All three GUIDs are zero, so the later texts replace the earlier: the product text stays.
  ASSERT_EQ(data.records().size(), 1u);
  EXPECT_EQ(data.records().begin()->second, info.productInformation());
  EXPECT_EQ(kaResultOf([&] { info.write(nullptr); }), eNullObjectPointer);
}

TEST(KaDbAppInfo, TextTooLongForItsCountIsRefusedBeforeWriting)
{
  class LongHost : public ProductHost
  {
  public:
    // A string's count has 16 bits and includes the terminator, so it can't exceed 65535. A name
    // of 70000 characters makes the product text too long for it.
    KaString product() override { return KaString(L'x', 70000); }
  };
  KaStaticRxObject<LongHost> host;
  KaDbAppInfo info(&host);
  KaSmartPtr<KaStreamBuf> pStream = KaAppInfoBytes().stream();
  EXPECT_EQ(kaResultOf([&] { info.write(pStream.get()); }), eInvalidInput);
  // A length of 0 shows that the texts are checked before the first byte goes out, so a refused
  // write leaves no partial block.
  EXPECT_EQ(pStream->length(), 0u);
}

TEST(KaDbAppInfo, CharactersBeyondTheBasicPlaneAreWrittenAsSurrogatePairs)
{
  class WideHost : public ProductHost
  {
  public:
    // One element holds the whole character, which needs a wchar_t wider than 16 bits. Writing
    // splits it into 0xD83D and 0xDE00, and the reader does not join them again.
    KaString product() override { return KaString(std::wstring(1, wchar_t(0x1F600))); }
  };
  KaStaticRxObject<WideHost> host;
  KaDbAppInfo info(&host);
  KaSmartPtr<KaStreamBuf> pStream = KaAppInfoBytes().stream();
  info.write(pStream.get());
  pStream->rewind();
  KaDbAppInfoDataStructure data;
  data.read(pStream.get());
  // The three records share the zero GUID, so the map has a single entry and begin() is the
  // product text.
  const std::wstring& text = data.records().begin()->second.str();
  EXPECT_NE(text.find(std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}), std::wstring::npos);
}

using DatabaseAppInfoTest = KaCoreTest;

TEST_F(DatabaseAppInfoTest, RecordSetsOfTheKeptBlocks)
{
  KaDbDatabasePtr pDb = newDatabase();
  EXPECT_TRUE(pDb->getAppInfo().isNull());
  EXPECT_TRUE(pDb->getAppInfoHistory().isNull());
  // The blocks are put straight into the implementation object, without reading a file. A database
  // without a block answers null, while an empty block gives a set with 0 records; callers have to
  // tell the two apart.
  KaDbDatabaseImpl::getImpl(pDb)->m_pAppInfo = KaSharedPtr<KaDbAppInfoDataStructure>(new KaDbAppInfoDataStructure);
  KaDbDatabaseImpl::getImpl(pDb)->m_pAppInfoHistory =
      KaSharedPtr<KaDbAppInfoHistoryDataStructure>(new KaDbAppInfoHistoryDataStructure);
  ASSERT_FALSE(pDb->getAppInfo().isNull());
  EXPECT_EQ(pDb->getAppInfo()->getNumberOfRecords(), 0u);
  EXPECT_FALSE(pDb->getAppInfoHistory().isNull());
}
