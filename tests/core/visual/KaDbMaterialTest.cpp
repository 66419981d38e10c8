/*
 * Checks how a material keeps its values through setters, in-memory DWG and DXF filers, saves to
 * older versions and the dictionary that names it. The fixture gives each test its own database
 * and host; a typical test fills a material or a group list, reads it into a material and compares
 * what the getters return. Saves to older versions run through decomposeForSave, where the host's
 * roundTrip switch decides between records in the extension dictionary and a message collected in
 * the host's texts. The DWG filer has to be rewound between writing and reading, while the DXF
 * filer is read straight after it is filled.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultMaterials.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaDbMaterial.h"
#include "KaDbObjectImpl.h"
#include "KaGiMarbleTexture.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaRoundTripHost.h"
#include "KaTexturedMaterial.h"
#include "KaStaticRxObject.h"

#include <vector>

namespace
{
// Adds an empty dictionary and makes it the root of named objects, by assigning through the
// reference that KaDbDatabaseFiling hands out. The fixture's materials() starts from this root.
KaDbDatabasePtr withNamedObjects(KaDbDatabasePtr pDb)
{
  KaDbDatabaseFiling(pDb.get()).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject());
  return pDb;
}

// Returns the group codes from the material's subclass marker onwards, so the groups that come
// before it do not affect the comparisons.
std::vector<int> ownCodes(const KaMemoryDxfFiler& dxf)
{
  std::vector<int> codes;
  // Stays true once the marker is met. The marker's own 100 is therefore the first code in the
  // result, and without a marker the result is empty.
  bool ours = false;
  for (const auto& g : dxf.groups)
  {
    ours = ours || (g.code == 100 && g.text == L"AcDbMaterial");
    if (ours)
      codes.push_back(g.code);
  }
  return codes;
}

// Fixture for the material tests. The database comes from m_host, which is declared first and so
// is destroyed after the database pointer.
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
    // The database pointer is let go before the base class takes down its own setup, the reverse
    // of the order in SetUp.
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // Opens the root for reading and applies the mode only to the material dictionary. SetUp leaves
  // the root empty, so tests call kadbCreateDefMaterials before they use this.
  KaDbDictionaryPtr materials(KaDb::OpenMode mode = KaDb::kForRead)
  {
    KaDbDictionaryPtr pRoot =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
    return KaDbDictionary::cast(pRoot->getAt(L"ACAD_MATERIAL", mode).get());
  }
  // The mode applies to the material alone; the dictionary is opened for reading even when the
  // material is to be renamed or erased.
  KaDbMaterialPtr material(const wchar_t* name, KaDb::OpenMode mode = KaDb::kForRead)
  {
    return KaDbMaterial::cast(materials()->getAt(name, mode).get());
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};

// Pins the values of a material that nobody has touched. Other tests lean on them: a value that a
// stream does not hold reads back as the one checked here, such as 127 for the channel flags.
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
  // None of these values can be read back: the getter still answers method 0, strength 1.0 and
  // blend factor 1.0, not 1, 2.0 and 0.1. The outputs below start at -1 and 0, so the checks also
  // prove that the getter writes them.
  p->setNormalMap(normal, 1, 2.0);
  int method = -1;
  double strength = 0;
  p->normalMap(map, method, strength);
  EXPECT_EQ(method, 0);
  EXPECT_EQ(strength, 1.0);
  EXPECT_EQ(map.blendFactor(), 1.0);
}

// The name and the dictionary key are one thing: setName moves the entry, and name() follows it.
TEST_F(Materials, NameIsTheKeyAndRenamesIt)
{
  kadbCreateDefMaterials(m_pDb.get());
  KaDbMaterialPtr pGlobal = material(L"Global", KaDb::kForWrite);
  EXPECT_EQ(pGlobal->setName(KaString(L"World")), eOk);
  EXPECT_TRUE(materials()->has(KaString(L"World")));
  EXPECT_EQ(pGlobal->name(), KaString(L"World"));
  // "ByBlock" already belongs to another entry, so the rename is refused and the material stays
  // "World".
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

// Compares the groups written for several versions, then shows where a file and a copy differ at
// the same version.
TEST_F(Materials, DxfGroupsOfEachVersionAndFiler)
{
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  KaMemoryDxfFiler dxf2004;
  dxf2004.setVersion(KaDb::kDHL_2004);
  dxf2004.setFilerType(KaDb::kFileFiler);
  p->dxfOutFields(&dxf2004);
  // For 2004 a file gets just the marker and the name; for 2007 the codes 72 and 94 follow them.
  EXPECT_EQ(ownCodes(dxf2004), (std::vector<int>{100, 1}));
  KaMemoryDxfFiler dxf2007;
  dxf2007.setVersion(KaDb::kDHL_2007);
  dxf2007.setFilerType(KaDb::kFileFiler);
  p->dxfOutFields(&dxf2007);
  EXPECT_EQ(ownCodes(dxf2007), (std::vector<int>{100, 1, 72, 94}));

  KaGiMaterialMap map;
  // U and V get different tilings, 2 and 3, so that the loss of one of them shows after reading.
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
    // A copy writes 271 twice, once for U and once for V, but a file writes it once. Reading the
    // file gives that single value to both directions, so V comes back as 2 instead of 3, while
    // the copy returns 2 and 3.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 271), type == KaDb::kFileFiler ? 1 : 2);
    KaDbMaterialPtr pBack = KaDbMaterial::createObject();
    ASSERT_EQ(pBack->dxfInFields(&dxf), eOk);
    KaGiMaterialMap back;
    pBack->bump(back);
    EXPECT_EQ(back.mapper().uTiling(), 2);
    EXPECT_EQ(back.mapper().vTiling(), type == KaDb::kFileFiler ? 2 : 3);
  }
}

// Feeds hand-made groups to the reader. In both halves a shininess in group 44 comes last, to show
// that reading goes on correctly after the unusual groups.
TEST_F(Materials, ShortTransformIsTheIdentityAndAKindMakesATexture)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.setFilerType(KaDb::kFileFiler);
  dxf.wrSubclassMarker(KaString(L"AcDbMaterial"));
  // Fifteen values are one short of a 4 by 4 matrix. The reader must drop them all and leave the
  // identity, not a matrix partly filled with 2.0.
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

  // A kind alone gives the diffuse map that texture with its defaults.
  KaMemoryDxfFiler texture;
  texture.setVersion(KaDb::kDHL_2018);
  texture.setFilerType(KaDb::kFileFiler);
  texture.wrSubclassMarker(KaString(L"AcDbMaterial"));
  // Source 2 makes the map procedural and 277 picks the marble texture. No texture parameters
  // follow, so the next group, 44, must still reach the shininess.
  texture.wrInt16(72, 2);
  texture.wrInt16(277, 1);
  texture.wrDouble(44, 0.75, -1);
  KaDbMaterialPtr pTextured = KaDbMaterial::createObject();
  ASSERT_EQ(pTextured->dxfInFields(&texture), eOk);
  pTextured->diffuse(color, map);
  EXPECT_EQ(map.source(), KaGiMaterialMap::kProcedural);
  EXPECT_NE(dynamic_cast<const KaGiMarbleTexture*>(map.texture().get()), nullptr);
  EXPECT_EQ(pTextured->shininess(), 0.75);
}

// Writes the same material for 2004 and 2007. The 2004 stream has no place for translucence or
// channel flags, so they come back as a new material's 0.0 and 127, whereas 2007 returns 0.5 and
// 3.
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
    // The reader has to stop exactly where the writer did; a field handled on one side only would
    // leave the position short of the end or past it.
    EXPECT_EQ(dwg.tell(), dwg.bytes().size());
    EXPECT_EQ(pBack->translucence(), version == KaDb::kDHL_2004 ? 0.0 : 0.5);
    EXPECT_EQ(pBack->channelFlags(), version == KaDb::kDHL_2004 ? 127u : 3u);
  }
}

// Covers the three default materials from creation to repair. The steps build on one another: what
// is erased and which material is current carry over from one block to the next.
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
      // The created defaults have their own grey for ambient, diffuse and specular. A repaired
      // material does not get it, as the check on "Global" shows further down.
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
  // Making "ByBlock" current lifts the refusal seen above, so "ByLayer" can be erased. The header
  // is then pointed back at the erased id, which is the broken state that the repair has to mend.
  KaDbDatabaseFiling(m_pDb.get()).header().setCMATERIAL(byBlock);
  material(L"ByLayer", KaDb::kForWrite)->erase();
  KaDbDatabaseFiling(m_pDb.get()).header().setCMATERIAL(byLayer); // now erased
  kadbVerifyDefMaterials(m_pDb.get());
  const KaDbObjectId newByLayer = materials()->getAt(KaString(L"ByLayer"));
  // The repair adds a new object instead of reviving the erased one, so the id differs, and the
  // current material must follow to the new id. The count of 3 shows that no entry was doubled.
  EXPECT_NE(newByLayer, byLayer);
  EXPECT_EQ(m_pDb->getCMATERIAL(), newByLayer);
  EXPECT_EQ(materials()->numEntries(), 3u);
}

// With round trip off, a save to 2000 keeps the material and reports the lost translucence, while
// a save to R14 erases the material itself.
TEST_F(Materials, OlderVersionsNameWhatTheyCannotHold)
{
  m_host.roundTrip = false;
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(p);
  p->setTranslucence(0.5);
  KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), KaDb::kDxf, KaDb::kDHL_2000);
  ASSERT_EQ(m_host.texts.size(), 1u);
  // A result of 0 means that the message starts with this text: the object's type, its handle and
  // then the value that was left out.
  EXPECT_EQ(m_host.texts[0].find((KaString(L"MATERIAL handle ") + id.getHandle().ascii() + L": translucence").c_str()), 0);
  EXPECT_FALSE(id.isErased());
  KaDbMaterialPtr pOld = KaDbMaterial::createObject();
  const KaDbObjectId oldId = m_pDb->addKaDbObject(pOld);
  KaDbObjectImpl::getImpl(pOld.get())->decomposeForSave(pOld.get(), KaDb::kDxf, KaDb::kDHL_R14);
  EXPECT_TRUE(oldId.isErased());
  // The texts add up over both saves, so 2 means one message for the translucence and one for the
  // erased material.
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
  // The index 1.25 differs from a new material's 1.0, so finding it again proves that it was read
  // and not just left at its default.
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
// Zero is a real value here, not a missing one. If the writer skipped it, the reader would leave a
// new material's 127.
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

// A copy carries the textures in the stream itself. No decomposeForSave or composeForLoad is
// needed here, unlike with files.
TEST_F(Materials, CopiesKeepEveryTexture)
{
  KaDbMaterialPtr p = texturedMaterial();
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  dwg.setFilerType(KaDb::kCopyFiler);
  p->dwgOutFields(&dwg);
  dwg.rewind();
  KaDbMaterialPtr pDwg = KaDbMaterial::createObject();
  ASSERT_EQ(pDwg->dwgInFields(&dwg), eOk);
  EXPECT_EQ(dwg.tell(), dwg.bytes().size());
  expectSameMaterial(p.get(), pDwg.get(), "DWG copy");
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.setFilerType(KaDb::kCopyFiler);
  p->dxfOutFields(&dxf);
  KaDbMaterialPtr pDxf = KaDbMaterial::createObject();
  ASSERT_EQ(pDxf->dxfInFields(&dxf), eOk);
  expectSameMaterial(p.get(), pDxf.get(), "DXF copy");
}

// A file keeps what its layout holds; the records of the extension dictionary the rest, and the load
// takes it back: every version from 2000, in both forms.
TEST_F(Materials, FilesOfEveryVersionKeepEveryValueThroughTheirRecords)
{
  m_host.roundTrip = true;
  const KaDbMaterialPtr pWant = texturedMaterial();
  for (KaDb::DwgVersion version :
       {KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018})
    for (KaDb::SaveType type : {KaDb::kDwg, KaDb::kDxf})
    {
      // Records with groups that a 2000 DXF file has no room for travel as proxies: the file test shows them.
      if (version == KaDb::kDHL_2000 && type == KaDb::kDxf)
        continue;
      const std::string where = std::to_string(version) + (type == KaDb::kDwg ? " DWG" : " DXF");
      // Each pass takes a fresh material, so records left by an earlier version or form cannot
      // supply the values.
      KaDbMaterialPtr p = texturedMaterial();
      m_pDb->addKaDbObject(p);
      KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), type, version);
      // With round trip on, the save step has to create the extension dictionary that holds the
      // records.
      ASSERT_FALSE(p->extensionDictionary().isNull()) << where;
      // The material itself still shows its maps.
      expectSameMaterial(pWant.get(), p.get(), where + " after the save");
      // Read back over itself from what the file holds: only the records can give the rest back.
      if (type == KaDb::kDwg)
      {
        KaMemoryDwgFiler dwg;
        dwg.setVersion(version);
        dwg.setFilerType(KaDb::kFileFiler);
        p->dwgOutFields(&dwg);
        dwg.rewind();
        // Reading into the same object keeps its extension dictionary, which composeForLoad needs,
        // while the values are replaced by what the file holds.
        ASSERT_EQ(p->dwgInFields(&dwg), eOk) << where;
        EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << where;
      }
      else
      {
        KaMemoryDxfFiler dxf;
        dxf.setVersion(version);
        dxf.setFilerType(KaDb::kFileFiler);
        p->dxfOutFields(&dxf);
        ASSERT_EQ(p->dxfInFields(&dxf), eOk) << where;
      }
      KaGiMaterialMap map;
      p->reflection(map);
      // Guards the final comparison: if the reflection texture were still there after the read,
      // that comparison could pass without the records having restored anything.
      EXPECT_EQ(map.texture(), nullptr) << where; // the file alone has no generic texture
      const KaDbObjectId records = p->extensionDictionary();
      KaDbObjectImpl::getImpl(p.get())->composeForLoad(p.get(), type, version);
      expectSameMaterial(pWant.get(), p.get(), where);
      // The records stay for the next save to write anew in place, keeping their handles.
      EXPECT_EQ(p->extensionDictionary(), records) << where;
    }
}

// The counterpart of the test above with round trip off: a single message lists what 2004 cannot
// hold and gives the reason.
TEST_F(Materials, OlderVersionsWithoutRoundTripNameWhatTheyLeaveOut)
{
  m_host.roundTrip = false;
  KaDbMaterialPtr p = texturedMaterial();
  m_pDb->addKaDbObject(p);
  KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), KaDb::kDxf, KaDb::kDHL_2004);
  ASSERT_EQ(m_host.texts.size(), 1u);
  // Here find returns -1 when the text is absent, so any other result means that it occurs
  // somewhere in the message.
  EXPECT_NE(m_host.texts[0].find(L"diffuse texture, translucence"), -1);
  EXPECT_NE(m_host.texts[0].find(L"SAVEROUNDTRIP is off"), -1);
}

// Walks getFbx through its results in turn: no extension dictionary, a dictionary without the
// record, a record lacking an item, one with an extra item, and at last a complete one.
TEST_F(Materials, FbxAssetRecordAndItsRefusals)
{
  KaDbMaterialPtr p = KaDbMaterial::createObject();
  m_pDb->addKaDbObject(p);
  KaMaterialFBXAssetXDataPtr pData;
  EXPECT_EQ(p->getFbx(pData), static_cast<KaResult>(401));
  p->createExtensionDictionary();
  EXPECT_EQ(p->getFbx(pData), eNullObjectId);
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
  KaDbXrecordPtr pRecord = KaDbXrecord::createObject();
  pXDict->setAt(KaString(L"FBXASSET"), pRecord.get());
  const auto chunk = [](std::initializer_list<KaUInt8> bytes) {
    KaBinaryData data;
    for (KaUInt8 b : bytes)
      data.append(b);
    return data;
  };
  // Rebuilds the record's items: 1, 70, 71 if wanted, 90, two chunks each of 310 and 311, then an
  // extra code unless it is 0. The casts on the numbers set the width of each item's value.
  const auto setItems = [&](bool with71, int extraCode) {
    KaResBufPtr pHead = KaResBuf::newRb(1, KaString(L"asset"));
    // Marks the tail of the chain, while pHead stays at the first item for setFromRbChain.
    KaResBufPtr pAt = pHead;
    const auto add = [&](const KaResBufPtr& pNext) {
      pAt->setNext(pNext.get());
      pAt = pNext;
    };
    add(KaResBuf::newRb(70, KaInt16(2)));
    if (with71)
      add(KaResBuf::newRb(71, KaInt16(3)));
    add(KaResBuf::newRb(90, KaInt32(4)));
    for (int code : {310, 310, 311, 311})
    {
      KaResBufPtr pChunk = KaResBuf::newRb(code);
      // The bytes come from the code: 310 gives 10 and 11, and 311 gives 11 and 12. The two
      // streams can thus be told apart in the checks below.
      pChunk->setBinaryChunk(chunk({KaUInt8(code - 300), KaUInt8(code - 299)}));
      add(pChunk);
    }
    if (extraCode)
      add(KaResBuf::newRb(extraCode, KaString(L"x")));
    // A failed ASSERT inside a lambda leaves only the lambda, so the test would carry on with the
    // record's earlier content.
    ASSERT_EQ(pRecord->setFromRbChain(pHead.get()), eOk);
  };
  setItems(false, 0);
  // Without the 71 item the result is code 484 and pData stays null.
  EXPECT_EQ(p->getFbx(pData), static_cast<KaResult>(484));
  EXPECT_EQ(pData, nullptr);
  setItems(true, 3);
  EXPECT_EQ(p->getFbx(pData), eUnknownFileType);
  setItems(true, 0);
  ASSERT_EQ(p->getFbx(pData), eOk);
  ASSERT_NE(pData, nullptr);
  EXPECT_EQ(pData->name, KaString(L"asset"));
  EXPECT_EQ(pData->value70, 2);
  EXPECT_EQ(pData->value71, 3);
  EXPECT_EQ(pData->value90, 4);
  // The two chunks of one code are joined in order, so 10, 11 twice becomes a single stream of
  // four bytes.
  EXPECT_EQ(pData->firstStream, (std::vector<KaUInt8>{10, 11, 10, 11}));
  EXPECT_EQ(pData->secondStream, (std::vector<KaUInt8>{11, 12, 11, 12}));
}

// A record that ends with a normal map repeats the diffuse map's codes: they must not overwrite it.
TEST_F(Materials, NormalMapGroupsLeaveTheDiffuseMapAlone)
{
  // Each case changes what stands just before the normal map, because its codes 271, 42, 72, 3, 73
  // and 74 also occur in other maps and only their place tells them apart.
  struct Case
  {
    const char* what;
    bool refraction; // the refraction map's groups come before the normal map
    bool bumpTiling; // the bump map's tiling (271) comes before the normal map's method (271)
  };
  const Case cases[] = {{"after the refraction map", true, false},
                        {"after a bump tiling", false, true},
                        {"after the specular map alone", false, false}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.setFilerType(KaDb::kFileFiler);
    dxf.wrSubclassMarker(KaString(L"AcDbMaterial"));
    dxf.wrString(1, KaString(L"Oak"));
    dxf.wrDouble(42, 0.5, -1);
    dxf.wrInt16(72, 1);
    dxf.wrString(3, KaString(L"oak.png"));
    dxf.wrInt16(73, 2);
    dxf.wrInt16(74, 2);
    dxf.wrDouble(44, 0.25, -1);
    dxf.wrInt16(77, 1);
    if (c.bumpTiling)
      dxf.wrInt16(271, 3);
    if (c.refraction)
      dxf.wrInt16(275, 2);
    // The normal map: method, strength, then blend, source, file, projection, tiling, auto-transform.
    dxf.wrInt16(271, 1);
    dxf.wrDouble(465, 2.0, -1);
    // The values from here on differ from the diffuse map's: 1.0 against 0.5, an empty file name
    // against "oak.png", and 1 against 2 for projection and tiling. A group that went to the wrong
    // map would therefore fail a check below.
    dxf.wrDouble(42, 1.0, -1);
    dxf.wrInt16(72, 1);
    dxf.wrString(3, KaString());
    dxf.wrInt16(73, 1);
    dxf.wrInt16(74, 1);
    dxf.wrInt16(75, 1);
    KaDbMaterialPtr p = KaDbMaterial::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk) << c.what;
    KaGiMaterialColor color;
    KaGiMaterialMap map;
    p->diffuse(color, map);
    EXPECT_EQ(map.sourceFileName(), KaString(L"oak.png")) << c.what;
    EXPECT_EQ(map.blendFactor(), 0.5) << c.what;
    EXPECT_EQ(map.mapper().projection(), 2) << c.what;
    EXPECT_EQ(map.mapper().uTiling(), 2) << c.what;
    KaGiMaterialMap bump;
    p->bump(bump);
    EXPECT_EQ(bump.mapper().uTiling(), c.bumpTiling ? 3 : 1) << c.what;
  }
}

// A normal map is reported only if it says more than the defaults. Method 0, strength 1.0 and no
// file pass silently; the other three cases each change one of these, and one change is enough for
// the message.
TEST_F(Materials, ANormalMapBeyondTheDefaultsIsNamedAsLeftOut)
{
  struct Case
  {
    KaInt16 method;
    double strength;
    const wchar_t* file;
    bool named;
  };
  const Case cases[] = {{0, 1.0, L"", false}, {1, 1.0, L"", true}, {0, 2.0, L"", true}, {0, 1.0, L"n.png", true}};
  for (const Case& c : cases)
  {
    // The host outlives each pass, so its texts are emptied for the count below to cover this case
    // alone.
    m_host.texts.clear();
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.setFilerType(KaDb::kFileFiler);
    dxf.wrSubclassMarker(KaString(L"AcDbMaterial"));
    dxf.wrString(1, KaString(L"Oak"));
    // A refraction group comes first, so the 271 after it is read as the normal map's method and
    // not as a bump tiling.
    dxf.wrInt16(275, 2);
    dxf.wrInt16(271, c.method);
    dxf.wrDouble(465, c.strength, -1);
    dxf.wrDouble(42, 1.0, -1);
    dxf.wrInt16(72, 1);
    dxf.wrString(3, KaString(c.file));
    KaDbMaterialPtr p = KaDbMaterial::createObject();
    m_pDb->addKaDbObject(p.get());
    ASSERT_EQ(p->dxfInFields(&dxf), eOk);
    ASSERT_EQ(m_host.texts.size(), c.named ? 1u : 0u) << c.method << " " << c.strength;
    if (c.named)
      EXPECT_NE(m_host.texts[0].find(L"normal map left out"), -1);
  }
}
