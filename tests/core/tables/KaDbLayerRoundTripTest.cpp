/*
 * Follows a layer through a save to an older version and the load that comes after. What the old
 * version cannot hold is renamed, dropped or put into an xrecord in the layer's extension
 * dictionary before saving, and the load takes it back and removes the xrecord. Between the two
 * steps the tests set the layer by hand to what the old file would have kept, since no file is
 * written. The entries are made only for DWG and only when the host asks for round trip data.
 */
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHeaderVariables.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbStub.h"
#include "KaDbXrecord.h"
#include "KaLayerFixture.h"
#include "KaXRefLayerPropertyOverride.h"

namespace
{
class LayerRoundTrip : public KaLayerTest
{
protected:
  void save(KaDbLayerTableRecord* p, KaDb::SaveType type, KaDb::DwgVersion version)
  {
    // The flag stays on the object's id after the save. It is cleared so that one test can save
    // the same layer several times, each time as if it were the first.
    KaDbObjectImpl::getImpl(p)->decomposeForSave(p, type, version);
    static_cast<KaDbStub*>(p->objectId())->setFlags(kStubOwnershipChecked, false);
  }
  void load(KaDbLayerTableRecord* p, KaDb::SaveType type, KaDb::DwgVersion version)
  {
    // Cleared before the call, not after, so the layer does not count as already composed and the
    // step really runs.
    static_cast<KaDbStub*>(p->objectId())->setFlags(kStubComposedForLoad, false);
    p->composeForLoad(type, version, nullptr);
  }
  KaResBufPtr roundTripData(KaDbLayerTableRecord* p)
  {
    KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::open(p, KaString(L"ACAD_XREC_ROUNDTRIP"));
    return pRec.isNull() ? KaResBufPtr() : pRec->rbChain(m_pDb.get());
  }
  // Goes through the dictionary without opening the xrecord. A layer with no extension dictionary
  // has none.
  bool hasRoundTripXrecord(KaDbLayerTableRecord* p)
  {
    const KaDbObjectId dictId = p->extensionDictionary();
    if (dictId.isNull())
      return false;
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(dictId.safeOpenObject(KaDb::kForRead).get());
    return !pDict->getAt(KaString(L"ACAD_XREC_ROUNDTRIP")).isNull();
  }
};
} // namespace

TEST_F(LayerRoundTrip, HiddenLayersGetVisibleNamesUpTo2004)
{
  KaDbLayerTableRecordPtr pStar = KaDbLayerTableRecord::createObject();
  KaDbLayerTableRecordImpl::getImpl(pStar.get())->setKeyName(KaString(L"*")); // as a file may give it
  KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get())->add(pStar.get());
  KaDbLayerTableRecordPtr pHidden = addLayer(L"*A");
  KaDbLayerTableRecordPtr pTaken = addLayer(L"A1");
  KaDbLayerTableRecordPtr pLater = addLayer(L"*B");
  save(pStar.get(), KaDb::kDxf, KaDb::kDHL_2004);
  // Nothing is left of this name once the star is taken off, so the layer is erased instead of
  // renamed.
  EXPECT_TRUE(pStar->isErased());
  save(pHidden.get(), KaDb::kDxf, KaDb::kDHL_2004);
  EXPECT_EQ(pHidden->getName(), KaString(L"A2")); // A and A1 are taken
  // From 2007 on the hidden name is kept as it is.
  save(pLater.get(), KaDb::kDxf, KaDb::kDHL_2007);
  EXPECT_EQ(pLater->getName(), KaString(L"*B"));
}

// Names are compared whole: the lights and constraints layers get their hidden names back.
TEST_F(LayerRoundTrip, SpecialLayersRestoredOnLoad)
{
  KaDbLayerTableRecordPtr pLights = addLayer(L"*ZUZO_SYSTEM_LIGHTS");
  save(pLights.get(), KaDb::kDxf, KaDb::kDHL_2004);
  EXPECT_EQ(pLights->getName(), KaString(L"ZUZO_SYSTEM_LIGHTS"));
  EXPECT_TRUE(pLights->isFrozen());
  EXPECT_TRUE(pLights->isLocked());
  EXPECT_EQ(pLights->description(), KaString(L"Special layer for Autodesk lights, do not use"));
  load(pLights.get(), KaDb::kDxf, KaDb::kDHL_2004);
  EXPECT_EQ(pLights->getName(), KaString(L"*ZUZO_SYSTEM_LIGHTS"));
  EXPECT_FALSE(pLights->isFrozen());
  EXPECT_FALSE(pLights->isLocked());
  EXPECT_EQ(pLights->description(), KaString());

  KaDbLayerTableRecordPtr pDynamic = addLayer(L"*LayerNameForDynamicConstraint");
  // The load also turns this name into the hidden constraints name, though no save came before it.
  load(pDynamic.get(), KaDb::kDxf, KaDb::kDHL_2004);
  EXPECT_EQ(pDynamic->getName(), KaString(L"*ZUZO_CONSTRAINTS"));
  // Its plain twin cannot take the hidden name, which is taken: both keep theirs.
  KaDbLayerTableRecordPtr pPlain = addLayer(L"ZUZO_CONSTRAINTS");
  load(pPlain.get(), KaDb::kDxf, KaDb::kDHL_2004);
  EXPECT_EQ(pPlain->getName(), KaString(L"ZUZO_CONSTRAINTS"));
  EXPECT_EQ(pDynamic->getName(), KaString(L"*ZUZO_CONSTRAINTS"));
  // A name that only begins like a special one stays.
  KaDbLayerTableRecordPtr pLike = addLayer(L"ZUZO_SYSTEM_LIGHTS_2");
  load(pLike.get(), KaDb::kDxf, KaDb::kDHL_2004);
  EXPECT_EQ(pLike->getName(), KaString(L"ZUZO_SYSTEM_LIGHTS_2"));
}

TEST_F(LayerRoundTrip, PlotValuesThroughR14)
{
  m_host.roundTrip = true;
  m_pLayer->setLineWeight(KaDb::LineWeight(25));
  m_pLayer->setIsPlottable(false);
  // With PSTYLEMODE off the drawing uses named plot styles, which a plot style name needs.
  KaDbDatabaseFiling(m_pDb.get()).header().setPSTYLEMODE(false);
  // No such style exists, so the call reports an error, but the name stays with the layer. It is
  // what goes into the PLOTSTYLENAMESTR entry and comes back after the load.
  ASSERT_EQ(m_pLayer->setPlotStyleName(KaString(L"Heavy")), eKeyNotFound);
  save(m_pLayer.get(), KaDb::kDwg, KaDb::kDHL_R14);
  KaResBufPtr pData = roundTripData(m_pLayer.get());
  std::vector<KaString> keys;
  for (KaResBuf* p = pData.get(); p; p = p->next().get())
    if (p->restype() == 102)
      keys.push_back(p->getString());
  EXPECT_EQ(keys, (std::vector<KaString>{L"LINEWEIGHT", L"PLOTSTYLENAMESTR", L"PLOTBIT"}));

  // What an R14 load leaves: no lineweight, plottable, the default plot style.
  KaDbLayerTableRecordImpl* pImpl = KaDbLayerTableRecordImpl::getImpl(m_pLayer.get());
  pImpl->m_lineWeightIndex = KaDbLayerTableRecordImpl::kDefaultLineWeightIndex;
  pImpl->setPlottable(true);
  pImpl->setPlotStyleId(KaDbObjectId());
  load(m_pLayer.get(), KaDb::kDwg, KaDb::kDHL_R14);
  EXPECT_EQ(m_pLayer->lineWeight(), KaDb::LineWeight(25));
  EXPECT_FALSE(m_pLayer->isPlottable());
  EXPECT_EQ(m_pLayer->plotStyleName(), KaString(L"Heavy"));
  EXPECT_FALSE(hasRoundTripXrecord(m_pLayer.get()));
  // The xrecord was all the dictionary held, so the emptied dictionary goes with it.
  EXPECT_TRUE(m_pLayer->extensionDictionary().isNull());
}

TEST_F(LayerRoundTrip, TrueColourThrough2000UnlessTheIndexChanged)
{
  m_host.roundTrip = true;
  KaCmColor named;
  named.setRGB(10, 20, 200);
  named.setNames(L"Sky", L"Book");
  // In the first pass the index is the one nearest to the true colour, so the stored colour is
  // still good and returns with its names. In the second the index is 1, as if the layer had been
  // recoloured in the older version, and that newer choice wins.
  for (bool indexChanged : {false, true})
  {
    m_pLayer->setColor(named);
    save(m_pLayer.get(), KaDb::kDwg, KaDb::kDHL_2000);
    // What 2000 keeps of it: the nearest index.
    KaCmColor old;
    old.setColorIndex(indexChanged ? 1 : KaCmEntityColor::lookUpACI(10, 20, 200));
    KaDbLayerTableRecordImpl::getImpl(m_pLayer.get())->m_color = old;
    load(m_pLayer.get(), KaDb::kDwg, KaDb::kDHL_2000);
    if (indexChanged)
      EXPECT_EQ(m_pLayer->colorIndex(), 1);
    else
      EXPECT_EQ(m_pLayer->color().color(), named.color());
    EXPECT_EQ(m_pLayer->color().colorName(), indexChanged ? KaString() : KaString(L"Sky"));
    // The xrecord is used up in both passes, even when its colour is not taken.
    EXPECT_FALSE(hasRoundTripXrecord(m_pLayer.get()));
  }
}

TEST_F(LayerRoundTrip, NoEntriesWithoutSaveRoundTripOrToDxf)
{
  m_pLayer->setLineWeight(KaDb::LineWeight(25));
  m_host.roundTrip = false;
  save(m_pLayer.get(), KaDb::kDwg, KaDb::kDHL_R14);
  EXPECT_FALSE(hasRoundTripXrecord(m_pLayer.get()));
  m_host.roundTrip = true;
  // Round trip is on this time, so it is the DXF form alone that keeps the entries out.
  save(m_pLayer.get(), KaDb::kDxf, KaDb::kDHL_R14);
  EXPECT_FALSE(hasRoundTripXrecord(m_pLayer.get()));
}

TEST_F(LayerRoundTrip, BrokenEntryDropsItAndWhatFollows)
{
  KaSmartPtr<KaDbXrecord> pRec = m_pLayer->createXrecord(KaString(L"ACAD_XREC_ROUNDTRIP"));
  KaResBufPtr pChain = KaResBuf::newRb(102, KaString(L"OTHER"));
  KaResBuf* pTail = pChain.get();
  // The chain has a sound entry, OTHER with one value, then LINEWEIGHT with a string where an Int8
  // belongs, then one more item.
  for (KaResBufPtr p : {KaResBuf::newRb(1, KaString(L"kept")), KaResBuf::newRb(102, KaString(L"LINEWEIGHT")),
                        KaResBuf::newRb(1, KaString(L"no Int8")), KaResBuf::newRb(1, KaString(L"after"))})
  {
    pTail->setNext(p.get());
    pTail = p.get();
  }
  pRec->setFromRbChain(pChain.get());
  pRec.release();
  load(m_pLayer.get(), KaDb::kDwg, KaDb::kDHL_R14);
  KaResBufPtr pData = roundTripData(m_pLayer.get());
  ASSERT_FALSE(pData.isNull());
  EXPECT_EQ(pData->getString(), KaString(L"OTHER"));
  ASSERT_FALSE(pData->next().isNull());
  // Two of the five items remain, OTHER and its value. The broken entry is dropped with all that
  // follows, and the lineweight stays at its default.
  EXPECT_TRUE(pData->next()->next().isNull());
  EXPECT_EQ(m_pLayer->lineWeight(), KaDb::kLnWtByLwDefault);
}

TEST_F(LayerRoundTrip, CadStandardsDataLeftOutOfOldDxf)
{
  // The application is registered first, as extended data must belong to a registered name.
  kadbRegisterApplication(m_pDb.get(), KaString(L"ACAD_EXEMPT_FROM_CAD_STANDARDS"));
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"ACAD_EXEMPT_FROM_CAD_STANDARDS"));
  pChain->setNext(KaResBuf::newRb(1070, KaInt16(1)).get());
  m_pLayer->setXData(pChain.get());
  // DWG comes first because the DXF save takes the data off the layer for good.
  save(m_pLayer.get(), KaDb::kDwg, KaDb::kDHL_R14);
  EXPECT_FALSE(m_pLayer->xData(L"ACAD_EXEMPT_FROM_CAD_STANDARDS").isNull());
  save(m_pLayer.get(), KaDb::kDxf, KaDb::kDHL_R14);
  EXPECT_TRUE(m_pLayer->xData(L"ACAD_EXEMPT_FROM_CAD_STANDARDS").isNull());
}
