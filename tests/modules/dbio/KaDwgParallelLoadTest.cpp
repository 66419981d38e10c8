// A DWG file read on worker threads (the host's MtMode bit 1) gives the drawing a read on one thread
// gives: the same objects at the same handles with the same stub marks, the same warnings or failure, and
// the same DXF output byte for byte.
#include "KaDwgTestCore.h"
#include "KaCorpusFiles.h"
#include "KaDbAuditInfo.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"
#include "KaDbStub.h"
#include "KaDwgFileReader.h"
#include "KaDwgFilerController.h"
#include "KaDwgParallelLoader.h"
#include "KaHandleTree.h"
#include "KaResBuf.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// What a read gives, as text: its failure or its objects (handle, class, stub marks), warnings and DXF.
struct Outcome
{
  std::string failure, objects, warnings, dxf;
};

// The line where two texts part, with the lines around it from both.
std::string firstDifference(const std::string& a, const std::string& b)
{
  std::size_t at = 0, line = 1;
  while (at < a.size() && at < b.size() && a[at] == b[at])
    line += a[at++] == '\n';
  const auto around = [at](const std::string& s) {
    const std::size_t from = s.rfind('\n', at >= 80 ? at - 80 : 0);
    return s.substr(from == std::string::npos ? 0 : from, 300);
  };
  return std::to_string(line) + ":\n" + around(a) + "\n---\n" + around(b);
}

bool isObjectMapDwg(const std::string& bytes)
{
  static const char* const kVersions[] = {"AC1012", "AC1014", "AC1015", "AC1018", "AC1021", "AC1024", "AC1027", "AC1032"};
  for (const char* v : kVersions)
    if (bytes.compare(0, 6, v) == 0)
      return true;
  return false;
}
} // namespace

class KaDwgParallelLoadTest : public KaDwgTestCore
{
protected:
  Outcome read(const std::string& bytes, bool workers, bool recover)
  {
    m_host.setMtMode(workers ? 1 : 0);
    m_host.warnings.clear();
    Outcome out;
    KaDbAuditInfo audit;
    KaDbDatabasePtr pDb;
    try
    {
      pDb = readBytes(bytes, recover ? &audit : nullptr);
    }
    catch (const KaError& e)
    {
      out.failure = e.description().toUtf8();
    }
    out.warnings = warningsText();
    if (pDb.isNull())
      return out;
    std::ostringstream objects;
    for (KaHandleTreeIterator it(KaDbDatabaseFiling(pDb.get()).handleTree()); !it.done(); it.step())
    {
      KaDbStub* pStub = it.getCurrentObjectId();
      KaRxObject* pObject = pStub->getObject().get();
      objects << KaDbObjectId(pStub).getHandle().ascii().toUtf8() << ' ' << (pObject ? pObject->isA()->name().toUtf8() : "-")
              << ' ' << std::hex << pStub->flags() << std::dec << '\n';
    }
    out.objects = objects.str();
    out.dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    // Files before 2000 have no fingerprint: each read makes a new one.
    const std::string key = "$FINGERPRINTGUID\n  2\n";
    if (const std::size_t at = out.dxf.find(key); at != std::string::npos && bytes.compare(0, 6, "AC1015") < 0)
      out.dxf.replace(at + key.size(), out.dxf.find('\n', at + key.size()) - at - key.size(), "(made by the read)");
    return out;
  }

  void expectAlike(const std::string& bytes, bool recover, const std::string& what)
  {
    const Outcome one = read(bytes, false, recover);
    const Outcome many = read(bytes, true, recover);
    EXPECT_EQ(one.failure, many.failure) << what;
    EXPECT_EQ(one.warnings, many.warnings) << what;
    EXPECT_EQ(one.objects, many.objects) << what;
    EXPECT_TRUE(one.dxf == many.dxf) << what << ": the DXF outputs differ from line " << firstDifference(one.dxf, many.dxf);
  }
};

TEST_F(KaDwgParallelLoadTest, EveryCorpusDrawingReadsAlikeOnWorkerThreads)
{
  const std::vector<fs::path> files = kaCorpusFiles("dwg");
  if (files.empty())
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
  int compared = 0;
  for (const fs::path& path : files)
  {
    const std::string bytes = kaReadFile(path);
    if (!isObjectMapDwg(bytes))
      continue;
    for (const bool recover : {false, true})
      expectAlike(bytes, recover, path.filename().string() + (recover ? " (recover)" : ""));
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

// Damage met by a worker is named and fails where it fails on one thread: bytes flipped through files of
// each layout (R13 to 2000, 2004's pages, 2007's coded pages).
TEST_F(KaDwgParallelLoadTest, DamagedDrawingsFailAndRecoverAlike)
{
  for (const char* seed : {"small_r14.dwg", "small_2000.dwg", "small_2004.dwg", "small_2007.dwg"})
  {
    const std::string good = kaReadFile(fs::path(KA_DWG_SEEDS) / seed);
    ASSERT_FALSE(good.empty()) << seed;
    for (std::size_t i = 1; i <= 12; ++i)
    {
      std::string bad = good;
      const std::size_t at = good.size() * i / 13;
      bad[at] = static_cast<char>(bad[at] ^ 0x5A);
      for (const bool recover : {false, true})
        expectAlike(bad, recover, std::string(seed) + " byte " + std::to_string(at) + (recover ? " (recover)" : ""));
    }
  }
}

// The host decides: MtMode without bit 1 reads on the calling thread; with it the worker module gives
// at least two threads.
TEST_F(KaDwgParallelLoadTest, HostModeChoosesTheWorkers)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaDwgFilerController> pController = KaDwgFilerController::create();
  KaSmartPtr<KaStreamBuf> pStream = KaDxfTestCore::memoryStream(std::string());
  pController->startDbLoading(pDb.get(), nullptr);
  KaDwgFileReader reader(pDb.get(), pStream.get(), nullptr, pController.get());
  for (const int mode : {0, 2, 1, 3})
  {
    m_host.setMtMode(static_cast<KaInt16>(mode));
    KaSmartPtr<KaDwgParallelLoader> pLoader = KaDwgParallelLoader::create(reader);
    EXPECT_EQ(!pLoader.isNull(), (mode & 1) != 0) << mode;
    if (!pLoader.isNull())
    {
      EXPECT_GE(pLoader->threadCount(), 2u);
      EXPECT_FALSE(pLoader->readsOnWorker(4));   // block begins name their block
      EXPECT_FALSE(pLoader->readsOnWorker(51));  // layers tell the host
      EXPECT_FALSE(pLoader->readsOnWorker(56));  // the linetype table fills the drawing's cache
      EXPECT_TRUE(pLoader->readsOnWorker(42));   // dictionaries
      EXPECT_FALSE(pLoader->readsOnWorker(-1));
    }
  }
  KaDbDatabaseFiling(pDb.get()).dropFilerController();
}

// Text of files before 2007 is in the drawing's code page: each worker converts it on its own (a
// converter shared between threads mixed the texts of long MTEXTs). Read a few times, as a mix-up
// does not show on every read.
TEST_F(KaDwgParallelLoadTest, CodePageTextReadsAlikeOnWorkerThreads)
{
  const std::string dxf = kaReadFile(fs::path(KA_CORPUS) / "dxf" / "ezdxf_mtext_complex_inline_codes.dxf");
  if (dxf.empty())
    GTEST_SKIP() << "no DXF corpus at " << KA_CORPUS << "/dxf";
  const std::string dwg = writeBytes(readBytes(dxf).get(), KaDb::kDwg, KaDb::kDHL_2000);
  for (int i = 0; i < 4; ++i)
    expectAlike(dwg, false, "read " + std::to_string(i));
}

// A drawing of many batches: the workers are woken for each next batch while the one before is placed, and
// leave alike when an entry of a later batch fails. Damage lands among the objects of the later batches.
TEST_F(KaDwgParallelLoadTest, DrawingOfManyBatchesReadsAlike)
{
  std::string dxf = kaReadFile(fs::path(KA_CORPUS) / "dxf" / "ezdxf_mtext_complex_inline_codes.dxf");
  const std::size_t at = dxf.find("ENTITIES\n");
  if (at == std::string::npos)
    GTEST_SKIP() << "no DXF corpus at " << KA_CORPUS << "/dxf";
  std::string lines;
  for (std::size_t i = 0; i < KaDwgParallelLoader::kBatchPerThread * KaDwgParallelLoader::kMaxThreads * 3 + 100; ++i)
    lines += "  0\nLINE\n  8\n0\n 10\n" + std::to_string(i) + "\n 20\n0\n 30\n0\n 11\n" + std::to_string(i) + "\n 21\n1\n 31\n0\n";
  dxf.insert(at + 9, lines);
  KaDbDatabasePtr pDb = readBytes(dxf);
  for (const KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2018})
  {
    const std::string good = writeBytes(pDb.get(), KaDb::kDwg, version);
    expectAlike(good, false, "whole");
    if (version != KaDb::kDHL_2000)
      continue; // later versions' pages fail their check before any batch
    for (const std::size_t percent : {45, 70, 85})
    {
      std::string bad = good;
      const std::size_t flip = good.size() * percent / 100;
      bad[flip] = static_cast<char>(bad[flip] ^ 0x5A);
      for (const bool recover : {false, true})
        expectAlike(bad, recover, "byte " + std::to_string(flip) + (recover ? " (recover)" : ""));
    }
  }
}

// Objects that point back across batches: each record holds a hard pointer and a hard owner's reference to
// records read before it, some a batch back, so the workers mark the stubs of objects the reading thread is
// placing and closing. No mark may be lost: the stubs' marks match a read on one thread.
TEST_F(KaDwgParallelLoadTest, ReferencesIntoTheBatchBeingPlacedKeepTheirMarks)
{
  const std::string dxf = kaReadFile(fs::path(KA_CORPUS) / "dxf" / "ezdxf_mtext_complex_inline_codes.dxf");
  if (dxf.empty())
    GTEST_SKIP() << "no DXF corpus at " << KA_CORPUS << "/dxf";
  KaDbDatabasePtr pDb = readBytes(dxf);
  KaDbDictionaryPtr pNod = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForWrite).get());
  ASSERT_FALSE(pNod.isNull());
  KaDbDictionaryPtr pCross = KaDbDictionary::createObject();
  pNod->setAt(L"CROSS", pCross.get());
  const std::size_t batch = KaDwgParallelLoader::kBatchPerThread * KaDwgParallelLoader::kMaxThreads;
  std::vector<KaDbObjectId> ids;
  for (std::size_t i = 0; i < batch * 3 + 100; ++i)
  {
    KaDbXrecordPtr pRecord = KaDbXrecord::createObject();
    ids.push_back(pCross->setAt(KaString().format(L"R%zu", i), pRecord.get()));
    KaResBufPtr pChain = KaResBuf::newRb(1, L"record");
    if (i != 0)
    {
      // Back by a spread of distances, from the record before to more than a batch of the most threads.
      const std::size_t back = 1 + (i * 7919) % std::min(i, batch + 300);
      KaResBufPtr pLast = pChain->setNext(KaResBuf::newRb(340, ids[i - back]).get());
      if (i % 3 == 0)
        pLast->setNext(KaResBuf::newRb(360, ids[i - 1 - (i * 104729) % std::min(i, batch + 300)]).get());
    }
    pRecord->setFromRbChain(pChain.get());
  }
  pCross.release();
  pNod.release();
  for (const KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2018})
    expectAlike(writeBytes(pDb.get(), KaDb::kDwg, version), false, version == KaDb::kDHL_2000 ? "2000" : "2018");
}
