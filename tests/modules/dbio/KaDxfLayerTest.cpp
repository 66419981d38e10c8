/*
 * Builds small DXF drawings as text, reads them into a database and checks how layer, linetype and
 * text style names are resolved, logged and written back. The builders nest: records go into a
 * table, tables into a drawing, and an entity section is spliced in before the closing EOF group.
 * The tests then look at the opened records, at the messages gathered in m_host.warnings, and
 * often at the text of a fresh write. Messages from reading and writing share that one list, so a
 * test that compares the whole list empties it just before the step it checks.
 */
#include "KaDbEntity.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaDxfTestCore.h"
#include "KaResBuf.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The builders work in whole DXF groups, a code line followed by a value line. A dropped or added
// line shifts the pairing of everything after it, so even an empty value keeps its own line.
class DxfLayers : public KaDxfTestCore
{
protected:
  static std::string drawing(const std::string& tables)
  {
    // The handle seed is hexadecimal 100. Handles written by the tests stay below it, and a record
    // without one is expected to get 100.
    return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1032\n  9\n$HANDSEED\n  5\n100\n  0\nENDSEC\n"
           "  0\nSECTION\n  2\nTABLES\n" +
           tables + "  0\nENDSEC\n  0\nEOF\n";
  }
  // The table's handle is 2, which layer() names as owner in group 330. The count in group 70 is
  // fixed at 2 whatever is passed, so the tests with one, three or six records run with a count
  // that does not match.
  static std::string layerTable(const std::string& records)
  {
    return "  0\nTABLE\n  2\nLAYER\n  5\n2\n330\n0\n100\nAcDbSymbolTable\n 70\n2\n" + records + "  0\nENDTAB\n";
  }
  // A negative color stands for a layer that is off, as in DXF. The record ends with complete
  // groups, so extended data can be appended straight after it. Lineweight -3 is the default
  // value, which gives an older format nothing to report.
  static std::string layer(const std::string& handle, const std::string& name, int color, const std::string& linetype)
  {
    return "  0\nLAYER\n  5\n" + handle + "\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n" +
           name + "\n 70\n0\n 62\n" + std::to_string(color) + "\n  6\n" + linetype + "\n370\n-3\n390\n0\n";
  }
  // A table with handle 5 holding one record with handle 14, so no other object of the same
  // drawing may use these two. The linetype has no dashes and no pattern length; the tests need
  // only its name.
  static std::string linetypeTable(const std::string& name)
  {
    return "  0\nTABLE\n  2\nLTYPE\n  5\n5\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
           "  0\nLTYPE\n  5\n14\n330\n5\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n  2\n" +
           name + "\n 70\n0\n  3\n\n 72\n65\n 73\n0\n 40\n0.0\n  0\nENDTAB\n";
  }
  // Whether the drawing's linetypes are records of the core (else carried, their names kept as read).
  static bool linetypesModelled(KaDbDatabase* pDb)
  {
    return !KaDbSymbolTable::cast(pDb->getLinetypeTableId().openObject(KaDb::kForRead).get()).isNull();
  }
  // Null means that the table or the record did not open as its class. The tests use this both to
  // look a layer up and to decide whether to skip, so the result has to be checked before it is
  // used.
  KaDbLayerTableRecordPtr openLayer(KaDbDatabase* pDb, const wchar_t* name)
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(pDb->getLayerTableId().openObject(KaDb::kForRead).get());
    if (pTable.isNull())
      return KaDbLayerTableRecordPtr();
    return KaDbLayerTableRecord::cast(pTable->getAt(KaString(name)).openObject(KaDb::kForRead).get());
  }
};
} // namespace

// Layers read before the linetypes they name get them once the whole file is read.
TEST_F(DxfLayers, LinetypesNamedBeforeTheirTableAreResolved)
{
  // The layer table is put before the linetype table on purpose: DASHED is still unknown when
  // Walls is read.
  KaDbDatabasePtr pDb = readBytes(drawing(layerTable(layer("10", "0", 7, "Continuous") + layer("11", "Walls", -3, "DASHED")) +
                                          linetypeTable("DASHED")));
  KaDbLayerTableRecordPtr pWalls = openLayer(pDb.get(), L"Walls");
  if (pWalls.isNull())
    GTEST_SKIP() << "layer records are carried, not read through their class";
  // The one color value -3 carries two facts: its sign turns the layer off, and its size, 3, stays
  // as the color index.
  EXPECT_TRUE(pWalls->isOff());
  EXPECT_EQ(pWalls->colorIndex(), 3);
  if (linetypesModelled(pDb.get()))
    EXPECT_EQ(KaDbSymUtil::getSymbolName(pWalls->linetypeObjectId()), KaString(L"DASHED"));
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  // The search starts at the layer's name and stops at the next group 0, so the checks see this
  // record alone. It works because color and linetype follow the name in the record.
  const std::size_t at = out.find("\nWalls\n");
  ASSERT_NE(at, std::string::npos) << out;
  const std::size_t next = out.find("\n  0\n", at);
  const std::string record = out.substr(at, next - at);
  EXPECT_NE(record.find("-3\n"), std::string::npos) << record;
  EXPECT_NE(record.find("  6\nDASHED\n"), std::string::npos) << record;
}

TEST_F(DxfLayers, AMissingLinetypeIsNamedInTheLog)
{
  // Here the linetype table comes first, so the name fails because no record has it and not
  // because of the order of tables.
  KaDbDatabasePtr pDb = readBytes(drawing(linetypeTable("DASHED") + layerTable(layer("10", "0", 7, "NOSUCH"))));
  KaDbLayerTableRecordPtr pZero = openLayer(pDb.get(), L"0");
  if (pZero.isNull() || !linetypesModelled(pDb.get()))
    GTEST_SKIP() << "layer or linetype records are carried, not read through their class";
  // The fallback is compared by object id with the database's own Continuous, which this drawing's
  // linetype table does not list.
  EXPECT_EQ(pZero->linetypeObjectId(), pDb->getLinetypeContinuousId());
  bool named = false;
  // The exact message is looked for among all that were logged, so further warnings do not fail
  // the test.
  for (const KaString& w : m_host.warnings)
    named = named || w == L"LAYER handle 10: linetype \"NOSUCH\" is not in the drawing, Continuous taken";
  EXPECT_TRUE(named);
}

// A drawing without application or linetype tables still converts; hidden names are named in the log,
// and the lights layer gets its hidden name back when the older file is read again.
TEST_F(DxfLayers, HiddenLayersThroughAnOlderVersionAndBack)
{
  KaDbDatabasePtr pDb = readBytes(drawing(layerTable(layer("10", "0", 7, "Continuous") +
                                                     layer("11", "*Hidden", 5, "Continuous") +
                                                     layer("12", "*ZUZO_SYSTEM_LIGHTS", 1, "Continuous"))));
  if (openLayer(pDb.get(), L"*Hidden").isNull())
    GTEST_SKIP() << "layer records are carried, not read through their class";
  // Drops what the read logged, because the whole list is compared after the write.
  m_host.warnings.clear();
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2004);
  EXPECT_NE(out.find("  2\nHidden\n"), std::string::npos);
  // Searches the entire output, so the starred names may not survive in any other place either.
  EXPECT_EQ(out.find("*Hidden"), std::string::npos);
  EXPECT_EQ(out.find("*ZUZO"), std::string::npos);
  std::vector<KaString> expected = {
      L"LAYER handle 11: name \"*Hidden\" written as \"Hidden\", AC1018 cannot hold hidden layers",
      L"LAYER handle 12: name \"*ZUZO_SYSTEM_LIGHTS\" written as \"ZUZO_SYSTEM_LIGHTS\", AC1018 cannot hold hidden "
      L"layers"};
  EXPECT_EQ(m_host.warnings, expected);
  KaDbDatabasePtr pBack = readBytes(out);
  // Only the lights layer regains its star. The other one stays Hidden, since its written name no
  // longer differs from that of an ordinary layer.
  EXPECT_FALSE(openLayer(pBack.get(), L"*ZUZO_SYSTEM_LIGHTS").isNull());
  EXPECT_FALSE(openLayer(pBack.get(), L"Hidden").isNull());
}

// What R12 cannot hold of a layer is named by the groups of the newer form, and only where it says more
// than the default.
TEST_F(DxfLayers, WhatR12CannotHoldIsNamed)
{
  // Layer 0 is the counterexample: its lineweight group holds the default and its name has no
  // letters to change, so no message about handle 10 may appear.
  std::string records = layer("10", "0", 7, "Continuous");
  // Not plotted, lineweight 0.25 mm.
  records += "  0\nLAYER\n  5\n11\n330\n2\n100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\nNotes\n 70\n0\n"
             " 62\n3\n  6\nContinuous\n290\n0\n370\n25\n";
  KaDbDatabasePtr pDb = readBytes(drawing(layerTable(records)));
  if (openLayer(pDb.get(), L"Notes").isNull())
    GTEST_SKIP() << "layer records are carried, not read through their class";
  m_host.warnings.clear();
  writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  std::vector<std::string> layerLines;
  // Keeps the messages that begin with LAYER, since a write to R12 may log other things as well.
  for (const KaString& w : m_host.warnings)
    if (w.find(L"LAYER") == 0)
      layerLines.push_back(w.toUtf8());
  // The order counts: the groups left out are named before the changed name. NOTES is short enough
  // already, so only its case changes.
  const std::vector<std::string> expected = {
      "LAYER handle 11: groups 290, 370 left out, DXF AC1009 cannot hold them",
      "LAYER handle 11: name \"Notes\" written as \"NOTES\", AC1009 names are short and upper case"};
  EXPECT_EQ(layerLines, expected);
}

// A layer named in extended data before its record is read gets its record once the file is read; a name
// the file never gives is kept as no layer and named in the log, and left out when written.
TEST_F(DxfLayers, LayersNamedInExtendedDataAreResolvedAfterTheFile)
{
  // The lower case spelling is deliberate: walls has to match the record Walls and come back in
  // the record's spelling. GHOST matches nothing, and the string after it shows that the rest of
  // the chain survives.
  const std::string xdata = "1001\nACAD\n1003\nwalls\n1003\nGHOST\n1000\ntail\n";
  // Registers the application that group 1001 names. Its handles 9 and 12 keep clear of the layer
  // table's 2 and the layers' 10 and 11.
  const std::string appTable = "  0\nTABLE\n  2\nAPPID\n  5\n9\n330\n0\n100\nAcDbSymbolTable\n 70\n1\n"
                               "  0\nAPPID\n  5\n12\n330\n9\n100\nAcDbSymbolTableRecord\n100\nAcDbRegAppTableRecord\n"
                               "  2\nACAD\n 70\n0\n  0\nENDTAB\n";
  m_host.warnings.clear();
  // The extended data follows layer 0 directly and so precedes the record of Walls, which leaves
  // both layer names open while they are read.
  KaDbDatabasePtr pDb = readFragment(drawing(appTable + layerTable(layer("10", "0", 7, "Continuous") + xdata +
                                                                layer("11", "Walls", 3, "Continuous"))));
  KaDbLayerTableRecordPtr pZero = openLayer(pDb.get(), L"0");
  if (pZero.isNull())
    GTEST_SKIP() << "layer records are carried, not read through their class";
  KaResBufPtr pChain = pZero->xData(L"ACAD");
  ASSERT_FALSE(pChain.isNull());
  std::vector<KaString> values;
  // Starts at the second node, because the first holds the application's name and not a value.
  for (KaResBufPtr p = pChain->next(); !p.isNull(); p = p->next())
    values.push_back(p->getString());
  // GHOST keeps its place as an empty string, so the chain still has three values and the tail
  // stays third.
  EXPECT_EQ(values, (std::vector<KaString>{L"Walls", L"", L"tail"}));
  EXPECT_EQ(m_host.warnings, (std::vector<KaString>{L"LAYER handle 10: extended data of \"ACAD\": layer \"GHOST\" is "
                                                    L"not in the layer table, kept as no layer"}));
  pZero.release();
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  // In the file the unresolved group is gone altogether: the string follows directly on the group
  // for Walls.
  EXPECT_NE(out.find("1001\nACAD\n1003\nWalls\n1000\ntail\n"), std::string::npos) << out;
}

// Entities naming a layer the drawing lacks get it, made once and named once; a name that is no valid
// layer name is repaired and named for each entity, in file order.
TEST_F(DxfLayers, EntitiesNamingAMissingLayerShareIt)
{
  std::string entities = "  0\nSECTION\n  2\nENTITIES\n";
  // The five lines get handles 30 to 34 in hexadecimal, so NEW falls on the even handles and the
  // invalid name on the odd ones.
  const char* layers[] = {"NEW", "BAD<1>", "NEW", "BAD<1>", "NEW"};
  int handle = 0x30;
  for (const char* name : layers)
  {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", handle++);
    entities += std::string("  0\nLINE\n  5\n") + hex + "\n100\nAcDbEntity\n  8\n" + name +
                "\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
  }
  entities += "  0\nENDSEC\n";
  std::string text = drawing(layerTable(layer("10", "0", 7, "Continuous")));
  // The search from the end finds the closing group, so the entities land after the tables section
  // and before the end of the file.
  text.insert(text.rfind("  0\nEOF\n"), entities);
  KaDbDatabasePtr pDb = readBytes(text);
  if (openLayer(pDb.get(), L"0").isNull())
    GTEST_SKIP() << "layer records are carried, not read through their class";
  // NEW is reported for handle 30 only, as 32 and 34 find the layer already added. The invalid
  // name is reported for both 31 and 33, because each repair is named; both brackets become
  // underscores.
  const std::vector<KaString> expected = {
      L"LINE handle 30: layer \"NEW\" is not in the drawing, added",
      L"LINE handle 31: layer \"BAD<1>\" is not in the drawing, added as \"BAD_1_\"",
      L"LINE handle 33: layer \"BAD<1>\" is not in the drawing, added as \"BAD_1_\""};
  std::vector<KaString> named;
  for (const KaString& w : m_host.warnings)
    if (w.find(L"is not in the drawing") >= 0)
      named.push_back(w);
  EXPECT_EQ(named, expected);
  for (int h = 0x30; h < handle; ++h)
  {
    KaDbEntityPtr pLine = KaDbEntity::cast(pDb->getKaDbObjectId(KaDbHandle(h)).openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pLine.isNull());
    EXPECT_EQ(pLine->layer(), KaString(h % 2 == 0 ? L"NEW" : L"BAD_1_")) << h;
  }
}

// Entities read after the layer table take their layers from it while read; the records that would not
// join the table alike before its end (no handle, another owner, a taken name, and those after them) wait
// for it, as do the names of the entities naming them. Outcome and log as when every name waited.
TEST_F(DxfLayers, EntitiesFindTheLayersOfTheTableReadBefore)
{
  // An empty handle leaves out the owner group too, which makes the record 14 lines long instead
  // of 18.
  auto record = [](const std::string& handle, const std::string& name, const std::string& owner) {
    const std::string head = handle.empty() ? std::string() : "  5\n" + handle + "\n330\n" + owner + "\n";
    return "  0\nLAYER\n" + head + "100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n" + name +
           "\n 70\n0\n 62\n7\n  6\nContinuous\n";
  };
  // The first two records can join at once. The third repeats a name in another case, which holds
  // back everything after it; Roof has no handle, and Glass names an owner, 77, that the file does
  // not contain.
  std::string text = drawing(layerTable(record("10", "0", "2") + record("11", "Walls", "2") + record("12", "walls", "2") +
                                        record("13", "Doors", "2") + record("", "Roof", "2") +
                                        record("14", "Glass", "77")));
  const char* named[] = {"Walls", "WALLS", "Doors", "Roof", "Glass", "NEW", "0", "walls"};
  const wchar_t* found[] = {L"Walls", L"Walls", L"Doors", L"Roof", L"Glass", L"NEW", L"0", L"Walls"};
  std::string entities = "  0\nSECTION\n  2\nENTITIES\n";
  // The decimal digits 30 to 37 are read as hexadecimal handles, which is why the check below
  // opens 0x30 + i. This holds only up to ten entities, since 40 would follow 39.
  for (int i = 0; i < 8; ++i)
    entities += "  0\nLINE\n  5\n" + std::to_string(30 + i) + "\n100\nAcDbEntity\n  8\n" + named[i] +
                "\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
  text.insert(text.rfind("  0\nEOF\n"), entities + "  0\nENDSEC\n");
  KaDbDatabasePtr pDb = readBytes(text);
  if (openLayer(pDb.get(), L"0").isNull())
    GTEST_SKIP() << "layer records are carried, not read through their class";
  std::vector<KaString> lines;
  for (const KaString& w : m_host.warnings)
    if (w.find(L"LAYER") == 0 || w.find(L"LINE") == 0)
      lines.push_back(w);
  // The 103 is derived from the builders: 14 lines of header section, 4 to open the tables, 12 for
  // the table's head and 4 records of 18 lines make 102, so Roof starts on the next. Changing any
  // of them changes this text. Handle 100 comes from the seed, and its message precedes the one
  // for handle 12 although that record comes earlier.
  EXPECT_EQ(lines, (std::vector<KaString>{L"LAYER handle 100: new handle, the file gives the object none (line 103)",
                                          L"LAYER handle 12: Error 688 - Ignored",
                                          L"LINE handle 35: layer \"NEW\" is not in the drawing, added"}));
  for (int i = 0; i < 8; ++i)
  {
    const KaDbObjectId id = pDb->getKaDbObjectId(KaDbHandle(static_cast<KaUInt64>(0x30 + i)));
    KaDbEntityPtr pLine = KaDbEntity::cast(id.openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pLine.isNull()) << i;
    EXPECT_EQ(pLine->layer(), KaString(found[i])) << i;
  }
}

// Texts read after the style table take their styles from it while read (a name it lacks waits for the end
// and takes STANDARD, named); the outcome as when every name waited.
TEST_F(DxfLayers, TextsFindTheStylesOfTheTableReadBefore)
{
  auto style = [](const std::string& handle, const std::string& name) {
    return "  0\nSTYLE\n  5\n" + handle + "\n330\n3\n100\nAcDbSymbolTableRecord\n100\nAcDbTextStyleTableRecord\n  2\n" +
           name + "\n 70\n0\n 40\n0.0\n 41\n1.0\n 50\n0.0\n 71\n0\n 42\n2.5\n  3\ntxt\n  4\n\n";
  };
  // The style group is passed whole, or empty for a text that names no style. TEXT ends with a
  // second AcDbText marker, which MTEXT does not have.
  auto text = [](const std::string& kind, const std::string& handle, const std::string& styleGroup) {
    const std::string subclass = kind == "TEXT" ? "AcDbText" : "AcDbMText";
    return "  0\n" + kind + "\n  5\n" + handle + "\n100\nAcDbEntity\n  8\n0\n100\n" + subclass +
           "\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 40\n1.0\n  1\nhi\n" + styleGroup +
           (kind == "TEXT" ? "100\nAcDbText\n" : "");
  };
  std::string out = drawing(layerTable(layer("10", "0", 7, "Continuous")) + "  0\nTABLE\n  2\nSTYLE\n  5\n3\n330\n0\n100\n"
                                                                           "AcDbSymbolTable\n 70\n2\n" +
                            style("20", "Standard") + style("21", "Notes") + "  0\nENDTAB\n");
  out.insert(out.rfind("  0\nEOF\n"), "  0\nSECTION\n  2\nENTITIES\n" + text("TEXT", "30", "  7\nnotes\n") +
                                          text("TEXT", "31", "") + text("TEXT", "32", "  7\nGHOST\n") +
                                          text("MTEXT", "33", "  7\nNotes\n") + text("MTEXT", "34", "  7\nNOPE\n") +
                                          "  0\nENDSEC\n");
  KaDbDatabasePtr pDb = readBytes(out);
  std::vector<KaString> named;
  for (const KaString& w : m_host.warnings)
    if (w.find(L"text style") >= 0)
      named.push_back(w);
  // Handle 31 names no style at all and must bring no message; only a name that cannot be found
  // does.
  EXPECT_EQ(named, (std::vector<KaString>{L"TEXT handle 32: text style \"GHOST\" is not in the drawing, STANDARD taken",
                                          L"MTEXT handle 34: text style \"NOPE\" is not in the drawing, STANDARD taken"}));
  const std::string written = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  const char* styles[] = {"Notes", "", "", "Notes", ""}; // the record's name; Standard goes without
  for (int i = 0; i < 5; ++i)
  {
    // Cuts out one entity, from its handle group to the next group 0. The searched code line with
    // its two line ends is five characters long, so the style name starts at group + 5; an entity
    // without the group yields an empty string.
    const std::size_t at = written.find("\n  5\n" + std::to_string(30 + i) + "\n");
    ASSERT_NE(at, std::string::npos) << i;
    const std::string entity = written.substr(at, written.find("\n  0\n", at) - at);
    const std::size_t group = entity.find("\n  7\n");
    EXPECT_EQ(group == std::string::npos ? std::string() : entity.substr(group + 5, entity.find('\n', group + 5) - group - 5),
              styles[i])
        << entity;
  }
}

// Entities read after the linetype table take their linetypes from it while read (ByBlock and ByLayer
// by their table places, any case); a name it lacks waits for the end and takes ByLayer, named.
TEST_F(DxfLayers, EntitiesFindTheLinetypesOfTheTableReadBefore)
{
  auto linetype = [](const std::string& handle, const std::string& name) {
    return "  0\nLTYPE\n  5\n" + handle + "\n330\n5\n100\nAcDbSymbolTableRecord\n100\nAcDbLinetypeTableRecord\n  2\n" +
           name + "\n 70\n0\n  3\n\n 72\n65\n 73\n0\n 40\n0.0\n";
  };
  // Continuous is left out of this table, yet the line naming it must keep it and bring no
  // message.
  std::string text = drawing("  0\nTABLE\n  2\nLTYPE\n  5\n5\n330\n0\n100\nAcDbSymbolTable\n 70\n3\n" +
                             linetype("14", "ByBlock") + linetype("15", "ByLayer") + linetype("16", "DASHED") +
                             "  0\nENDTAB\n");
  const char* named[] = {"dashed", "BYBLOCK", "bylayer", "NOSUCH", "Continuous", "DASHED"};
  std::string entities = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < 6; ++i)
    entities += "  0\nLINE\n  5\n" + std::to_string(30 + i) + "\n100\nAcDbEntity\n  8\n0\n  6\n" + named[i] +
                "\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n 31\n0.0\n";
  text.insert(text.rfind("  0\nEOF\n"), entities + "  0\nENDSEC\n");
  KaDbDatabasePtr pDb = readBytes(text);
  if (!linetypesModelled(pDb.get()))
    GTEST_SKIP() << "linetype records are carried, not read through their class";
  std::vector<KaString> lines;
  for (const KaString& w : m_host.warnings)
    if (w.find(L"linetype \"") >= 0)
      lines.push_back(w);
  EXPECT_EQ(lines, (std::vector<KaString>{L"LINE handle 33: linetype \"NOSUCH\" is not in the drawing, ByLayer taken"}));
  const std::string written = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  // The written names take the records' spelling, so dashed becomes DASHED and BYBLOCK becomes
  // ByBlock. The fourth is empty because NOSUCH fell back to ByLayer.
  const char* found[] = {"DASHED", "ByBlock", "", "", "Continuous", "DASHED"}; // ByLayer goes without
  for (int i = 0; i < 6; ++i)
  {
    const std::size_t at = written.find("\n  5\n" + std::to_string(30 + i) + "\n");
    ASSERT_NE(at, std::string::npos) << i;
    const std::string entity = written.substr(at, written.find("\n  0\n", at) - at);
    const std::size_t group = entity.find("\n  6\n");
    EXPECT_EQ(group == std::string::npos ? std::string() : entity.substr(group + 5, entity.find('\n', group + 5) - group - 5),
              found[i])
        << entity;
  }
}
