// The BLOCKS and ENTITIES sections through the block records: each block lists its entities in file
// order, and the writer writes each block's entities from its list.
#include "KaDxfTestCore.h"
#include "KaDxfItems.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbBlockTableRecordImpl.h"

namespace
{
class DxfBlockLists : public KaDxfTestCore
{
protected:
  // A 2000 drawing: model space with two lines, paper space, and the block "Door" with a circle.
  static std::string drawing()
  {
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
  static std::size_t count(const std::string& text, const std::string& what)
  {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
      ++n;
    return n;
  }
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
  ASSERT_EQ(pImpl->slotCount(), 2u);
  EXPECT_EQ(pImpl->slotAt(0).id.getHandle(), KaDbHandle(0x40));
  EXPECT_EQ(pImpl->m_blockBeginId.getHandle(), KaDbHandle(0x20));
  KaDbBlockTableRecordPtr pDoor = block(pDb.get(), L"Door");
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pDoor.get())->slotCount(), 1u);
  EXPECT_EQ(KaDbBlockTableRecordImpl::getImpl(pDoor.get())->m_blockEndId.getHandle(), KaDbHandle(0x32));
}

TEST_F(DxfBlockLists, AnEntityAListNamesTwiceIsWrittenOnce)
{
  KaDbDatabasePtr pDb = readBytes(drawing());
  {
    KaDbBlockTableRecordPtr pModel = block(pDb.get(), L"*Model_Space", KaDb::kForWrite);
    KaDbBlockTableRecordImpl* pImpl = KaDbBlockTableRecordImpl::getImpl(pModel.get());
    pImpl->insertEntityAt(5, pImpl->slotAt(0).id);
    ASSERT_EQ(pImpl->slotCount(), 3u);
  }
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
  // R12: the layout blocks' markers stay out, the block keeps its entity.
  const std::string r12 = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  EXPECT_EQ(count(r12, "  0\nBLOCK\n"), 1u);
  EXPECT_EQ(count(r12, "  0\nCIRCLE\n"), 1u);
}
} // namespace
