// Every object a corpus DWG file (R13 to 2018) brings is written to DXF or named in the log: a read or a
// write that drops an object without a word fails here. Also pinned: the 2013 drawings whose xrecords name
// owners that the file does not hold (neither in its object map nor anywhere in its objects section).
#include "KaDwgTestCore.h"
#include "KaCorpusFiles.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbObject.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableIterator.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
// The handles (groups 5 and 105) of a DXF text.
std::set<std::string> handlesOf(const std::string& dxf)
{
  std::set<std::string> handles;
  std::istringstream in(dxf);
  std::string code, value;
  auto trim = [](std::string s) {
    const auto b = s.find_first_not_of(" \r");
    const auto e = s.find_last_not_of(" \r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  while (std::getline(in, code) && std::getline(in, value))
  {
    code = trim(code);
    if (code == "5" || code == "105")
      handles.insert(trim(value));
  }
  return handles;
}

bool pagedOrLater(const std::string& head)
{
  return head == "AC1012" || head == "AC1014" || head == "AC1015" || head == "AC1018" || head == "AC1021" ||
         head == "AC1024" || head == "AC1027" || head == "AC1032";
}
} // namespace

class KaDwgCorpusLossTest : public KaDwgTestCore
{
};

TEST_F(KaDwgCorpusLossTest, EveryObjectOfACorpusDwgIsWrittenToDxfOrNamed)
{
  int files = 0;
  for (const fs::path& path : kaCorpusFiles("dwg"))
  {
    const std::string bytes = kaReadFile(path);
    if (!pagedOrLater(bytes.substr(0, 6)))
      continue;
    SCOPED_TRACE(path.filename().string());
    ++files;
    m_host.warnings.clear();
    KaDbDatabasePtr pDb = readBytes(bytes);
    const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    const std::set<std::string> written = handlesOf(dxf);
    const std::string log = warningsText();
    std::string lost;
    KaDbDatabaseFiling(pDb.get()).forEachLiveStub([&](KaDbStub* pStub) {
      KaRxObject* pObject = pStub->getObject().get();
      if (!pObject || pObject == pDb.get())
        return;
      const std::string handle = KaDbObjectId(pStub).getHandle().ascii().toUtf8();
      if (written.count(handle) || log.find("handle " + handle + ":") != std::string::npos ||
          log.find("(" + handle + ")") != std::string::npos)
        return;
      // An empty VX table (DWG's table of the viewport entities) goes without a word: DXF has none, a load
      // makes it again.
      const KaDbObjectPtr pOpen = KaDbObjectId(pStub).openObject(KaDb::kForRead);
      const auto* pTable = dynamic_cast<const KaDbSymbolTable*>(pOpen.get());
      if (pTable && pTable->isA()->name() == L"AcDbVXTable" && pTable->newIterator()->done())
        return;
      lost += " " + handle + "/" + pObject->isA()->name().toUtf8();
    });
    EXPECT_EQ(lost, "") << log;
  }
  if (!files)
    GTEST_SKIP() << "no DWG corpus at " << KA_CORPUS << "/dwg";
}

// The xrecords of these drawings name owners (a dictionary each) that no object of the file is: the
// xrecords are left out and named, nothing else is lost.
TEST_F(KaDwgCorpusLossTest, XrecordsWhoseOwnerTheFileLacksAreNamed)
{
  const struct
  {
    const char* file;
    const char* records[3];
    const char* owners[2];
  } cases[] = {{"2013_Arc.dwg", {"21A", "21D", "21E"}, {"219", "21C"}},
               {"2013_Line.dwg", {"227", "22A", "22B"}, {"226", "229"}},
               {"2013_RAY.dwg", {"21B", "21E", "21F"}, {"21A", "21D"}}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.file);
    const fs::path path = fs::path(KA_CORPUS) / "dwg" / c.file;
    if (!fs::is_regular_file(path))
      GTEST_SKIP() << "no corpus drawing " << path;
    m_host.warnings.clear();
    KaDbDatabasePtr pDb = readBytes(kaReadFile(path));
    for (const char* owner : c.owners)
    {
      const KaDbObjectId id = pDb->getKaDbObjectId(KaDbHandle(std::stoull(owner, nullptr, 16)));
      EXPECT_TRUE(id.isNull() || id.isErased()) << owner;
    }
    writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    const std::string log = warningsText();
    for (const char* record : c.records)
      EXPECT_NE(log.find(std::string("XRECORD handle ") + record + ": left out, the object that owns it"), std::string::npos)
          << log;
  }
}
