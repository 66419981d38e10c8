// The TABLES section through the tables of the core: heads and records become objects where their
// classes are built, in the R13 form and the R12 form, and are written back from them.
#include "KaDxfTestCore.h"
#include "KaDbSymUtil.h"
#include "KaDxfItems.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbDxfRawObject.h"
#include "KaDbDimStyleTable.h"
#include "KaDbDimStyleTableRecord.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableRecord.h"

#include <algorithm>

namespace
{
// Turns a host message into plain text for comparing and printing. A character outside ASCII
// becomes a question mark, so such characters cannot be told apart in the results.
std::string asciiOf(const KaString& s)
{
  std::string out;
  for (const wchar_t* p = s.c_str(); *p; ++p)
    out += static_cast<char>(*p < 128 ? *p : '?');
  return out;
}

// An empty ENTITIES section and the end of file, shared by the drawings whose only content is in
// their tables.
const std::string kTail = "0|SECTION;2|ENTITIES;0|ENDSEC;0|EOF";

// Wraps records in an APPID table with handle 9. The table's count, group 70, stays 3 however many
// records are passed, so the tests also show that the reader does not depend on it. The handle
// seed of 100 lies above the handles used in the records.
std::string file2000(const std::string& records)
{
  return kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
             "0|TABLE;2|APPID;5|9;330|0;100|AcDbSymbolTable;70|3;" + records + "0|ENDTAB;0|ENDSEC;" + kTail);
}

// One APPID record in the R13 form. Its owner is fixed to 9, the table handle that file2000
// writes, so the two must change together. The text ends with a separator, so records can be
// joined by simple addition.
std::string appid2000(const char* handle, const char* name, int flags = 0)
{
  return std::string("0|APPID;5|") + handle + ";330|9;100|AcDbSymbolTableRecord;100|AcDbRegAppTableRecord;2|" + name +
         ";70|" + std::to_string(flags) + ";";
}
} // namespace

class DxfTables : public KaDxfTestCore
{
protected:
  // Opens the table for reading. The tests that keep the returned pointer release it before they
  // write the drawing.
  KaDbRegAppTablePtr regApps(KaDbDatabase* pDb)
  {
    return KaDbRegAppTable::cast(pDb->getRegAppTableId().openObject(KaDb::kForRead).get());
  }
  // Gives the messages of afterFragment as plain text in their order, so a test can compare the
  // whole list with ordinary literals.
  std::vector<std::string> warnings()
  {
    std::vector<std::string> out;
    for (const KaString& w : afterFragment())
      out.push_back(asciiOf(w));
    return out;
  }
};

TEST_F(DxfTables, RecordsOfABuiltTableBecomeObjectsAndAreWrittenBack)
{
  // The flags 0x41 are 64 + 1, chosen to see which bits come back when the record is written.
  KaDbDatabasePtr pDb = readFragment(file2000(appid2000("12", "ACAD") + appid2000("13", "Other App", 0x41)));
  KaDbRegAppTablePtr pTable = regApps(pDb.get());
  ASSERT_FALSE(pTable.isNull());
  EXPECT_EQ(pTable->objectId().getHandle().ascii(), L"9");
  // The lookup ignores case: the record is stored as "Other App".
  EXPECT_EQ(pTable->getAt(L"other app").getHandle().ascii(), L"13");
  EXPECT_EQ(pDb->getRegAppAcadId().getHandle().ascii(), L"12");
  // The message after the check is built only when it fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(m_host.warnings.empty()) << asciiOf(m_host.warnings.front());
  pTable.release();
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  // The table's count is now 2, taken from its records and not from the 3 in the file that was
  // read.
  EXPECT_TRUE(kaContains(out, kaDxfItems("0|TABLE;2|APPID;5|9;330|0;100|AcDbSymbolTable;70|     2;0|APPID;5|12;330|9;"
                                "100|AcDbSymbolTableRecord;100|AcDbRegAppTableRecord;2|ACAD;70|     0;0|APPID;5|13;")))
      << out;
  // Of the flags 0x41 only the 1 is written; bit 64 is dropped.
  EXPECT_TRUE(kaContains(out, kaDxfItems("2|Other App;70|     1;0|ENDTAB;"))) << out;
  // The same to R12: no markers, no handles on the records, names as R12 holds them, each change named.
  m_host.warnings.clear();
  // The save to R12 renames the record in the output only, while the warning still gives the
  // handle 13 it has in the drawing.
  const std::string r12 = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  EXPECT_TRUE(kaContains(r12, kaDxfItems("0|TABLE;2|APPID;70|     2;0|APPID;2|ACAD;70|     0;0|APPID;2|OTHER_APP;70|     1;0|ENDTAB;")))
      << r12;
  // The whole list is compared, so an additional message or another order fails the test too.
  EXPECT_EQ(warnings(), (std::vector<std::string>{
                            "APPID handle 13: name \"Other App\" written as \"OTHER_APP\", AC1009 names are short and upper case",
                            "Section TABLES: table BLOCK_RECORD left out, DXF AC1009 keeps blocks without records",
                            "Section OBJECTS: left out, DXF AC1009 cannot hold it"}));
}

// Extended data read by name follows its application's record when a save to R14 or older renames it.
TEST_F(DxfTables, ExtendedDataNamesTheRenamedApplication)
{
  // Both versions take short upper case names, but only R14 writes subclass markers, so the
  // renaming is tested in both forms of the file.
  for (KaDb::DwgVersion version : {KaDb::kDHL_R12, KaDb::kDHL_R14})
  {
    SCOPED_TRACE(version);
    // The long name stands in two places, the APPID record 13 and group 1001 of the LINE. If only
    // the record were renamed, the extended data would name an application the file does not have.
    const std::string drawing = kaDxfItems(
        "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
        "0|TABLE;2|APPID;5|9;330|0;100|AcDbSymbolTable;70|2;" + appid2000("12", "ACAD") +
        appid2000("13", "A long application name of many words") + "0|ENDTAB;0|ENDSEC;0|SECTION;2|ENTITIES;"
        "0|LINE;5|40;100|AcDbEntity;8|0;100|AcDbLine;10|0;20|0;30|0;11|1;21|1;31|0;"
        "1001|A long application name of many words;1000|kept;0|ENDSEC;0|EOF");
    // The temporary drawing lives until the end of this statement, long enough for the write.
    const std::string out = writeBytes(readFragment(drawing).get(), KaDb::kDxf, version);
    EXPECT_TRUE(kaContains(out, kaDxfItems("2|A_LONG_APPLICATION_NAME_OF;"))) << out;
    EXPECT_TRUE(kaContains(out, kaDxfItems("1001|A_LONG_APPLICATION_NAME_OF;1000|kept;"))) << out;
    // The end of the old name must be gone from the whole file, from the table and the extended
    // data alike.
    EXPECT_FALSE(kaContains(out, "many words"));
  }
}

TEST_F(DxfTables, DuplicateAndEmptyNamesAreNamedAndLeftOut)
{
  // Record 13 repeats the name of record 12 in another case, which counts as a duplicate, and
  // record 14 has an empty name. The first record with a name is kept.
  KaDbDatabasePtr pDb = readFragment(file2000(appid2000("12", "ACAD") + appid2000("13", "acad") + appid2000("14", "")));
  KaDbRegAppTablePtr pTable = regApps(pDb.get());
  ASSERT_FALSE(pTable.isNull());
  EXPECT_EQ(KaDbSymbolTableImpl::getImpl(pTable.get())->items().size(), 1u);
  // The texts are the catalogue's 688 ("Duplicate record name ...") and 685 ("Record name is empty").
  const std::vector<std::string> found = warnings();
  // Stops the test here if a message is missing, because the lines below index into the list.
  ASSERT_EQ(found.size(), 2u);
  // Calling rfind with position 0 can only match at the start, so this checks how the message
  // begins.
  EXPECT_EQ(found[0].rfind("APPID handle 13: ", 0), 0u) << found[0];
  EXPECT_EQ(found[1].rfind("APPID handle 14: ", 0), 0u) << found[1];
  EXPECT_TRUE(kaContains(found[0], " - Ignored")) << found[0];
  pTable.release();
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  // What was left out on reading must not come back on writing, so both handles are searched for
  // in the output.
  EXPECT_FALSE(kaContains(out, kaDxfItems("5|13;"))) << out;
  EXPECT_FALSE(kaContains(out, kaDxfItems("5|14;"))) << out;
}

TEST_F(DxfTables, AnUnreadableRecordIsNamedAndLeftOut)
{
  // Record 13 has no group 70, which is all that sets it apart from what appid2000 writes. The
  // reader gives up this one record and goes on with the table.
  KaDbDatabasePtr pDb = readFragment(file2000(appid2000("12", "ACAD") +
                                           "0|APPID;5|13;330|9;100|AcDbSymbolTableRecord;100|AcDbRegAppTableRecord;2|X;"));
  ASSERT_EQ(m_host.warnings.size(), 1u);
  // Only the start of the message is compared; the reason in the brackets is left open.
  EXPECT_EQ(asciiOf(m_host.warnings[0]).rfind("APPID handle 13: left out, its groups make no record (", 0), 0u)
      << asciiOf(m_host.warnings[0]);
  // The good record, ACAD, is still in the table.
  EXPECT_EQ(KaDbSymbolTableImpl::getImpl(regApps(pDb.get()).get())->items().size(), 1u);
}

TEST_F(DxfTables, R12RecordsGetHandlesAndALaterDefinitionReplacesAnEarlierOne)
{
  // Three records without handles, of which MINE and mine are one name to the table. Two must
  // remain, and the later definition wins.
  const std::string r12 = kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1009;0|ENDSEC;0|SECTION;2|TABLES;"
                              "0|TABLE;2|APPID;70|2;0|APPID;2|ACAD;70|0;0|APPID;2|MINE;70|0;0|APPID;2|mine;70|1;"
                              "0|ENDTAB;0|ENDSEC;" + kTail);
  KaDbDatabasePtr pDb = readBytes(r12);
  KaDbRegAppTablePtr pTable = regApps(pDb.get());
  ASSERT_FALSE(pTable.isNull());
  // This is a reference into the table's own list, so it must not be used after the table is
  // released below.
  const auto& items = KaDbSymbolTableImpl::getImpl(pTable.get())->items();
  ASSERT_EQ(items.size(), 2u);
  for (const KaDbObjectId& id : items)
    EXPECT_FALSE(id.getHandle().isNull());
  // Searching for MINE finds the record, but its name is now spelled as in the later definition.
  KaDbRegAppTableRecordPtr pMine = KaDbRegAppTableRecord::cast(pTable->getAt(L"MINE", KaDb::kForRead).get());
  ASSERT_FALSE(pMine.isNull());
  EXPECT_EQ(pMine->getName(), L"mine");
  ASSERT_EQ(m_host.warnings.size(), 1u);
  EXPECT_TRUE(kaContains(asciiOf(m_host.warnings[0]), ": merged into the earlier record \"mine\"")) << asciiOf(m_host.warnings[0]);
  pMine.release();
  pTable.release();
  // Written in a newer version the table and its records take their places with handles and owners.
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000);
  // The file brought no handles, so they were dealt out from 1: the table has 1 and its first
  // record 2, which names 1 as its owner.
  EXPECT_TRUE(kaContains(out, kaDxfItems("0|TABLE;2|APPID;5|1;330|0;100|AcDbSymbolTable;70|     2;0|APPID;5|2;330|1;"))) << out;
  EXPECT_TRUE(kaContains(out, kaDxfItems("100|AcDbRegAppTableRecord;2|ACAD;70|     0;"))) << out;
}

TEST_F(DxfTables, RecordsOutsideATableGetABuiltHead)
{
  // The record stands directly in the section, with no TABLE before it and no ENDTAB after it. Its
  // group 330 with the value 9 is the only trace of the table it belonged to.
  const std::string bytes = kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;0|ENDSEC;0|SECTION;2|TABLES;") +
                            kaDxfItems(appid2000("12", "ACAD").substr(0, appid2000("12", "ACAD").size() - 1)) +
                            kaDxfItems("0|ENDSEC;" + kTail);
  KaDbDatabasePtr pDb = readFragment(bytes);
  KaDbRegAppTablePtr pTable = regApps(pDb.get());
  ASSERT_FALSE(pTable.isNull());
  EXPECT_EQ(pTable->getAt(L"ACAD").getHandle().ascii(), L"12");
  // The record's owner is the table the file lost: the head takes its handle.
  EXPECT_EQ(pTable->objectId().getHandle().ascii(), L"9");
  ASSERT_EQ(m_host.warnings.size(), 2u); // and the table's missing ENDTAB
  EXPECT_TRUE(kaContains(asciiOf(m_host.warnings[0]), "TABLE handle 9: added for the APPID records")) << asciiOf(m_host.warnings[0]);
}

TEST_F(DxfTables, DimensionStylesAreATableOfTheirOwn)
{
  // The table has a head and no records, so the head alone must be enough to make the table
  // object.
  KaDbDatabasePtr pDb = readBytes(kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;0|ENDSEC;0|SECTION;2|TABLES;"
                                      "0|TABLE;2|DIMSTYLE;5|6;330|0;100|AcDbSymbolTable;70|0;0|ENDTAB;0|ENDSEC;" + kTail));
  EXPECT_EQ(pDb->getDimStyleTableId().getHandle().ascii(), L"6");
  KaDbObjectPtr pHead = pDb->getKaDbObjectId(KaDbHandle(6), false).openObject();
  // The cast gives null for an object of another class, so this proves the head was built as a
  // dimension style table and not merely kept under its handle.
  EXPECT_FALSE(KaDbDimStyleTable::cast(pHead.get()).isNull());
}

TEST_F(DxfTables, R12RecordsOfEveryBuiltTableKeepTheirNames)
{
  // Each record's name follows its type directly: no marker tells where the record's own groups start.
  struct Case
  {
    const char* table;
    const char* record;
  };
  // One record for each table, with its name in the first group 2. The loop relies on that when it
  // cuts the name out of the text.
  const Case cases[] = {
      {"STYLE", "0|STYLE;2|NOTES;70|0;40|0.0;41|1.0;50|0.0;71|0;42|2.5;3|txt;4|;"},
      {"LTYPE", "0|LTYPE;2|DASHED;70|0;3|__ __;72|65;73|2;40|0.75;49|0.5;49|-0.25;"},
      {"LAYER", "0|LAYER;2|WALLS;70|0;62|1;6|CONTINUOUS;"},
      {"APPID", "0|APPID;2|MINE;70|0;"},
      {"VIEW", "0|VIEW;2|FRONT;70|0;40|10.0;10|1.0;20|2.0;41|12.0;11|0.0;21|0.0;31|1.0;"},
      {"UCS", "0|UCS;2|TILTED;70|0;10|1.0;20|2.0;30|0.0;11|1.0;21|0.0;31|0.0;12|0.0;22|1.0;32|0.0;"},
      {"VPORT", "0|VPORT;2|*ACTIVE;70|0;10|0.0;20|0.0;11|1.0;21|1.0;40|9.0;41|1.5;"},
      {"DIMSTYLE", "0|DIMSTYLE;2|STANDARD;70|0;3|;4|;5|;6|;7|;40|1.0;41|0.18;"},
  };
  for (const Case& c : cases)
  {
    m_host.warnings.clear();
    const std::string r12 = kaDxfItems(std::string("0|SECTION;2|HEADER;9|$ACADVER;1|AC1009;0|ENDSEC;0|SECTION;2|TABLES;0|TABLE;2|") +
                                c.table + ";70|1;" + c.record + "0|ENDTAB;0|ENDSEC;" + kTail);
    KaDbDatabasePtr pDb = readBytes(r12);
    const std::string record = c.record;
    // Skips the three characters of the separator and code to reach the name, which runs to the
    // next separator. For "0|STYLE;2|NOTES;70|0;" the name starts at position 10 and is NOTES.
    const std::size_t at = record.find(";2|") + 3;
    const std::string name = record.substr(at, record.find(';', at) - at);
    // Only messages that mention the table under test count as failures; the reader may report
    // other things about so small a file.
    for (const std::string& w : warnings())
      EXPECT_FALSE(kaContains(w, c.table)) << c.table << ": " << w;
    const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000);
    EXPECT_TRUE(kaContains(out, kaDxfItems("2|" + name + ";"))) << c.table << "\n" << out;
  }
}

// What a 2000 file cannot hold of a viewport configuration comes back when its output is read again.
TEST_F(DxfTables, ViewportConfigurationsSurviveA2000FileAndDoNotSurviveR12Unnamed)
{
  // Groups 60, 61, 292 and 141 are the ones an older file cannot hold. Each has a value that is
  // checked after the round trip.
  const std::string vport2018 = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1032;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
      "0|TABLE;2|VPORT;5|8;330|0;100|AcDbSymbolTable;70|1;"
      "0|VPORT;5|29;330|8;100|AcDbSymbolTableRecord;100|AcDbViewportTableRecord;2|*Active;70|0;"
      "10|0.0;20|0.0;11|1.0;21|1.0;40|9.0;41|2.0;60|5;61|7;292|0;141|0.25;"
      "0|ENDTAB;0|ENDSEC;" + kTail);
  // Opens the active viewport afresh from whichever database it is given, so the same steps serve
  // the drawing and its copy.
  const auto active = [](KaDbDatabase* pDb) {
    KaDbViewportTablePtr pTable = KaDbViewportTable::cast(pDb->getViewportTableId().openObject().get());
    return KaDbViewportTableRecord::cast(pTable->getActiveViewportId().openObject().get());
  };
  KaDbDatabasePtr pDb = readBytes(vport2018);
  ASSERT_FALSE(active(pDb.get()).isNull());
  EXPECT_EQ(active(pDb.get())->gridMajor(), 7);
  // Writes the drawing as 2000 and reads it straight back, so the checks below see only what that
  // file could carry.
  KaDbDatabasePtr p2000 = readBytes(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000));
  KaDbViewportTableRecordPtr pBack = active(p2000.get());
  ASSERT_FALSE(pBack.isNull());
  EXPECT_EQ(pBack->gridMajor(), 7);
  // The grid flags 5 are 4 + 1; the adaptive bit, 2, is not among them.
  EXPECT_EQ(pBack->isGridAdaptive(), false); // 5: beyond limits and subdivision
  EXPECT_EQ(pBack->brightness(), 0.25);
  EXPECT_FALSE(pBack->isDefaultLightingOn());
  // The table read back has no extension dictionary, so the trip through the older file leaves
  // none behind in the drawing.
  EXPECT_TRUE(KaDbViewportTable::cast(p2000->getViewportTableId().openObject().get())->extensionDictionary().isNull());

  m_host.warnings.clear();
  // The bytes are not needed; only the messages of this save are checked.
  writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  const std::vector<std::string> lines = warnings();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "VPORT handle 29: groups 60, 61, 141, 292 left out, DXF AC1009 cannot hold them"),
            lines.end());
}

// A dimension style through every DXF version in both encodings: its values come back where the
// version holds them; an arrow name the drawing has no block for is named where it cannot go.
TEST_F(DxfTables, DimensionStylesTravelThroughEveryVersionAndEncoding)
{
  // A dimension style gives its handle in group 105, because group 5 holds an arrow name here.
  // MYARROW has no block in the drawing. The 4 in group 287 is the older fit setting, which comes
  // back below as a dimtmove of 1.
  const std::string r14 = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1014;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
      "0|TABLE;2|DIMSTYLE;5|A;330|0;100|AcDbSymbolTable;70|1;"
      "0|DIMSTYLE;105|1D;330|A;100|AcDbSymbolTableRecord;100|AcDbDimStyleTableRecord;2|MINE;70|0;"
      "3|<> mm;5|MYARROW;41|0.25;77|1;271|3;287|4;"
      "0|ENDTAB;0|ENDSEC;" + kTail);
  KaDbDatabasePtr pDb = readBytes(r14);
  // The same drawing is saved 18 times, nine versions in two encodings, so a save that changed it
  // would show in the later rounds.
  for (KaDb::DwgVersion version : {KaDb::kDHL_R12, KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004,
                                   KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
    for (KaDb::SaveType type : {KaDb::kDxf, KaDb::kDxb})
    {
      m_host.warnings.clear();
      KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), type, version));
      KaSmartPtr<KaDbSymbolTable> pTable =
          KaDbSymbolTable::cast(pBack->getDimStyleTableId().openObject(KaDb::kForRead).get());
      ASSERT_FALSE(pTable.isNull()) << version;
      KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::cast(pTable->getAt(L"MINE").openObject().get());
      ASSERT_FALSE(pStyle.isNull()) << version << " " << type;
      EXPECT_EQ(pStyle->dimasz(), 0.25);
      EXPECT_EQ(pStyle->dimtad(), 1);
      EXPECT_EQ(pStyle->dimpost(), KaString(L"<> mm"));
      // R12 has no place for the decimals or the fit setting, so these are checked from R13 on.
      // The comparison relies on the version values rising with the versions.
      if (version >= KaDb::kDHL_R13)
      {
        EXPECT_EQ(pStyle->dimdec(), 3) << version;
        EXPECT_EQ(pStyle->dimtmove(), 1) << version;
      }
      // The arrow's name stays in the versions that name arrows, and is named where it cannot go.
      EXPECT_EQ(pStyle->arrowBlockName(0) == L"MYARROW", version <= KaDb::kDHL_R14) << version;
    }
  // The loop cleared the messages on every round, so the 2000 save is repeated alone to look for
  // its message. Group 342 is where that version points at the arrow's block.
  m_host.warnings.clear();
  writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000);
  bool named = false;
  for (const std::string& w : warnings())
    named = named || kaContains(w, "DIMSTYLE handle 1D: group 342 left out");
  EXPECT_TRUE(named);
}

// A built-in arrow an R14 style names without a block of it is made for a version that points at blocks.
TEST_F(DxfTables, BuiltInArrowsAStyleNamesAreMadeForNewerVersions)
{
  // The arrows are named in two ways, _DOT with an underscore and OPEN30 without, and the block
  // table is empty. Both must lead to a built-in arrow.
  const std::string r14 = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1014;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
      "0|TABLE;2|DIMSTYLE;5|A;330|0;100|AcDbSymbolTable;70|1;"
      "0|DIMSTYLE;105|1D;330|A;100|AcDbSymbolTableRecord;100|AcDbDimStyleTableRecord;2|MINE;70|0;"
      "6|_DOT;7|OPEN30;0|ENDTAB;"
      "0|TABLE;2|BLOCK_RECORD;5|B;330|0;100|AcDbSymbolTable;70|0;0|ENDTAB;0|ENDSEC;" + kTail);
  KaDbDatabasePtr pDb = readBytes(r14);
  m_host.warnings.clear();
  KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018));
  bool named = false;
  for (const std::string& w : warnings())
    named = named || kaContains(w, "DIMSTYLE handle 1D: arrow block \"_Dot\" made for its arrow \"_DOT\"");
  EXPECT_TRUE(named);
  KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pBack->getDimStyleTableId().openObject(KaDb::kForRead).get());
  KaDbDimStyleTableRecordPtr pStyle = KaDbDimStyleTableRecord::cast(pTable->getAt(L"MINE").openObject().get());
  ASSERT_FALSE(pStyle.isNull());
  // Group 6 gave the first arrow and group 7 the second. Both now point at block records, whose
  // names have the usual spelling and not that of the file.
  EXPECT_EQ(KaDbSymUtil::getSymbolName(pStyle->dimblk1()), KaString(L"_Dot"));
  EXPECT_EQ(KaDbSymUtil::getSymbolName(pStyle->dimblk2()), KaString(L"_Open30"));
}

TEST_F(DxfTables, DependentLinetypesAndShapeFilesFindTheirReferenceBlockWhenRead)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true);
  KaDbBlockTablePtr pBlocks = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  KaDbBlockTableRecordPtr pXref = KaDbBlockTableRecord::createObject();
  // The name must equal the part before the bar in "XREF|BORDER" below, since that is how the
  // linetype is matched to its block.
  pXref->setName(L"XREF");
  pBlocks->add(pXref.get());
  pXref.release();
  pBlocks.release();
  // Sets only the flag and no block id, so the link to the block has to be worked out when the
  // file is read.
  const auto dependent = [](KaDbSymbolTableRecord* pRecord) {
    KaDbSymbolTableRecordImpl::getImpl(pRecord)->setFlag(KaDbSymbolTableRecordImpl::kDependent, true);
  };
  KaDbTextStyleTablePtr pStyles = KaDbTextStyleTable::cast(pDb->getTextStyleTableId().openObject(KaDb::kForWrite).get());
  KaDbObjectId shapeIds[2];
  // Two dependent shape files that are given no names, so no prefix tells which reference they
  // came from. Only the first is used by the linetype.
  for (int i = 0; i < 2; ++i)
  {
    KaDbTextStyleTableRecordPtr pShape = KaDbTextStyleTableRecord::createObject();
    pShape->setIsShapeFile(true);
    pShape->setFileName(i == 0 ? L"ltypeshp.shx" : L"unused.shx");
    dependent(pShape.get());
    shapeIds[i] = pStyles->add(pShape.get());
  }
  pStyles.release();
  KaDbLinetypeTablePtr pTypes = KaDbLinetypeTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForWrite).get());
  KaDbLinetypeTableRecordPtr pType = KaDbLinetypeTableRecord::createObject();
  pType->setName(L"XREF|BORDER");
  pType->setNumDashes(2);
  pType->setDashLengthAt(0, 0.5);
  pType->setDashLengthAt(1, -0.25);
  // The second dash draws shape 132 from the first file. This is the only link from a shape file
  // to the reference.
  pType->setShapeStyleAt(1, shapeIds[0]);
  pType->setShapeNumberAt(1, 132);
  dependent(pType.get());
  pTypes->add(pType.get());
  pType.release();
  pTypes.release();
  // The tables and records opened above have all been released by now, so the save finds none
  // still open for writing.
  const std::string bytes = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);

  KaDbDatabasePtr pRead = readBytes(bytes);
  // Ids belong to their own database, so the block is looked up again by name in the drawing that
  // was read.
  const KaDbObjectId block = KaDbBlockTable::cast(pRead->getBlockTableId().openObject(KaDb::kForRead).get())->getAt(L"XREF");
  ASSERT_FALSE(block.isNull());
  KaDbLinetypeTableRecordPtr pReadType = KaDbLinetypeTableRecord::cast(
      KaDbLinetypeTable::cast(pRead->getLinetypeTableId().openObject(KaDb::kForRead).get())->getAt(L"XREF|BORDER").openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pReadType.isNull());
  EXPECT_EQ(KaDbSymbolTableRecordImpl::xRefBlockId(pReadType.get()), block);
  // The shape file has no name to search for, so it is reached through the linetype that draws
  // with it. It must have found the same block.
  const KaDbObjectId usedShape = pReadType->shapeStyleAt(1);
  KaDbTextStyleTableRecordPtr pUsed = KaDbTextStyleTableRecord::cast(usedShape.openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pUsed.isNull());
  EXPECT_EQ(KaDbSymbolTableRecordImpl::xRefBlockId(pUsed.get()), block);
  // The shape file no linetype of the reference draws with is of no drawing the host has.
  int liveShapes = 0;
  KaDbTextStyleTablePtr pReadStyles = KaDbTextStyleTable::cast(pRead->getTextStyleTableId().openObject(KaDb::kForRead).get());
  for (KaDbSymbolTableIteratorPtr pIt = pReadStyles->newIterator(); !pIt->done(); pIt->step())
  {
    KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(pIt->getRecordId().openObject(KaDb::kForRead).get());
    // Ordinary text styles share this table and are passed over.
    if (!pStyle.isNull() && pStyle->isShapeFile())
    {
      ++liveShapes;
      EXPECT_EQ(pStyle->objectId(), usedShape);
    }
  }
  // Exactly one shape file is left, the one in use. Together with the check in the loop this shows
  // that unused.shx is gone.
  EXPECT_EQ(liveShapes, 1);
}
