/*
 * Checks how questions about overrides on a layer of an external reference are answered as its
 * colour, its recorded mask and its link to the source layer change. The fixture builds a host
 * drawing and a referenced one, each with a layer for WALLS, and ties them by a block and a
 * redirected stub. The tests then change the dependent layer and ask again. Whether a change is
 * recorded depends on a static switch, so each call that turns it off is followed by one that
 * turns it on.
 */
#include "KaCoreFixture.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecordImpl.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbStub.h"
#include "KaDbSymbolTable.h"
#include "KaDbXRefManExt.h"
#include "KaStaticRxObject.h"
#include "KaXRefLayerPropertyOverride.h"

// What a host changed on a layer of an external reference: recorded as a mask, or, before anything was
// recorded, read from the differences with the layer of the loaded referenced drawing.
namespace
{
using O = KaXRefLayerPropertyOverride;

class OverrideHost : public KaDbHostAppServices
{
public:
  KaHatchPatternManager* patternManager() override { return nullptr; }
  KaDbKey* key() override { return nullptr; }
};

class XrefLayerOverrides : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = newDrawing();
    m_pXref = newDrawing();
    m_source = layer(m_pXref.get(), L"WALLS", 1);
    KaDbBlockTableRecordPtr pBlock =
        KaDbXRefManExt::addNewXRefDefBlock(m_pDb.get(), KaString(L"x.dwg"), KaString(L"X"), false);
    KaDbBlockTableRecordImpl::setXRefDatabase(pBlock.get(), m_pXref.get());
    // Made as a load makes it: nothing recorded.
    O::disableXRefLayerPropertyOverrideRecording();
    KaSmartPtr<KaDbLayerTableRecord> pLayer = KaDbXRefManExt::addNewXRefDependentLayer(pBlock.get(), KaString(L"WALLS"));
    // The same colour as the source layer, 1, so that the pair starts without a difference.
    pLayer->setColorIndex(1);
    m_dependent = pLayer->objectId();
    O::enableXRefLayerPropertyOverrideRecording();
    // The drawing's layer forwards to the host's, as a load links them.
    auto* pStub = static_cast<KaDbStub*>(m_source);
    // The link runs from source to dependent: the source's stub carries the address of the
    // dependent's stub, and the flag makes it count. Clearing the flag alone is enough to break
    // the link.
    pStub->setData(kStubAuxRedirection, reinterpret_cast<std::uintptr_t>(static_cast<KaDbStub*>(m_dependent)));
    pStub->setFlags(kStubRedirected, true);
  }
  void TearDown() override
  {
    // Turned on again even if a step threw between its two switch calls, or later code would find
    // recording off.
    O::enableXRefLayerPropertyOverrideRecording();
    // The drawings go before the base fixture is torn down; m_host is declared ahead of them and
    // so outlives them as well.
    m_pDb.release();
    m_pXref.release();
    KaCoreTest::TearDown();
  }
  KaDbDatabasePtr newDrawing()
  {
    KaDbDatabasePtr pDb = m_host.createDatabase(false);
    kadbCreateStandardTables(pDb.get());
    return pDb;
  }
  static KaDbObjectId layer(KaDbDatabase* pDb, const wchar_t* name, KaUInt16 color)
  {
    KaSmartPtr<KaDbSymbolTable> pTable = KaDbSymbolTable::cast(pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaSmartPtr<KaDbLayerTableRecord> pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    pLayer->setColorIndex(color);
    return pTable->add(pLayer.get());
  }
  void setColor(KaUInt16 color)
  {
    // With recording on, this puts kColor in the layer's mask; with it off, only the colour
    // changes.
    KaSmartPtr<KaDbLayerTableRecord> p = KaDbLayerTableRecord::cast(m_dependent.safeOpenObject(KaDb::kForWrite).get());
    p->setColorIndex(color);
  }

  KaStaticRxObject<OverrideHost> m_host;
  KaDbDatabasePtr m_pDb, m_pXref;
  KaDbObjectId m_source, m_dependent;
};

TEST_F(XrefLayerOverrides, WithoutARecordTheSourceLayerDecidesAndARecordWinsOverIt)
{
  struct Step
  {
    const char* what;
    std::function<void()> act;
    bool color;
    bool lineType;
    bool any;
  };
  // The steps build on each other, so their order matters. The source stays at colour 1: 3 counts
  // as a difference though unrecorded, 4 is recorded, and from then on the layer still differs
  // while the mask alone decides.
  const Step steps[] = {
      {"as loaded", [] {}, false, false, false},
      {"differs, nothing recorded", [&] { O::disableXRefLayerPropertyOverrideRecording(); setColor(3); O::enableXRefLayerPropertyOverrideRecording(); }, true, false, true},
      {"recorded", [&] { setColor(4); }, true, false, true},
      {"bit removed: the mask of 0 wins over the difference", [&] { O::removeXRefLayerOverride(m_dependent, O::kColor); }, false, false, false},
      {"recorded by id", [&] { O::addXRefLayerOverride(m_dependent, O::kLinetype); }, false, true, true},
      {"all removed", [&] { O::removeXRefLayerOverrides(m_pDb.get()); }, false, false, false},
  };
  for (const Step& s : steps)
  {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(O::hasXRefLayerOverride(m_dependent, O::kColor), s.color);
    EXPECT_EQ(O::hasXRefLayerOverride(m_dependent, O::kLinetype), s.lineType);
    EXPECT_FALSE(O::hasXRefLayerOverride(m_dependent, O::kOn));
    EXPECT_EQ(O::hasAnyXRefLayerOverrides(m_dependent), s.any);
    EXPECT_EQ(O::hasAnyXRefLayerOverrides(m_pDb.get()), s.any);
  }
  // A layer of the drawing that does not forward stands for none.
  O::removeXRefLayerOverrides(m_dependent);
  KaSmartPtr<KaDbLayerTableRecord> pDependent = KaDbLayerTableRecord::cast(m_dependent.safeOpenObject(KaDb::kForWrite).get());
  // Data holding only the application name carries no mask, so the comparison decides again: 4
  // against 1 is an override.
  pDependent->setXData(KaResBuf::newRb(1001, KaString(L"AcXRefLayerPropertyOverride")).get());
  pDependent.release();
  EXPECT_TRUE(O::hasXRefLayerOverride(m_dependent, O::kColor));
  static_cast<KaDbStub*>(m_source)->setFlags(kStubRedirected, false);
  EXPECT_FALSE(O::hasXRefLayerOverride(m_dependent, O::kColor));
  // A layer of the host's own records nothing.
  const KaDbObjectId own = layer(m_pDb.get(), L"OWN", 2);
  KaSmartPtr<KaDbLayerTableRecord> p = KaDbLayerTableRecord::cast(own.safeOpenObject(KaDb::kForWrite).get());
  // Recording is on here, so a dependent layer would have got a mask from this change.
  p->setColorIndex(5);
  EXPECT_TRUE(p->xData(L"AcXRefLayerPropertyOverride").isNull());
  EXPECT_FALSE(O::hasAnyXRefLayerOverrides(own));
}

TEST_F(XrefLayerOverrides, AReferenceAnswersForTheLayersOfItsLoadedDrawing)
{
  // X is the name SetUp gave the reference's block, whose loaded drawing is m_pXref.
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(
      KaSmartPtr<KaDbSymbolTable>(KaDbSymbolTable::cast(m_pDb->getBlockTableId().safeOpenObject().get()))
          ->getAt(KaString(L"X"))
          .safeOpenObject()
          .get());
  KaSmartPtr<KaDbBlockReference> pReference = KaDbBlockReference::createObject();
  pReference->setBlockTableRecord(pBlock->objectId());
  pBlock.release();
  EXPECT_FALSE(O::hasXRefLayerOverride(pReference.get()));
  // The reference is not touched between the two questions: its answer follows the layer.
  setColor(4);
  EXPECT_TRUE(O::hasXRefLayerOverride(pReference.get()));
  // A block without a loaded drawing answers false.
  KaDbBlockTableRecordPtr pPlain = KaDbBlockTableRecord::createObject();
  pPlain->setName(KaString(L"PLAIN"));
  KaSmartPtr<KaDbSymbolTable>(KaDbSymbolTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get()))
      ->add(pPlain.get());
  // The same reference now shows another block, so the layer recorded above no longer counts for
  // it.
  pReference->setBlockTableRecord(pPlain->objectId());
  EXPECT_FALSE(O::hasXRefLayerOverride(pReference.get()));
  static_cast<KaDbStub*>(m_source)->setFlags(kStubRedirected, false);
}
} // namespace
