// The file module driven through the core, as the converter drives it: drawings of our own read
// with KaDbDatabase::readFile and written with writeFile in every DXF version and both encodings.
#include "KaDxfTestCore.h"
#include "KaDxfItems.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbEntity.h"
#include "KaDbDictionary.h"
#include "KaDbDxfFiler.h"
#include "KaDbFilerController.h"
#include "KaDbIncrementalSave.h"
#include "KaDwgR18IncrementalInfo.h"
#include "KaDbStub.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace
{
std::string dataFile(const char* name)
{
  std::ifstream in(std::string(KA_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

KaString classNameAt(KaDbDatabase* pDb, KaUInt64 handle)
{
  KaDbObjectId id = pDb->getKaDbObjectId(KaDbHandle(handle));
  if (id.isNull())
    return KaString(L"(none)");
  KaDbObjectPtr p = id.openObject(KaDb::kForRead);
  return p.isNull() || !p->isA() ? KaString(L"(not open)") : p->isA()->name();
}

} // namespace

class DxfModule : public KaDxfTestCore
{
protected:
  // The groups AReaderAndAWriterOverStreams writes.
  static void readBack(KaDbDxfFiler* pReader);
};

TEST_F(DxfModule, FileStreamsInAndOut)
{
  // As the converter does it: a file stream in, a file stream out.
  KaDbDatabasePtr pDb = newDatabase();
  {
    KaSmartPtr<KaStreamBuf> in = KaTestFileStream::createObject(std::string(KA_TEST_DATA) + "/small_2000.dxf", false);
    pDb->readFile(in.get());
  }
  const std::string path = ::testing::TempDir() + "ka_dxf_file_stream.dxf";
  {
    KaSmartPtr<KaStreamBuf> out = KaTestFileStream::createObject(path, true);
    pDb->writeFile(out.get(), KaDb::kDxb, KaDb::kDHL_2010, false, 16);
  }
  KaDbDatabasePtr pBack = newDatabase();
  {
    KaSmartPtr<KaStreamBuf> in = KaTestFileStream::createObject(path, false);
    pBack->readFile(in.get());
  }
  std::remove(path.c_str());
  EXPECT_EQ(pBack->originalFileVersion(), KaDb::kDHL_2010);
  EXPECT_EQ(writeBytes(pBack.get(), KaDb::kDxf, KaDb::kDHL_2018), writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018));
}

TEST_F(DxfModule, HeaderGoesToTheDatabaseAccessors)
{
  KaDbDatabasePtr pDb = readBytes(dataFile("small_2000.dxf"));
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb.get());
  EXPECT_EQ(pImpl->getLTSCALE(), 2.5);
  EXPECT_EQ(pImpl->getINSBASE(), KaGePoint3d(1.5, 2.5, 0.0));
  EXPECT_EQ(pImpl->getMENUNAME(), KaString(L"acad"));
  EXPECT_EQ(pImpl->getPROJECTNAME(), KaString(L"Caf\u00e9"));
  EXPECT_EQ(static_cast<int>(pImpl->getDWGCODEPAGE()), 30);
  EXPECT_EQ(pDb->originalFileVersion(), KaDb::kDHL_2000);
  // A value changed in the database is what the next file holds.
  pImpl->setLTSCALE(4.0);
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_TRUE(kaContains(out, "$LTSCALE\n 40\n4.0\n")) << out.substr(0, 400);
  EXPECT_TRUE(kaContains(out, "$ACADVER\n  1\nAC1032\n"));
}

TEST_F(DxfModule, ADrawingNotReadFromAFileGetsTheFileFormOfItsVariables)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaDbDatabaseImpl::getImpl(pDb.get())->setANGBASE(0.5);
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_TRUE(kaContains(out, "$ANGBASE\n 50\n0.5\n")) << out.substr(0, 600);
  EXPECT_TRUE(kaContains(out, "$INSBASE\n 10\n0.0\n 20\n0.0\n 30\n0.0\n"));
  EXPECT_TRUE(kaContains(out, "$MENU\n  1\n.\n"));
  EXPECT_FALSE(kaContains(out, "$HPCACHEAREA")); // kept by the database, not a DXF variable
  EXPECT_EQ(KaDbDatabaseImpl::getImpl(readBytes(out).get())->getANGBASE(), 0.5);
  EXPECT_FALSE(kaContains(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12), "$CELWEIGHT"));
}

TEST_F(DxfModule, BuiltClassesFileThemselvesAndTheRestIsCarried)
{
  KaDbDatabasePtr pDb = readBytes(dataFile("small_2000.dxf"));
  EXPECT_EQ(classNameAt(pDb.get(), 0xC), KaString(L"AcDbDictionary"));
  EXPECT_EQ(classNameAt(pDb.get(), 0xE), KaString(L"AcDbPlaceHolder"));
  EXPECT_EQ(classNameAt(pDb.get(), 0xF), KaString(L"AcDbDictionaryWithDefault"));
  EXPECT_EQ(classNameAt(pDb.get(), 0x34), KaString(L"AcDbDictionaryVar"));
  EXPECT_EQ(classNameAt(pDb.get(), 0x30), KaString(L"AcDbLine")); // the entity module's class
  // Its common part is the entity base's.
  EXPECT_FALSE(KaDbEntity::cast(pDb->getKaDbObjectId(KaDbHandle(0x30)).openObject().get())->layerId().isNull());
  EXPECT_EQ(classNameAt(pDb.get(), 0x32), KaString(L"AcDbXrecord"));
  EXPECT_TRUE(kaContains(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018),
                       "100\nAcDbXrecord\n280\n     1\n  1\nsome text\n 40\n3.25\n 70\n     7\n"));
  // The root dictionary's entries resolve to the objects of the file, and owners are known.
  KaSmartPtr<KaDbDictionary> pRoot = KaDbDictionary::cast(pDb->getKaDbObjectId(KaDbHandle(0xC)).openObject().get());
  ASSERT_FALSE(pRoot.isNull());
  EXPECT_EQ(pRoot->getAt(L"MY_HOLDER"), pDb->getKaDbObjectId(KaDbHandle(0xE)));
  EXPECT_EQ(pDb->getKaDbObjectId(KaDbHandle(0x30)).openObject()->ownerId(), pDb->getKaDbObjectId(KaDbHandle(0x1F)));
}

TEST_F(DxfModule, EveryOfferedVersionRoundTripsInBothEncodings)
{
  KaDbDatabasePtr pDb = readBytes(dataFile("small_2000.dxf"));
  const KaDb::DwgVersion versions[] = {KaDb::kDHL_R13,  KaDb::kDHL_R14,  KaDb::kDHL_2000, KaDb::kDHL_2004,
                                       KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018};
  for (KaDb::DwgVersion v : versions)
    for (KaDb::SaveType type : {KaDb::kDxf, KaDb::kDxb})
    {
      SCOPED_TRACE(testing::Message() << "version " << v << " type " << type);
      const std::string first = writeBytes(pDb.get(), type, v);
      KaDbDatabasePtr pBack = readBytes(first);
      EXPECT_EQ(pBack->originalFileVersion(), v);
      EXPECT_EQ(writeBytes(pBack.get(), type, v), first);
      EXPECT_EQ(classNameAt(pBack.get(), 0xF), KaString(L"AcDbDictionaryWithDefault"));
      EXPECT_EQ(KaDbDatabaseImpl::getImpl(pBack.get())->getLTSCALE(), 2.5);
    }
}

TEST_F(DxfModule, HeaderVariablesNewerThanTheVersionAreLeftOut)
{
  KaDbDatabasePtr pDb = readBytes(dataFile("small_2000.dxf"));
  EXPECT_FALSE(kaContains(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R14), "$PROJECTNAME")); // from 2004 on
  EXPECT_TRUE(kaContains(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2004), "$PROJECTNAME"));
  EXPECT_FALSE(kaContains(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12), "$ACADMAINTVER"));
}

TEST_F(DxfModule, TextFollowsTheEncodingOfTheVersion)
{
  KaDbDatabasePtr pDb = readBytes(dataFile("small_2000.dxf"));
  // 2007 and later hold UTF-8; the escape of a character the code page lacks is read as that character.
  const std::string utf8 = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_TRUE(kaContains(utf8, "\xc3\xa9t\xc3\xa9 \xe4\xb8\xad\n"));
  // Before 2007: the drawing's code page, and an escape for what it cannot hold.
  const std::string cp = writeBytes(readBytes(utf8).get(), KaDb::kDxf, KaDb::kDHL_2004);
  EXPECT_TRUE(kaContains(cp, "\xe9t\xe9 \\U+4E2D\n"));
  EXPECT_TRUE(kaContains(cp, "$DWGCODEPAGE\n  3\nANSI_1252\n"));
}

TEST_F(DxfModule, OlderFilesKeepTheirFormAndGainTheNewOneInNewerVersions)
{
  KaDbDatabasePtr pDb = readBytes(dataFile("small_r12.dxf")); // CRLF line ends, no handles
  EXPECT_EQ(KaDbDatabaseImpl::getImpl(pDb.get())->getLTSCALE(), 0.5);
  EXPECT_EQ(pDb->originalFileVersion(), KaDb::kDHL_R12);
  const std::string r12 = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  // Read through its class, the circle keeps the handle it was given.
  EXPECT_TRUE(kaContains(r12, "  0\nCIRCLE\n  5\n4\n  8\n0\n 10\n5.0\n")) << r12;
  EXPECT_FALSE(kaContains(r12, "CLASSES"));
  EXPECT_EQ(writeBytes(readBytes(r12).get(), KaDb::kDxf, KaDb::kDHL_R12), r12);
  // R9 and R10 take the R12 form; binary R12 files have one-byte codes.
  EXPECT_TRUE(kaContains(writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R9), "AC1004"));
  EXPECT_EQ(writeBytes(readBytes(writeBytes(pDb.get(), KaDb::kDxb, KaDb::kDHL_R10)).get(), KaDb::kDxf, KaDb::kDHL_R10),
            writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R10));

  // In 2018 files: handles, owners and subclasses, block records, model and paper space, the
  // named-objects dictionary; written again unchanged.
  // (Read again: the saves above gave the drawing's records the names of those versions.)
  const std::string newer = writeBytes(readBytes(dataFile("small_r12.dxf")).get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_TRUE(kaContains(newer, "100\nAcDbEntity\n  8\n0\n100\nAcDbCircle\n 10\n5.0\n")) << newer;
  EXPECT_TRUE(kaContains(newer, "100\nAcDbSymbolTableRecord\n100\nAcDbLayerTableRecord\n  2\n0\n"));
  EXPECT_TRUE(kaContains(newer, "  2\nBLOCK_RECORD\n"));
  EXPECT_TRUE(kaContains(newer, "  2\n*Model_Space\n"));
  EXPECT_TRUE(kaContains(newer, "  3\nACAD_GROUP\n"));
  // Read back, the block records write their own groups in full (the layouts the load adds named in
  // theirs); from then on the file stays as it is.
  const std::string again = writeBytes(readBytes(newer).get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_TRUE(kaContains(again, "  2\n*Model_Space\n340\n"));
  EXPECT_FALSE(kaContains(again, "  2\n*Model_Space\n340\n0\n"));
  EXPECT_EQ(writeBytes(readBytes(again).get(), KaDb::kDxf, KaDb::kDHL_2018), again);
}

TEST_F(DxfModule, NewerObjectsAreLeftOutOfOlderVersionsWithAWarning)
{
  KaDbDatabasePtr pDb = readBytes(dataFile("small_2000.dxf"));
  m_host.warnings.clear();
  const std::string r12 = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_R12);
  EXPECT_FALSE(kaContains(r12, "OBJECTS"));
  EXPECT_FALSE(kaContains(r12, "AcDbLine"));
  EXPECT_FALSE(kaContains(r12, "BLOCK_RECORD"));
  EXPECT_FALSE(kaContains(r12, "*Model_Space"));
  // The R12 form of what R12 has: no owners or subclass markers (the line, of the entity module's
  // class, keeps its handle).
  EXPECT_TRUE(kaContains(r12, "  0\nLINE\n  5\n30\n  8\n0\n 10\n0.0\n")) << r12;
  EXPECT_TRUE(kaContains(r12, "  0\nTABLE\n  2\nLAYER\n 70\n     1\n  0\nLAYER\n  2\n0\n"));
  EXPECT_FALSE(m_host.warnings.empty());
  EXPECT_NO_THROW(readBytes(r12));
}

TEST_F(DxfModule, FailuresAreClear)
{
  KaDbDatabasePtr pDb = readBytes(dataFile("small_2000.dxf"));
  KaSmartPtr<KaStreamBuf> out = memoryStream();
  struct Case
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    KaResult expected;
  };
  const Case cases[] = {
      {KaDb::kDwg, KaDb::kDHL_R10, eNotImplementedYet},
      {KaDb::SaveType(7), KaDb::kDHL_2018, eInvalidInput},
      {KaDb::kDxf, KaDb::DwgVersion(20), eInvalidFileVersion},
      {KaDb::kDxb, KaDb::DwgVersion(40), eInvalidFileVersion},
  };
  for (const Case& c : cases)
  {
    try
    {
      pDb->writeFile(out.get(), c.type, c.version, false, 16);
      ADD_FAILURE() << "wrote type " << c.type << " version " << c.version;
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), c.expected);
    }
  }
  try
  {
    readBytes(std::string("AC1.50\0\0\0\0\0", 11));
    ADD_FAILURE() << "read a DWG file";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotImplementedYet) << e.description().toUtf8();
  }
}

TEST_F(DxfModule, AReaderAndAWriterOverStreams)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaStreamBuf> stream = memoryStream();
  {
    KaSmartPtr<KaDbDxfFiler> pWriter = KaDbIOModule::load()->createDxfWriter(pDb.get(), stream.get());
    pWriter->wrString(0, L"LAYER");
    pWriter->wrString(2, L"Walls \u00e9");
    pWriter->wrInt16(70, 4);
    pWriter->wrPoint3d(10, KaGePoint3d(1, 2, 3));
    pWriter->wrDouble(40, 0.1);
  }
  KaSmartPtr<KaDbDxfFiler> pReader = KaDbIOModule::load()->createDxfReader(pDb.get(), stream.get());
  readBack(pReader.get());

  // A writer reads back what it wrote once it is taken to its start.
  KaSmartPtr<KaStreamBuf> other = memoryStream();
  KaSmartPtr<KaDbDxfFiler> pBoth = KaDbIOModule::load()->createDxfWriter(pDb.get(), other.get());
  EXPECT_THROW(pBoth->nextItem(), KaError);
  pBoth->wrString(0, L"LAYER");
  pBoth->wrString(2, L"Walls \u00e9");
  pBoth->wrInt16(70, 4);
  pBoth->wrPoint3d(10, KaGePoint3d(1, 2, 3));
  pBoth->wrDouble(40, 0.1);
  pBoth->seek(0, KaDb::kSeekFromStart);
  readBack(pBoth.get());
}

void DxfModule::readBack(KaDbDxfFiler* pReader)
{
  EXPECT_EQ(pReader->nextItem(), 0);
  EXPECT_EQ(pReader->rdString(), KaString(L"LAYER"));
  EXPECT_EQ(pReader->nextItem(), 2);
  EXPECT_EQ(pReader->rdString(), KaString(L"Walls \u00e9"));
  EXPECT_EQ(pReader->nextItem(), 70);
  EXPECT_EQ(pReader->rdInt16(), 4);
  EXPECT_EQ(pReader->nextItem(), 10);
  KaGePoint3d p;
  pReader->rdPoint3d(p);
  EXPECT_EQ(p, KaGePoint3d(1, 2, 3));
  EXPECT_EQ(pReader->nextItem(), 40);
  EXPECT_EQ(pReader->rdDouble(), 0.1);
  EXPECT_TRUE(pReader->atEOF());
}

TEST_F(DxfModule, APartialLoadKeepsItsControllerUntilCloseInput)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaSmartPtr<KaStreamBuf> stream = memoryStream(dataFile("small_2000.dxf"));
  pDb->readFile(stream.get(), true);
  EXPECT_TRUE(pDb->isPerObjectConverting());
  pDb->closeInput();
  EXPECT_FALSE(pDb->isPerObjectConverting());
  EXPECT_EQ(classNameAt(pDb.get(), 0xC), KaString(L"AcDbDictionary"));
  // A whole load ends its controller itself; a failed one leaves none behind.
  EXPECT_FALSE(readBytes(dataFile("small_2000.dxf"))->isPerObjectConverting());
  KaDbDatabasePtr pBroken = newDatabase();
  KaSmartPtr<KaStreamBuf> broken = memoryStream("  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n");
  EXPECT_THROW(pBroken->readFile(broken.get()), KaError);
  EXPECT_FALSE(pBroken->isPerObjectConverting());
}

TEST_F(DxfModule, SavingADwgOfADrawingWithoutBlockRecordsFailsAndWritesNothing)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaDbDatabaseImpl* pImpl = KaDbDatabaseImpl::getImpl(pDb.get());
  pImpl->m_pIncrementalInfo = KaSharedPtr<KaDwgR18IncrementalInfo>(new KaDwgR18IncrementalInfo);
  const std::string file = std::string("AC1032") + std::string(100, '\0');
  KaSmartPtr<KaStreamBuf> out = memoryStream(file);
  // A stream whose pages do not read has no time stamp to compare: never incremental.
  EXPECT_THROW(IncSaveNamespace::getLastModTimeFromStream(out.get()), KaError);
  EXPECT_FALSE(IncSaveNamespace::isIncrementalSave(pDb.get(), out.get()));
  try
  {
    pDb->save(out.get(), false);
    ADD_FAILURE() << "saved a DWG file";
  }
  catch (const KaError& e)
  {
    // The DWG writer needs the drawing's block records, which a new empty drawing lacks.
    EXPECT_EQ(e.code(), eNotImplementedYet);
    EXPECT_NE(e.description().toUtf8().find("without block records"), std::string::npos) << e.description().toUtf8();
  }
  EXPECT_FALSE(pImpl->m_bIncrementalSave);
  EXPECT_FALSE(pImpl->m_bSaving);
  EXPECT_EQ(out->length(), file.size());
}

TEST_F(DxfModule, ControllerHeaderAndLastUpdateOfAStream)
{
  KaSmartPtr<KaStreamBuf> stream = memoryStream(dataFile("small_2000.dxf"));
  KaSmartPtr<KaDbFilerController> pController = KaDbIOModule::load()->createFilerController(stream.get(), false);
  ASSERT_FALSE(pController.isNull());
  EXPECT_EQ(pController->getDwgVer(), KaDb::kDHL_2000);
  KaDbDatabasePtr pHeader = pController->loadDbHeader(&m_host);
  EXPECT_EQ(KaDbDatabaseImpl::getImpl(pHeader.get())->getLTSCALE(), 2.5);
  EXPECT_EQ(pHeader->approxNumObjects() < 4, true); // the header only

  KaSmartPtr<KaStreamBuf> dated = memoryStream("  0\nSECTION\n  2\nHEADER\n  9\n$TDUPDATE\n 40\n2451545.5\n  0\nENDSEC\n");
  const KaTimeStamp stamp = KaDbIOModule::load()->lastModTime(dated.get());
  EXPECT_EQ(stamp.julianDay(), 2451545);
  EXPECT_EQ(stamp.msecsPastMidnight(), 43200000);
  EXPECT_THROW(KaDbIOModule::load()->lastModTime(stream.get()), KaError); // no $TDUPDATE there
}

TEST_F(DxfModule, XrecordDataMayUseTheCodesOfTheCommonGroups)
{
  const std::string bytes =
      "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n"
      "  0\nDICTIONARY\n  5\nC\n330\n0\n100\nAcDbDictionary\n  3\nX\n350\n32\n"
      "  0\nXRECORD\n  5\n32\n330\nC\n100\nAcDbXrecord\n280\n     1\n102\n{DATA\n330\nC\n  5\nABC\n"
      "102\n}\n  0\nENDSEC\n  0\nEOF\n";
  KaDbDatabasePtr pDb = readBytes(bytes);
  EXPECT_EQ(classNameAt(pDb.get(), 0x32), KaString(L"AcDbXrecord"));
  EXPECT_EQ(pDb->getKaDbObjectId(KaDbHandle(0x32)).openObject()->ownerId(), pDb->getKaDbObjectId(KaDbHandle(0xC)));
  const std::string out = writeBytes(pDb.get(), KaDb::kDxf, KaDb::kDHL_2018);
  EXPECT_TRUE(kaContains(out, "100\nAcDbXrecord\n280\n     1\n102\n{DATA\n330\nC\n  5\nABC\n102\n}\n")) << out;
}
