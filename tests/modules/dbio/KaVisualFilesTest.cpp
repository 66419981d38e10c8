// Materials with textures and visual styles written to DWG and DXF files of older and newer versions and
// read back: built objects with every value.
#include "KaDwgTestCore.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbScale.h"
#include "KaDbVisualStyle.h"
#include "KaTexturedMaterial.h"

#include <map>

namespace
{
// The root dictionary is opened for read whatever the mode, which applies only to the entry under
// key. The result can be null, so stylesOf and the materials test check it before use.
KaDbDictionaryPtr named(KaDbDatabase* pDb, const wchar_t* key, KaDb::OpenMode mode)
{
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
  return KaDbDictionary::cast(pRoot->getAt(key, mode).get());
}

KaDbDictionaryPtr materials(KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  return named(pDb, L"ACAD_MATERIAL", mode);
}

// Each visual style by its key: its description, type, flag, and every property with its operation.
// asSeven: the file names the foreground colour by index 7, as DXF files and R2000 colours do.
std::map<std::string, std::string> stylesOf(KaDbDatabase* pDb, bool asSeven = false)
{
  std::map<std::string, std::string> styles;
  KaDbDictionaryPtr pStyles = named(pDb, L"ACAD_VISUALSTYLE", KaDb::kForRead);
  if (pStyles.isNull())
    return styles;
  for (KaDbDictionaryIteratorPtr it = pStyles->newIterator(); !it->done(); it->next())
  {
    KaDbVisualStylePtr pStyle = KaDbVisualStyle::cast(it->objectId().safeOpenObject().get());
    // The reference adds the key to the map before the style is checked, so a style that came back
    // as another class shows up as "not built" and fails the comparison instead of quietly
    // vanishing.
    std::string& text = styles[it->name().toUtf8()];
    if (pStyle.isNull())
    {
      text = "not built";
      continue;
    }
    text = pStyle->description().toUtf8() + " " + std::to_string(pStyle->type()) + " " +
           std::to_string(pStyle->isInternalUseOnly());
    for (int id = 0; id < 58; ++id)
    {
      int op = 0;
      KaGiVariant v = pStyle->trait(id, &op);
      // Only a foreground colour is replaced, and only in this copy of the value; the style itself
      // keeps its own. Other colours must still match exactly.
      if (asSeven && v.type() == KaGiVariant::kColor && v.asColor().colorMethod() == KaCmEntityColor::kForeground)
      {
        KaCmEntityColor seven;
        seven.setColorIndex(7);
        v.set(seven);
      }
      // Each property adds id:type/int/double/colour/string/operation. Every getter is called
      // whatever type the value has, so a changed type, value or operation makes the texts differ,
      // and the id in front shows which property it was.
      text += " " + std::to_string(id) + ":" + std::to_string(v.type()) + "/" + std::to_string(v.asInt()) + "/" +
              std::to_string(v.asDouble()) + "/" + std::to_string(v.asColor().color()) + "/" + v.asString().toUtf8() +
              "/" + std::to_string(op);
    }
  }
  return styles;
}
} // namespace

class KaVisualFilesTest : public KaDwgTestCore
{
};

TEST_F(KaVisualFilesTest, TexturedMaterialsComeBackWholeFromEveryVersion)
{
  // This copy serves only for comparison. Each pass below builds a new material for its own
  // drawing, so writing and reading never touch the expected one.
  const KaDbMaterialPtr pWant = texturedMaterial();
  for (KaDb::DwgVersion version :
       {KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
    for (KaDb::SaveType type : {KaDb::kDwg, KaDb::kDxf})
    {
      const std::string where = std::to_string(version) + (type == KaDb::kDwg ? " DWG" : " DXF");
      // The host gathers warnings across passes. Without this, the searches below could find a
      // message left by an earlier version or file type.
      m_host.warnings.clear();
      KaDbDatabasePtr pDb = newDatabase(true);
      {
        // The inner block lets go of the dictionary opened for write, and of the plain material,
        // before the drawing is written.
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
      // Of the twelve combinations only the R2000 DXF is compared as proxied, and it must also
      // give a warning that names an XRECORD handle.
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
      // No combination may warn about a MATERIAL, not even the proxied one, whose expected warning
      // speaks of an XRECORD.
      EXPECT_EQ(warningsText().find("MATERIAL handle"), std::string::npos) << where << "\n" << warningsText();
    }
}

TEST_F(KaVisualFilesTest, BuiltInVisualStylesComeBackAsTheSameStylesFromOlderVersions)
{
  KaDbDatabasePtr pDb = newDatabase(true);
  // The exact count also keeps the comparisons below meaningful: stylesOf gives an empty map when
  // the dictionary is absent, and two empty maps would be equal.
  ASSERT_EQ(stylesOf(pDb.get()).size(), 24u);
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2018})
    for (KaDb::SaveType type : {KaDb::kDwg, KaDb::kDxf})
    {
      KaDbDatabasePtr pBack = readBytes(writeBytes(pDb.get(), type, version));
      // The flag goes to both sides of the comparison, so the foreground colour of the source
      // styles is turned into index 7 as well. DWG files from 2004 on are compared with the
      // foreground method intact.
      const bool asSeven = type == KaDb::kDxf || version == KaDb::kDHL_2000;
      EXPECT_EQ(stylesOf(pBack.get(), asSeven), stylesOf(pDb.get(), asSeven)) << version << (type == KaDb::kDwg ? " DWG" : " DXF");
    }
}

// The scale list too is written as scales from 2000 on, and comes back whole.
TEST_F(KaVisualFilesTest, ScaleListsComeBackAsScales)
{
  KaDbDatabasePtr pDb = newDatabase(true);
  // Gives "key=scale name" for each entry in iteration order. Being a vector and not a map, the
  // list makes a changed order fail as well as a lost or renamed scale.
  const auto names = [](KaDbDatabase* pDatabase) {
    std::vector<std::string> list;
    KaDbDictionaryPtr pList = named(pDatabase, L"ACAD_SCALELIST", KaDb::kForRead);
    for (KaDbDictionaryIteratorPtr it = pList->newIterator(); !it->done(); it->next())
    {
      KaDbScalePtr pScale = KaDbScale::cast(it->objectId().safeOpenObject().get());
      list.push_back(it->name().toUtf8() + "=" + (pScale.isNull() ? std::string("not built") : pScale->scaleName().toUtf8()));
    }
    return list;
  };
  const std::vector<std::string> want = names(pDb.get());
  // Makes sure that the new drawing has a real list, since two empty lists would compare equal in
  // every pass.
  ASSERT_GT(want.size(), 10u);
  // The drawing read back is a temporary that lives until the end of the whole expression, so the
  // raw pointer handed to names stays valid while the list is built.
  for (KaDb::DwgVersion version : {KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2018})
    for (KaDb::SaveType type : {KaDb::kDwg, KaDb::kDxf})
      EXPECT_EQ(names(readBytes(writeBytes(pDb.get(), type, version)).get()), want)
          << version << (type == KaDb::kDwg ? " DWG" : " DXF");
}
