// Drawings read from DXF, written to DWG and read back: what the DWG file cannot hold goes with what it
// owns, names older versions shorten come back, and the DXF written of the read-back names nothing new.
#include "KaDwgTestCore.h"
#include "KaDxfItems.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A 2000 drawing with the block "ABCDEFGHIJKLMNOPQRSTUVWXYZ12345" (31 characters) and, in OBJECTS, an object of
// a class the system does not have that owns an extension dictionary with an xrecord.
std::string drawing()
{
  return kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;"
      "0|SECTION;2|CLASSES;0|CLASS;1|FOOOBJECT;2|FooObject;3|FooApp;90|0;280|0;281|0;0|ENDSEC;"
      "0|SECTION;2|TABLES;"
      "0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|3;"
      "0|BLOCK_RECORD;5|1F;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Model_Space;"
      "0|BLOCK_RECORD;5|1E;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Paper_Space;"
      "0|BLOCK_RECORD;5|30;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|ABCDEFGHIJKLMNOPQRSTUVWXYZ12345;"
      "0|ENDTAB;0|ENDSEC;0|SECTION;2|BLOCKS;"
      "0|BLOCK;5|20;330|1F;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|*Model_Space;70|0;10|0;20|0;30|0;3|*Model_Space;1|;"
      "0|ENDBLK;5|21;330|1F;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|BLOCK;5|22;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockBegin;2|*Paper_Space;70|0;10|0;20|0;30|0;3|*Paper_Space;1|;"
      "0|ENDBLK;5|23;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockEnd;"
      "0|BLOCK;5|31;330|30;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|ABCDEFGHIJKLMNOPQRSTUVWXYZ12345;70|0;10|0;20|0;30|0;"
      "3|ABCDEFGHIJKLMNOPQRSTUVWXYZ12345;1|;"
      "0|CIRCLE;5|33;330|30;100|AcDbEntity;8|0;100|AcDbCircle;10|0;20|0;30|0;40|1;"
      "0|ENDBLK;5|32;330|30;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|ENDSEC;0|SECTION;2|ENTITIES;"
      "0|INSERT;5|40;330|1F;100|AcDbEntity;8|0;100|AcDbBlockReference;2|ABCDEFGHIJKLMNOPQRSTUVWXYZ12345;10|0;20|0;30|0;"
      "0|ENDSEC;0|SECTION;2|OBJECTS;"
      "0|DICTIONARY;5|C;330|0;100|AcDbDictionary;3|FOO;350|50;"
      "0|FOOOBJECT;5|50;102|{ACAD_XDICTIONARY;360|51;102|};330|C;100|FooData;90|7;"
      "0|DICTIONARY;5|51;330|50;100|AcDbDictionary;3|NOTE;350|52;"
      "0|XRECORD;5|52;330|51;100|AcDbXrecord;1|kept with its owner;"
      "0|ENDSEC;0|EOF");
}
} // namespace

class KaDwgFromDxfTest : public KaDwgTestCore
{
protected:
  bool warned(const std::string& what) const { return warningsText().find(what) != std::string::npos; }
};

TEST_F(KaDwgFromDxfTest, WhatALeftOutObjectOwnsGoesWithIt)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  m_host.warnings.clear();
  const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018);
  EXPECT_TRUE(warned("FOOOBJECT handle 50: left out")) << warningsText();
  EXPECT_TRUE(warned("DICTIONARY handle 51: left out, with the object that owns it (handle 50)")) << warningsText();
  EXPECT_TRUE(warned("XRECORD handle 52: left out, with the object that owns it (handle 50)")) << warningsText();
  // Read back, nothing names an owner the file lacks.
  KaDbDatabasePtr pBack = readBytes(dwg);
  const KaDbObjectId dictionary = pBack->getKaDbObjectId(KaDbHandle(0x51));
  EXPECT_TRUE(dictionary.isNull() || dictionary.isErased());
}

// R13 and R14 DWG names are short: the long one rides along and comes back, also as the name the block is
// written under.
TEST_F(KaDwgFromDxfTest, ALongBlockNameComesBackFromAnOlderDwg)
{
  for (const KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_R13})
  {
    SCOPED_TRACE(static_cast<int>(version));
    KaDbDatabasePtr pDb = readBytes(drawing());
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, version);
    m_host.warnings.clear();
    KaDbDatabasePtr pBack = readBytes(dwg);
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pBack->getBlockTableId().safeOpenObject().get());
    EXPECT_TRUE(pTable->has(L"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345"));
    const std::string dxf = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
    EXPECT_EQ(dxf.find("ABCDEFGHIJKLMNOPQRSTUVWXYZ\n"), std::string::npos);
    EXPECT_NE(dxf.find("  2\nABCDEFGHIJKLMNOPQRSTUVWXYZ12345\n"), std::string::npos);
  }
}

// A variable newer than the file a drawing was read from holds its default: leaving it out loses nothing.
TEST_F(KaDwgFromDxfTest, ADwgOfAVersionWrittenAsDxfOfItNamesNoVariable)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2000));
  m_host.warnings.clear();
  writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2000);
  for (const KaString& w : m_host.warnings)
    EXPECT_NE(w.toUtf8().rfind("$", 0), 0u) << w.toUtf8();
}

// Readers take the first dictionary of OBJECTS for the root, whatever order the DWG file gave.
TEST_F(KaDwgFromDxfTest, TheRootDictionaryOpensTheObjectsOfADxfFromDwg)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), KaDb::kDwg, KaDb::kDHL_2018));
  const std::string dxf = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
  const std::size_t objects = dxf.find("  2\nOBJECTS\n");
  ASSERT_NE(objects, std::string::npos);
  const std::string root = pBack->getNamedObjectsDictionaryId().getHandle().ascii().toUtf8();
  EXPECT_EQ(dxf.find("  0\nDICTIONARY\n  5\n" + root + "\n", objects), dxf.find("  0\n", objects + 1));
}

// An object whose owner is gone is reached from nothing: the DXF file leaves it out, named, rather than give
// readers an owner they cannot find.
TEST_F(KaDwgFromDxfTest, AnObjectOfAnErasedOwnerIsLeftOutOfDxf)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  const KaDbObjectId dictionary = pDb->getKaDbObjectId(KaDbHandle(0x51));
  const KaDbObjectId record = pDb->getKaDbObjectId(KaDbHandle(0x52));
  ASSERT_FALSE(dictionary.isNull());
  dictionary.safeOpenObject(KaDb::kForWrite)->erase();
  if (record.isErased())
    GTEST_SKIP() << "erasing a dictionary erases what it holds here";
  m_host.warnings.clear();
  const std::string dxf = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_EQ(dxf.find("XRECORD\n  5\n52\n"), std::string::npos);
  EXPECT_TRUE(warned("XRECORD handle 52: left out, the object that owns it (handle 51) is erased")) << warningsText();
}

namespace
{
// Whether the bytes hold the wanted bytes starting at any bit: DWG object data is a bit stream.
bool holdsAtAnyBit(const std::string& bytes, const std::string& wanted)
{
  for (int shift = 0; shift < 8; ++shift)
  {
    std::string shifted(bytes.size(), '\0');
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
      shifted[i] = static_cast<char>((static_cast<unsigned char>(bytes[i]) << shift) |
                                     (static_cast<unsigned char>(bytes[i + 1]) >> (8 - shift)));
    if (shifted.find(wanted) != std::string::npos)
      return true;
  }
  return false;
}
} // namespace

// Before 2007 a DWG file's extended data and xrecords hold narrow text in the drawing's code page, as its
// other text: UTF-8 bytes there are no text of a Cyrillic drawing to other readers.
TEST_F(KaDwgFromDxfTest, NarrowTextOfExtendedDataAndXrecordsIsInTheDrawingsCodePage)
{
  const std::string dxf = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$DWGCODEPAGE;3|ANSI_1251;9|$HANDSEED;5|100;0|ENDSEC;"
      "0|SECTION;2|TABLES;0|TABLE;2|APPID;5|9;330|0;100|AcDbSymbolTable;70|1;"
      "0|APPID;5|60;330|9;100|AcDbSymbolTableRecord;100|AcDbRegAppTableRecord;2|TESTAPP;70|0;0|ENDTAB;0|ENDSEC;"
      "0|SECTION;2|ENTITIES;"
      "0|LINE;5|40;100|AcDbEntity;8|0;100|AcDbLine;10|0;20|0;30|0;11|1;21|1;31|0;1001|TESTAPP;"
      "1000|\\U+041F\\U+0440\\U+0438\\U+0432\\U+0435\\U+0442;"
      "0|ENDSEC;0|SECTION;2|OBJECTS;"
      "0|DICTIONARY;5|C;330|0;100|AcDbDictionary;3|NOTE;350|52;"
      "0|XRECORD;5|52;330|C;100|AcDbXrecord;1|\\U+0410\\U+043D\\U+043D\\U+043E\\U+0442\\U+0430\\U+0446\\U+0438\\U+044F;"
      "0|ENDSEC;0|EOF");
  const std::wstring eed = L"\u041F\u0440\u0438\u0432\u0435\u0442";
  const std::wstring xrec = L"\u0410\u043D\u043D\u043E\u0442\u0430\u0446\u0438\u044F";
  for (const KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000})
  {
    SCOPED_TRACE(static_cast<int>(version));
    KaDbDatabasePtr pDb = readBytes(dxf);
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, version);
    // In code page 1251 each letter is one byte: the file holds them so, and not their UTF-8.
    EXPECT_TRUE(holdsAtAnyBit(dwg, "\xCF\xF0\xE8\xE2\xE5\xF2"));
    EXPECT_TRUE(holdsAtAnyBit(dwg, "\xC0\xED\xED\xEE\xF2\xE0\xF6\xE8\xFF"));
    EXPECT_FALSE(holdsAtAnyBit(dwg, KaString(eed).toUtf8()));
    EXPECT_FALSE(holdsAtAnyBit(dwg, KaString(xrec).toUtf8()));
    // Read back, the text is the same again.
    KaDbDatabasePtr pBack = readBytes(dwg);
    const std::string back = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
    EXPECT_NE(back.find("1000\n" + KaString(eed).toUtf8() + "\n"), std::string::npos) << back;
    EXPECT_NE(back.find("  1\n" + KaString(xrec).toUtf8() + "\n"), std::string::npos) << back;
  }
}
