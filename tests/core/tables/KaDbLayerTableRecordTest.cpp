/*
 * Checks the rules a layer record keeps when it is changed through its public interface: values it
 * refuses, values it derives, and what it stores in extended data. Tests mostly work on m_pLayer,
 * the layer A of the fixture's drawing, and use a loose record from createObject() where the lack
 * of a database changes the answer. Some setters throw their error and others return it, so
 * codeOf() is used for the first kind and a plain comparison for the second. The last tests find
 * or create the standard layers and walk the layer table.
 */
#include "KaDbBaseDatabasePE.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHeaderVariables.h"
#include "KaDbLayerTableRecordImpl.h"
#include "KaDbSymbolTableIteratorWrapper.h"
#include "KaLayerFixture.h"
#include "KaXRefLayerPropertyOverride.h"

namespace
{
// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class LayerRecord : public KaLayerTest
{
};

} // namespace

TEST_F(LayerRecord, NewLayer)
{
  KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
  EXPECT_FALSE(p->isOff());
  EXPECT_FALSE(p->isFrozen());
  EXPECT_FALSE(p->isLocked());
  EXPECT_TRUE(p->isPlottable());
  EXPECT_TRUE(p->isInUse());
  // The default colour is the foreground method, not an explicit index, although colorIndex()
  // answers 7 for it.
  EXPECT_EQ(p->color().colorMethod(), KaCmEntityColor::kForeground);
  EXPECT_EQ(p->colorIndex(), 7);
  EXPECT_EQ(p->lineWeight(), KaDb::kLnWtByLwDefault);
  EXPECT_TRUE(p->transparency().isByLayer());
  EXPECT_TRUE(p->linetypeObjectId().isNull());
  EXPECT_TRUE(p->plotStyleNameId().isNull());
  // In a drawing the unset ids read as its defaults.
  EXPECT_EQ(m_pLayer->linetypeObjectId(), kadbStandardIdOrNull(m_pDb.get(), &KaDbDatabase::getLinetypeContinuousId));
  EXPECT_EQ(m_pLayer->materialId(), kadbStandardIdOrNull(m_pDb.get(), &KaDbDatabase::globalMaterialId));
}

TEST_F(LayerRecord, ColourRules)
{
  struct Case
  {
    KaCmEntityColor::ColorMethod method;
    KaUInt16 index;
    KaResult result;
  } cases[] = {
      {KaCmEntityColor::kByLayer, 0, eInvalidInput},    {KaCmEntityColor::kByBlock, 0, eInvalidInput},
      {KaCmEntityColor::kByPen, 0, eInvalidInput},      {KaCmEntityColor::kLayerFrozen, 0, eInvalidInput},
      {KaCmEntityColor::kForeground, 0, eOk},           {KaCmEntityColor::kLayerOff, 0, eOk},
      {KaCmEntityColor::kNone, 0, eOk},                 {KaCmEntityColor::kByColor, 0, eOk},
      {KaCmEntityColor::kByACI, 255, eOk},              {KaCmEntityColor::kByACI, 1, eOk},
  };
  for (const Case& c : cases)
  {
    KaCmColor color(c.method);
    // A 0 in the table means that no index is set and the colour keeps just its method.
    if (c.index)
      color.setColorIndex(c.index);
    EXPECT_EQ(codeOf([&] { m_pLayer->setColor(color); }), c.result) << int(c.method) << " " << c.index;
  }
  // The two values next to the accepted range of 1 to 255. In the colour index scheme they mean
  // ByBlock and ByLayer, which a layer refuses as methods too.
  for (KaUInt16 index : {0, 256})
  {
    EXPECT_EQ(codeOf([&] { m_pLayer->setColorIndex(index); }), eInvalidInput) << index;
  }
  m_pLayer->setColorIndex(255);
  EXPECT_EQ(m_pLayer->colorIndex(), 255);
}

TEST_F(LayerRecord, DefpointsNeverPlots)
{
  for (const wchar_t* name : {L"Defpoints", L"DEFPOINTS", L"defPoints"})
  {
    KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::createObject();
    p->setName(KaString(name));
    p->setIsPlottable(true);
    // The name is compared without regard to case and outweighs the request to plot, even for a
    // record in no drawing.
    EXPECT_FALSE(p->isPlottable()) << name;
  }
}

TEST_F(LayerRecord, LayerZeroKeepsItsName)
{
  KaDbLayerTableRecordPtr pZero =
      KaDbLayerTableRecord::cast(m_pDb->getLayerZeroId().safeOpenObject(KaDb::kForWrite).get());
  // Setting the name it already has passes; only a different name is refused.
  EXPECT_NO_THROW(pZero->setName(KaString(L"0")));
  EXPECT_EQ(codeOf([&] { pZero->setName(KaString(L"Z")); }), eInvalidInput);
  EXPECT_EQ(pZero->getName(), KaString(L"0"));
  KaDbLayerTableRecordPtr pLoose = KaDbLayerTableRecord::createObject();
  pLoose->setName(KaString(L"0"));
  // The rule protects the drawing's own layer zero, not the name: a loose record called 0 may be
  // renamed.
  EXPECT_NO_THROW(pLoose->setName(KaString(L"Z")));
}

TEST_F(LayerRecord, LayerZeroAndTheCurrentLayerAreNotErased)
{
  KaDbLayerTableRecordPtr pZero =
      KaDbLayerTableRecord::cast(m_pDb->getLayerZeroId().safeOpenObject(KaDb::kForWrite).get());
  // Here erase() returns the refusal instead of throwing it, and the layer stays as it was.
  EXPECT_EQ(pZero->erase(), KaResult(116));
  EXPECT_FALSE(pZero->isErased());
  KaDbDatabaseFiling(m_pDb.get()).header().setCLAYER(m_pLayer->objectId());
  EXPECT_EQ(m_pLayer->erase(), KaResult(116));
  // Layer A can be erased only after another layer has become current.
  KaDbDatabaseFiling(m_pDb.get()).header().setCLAYER(m_pDb->getLayerZeroId());
  EXPECT_EQ(m_pLayer->erase(), eOk);
  // Passing false takes the erasure back.
  EXPECT_EQ(m_pLayer->erase(false), eOk);
}

TEST_F(LayerRecord, DescriptionInExtendedData)
{
  EXPECT_EQ(m_pLayer->description(), KaString());
  // The application name is registered before extended data is attached under it.
  kadbRegisterApplication(m_pDb.get(), KaString(L"AcAecLayerStandard"));
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"AcAecLayerStandard"));
  pChain->setNext(KaResBuf::newRb(1000, KaString(L"first")).get());
  m_pLayer->setXData(pChain.get());
  EXPECT_EQ(m_pLayer->description(), KaString()); // one string only
  // The description goes behind the string already there, which has to survive: the chain then
  // holds the application name, "first" and "Walls". With "first" alone, description() was empty.
  m_pLayer->setDescription(KaString(L"Walls"));
  EXPECT_EQ(m_pLayer->description(), KaString(L"Walls"));
  KaResBufPtr pData = m_pLayer->xData(L"AcAecLayerStandard");
  ASSERT_FALSE(pData->next().isNull());
  EXPECT_EQ(pData->next()->getString(), KaString(L"first"));
  // Extended data needs a registered application and so a drawing; a loose record throws.
  EXPECT_EQ(codeOf([] { KaDbLayerTableRecord::createObject()->setDescription(KaString(L"x")); }), eNoDatabase);
}

TEST_F(LayerRecord, TransparencyCachedUntilSet)
{
  // By this read at the latest the cache holds ByLayer, so the extended data attached below, which
  // bypasses setTransparency(), goes unnoticed.
  EXPECT_TRUE(m_pLayer->transparency().isByLayer());
  KaCmTransparency half;
  half.setAlpha(128);
  kadbRegisterApplication(m_pDb.get(), KaString(L"AcCmTransparency"));
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"AcCmTransparency"));
  pChain->setNext(KaResBuf::newRb(1071, static_cast<KaInt32>(half.serializeOut())).get());
  m_pLayer->setXData(pChain.get());
  EXPECT_TRUE(m_pLayer->transparency().isByLayer()); // the cache answers
  // The setter renews both places: the cached value and the 1071 item in the extended data.
  EXPECT_EQ(m_pLayer->setTransparency(half), eOk);
  EXPECT_EQ(m_pLayer->transparency(), half);
  EXPECT_EQ(m_pLayer->xData(L"AcCmTransparency")->next()->getInt32(), static_cast<KaInt32>(half.serializeOut()));
  // Unlike setDescription(), this returns the missing database as a result.
  EXPECT_EQ(KaDbLayerTableRecord::createObject()->setTransparency(half), eNoDatabase);
}

TEST_F(LayerRecord, HiddenAndReconciled)
{
  // Being hidden is kept in the name itself, as a leading star. Repeating the call must not add a
  // second star, nor may showing the layer twice cut into the name.
  m_pLayer->setIsHidden(true);
  EXPECT_EQ(m_pLayer->getName(), KaString(L"*A"));
  m_pLayer->setIsHidden(true);
  EXPECT_EQ(m_pLayer->getName(), KaString(L"*A"));
  EXPECT_TRUE(KaDbLayerTableRecord::isHidden(m_pLayer->objectId()));
  m_pLayer->setIsHidden(false);
  m_pLayer->setIsHidden(false);
  EXPECT_EQ(m_pLayer->getName(), KaString(L"A"));

  EXPECT_FALSE(m_pLayer->isReconciled());
  m_pLayer->setIsReconciled(true);
  EXPECT_TRUE(m_pLayer->isReconciled());
  m_pLayer->setIsReconciled(false);
  EXPECT_FALSE(m_pLayer->isReconciled());
}

TEST_F(LayerRecord, LineWeightIndex)
{
  m_pLayer->setLineWeight(KaDb::LineWeight(25));
  EXPECT_EQ(m_pLayer->lineWeight(), KaDb::LineWeight(25));
  // The weight is kept as an index into the standard values. 17 has no place among them, so the
  // index becomes -1, which reads back as ByLayer and not as the default of a new layer.
  m_pLayer->setLineWeight(static_cast<KaDb::LineWeight>(17)); // not a standard value
  EXPECT_EQ(KaDbLayerTableRecordImpl::getImpl(m_pLayer.get())->m_lineWeightIndex, -1);
  EXPECT_EQ(m_pLayer->lineWeight(), KaDb::kLnWtByLayer);
}

TEST_F(LayerRecord, XrefDependentLayerRecordsItsOverrides)
{
  // Set on the impl to make A pass for a layer that comes from an external reference.
  KaDbLayerTableRecordImpl::getImpl(m_pLayer.get())->setFlag(KaDbSymbolTableRecordImpl::kDependent, true);
  m_pLayer->setIsFrozen(true);
  KaResBufPtr pData = m_pLayer->xData(L"AcXRefLayerPropertyOverride");
  ASSERT_FALSE(pData.isNull());
  // The item is a bit mask of changed properties: freezing sets 2, and locking below adds 4,
  // giving 6.
  EXPECT_EQ(pData->next()->getInt32(), 2);
  m_pLayer->setIsLocked(true);
  EXPECT_EQ(m_pLayer->xData(L"AcXRefLayerPropertyOverride")->next()->getInt32(), 6);
  // Neither the description nor the material counts as an override, so the mask stays at 6.
  m_pLayer->setDescription(KaString(L"no override"));
  m_pLayer->setMaterialId(KaDbObjectId());
  EXPECT_EQ(m_pLayer->xData(L"AcXRefLayerPropertyOverride")->next()->getInt32(), 6);
}

TEST_F(LayerRecord, PlotStyleNames)
{
  KaDbDatabaseFiling(m_pDb.get()).header().setPSTYLEMODE(false); // named plot styles
  // The name is unknown, which the result reports, but the layer takes it all the same. The second
  // layer then finds the entry made here and gets eOk with the same id.
  EXPECT_EQ(m_pLayer->setPlotStyleName(KaString(L"Heavy")), eKeyNotFound);
  EXPECT_EQ(m_pLayer->plotStyleName(), KaString(L"Heavy"));
  KaDbLayerTableRecordPtr pOther = addLayer(L"B");
  EXPECT_EQ(pOther->setPlotStyleName(KaString(L"Heavy")), eOk);
  EXPECT_EQ(pOther->plotStyleNameId(), m_pLayer->plotStyleNameId());
  KaDbDatabaseFiling(m_pDb.get()).header().setPSTYLEMODE(true);
  // With colour-dependent plot styles a name cannot be set; it follows from the colour, so index 3
  // reads as Color_3.
  EXPECT_EQ(pOther->setPlotStyleName(KaString(L"Light")), KaResult(288));
  pOther->setColorIndex(3);
  EXPECT_EQ(pOther->plotStyleName(), KaString(L"Color_3"));
}

TEST_F(LayerRecord, StandardLayersByName)
{
  EXPECT_EQ(m_pDb->getLayerZeroId(), KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get())
                                         ->getAt(KaString(L"0")));
  // With false the call only looks the layer up, and a missing one gives a null id.
  EXPECT_TRUE(m_pDb->getLayerDefpointsId(false).isNull());
  KaDbLayerTableRecordPtr pDefpoints = addLayer(L"DEFPOINTS");
  EXPECT_EQ(m_pDb->getLayerDefpointsId(false), pDefpoints->objectId());
  KaDbLayerTableRecordPtr pLights = addLayer(L"*ZUZO_SYSTEM_LIGHTS");
  EXPECT_EQ(m_pDb->getLayerZuzoId(0, false), pLights->objectId());
  EXPECT_TRUE(m_pDb->getLayerZuzoId(1, false).isNull());
}

// Made on request once, at their defaults and outside the undo; later calls find the same record.
TEST_F(LayerRecord, StandardLayersMadeOnRequest)
{
  const KaDbObjectId defpoints = m_pDb->getLayerDefpointsId(true);
  ASSERT_FALSE(defpoints.isNull());
  EXPECT_EQ(m_pDb->getLayerDefpointsId(true), defpoints);
  EXPECT_EQ(m_pDb->getLayerDefpointsId(false), defpoints);
  KaDbLayerTableRecordPtr pMade = KaDbLayerTableRecord::cast(defpoints.safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pMade.isNull());
  EXPECT_EQ(pMade->getName(), KaString(L"Defpoints"));
  EXPECT_EQ(pMade->colorIndex(), 7);
  EXPECT_FALSE(pMade->isOff());
  const KaDbObjectId constraints = m_pDb->getLayerZuzoId(1, true);
  ASSERT_FALSE(constraints.isNull());
  EXPECT_EQ(m_pDb->getLayerZuzoId(1, false), constraints);
  // Making the layer for number 1 did not make the one for number 0.
  EXPECT_TRUE(m_pDb->getLayerZuzoId(0, false).isNull());
}

TEST_F(LayerRecord, LayersAsARunTimeIterator)
{
  KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead).get());
  std::vector<KaString> names;
  for (KaRxIteratorPtr it = KaDbSymbolTableIteratorWrapper::createObject(pTable->newIterator(true, true)); !it->done();
       it->next())
    names.push_back(KaDbLayerTableRecord::cast(it->object().get())->getName());
  EXPECT_EQ(names, (std::vector<KaString>{L"0", L"A"}));
  // The same through the database's viewing extension.
  KaSmartPtr<KaDbBaseDatabasePE> pPE(m_pDb.get());
  ASSERT_FALSE(pPE.isNull());
  int count = 0;
  for (KaRxIteratorPtr it = pPE->layers(m_pDb); !it->done(); it->next())
    ++count;
  EXPECT_EQ(count, 2);
}
