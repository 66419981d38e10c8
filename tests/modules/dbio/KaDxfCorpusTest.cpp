// Real drawings of other programs: every valid DXF file of the shared corpus is read, written as
// 2018 ASCII DXF and read back; the second writing must equal the first (header values, classes,
// handles and objects alike), and ASCII to binary and back must give the same drawing.
#include "KaDxfTestCore.h"
#include "KaCorpusFiles.h"
#include "KaDbDatabaseFiling.h"
#include "KaHandleTree.h"
#include "KaDbStub.h"
#include "KaResBuf.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
// The linked columns the drawing's MTEXTs list (the form up to 2013), which a 2018 file holds in the first
// column: their handles.
std::set<KaUInt64> linkedColumns(KaDbDatabase* pDb)
{
  std::set<KaUInt64> out;
  for (KaHandleTreeIterator it(KaDbDatabaseFiling(pDb).handleTree()); !it.done(); it.step())
  {
    KaDbStub* pStub = it.getCurrentObjectId();
    if (!dynamic_cast<KaDbObject*>(pStub->getObject().get()) || pStub->getObject().get() == pDb)
      continue;
    const KaDbObjectPtr pObject = KaDbObjectId(pStub).openObject(KaDb::kForRead, true);
    if (pObject.isNull())
      continue;
    bool inList = false;
    for (KaResBufPtr rb = pObject->xData(L"ACAD"); !rb.isNull(); rb = rb->next())
    {
      if (rb->restype() == 1000)
        inList = rb->getString() == KaString(L"ACAD_MTEXT_COLUMNS_BEGIN") ||
                 (inList && rb->getString() != KaString(L"ACAD_MTEXT_COLUMNS_END"));
      else if (inList && rb->restype() == 1005)
        out.insert(KaUInt64(rb->getHandle()));
    }
  }
  return out;
}

// Whether a 2018 save has another object write this one (a linked column of an MTEXT), or one that owns it.
bool writtenByAnother(KaDbStub* pStub, const std::set<KaUInt64>& columns)
{
  for (int depth = 0; pStub && depth < 64; ++depth, pStub = pStub->owner())
    if (columns.count(KaUInt64(KaDbObjectId(pStub).getHandle())))
      return true;
  return false;
}

// Handles of the objects a database holds, with their class names; the linked columns left out.
std::vector<std::pair<KaUInt64, std::wstring>> objectsOf(KaDbDatabase* pDb)
{
  const std::set<KaUInt64> columns = linkedColumns(pDb);
  std::vector<std::pair<KaUInt64, std::wstring>> out;
  for (KaHandleTreeIterator it(KaDbDatabaseFiling(pDb).handleTree()); !it.done(); it.step())
  {
    KaDbStub* pStub = it.getCurrentObjectId();
    KaRxObject* pObject = pStub->getObject().get();
    if (!pObject || pObject == pDb || writtenByAnother(pStub, columns))
      continue;
    out.emplace_back(KaUInt64(KaDbObjectId(pStub).getHandle()), pObject->isA() ? pObject->isA()->name().str() : L"");
  }
  return out;
}

// The first line where two texts differ, for a message that fits a screen.
std::string firstDifference(const std::string& a, const std::string& b)
{
  std::size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i])
    ++i;
  const std::size_t from = a.rfind('\n', i == 0 ? 0 : i - 1);
  const std::size_t start = from == std::string::npos ? 0 : from + 1;
  return "at byte " + std::to_string(i) + ": '" + a.substr(start, 60) + "' vs '" + b.substr(start, 60) + "'";
}

std::vector<std::wstring> classesOf(KaDbDatabase* pDb)
{
  std::vector<std::wstring> out;
  const KaDbDatabaseFiling classes(pDb);
  for (KaUInt32 i = 0; i < classes.classCount(); ++i)
    if (auto* pClass = dynamic_cast<KaRxClass*>(classes.classAt(i).get()))
      out.push_back(pClass->name().str() + L"|" + pClass->dxfName().str());
  return out;
}
} // namespace

class DxfCorpus : public KaDxfTestCore
{
};

TEST_F(DxfCorpus, EveryFileConvertsTo2018AndReadsBackEqual)
{
  const std::vector<fs::path> files = kaCorpusFiles("dxf");
  if (files.empty())
    GTEST_SKIP() << "no corpus at " << KA_CORPUS << "/dxf";
  int read = 0, equal = 0, binaryEqual = 0, refused = 0, older = 0;
  const char* outDir = std::getenv("KA_DXF_OUT");
  for (const fs::path& file : files)
  {
    SCOPED_TRACE(file.filename().string());
    const std::string bytes = kaReadFile(file);
    KaDbDatabasePtr pDb;
    try
    {
      pDb = readBytes(bytes);
    }
    catch (const KaError& e)
    {
      ++refused;
      std::printf("refused %s: %ls\n", file.filename().c_str(), e.detail().c_str());
      continue;
    }
    ++read;
    if (std::getenv("KA_DXF_STATS"))
    {
      std::map<std::wstring, int> byClass;
      for (const auto& o : objectsOf(pDb.get()))
        ++byClass[o.second];
      for (const auto& [n, c] : byClass)
        std::printf("  %ls %d\n", n.c_str(), c);
      for (const KaString& w : m_host.warnings)
        std::printf("  warning: %ls\n", w.c_str());
      m_host.warnings.clear();
    }
    const std::string a = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    if (outDir)
    {
      // For looking at by hand: the 2018 conversion, the R12 one and the binary 2018 one.
      std::ofstream(fs::path(outDir) / file.filename(), std::ios::binary) << a;
      fs::create_directories(fs::path(outDir) / "r12");
      std::ofstream(fs::path(outDir) / "r12" / file.filename(), std::ios::binary)
          << writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
      fs::create_directories(fs::path(outDir) / "bin");
      std::ofstream(fs::path(outDir) / "bin" / file.filename(), std::ios::binary)
          << writeBytes(pDb.get(), KaDb::kDxb, KaDb::kDHL_2018);
    }
    KaDbDatabasePtr pBack = readBytes(a);
    const std::string b = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
    // Files of R13 and later come back with every object at its handle, of the same class; older
    // files have no form in 2018 files until their classes are built (their objects are left out).
    const bool sameObjects = pDb->originalFileVersion() <= KaDb::kDHL_R12 || objectsOf(pDb.get()) == objectsOf(pBack.get());
    // The written file lists the classes of its built objects that the original did not: from the first
    // written file on, the class list stays the same.
    // Entities of older files are carried in their upgraded form and read back through their classes,
    // which write them in their own spelling: from there on the file stays the same.
    const bool olderFile = pDb->originalFileVersion() <= KaDb::kDHL_R12;
    const std::string& settled = olderFile ? b : a;
    const bool same = (olderFile ? writeBytes(readBytes(b).get(), KaDb::kDxf, KaDb::kDHL_2018) == b : a == b) &&
                      sameObjects && classesOf(pBack.get()) == classesOf(readBytes(b).get());
    EXPECT_TRUE(sameObjects);
    EXPECT_TRUE(same) << firstDifference(a, b);
    older += pDb->originalFileVersion() <= KaDb::kDHL_R12;
    equal += same;
    const std::string bin = writeBytes(pBack.get(), KaDb::kDxb, KaDb::kDHL_2018);
    KaDbDatabasePtr pFromBinary = readBytes(bin);
    const std::string c = writeBytes(pFromBinary.get(), KaDb::kDxf, KaDb::kDHL_2018);
    EXPECT_TRUE(settled == c) << firstDifference(settled, c);
    binaryEqual += settled == c;
  }
  std::printf("corpus: %zu files, %d read (%d of R12 or before), %d refused, %d read back equal, %d equal through "
              "binary\n",
              files.size(), read, older, refused, equal, binaryEqual);
}
