// A new drawing made in code: its default objects in the order that decides their handles, and its DXF
// in every version the program writes, opened by an outside reader with nothing to fix.
#include "KaDxfTestCore.h"

#include "KaDbDictionary.h"
#include "KaResultOf.h"
#include "KaDbSymbolTableRecord.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace
{
std::string typeOf(const KaDbObjectId& id)
{
  KaDbObjectPtr p = id.openObject(KaDb::kForRead);
  if (p.isNull())
    return "?";
  std::string type = p->isA()->dxfName().toUtf8();
  if (KaDbSymbolTableRecord* pRecord = KaDbSymbolTableRecord::cast(p.get()))
    type += " " + pRecord->getName().toUtf8();
  return type;
}
} // namespace

// ezdxf opens each file and its audit finds nothing to fix: "name errors fixes", one line a file.
const char* const kAudit = R"(
import sys, os, logging
import ezdxf
logging.disable(logging.CRITICAL)
for f in sorted(os.listdir(sys.argv[1])):
    try:
        doc = ezdxf.readfile(os.path.join(sys.argv[1], f))
        a = doc.audit()
        print(f, len(a.errors), len(a.fixes))
    except Exception as e:
        print(f, -1, -1)
)";

class DxfNewDrawing : public KaDxfTestCore
{
protected:
  // Every object of the drawing by handle: its DXF type, and a record's name.
  std::map<KaUInt64, std::string> objects(KaDbDatabase* pDb)
  {
    std::map<KaUInt64, std::string> out;
    const KaUInt64 end = static_cast<KaUInt64>(pDb->handseed());
    for (KaUInt64 h = 1; h < end; ++h)
    {
      const KaDbObjectId id = pDb->getKaDbObjectId(KaDbHandle(h));
      if (!id.isNull() && !id.isErased())
        out[h] = typeOf(id);
    }
    return out;
  }
};

// The objects of a new drawing in the order of their creation, which gives their handles: handles 4, 0x13
// and the one after the standard dimension style are never used.
TEST_F(DxfNewDrawing, DefaultObjectsTakeTheirHandlesInOrder)
{
  for (const KaDb::MeasurementValue measurement : {KaDb::kEnglish, KaDb::kMetric})
  {
    KaDbDatabasePtr pDb = m_host.createDatabase(true, measurement);
    const std::map<KaUInt64, std::string> got = objects(pDb.get());
    const bool metric = measurement == KaDb::kMetric;
    std::map<KaUInt64, std::string> want = {
        {0x1, "TABLE"}, {0x2, "TABLE"}, {0x3, "TABLE"}, {0x5, "TABLE"}, {0x6, "TABLE"}, {0x7, "TABLE"},
        {0x8, "TABLE"}, {0x9, "TABLE"}, {0xA, "TABLE"}, {0xB, "TABLE"}, {0xC, "DICTIONARY"}, {0xD, "DICTIONARY"},
        {0xE, "ACDBDICTIONARYWDFLT"}, {0xF, "ACDBPLACEHOLDER"}, {0x10, "LAYER 0"}, {0x11, "STYLE Standard"},
        {0x12, "APPID ACAD"}, {0x14, "LTYPE ByBlock"}, {0x15, "LTYPE ByLayer"}, {0x16, "LTYPE Continuous"}};
    // The standard multiline style and its dictionary, when the entity module makes the style.
    const bool mlineStyle = got.count(0x18) && got.at(0x18) == "MLINESTYLE";
    KaUInt64 h = mlineStyle ? 0x19 : 0x17;
    if (mlineStyle)
    {
      want[0x17] = "DICTIONARY";
      want[0x18] = "MLINESTYLE";
    }
    for (const char* t : {"DICTIONARY", "DICTIONARY", "BLOCK_RECORD *Paper_Space", "BLOCK", "ENDBLK", "LAYOUT",
                          "BLOCK_RECORD *Model_Space", "BLOCK", "ENDBLK", "LAYOUT", "BLOCK_RECORD *Paper_Space0",
                          "BLOCK", "ENDBLK", "LAYOUT", metric ? "DIMSTYLE ISO-25" : "DIMSTYLE Standard"})
      want[h++] = t;
    ++h; // skipped
    want[h++] = "VPORT *Active";
    want[h++] = "DICTIONARY";
    for (int i = 0; i < 24; ++i)
      want[h++] = "VISUALSTYLE";
    want[h++] = "DICTIONARY";
    for (int i = 0; i < 3; ++i)
      want[h++] = "MATERIAL";
    want[h++] = "DICTIONARY";
    for (int i = 0; i < 17; ++i)
      want[h++] = "SCALE";
    for (const char* t : {"DICTIONARY", "TABLESTYLE", "DICTIONARY", "MLEADERSTYLE"})
      want[h++] = t;
    EXPECT_EQ(got, want) << (metric ? "metric" : "imperial");
    EXPECT_FALSE(pDb->newRegApp(KaString(L"ACAD")));
    EXPECT_TRUE(pDb->newRegApp(KaString(L"OTHER")));
    EXPECT_EQ(pDb->getMEASUREMENT(), measurement);
    EXPECT_EQ(pDb->getCLAYER(), pDb->getLayerZeroId());
    EXPECT_EQ(pDb->getCELTYPE(), pDb->getLinetypeByLayerId());
    EXPECT_EQ(pDb->getTEXTSTYLE(), pDb->getTextStyleStandardId());
    EXPECT_EQ(pDb->dimtxsty(), pDb->getTextStyleStandardId());
    EXPECT_EQ(pDb->getDIMSTYLE().getHandle(), KaDbHandle(mlineStyle ? 0x27 : 0x25));
    EXPECT_EQ(pDb->getCMATERIAL(), pDb->byLayerMaterialId());
    // Nothing the contents made can be undone, and they are made once.
    EXPECT_FALSE(pDb->hasUndo());
    EXPECT_EQ(kaResultOf([&] { pDb->initialize(measurement); }), eNotApplicable);
  }
}

class CoreOnlyDatabase : public KaDbDatabase
{
public:
  bool usingCoreOnly() const override { return true; }
};

// Without the entity module: no dimension-style table, style or multiline style, and DIMSTYLE null.
TEST_F(DxfNewDrawing, CoreOnlyDrawingLeavesOutTheEntityModulesObjects)
{
  KaSmartPtr<KaDbDatabase> pDb(new CoreOnlyDatabase);
  pDb->release();
  pDb->initialize(KaDb::kEnglish);
  EXPECT_TRUE(pDb->getDimStyleTableId().isNull());
  EXPECT_TRUE(pDb->getDIMSTYLE().isNull());
  EXPECT_TRUE(pDb->getMLStyleDictionaryId(false).isNull());
  EXPECT_TRUE(pDb->getTableStyleDictionaryId(false).isNull());
  EXPECT_FALSE(pDb->getLayerZeroId().isNull());
  EXPECT_FALSE(pDb->getVisualStyleDictionaryId(false).isNull());
}

// Acceptance: a new drawing written in every DXF version and both encodings opens in an outside reader
// whose audit finds nothing to fix, with no warning of ours.
TEST_F(DxfNewDrawing, EveryDxfVersionOpensInAnOutsideReaderWithNothingToFix)
{
  if (!haveEzdxf())
    GTEST_SKIP() << "python3-ezdxf is not installed";
  namespace fs = std::filesystem;
  const fs::path out = fs::temp_directory_path() / ("ka_new_drawing_" + std::to_string(::getpid()));
  fs::remove_all(out);
  fs::create_directories(out / "dxf");
  std::ofstream(out / "audit.py") << kAudit;
  int written = 0;
  for (const KaDb::MeasurementValue measurement : {KaDb::kEnglish, KaDb::kMetric})
    for (const KaDb::DwgVersion version : {KaDb::kDHL_R9, KaDb::kDHL_R10, KaDb::kDHL_R12, KaDb::kDHL_R13, KaDb::kDHL_R14,
                                           KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010,
                                           KaDb::kDHL_2013, KaDb::kDHL_2018})
      for (const KaDb::SaveType type : {KaDb::kDxf, KaDb::kDxb})
      {
        m_host.warnings.clear();
        KaDbDatabasePtr pDb = m_host.createDatabase(true, measurement);
        const std::string name = std::string(measurement ? "metric" : "imperial") + "-" + std::to_string(version) +
                                 (type == KaDb::kDxf ? ".dxf" : ".dxb.dxf");
        std::ofstream(out / "dxf" / name, std::ios::binary) << writeBytes(pDb.get(), type, version);
        ++written;
        // Older versions leave out, named, what they cannot hold; the current one keeps everything.
        if (version == KaDb::kDHL_2018)
          for (const KaString& w : m_host.warnings)
            ADD_FAILURE() << name << ": " << w.toUtf8();
      }
  std::istringstream lines(runCommand("/usr/bin/python3 " + (out / "audit.py").string() + " " + (out / "dxf").string() +
                                      " 2>/dev/null"));
  std::string name;
  int errors = 0, fixes = 0, checked = 0;
  while (lines >> name >> errors >> fixes)
  {
    ++checked;
    EXPECT_EQ(errors, 0) << name << (errors < 0 ? ": ezdxf cannot open it" : ": ezdxf's audit finds errors");
    EXPECT_EQ(fixes, 0) << name << ": ezdxf's audit fixes it";
  }
  EXPECT_EQ(checked, written);
  if (!HasFailure())
    fs::remove_all(out);
}
