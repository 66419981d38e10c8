// Saving a drawing back into the DWG 2018 file it was read from: the file's time stamp, the record a
// load keeps of the file's pages, and saves that write only into free pages and after the file's end.
#include "KaDwgTestCore.h"
#include "KaDbDatabaseSummaryInfo.h"
#include "KaCorpusFiles.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbEntity.h"
#include "KaDbIncrementalSave.h"
#include "KaDbIOModule.h"
#include "KaDbObjectIterator.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaError.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"
#include "KaRxInit.h"
#include "KaRxSystemServices.h"
#include "KaViVezaModule.h"

#include <cstdio>
#include <fstream>

namespace
{
using Info = KaDwgR18IncrementalInfo;

std::string smallDrawing()
{
  std::ifstream in(std::string(KA_TEST_DATA) + "/small_2000.dxf", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Model space's entities in order.
std::vector<KaDbObjectId> entities(KaDbDatabase* pDb)
{
  std::vector<KaDbObjectId> out;
  KaDbObjectPtr pTableObject = pDb->getBlockTableId().openObject(KaDb::kForRead);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pTableObject.get());
  KaDbObjectPtr pSpaceObject = pTable->getModelSpaceId().openObject(KaDb::kForRead);
  KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(pSpaceObject.get());
  for (KaDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
    out.push_back(it->objectId());
  return out;
}

void recolour(KaDbDatabase* pDb, std::size_t which, KaUInt16 colour)
{
  const std::vector<KaDbObjectId> ids = entities(pDb);
  ASSERT_LT(which, ids.size());
  KaDbObjectPtr p = ids[which].openObject(KaDb::kForWrite);
  KaDbEntityPtr pEntity = KaDbEntity::cast(p.get());
  ASSERT_FALSE(pEntity.isNull());
  pEntity->setColorIndex(colour);
}

// The page ids and places of a record's page map, free pages left out.
std::map<KaInt32, KaUInt64> pagesOf(const Info& info)
{
  std::map<KaInt32, KaUInt64> out;
  for (const auto& p : info.pagesMap)
    if (p->getPageId() > 0)
      out[p->getPageId()] = p->getPageOffset();
  return out;
}
} // namespace

class DwgIncrementalSave : public KaDwgTestCore
{
protected:
  using KaDwgTestCore::writeBytes;
  static KaSmartPtr<KaStreamBuf> memoryStream(const std::string& bytes = std::string())
  {
    return KaDxfTestCore::memoryStream(bytes);
  }
  static std::string bytesOf(KaStreamBuf* p) { return KaDxfTestCore::bytesOf(p); }
  // A DWG 2018 file of the program's own making.
  std::string file2018()
  {
    KaDbDatabasePtr pDb = readBytes(smallDrawing());
    return writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
  }
  KaDbDatabasePtr readFrom(KaStreamBuf* pStream)
  {
    KaDbDatabasePtr pDb = newDatabase();
    pStream->seek(0, KaDb::kSeekFromStart);
    pDb->readFile(pStream);
    return pDb;
  }
  // What a full save of the drawing reads back as, as DXF text.
  std::string fullSaveAsDxf(KaDbDatabase* pDb)
  {
    KaDbDatabasePtr pBack = readBytes(writeBytes(pDb, KaDb::kDwg, KaDb::kDHL_2018));
    return writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
  }
  std::string readBackAsDxf(KaStreamBuf* pStream)
  {
    KaDbDatabasePtr pBack = readFrom(pStream);
    return writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
  }
};

TEST_F(DwgIncrementalSave, TheLastUpdateOfADwgFileIsItsHeadersTdupdate)
{
  KaSmartPtr<KaStreamBuf> stream = memoryStream(file2018());
  KaDbDatabasePtr pDb = readFrom(stream.get());
  stream->seek(7, KaDb::kSeekFromStart);
  const KaTimeStamp stamp = KaDbIOModule::load()->lastModTime(stream.get());
  EXPECT_EQ(stream->tell(), 7u);
  EXPECT_TRUE(stamp == static_cast<const KaTimeStamp&>(KaDbDatabaseImpl::getImpl(pDb.get())->getTDUUPDATE()));
  EXPECT_TRUE(IncSaveNamespace::streamTimeIsEqualToDbTime(stream.get(), KaDbDatabaseImpl::getImpl(pDb.get())));
  // Not a paged file, or one that does not read: a clear error.
  for (const std::string& bad : {std::string("AC1015") + std::string(200, '\0'), std::string("AC1032") + std::string(200, '\0')})
  {
    KaSmartPtr<KaStreamBuf> p = memoryStream(bad);
    EXPECT_THROW(KaDbIOModule::load()->lastModTime(p.get()), KaError) << bad.substr(0, 6);
  }
}

TEST_F(DwgIncrementalSave, ALoadOfA2018FileKeepsItsPages)
{
  const std::string file = file2018();
  KaSmartPtr<KaStreamBuf> stream = memoryStream(file);
  KaDbDatabasePtr pDb = readFrom(stream.get());
  const Info* pInfo = KaDbDatabaseFiling(pDb.get()).incrementalInfo();
  ASSERT_NE(pInfo, nullptr);
  // The pages cover the file from its head to the copy of the head that closes it.
  KaUInt64 end = 0x100;
  for (const auto& p : pInfo->pagesMap)
  {
    EXPECT_EQ(p->getPageOffset(), end);
    end += p->getPageSize();
  }
  EXPECT_EQ(end + 20 + 0x6C, file.size());
  EXPECT_EQ(pInfo->fileHeader.gapsAmount, 0u);
  EXPECT_NE(pInfo->findPage(pInfo->fileHeader.sectionMapId), nullptr);
  EXPECT_NE(pInfo->findPage(pInfo->fileHeader.sectionPageMapId), nullptr);
  ASSERT_TRUE(pInfo->sections.count(KaString(L"AcDb:AcDbObjects")));
  EXPECT_FALSE(pInfo->sections.at(KaString(L"AcDb:AcDbObjects")).pageIds.empty());
  EXPECT_TRUE(IncSaveNamespace::isIncrementalSave(pDb.get(), stream.get()));
  // Other versions keep nothing.
  KaDbDatabasePtr p2013 = readBytes(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2013));
  EXPECT_EQ(KaDbDatabaseFiling(p2013.get()).incrementalInfo(), nullptr);
}

TEST_F(DwgIncrementalSave, SavesIntoTheFileAndReadsBackAsAFullSave)
{
  const std::string original = file2018();
  KaSmartPtr<KaStreamBuf> stream = memoryStream(original);
  KaDbDatabasePtr pDb = readFrom(stream.get());
  recolour(pDb.get(), 0, 5);
  ASSERT_TRUE(IncSaveNamespace::isIncrementalSave(pDb.get(), stream.get()));
  pDb->save(stream.get(), false);
  const std::string first = bytesOf(stream.get());
  EXPECT_FALSE(KaDbDatabaseImpl::getImpl(pDb.get())->m_bIncrementalSave);
  // The old file had no free pages: every byte of its pages is still there, the new ones follow.
  ASSERT_GT(first.size(), original.size());
  EXPECT_TRUE(first.compare(0x100, original.size() - 0x100, original, 0x100) == 0);
  EXPECT_EQ(readBackAsDxf(stream.get()), fullSaveAsDxf(pDb.get()));
  const Info* pAfter = KaDbDatabaseFiling(pDb.get()).incrementalInfo();
  ASSERT_NE(pAfter, nullptr);
  EXPECT_GT(pAfter->fileHeader.gapsAmount, 0u);
  EXPECT_EQ(pAfter->gapsTree.getNodesQty(), pAfter->fileHeader.gapsAmount);

  // A second save on the first's output, read afresh: new pages go into the free ones.
  KaDbDatabasePtr pAgain = readFrom(stream.get());
  const Info* pRead = KaDbDatabaseFiling(pAgain.get()).incrementalInfo();
  ASSERT_NE(pRead, nullptr);
  EXPECT_EQ(pagesOf(*pRead), pagesOf(*pAfter));
  const KaUInt64 freeBefore = pRead->gapsTree.getTotalSizeOfGaps();
  const std::map<KaInt32, KaUInt64> pagesBefore = pagesOf(*pRead);
  recolour(pAgain.get(), 1, 6);
  pAgain->save(stream.get(), false);
  const std::string second = bytesOf(stream.get());
  EXPECT_GE(second.size(), first.size());
  EXPECT_EQ(readBackAsDxf(stream.get()), fullSaveAsDxf(pAgain.get()));
  const Info* pSecond = KaDbDatabaseFiling(pAgain.get()).incrementalInfo();
  ASSERT_NE(pSecond, nullptr);
  bool intoAGap = false;
  for (const auto& [id, offset] : pagesOf(*pSecond))
    if (!pagesBefore.count(id) && offset + 0x20 < first.size())
      intoAGap = true;
  EXPECT_TRUE(intoAGap) << "free pages before: " << freeBefore;
  // Kept pages are where they were.
  for (const auto& [id, offset] : pagesOf(*pSecond))
    if (pagesBefore.count(id))
      EXPECT_EQ(pagesBefore.at(id), offset) << id;

  // And the same drawing saved once more without reading: its record follows the file.
  recolour(pAgain.get(), 0, 7);
  pAgain->save(stream.get(), false);
  EXPECT_EQ(readBackAsDxf(stream.get()), fullSaveAsDxf(pAgain.get()));
}

TEST_F(DwgIncrementalSave, RepeatedSavesFindRoomInFreePagesAndTheFileStopsGrowing)
{
  KaSmartPtr<KaStreamBuf> stream = memoryStream(file2018());
  KaDbDatabasePtr pDb = readFrom(stream.get());
  std::vector<KaUInt64> sizes;
  for (int i = 0; i < 10; ++i)
  {
    // Every other save reads the file afresh: its record then comes from the file as written.
    if (i % 2)
      pDb = readFrom(stream.get());
    recolour(pDb.get(), static_cast<std::size_t>(i % 2), static_cast<KaUInt16>(1 + i));
    // A new summary each time: its pages move, and the head follows them.
    KaDbDatabaseSummaryInfoPtr pSummary = kadbGetSummaryInfo(pDb.get());
    pSummary->setTitle(KaString().format(L"Plan %d", i));
    kadbPutSummaryInfo(pSummary.get());
    pDb->save(stream.get(), false);
    sizes.push_back(stream->length());
    ASSERT_EQ(readBackAsDxf(stream.get()), fullSaveAsDxf(pDb.get())) << i;
    // The pages cover the file up to the copy of the head that closes it.
    const Info* pInfo = KaDbDatabaseFiling(pDb.get()).incrementalInfo();
    ASSERT_NE(pInfo, nullptr);
    KaUInt64 end = 0x100;
    for (const auto& p : pInfo->pagesMap)
    {
      EXPECT_EQ(p->getPageOffset(), end) << i;
      end += p->getPageSize();
    }
    EXPECT_EQ(end + 20 + 0x6C, sizes.back()) << i;
    EXPECT_EQ(pInfo->fileHeader.secondHeaderAddress, end + 20) << i;
    EXPECT_TRUE(headNamesTheSummary(bytesOf(stream.get()))) << i;
  }
  // Once the first saves have left free pages, the page map finds one too: no save grows the file.
  for (std::size_t i = 3; i < sizes.size(); ++i)
    EXPECT_EQ(sizes[i], sizes[2]) << i;
  const Info* pInfo = KaDbDatabaseFiling(pDb.get()).incrementalInfo();
  const auto* pMap = pInfo->findPage(pInfo->fileHeader.sectionPageMapId);
  ASSERT_NE(pMap, nullptr);
  EXPECT_LT(pMap->getPageOffset() + pMap->getPageSize() + 20 + 0x6C, sizes.back());
}

TEST_F(DwgIncrementalSave, AStampThatNoLongerMatchesMakesAFullSave)
{
  KaSmartPtr<KaStreamBuf> stream = memoryStream(file2018());
  KaDbDatabasePtr pDb = readFrom(stream.get());
  KaDbDate later = KaDbDatabaseImpl::getImpl(pDb.get())->getTDUUPDATE();
  later.setJulianDay(later.julianDay() + 1);
  KaDbDatabaseImpl::getImpl(pDb.get())->setTDUUPDATE(later);
  EXPECT_FALSE(IncSaveNamespace::isIncrementalSave(pDb.get(), stream.get()));
}

TEST_F(DwgIncrementalSave, AFullSaveOverALongerFileLeavesNoOldTail)
{
  const std::string file = file2018();
  KaSmartPtr<KaStreamBuf> stream = memoryStream(file);
  KaDbDatabasePtr pDb = readFrom(stream.get());
  KaDbDate later = KaDbDatabaseImpl::getImpl(pDb.get())->getTDUUPDATE();
  later.setJulianDay(later.julianDay() + 1);
  KaDbDatabaseImpl::getImpl(pDb.get())->setTDUUPDATE(later);
  const std::string whole = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
  // The old file, then more after it: none of it may stay behind the new file.
  stream->seek(0, KaDb::kSeekFromEnd);
  const std::string tail(whole.size() + 4096, 'x');
  stream->putBytes(tail.data(), static_cast<KaUInt32>(tail.size()));
  stream->seek(0, KaDb::kSeekFromStart);
  pDb->save(stream.get(), false);
  EXPECT_EQ(stream->length(), whole.size());
  EXPECT_EQ(readBackAsDxf(stream.get()), fullSaveAsDxf(pDb.get()));
}

namespace
{
// A file whose head cannot be written: the save fails at its last step.
class HeadRefusingBase : public KaMemoryStreamImpl<KaStreamBuf>
{
public:
  HeadRefusingBase() : KaMemoryStreamImpl<KaStreamBuf>(65536u) {}
  void putBytes(const void* pBuffer, KaUInt32 nBytes) override
  {
    if (refuse && tell() < 0x100)
      throw KaError(eFileWriteError, KaString(L"head"));
    KaMemoryStreamImpl<KaStreamBuf>::putBytes(pBuffer, nBytes);
  }
  bool refuse = false;
};
using HeadRefusing = KaRxObjectImpl<HeadRefusingBase, KaStreamBuf>;
} // namespace

TEST_F(DwgIncrementalSave, ASaveThatFailsBeforeTheHeadLeavesTheOldFileReadable)
{
  const std::string original = file2018();
  KaSmartPtr<HeadRefusing> pStream = HeadRefusing::createObject();
  pStream->putBytes(original.data(), static_cast<KaUInt32>(original.size()));
  KaDbDatabasePtr pDb = readFrom(pStream.get());
  const std::string before = readBackAsDxf(pStream.get());
  recolour(pDb.get(), 0, 5);
  pStream->refuse = true;
  EXPECT_THROW(pDb->save(pStream.get(), false), KaError);
  pStream->refuse = false;
  EXPECT_FALSE(KaDbDatabaseImpl::getImpl(pDb.get())->m_bIncrementalSave);
  // The new pages were written after the old file, which reads as before.
  const std::string after = bytesOf(pStream.get());
  EXPECT_GT(after.size(), original.size());
  EXPECT_TRUE(after.compare(0, original.size(), original) == 0);
  EXPECT_EQ(readBackAsDxf(pStream.get()), before);
  // The record still describes the file as it is: the next save goes through.
  pDb->save(pStream.get(), false);
  EXPECT_EQ(readBackAsDxf(pStream.get()), fullSaveAsDxf(pDb.get()));
}

TEST_F(DwgIncrementalSave, ASaveIntoFreePagesThatFailsBeforeTheHeadLeavesTheOldFileAsItWas)
{
  KaSmartPtr<HeadRefusing> pStream = HeadRefusing::createObject();
  const std::string original = file2018();
  pStream->putBytes(original.data(), static_cast<KaUInt32>(original.size()));
  KaDbDatabasePtr pDb = readFrom(pStream.get());
  for (KaUInt16 colour : {2, 3})
  {
    recolour(pDb.get(), 0, colour);
    pDb->save(pStream.get(), false);
  }
  const std::string before = bytesOf(pStream.get());
  const std::string dxfBefore = readBackAsDxf(pStream.get());
  // Everything the save writes goes into free pages, so the old closing copy of the head would be
  // overwritten: only after the head.
  recolour(pDb.get(), 0, 4);
  pStream->refuse = true;
  EXPECT_THROW(pDb->save(pStream.get(), false), KaError);
  pStream->refuse = false;
  const std::string after = bytesOf(pStream.get());
  ASSERT_EQ(after.size(), before.size());
  EXPECT_TRUE(after.compare(after.size() - 0x80, 0x80, before, before.size() - 0x80) == 0);
  EXPECT_EQ(readBackAsDxf(pStream.get()), dxfBefore);
  pDb->save(pStream.get(), false);
  EXPECT_EQ(bytesOf(pStream.get()).size(), before.size());
  EXPECT_EQ(readBackAsDxf(pStream.get()), fullSaveAsDxf(pDb.get()));
}

namespace
{
// Files by path, in memory: what the system services open for a save into a file.
class Files : public KaRxSystemServices
{
public:
  KaSmartPtr<KaStreamBuf> createFile(const KaString& path, KaUInt32, KaUInt32, KaUInt32) override
  {
    auto it = files.find(path.toUtf8());
    if (it == files.end())
      return KaSmartPtr<KaStreamBuf>();
    it->second->seek(0, KaDb::kSeekFromStart);
    return it->second;
  }
  std::map<std::string, KaSmartPtr<KaStreamBuf>> files;
};
} // namespace

class DwgIncrementalSaveToAPath : public DwgIncrementalSave
{
protected:
  void SetUp() override
  {
    kaInitializeViVeza(&m_files);
    karxSetModuleFolder(KaString(KA_PROGRAM_FOLDER));
  }
  Files m_files;
};

TEST_F(DwgIncrementalSaveToAPath, ChecksTheFileThenSavesIntoIt)
{
  const std::string file = file2018();
  const std::string path = "/drawings/mine.dwg";
  const std::string other = "/drawings/other.dwg";
  m_files.files[path] = memoryStream(file);
  KaDbDatabasePtr pDb = readFrom(m_files.files[path].get());
  pDb->setFilename(KaString(path.c_str()));
  struct Case
  {
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {file, "Can't save incrementally using the specified path!"},
      {std::string(24, 'A'), "Can't save incrementally to an empty stream!"},
      {std::string("XY") + std::string(100, '\0'), "Can't save incrementally to a non-dwg stream!"},
  };
  for (const Case& c : cases)
  {
    m_files.files[other] = memoryStream(c.bytes);
    try
    {
      pDb->save(KaString(other.c_str()), false);
      ADD_FAILURE() << c.message;
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eInvalidInput);
      EXPECT_NE(e.description().toUtf8().find(c.message), std::string::npos) << e.description().toUtf8();
    }
    EXPECT_EQ(bytesOf(m_files.files[other].get()), c.bytes) << c.message;
  }
  // A path that is no file is never made.
  EXPECT_THROW(pDb->save(KaString(L"/drawings/none.dwg"), false), KaError);
  EXPECT_FALSE(m_files.files.count("/drawings/none.dwg"));
  // Its own file: saved into it.
  recolour(pDb.get(), 0, 3);
  pDb->save(KaString(path.c_str()), false);
  const std::string saved = bytesOf(m_files.files[path].get());
  EXPECT_GT(saved.size(), file.size());
  EXPECT_TRUE(saved.compare(0x100, file.size() - 0x100, file, 0x100) == 0);
  EXPECT_EQ(readBackAsDxf(m_files.files[path].get()), fullSaveAsDxf(pDb.get()));
}

TEST_F(DwgIncrementalSave, CorpusFilesSaveIntoThemselves)
{
  int seen = 0;
  for (const auto& path : kaCorpusFiles("dwg"))
  {
    const std::string name = path.filename().string();
    const std::string bytes = kaReadFile(path);
    if (bytes.compare(0, 6, "AC1018") != 0 && bytes.compare(0, 6, "AC1021") != 0 && bytes.compare(0, 6, "AC1024") != 0 &&
        bytes.compare(0, 6, "AC1027") != 0 && bytes.compare(0, 6, "AC1032") != 0)
      continue;
    KaSmartPtr<KaStreamBuf> stream = memoryStream(bytes);
    KaDbDatabasePtr pDb;
    try
    {
      pDb = readFrom(stream.get());
    }
    catch (const KaError&)
    {
      continue; // the reader's own tests name what does not read
    }
    // The stamp the save compares is the one the load took.
    EXPECT_TRUE(KaDbIOModule::load()->lastModTime(stream.get()) ==
                static_cast<const KaTimeStamp&>(KaDbDatabaseImpl::getImpl(pDb.get())->getTDUUPDATE()))
        << name;
    if (bytes.compare(0, 6, "AC1032") != 0 || entities(pDb.get()).empty() || seen >= 6)
      continue;
    ++seen;
    ASSERT_NE(KaDbDatabaseFiling(pDb.get()).incrementalInfo(), nullptr) << name;
    recolour(pDb.get(), 0, 4);
    pDb->save(stream.get(), false);
    const std::string saved = bytesOf(stream.get());
    EXPECT_GE(saved.size(), bytes.size()) << name;
    EXPECT_EQ(readBackAsDxf(stream.get()), fullSaveAsDxf(pDb.get())) << name;
  }
  if (kaCorpusFiles("dwg").empty())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  EXPECT_GT(seen, 0);
}
