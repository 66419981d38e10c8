#include "KaEntityFixture.h"
#include "KaDbBlockTableRecord.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// An entity with every common property off its default.
void setEverything(KaDbEntity* p, const KaDbObjectId& layer)
{
  KaCmColor c;
  c.setRGB(200, 100, 50);
  p->setColor(c);
  p->setTransparency(KaCmTransparency(KaUInt8(77)));
  p->setLinetypeScale(3.5);
  p->setLayer(layer);
  p->setLineWeight(KaDb::LineWeight(70));
  p->setVisibility(KaDb::kInvisible);
  p->setCastShadows(false);
}

std::set<int> codesOf(const KaMemoryDxfFiler& f)
{
  std::set<int> codes;
  for (const auto& g : f.groups)
    codes.insert(g.code);
  return codes;
}
} // namespace

// The DWG common part of every version through the file form, and the flat form of the other filers.
TEST_F(KaEntityTest, DwgCommonPartRoundTripsInEveryVersion)
{
  struct Case
  {
    KaDb::DwgVersion version;
    KaDb::FilerType type;
    bool transparencyKept; // R2004 on, and the flat form
    bool shadowsKept;      // R2007 on, and the flat form
  };
  const Case cases[] = {
      {KaDb::kDHL_R14, KaDb::kFileFiler, false, false},  {KaDb::kDHL_2000, KaDb::kFileFiler, false, false},
      {KaDb::kDHL_2004, KaDb::kFileFiler, true, false},  {KaDb::kDHL_2007, KaDb::kFileFiler, true, true},
      {KaDb::kDHL_2010, KaDb::kFileFiler, true, true},   {KaDb::kDHL_2013, KaDb::kFileFiler, true, true},
      {KaDb::kDHL_2018, KaDb::kFileFiler, true, true},   {KaDb::kDHL_2018, KaDb::kCopyFiler, true, true},
      {KaDb::kDHL_2018, KaDb::kUndoFiler, true, true},   {KaDb::kDHL_R14, KaDb::kPageFiler, true, true},
  };
  KaDbEntityPtr pSource = residentEntity();
  setEverything(pSource.get(), m_pLayer->objectId());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " filer " << c.type);
    KaMemoryDwgFiler out;
    out.setFilerType(c.type);
    out.setVersion(c.version);
    out.setDatabase(m_pDb.get());
    pSource->dwgOutFields(&out);
    KaDbEntityPtr pRead = residentEntity();
    KaMemoryDwgFiler in;
    in.setFilerType(c.type);
    in.setVersion(c.version);
    in.setDatabase(m_pDb.get());
    in.wrBytes(out.bytes().data(), static_cast<KaUInt32>(out.bytes().size()));
    in.rewind();
    EXPECT_EQ(pRead->dwgInFields(&in), eOk);
    EXPECT_EQ(in.tell(), static_cast<KaUInt64>(out.bytes().size())); // every value read that was written
    EXPECT_EQ(pRead->layerId(), m_pLayer->objectId());
    EXPECT_EQ(pRead->linetypeScale(), 3.5);
    EXPECT_EQ(pRead->visibility(), KaDb::kInvisible);
    EXPECT_EQ(pRead->entityColor() == pSource->entityColor(), c.transparencyKept); // true colours from R2004 on
    EXPECT_EQ(pRead->transparency() == pSource->transparency(), c.transparencyKept);
    EXPECT_EQ(!pRead->castShadows(), c.shadowsKept);
    EXPECT_EQ(pRead->lineWeight() == 70, c.version > KaDb::kDHL_R14 || c.type != KaDb::kFileFiler);
    EXPECT_EQ(impl(pRead.get())->m_propertiesSet,
              c.type == KaDb::kFileFiler ? KaDbEntityImpl::kAllSetFromFile : impl(pSource.get())->m_propertiesSet);
  }
}

TEST_F(KaEntityTest, DwgReadRepairsABadColourIndexAndAMissingLayer)
{
  KaMemoryDwgFiler out;
  out.setFilerType(KaDb::kFileFiler);
  out.setVersion(KaDb::kDHL_2000);
  out.setDatabase(m_pDb.get());
  KaDbEntityPtr pSource = residentEntity();
  impl(pSource.get())->m_color.setColor(0xC3000000u | 300); // index 300
  impl(pSource.get())->m_layerId = KaDbObjectId();
  pSource->dwgOutFields(&out);
  // The layer id written is layer "0" (resolved); write a null one in its place is what a damaged file holds.
  KaDbEntityPtr pRead = residentEntity();
  KaMemoryDwgFiler in;
  in.setFilerType(KaDb::kFileFiler);
  in.setVersion(KaDb::kDHL_2000);
  in.setDatabase(m_pDb.get());
  in.wrBytes(out.bytes().data(), static_cast<KaUInt32>(out.bytes().size()));
  in.rewind();
  pRead->dwgInFields(&in);
  EXPECT_EQ(pRead->colorIndex(), KaCmEntityColor::kACIbyLayer);
  EXPECT_EQ(pRead->layer(), KaString(L"0"));
}

// What a default entity writes and leaves out, per version; the R12 form.
TEST_F(KaEntityTest, DxfCommonPartPerVersion)
{
  struct Case
  {
    KaDb::DwgVersion version;
    std::set<int> defaultCodes; // a default entity
    std::set<int> fullCodes;    // every property set
  };
  const Case cases[] = {
      {KaDb::kDHL_R14, {100, 8}, {100, 8, 62, 60, 48}},
      {KaDb::kDHL_2000, {100, 8}, {100, 8, 62, 60, 48, 370}},
      {KaDb::kDHL_2004, {100, 8}, {100, 8, 62, 420, 440, 60, 48, 370}},
      {KaDb::kDHL_2018, {100, 8}, {100, 8, 62, 420, 440, 60, 48, 370, 284}},
  };
  KaDbEntityPtr pDefault = residentEntity();
  KaDbEntityPtr pFull = residentEntity();
  setEverything(pFull.get(), m_pLayer->objectId());
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.version);
    KaMemoryDxfFiler a;
    a.setVersion(c.version);
    a.setFilerType(KaDb::kFileFiler);
    pDefault->dxfOutFields(&a);
    std::set<int> codes = codesOf(a);
    codes.erase(5);
    codes.erase(330);
    EXPECT_EQ(codes, c.defaultCodes);
    KaMemoryDxfFiler b;
    b.setVersion(c.version);
    b.setFilerType(KaDb::kFileFiler);
    pFull->dxfOutFields(&b);
    codes = codesOf(b);
    codes.erase(5);
    codes.erase(330);
    EXPECT_EQ(codes, c.fullCodes);

    // Read back through the common reading.
    b.setDatabase(m_pDb.get());
    KaDbEntityPtr pRead = residentEntity();
    pRead->dxfInFields(&b);
    EXPECT_EQ(pRead->layer(), KaString(L"A"));
    EXPECT_EQ(pRead->visibility(), KaDb::kInvisible);
    EXPECT_EQ(pRead->linetypeScale(), 3.5);
  }
  // R12: handle, layer, colour; nothing newer.
  KaMemoryDxfFiler r12;
  r12.setVersion(KaDb::kDHL_R12);
  r12.setFilerType(KaDb::kFileFiler);
  pFull->dxfOutFields_R12(&r12);
  EXPECT_EQ(codesOf(r12), (std::set<int>{5, 8, 62}));
}

TEST_F(KaEntityTest, DxfLayerMissingIsMadeOnceTheFileIsRead)
{
  KaMemoryDxfFiler f;
  f.setVersion(KaDb::kDHL_2018);
  f.setFilerType(KaDb::kFileFiler);
  f.setDatabase(m_pDb.get());
  f.wrSubclassMarker(L"AcDbEntity");
  f.wrName(8, L"  A ");
  KaDbEntityPtr p = residentEntity();
  p->dxfInFields(&f);
  EXPECT_EQ(p->layer(), KaString(L"A")); // found once trimmed
  struct Case
  {
    const wchar_t* read;
    const wchar_t* layer;
  };
  const Case cases[] = {{L"New", L"New"}, {L"Bad<Name", L"Bad_Name"}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler g;
    g.setVersion(KaDb::kDHL_2018);
    g.setFilerType(KaDb::kFileFiler);
    g.setDatabase(m_pDb.get());
    g.wrSubclassMarker(L"AcDbEntity");
    g.wrName(8, c.read);
    KaDbEntityPtr pOther = residentEntity();
    const KaDbObjectId id = pOther->objectId();
    pOther->dxfInFields(&g); // without a loader the resolver runs at once, and opens the entity itself
    pOther.release();
    EXPECT_EQ(KaDbEntityPtr(KaDbEntity::cast(id.safeOpenObject().get()))->layer(), KaString(c.layer));
  }
  EXPECT_EQ(m_host.texts.size(), 2u);
}

// The entity level's read state lives apart from the record: each entity's own, gone with its reset or
// with the entity (a record made later at the same address starts without one).
TEST_F(KaEntityTest, DxfReadStateIsEachEntitysOwnAndGoesWithIt)
{
  KaDbEntityPtr pA = newEntity();
  KaDbEntityPtr pB = newEntity();
  impl(pA.get())->setDxfReadState(KaDbDxfReadState{0, pA.get()});
  impl(pB.get())->setDxfReadState(KaDbDxfReadState{-1, pB.get()});
  EXPECT_EQ(impl(pA.get())->dxfReadState().section, 0);
  EXPECT_EQ(impl(pA.get())->dxfReadState().pObject, pA.get());
  EXPECT_EQ(impl(pB.get())->dxfReadState().section, -1);
  EXPECT_EQ(impl(pB.get())->dxfReadState().pObject, pB.get());
  impl(pA.get())->setDxfReadState(KaDbDxfReadState());
  EXPECT_EQ(impl(pA.get())->dxfReadState().pObject, nullptr);
  EXPECT_EQ(impl(pB.get())->dxfReadState().pObject, pB.get());
  pB.release();
  KaDbEntityPtr pC = newEntity(); // often at the address just freed
  EXPECT_EQ(impl(pC.get())->dxfReadState().pObject, nullptr);
  EXPECT_EQ(impl(pC.get())->dxfReadState().section, -1);
}

// Groups 310 become the stored graphics after the read; the colour object follows the colour setters.
TEST_F(KaEntityTest, DxfGraphicsAndColourObjectKeptInTheSideRecord)
{
  struct Case
  {
    std::vector<std::vector<KaUInt8>> chunks;
    std::vector<KaUInt8> stored;
  };
  const Case cases[] = {{{}, {}}, {{{1, 2, 3}}, {1, 2, 3}}, {{{1, 2}, {3, 4, 5}}, {1, 2, 3, 4, 5}}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler f;
    f.setVersion(KaDb::kDHL_2018);
    f.setFilerType(KaDb::kFileFiler);
    f.setDatabase(m_pDb.get());
    f.wrSubclassMarker(L"AcDbEntity");
    f.wrName(8, L"A");
    for (const auto& chunk : c.chunks)
    {
      f.wrBinaryChunk(310, chunk.data(), static_cast<KaUInt32>(chunk.size()));
    }
    KaDbEntityPtr p = residentEntity();
    p->dxfInFields(&f);
    KaUInt32 length = 0;
    const KaUInt8* pData = impl(p.get())->getGrData(length);
    EXPECT_EQ(std::vector<KaUInt8>(pData, pData + length), c.stored);
    EXPECT_EQ(impl(p.get())->dxfReadState().pObject, nullptr);
  }
  KaDbEntityPtr p = residentEntity();
  EXPECT_TRUE(p->colorId().isNull());
  impl(p.get())->setColorId(m_pLayer->objectId()); // any id: the record keeps what it is given
  EXPECT_EQ(p->colorId(), m_pLayer->objectId());
  p->setColorIndex(3);
  EXPECT_TRUE(p->colorId().isNull());
}

// The graphics an entity came with end its common part: their size (92 up to 2007, 160 from 2010) and the 310
// chunks after every other group; a bag of groups and the versions before 2000 carry none.
TEST_F(KaEntityTest, DxfGraphicsEndTheCommonPart)
{
  struct Case
  {
    KaDb::DwgVersion version;
    KaDb::FilerType type;
    int sizeCode; // 0: no graphics written
  };
  const Case cases[] = {
      {KaDb::kDHL_R14, KaDb::kFileFiler, 0},   {KaDb::kDHL_2000, KaDb::kFileFiler, 92},
      {KaDb::kDHL_2007, KaDb::kFileFiler, 92}, {KaDb::kDHL_2010, KaDb::kFileFiler, 160},
      {KaDb::kDHL_2018, KaDb::kFileFiler, 160}, {KaDb::kDHL_2018, KaDb::kBagFiler, 0},
  };
  KaDbEntityPtr p = residentEntity();
  setEverything(p.get(), m_pLayer->objectId());
  std::vector<KaUInt8> graphics(300);
  for (size_t i = 0; i < graphics.size(); ++i)
    graphics[i] = static_cast<KaUInt8>(i);
  std::copy(graphics.begin(), graphics.end(), impl(p.get())->getGrDataBuffer(static_cast<KaUInt32>(graphics.size())));
  for (const Case& c : cases)
  {
    SCOPED_TRACE(::testing::Message() << c.version << " filer " << c.type);
    KaMemoryDxfFiler f;
    f.setVersion(c.version);
    f.setFilerType(c.type);
    p->dxfOutFields(&f);
    const auto size = std::find_if(f.groups.begin(), f.groups.end(),
                                   [](const auto& g) { return g.code == 92 || g.code == 160; });
    if (c.sizeCode == 0)
    {
      EXPECT_EQ(size, f.groups.end());
      EXPECT_EQ(codesOf(f).count(310), 0u);
      continue;
    }
    ASSERT_NE(size, f.groups.end());
    EXPECT_EQ(size->code, c.sizeCode);
    EXPECT_EQ(size->integer, static_cast<KaInt64>(graphics.size()));
    std::vector<KaUInt8> written;
    for (auto at = size + 1; at != f.groups.end(); ++at)
    {
      ASSERT_EQ(at->code, 310);
      written.insert(written.end(), at->bytes.getPtr(), at->bytes.getPtr() + at->bytes.size());
    }
    EXPECT_EQ(written, graphics);
  }
}

// A bag of groups names the entity's layout after 67; other filers say only whether it lies in paper space.
TEST_F(KaEntityTest, DxfBagNamesTheLayout)
{
  KaDbDatabasePtr pDb = m_host.createDatabase(true, KaDb::kEnglish);
  const auto entityIn = [&](const KaDbObjectId& blockId) {
    KaDbEntityPtr p = newEntity();
    if (blockId.isNull())
      pDb->addKaDbObject(p.get());
    else
      KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
    return p;
  };
  const struct
  {
    const char* where;
    KaDbObjectId block;
    KaDb::FilerType type;
    KaInt64 space;       // -1: no 67
    const wchar_t* name; // null: no 410
  } cases[] = {
      {"model, bag", pDb->getModelSpaceId(), KaDb::kBagFiler, 0, L"Model"},
      {"paper, bag", pDb->getPaperSpaceId(), KaDb::kBagFiler, 1, L"Layout1"},
      {"no block, bag", KaDbObjectId(), KaDb::kBagFiler, 0, nullptr},
      {"model, file", pDb->getModelSpaceId(), KaDb::kFileFiler, -1, nullptr},
      {"paper, file", pDb->getPaperSpaceId(), KaDb::kFileFiler, 1, nullptr},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.where);
    KaDbEntityPtr p = entityIn(c.block);
    KaMemoryDxfFiler f;
    f.setVersion(KaDb::kDHL_2018);
    f.setFilerType(c.type);
    p->dxfOutFields(&f);
    const auto space = std::find_if(f.groups.begin(), f.groups.end(), [](const auto& g) { return g.code == 67; });
    ASSERT_EQ(space == f.groups.end(), c.space < 0);
    if (c.space >= 0)
      EXPECT_EQ(space->integer, c.space);
    const auto name = std::find_if(f.groups.begin(), f.groups.end(), [](const auto& g) { return g.code == 410; });
    ASSERT_EQ(name == f.groups.end(), c.name == nullptr);
    if (c.name)
    {
      EXPECT_EQ(name->text, KaString(c.name));
      EXPECT_EQ(name, space + 1);
    }
  }
}
