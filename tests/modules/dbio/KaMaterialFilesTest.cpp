// Materials with textures written to DWG and DXF files of every version from 2000 and read back: built
// objects with every value, the materials after them too.
#include "KaDwgTestCore.h"
#include "KaDbDictionary.h"
#include "KaTexturedMaterial.h"

namespace
{
// Fills a drawing with two materials, saves it as DWG and as DXF in each listed version, reads the
// bytes back and compares the values. The dictionary helper serves both ends: the caller asks for
// write access to add materials and read access to check them, while the root dictionary is only
// read on the way.
KaDbDictionaryPtr materials(KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
  return KaDbDictionary::cast(pRoot->getAt(L"ACAD_MATERIAL", mode).get());
}
} // namespace

class KaMaterialFilesTest : public KaDwgTestCore
{
};

TEST_F(KaMaterialFilesTest, TexturedMaterialsComeBackWholeFromEveryVersion)
{
  // The reference for the comparisons is not put into a drawing here; the drawing gets the result
  // of its own call below.
  const KaDbMaterialPtr pWant = texturedMaterial();
  for (KaDb::DwgVersion version :
       {KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
    for (KaDb::SaveType type : {KaDb::kDwg, KaDb::kDxf})
    {
      const std::string where = std::to_string(version) + (type == KaDb::kDwg ? " DWG" : " DXF");
      // Cleared on each pass, so the warning checks at the end speak of this version and format
      // alone.
      m_host.warnings.clear();
      KaDbDatabasePtr pDb = newDatabase(true);
      {
        // The inner block ends before the save, so the dictionary opened for writing and the new
        // materials are let go first.
        KaDbDictionaryPtr pList = materials(pDb.get(), KaDb::kForWrite);
        ASSERT_FALSE(pList.isNull());
        pList->setAt(KaString(L"Textured"), texturedMaterial().get());
        KaDbMaterialPtr pPlain = KaDbMaterial::createObject();
        KaGiMaterialMap image;
        image.setSourceFileName(KaString(L"plain.png"));
        pPlain->setDiffuse(materialColor(1, 0.5, 70), image);
        pList->setAt(KaString(L"Plain"), pPlain.get());
      }
      const std::string bytes = writeBytes(pDb.get(), type, version);
      KaDbDatabasePtr pBack = readBytes(bytes);
      KaDbDictionaryPtr pList = materials(pBack.get(), KaDb::kForRead);
      ASSERT_FALSE(pList.isNull()) << where;
      KaDbMaterialPtr pGot = KaDbMaterial::cast(pList->getAt(L"Textured", KaDb::kForRead).get());
      ASSERT_FALSE(pGot.isNull()) << where << "\n" << warningsText();
      // True for one of the twelve combinations, DXF of 2000: DWG of 2000 and DXF of 2004 both
      // give false. It also decides whether a warning about an XRECORD must appear.
      const bool proxied = version == KaDb::kDHL_2000 && type == KaDb::kDxf;
      expectSameMaterial(pWant.get(), pGot.get(), where, proxied);
      if (proxied)
        EXPECT_NE(warningsText().find("XRECORD handle"), std::string::npos) << warningsText();
      KaDbMaterialPtr pPlain = KaDbMaterial::cast(pList->getAt(L"Plain", KaDb::kForRead).get());
      ASSERT_FALSE(pPlain.isNull()) << where << "\n" << warningsText();
      KaGiMaterialColor color;
      KaGiMaterialMap map;
      pPlain->diffuse(color, map);
      EXPECT_EQ(map.sourceFileName(), KaString(L"plain.png")) << where;
      EXPECT_EQ(warningsText().find("MATERIAL handle"), std::string::npos) << where << "\n" << warningsText();
    }
}
