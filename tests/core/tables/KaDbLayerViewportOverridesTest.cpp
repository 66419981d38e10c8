/*
 * Checks layer properties that are overridden for single viewports. A property's overrides are
 * kept in one xrecord in the layer's extension dictionary, as a run of sections: a 102 group that
 * opens, a 335 group with the viewport, the value, and a 102 group that closes. Setters given a
 * viewport id write a section, getters fall back to the layer's own value and report which one
 * they used through isOverride, and removal takes sections out again. items() turns the stored
 * chain into texts for comparison.
 */
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbHeaderVariables.h"
#include "KaDbLayerViewportOverrides.h"
#include "KaDbXrecord.h"
#include "KaLayerFixture.h"

#include <vector>

namespace
{
class LayerOverrides : public KaLayerTest
{
protected:
  // The items of an override xrecord as "group:value" texts.
  std::vector<KaString> items(const wchar_t* key)
  {
    std::vector<KaString> result;
    // A null record means that nothing is stored under the key, which gives an empty list.
    KaSmartPtr<KaDbXrecord> pRec = kadbExtensionXrecord(m_pLayer.get(), KaString(key));
    if (pRec.isNull())
      return result;
    KaResBufPtr pChain = pRec->rbChain();
    for (KaResBuf* p = pChain.get(); p; p = p->next().get())
    {
      KaString value;
      // The code decides how the item is read: 102 as a string, 335 as a handle, and the rest as
      // 32-bit integers, which suits the 420 colour values compared here.
      if (p->restype() == 102)
        value = p->getString();
      else if (p->restype() == 335)
        value = p->getHandle().ascii();
      else
        value.format(L"%d", int(p->getInt32()));
      result.push_back(KaString().format(L"%d:", p->restype()) + value);
    }
    return result;
  }
  static KaCmColor aci(KaUInt16 index)
  {
    KaCmColor c;
    c.setColorIndex(index);
    return c;
  }
};
} // namespace

TEST_F(LayerOverrides, SectionsPerViewportInTheOrderOfTheirFirstSetting)
{
  const KaDbObjectId vp1 = newViewport();
  const KaDbObjectId vp2 = newViewport();
  m_pLayer->setColor(aci(1), vp1);
  m_pLayer->setColor(aci(2), vp2);
  m_pLayer->setColor(aci(3), vp1); // overwrites only the value
  const KaString h1 = vp1.getHandle().ascii();
  const KaString h2 = vp2.getHandle().ascii();
  // Index 3 is expected for the first viewport because its second setting replaced index 1, while
  // its section kept the first place.
  const KaString v1 = KaString().format(L"420:%d", int(aci(3).color()));
  const KaString v2 = KaString().format(L"420:%d", int(aci(2).color()));
  EXPECT_EQ(items(XREC_LAYER_COLOR_OVR),
            (std::vector<KaString>{L"102:{ZUZO_LYR_COLOR_OVERRIDE", L"335:" + h1, v1, L"102:}",
                                   L"102:{ZUZO_LYR_COLOR_OVERRIDE", L"335:" + h2, v2, L"102:}"}));
  bool isOverride = false;
  EXPECT_EQ(m_pLayer->color(vp2, &isOverride).colorIndex(), 2);
  EXPECT_TRUE(isOverride);

  m_pLayer->removeColorOverride(vp1);
  EXPECT_EQ(items(XREC_LAYER_COLOR_OVR),
            (std::vector<KaString>{L"102:{ZUZO_LYR_COLOR_OVERRIDE", L"335:" + h2, v2, L"102:}"}));
  // With its section gone, the viewport sees the layer's own colour again, index 7.
  EXPECT_EQ(m_pLayer->color(vp1, &isOverride).colorIndex(), 7);
  EXPECT_FALSE(isOverride);
}

TEST_F(LayerOverrides, TheSameValueTwiceChangesNothing)
{
  const KaDbObjectId vp = newViewport();
  m_pLayer->setLineWeight(KaDb::LineWeight(25), vp);
  KaSmartPtr<KaDbXrecord> pRec = kadbExtensionXrecord(m_pLayer.get(), KaString(XREC_LAYER_LINEWT_OVR));
  const KaDbObjectId recId = pRec->objectId();
  // Let go before the setter works on the same xrecord.
  pRec.release();
  m_pLayer->setLineWeight(KaDb::LineWeight(25), vp);
  // Four items make one section: opening, viewport, weight, closing. A second section would make
  // eight.
  EXPECT_EQ(items(XREC_LAYER_LINEWT_OVR).size(), 4u);
  EXPECT_EQ(m_pLayer->lineWeight(vp), KaDb::LineWeight(25));
  // The same id shows that the xrecord was not erased and made anew.
  EXPECT_EQ(kadbExtensionXrecord(m_pLayer.get(), KaString(XREC_LAYER_LINEWT_OVR))->objectId(), recId);
}

TEST_F(LayerOverrides, RemovingTheOnlySectionErasesTheXrecord)
{
  const KaDbObjectId vp = newViewport();
  EXPECT_FALSE(m_pLayer->hasAnyOverrides());
  KaCmTransparency half;
  half.setAlpha(128);
  m_pLayer->setTransparency(half, vp);
  EXPECT_TRUE(m_pLayer->hasAnyOverrides());
  EXPECT_TRUE(m_pLayer->hasOverrides(vp));
  EXPECT_EQ(m_pLayer->transparency(vp), half);
  m_pLayer->removeViewportOverrides(vp);
  // The xrecord goes with its last section; an empty one is not left behind.
  EXPECT_TRUE(kadbExtensionXrecord(m_pLayer.get(), KaString(XREC_LAYER_ALPHA_OVR)).isNull());
  EXPECT_FALSE(m_pLayer->hasAnyOverrides());
  EXPECT_FALSE(m_pLayer->hasOverrides(vp));
}

TEST_F(LayerOverrides, NullViewportNeverHasOverrides)
{
  const KaDbObjectId vp = newViewport();
  const KaDbObjectId linetype = newViewport(); // any object stands for the linetype here
  m_pLayer->setLinetypeObjectId(linetype, vp);
  bool isOverride = true;
  EXPECT_EQ(m_pLayer->linetypeObjectId(vp, &isOverride), linetype);
  EXPECT_TRUE(isOverride);
  EXPECT_FALSE(m_pLayer->hasOverrides(KaDbObjectId()));
  // The flag is still true from the call above, so this shows that a null viewport clears it and
  // does not just leave it alone.
  m_pLayer->linetypeObjectId(KaDbObjectId(), &isOverride);
  EXPECT_FALSE(isOverride);
  m_pLayer->plotStyleNameId(KaDbObjectId(), &isOverride);
  EXPECT_FALSE(isOverride);
}

TEST_F(LayerOverrides, PlotStyleByName)
{
  // Without a viewport the layer's own plot style; with one, an unknown name is refused after its
  // placeholder was added, and no override is written.
  KaDbDatabaseFiling(m_pDb.get()).header().setPSTYLEMODE(false); // named plot styles
  const KaDbObjectId vp = newViewport();
  // A null viewport id addresses the layer itself.
  m_pLayer->setPlotStyleName(KaString(L"Thick"), KaDbObjectId());
  EXPECT_EQ(m_pLayer->plotStyleName(), KaString(L"Thick"));
  try
  {
    m_pLayer->setPlotStyleName(KaString(L"Thin"), vp);
    ADD_FAILURE() << "an unknown plot style name was taken";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eKeyNotFound);
  }
  EXPECT_FALSE(m_pLayer->hasOverrides(vp));
  // The refused call left its placeholder behind, so the same name is now known and the override
  // is written.
  m_pLayer->setPlotStyleName(KaString(L"Thin"), vp);
  bool isOverride = false;
  EXPECT_EQ(m_pLayer->plotStyleName(vp, &isOverride), KaString(L"Thin"));
  EXPECT_TRUE(isOverride);
}

TEST_F(LayerOverrides, RemovingWithoutExtensionDictionaryAndRemovingAll)
{
  const KaDbObjectId vp = newViewport();
  m_pLayer->removeViewportOverrides(vp);
  // Removing must not create the dictionary it would look into.
  EXPECT_TRUE(m_pLayer->extensionDictionary().isNull());
  m_pLayer->setColor(aci(5), vp);
  m_pLayer->setLineWeight(KaDb::LineWeight(50), vp);
  // Two properties are overridden, so two xrecords have to go.
  m_pLayer->removeAllOverrides();
  EXPECT_FALSE(m_pLayer->hasAnyOverrides());
}

TEST_F(LayerOverrides, ColourRefusedBeforeAnythingIsWritten)
{
  const KaDbObjectId vp = newViewport();
  // The colour is tested before the xrecord is made, so a refusal leaves no trace.
  EXPECT_THROW(m_pLayer->setColor(KaCmColor(KaCmEntityColor::kByLayer), vp), KaError);
  EXPECT_FALSE(m_pLayer->hasAnyOverrides());
}

TEST_F(LayerOverrides, SectionWithoutItsEndIsNeverRemoved)
{
  const KaDbObjectId vp = newViewport();
  // Builds a section by hand that has its opening, viewport and value but no closing 102 group.
  KaSmartPtr<KaDbXrecord> pRec = m_pLayer->createXrecord(KaString(XREC_LAYER_COLOR_OVR));
  KaResBufPtr pChain = KaResBuf::newRb(102, KaString(LYR_COLOR_OVERRIDE));
  pChain->setNext(KaResBuf::newRb(335, vp).get());
  pChain->next()->setNext(KaResBuf::newRb(420, KaInt32(5)).get());
  pRec->setFromRbChain(pChain.get());
  pRec.release();
  m_pLayer->removeColorOverride(vp);
  // Removal needs the closing group to know where the section ends; without it the three items
  // stay.
  EXPECT_EQ(items(XREC_LAYER_COLOR_OVR).size(), 3u);
}
