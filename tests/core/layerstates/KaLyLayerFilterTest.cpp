/*
 * Tests layer filters on their own, without a manager: the names they accept, the layers they
 * pass, and the items they write and read. Nesting matters throughout, since a layer has to pass a
 * filter's parents before the filter itself is asked. For filing, an xrecord stands in for the
 * drawing: written() turns its items into text that can be compared, and readInto() feeds a
 * hand-made chain to a filter.
 */
#include <gtest/gtest.h>

#include "KaDbXrecDxfFiler.h"
#include "KaDbXrecord.h"
#include "KaLayerStatesFixture.h"
#include "KaLyInUseFilter.h"
#include "KaLyLayerGroup.h"
#include "KaLyNonXrefFilter.h"
#include "KaLyRootFilter.h"
#include "KaLyXrefRootFilter.h"
#include "KaResBuf.h"

namespace
{
class LayerFilter : public KaLayerStatesTest
{
protected:
  // What the filter writes, as "code:value" items.
  std::vector<std::wstring> written(const KaLyLayerFilter* pFilter)
  {
    KaSmartPtr<KaDbXrecord> pXrecord = KaDbXrecord::createObject();
    {
      KaSmartPtr<KaDbXrecDxfFiler> pFiler(new KaDbXrecDxfFiler(pXrecord.get(), m_pDb.get()), kKaRxObjAttach);
      pFilter->writeTo(pFiler.get());
      // Comes after the last item is written; the filer then goes out of scope before the record's
      // chain is read below.
      pFiler->push();
    }
    std::vector<std::wstring> items;
    // Ids are shown as the plain word "id", because their value depends on the drawing. Code 90 is
    // read as an integer and the rest as strings, so a filter writing another kind of item would
    // need a branch here.
    for (KaResBufPtr p = pXrecord->rbChain(m_pDb.get()); !p.isNull(); p = p->next())
      items.push_back(std::to_wstring(p->restype()) + L":" +
                      (p->restype() == 330 ? std::wstring(L"id") :
                       p->restype() == 90  ? std::to_wstring(p->getInt32()) : p->getString().str()));
    return items;
  }
  // Returns void because ASSERT_EQ leaves the function with a bare return. A failure there ends
  // this helper but not the test that called it.
  void readInto(KaLyLayerFilter* pFilter, KaResBuf* pChain)
  {
    KaSmartPtr<KaDbXrecord> pXrecord = KaDbXrecord::createObject();
    ASSERT_EQ(pXrecord->setFromRbChain(pChain, m_pDb.get()), eOk);
    KaSmartPtr<KaDbXrecDxfFiler> pFiler(new KaDbXrecDxfFiler(pXrecord.get(), m_pDb.get()), kKaRxObjAttach);
    EXPECT_EQ(pFilter->readFrom(pFiler.get()), eOk);
  }
};
} // namespace

TEST_F(LayerFilter, Names)
{
  KaLyLayerFilterPtr pFilter = KaLyLayerFilter::createObject();
  pFilter->setName(KaString(L"Walls"));
  for (const wchar_t* refused : {L"a<b", L"a>b", L"a/b", L"a\\b", L"a\"b", L"a:b", L"a;b", L"a?b", L"a*b", L"a|b",
                                 L"a,b", L"a=b", L"a`b"})
  {
    EXPECT_FALSE(pFilter->setName(KaString(refused))) << refused;
    // A refused name leaves the one set before in place.
    EXPECT_EQ(pFilter->name(), KaString(L"Walls"));
  }
  EXPECT_TRUE(pFilter->setName(KaString(L"Walls & doors (new)")));
  EXPECT_TRUE(pFilter->setName(KaString()));
  EXPECT_TRUE(pFilter->name().isEmpty());
}

TEST_F(LayerFilter, ParentsDecideFirst)
{
  KaDbLayerTableRecordPtr pWalls = addLayer(L"WALLS");
  KaDbLayerTableRecordPtr pDoors = addLayer(L"DOORS");
  pDoors->setIsLocked(true);
  KaLyLayerFilterPtr pRoot = KaLyRootFilter::createObject();
  KaLyLayerFilterPtr pUnlocked = KaLyLayerFilter::createObject();
  ASSERT_EQ(pUnlocked->setFilterExpression(KaString(L"LOCKED==\"False\"")), eOk);
  // Has no expression and so passes any layer by itself; where it fails below, the parent decided.
  KaLyLayerFilterPtr pAny = KaLyLayerFilter::createObject();
  KaLyLayerGroupPtr pGroup = KaLyLayerGroup::createObject();
  pGroup->addLayerId(pDoors->objectId());
  pRoot->addNested(pUnlocked.get());
  pUnlocked->addNested(pAny.get());
  pUnlocked->addNested(pGroup.get());
  EXPECT_EQ(pAny->parent(), pUnlocked.get());
  struct Case
  {
    const KaLyLayerFilter* pFilter;
    const KaDbLayerTableRecord* pLayer;
    bool passes;
  } cases[] = {
      {pRoot.get(), pDoors.get(), true},      {pUnlocked.get(), pWalls.get(), true},
      {pUnlocked.get(), pDoors.get(), false}, {pAny.get(), pWalls.get(), true},
      {pAny.get(), pDoors.get(), false},      {pGroup.get(), pDoors.get(), false}, // listed, but the parent fails it
      {pGroup.get(), pWalls.get(), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.pFilter->filter(c.pLayer), c.passes) << c.pFilter->name().toUtf8() << " " << c.pLayer->getName().toUtf8();
  pUnlocked->removeNested(pGroup.get());
  EXPECT_EQ(pGroup->parent(), nullptr);
  EXPECT_TRUE(pGroup->filter(pDoors.get()));
  // Not nested there: nothing removed, the parent cleared all the same.
  pAny->addNested(pGroup.get());
  pRoot->removeNested(pGroup.get());
  EXPECT_EQ(pGroup->parent(), nullptr);
  EXPECT_EQ(pAny->getNestedFilters().length(), 1u);
  // A ring of parents is refused: the layer test would climb it for ever.
  pAny->addNested(pRoot.get());
  pAny->addNested(pAny.get());
  EXPECT_EQ(pRoot->parent(), nullptr);
  // The one nested filter is still pGroup, which the removal through the wrong parent left in this
  // list.
  EXPECT_EQ(pAny->getNestedFilters().length(), 1u);
  EXPECT_FALSE(pAny->filter(pDoors.get()));
  // A bad expression changes nothing and says where.
  KaLyFilterExprParser::Outcome why;
  EXPECT_EQ(pUnlocked->setFilterExpression(KaString(L"LOCKED==\"False"), &why), eInvalidInput);
  // The position counts from 0: LOCKED takes 0 to 5, == takes 6 and 7, and the quote that is never
  // closed stands at 8.
  EXPECT_EQ(why.position, 8);
  EXPECT_EQ(pUnlocked->filterExpression(), KaString(L"LOCKED==\"False\""));
  EXPECT_TRUE(pUnlocked->compareTo(pUnlocked.get()));
  KaLyLayerFilterPtr pTwin = KaLyLayerFilter::createObject();
  pTwin->setFilterExpression(pUnlocked->filterExpression());
  // compareTo asks whether it is the same object, so a twin with the same expression does not
  // match.
  EXPECT_FALSE(pUnlocked->compareTo(pTwin.get()));
}

TEST_F(LayerFilter, SystemFilters)
{
  KaDbLayerTableRecordPtr pLayer = addLayer(L"X");
  // Layer X belongs to no reference, which is why "Xref" alone fails it.
  struct Case
  {
    KaLyLayerFilterPtr pFilter;
    const wchar_t* name;
    bool passes;
  } cases[] = {
      {KaLyRootFilter::createObject(), L"All", true},
      {KaLyInUseFilter::createObject(), L"All Used Layers", true},
      {KaLyXrefRootFilter::createObject(), L"Xref", false},
      {KaLyNonXrefFilter::createObject(), L"All non-Xref Layers", true},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(c.pFilter->name(), KaString(c.name));
    EXPECT_TRUE(c.pFilter->dynamicallyGenerated()) << c.name;
    EXPECT_FALSE(c.pFilter->allowRename()) << c.name;
    EXPECT_FALSE(c.pFilter->allowDelete()) << c.name;
    EXPECT_EQ(c.pFilter->filter(pLayer.get()), c.passes) << c.name;
  }
  // The in-use filter has an expression but answers by the flag alone.
  KaLyLayerFilterPtr pInUse = KaLyInUseFilter::createObject();
  EXPECT_EQ(pInUse->filterExpression(), KaString(L"USED == \"TRUE\""));
  pInUse->setFilterExpression(KaString(L"NAME==\"nothing\""));
  // The expression just set would fail layer X, so passing shows that it is not consulted.
  EXPECT_TRUE(pInUse->filter(pLayer.get()));
}

TEST_F(LayerFilter, WrittenAndReadItems)
{
  KaDbLayerTableRecordPtr pLayer = addLayer(L"X");
  KaLyLayerFilterPtr pFilter = KaLyLayerFilter::createObject();
  pFilter->setName(KaString(L"F"));
  // The expression item is written even when it is empty.
  EXPECT_EQ(written(pFilter.get()), (std::vector<std::wstring>{L"90:1", L"300:F", L"301:"}));
  pFilter->setFilterExpression(KaString(L"NAME==\"X\""));
  EXPECT_EQ(written(pFilter.get()), (std::vector<std::wstring>{L"90:1", L"300:F", L"301:NAME==\"X\""}));

  KaLyLayerGroupPtr pGroup = KaLyLayerGroup::createObject();
  pGroup->setName(KaString(L"G"));
  pGroup->addLayerId(pLayer->objectId());
  pGroup->addLayerId(pLayer->objectId());
  // A group writes its layer ids in place of the expression. It does not sort out duplicates: a
  // layer added twice is listed and written twice.
  EXPECT_EQ(written(pGroup.get()), (std::vector<std::wstring>{L"90:1", L"300:G", L"330:id", L"330:id"}));
  pGroup->removeLayerId(pLayer->objectId());
  // Removing an id takes out one occurrence, so one of the two remains.
  EXPECT_EQ(pGroup->layerIds().length(), 1u);

  // A name and an expression that do not parse: the name is taken, the expression stays empty.
  KaResBufPtr pChain = KaResBuf::newRb(90, KaInt32(1));
  pChain->setNext(KaResBuf::newRb(300, KaString(L"Read")));
  pChain->next()->setNext(KaResBuf::newRb(301, KaString(L"NAME==\"X")));
  // The same chain serves both reads below. The plain filter has to get past the layer id, and the
  // group past the expression, without reporting an error.
  pChain->next()->next()->setNext(KaResBuf::newRb(330, pLayer->objectId()));
  KaLyLayerFilterPtr pRead = KaLyLayerFilter::createObject();
  readInto(pRead.get(), pChain.get());
  EXPECT_EQ(pRead->name(), KaString(L"Read"));
  EXPECT_TRUE(pRead->filterExpression().isEmpty());
  // Left with an empty expression, the filter passes the layer instead of rejecting everything.
  EXPECT_TRUE(pRead->filter(pLayer.get()));
  KaLyLayerGroupPtr pReadGroup = KaLyLayerGroup::createObject();
  readInto(pReadGroup.get(), pChain.get());
  EXPECT_EQ(pReadGroup->layerIds().length(), 1u);
  EXPECT_TRUE(pReadGroup->filterExpression().isEmpty());
  EXPECT_TRUE(pReadGroup->filter(pLayer.get()));
}
