// After a save to 2018, which holds an MTEXT's columns in one MTEXT, a second save, or a copy of the drawing
// (wblock) saved, writes the columns as the first save and as a copy made before it do; the drawing in
// memory keeps its linked columns as they were.
#include "KaCorpusFiles.h"
#include "KaDbEntity.h"
#include "KaDbUtils.h"
#include "KaDwgTestCore.h"
#include "KaMemoryDwgFiler.h"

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

// An MTEXT as the drawing holds it: what a copy carries (its fields, its linked columns, its extended data),
// the pieces its explode gives, and whether a save writes it itself.
struct MTextState
{
  std::vector<KaUInt8> copied;
  int pieces = 0;
  bool writtenItself = false;
  bool operator==(const MTextState&) const = default;
};

std::vector<KaDbObjectId> mtextIds(KaDbDatabase* pDb)
{
  std::vector<KaDbObjectId> ids;
  for (const KaDbObjectId& id : KaDbUtils::liveObjectIds(pDb))
    if (id.objectClass() && id.objectClass()->dxfName() == KaString(L"MTEXT"))
      ids.push_back(id);
  return ids;
}

std::vector<MTextState> mtextStates(KaDbDatabase* pDb)
{
  std::vector<MTextState> states;
  for (const KaDbObjectId& id : mtextIds(pDb))
  {
    KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
    KaMemoryDwgFiler filer;
    pObject->dwgOut(&filer);
    KaDbEntityPtrArray pieces;
    EXPECT_EQ(KaDbEntity::cast(pObject.get())->explode(pieces), eOk);
    states.push_back({filer.bytes(), static_cast<int>(pieces.size()), pObject->saveAsClass(pObject->isA()) != nullptr});
  }
  return states;
}

// The further columns an MTEXT's extended data lists.
int linkedColumns(const KaDbObjectId& id)
{
  KaDbObjectPtr pObject = id.openObject(KaDb::kForRead);
  int n = 0;
  for (KaResBufPtr rb = pObject->xData(L"ACAD"); !rb.isNull(); rb = rb->next())
    n += rb->restype() == 1005;
  return n;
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

// A save to 2018 writes linked columns as one MTEXT without changing the drawing: the columns, their explode
// and a copy are as before it; the first column erased afterwards leaves the others to be written themselves.
TEST_F(MTextColumnsSave, SaveTo2018LeavesTheDrawingAsItWas)
{
  for (const char* name : {"ezdxf_mtext_columns_R2000.dxf", "ezdxf_columns_R2007.dxf"})
  {
    const fs::path file = fs::path(KA_CORPUS) / "dxf" / name;
    if (!fs::exists(file))
      continue;
    SCOPED_TRACE(name);
    KaDbDatabasePtr pDb = readBytes(kaReadFile(file));
    // A DWG save gives each entity its linetype record: the state is taken after one that does not merge.
    writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2013);
    const std::vector<MTextState> before = mtextStates(pDb.get());
    const std::string copyBefore = entities(writeBytes(pDb->wblock().get(), KaDb::kDxf, KaDb::kDHL_2013));
    for (KaDb::SaveType type : {KaDb::kDwg, KaDb::kDxf})
    {
      writeBytes(pDb.get(), type, KaDb::kDHL_2018);
      EXPECT_TRUE(mtextStates(pDb.get()) == before) << "after a save of type " << type;
    }
    EXPECT_EQ(entities(writeBytes(pDb->wblock().get(), KaDb::kDxf, KaDb::kDHL_2013)), copyBefore);

    const int merged = mtextCount(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018));
    std::vector<KaDbObjectId> ids = mtextIds(pDb.get());
    const auto first = std::find_if(ids.begin(), ids.end(), [](const KaDbObjectId& id) { return linkedColumns(id) > 0; });
    ASSERT_NE(first, ids.end());
    const int columns = linkedColumns(*first);
    ASSERT_EQ(first->openObject(KaDb::kForWrite)->erase(), eOk);
    EXPECT_EQ(mtextCount(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018)), merged - 1 + columns);
  }
}

// A save to 2013 writes the columns of a 2018 MTEXT as linked MTEXTs without changing the drawing: no MTEXT
// made for a column stays in it, and the first keeps its whole text.
TEST_F(MTextColumnsSave, SaveTo2013LeavesTheDrawingAsItWas)
{
  const fs::path file = fs::path(KA_CORPUS) / "dxf" / "ezdxf_mtext_columns_R2018.dxf";
  if (!fs::exists(file))
    GTEST_SKIP() << "no " << file;
  KaDbDatabasePtr pDb = readBytes(kaReadFile(file));
  writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
  const std::vector<MTextState> before = mtextStates(pDb.get());
  const std::string first = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2013);
  ASSERT_GT(mtextCount(first), static_cast<int>(before.size())); // columns written as MTEXTs of their own
  for (KaDb::SaveType type : {KaDb::kDwg, KaDb::kDxf})
  {
    writeBytes(pDb.get(), type, KaDb::kDHL_2013);
    EXPECT_TRUE(mtextStates(pDb.get()) == before) << "after a save of type " << type;
  }
  EXPECT_EQ(entities(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2013)), entities(first));
}
