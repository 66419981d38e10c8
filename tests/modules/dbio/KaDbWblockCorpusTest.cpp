// Through the library, every corpus drawing the module reads is wblocked whole and written as 2018 DXF and DWG,
// and inserted into a new drawing as the block "INSERTED"; tests/e2e/judge_wblock.py then judges the outputs with
// ezdxf and LibreDWG's dwgread against the originals.
#include "KaCorpusFiles.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDwgTestCore.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
int entityCount(const KaDbObjectId& blockId)
{
  int n = 0;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.safeOpenObject().get());
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    ++n;
  return n;
}

// The program's header filer writes the DWG header section.
class WblockCorpus : public KaDwgTestCore
{
};
} // namespace

TEST_F(WblockCorpus, WholeDrawingsAndInsertsAreJudgedByOutsideReaders)
{
  const std::vector<fs::path> files = kaCorpusFiles("dxf");
  if (files.empty())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS;
  if (!KaDxfTestCore::haveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  const fs::path out = fs::temp_directory_path() / ("ka_wblock_corpus_" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out);
  std::set<std::string> versions;
  int written = 0;
  for (const fs::path& file : files)
  {
    KaDbDatabasePtr pSource;
    try
    {
      pSource = readBytes(kaReadFile(file));
    }
    catch (const KaError&)
    {
      continue; // drawings the module refuses are the corpus test's matter
    }
    const std::string name = file.filename().string();
    SCOPED_TRACE(name);
    try
    {
      // The drawing as read: the plain save, which converts the drawing for its version, comes last.
      KaDbDatabasePtr pWhole = pSource->wblock();
      const std::string dxf = writeBytes(pWhole.get(), KaDb::kDxf, KaDb::kDHL_2018);
      const std::string dwg = writeBytes(pWhole.get(), KaDb::kDwg, KaDb::kDHL_2018);
      KaDbDatabasePtr pHost = m_host.createDatabase(true);
      const KaDbObjectId block = pHost->insert(KaString(L"INSERTED"), pSource.get());
      EXPECT_EQ(entityCount(block), entityCount(pSource->getModelSpaceId()));
      const std::string inserted = writeBytes(pHost.get(), KaDb::kDxf, KaDb::kDHL_2018);
      const std::string plain = writeBytes(pSource.get(), KaDb::kDwg, KaDb::kDHL_2018);
      std::ofstream(out / (name + ".plain.dwg"), std::ios::binary) << plain;
      std::ofstream(out / (name + ".wblock.dwg"), std::ios::binary) << dwg;
      std::ofstream(out / (name + ".insert.dxf"), std::ios::binary) << inserted;
      std::ofstream(out / (name + ".wblock.dxf"), std::ios::binary) << dxf;
      ++written;
      versions.insert(std::to_string(pSource->originalFileVersion()));
    }
    catch (const KaError& e)
    {
      // The judge names it, as a known exception or as a failure.
      std::ofstream(out / (name + ".error")) << e.what() << "\n";
    }
  }
  const std::string report = KaDxfTestCore::runCommand("/usr/bin/python3 " + std::string(KA_SOURCE_DIR) + "/tests/e2e/judge_wblock.py " +
                                        (fs::path(KA_CORPUS) / "dxf").string() + " " + out.string() + " " +
                                        std::string(KA_CORPUS) + "/../judges/libredwg/bin/dwgread 2>&1");
  std::printf("%s", report.c_str());
  std::istringstream lines(report);
  int passed = 0;
  for (std::string line; std::getline(lines, line);)
  {
    EXPECT_NE(line.rfind("FAIL ", 0), 0u) << line;
    EXPECT_NE(line.rfind("STALE ", 0), 0u) << line;
    passed += line.rfind("ok ", 0) == 0;
  }
  EXPECT_GE(passed, 10);
  EXPECT_GE(versions.size(), 4u);
  std::printf("%d drawings wblocked and inserted, %d judged good, %zu file versions\n", written, passed, versions.size());
  std::error_code ec;
  if (!::testing::Test::HasFailure())
    fs::remove_all(out, ec);
}
