// The BLOCKS and ENTITIES sections through the block records: each block lists its entities in file
// order, and the writer writes each block's entities from its list.
#include "KaDxfTestCore.h"
#include "KaDxfItems.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbMInsertBlock.h"

namespace
{
// Fixture whose tests share one small drawing and look blocks up by name. The tests name its
// handles outright, and some edit its text before reading it, so a change to the drawing has to be
// followed through them.
class DxfBlockLists : public KaDxfTestCore
{
protected:
  // A 2000 drawing: model space with two lines, paper space, and the block "Door" with a circle.
  static std::string drawing()
  {
    // Each "code|value;" becomes a group of two lines, the code padded to three characters, so
    // "5|41;" gives "  5", then "41". The records are 1F for model space, 1E for paper space and
    // 30 for Door; group 330 of an entity or marker names the record that owns it.
    return kaDxfItems(
        "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
        "0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|3;"
        "0|BLOCK_RECORD;5|1F;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Model_Space;"
        "0|BLOCK_RECORD;5|1E;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Paper_Space;"
        "0|BLOCK_RECORD;5|30;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|Door;"
        "0|ENDTAB;0|ENDSEC;0|SECTION;2|BLOCKS;"
        "0|BLOCK;5|20;330|1F;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|*Model_Space;70|0;10|0;20|0;30|0;3|*Model_Space;1|;"
        "0|ENDBLK;5|21;330|1F;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
        "0|BLOCK;5|22;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockBegin;2|*Paper_Space;70|0;10|0;20|0;30|0;3|*Paper_Space;1|;"
        "0|ENDBLK;5|23;330|1E;100|AcDbEntity;67|1;8|0;100|AcDbBlockEnd;"
        "0|BLOCK;5|31;330|30;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|Door;70|0;10|0;20|0;30|0;3|Door;1|;"
        "0|CIRCLE;5|33;330|30;100|AcDbEntity;8|0;100|AcDbCircle;10|0;20|0;30|0;40|1;"
        "0|ENDBLK;5|32;330|30;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
        "0|ENDSEC;0|SECTION;2|ENTITIES;"
        "0|LINE;5|40;330|1F;100|AcDbEntity;8|0;100|AcDbLine;10|0;20|0;30|0;11|1;21|1;31|0;"
        "0|LINE;5|41;330|1F;100|AcDbEntity;8|0;100|AcDbLine;10|0;20|0;30|0;11|2;21|2;31|0;"
        "0|ENDSEC;0|EOF");
  }
  // Callers put the group code and the line ends into the searched text: "  0\nLINE\n" counts LINE
  // entities and passes over names that merely contain the word.
  static std::size_t count(const std::string& text, const std::string& what)
  {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  }
  // Goes through the block table to the record of that name. Read mode does for inspecting a list;
  // a test that changes the list has to ask for write.
  KaDbBlockTableRecordPtr block(KaDbDatabase* pDb, const wchar_t* name, KaDb::OpenMode mode = KaDb::kForRead)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject().get());
    return KaDbBlockTableRecord::cast(pTable->getAt(name).safeOpenObject(mode).get());
  }
};

TEST_F(DxfBlockLists, BlocksListTheirEntitiesAndMarkers)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  KaDbBlockTableRecordPtr pModel = block(pDb.get(), L"*Model_Space");
  const KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pModel.get());
  // Only entities take slots. The BLOCK and ENDBLK markers are kept in fields of their own, so
  // model space has two slots for its lines, and its BLOCK, handle 20, is found in m_blockBeginId.
  ASSERT_EQ(pImpl->slotCount(), 2u);
  EXPECT_EQ(pImpl->slotAt(0).id().getHandle(), KaDbHandle(0x40));
  EXPECT_EQ(pImpl->m_blockBeginId.getHandle(), KaDbHandle(0x20));
  KaDbBlockTableRecordPtr pDoor = block(pDb.get(), L"Door");
  // Door has its circle alone in the list, with ENDBLK 32 held apart from it.
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pDoor.get())->slotCount(), 1u);
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pDoor.get())->m_blockEndId.getHandle(), KaDbHandle(0x32));
}

TEST_F(DxfBlockLists, AnEntityWithoutAHandleKeepsItsPlaceInTheList)
{
  // The line without a handle takes a new one after the read: its place in the list is still the file's.
  std::string text = drawing();
  const std::string second = kaDxfItems("0|LINE;5|41;");
  const std::size_t at = text.find(second);
  ASSERT_NE(at, std::string::npos);
  text.insert(at, kaDxfItems("0|LINE;330|1F;100|AcDbEntity;8|0;100|AcDbLine;10|0;20|0;30|0;11|3;21|3;31|0;"));
  KaDbDatabasePtr pDb = readBytes(text);
  KaDbBlockTableRecordPtr pModel = block(pDb.get(), L"*Model_Space");
  const KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pModel.get());
  ASSERT_EQ(pImpl->slotCount(), 3u);
  EXPECT_EQ(pImpl->slotAt(0).id().getHandle(), KaDbHandle(0x40));
  // The new handle is the database's choice, so the test asks only that it differs from those of
  // the two neighbours.
  EXPECT_NE(pImpl->slotAt(1).id().getHandle(), KaDbHandle(0x40));
  EXPECT_NE(pImpl->slotAt(1).id().getHandle(), KaDbHandle(0x41));
  EXPECT_EQ(pImpl->slotAt(2).id().getHandle(), KaDbHandle(0x41));
}

TEST_F(DxfBlockLists, AnEntityAListNamesTwiceIsWrittenOnce)
{
  // The drawing is sound as read; the repetition is made in memory, through the block's own list.
  KaDbDatabasePtr pDb = readBytes(drawing());
  {
    // The record is held for writing in a scope of its own, so that it is released before the
    // drawing is written.
    KaDbBlockTableRecordPtr pModel = block(pDb.get(), L"*Model_Space", KaDb::kForWrite);
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pModel.get());
    pImpl->insertEntityAt(5, pImpl->slotAt(0).id());
    // The list takes the repeated id without complaint: three slots now stand for two lines, and
    // it is left to the writer to notice.
    ASSERT_EQ(pImpl->slotCount(), 3u);
  }
  // Drops what the reader may have said, so that the single warning expected below is the
  // writer's.
  m_host.warnings.clear();
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_EQ(count(out, "  0\nLINE\n"), 2u);
  ASSERT_EQ(m_host.warnings.size(), 1u);
  EXPECT_EQ(m_host.warnings[0], KaString(L"LINE handle 40: listed again by the block \"*Model_Space\", written once"));
  // The block's own entities stay in BLOCKS, between its BLOCK and its ENDBLK; the layout's in ENTITIES.
  const std::size_t blocks = out.find("BLOCKS"), entities = out.find("ENTITIES");
  const std::size_t circle = out.find("  0\nCIRCLE\n"), line = out.find("  0\nLINE\n");
  EXPECT_TRUE(blocks < circle && circle < entities);
  EXPECT_GT(line, entities);
  // R12: the layout blocks take the names of that version and stay empty, the block keeps its entity.
  const std::string r12 = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  // Two layout blocks and Door. The search for "Model_Space" minds case, so it finds a leftover of
  // the newer name and not $MODEL_SPACE.
  EXPECT_EQ(count(r12, "  0\nBLOCK\n"), 3u);
  EXPECT_EQ(count(r12, "  2\n$MODEL_SPACE\n"), 1u);
  EXPECT_EQ(count(r12, "  2\n$PAPER_SPACE\n"), 1u);
  EXPECT_EQ(count(r12, "Model_Space"), 0u);
  // The layout's name has to turn up first in BLOCKS, ahead of the entities.
  EXPECT_LT(r12.find("$MODEL_SPACE"), r12.find("ENTITIES"));
  EXPECT_EQ(count(r12, "  0\nCIRCLE\n"), 1u);
}
} // namespace

namespace
{
// Adds what the tests of repaired drawings need: the host's warnings as one text, and the owner of
// an object given by its handle.
class DxfOlderBlocks : public DxfBlockLists
{
protected:
  // One warning to a line, in the order given. The tests search this text for parts of messages
  // and print all of it when one is not found.
  std::string warningsText() const
  {
    std::string s;
    for (const KaString& w : m_host.warnings)
      s += w.toUtf8() + "\n";
    return s;
  }
  // For handles the test knows to be in the drawing: the opened object is used at once.
  static KaDbObjectId ownerOf(KaDbDatabase* pDb, KaUInt64 handle)
  {
    return pDb->getKaDbObjectId(KaDbHandle(handle), false).openObject(KaDb::kForRead)->ownerId();
  }
};

// R12 has no block records: the reader makes them, one per BLOCK, and gives each entity its owner.
TEST_F(DxfOlderBlocks, AnR12DrawingGetsABlockTableAndEveryEntityItsOwner)
{
  const std::string r12 = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1009;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|BLOCKS;"
      "0|BLOCK;5|10;8|0;2|$MODEL_SPACE;70|0;10|0;20|0;30|0;0|ENDBLK;5|11;8|0;"
      "0|BLOCK;5|12;8|0;2|Door;70|2;10|1;20|2;30|0;0|CIRCLE;5|13;8|0;10|0;20|0;30|0;40|1;0|ENDBLK;5|14;8|0;"
      "0|BLOCK;5|15;8|0;2|DOOR;70|0;10|0;20|0;30|0;0|LINE;5|16;8|0;10|0;20|0;30|0;11|1;21|1;31|0;0|ENDBLK;5|17;8|0;"
      "0|BLOCK;5|18;8|0;2|;70|0;10|0;20|0;30|0;0|ENDBLK;5|19;8|0;"
      "0|BLOCK;5|1A;8|0;2|*ABC;70|1;10|0;20|0;30|0;0|ENDBLK;5|1B;8|0;"
      "0|BLOCK;5|1C;8|0;2|*U12;70|1;10|0;20|0;30|0;0|ENDBLK;5|1D;8|0;"
      "0|ENDSEC;0|SECTION;2|ENTITIES;"
      "0|INSERT;5|20;8|0;66|1;2|Door;10|5;20|5;30|0;"
      "0|ATTRIB;5|21;8|0;10|5;20|5;30|0;40|1;1|A1;2|TAG;70|0;0|SEQEND;5|22;8|0;"
      "0|LINE;5|23;8|0;67|1;10|0;20|0;30|0;11|1;21|1;31|0;"
      "0|ENDSEC;0|EOF");
  KaDbDatabasePtr pDb = readBytes(r12);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pTable.isNull());
  // $MODEL_SPACE is the model space; a name given again, none and an anonymous one get names, each named.
  EXPECT_EQ(ownerOf(pDb.get(), 0x10), pTable->getModelSpaceId());
  KaDbBlockTableRecordPtr pDoor = block(pDb.get(), L"Door");
  const KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pDoor.get());
  // The second DOOR does not add its line to this block: the list still holds the circle alone,
  // and both markers are those of the first definition.
  EXPECT_EQ(pImpl->slotCount(), 1u);
  EXPECT_EQ(pImpl->m_blockBeginId.getHandle(), KaDbHandle(0x12));
  EXPECT_EQ(pImpl->m_blockEndId.getHandle(), KaDbHandle(0x14));
  EXPECT_EQ(pImpl->m_origin, KaGePoint3d(1, 2, 0));
  // Names are compared without regard to case, which makes DOOR a repetition of Door. The repeated
  // name gets a suffix, while the nameless block takes its name from its handle, 18.
  EXPECT_FALSE(pTable->getAt(L"DOOR_1").isNull());
  EXPECT_FALSE(pTable->getAt(L"BLOCK_18").isNull());
  const std::string warnings = warningsText();
  EXPECT_TRUE(kaContains(warnings, "BLOCK handle 15: the block \"DOOR\" is defined again, named \"DOOR_1\"")) << warnings;
  EXPECT_TRUE(kaContains(warnings, "BLOCK handle 18: the block has no name, named \"BLOCK_18\"")) << warnings;
  // The number after "*U" is the reader's choice, so the expected text ends before it.
  EXPECT_TRUE(kaContains(warnings, "BLOCK handle 1A: anonymous block \"*ABC\", named \"*U")) << warnings;
  EXPECT_FALSE(kaContains(warnings, "*U12")) << warnings; // of today's form: kept as it is
  // The insert owns its attribute and SEQEND; group 67 puts the line in paper space.
  KaDbBlockReferencePtr pInsert =
      KaDbBlockReference::cast(pDb->getKaDbObjectId(KaDbHandle(0x20), false).openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pInsert.isNull());
  // The insert names Door and must refer to the first definition, not to the one renamed DOOR_1.
  EXPECT_EQ(pInsert->blockTableRecord(), pDoor->objectId());
  // As with a block's markers, the SEQEND has a field of its own and only the attribute takes a
  // slot.
  EXPECT_EQ(pInsert->seqEndId().getHandle(), KaDbHandle(0x22));
  EXPECT_EQ(KaDbBlockReferenceImpl::getImpl(pInsert.get())->slotCount(), 1u);
  EXPECT_EQ(ownerOf(pDb.get(), 0x21), pInsert->objectId());
  // The paper space is there although the file has no block for it, and it takes the line.
  EXPECT_EQ(ownerOf(pDb.get(), 0x23), pTable->getPaperSpaceId());
  // Written to 2018 the blocks have their records; back to R12 they have none, and the insert its attribute.
  const std::string newer = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_TRUE(kaContains(newer, kaDxfItems("100|AcDbBlockTableRecord;2|DOOR_1;")));
  const std::string older = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  EXPECT_FALSE(kaContains(older, "BLOCK_RECORD"));
  // R12 output puts the block's name in capitals, and the flag of group 66 is padded to six
  // characters, hence the spaces in the expected text.
  EXPECT_TRUE(kaContains(older, kaDxfItems("0|INSERT;5|20;8|0;66|     1;2|DOOR;")));
  EXPECT_TRUE(kaContains(older, kaDxfItems("0|SEQEND;5|22;8|0;")));
}

// R13 and later: attributes a file gives to the insert's block follow their insert; a BLOCK without a
// record gets one; an insert of rows and columns keeps them.
TEST_F(DxfOlderBlocks, AttributesFollowTheirInsertAndMultipleInsertsKeepTheirGrid)
{
  // BLOCK 31 names the owner 77, for which the table has no record. ATTRIB 41 names 1F, the block
  // that holds its insert, where it should name insert 40 as SEQEND 42 does. Insert 50 is a grid
  // of 3 columns and 2 rows, spaced 5 and 6.
  const std::string r2000 = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1015;9|$HANDSEED;5|100;0|ENDSEC;0|SECTION;2|TABLES;"
      "0|TABLE;2|BLOCK_RECORD;5|1;330|0;100|AcDbSymbolTable;70|2;"
      "0|BLOCK_RECORD;5|1F;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Model_Space;"
      "0|BLOCK_RECORD;5|1E;330|1;100|AcDbSymbolTableRecord;100|AcDbBlockTableRecord;2|*Paper_Space;"
      "0|ENDTAB;0|ENDSEC;0|SECTION;2|BLOCKS;"
      "0|BLOCK;5|31;330|77;100|AcDbEntity;8|0;100|AcDbBlockBegin;2|Flag;70|0;10|0;20|0;30|0;3|Flag;1|;"
      "0|ENDBLK;5|32;330|77;100|AcDbEntity;8|0;100|AcDbBlockEnd;"
      "0|ENDSEC;0|SECTION;2|ENTITIES;"
      "0|INSERT;5|40;330|1F;100|AcDbEntity;8|0;100|AcDbBlockReference;66|1;2|Flag;10|0;20|0;30|0;"
      "0|ATTRIB;5|41;330|1F;100|AcDbEntity;8|0;100|AcDbText;10|0;20|0;30|0;40|1;1|A;100|AcDbAttribute;2|T;70|0;"
      "0|SEQEND;5|42;330|40;100|AcDbEntity;8|0;"
      "0|INSERT;5|50;330|1F;100|AcDbEntity;8|0;100|AcDbMInsertBlock;2|Flag;10|0;20|0;30|0;70|3;71|2;44|5;45|6;"
      "0|ENDSEC;0|EOF");
  KaDbDatabasePtr pDb = readBytes(r2000);
  const std::string warnings = warningsText();
  EXPECT_TRUE(kaContains(warnings, "BLOCK handle 31: the file gives the block no record, one made for it")) << warnings;
  EXPECT_TRUE(kaContains(warnings, "ATTRIB handle 41: owned by the block of the entity it follows, given to that entity 40"))
      << warnings;
  KaDbBlockTableRecordPtr pFlag = block(pDb.get(), L"Flag");
  // The record made for Flag takes over the file's own BLOCK marker, with its handle.
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pFlag.get())->m_blockBeginId.getHandle(), KaDbHandle(0x31));
  // The owner moved from 1F, as the file has it, to the insert the attribute follows.
  EXPECT_EQ(ownerOf(pDb.get(), 0x41).getHandle(), KaDbHandle(0x40));
  KaDbMInsertBlockPtr pGrid =
      KaDbMInsertBlock::cast(pDb->getKaDbObjectId(KaDbHandle(0x50), false).openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pGrid.isNull());
  // Columns, rows and spacings all differ, so a mix-up of groups 70 and 71, or of 44 and 45, would
  // show.
  EXPECT_EQ(pGrid->columns(), 3);
  EXPECT_EQ(pGrid->rows(), 2);
  EXPECT_EQ(pGrid->rowSpacing(), 6.0);
  for (KaDb::DwgVersion version : {KaDb::kDHL_2018, KaDb::kDHL_R12})
  {
    const std::string out = writeBytes(pDb.get(), KaDb::kDxf, version);
    // The four groups must come out together and in this order in both versions.
    EXPECT_TRUE(kaContains(out, kaDxfItems("70|     3; 71|     2; 44|5.0; 45|6.0;"))) << version;
    // R12 has no subclass markers to search for, so there the check turns to the plain insert 40,
    // with its attribute flag and its name in capitals.
    EXPECT_TRUE(kaContains(out, version > KaDb::kDHL_R12 ? kaDxfItems("100|AcDbMInsertBlock;2|Flag;")
                                                         : kaDxfItems("0|INSERT;5|40;8|0;66|     1;2|FLAG;")))
        << out;
  }
}
} // namespace

namespace
{
// Damaged R12 files: a block without its ENDBLK and attributes without their SEQEND get them, named;
// counts of a multiple insert below 1 are kept as read.
TEST_F(DxfOlderBlocks, MissingMarkersAreAddedAndNamed)
{
  // Block A runs into the end of its section, and the attribute of insert 20 is followed directly
  // by another INSERT: these are the two places where a marker has to be added. Insert 22 has the
  // counts 0 and -3.
  const std::string r12 = kaDxfItems(
      "0|SECTION;2|HEADER;9|$ACADVER;1|AC1009;0|ENDSEC;0|SECTION;2|BLOCKS;"
      "0|BLOCK;5|10;8|0;2|A;70|0;10|0;20|0;30|0;0|LINE;5|11;8|0;10|0;20|0;30|0;11|1;21|1;31|0;"
      "0|ENDSEC;0|SECTION;2|ENTITIES;"
      "0|INSERT;5|20;8|0;66|1;2|A;10|0;20|0;30|0;0|ATTRIB;5|21;8|0;10|0;20|0;30|0;40|1;1|x;2|T;70|0;"
      "0|INSERT;5|22;8|0;2|A;10|0;20|0;30|0;70|0;71|-3;"
      "0|ENDSEC;0|EOF");
  KaDbDatabasePtr pDb = readBytes(r12);
  const std::string warnings = warningsText();
  EXPECT_TRUE(kaContains(warnings, "block \"A\" had no ENDBLK, one added")) << warnings;
  EXPECT_TRUE(kaContains(warnings, "INSERT handle 20: no SEQEND after its attributes, one added")) << warnings;
  EXPECT_FALSE(kaContains(warnings, "Model_Space")) << warnings; // R12 has no layout markers to miss
  // The missing ENDBLK costs the block nothing: its line is still in the list.
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(block(pDb.get(), L"A").get())->slotCount(), 1u);
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  // The added ENDBLK follows the block's last entity. Its handle is new, so the expected text
  // stops before it, as it does for the SEQEND below.
  EXPECT_TRUE(kaContains(out, kaDxfItems("0|LINE;5|11;8|0;10|0.0;20|0.0;30|0.0;11|1.0;21|1.0;31|0.0;0|ENDBLK;"))) << out;
  EXPECT_TRUE(kaContains(out, kaDxfItems("2|T;70|     0;0|SEQEND;"))) << out;
  // Neither count is raised to 1 on the way through: 0 and -3 are written as they were read.
  EXPECT_TRUE(kaContains(out, kaDxfItems("70|     0; 71|    -3;"))) << out;
}
} // namespace

// Readers take what ENTITIES holds as the layouts': an entity there that names another block as its owner
// goes to the model space, and a block's second ENDBLK marks nothing; both named.
TEST_F(DxfBlockLists, StrayEntitiesAndSecondMarkersAreRepaired)
{
  std::string text = drawing();
  ASSERT_NE(text.find("  5\n41\n"), std::string::npos);
  text.replace(text.find("330\n1F\n", text.find("  5\n41\n")), 8, "330\n30\n");
  // The whole ENDBLK of Door, used to find its end: the second one, handle 34, goes right behind
  // it with the same owner, so it can be taken only as another marker of Door.
  const std::string end = "  0\nENDBLK\n  5\n32\n330\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n";
  ASSERT_NE(text.find(end), std::string::npos);
  text.insert(text.find(end) + end.size(), "  0\nENDBLK\n  5\n34\n330\n30\n100\nAcDbEntity\n  8\n0\n100\nAcDbBlockEnd\n");
  m_host.warnings.clear();
  KaDbDatabasePtr pDb = readBytes(text);
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(block(pDb.get(), L"*Model_Space").get())->slotCount(), 2u);
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(block(pDb.get(), L"Door").get())->slotCount(), 1u);
  // The first ENDBLK stays the block's marker, and the later one does not replace it.
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(block(pDb.get(), L"Door").get())->m_blockEndId.getHandle(), KaDbHandle(0x32));
  std::string text2;
  for (const KaString& w : m_host.warnings)
    text2 += w.toUtf8() + "\n";
  EXPECT_NE(text2.find("BLOCK_RECORD handle 30: block \"Door\" named 1 entities of ENTITIES as its own, given to the model or paper space there"),
            std::string::npos) << text2;
  EXPECT_NE(text2.find("ENDBLK handle 34: left out, block \"Door\" has its ENDBLK already"), std::string::npos) << text2;
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  // One for each of the model space, the paper space and Door; the one left out at reading does
  // not come back.
  EXPECT_EQ(count(out, "  0\nENDBLK\n"), 3u);
}

