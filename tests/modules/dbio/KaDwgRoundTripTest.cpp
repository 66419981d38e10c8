// Drawings written as DWG R13, R14 and 2000 and read back: the objects of built classes come back
// with their fields.
#include "KaDwgTestCore.h"
#include "KaDbLayoutOperations.h"
#include "KaDbDwgFiler.h"
#include "KaDbVXTable.h"
#include "KaDbVXTableRecord.h"
#include "KaRxInit.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbEntity.h"
#include "KaDbEntityImpl.h"
#include "KaDbObjectIterator.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbRegAppTable.h"
#include "KaDbRegAppTableRecord.h"
#include "KaDbXrecord.h"
#include "KaDbAuditInfo.h"
#include "KaDbDatabaseSummaryInfo.h"
#include "KaResultOf.h"
#include "KaDwgR18Container.h"
#include "KaDwgR21Container.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <fstream>
#include <iterator>
#include "KaDbDictionaryVar.h"
#include "KaDbPlaceHolder.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLinetypeTable.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableRecord.h"

class KaDwgRoundTripTest : public KaDwgTestCore
{
protected:
  // The drawing audited and fixed as the program does, written to a DWG file of the version and read back.
  KaDbDatabasePtr auditedThroughDwg(KaDbDatabase* pDb, KaDb::DwgVersion version)
  {
    KaDbAuditInfo audit;
    audit.setFixErrors(true);
    pDb->auditDatabase(&audit);
    const std::string dwg = writeBytes(pDb, KaDb::kDwg, version);
    KaDbDatabasePtr pBack = newDatabase();
    KaSmartPtr<KaStreamBuf> p = KaDxfTestCore::memoryStream(dwg);
    pBack->readFile(p.get(), false, nullptr);
    return pBack;
  }
  template <class Table, class Record>
  static void addTable(KaDbDatabase* pDb, KaDbDatabaseFiling::TableSlot slot, std::initializer_list<const wchar_t*> names)
  {
    KaSmartPtr<Table> pTable = Table::createObject();
    KaDbDatabaseFiling(pDb).tableId(slot) = pDb->addKaDbObject(pTable.get());
    for (const wchar_t* name : names)
    {
      KaSmartPtr<Record> p = Record::createObject();
      p->setName(name);
      pTable->add(p.get());
    }
  }
  KaDbDatabasePtr sourceDrawing()
  {
    KaDbDatabasePtr pDb = newDatabase(false);
    const KaDbDatabaseFiling filing(pDb.get());
    KaSmartPtr<KaDbBlockTable> pBlocks = KaDbBlockTable::createObject();
    filing.tableId(KaDbDatabaseFiling::kBlockTable) = pDb->addKaDbObject(pBlocks.get());
    KaDbRegAppTablePtr pApps = KaDbRegAppTable::createObject();
    filing.tableId(KaDbDatabaseFiling::kRegAppTable) = pDb->addKaDbObject(pApps.get());
    for (const wchar_t* name : {L"ACAD", L"MYAPP"})
    {
      KaDbRegAppTableRecordPtr p = KaDbRegAppTableRecord::createObject();
      p->setName(name);
      pApps->add(p.get());
    }
    addTable<KaDbLinetypeTable, KaDbLinetypeTableRecord>(pDb.get(), KaDbDatabaseFiling::kLinetypeTable,
                                                          {L"ByBlock", L"ByLayer", L"Continuous"});
    addTable<KaDbLayerTable, KaDbLayerTableRecord>(pDb.get(), KaDbDatabaseFiling::kLayerTable, {L"0", L"Walls"});
    addTable<KaDbTextStyleTable, KaDbTextStyleTableRecord>(pDb.get(), KaDbDatabaseFiling::kTextStyleTable, {L"Standard"});
    KaDbLayerTableRecordPtr pWalls = layer(pDb.get(), L"Walls");
    pWalls->setColorIndex(3);
    pWalls->setIsOff(true);
    KaDbDictionaryPtr pNod = KaDbDictionary::createObject();
    filing.namedObjectsDictionaryId() = pDb->addKaDbObject(pNod.get());
    KaDbDictionaryPtr pMine = KaDbDictionary::createObject();
    pNod->setAt(L"MINE", pMine.get());
    KaDbXrecordPtr pRecord = KaDbXrecord::createObject();
    pMine->setAt(L"DATA", pRecord.get());
    pRecord->setFromRbChain(chain());
    pRecord->setXData(xdata().get());
    KaDbDictionaryVarPtr pVar = KaDbDictionaryVar::createObject();
    pVar->setValue(L"42");
    pMine->setAt(L"VAR", pVar.get());
    pMine->setAt(L"HOLDER", KaDbPlaceHolder::createObject().get());
    pVar.release();
    pRecord.release();
    pMine.release();
    pNod.release();
    pWalls.release();
    pApps.release();
    pBlocks.release();
    // The rest every drawing has, layouts too, so that reading the file back adds nothing.
    complete(pDb.get());
    kaAdjustLayouts(pDb.get(), true);
    m_host.warnings.clear();
    return pDb;
  }
  static KaResBufPtr chain()
  {
    KaResBufPtr p = KaResBuf::newRb(1, L"text");
    p->setNext(KaResBuf::newRb(40, 1.5).get());
    p->next()->setNext(KaResBuf::newRb(70, KaInt16(7)).get());
    return p;
  }
  static KaResBufPtr xdata()
  {
    KaResBufPtr p = KaResBuf::newRb(1001, L"MYAPP");
    p->setNext(KaResBuf::newRb(1000, L"hello").get());
    p->next()->setNext(KaResBuf::newRb(1070, KaInt16(5)).get());
    return p;
  }
  static KaDbLayerTableRecordPtr layer(KaDbDatabase* pDb, const wchar_t* name)
  {
    KaDbObjectPtr pTable = pDb->getLayerTableId().openObject(KaDb::kForRead);
    return KaDbLayerTableRecord::cast(KaDbLayerTable::cast(pTable.get())->getAt(name, KaDb::kForWrite).get());
  }
  static std::string chainText(const KaResBuf* p)
  {
    std::string s;
    for (; p; p = p->next().get())
    {
      s += std::to_string(p->restype()) + ":";
      switch (p->restype())
      {
      case 40:
        s += std::to_string(p->getDouble());
        break;
      case 70:
      case 1070:
        s += std::to_string(p->getInt16());
        break;
      default:
        s += p->getString().toUtf8();
      }
      s += " ";
    }
    return s;
  }
};

class KaDwgRoundTripVersionTest : public KaDwgRoundTripTest, public ::testing::WithParamInterface<KaDb::DwgVersion>
{
};

// Tables and records, dictionaries, an xrecord with its data and extended data, a dictionary variable and
// a placeholder: written, read back with every field, and (from 2000, where a save decomposes nothing
// into new records) written again the same byte for byte.
TEST_P(KaDwgRoundTripVersionTest, BuiltClassesComeBack)
{
  const KaDb::DwgVersion version = GetParam();
  KaDbDatabasePtr pDb = sourceDrawing();
  const std::string first = writeBytes(pDb.get(), KaDb::kDwg, version);
  EXPECT_TRUE(m_host.warnings.empty()) << warningsText();
  ASSERT_GE(first.size(), 6u);
  EXPECT_EQ(first.substr(0, 6), version == KaDb::kDHL_R13   ? "AC1012"
                                : version == KaDb::kDHL_R14 ? "AC1014"
                                : version == KaDb::kDHL_2000 ? "AC1015"
                                : version == KaDb::kDHL_2004 ? "AC1018"
                                : version == KaDb::kDHL_2007 ? "AC1021"
                                : version == KaDb::kDHL_2010 ? "AC1024"
                                : version == KaDb::kDHL_2013 ? "AC1027"
                                                              : "AC1032");

  KaDbDatabasePtr pBack = readBytes(first);
  EXPECT_TRUE(m_host.warnings.empty()) << warningsText();
  EXPECT_EQ(pBack->originalFileVersion(), version);
  KaDbLayerTableRecordPtr pWalls = layer(pBack.get(), L"Walls");
  ASSERT_FALSE(pWalls.isNull());
  EXPECT_EQ(pWalls->colorIndex(), 3);
  EXPECT_TRUE(pWalls->isOff());
  EXPECT_FALSE(layer(pBack.get(), L"0").isNull());
  KaDbObjectPtr pNodObject = pBack->getNamedObjectsDictionaryId().openObject(KaDb::kForRead);
  KaDbDictionaryPtr pNod = KaDbDictionary::cast(pNodObject.get());
  ASSERT_FALSE(pNod.isNull());
  KaDbDictionaryPtr pMine = KaDbDictionary::cast(pNod->getAt(L"MINE", KaDb::kForRead).get());
  ASSERT_FALSE(pMine.isNull());
  EXPECT_EQ(pMine->numEntries(), 3u);
  KaDbXrecordPtr pRecord = KaDbXrecord::cast(pMine->getAt(L"DATA", KaDb::kForRead).get());
  ASSERT_FALSE(pRecord.isNull());
  EXPECT_EQ(chainText(pRecord->rbChain().get()), chainText(chain().get()));
  EXPECT_EQ(chainText(pRecord->xData(L"MYAPP").get()), chainText(xdata().get()));
  KaDbDictionaryVarPtr pVar = KaDbDictionaryVar::cast(pMine->getAt(L"VAR", KaDb::kForRead).get());
  ASSERT_FALSE(pVar.isNull());
  EXPECT_EQ(pVar->value(), KaString(L"42"));
  EXPECT_FALSE(KaDbPlaceHolder::cast(pMine->getAt(L"HOLDER", KaDb::kForRead).get()).isNull());
  EXPECT_EQ(pRecord->ownerId(), pMine->objectId());

  const std::string second = writeBytes(pBack.get(), KaDb::kDwg, version);
  if (version < KaDb::kDHL_2000)
    return;
  EXPECT_TRUE(second == first) << "sizes " << first.size() << " and " << second.size();
}

namespace
{
// The entities of the ENTITIES section of a DXF text whose classes are built, each with its groups.
// Inserts with their attributes from 2000 on (R13 and R14 hold block names in capitals).
std::string entitiesOf(const std::string& dxf, bool inserts)
{
  static const std::set<std::string> kBuilt = {"LINE", "CIRCLE", "ARC", "POINT", "TEXT", "SOLID", "TRACE",
                                               "3DFACE", "RAY", "XLINE", "ELLIPSE"};
  static const std::set<std::string> kInserts = {"INSERT", "ATTRIB", "SEQEND"};
  const std::size_t from = dxf.find("ENTITIES");
  const std::size_t to = from == std::string::npos ? from : dxf.find("ENDSEC", from);
  if (from == std::string::npos || to == std::string::npos)
    return std::string();
  std::string out;
  std::size_t at = dxf.find("  0\n", from);
  while (at != std::string::npos && at < to)
  {
    const std::size_t next = std::min(dxf.find("  0\n", at + 4), to);
    const std::size_t nameEnd = dxf.find('\n', at + 4);
    const std::string type = dxf.substr(at + 4, nameEnd - at - 4);
    if (kBuilt.count(type) || (inserts && kInserts.count(type)))
    {
      // Reactors name objects DWG may leave out (named in the log): the entity's own data is compared.
      std::string record = dxf.substr(at, next - at);
      const std::size_t reactors = record.find("102\n{ACAD_REACTORS\n");
      if (reactors != std::string::npos)
        record.erase(reactors, record.find("102\n}\n", reactors) + 6 - reactors);
      out += record;
    }
    at = next == to ? std::string::npos : next;
  }
  return out;
}
} // namespace

// The real entities of DXF drawings of the corpus written to DWG and read back: the DXF written from
// either drawing lists the same entities with the same data and handles.
TEST_P(KaDwgRoundTripVersionTest, EntitiesOfDxfDrawingsComeBack)
{
  const KaDb::DwgVersion version = GetParam();
  for (const char* name : {"ezdxf_uncommon.dxf", "example_2000.dxf", "2000_entities-3d.dxf", "ezdxf_text.dxf",
                           "ezdxf_multi_insert_with_attribs.dxf"})
  {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(KA_CORPUS) + "/dxf/" + name, std::ios::binary);
    if (!in.good())
      GTEST_SKIP() << "no corpus drawing " << name << " at " << KA_CORPUS;
    const std::string dxf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    KaDbDatabasePtr pDb = readBytes(dxf);
    const bool inserts = version >= KaDb::kDHL_2000;
    const std::string expected = entitiesOf(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2000), inserts);
    if (expected.empty() && !inserts)
      continue; // a drawing of inserts only
    ASSERT_FALSE(expected.empty());
    m_host.warnings.clear();
    KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), KaDb::kDwg, version));
    for (const KaString& w : m_host.warnings)
      EXPECT_NE(w.toUtf8().rfind("LINE handle", 0), 0u) << w.toUtf8();
    EXPECT_EQ(entitiesOf(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2000), inserts), expected);
  }
}

// Objects over several pages of the objects section, which are made from the records a page at a time: each
// comes back with its data.
TEST_P(KaDwgRoundTripVersionTest, ObjectsOverSeveralPagesComeBack)
{
  const KaDb::DwgVersion version = GetParam();
  KaDbDatabasePtr pDb = sourceDrawing();
  constexpr int kCount = 6000;
  {
    KaDbObjectPtr pNodObject = pDb->getNamedObjectsDictionaryId().openObject(KaDb::kForWrite);
    KaDbDictionaryPtr pMany = KaDbDictionary::createObject();
    KaDbDictionary::cast(pNodObject.get())->setAt(L"MANY", pMany.get());
    for (int i = 0; i < kCount; ++i)
    {
      KaDbXrecordPtr pRecord = KaDbXrecord::createObject();
      pMany->setAt(KaString().format(L"R%d", i), pRecord.get());
      pRecord->setFromRbChain(KaResBuf::newRb(1, KaString().format(L"record %d of the many, with some words to fill it", i)));
    }
  }
  const std::string file = writeBytes(pDb.get(), KaDb::kDwg, version);
  EXPECT_TRUE(m_host.warnings.empty()) << warningsText();
  // Pages of 0x7400 bytes (0xF800 in 2007): the objects take several.
  if (version == KaDb::kDHL_2007)
  {
    KaDwgR21Container c;
    c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, nullptr);
    ASSERT_NE(c.info("AcDb:AcDbObjects"), nullptr);
    EXPECT_GE(c.info("AcDb:AcDbObjects")->pages.size(), 3u);
  }
  else if (version >= KaDb::kDHL_2004)
  {
    KaDwgR18Container c;
    c.read(reinterpret_cast<const KaUInt8*>(file.data()), file.size(), false, nullptr);
    ASSERT_NE(c.info("AcDb:AcDbObjects"), nullptr);
    EXPECT_GE(c.info("AcDb:AcDbObjects")->pages.size(), 3u);
  }
  KaDbDatabasePtr pBack = readBytes(file);
  EXPECT_TRUE(m_host.warnings.empty()) << warningsText();
  KaDbObjectPtr pNodObject = pBack->getNamedObjectsDictionaryId().openObject(KaDb::kForRead);
  KaDbDictionaryPtr pNod = KaDbDictionary::cast(pNodObject.get());
  ASSERT_FALSE(pNod.isNull());
  KaDbDictionaryPtr pMany = KaDbDictionary::cast(pNod->getAt(L"MANY", KaDb::kForRead).get());
  ASSERT_FALSE(pMany.isNull());
  EXPECT_EQ(pMany->numEntries(), static_cast<KaUInt32>(kCount));
  for (int i = 0; i < kCount; i += 397)
  {
    KaDbXrecordPtr pRecord = KaDbXrecord::cast(pMany->getAt(KaString().format(L"R%d", i), KaDb::kForRead).get());
    ASSERT_FALSE(pRecord.isNull()) << i;
    EXPECT_EQ(chainText(pRecord->rbChain().get()),
              "1:record " + std::to_string(i) + " of the many, with some words to fill it ") << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Versions, KaDwgRoundTripVersionTest,
                         ::testing::Values(KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004,
                                           KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018));

namespace
{
KaUInt32 rl(const std::string& s, std::size_t at)
{
  return KaUInt8(s[at]) | (KaUInt32(KaUInt8(s[at + 1])) << 8) | (KaUInt32(KaUInt8(s[at + 2])) << 16) |
         (KaUInt32(KaUInt8(s[at + 3])) << 24);
}
// The file offset of a locator's section (locators from 0x19, nine bytes each).
KaUInt32 sectionAt(const std::string& file, int number)
{
  return rl(file, 0x19 + 9 * static_cast<std::size_t>(number) + 1);
}
} // namespace

// Damage is named by the part it is in; recovering, a check sum that does not match is named and
// reading goes on. No damage makes the reader crash or read past the data.
TEST_F(KaDwgRoundTripTest, DamageIsNamedAndRecoverReadsOn)
{
  const std::string good = writeBytes(sourceDrawing().get(), KaDb::kDwg, KaDb::kDHL_2000);
  const KaUInt32 header = sectionAt(good, 0);
  const KaUInt32 headerCrc = header + 20 + rl(good, header + 16);
  const KaUInt32 classes = sectionAt(good, 1);
  const KaUInt32 firstObject = classes + 20 + rl(good, classes + 16) + 2 + 16;
  const KaUInt32 firstObjectCrc = firstObject + 2 + (KaUInt8(good[firstObject]) | (KaUInt8(good[firstObject + 1]) << 8));
  const KaUInt32 map = sectionAt(good, 2);
  const KaUInt32 mapCrc = map + ((KaUInt8(good[map]) << 8) | KaUInt8(good[map + 1]));
  struct Case
  {
    const char* what;
    std::size_t at;
    const char* named;
    bool recovers;
  };
  const Case cases[] = {
      {"file header check sum", 0x4F, "ile header: CRC", true},
      {"header check sum", headerCrc, "Section HEADER: CRC", true},
      {"header end mark", headerCrc + 2, "Section HEADER: end sentinel", true},
      {"classes start mark", classes, "Section CLASSES: start sentinel", true},
      {"object check sum", firstObjectCrc, "handle 1: CRC", true},
      {"object map check sum", mapCrc, "Section object map: CRC of part 1", true},
      {"object map locator", 0x19 + 9 * 2 + 4, "ile header: CRC", false},
      {"preview", good.size() - 3, "Preview", true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::string bad = good;
    bad[c.at] = static_cast<char>(bad[c.at] ^ 0x5A);
    try
    {
      readBytes(bad);
      ADD_FAILURE() << "read";
    }
    catch (const KaError& e)
    {
      EXPECT_NE(e.description().toUtf8().find(c.named), std::string::npos) << e.description().toUtf8();
    }
    m_host.warnings.clear();
    KaDbAuditInfo audit;
    try
    {
      readBytes(bad, &audit);
      EXPECT_TRUE(c.recovers);
      EXPECT_NE(warningsText().find(c.named), std::string::npos) << warningsText();
      EXPECT_NE(warningsText().find("read on in recover mode"), std::string::npos) << warningsText();
    }
    catch (const KaError& e)
    {
      EXPECT_FALSE(c.recovers) << e.description().toUtf8();
    }
  }
  // Cut anywhere: an error, never a crash.
  for (std::size_t n = 0; n < good.size(); n += 7)
    EXPECT_THROW(readBytes(good.substr(0, n)), KaError) << n;
}

// Sections read after the objects (here AppInfo) tell what was wrong with their pages too.
TEST_F(KaDwgRoundTripTest, DamagedPagesOfLaterSectionsAreNamed)
{
  const std::string good = writeBytes(sourceDrawing().get(), KaDb::kDwg, KaDb::kDHL_2004);
  const auto* pData = reinterpret_cast<const KaUInt8*>(good.data());
  KaDwgR18Container container;
  container.read(pData, good.size(), false, nullptr);
  const KaDwgR18Container::SectionInfo* pInfo = container.info("AcDb:AppInfo");
  ASSERT_NE(pInfo, nullptr);
  // Data pages lie on 32-byte steps, their heads masked by their address.
  std::size_t page = 0;
  for (std::size_t at = 0x100; at + 32 < good.size() && page == 0; at += 0x20)
  {
    const KaUInt32 mask = 0x4164536B ^ static_cast<KaUInt32>(at);
    if ((rl(good, at) ^ mask) == KaDwgR18Container::kDataPageType && (rl(good, at + 4) ^ mask) == pInfo->id)
      page = at;
  }
  ASSERT_NE(page, 0u);
  std::string bad = good;
  bad[page + 32] = static_cast<char>(bad[page + 32] ^ 0x01);
  m_host.warnings.clear();
  KaDbAuditInfo audit;
  readBytes(bad, &audit);
  EXPECT_NE(warningsText().find("Section AcDb:AppInfo: page"), std::string::npos) << warningsText();
  EXPECT_NE(warningsText().find("data check sum does not match"), std::string::npos) << warningsText();
}

TEST_F(KaDwgRoundTripTest, OtherDwgVersionsAreNotSupportedYet)
{
  for (const char* version : {"AC1.50", "AC1007"})
  {
    std::string file = std::string(version) + std::string(200, '\0');
    try
    {
      readBytes(file);
      ADD_FAILURE() << version;
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eNotImplementedYet) << version;
      EXPECT_NE(e.description().toUtf8().find("not supported yet"), std::string::npos) << e.description().toUtf8();
    }
  }
  // R2.21 to R10 and 2007 to 2018 are read: a file of nothing but the version fails on its head.
  for (const char* version : {"AC2.21", "AC1006", "AC1021", "AC1024", "AC1027", "AC1032"})
  {
    std::string file = std::string(version) + std::string(200, '\0');
    try
    {
      readBytes(file);
      ADD_FAILURE() << version;
    }
    catch (const KaError& e)
    {
      EXPECT_NE(e.description().toUtf8().find("File header"), std::string::npos) << e.description().toUtf8();
    }
  }
}

// An R12 DXF drawing gets its block table when read: audited as the program does, it is written to DWG
// and read back with its model space.
TEST_F(KaDwgRoundTripTest, AnR12DxfDrawingIsWrittenToDwgThroughItsBlockTable)
{
  const std::string r12 = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n"
                          "  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n  0\nENDSEC\n"
                          "  0\nEOF\n";
  KaDbDatabasePtr pDb = readBytes(r12);
  ASSERT_FALSE(KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForRead).get()).isNull());
  KaDbDatabasePtr pBack = auditedThroughDwg(pDb.get(), KaDb::kDHL_2000);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pBack->getBlockTableId().openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pTable.isNull());
  EXPECT_FALSE(pTable->getModelSpaceId().isNull());
}

// A drawing from R12 names no class; written to 2000 on, its file lists the classes of the place holder and the
// layout, as files do (readers of 2004 on refuse a list of none).
TEST_F(KaDwgRoundTripTest, AnR12DrawingsFileListsTheLayoutsClass)
{
  const std::string r12 = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n"
                          "  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n  0\nENDSEC\n"
                          "  0\nEOF\n";
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2018})
  {
    KaDbDatabasePtr pDb = readBytes(r12);
    ASSERT_LT(KaDbDatabaseFiling(pDb.get()).classNumberOf(L"AcDbLayout"), 0);
    KaDbDatabasePtr pBack = auditedThroughDwg(pDb.get(), version);
    EXPECT_GE(KaDbDatabaseFiling(pBack.get()).classNumberOf(L"AcDbLayout"), 500) << version;
  }
}

// Entities of a 2000 file linked to the handles either side of their own keep no link record: they name
// the same neighbours as those linked by id, and are written back linked the same way.
TEST_F(KaDwgRoundTripTest, LinksOfA2000FileNameTheNeighbours)
{
  std::string r12 = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < 3; ++i)
    r12 += "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n" + std::to_string(i) + ".0\n";
  r12 += "  0\nENDSEC\n  0\nEOF\n";
  KaDbDatabasePtr pDb = readBytes(r12);
  for (int pass = 0; pass < 2; ++pass)
  {
    SCOPED_TRACE(pass);
    // The second pass writes the drawing the first read.
    KaDbDatabasePtr pBack = auditedThroughDwg(pDb.get(), KaDb::kDHL_2000);
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pBack->getBlockTableId().openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pTable.isNull());
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(pTable->getModelSpaceId().openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pSpace.isNull());
    std::vector<KaDbObjectId> ids;
    for (KaDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
      ids.push_back(it->objectId());
    ASSERT_EQ(ids.size(), 3u);
    for (std::size_t i = 0; i < ids.size(); ++i)
    {
      KaDbEntityPtr pLine = KaDbEntity::cast(ids[i].openObject(KaDb::kForRead).get());
      ASSERT_FALSE(pLine.isNull());
      EXPECT_EQ(KaDbEntityImpl::getPrevEntId(pLine.get()), i > 0 ? ids[i - 1] : KaDbObjectId());
      EXPECT_EQ(KaDbEntityImpl::getNextEntId(pLine.get()), i + 1 < ids.size() ? ids[i + 1] : KaDbObjectId());
      EXPECT_EQ(KaDbEntityImpl::getImpl(pLine.get())->hasAdjacentLinks(), i == 1);
    }
    pDb = pBack;
  }
}

// Entities of two lists made in turn link past their neighbours' handles, across thousands of handles: each
// list of a 2000 file comes back whole and in its order.
TEST_F(KaDwgRoundTripTest, InterleavedListsOfA2000FileComeBackInOrder)
{
  constexpr int kEach = 2500;
  const auto line = [](unsigned handle) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", handle);
    return "  0\nLINE\n  5\n" + std::string(text) + "\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n";
  };
  std::string blocks, entities;
  for (unsigned i = 0; i < kEach; ++i)
  {
    entities += line(0x100 + 2 * i);
    blocks += line(0x101 + 2 * i);
  }
  const std::string r12 = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$HANDLING\n 70\n1\n  9\n$HANDSEED\n  5\n"
                          "4000\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nB\n 70\n0\n 10\n0.0\n 20\n0.0\n"
                          " 30\n0.0\n  3\nB\n" + blocks + "  0\nENDBLK\n  8\n0\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" +
                          entities + "  0\nENDSEC\n  0\nEOF\n";
  KaDbDatabasePtr pDb = readBytes(r12);
  KaDbDatabasePtr pBack = auditedThroughDwg(pDb.get(), KaDb::kDHL_2000);
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pBack->getBlockTableId().openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pTable.isNull());
  const KaDbObjectId spaces[] = {pTable->getModelSpaceId(), pTable->getAt(L"B")};
  for (unsigned list = 0; list < 2; ++list)
  {
    SCOPED_TRACE(list);
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(spaces[list].openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pSpace.isNull());
    std::vector<KaUInt64> handles;
    for (KaDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
      handles.push_back(static_cast<KaUInt64>(it->objectId().getHandle()));
    ASSERT_EQ(handles.size(), std::size_t(kEach));
    for (unsigned i = 0; i < kEach; ++i)
      ASSERT_EQ(handles[i], 0x100 + list + 2 * i) << i;
  }
}

namespace
{
// An object whose file filing fails, as a class whose DWG form waits does.
class KaDwgRefusedObject : public KaDbObject
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr make() { return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDwgRefusedObject), kKaRxObjAttach); }
  void dwgOutFields(KaDbDwgFiler* pFiler) const override
  {
    if (pFiler->filerType() == KaDb::kFileFiler)
      throw KaError(eNotImplementedYet, KaString(L"its DWG form"));
    KaDbObject::dwgOutFields(pFiler);
  }
};
} // namespace

// What names an object whose filing fails after it was written (a dictionary entry, a reactor) is written
// again without it: read back, nothing names what the file does not hold.
TEST_F(KaDwgRoundTripTest, ReferencesToAnObjectThatFailsGoWithIt)
{
  KaDwgRefusedObject::g_pDesc =
      newKaRxClass(L"KaDwgRefusedObject", KaDbObject::desc(), &KaDwgRefusedObject::make, 0, 0, 0, L"REFUSEDOBJECT", L"Tests");
  struct Unregister
  {
    ~Unregister() { deleteKaRxClass(KaDwgRefusedObject::g_pDesc); }
  } unregister;
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2018})
  {
    SCOPED_TRACE(version);
    KaDbDatabasePtr pDb = sourceDrawing();
    KaDbObjectId holder, refused;
    {
      KaDbObjectPtr pNod = KaDbDatabaseFiling(pDb.get()).namedObjectsDictionaryId().openObject(KaDb::kForRead);
      KaDbDictionaryPtr pMine = KaDbDictionary::cast(KaDbDictionary::cast(pNod.get())->getAt(L"MINE", KaDb::kForWrite).get());
      KaSmartPtr<KaDbObject> pRefused(KaDwgRefusedObject::g_pDesc->create());
      refused = pMine->setAt(L"REFUSED", pRefused.get());
      holder = pMine->getAt(L"DATA");
      KaDbObjectPtr pHolder = holder.safeOpenObject(KaDb::kForWrite);
      ASSERT_EQ(pHolder->getPersistentReactors().length(), 1u) << "its dictionary";
      pHolder->addPersistentReactor(refused);
    }
    ASSERT_LT(holder.getHandle(), refused.getHandle()) << "the holder is written first";
    m_host.warnings.clear();
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, version);
    EXPECT_NE(warningsText().find("REFUSEDOBJECT handle " + refused.getHandle().ascii().toUtf8() + ": left out"),
              std::string::npos) << warningsText();
    EXPECT_EQ(holder.safeOpenObject(KaDb::kForRead)->getPersistentReactors().length(), 2u) << "the drawing keeps it";
    KaDbDatabasePtr pBack = readBytes(dwg);
    const KaDbObjectId back = pBack->getKaDbObjectId(holder.getHandle());
    ASSERT_FALSE(back.isNull());
    const KaDbObjectIdArray reactors = back.safeOpenObject(KaDb::kForRead)->getPersistentReactors();
    ASSERT_EQ(reactors.length(), 1u);
    EXPECT_NE(reactors[0].getHandle(), refused.getHandle());
    KaDbObjectPtr pNod = KaDbDatabaseFiling(pBack.get()).namedObjectsDictionaryId().openObject(KaDb::kForRead);
    KaDbDictionaryPtr pMine = KaDbDictionary::cast(KaDbDictionary::cast(pNod.get())->getAt(L"MINE", KaDb::kForRead).get());
    ASSERT_FALSE(pMine.isNull());
    EXPECT_FALSE(pMine->has(L"REFUSED"));
    EXPECT_TRUE(pMine->has(L"DATA"));
  }
}

namespace
{
// An entity whose file filing fails part-way, after its common data.
class KaDwgRefusedEntity : public KaDbEntity
{
public:
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  static KaRxObjectPtr make() { return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDwgRefusedEntity), kKaRxObjAttach); }
  void dwgOutFields(KaDbDwgFiler* pFiler) const override
  {
    KaDbEntity::dwgOutFields(pFiler);
    if (pFiler->filerType() == KaDb::kFileFiler)
      throw KaError(eNotImplementedYet, KaString(L"its DWG form"));
  }
};
} // namespace

// An entity that fails in the middle of a list: the rest of the list is written around it, in order, and
// no record names it, neither a list of the file's later versions nor a neighbour's link in the older ones.
TEST_F(KaDwgRoundTripTest, AnEntityThatFailsInTheMiddleOfAListLeavesTheListWhole)
{
  KaDwgRefusedEntity::g_pDesc = newKaRxClass(L"KaDwgRefusedEntity", KaDbEntity::desc(), &KaDwgRefusedEntity::make, 0,
                                             0, 0, L"REFUSEDENTITY", L"Tests");
  struct Unregister
  {
    ~Unregister() { deleteKaRxClass(KaDwgRefusedEntity::g_pDesc); }
  } unregister;
  const auto entity = [](const char* type, unsigned handle) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", handle);
    return std::string("  0\n") + type + "\n  5\n" + text + "\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n";
  };
  // Model space: one fails in the middle; block B: the first, two side by side and the last.
  const std::string r12 =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  9\n$HANDLING\n 70\n1\n  9\n$HANDSEED\n  5\n"
      "4000\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  8\n0\n  2\nB\n 70\n0\n 10\n0.0\n 20\n0.0\n"
      " 30\n0.0\n  3\nB\n" + entity("REFUSEDENTITY", 0x200) + entity("LINE", 0x201) + entity("REFUSEDENTITY", 0x202) +
      entity("REFUSEDENTITY", 0x203) + entity("LINE", 0x204) + entity("REFUSEDENTITY", 0x205) +
      "  0\nENDBLK\n  8\n0\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n" + entity("LINE", 0x100) +
      entity("REFUSEDENTITY", 0x101) + entity("LINE", 0x102) + entity("LINE", 0x103) + "  0\nENDSEC\n  0\nEOF\n";
  const struct
  {
    const wchar_t* block;
    std::vector<KaUInt64> kept;
    std::vector<KaUInt64> failed;
  } lists[] = {{nullptr, {0x100, 0x102, 0x103}, {0x101}}, {L"B", {0x201, 0x204}, {0x200, 0x202, 0x203, 0x205}}};
  for (KaDb::DwgVersion version : {KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2018})
  {
    SCOPED_TRACE(version);
    KaDbDatabasePtr pDb = readBytes(r12);
    KaDbAuditInfo audit;
    audit.setFixErrors(true);
    pDb->auditDatabase(&audit);
    m_host.warnings.clear();
    const std::string dwg = writeBytes(pDb.get(), KaDb::kDwg, version);
    for (const auto& list : lists)
      for (KaUInt64 failed : list.failed)
        EXPECT_NE(warningsText().find("REFUSEDENTITY handle " + KaDbHandle(failed).ascii().toUtf8() +
                                      ": left out, its DWG filing failed"),
                  std::string::npos) << warningsText();
    m_host.warnings.clear();
    KaDbDatabasePtr pBack = readBytes(dwg);
    EXPECT_TRUE(KaDxfTestCore::withoutCompletion(m_host.warnings).empty()) << warningsText();
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pBack->getBlockTableId().openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pTable.isNull());
    for (const auto& list : lists)
    {
      SCOPED_TRACE(list.block ? "B" : "model space");
      for (KaUInt64 failed : list.failed)
        EXPECT_TRUE(pBack->getKaDbObjectId(KaDbHandle(failed)).isNull()) << failed;
      const KaDbObjectId spaceId = list.block ? pTable->getAt(list.block) : pTable->getModelSpaceId();
      KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(spaceId.openObject(KaDb::kForRead).get());
      ASSERT_FALSE(pSpace.isNull());
      std::vector<KaDbObjectId> ids;
      for (KaDbObjectIteratorPtr it = pSpace->newIterator(); !it->done(); it->step())
        ids.push_back(it->objectId());
      std::vector<KaUInt64> handles;
      for (const KaDbObjectId& id : ids)
        handles.push_back(static_cast<KaUInt64>(id.getHandle()));
      EXPECT_EQ(handles, list.kept);
      // The links read back (files up to 2000 keep them) name the live neighbours.
      for (std::size_t i = 0; i < ids.size() && version <= KaDb::kDHL_2000; ++i)
      {
        KaDbEntityPtr pEntity = KaDbEntity::cast(ids[i].openObject(KaDb::kForRead).get());
        ASSERT_FALSE(pEntity.isNull());
        EXPECT_EQ(KaDbEntityImpl::getPrevEntId(pEntity.get()), i > 0 ? ids[i - 1] : KaDbObjectId()) << i;
        EXPECT_EQ(KaDbEntityImpl::getNextEntId(pEntity.get()), i + 1 < ids.size() ? ids[i + 1] : KaDbObjectId()) << i;
      }
    }
  }
}

// The fuzz seeds of the DWG reader are small drawings of our own writer; they read without a word.
// KA_DWG_WRITE_SEEDS=1 writes them afresh.
TEST_F(KaDwgRoundTripTest, FuzzSeedsAreSmallDrawingsOfOurWriter)
{
  const std::pair<const char*, KaDb::DwgVersion> seeds[] = {
      {"small_r13.dwg", KaDb::kDHL_R13},
      {"small_r14.dwg", KaDb::kDHL_R14},
      {"small_2000.dwg", KaDb::kDHL_2000},
      {"small_2004.dwg", KaDb::kDHL_2004},
      {"small_2007.dwg", KaDb::kDHL_2007}};
  for (const auto& [name, version] : seeds)
  {
    const std::string path = std::string(KA_DWG_SEEDS) + "/" + name;
    if (std::getenv("KA_DWG_WRITE_SEEDS"))
    {
      KaDbDatabasePtr pDb = newDatabase(false);
      const KaDbDatabaseFiling filing(pDb.get());
      KaSmartPtr<KaDbBlockTable> pBlocks = KaDbBlockTable::createObject();
      filing.tableId(KaDbDatabaseFiling::kBlockTable) = pDb->addKaDbObject(pBlocks.get());
      addTable<KaDbLinetypeTable, KaDbLinetypeTableRecord>(pDb.get(), KaDbDatabaseFiling::kLinetypeTable,
                                                            {L"ByBlock", L"ByLayer", L"Continuous"});
      addTable<KaDbLayerTable, KaDbLayerTableRecord>(pDb.get(), KaDbDatabaseFiling::kLayerTable, {L"0"});
      addTable<KaDbTextStyleTable, KaDbTextStyleTableRecord>(pDb.get(), KaDbDatabaseFiling::kTextStyleTable,
                                                              {L"Standard"});
      KaDbDictionaryPtr pNod = KaDbDictionary::createObject();
      filing.namedObjectsDictionaryId() = pDb->addKaDbObject(pNod.get());
      KaDbXrecordPtr pRecord = KaDbXrecord::createObject();
      pNod->setAt(L"SEED", pRecord.get());
      pRecord->setFromRbChain(chain());
      const std::string bytes = writeBytes(pDb.get(), KaDb::kDwg, version);
      std::ofstream(path, std::ios::binary) << bytes;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    m_host.warnings.clear();
    KaDbDatabasePtr pDb = readBytes(bytes);
    EXPECT_EQ(pDb->originalFileVersion(), version) << name;
    // The seeds are kept small: their load names the tables and dictionaries it adds, nothing else.
    EXPECT_TRUE(KaDxfTestCore::withoutCompletion(m_host.warnings).empty()) << name << ": " << warningsText();
  }
}

// Every DWG seed, the damaged ones the fuzzer found among them, reads or fails with an error, also in recover
// mode: a file that names another object as its block table, a section of no bytes that lists pages.
TEST_F(KaDwgRoundTripTest, EveryFuzzSeedReadsOrFailsWithAnError)
{
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(KA_DWG_SEEDS))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  for (const char* damaged : {"table_of_another_class_2004.dwg", "empty_section_with_pages_2004.dwg"})
    EXPECT_NE(std::find(names.begin(), names.end(), damaged), names.end()) << damaged;
  for (const std::string& name : names)
  {
    std::ifstream in(std::string(KA_DWG_SEEDS) + "/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (bool recover : {false, true})
    {
      KaDbAuditInfo audit;
      try
      {
        readBytes(bytes, recover ? &audit : nullptr);
      }
      catch (const KaError& e)
      {
        EXPECT_FALSE(e.description().isEmpty()) << name;
      }
    }
  }
}

// The paged versions keep the drawing's summary (texts in the code page in 2004, 16-bit from 2007) and
// write an empty preview; 2004 to 2018 close with the second copy of the file head.
TEST_F(KaDwgRoundTripTest, PagedFilesKeepTheSummaryAndCloseWithTheSecondHead)
{
  for (KaDb::DwgVersion version : {KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2018})
  {
    SCOPED_TRACE(version);
    KaDbDatabasePtr pDb = sourceDrawing();
    KaDbDatabaseSummaryInfoPtr pInfo = kadbGetSummaryInfo(pDb.get());
    pInfo->setTitle(L"Plan");
    pInfo->setAuthor(L"Ann \u00C9l");
    pInfo->setComments(version >= KaDb::kDHL_2007 ? L"\u03A9 and \U0001F600" : L"plain");
    pInfo->setHyperlinkBase(L"http://example.org/");
    pInfo->addCustomSummaryInfo(L"Client", L"Acme");
    kadbPutSummaryInfo(pInfo.get());
    const std::string file = writeBytes(pDb.get(), KaDb::kDwg, version);
    EXPECT_TRUE(m_host.warnings.empty()) << warningsText();
    KaDbDatabasePtr pBack = readBytes(file);
    EXPECT_TRUE(m_host.warnings.empty()) << warningsText();
    KaDbDatabaseSummaryInfoPtr pRead = kadbGetSummaryInfo(pBack.get());
    EXPECT_EQ(pRead->getTitle(), pInfo->getTitle());
    EXPECT_EQ(pRead->getAuthor(), pInfo->getAuthor());
    EXPECT_EQ(pRead->getComments(), pInfo->getComments());
    EXPECT_EQ(pRead->getHyperlinkBase(), pInfo->getHyperlinkBase());
    EXPECT_TRUE(pRead->getSubject().isEmpty());
    KaString value;
    EXPECT_TRUE(pRead->getCustomSummaryInfo(L"Client", value));
    EXPECT_EQ(value, KaString(L"Acme"));
    if (version != KaDb::kDHL_2007)
    {
      ASSERT_GT(file.size(), 0x100u + 0x6C);
      EXPECT_EQ(file.substr(file.size() - 0x6C), file.substr(0x80, 0x6C));
    }
  }
}

namespace
{
// The audit's findings, counted.
class KaCountingAuditInfo : public KaDbAuditInfo
{
public:
  void printError(const KaString& name, const KaString& value, const KaString& validation, const KaString& fix) override
  {
    lines.push_back(name.toUtf8() + ": " + value.toUtf8() + "; " + validation.toUtf8() + "; " + fix.toUtf8());
  }
  void printError(const KaRxObject*, const KaString& value, const KaString& validation, const KaString& fix) override
  {
    printError(KaString(L"object"), value, validation, fix);
  }
  std::vector<std::string> lines;
};

} // namespace

// A DWG 2000 or older written from DXF holds the VX table of its sheet: read back, the audit finds nothing
// and the table chains the viewports in the order they were active.
TEST_F(KaDwgRoundTripTest, AnOldDwgFromDxfKeepsTheViewportsActivity)
{
  std::ifstream in(std::string(KA_CORPUS) + "/dxf/ezdxf_VP4.dxf", std::ios::binary);
  if (!in)
    GTEST_SKIP() << "no corpus drawing ezdxf_VP4.dxf at " << KA_CORPUS;
  const std::string file((std::istreambuf_iterator<char>(in)), {});
  KaDbDatabasePtr pDb = readBytes(file);
  // Ranked 1, 3, 5, 2, 4 by the file: A1, A7, A3, A9, A5 were active last to first.
  const std::vector<std::string> active = {"A1", "A7", "A3", "A9", "A5"};
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_R14})
  {
    SCOPED_TRACE(version);
    m_host.warnings.clear();
    KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), KaDb::kDwg, version));
    EXPECT_EQ(warningsText().find("VX"), std::string::npos) << warningsText();
    KaCountingAuditInfo audit;
    audit.setFixErrors(true);
    pBack->auditDatabase(&audit);
    for (const std::string& line : audit.lines)
      EXPECT_EQ(line.find("VX"), std::string::npos) << line;
    // The table holds the order the viewports were active in.
    const KaDbDatabaseFiling filing(pBack.get());
    KaDbVXTablePtr pTable = KaDbVXTable::cast(filing.tableId(KaDbDatabaseFiling::kVXTable).openObject(KaDb::kForRead).get());
    ASSERT_FALSE(pTable.isNull());
    std::vector<std::string> chain;
    std::set<KaDbObjectId> seen;
    for (KaDbObjectId at = filing.cachedId(KaDbDatabaseFiling::kVXHead); !at.isNull() && seen.insert(at).second;)
    {
      KaDbVXTableRecordPtr pRecord = KaDbVXTableRecord::cast(at.safeOpenObject(KaDb::kForRead).get());
      ASSERT_FALSE(pRecord.isNull());
      chain.push_back(pRecord->viewportEntityId().getHandle().ascii().toUtf8());
      at = pRecord->prevActiveRecordId();
    }
    EXPECT_EQ(chain, active);
    if (version == KaDb::kDHL_2000)
    {
      // And the sheet's lists built from it rank them so in a DXF written from the drawing.
      const std::string dxf = writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018);
      std::vector<std::string> statuses;
      for (std::size_t at = dxf.find("\nVIEWPORT\n"); at != std::string::npos; at = dxf.find("\nVIEWPORT\n", at + 1))
        statuses.push_back(dxf.substr(dxf.find("\n 68\n", at) + 5, 6));
      EXPECT_EQ(statuses, (std::vector<std::string>{"     1", "     3", "     5", "     2", "     4"}));
    }
  }
}

namespace
{
// A stream that only goes forward, as a pipe does: a seek back leaves it where it is.
class KaForwardStreamBase : public KaMemoryStreamImpl<KaStreamBuf>
{
public:
  explicit KaForwardStreamBase(KaUInt32 page = 65536u) : KaMemoryStreamImpl<KaStreamBuf>(page) {}
  KaUInt64 seek(KaInt64 offset, KaDb::FilerSeekType type) override
  {
    const KaUInt64 at = tell();
    const KaInt64 target = type == KaDb::kSeekFromStart ? offset : type == KaDb::kSeekFromCurrent ? KaInt64(at) + offset
                                                                                                : KaInt64(length()) + offset;
    return target < KaInt64(at) && m_forward ? at : KaMemoryStreamImpl<KaStreamBuf>::seek(offset, type);
  }
  bool m_forward = true; // off: the test reads what was written
};
using KaForwardStream = KaRxObjectImpl<KaForwardStreamBase, KaStreamBuf>;

// Counts the pieces written into it.
class KaCountingStreamBase : public KaMemoryStreamImpl<KaStreamBuf>
{
public:
  KaCountingStreamBase() : KaMemoryStreamImpl<KaStreamBuf>(65536u) {}
  void putBytes(const void* p, KaUInt32 n) override
  {
    ++m_puts;
    KaMemoryStreamImpl<KaStreamBuf>::putBytes(p, n);
  }
  int m_puts = 0;
};
using KaCountingStream = KaRxObjectImpl<KaCountingStreamBase, KaStreamBuf>;
} // namespace

// A paged file saved over bytes the stream holds (a drawing saved back over its own file) is made whole and put
// at once, so that a save failing half way leaves the old bytes as they were; into an empty stream it goes out
// page by page. Either reads back.
TEST_F(KaDwgRoundTripTest, APagedFileOverOldBytesIsPutAtOnce)
{
  for (KaDb::DwgVersion version : {KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2018})
    for (bool old : {false, true})
    {
      SCOPED_TRACE(testing::Message() << version << (old ? " over old bytes" : " into an empty stream"));
      KaDbDatabasePtr pDb = sourceDrawing();
      KaSmartPtr<KaStreamBuf> pStream = KaCountingStream::createObject();
      auto* pCounting = static_cast<KaCountingStreamBase*>(pStream.get());
      if (old)
      {
        const std::string bytes(1000, 'x');
        pStream->putBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
        pStream->rewind();
        pCounting->m_puts = 0;
      }
      pDb->writeFile(pStream.get(), KaDb::kDwg, version, false, 16);
      if (old)
        EXPECT_EQ(pCounting->m_puts, 1);
      else
        EXPECT_GT(pCounting->m_puts, 1);
      EXPECT_EQ(readBytes(KaDxfTestCore::bytesOf(pStream.get()))->originalFileVersion(), version);
    }
}

// The paged files put their head last, over its place at the start: into a stream that cannot go back they
// fail, saying so, before the objects are written. Files up to 2000 go out in order and need no going back.
TEST_F(KaDwgRoundTripTest, APagedFileNeedsAStreamThatGoesBack)
{
  const struct
  {
    KaDb::DwgVersion version;
    bool fails;
  } cases[] = {{KaDb::kDHL_2000, false}, {KaDb::kDHL_2004, true}, {KaDb::kDHL_2007, true}, {KaDb::kDHL_2018, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.version);
    KaDbDatabasePtr pDb = sourceDrawing();
    KaSmartPtr<KaStreamBuf> pStream = KaForwardStream::createObject();
    std::string error;
    try
    {
      pDb->writeFile(pStream.get(), KaDb::kDwg, c.version, false, 16);
    }
    catch (const KaError& e)
    {
      error = e.description().toUtf8();
    }
    if (!c.fails)
    {
      EXPECT_EQ(error, "");
      static_cast<KaForwardStreamBase*>(pStream.get())->m_forward = false;
      EXPECT_EQ(readBytes(KaDxfTestCore::bytesOf(pStream.get()))->originalFileVersion(), c.version);
      continue;
    }
    EXPECT_NE(error.find("cannot go back"), std::string::npos) << error;
    // Only the room of the head went out.
    EXPECT_LE(pStream->length(), 0x480u);
  }
}
