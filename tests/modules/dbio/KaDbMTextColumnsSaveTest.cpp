// After a save to 2018, which holds an MTEXT's columns in one MTEXT, a second save, or a copy of the drawing
// (wblock) saved, writes the columns as the first save and as a copy made before it do.
#include "KaCorpusFiles.h"
#include "KaDwgTestCore.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace
{
class MTextColumnsSave : public KaDwgTestCore
{
};

int mtextCount(const std::string& dxf)
{
  int n = 0;
  for (std::size_t at = dxf.find("\nMTEXT\r\n"); at != std::string::npos; at = dxf.find("\nMTEXT\r\n", at + 1))
    ++n;
  for (std::size_t at = dxf.find("\nMTEXT\n"); at != std::string::npos; at = dxf.find("\nMTEXT\n", at + 1))
    ++n;
  return n;
}

// The drawing's entities as written, without handles (a copy numbers its objects otherwise).
std::string entities(const std::string& dxf)
{
  const std::size_t from = dxf.find("ENTITIES");
  if (from == std::string::npos)
    return std::string();
  const std::size_t body = dxf.find('\n', from) + 1; // the codes and values after the name
  std::istringstream in(dxf.substr(body, dxf.find("ENDSEC", body) - body));
  std::string out, code, value;
  while (std::getline(in, code) && std::getline(in, value))
    if (code != "  5" && code != "330" && code != "340" && code != "350" && code != "360" && code != "1005")
      out += code + "\n" + value + "\n";
  return out;
}
} // namespace

TEST_F(MTextColumnsSave, SecondSaveAndWblockWriteTheColumnsAsTheFirstSave)
{
  for (const char* name : {"ezdxf_columns_R2007.dxf", "ezdxf_mtext_columns_R2000.dxf", "ezdxf_mtext_columns_R2007.dxf",
                           "ezdxf_mtext_framed_columns.dxf"})
  {
    const fs::path file = fs::path(KA_CORPUS) / "dxf" / name;
    if (!fs::exists(file))
      continue;
    SCOPED_TRACE(name);
    KaDbDatabasePtr pDb = readBytes(kaReadFile(file));
    const std::string first = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
    const std::string second = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
    KaDbDatabasePtr pWhole = pDb->wblock();
    const std::string copied = writeBytes(pWhole.get(), KaDb::kDxf, KaDb::kDHL_2018);
    EXPECT_EQ(mtextCount(second), mtextCount(first));
    EXPECT_EQ(mtextCount(copied), mtextCount(first));
    const std::string before = writeBytes(readBytes(kaReadFile(file))->wblock().get(), KaDb::kDxf, KaDb::kDHL_2018);
    EXPECT_EQ(mtextCount(copied), mtextCount(before));
    EXPECT_EQ(entities(second), entities(first));
    EXPECT_EQ(entities(copied), entities(before));
  }
}
