#include "KaCoreFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultMaterials.h"
#include "KaDbDictionary.h"
#include "KaDbMaterial.h"
#include "KaDbObjectImpl.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <vector>

namespace
{
KaDbDatabasePtr withNamedObjects(KaDbDatabasePtr pDb)
{
  KaDbDatabaseFiling(pDb.get()).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject());
  return pDb;
}

std::vector<int> ownCodes(const KaMemoryDxfFiler& dxf)
{
  std::vector<int> codes;
  bool ours = false;
  for (const auto& g : dxf.groups)
  {
    ours = ours || (g.code == 100 && g.text == L"AcDbMaterial");
    if (ours)
      codes.push_back(g.code);
  }
  return codes;
}

class Materials : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = withNamedObjects(m_host.createDatabase(false, KaDb::kMetric));
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  KaDbDictionaryPtr materials(KaDb::OpenMode mode = KaDb::kForRead)
  {
    KaDbDictionaryPtr pRoot =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
    return KaDbDictionary::cast(pRoot->getAt(L"ACAD_MATERIAL", mode).get());
  }
  KaDbMaterialPtr material(const wchar_t* name, KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbMaterial::cast(materials()->getAt(name, mode).get());
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};

TEST_F(Materials, NewMaterial)
{
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  EXPECT_TRUE(p->name().isEmpty());
  EXPECT_EQ(p->shininess(), 0.5);
  EXPECT_EQ(p->channelFlags(), 127u);
  EXPECT_EQ(p->colorBleedScale(), 100.0);
  EXPECT_TRUE(p->twoSided());
  EXPECT_EQ(p->globalIllumination(), 3);
  EXPECT_EQ(p->finalGather(), 3);
  double index = 0;
  KaGiMaterialMap map;
  p->refraction(index, map);
  EXPECT_EQ(index, 1.0);
  EXPECT_EQ(map.source(), KaGiMaterialMap::kScene);
  p->bump(map);
  EXPECT_EQ(map.source(), KaGiMaterialMap::kFile);
  EXPECT_TRUE(map.mapper().transform().isIdentity());
  // Advanced setters mark the material even when nothing changes; the others never do.
  p->setTranslucence(0.5);
  EXPECT_FALSE(p->hasAdvancedProperties());
  p->setColorBleedScale(100.0);
  EXPECT_TRUE(p->hasAdvancedProperties());
  KaGiMaterialMap normal;
  normal.setBlendFactor(0.1);
  p->setNormalMap(normal, 1, 2.0);
  int method = -1;
  double strength = 0;
  p->normalMap(map, method, strength);
  EXPECT_EQ(method, 0);
  EXPECT_EQ(strength, 1.0);
  EXPECT_EQ(map.blendFactor(), 1.0);
}

TEST_F(Materials, NameIsTheKeyAndRenamesIt)
{
  kadbCreateDefMaterials(m_pDb.get());
  KaDbMaterialPtr pGlobal = material(L"Global", KaDb::kForWrite);
  EXPECT_EQ(pGlobal->setName(KaString(L"World")), eOk);
  EXPECT_TRUE(materials()->has(KaString(L"World")));
  EXPECT_EQ(pGlobal->name(), KaString(L"World"));
  EXPECT_EQ(pGlobal->setName(KaString(L"ByBlock")), eInvalidKey);
  EXPECT_EQ(pGlobal->name(), KaString(L"World"));
  // The writers take the key.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  pGlobal->dxfOutFields(&dxf);
  bool named = false;
  for (const auto& g : dxf.groups)
    named = named || (g.code == 1 && g.text == L"World");
  EXPECT_TRUE(named);
}

TEST_F(Materials, DxfGroupsOfEachVersionAndFiler)
{
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  KaMemoryDxfFiler dxf2004;
  dxf2004.setVersion(KaDb::kDHL_2004);
  dxf2004.setFilerType(KaDb::kFileFiler);
  p->dxfOutFields(&dxf2004);
  EXPECT_EQ(ownCodes(dxf2004), (std::vector<int>{100, 1}));
  KaMemoryDxfFiler dxf2007;
  dxf2007.setVersion(KaDb::kDHL_2007);
  dxf2007.setFilerType(KaDb::kFileFiler);
  p->dxfOutFields(&dxf2007);
  EXPECT_EQ(ownCodes(dxf2007), (std::vector<int>{100, 1, 72, 94}));

  KaGiMaterialMap map;
  map.mapper().setUTiling(static_cast<KaGiMapper::Tiling>(2));
  map.mapper().setVTiling(static_cast<KaGiMapper::Tiling>(3));
  p->setBump(map);
  for (KaDb::FilerType type : {KaDb::kCopyFiler, KaDb::kFileFiler})
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.setFilerType(type);
    p->dxfOutFields(&dxf);
    const std::vector<int> codes = ownCodes(dxf);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 271), type == KaDb::kFileFiler ? 1 : 2);
    KaDbMaterialPtr pBack = KaDbMaterial::createObject();
    ASSERT_EQ(pBack->dxfInFields(&dxf), eOk);
    KaGiMaterialMap back;
    pBack->bump(back);
    EXPECT_EQ(back.mapper().uTiling(), 2);
    EXPECT_EQ(back.mapper().vTiling(), type == KaDb::kFileFiler ? 2 : 3);
  }
}

TEST_F(Materials, ShortTransformIsTheIdentityAndTexturesWait)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.setFilerType(KaDb::kFileFiler);
  dxf.wrSubclassMarker(KaString(L"AcDbMaterial"));
  for (int i = 0; i < 15; ++i)
    dxf.wrDouble(43, 2.0, -1);
  dxf.wrDouble(44, 0.25, -1);
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  KaGiMaterialColor color;
  KaGiMaterialMap map;
  p->diffuse(color, map);
  EXPECT_TRUE(map.mapper().transform().isIdentity());
  EXPECT_EQ(p->shininess(), 0.25);

  KaMemoryDxfFiler texture;
  texture.setVersion(KaDb::kDHL_2018);
  texture.setFilerType(KaDb::kFileFiler);
  texture.wrSubclassMarker(KaString(L"AcDbMaterial"));
  texture.wrInt16(277, 1);
  KaDbMaterialPtr pTextured = KaDbMaterial::createObject();
  try
  {
    pTextured->dxfInFields(&texture);
    FAIL() << "a texture read as nothing";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotImplementedYet);
  }
}

TEST_F(Materials, DwgOf2004HasNoNewerScalars)
{
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  p->setTranslucence(0.5);
  p->setChannelFlags(3);
  for (KaDb::DwgVersion version : {KaDb::kDHL_2004, KaDb::kDHL_2007})
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    dwg.setFilerType(KaDb::kFileFiler);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbMaterialPtr pBack = KaDbMaterial::createObject();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk);
    EXPECT_EQ(dwg.tell(), dwg.bytes().size());
    EXPECT_EQ(pBack->translucence(), version == KaDb::kDHL_2004 ? 0.0 : 0.5);
    EXPECT_EQ(pBack->channelFlags(), version == KaDb::kDHL_2004 ? 127u : 3u);
  }
}

TEST_F(Materials, DefaultMaterialsAndTheirRepair)
{
  kadbCreateDefMaterials(m_pDb.get());
  ASSERT_EQ(materials()->numEntries(), 3u);
  for (const wchar_t* name : {L"ByLayer", L"ByBlock", L"Global"})
  {
    KaDbMaterialPtr p = material(name);
    ASSERT_FALSE(p.isNull()) << name;
    KaGiMaterialColor ambient, diffuse, specular;
    KaGiMaterialMap map;
    double gloss = 0;
    p->ambient(ambient);
    p->diffuse(diffuse, map);
    p->specular(specular, map, gloss);
    for (const KaGiMaterialColor& c : {ambient, diffuse, specular})
    {
      EXPECT_EQ(c.color(), KaCmEntityColor(128, 128, 128));
      EXPECT_EQ(c.factor(), 1.0);
      EXPECT_EQ(c.method(), 0);
    }
  }
  const KaDbObjectId byLayer = materials()->getAt(KaString(L"ByLayer"));
  EXPECT_EQ(m_pDb->getCMATERIAL(), byLayer);
  // The current material stays; another goes.
  EXPECT_EQ(material(L"ByLayer", KaDb::kForWrite)->erase(), static_cast<KaResult>(116));
  EXPECT_FALSE(byLayer.isErased());
  EXPECT_EQ(material(L"Global", KaDb::kForWrite)->erase(), eOk);
  kadbVerifyDefMaterials(m_pDb.get());
  KaDbMaterialPtr pGlobal = material(L"Global");
  ASSERT_FALSE(pGlobal.isNull());
  KaGiMaterialColor ambient;
  pGlobal->ambient(ambient);
  EXPECT_EQ(ambient, KaGiMaterialColor()); // a repaired material keeps a new one's colours
  pGlobal.release();
  // A current material that is gone points at "ByLayer" again.
  const KaDbObjectId byBlock = materials()->getAt(KaString(L"ByBlock"));
  KaDbDatabaseFiling(m_pDb.get()).header().setCMATERIAL(byBlock);
  material(L"ByLayer", KaDb::kForWrite)->erase();
  KaDbDatabaseFiling(m_pDb.get()).header().setCMATERIAL(byLayer); // now erased
  kadbVerifyDefMaterials(m_pDb.get());
  const KaDbObjectId newByLayer = materials()->getAt(KaString(L"ByLayer"));
  EXPECT_NE(newByLayer, byLayer);
  EXPECT_EQ(m_pDb->getCMATERIAL(), newByLayer);
  EXPECT_EQ(materials()->numEntries(), 3u);
}

TEST_F(Materials, OlderVersionsNameWhatTheyCannotHold)
{
  m_host.roundTrip = false;
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(p);
  p->setTranslucence(0.5);
  KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), KaDb::kDxf, KaDb::kDHL_2000);
  ASSERT_EQ(m_host.texts.size(), 1u);
  EXPECT_EQ(m_host.texts[0].find((KaString(L"MATERIAL handle ") + id.getHandle().ascii() + L": translucence").c_str()), 0);
  EXPECT_FALSE(id.isErased());
  KaDbMaterialPtr pOld = KaDbMaterial::createObject();
  const KaDbObjectId oldId = m_pDb->addKaDbObject(pOld);
  KaDbObjectImpl::getImpl(pOld.get())->decomposeForSave(pOld.get(), KaDb::kDxf, KaDb::kDHL_R14);
  EXPECT_TRUE(oldId.isErased());
  EXPECT_EQ(m_host.texts.size(), 2u);
}
} // namespace

namespace
{
// A map of a texture source without a texture keeps the stream whole: the reader finds what the writer put.
TEST_F(Materials, TextureSourceWithoutTextureKeepsTheDwgStreamWhole)
{
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  KaGiMaterialMap map;
  map.setSource(KaGiMaterialMap::kProcedural);
  p->setBump(map);
  p->setRefraction(1.25, KaGiMaterialMap());
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  p->dwgOutFields(&dwg);
  dwg.rewind();
  KaDbMaterialPtr pBack = KaDbMaterial::createObject();
  ASSERT_EQ(pBack->dwgInFields(&dwg), eOk);
  EXPECT_EQ(dwg.tell(), dwg.bytes().size());
  double index = 0;
  KaGiMaterialMap back;
  pBack->refraction(index, back);
  EXPECT_EQ(index, 1.25);
  pBack->bump(back);
  EXPECT_EQ(back.source(), KaGiMaterialMap::kProcedural);
}
} // namespace

namespace
{
TEST_F(Materials, ChannelFlagsOfZeroSurviveAFile)
{
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  p->setChannelFlags(0);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.setFilerType(KaDb::kFileFiler);
  p->dxfOutFields(&dxf);
  KaDbMaterialPtr pBack = KaDbMaterial::createObject();
  ASSERT_EQ(pBack->dxfInFields(&dxf), eOk);
  EXPECT_EQ(pBack->channelFlags(), 0u);
}
} // namespace
