#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"
#include "KaRoundTripDbTest.h"

namespace
{
// A drawing inserted as a named block hands its block's extension dictionary on, all but the entry of the
// associative networks, which belongs to the block it came from.
class InsertExtensionDictionary : public KaRoundTripDbTest
{
protected:
  static void addEntry(KaDbObject* pOwner, const wchar_t* key)
  {
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(pOwner->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    KaDbXrecordPtr pRecord = KaDbXrecord::createObject();
    pDict->setAt(KaString(key), pRecord.get());
  }
};
} // namespace

TEST_F(InsertExtensionDictionary, TheAssociativeNetworkEntryStaysBehind)
{
  KaDbDatabasePtr pSource = m_host.createDatabase(true);
  {
    KaDbBlockTableRecordPtr pModel =
        KaDbBlockTableRecord::cast(pSource->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    pModel->createExtensionDictionary();
    addEntry(pModel.get(), L"ACAD_ASSOCNETWORK");
    addEntry(pModel.get(), L"KEEP");
    addEntry(pModel.get(), L"ACAD_ASSOCNETWORK_OTHER");
  }
  const KaDbObjectId block = m_pDb->insert(KaString(L"INSERTED"), pSource.get());
  ASSERT_FALSE(block.isNull());
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.safeOpenObject().get());
  ASSERT_FALSE(pBlock->extensionDictionary().isNull());
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pBlock->extensionDictionary().safeOpenObject().get());
  EXPECT_FALSE(pDict->has(KaString(L"ACAD_ASSOCNETWORK")));
  EXPECT_TRUE(pDict->has(KaString(L"KEEP")));
  // Only that exact name stays behind.
  EXPECT_TRUE(pDict->has(KaString(L"ACAD_ASSOCNETWORK_OTHER")));
  EXPECT_EQ(pDict->numEntries(), 2u);
}
