/*
 * Files a layer record through in-memory DXF and DWG filers and checks which groups a drawing
 * version carries and which values change on the way. For DXF, written() files the fixture's layer
 * at one version, ownCodes() and find() pick out groups, and read() loads a filer into a new
 * record; some tests fill the filer by hand instead. A filer gets its version before anything is
 * filed, and a DWG filer is rewound between writing and reading.
 */
#include "KaDbLayerTableRecordImpl.h"
#include "KaLayerFixture.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <vector>

namespace
{
class LayerFiling : public KaLayerTest
{
protected:
  // The group codes the layer writes after its name and flags.
  std::vector<int> ownCodes(const KaMemoryDxfFiler& dxf)
  {
    std::vector<int> codes;
    bool after = false;
    for (const auto& g : dxf.groups)
    {
      // Testing before the flag is updated leaves the first group 70 out, so collecting starts
      // with the group behind it.
      if (after)
        codes.push_back(g.code);
      after = after || g.code == 70;
    }
    return codes;
  }
  // Gives the first group with that code, or null. The pointer leads into the filer's own list, so
  // the filer has to outlive it.
  const KaMemoryDxfFiler::Group* find(const KaMemoryDxfFiler& dxf, int code)
  {
    for (const auto& g : dxf.groups)
      if (g.code == code)
        return &g;
    return nullptr;
  }
  KaMemoryDxfFiler written(KaDb::DwgVersion version)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    dxf.setDatabase(m_pDb.get());
    m_pLayer->dxfOutFields(&dxf);
    return dxf;
  }
  KaDbLayerTableRecordPtr read(KaMemoryDxfFiler& dxf)
  {
    KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
    dxf.setDatabase(m_pDb.get());
    EXPECT_EQ(p->dxfInFields(&dxf), eOk);
    return p;
  }
};
} // namespace

TEST_F(LayerFiling, GroupsByVersion)
{
  m_pLayer->setIsPlottable(false);
  KaCmColor blue;
  blue.setRGB(0, 0, 200);
  m_pLayer->setColor(blue);
  struct Case
  {
    KaDb::DwgVersion version;
    std::vector<int> codes;
  } cases[] = {
      {KaDb::kDHL_R12, {62, 6}},
      {KaDb::kDHL_R14, {62, 6}},
      {KaDb::kDHL_2000, {62, 6, 290, 370, 390}},
      {KaDb::kDHL_2004, {62, 420, 6, 290, 370, 390}},
      {KaDb::kDHL_2007, {62, 420, 6, 290, 370, 390, 347}},
      {KaDb::kDHL_2010, {62, 420, 6, 290, 370, 390, 347}},
      {KaDb::kDHL_2013, {62, 420, 6, 290, 370, 390, 347, 348}},
  };
  // Order counts as well as content: 420 comes between 62 and 6 from 2004 on, 347 joins at the end
  // from 2007 and 348 from 2013.
  for (const Case& c : cases)
    EXPECT_EQ(ownCodes(written(c.version)), c.codes) << c.version;
}

TEST_F(LayerFiling, OffLayerIsANegativeColour)
{
  m_pLayer->setColorIndex(5);
  m_pLayer->setIsOff(true);
  KaMemoryDxfFiler dxf = written(KaDb::kDHL_2018);
  ASSERT_NE(find(dxf, 62), nullptr);
  // The off state travels as the sign of the colour: 5 is filed as -5, and reading gives back an
  // off layer with index 5.
  EXPECT_EQ(find(dxf, 62)->integer, -5);
  KaDbLayerTableRecordPtr p = read(dxf);
  EXPECT_TRUE(p->isOff());
  EXPECT_EQ(p->colorIndex(), 5);
  EXPECT_EQ(p->getName(), KaString(L"A"));
}

TEST_F(LayerFiling, ColourIndexZeroReadsAsSevenWithAWarning)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbSymbolTableRecord"));
  dxf.wrSubclassMarker(KaString(L"AcDbLayerTableRecord"));
  dxf.wrName(2, KaString(L"B"));
  // Filed as 21, that is 16 + 4 + 1.
  dxf.wrInt16(70, 5 | 0x10);
  dxf.wrInt16(62, 0);
  // Emptied so that the count below sees only what reading reports.
  m_host.texts.clear();
  KaDbLayerTableRecordPtr p = read(dxf);
  EXPECT_FALSE(p->isOff());
  EXPECT_EQ(p->colorIndex(), 7);
  ASSERT_EQ(m_host.texts.size(), 1u);
  EXPECT_EQ(m_host.texts[0], KaString(L"LAYER without handle: Color index 0 read as 7"));
  // 70 = 5: frozen and locked, every other bit cleared.
  EXPECT_TRUE(p->isFrozen());
  EXPECT_TRUE(p->isLocked());
  EXPECT_FALSE(p->VPDFLT());
}

TEST_F(LayerFiling, TrueColourFrom2004WithItsBookName)
{
  KaCmColor named;
  named.setRGB(10, 20, 30);
  named.setNames(L"Sky", L"Book");
  m_pLayer->setColor(named);
  EXPECT_EQ(find(written(KaDb::kDHL_2000), 420), nullptr);
  KaMemoryDxfFiler dxf = written(KaDb::kDHL_2004);
  ASSERT_NE(find(dxf, 420), nullptr);
  ASSERT_NE(find(dxf, 430), nullptr);
  EXPECT_EQ(find(dxf, 430)->text, named.getDictionaryKey());
  KaDbLayerTableRecordPtr p = read(dxf);
  EXPECT_EQ(p->color(), named);
}

TEST_F(LayerFiling, DefpointsIsWrittenNotPlottable)
{
  KaDbLayerTableRecordPtr p = addLayer(L"DEFPOINTS");
  // Goes through the impl, since a layer of this name still reads as not plottable after
  // setIsPlottable(true).
  KaDbLayerTableRecordImpl::getImpl(p.get())->setPlottable(true);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  ASSERT_NE(find(dxf, 290), nullptr);
  EXPECT_EQ(find(dxf, 290)->integer, 0);
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  p->dwgOutFields(&dwg);
  KaDbLayerTableRecordPtr q = KaDbLayerTableRecord::createObject();
  dwg.rewind();
  EXPECT_EQ(q->dwgInFields(&dwg), eOk);
  EXPECT_FALSE(KaDbLayerTableRecordImpl::getImpl(q.get())->m_plottable);
}

TEST_F(LayerFiling, DwgOfR14HoldsFourFlagsAndNoLineWeight)
{
  // Line weight 25 and the plottable state do not survive the R14 form and come back as defaults;
  // frozen and VPDFLT do survive.
  m_pLayer->setLineWeight(KaDb::LineWeight(25));
  m_pLayer->setIsFrozen(true);
  m_pLayer->setVPDFLT(true);
  m_pLayer->setIsPlottable(false);
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_R14);
  m_pLayer->dwgOutFields(&dwg);
  KaDbLayerTableRecordPtr q = KaDbLayerTableRecord::createObject();
  dwg.rewind();
  EXPECT_EQ(q->dwgInFields(&dwg), eOk);
  EXPECT_TRUE(q->isFrozen());
  EXPECT_TRUE(q->VPDFLT());
  EXPECT_TRUE(q->isPlottable());
  EXPECT_EQ(q->lineWeight(), KaDb::kLnWtByLwDefault);
}

TEST_F(LayerFiling, R12Form)
{
  m_pLayer->setColorIndex(3);
  m_pLayer->setIsOff(true);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_R12);
  dxf.setDatabase(m_pDb.get());
  m_pLayer->dxfOutFields_R12(&dxf);
  std::vector<int> codes;
  for (const auto& g : dxf.groups)
    codes.push_back(g.code);
  // The whole R12 record is these four groups, with no subclass markers and with the linetype
  // given by name.
  EXPECT_EQ(codes, (std::vector<int>{2, 70, 62, 6}));
  EXPECT_EQ(find(dxf, 62)->integer, -3);
  EXPECT_EQ(find(dxf, 6)->text, KaString(L"Continuous"));
  KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
  EXPECT_EQ(p->dxfInFields_R12(&dxf), eOk);
  EXPECT_EQ(p->getName(), KaString(L"A"));
  EXPECT_TRUE(p->isOff());
  EXPECT_EQ(p->colorIndex(), 3);
  EXPECT_EQ(p->linetypeObjectId(), kadbStandardIdOrNull(m_pDb.get(), &KaDbDatabase::getLinetypeContinuousId));
}
