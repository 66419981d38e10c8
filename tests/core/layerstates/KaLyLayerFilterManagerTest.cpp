/*
 * Exercises the layer filter manager of a drawing: how it builds the filter tree, stores it under
 * the layer table's extension dictionary and reads it back. Tests usually take a tree from
 * getFilters, edit it with addNested or removeNested, and pass it to setFilters. They then look at
 * a tree read afresh or at the stored dictionary entries themselves. The manager keeps the tree it
 * has built, so a test that wants the stored form calls reset() or erases a stored entry first.
 * Filters in the older format and filters made for references start from hand-built drawing
 * contents instead.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbXrecord.h"
#include "KaLayerStatesFixture.h"
#include "KaLyLayerFilterManagerImpl.h"
#include "KaLyLayerGroup.h"
#include "KaLyLegacyLayerFilter.h"
#include "KaLyRootFilter.h"
#include "KaLyXrefFilter.h"
#include "KaResBuf.h"

namespace
{
class LayerFilterManager : public KaLayerStatesTest
{
protected:
  // The member keeps the reference, so the raw pointer returned stays valid after the call. The
  // cast to the implementation class is what gives the tests access to reset().
  KaLyLayerFilterManagerImpl* manager()
  {
    m_pManager = kalyGetLayerFilterManager(m_pDb.get());
    return static_cast<KaLyLayerFilterManagerImpl*>(m_pManager.get());
  }
  // Looks one level deep and keeps the order of the siblings, so comparisons with the result also
  // check where a filter stands.
  static std::vector<std::wstring> names(const KaLyLayerFilter* pFilter)
  {
    std::vector<std::wstring> out;
    for (const KaLyLayerFilterPtr& p : pFilter->getNestedFilters())
      out.push_back(p->name().str());
    return out;
  }
  // The id is null while the layer table has no extension dictionary, and the tests take that as
  // the sign that nothing was stored.
  KaDbObjectId layerTableExtension()
  {
    return m_pDb->getLayerTableId().safeOpenObject(KaDb::kForRead)->extensionDictionary();
  }
  // Expects both the extension dictionary and the key to exist, so call it after a store that kept
  // a user filter. The entry comes back open for write and stays so until the caller lets it go,
  // which has to happen before the manager works on it again.
  KaSmartPtr<KaDbDictionary> extensionEntry(const wchar_t* key)
  {
    KaSmartPtr<KaDbDictionary> pExtension(layerTableExtension().safeOpenObject(KaDb::kForWrite));
    return KaSmartPtr<KaDbDictionary>(pExtension->getAt(KaString(key)).safeOpenObject(KaDb::kForWrite));
  }
  // As a fixture member, the pointer would otherwise hold its reference until after the base class
  // has torn down.
  void TearDown() override
  {
    m_pManager.release();
    KaLayerStatesTest::TearDown();
  }
  KaLyLayerFilterManagerPtr m_pManager;
};

// Links the items in the order given and returns the first, or null for an empty list. Code 70
// becomes a 16-bit integer parsed with base 0, so both "12" and "0x10" would be read as numbers;
// other codes keep their text as a string.
KaResBufPtr chain(std::initializer_list<std::pair<int, const wchar_t*>> items)
{
  KaResBufPtr pHead;
  KaResBufPtr pLast;
  for (const auto& [code, text] : items)
  {
    KaResBufPtr p = code == 70 ? KaResBuf::newRb(code, KaInt16(std::wcstol(text, nullptr, 0)))
                               : KaResBuf::newRb(code, KaString(text));
    if (pLast.isNull())
      pHead = p;
    else
      pLast->setNext(p.get());
    pLast = p;
  }
  return pHead;
}
} // namespace

TEST_F(LayerFilterManager, NewDrawingHasTheSystemFiltersOnly)
{
  KaLyLayerFilterPtr pRoot, pCurrent;
  ASSERT_EQ(manager()->getFilters(pRoot, pCurrent), eOk);
  EXPECT_EQ(pRoot->name(), KaString(L"All"));
  EXPECT_EQ(names(pRoot.get()), std::vector<std::wstring>{L"All Used Layers"});
  EXPECT_EQ(pCurrent.get(), pRoot.get());
  // A second request without a reset gives back the very same root object, not an equal copy.
  KaLyLayerFilterPtr pAgain, pAgainCurrent;
  manager()->getFilters(pAgain, pAgainCurrent);
  EXPECT_EQ(pAgain.get(), pRoot.get());
  EXPECT_EQ(kalyGetLayerFilterManager(m_pDb.get()).get(), m_pManager.get());
  // The lambda returns nothing, so the code compared here can only come from an error raised
  // inside the call.
  EXPECT_EQ(kaResultOf([] { kalyGetLayerFilterManager(nullptr); }), eNoDatabase);
}

TEST_F(LayerFilterManager, StoredTreeComesBack)
{
  KaDbLayerTableRecordPtr pWalls = addLayer(L"WALLS");
  KaLyLayerFilterPtr pRoot, pCurrent;
  manager()->getFilters(pRoot, pCurrent);
  KaLyLayerFilterPtr pFilter = KaLyLayerFilter::createObject();
  pFilter->setName(KaString(L"Walls"));
  pFilter->setFilterExpression(KaString(L"NAME==\"W*\""));
  KaLyLayerGroupPtr pGroup = KaLyLayerGroup::createObject();
  pGroup->setName(KaString(L"Picked"));
  pGroup->addLayerId(pWalls->objectId());
  pRoot->addNested(pFilter.get());
  pFilter->addNested(pGroup.get());
  // Goes below entry 0, the system filter "All Used Layers". The tree in memory takes it; the
  // store is where it gets lost.
  KaLyLayerFilterPtr pBelowSystem = KaLyLayerFilter::createObject();
  pBelowSystem->setName(KaString(L"lost"));
  pRoot->getNestedFilters()[0]->addNested(pBelowSystem.get());
  // The group needs only the layer's id, so the record itself is let go before the tree is stored.
  pWalls.release();
  ASSERT_EQ(manager()->setFilters(pRoot, pGroup.get()), eOk);

  // Without the reset, getFilters would hand back the tree just edited and the checks below would
  // say nothing about what was stored.
  manager()->reset();
  KaLyLayerFilterPtr pRead, pReadCurrent;
  ASSERT_EQ(manager()->getFilters(pRead, pReadCurrent), eOk);
  EXPECT_NE(pRead.get(), pRoot.get());
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(names(pRead.get()), (std::vector<std::wstring>{L"All Used Layers", L"Walls"}));
  EXPECT_TRUE(pRead->getNestedFilters()[0]->getNestedFilters().isEmpty()); // nothing below a system filter is kept
  const KaLyLayerFilterPtr pReadFilter = pRead->getNestedFilters()[1];
  EXPECT_EQ(pReadFilter->filterExpression(), KaString(L"NAME==\"W*\""));
  EXPECT_EQ(names(pReadFilter.get()), std::vector<std::wstring>{L"Picked"});
  // The current filter is an object of the tree just read, here two levels below the root, so
  // pointers can be compared.
  EXPECT_EQ(pReadCurrent.get(), pReadFilter->getNestedFilters()[0].get());
  ASSERT_TRUE(pReadCurrent->isIdFilter());
  EXPECT_EQ(KaLyLayerGroup::cast(pReadCurrent.get())->layerIds().length(), 1u);

  // Erasing a stored filter's xrecord drops the cache: the next tree is read from the drawing.
  KaSmartPtr<KaDbDictionary> pStored = extensionEntry(L"ACLYDICTIONARY");
  // The iterator is made first because pStored is released on the next line; held any longer, the
  // dictionary would still be open for write when the manager reads it.
  KaDbDictionaryIteratorPtr pIt = pStored->newIterator(KaRx::kDictCollated);
  pStored.release();
  pIt->getObject(KaDb::kForWrite)->erase();
  KaLyLayerFilterPtr pAfter, pAfterCurrent;
  manager()->getFilters(pAfter, pAfterCurrent);
  EXPECT_EQ(names(pAfter.get()), std::vector<std::wstring>{L"All Used Layers"});
  // "Picked" was nested in the erased "Walls" and went with it. It was also the current filter, so
  // the root takes that place.
  EXPECT_EQ(pAfterCurrent.get(), pAfter.get());
}

TEST_F(LayerFilterManager, StoringOnlySystemFiltersLeavesNoDictionary)
{
  KaLyLayerFilterPtr pRoot, pCurrent;
  manager()->getFilters(pRoot, pCurrent);
  KaLyLayerFilterPtr pFilter = KaLyLayerFilter::createObject();
  pFilter->setName(KaString(L"F"));
  pRoot->addNested(pFilter.get());
  manager()->setFilters(pRoot, pRoot);
  ASSERT_FALSE(layerTableExtension().isNull());
  {
    // Stored with the root current: no mark on the filter.
    KaSmartPtr<KaDbDictionary> pStored = extensionEntry(L"ACLYDICTIONARY");
    KaSmartPtr<KaDbXrecord> pXrecord(pStored->newIterator(KaRx::kDictCollated)->getObject(KaDb::kForRead));
    EXPECT_EQ(pXrecord->rbChain()->restype(), 1);
    // The leading code 1 item names the class of the filter, spelled AcLyLayerFilter in the
    // drawing although the C++ class is KaLyLayerFilter.
    EXPECT_EQ(pXrecord->rbChain()->getString(), KaString(L"AcLyLayerFilter"));
  }
  pRoot->removeNested(pFilter.get());
  manager()->setFilters(pRoot, pRoot);
  // With no user filter left the stored dictionary goes, and the extension dictionary, which held
  // nothing else, goes with it.
  EXPECT_TRUE(layerTableExtension().isNull());
}

TEST_F(LayerFilterManager, StoredClassThatIsNoUserFilterIsSkipped)
{
  KaLyLayerFilterPtr pRoot, pCurrent;
  manager()->getFilters(pRoot, pCurrent);
  KaLyLayerFilterPtr pKept = KaLyLayerFilter::createObject();
  pKept->setName(KaString(L"kept"));
  pRoot->addNested(pKept.get());
  manager()->setFilters(pRoot, pRoot);
  {
    KaSmartPtr<KaDbDictionary> pStored = extensionEntry(L"ACLYDICTIONARY");
    // Three ways to be no user filter: a made-up class name, a class that is no layer filter, and
    // a filter class that belongs to the system.
    for (const wchar_t* className : {L"NoSuchFilterClass", L"AcDbDictionary", L"KaLyRootFilter"})
    {
      KaSmartPtr<KaDbXrecord> pXrecord = KaDbXrecord::createObject();
      pXrecord->setFromRbChain(chain({{1, className}, {300, L"odd"}}).get());
      pStored->setAt(KaString(L"*A"), pXrecord.get());
    }
  }
  manager()->reset();
  manager()->getFilters(pRoot, pCurrent);
  // The odd entries are passed over one by one and do not stop the filter stored beside them from
  // being read.
  EXPECT_EQ(names(pRoot.get()), (std::vector<std::wstring>{L"All Used Layers", L"kept"}));
}

// Converts without a drawing: the members are set directly and expression() is compared as text.
// Lists that are empty or "*" add no condition, so the last case yields an empty expression.
TEST_F(LayerFilterManager, LegacyFiltersBecomeExpressions)
{
  struct Case
  {
    // Separated by commas. One name gives a bare comparison, several are joined by OR in
    // parentheses so that a following AND applies to them as a whole. A name already in quotes
    // keeps them, as 'x' does; others get double quotes.
    const wchar_t* layers;
    const wchar_t* colors;
    // The bits do not share one pattern: 0x1 alone asks for OFF to be False and 0x3 for True,
    // while 0x4 alone already asks for FROZEN to be True.
    int flags;
    // The unit is dropped on conversion: "0.25 mm" is compared as "0.25".
    const wchar_t* lineWeights;
    const wchar_t* expression;
  } cases[] = {
      {L"A,B", L"*", 0, L"", L"(NAME==\"A\" OR NAME==\"B\")"},
      {L"", L"", 0x3, L"", L"OFF==\"True\""},
      {L"", L"", 0x1, L"", L"OFF==\"False\""},
      {L"", L"", 0x4, L"", L"FROZEN==\"True\""},
      {L"W*", L"1", 0x500, L"0.25 mm", L"NAME==\"W*\" AND COLOR==\"1\" AND LOCKED==\"True\" AND PLOTTABLE==\"True\" AND LINEWEIGHT==\"0.25\""},
      {L"'x',\"y\"", L"", 0, L"", L"(NAME=='x' OR NAME==\"y\")"},
      {L"*", L"*", 0, L"*", L""},
  };
  for (const Case& c : cases)
  {
    KaLyLegacyLayerFilter legacy;
    legacy.m_layers = KaString(c.layers);
    legacy.m_colors = KaString(c.colors);
    legacy.m_flags = c.flags;
    legacy.m_lineWeights = KaString(c.lineWeights);
    EXPECT_EQ(legacy.expression(), KaString(c.expression)) << c.layers << " " << c.flags;
  }
}

TEST_F(LayerFilterManager, LegacyFiltersMergeByNameAndGoOnStore)
{
  {
    // A new drawing has no extension dictionary, so it is made here by hand. The enclosing block
    // closes the table and the dictionaries before the manager opens them.
    KaSmartPtr<KaDbObject> pTable = m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite);
    pTable->createExtensionDictionary();
    KaSmartPtr<KaDbDictionary> pExtension(pTable->extensionDictionary().safeOpenObject(KaDb::kForWrite));
    KaSmartPtr<KaDbDictionary> pLegacy = KaDbDictionary::createObject();
    pExtension->setAt(KaString(L"ACAD_LAYERFILTERS"), pLegacy.get());
    // A row holds the name, the layer list, the colour list, another list, the flags under code 70
    // and two more lists. The first row differs from the system filter's name only in case. The
    // last has an unclosed quote, so its layer list gives no usable expression.
    const std::initializer_list<std::pair<int, const wchar_t*>> rows[] = {
        {{1, L"all used layers"}, {1, L"X*"}, {1, L""}, {1, L""}, {70, L"0"}, {1, L""}, {1, L""}},
        {{1, L"Red"}, {1, L"*"}, {1, L"1"}, {1, L"*"}, {70, L"0"}, {1, L"*"}, {1, L"*"}},
        {{1, L"short"}, {1, L"*"}, {1, L"1"}, {1, L"*"}, {70, L"0"}, {1, L"*"}}, // no plot style list
        {{1, L"bad"}, {1, L"\"a"}, {1, L""}, {1, L""}, {70, L"0"}, {1, L""}, {1, L""}},
    };
    for (const auto& row : rows)
    {
      KaSmartPtr<KaDbXrecord> pXrecord = KaDbXrecord::createObject();
      pXrecord->setFromRbChain(chain(row).get());
      pLegacy->setAt(KaString(row.begin()->second), pXrecord.get());
    }
  }
  KaLyLayerFilterPtr pRoot, pCurrent;
  manager()->getFilters(pRoot, pCurrent);
  EXPECT_EQ(names(pRoot.get()), (std::vector<std::wstring>{L"All Used Layers", L"Red"}));
  // "all used layers" made no second filter: its expression went to the system filter of that
  // name. The rows "short" and "bad" are left out.
  EXPECT_EQ(pRoot->getNestedFilters()[0]->filterExpression(), KaString(L"NAME==\"X*\""));
  EXPECT_EQ(pRoot->getNestedFilters()[1]->filterExpression(), KaString(L"COLOR==\"1\""));
  manager()->setFilters(pRoot, pRoot);
  KaSmartPtr<KaDbDictionary> pExtension(layerTableExtension().safeOpenObject(KaDb::kForRead));
  // Storing moves the filters over: the old dictionary is removed and the tree is written to the
  // new one.
  EXPECT_FALSE(pExtension->has(KaString(L"ACAD_LAYERFILTERS")));
  EXPECT_TRUE(pExtension->has(KaString(L"ACLYDICTIONARY")));
}

TEST_F(LayerFilterManager, LayersOfReferencesGetTheirFilters)
{
  KaDbLayerTableRecordPtr pOwn = addLayer(L"OWN");
  std::vector<KaDbLayerTableRecordPtr> fromRefs;
  {
    KaDbBlockTablePtr pBlocks(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite));
    for (const wchar_t* name : {L"PLAN", L"SITE"})
    {
      KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
      pBlock->setName(KaString(name));
      const KaDbObjectId blockId = pBlocks->add(pBlock.get());
      for (int i = 0; i < 2; ++i)
      {
        KaDbLayerTableRecordPtr pLayer = addLayer((std::wstring(name) + std::to_wstring(i)).c_str());
        // Marks the layer as coming from the reference's block, which saves attaching a real
        // drawing. The layers end up as PLAN0, PLAN1, SITE0, SITE1, so indexes 0 and 1 belong to
        // PLAN, 2 and 3 to SITE.
        KaDbSymbolTableRecordImpl::setXrefBlockIdOf(pLayer.get(), blockId);
        fromRefs.push_back(pLayer);
      }
    }
  }
  KaLyLayerFilterPtr pRoot, pCurrent;
  manager()->getFilters(pRoot, pCurrent);
  EXPECT_EQ(names(pRoot.get()), (std::vector<std::wstring>{L"All Used Layers", L"All non-Xref Layers", L"Xref"}));
  const KaLyLayerFilterPtr pXref = pRoot->getNestedFilters()[2];
  std::vector<std::wstring> perReference = names(pXref.get());
  // Sorted because the test does not rely on the order in which the references are listed.
  std::sort(perReference.begin(), perReference.end());
  EXPECT_EQ(perReference, (std::vector<std::wstring>{L"PLAN", L"SITE"}));
  EXPECT_TRUE(pRoot->getNestedFilters()[1]->filter(pOwn.get()));
  EXPECT_FALSE(pRoot->getNestedFilters()[1]->filter(fromRefs[0].get()));
  EXPECT_TRUE(pXref->filter(fromRefs[3].get()));
  for (const KaLyLayerFilterPtr& pPerRef : pXref->getNestedFilters())
  {
    const bool plan = pPerRef->name() == L"PLAN";
    EXPECT_EQ(pPerRef->filter(fromRefs[0].get()), plan);
    EXPECT_EQ(pPerRef->filter(fromRefs[2].get()), !plan);
    EXPECT_FALSE(pPerRef->filter(pOwn.get()));
  }
  // A user filter below "Xref" is not stored.
  KaLyLayerFilterPtr pBelow = KaLyLayerFilter::createObject();
  pXref->addNested(pBelow.get());
  manager()->setFilters(pRoot, pRoot);
  // The tree holds no other user filter, so dropping this one leaves nothing to store.
  EXPECT_TRUE(layerTableExtension().isNull());
}

TEST_F(LayerFilterManager, TreesThatCannotBeStoredAreRefusedWhole)
{
  KaLyLayerFilterPtr pRoot, pCurrent;
  manager()->getFilters(pRoot, pCurrent);
  KaLyLayerFilterPtr pA = KaLyLayerFilter::createObject();
  KaLyLayerFilterPtr pB = KaLyLayerFilter::createObject();
  pRoot->addNested(pA.get());
  pA->addNested(pB.get());
  pB->addNested(pA.get()); // a ring of parents: not added
  EXPECT_EQ(pB->getNestedFilters().length(), 0u);
  // The loop hangs kMaxNesting + 1 filters in a single line below pB, which is itself two levels
  // under the root, so the chain is sure to pass the limit.
  KaLyLayerFilterPtr pDeep = pB;
  for (int i = 0; i <= KaLyLayerFilterManagerImpl::kMaxNesting; ++i)
  {
    KaLyLayerFilterPtr pNext = KaLyLayerFilter::createObject();
    pDeep->addNested(pNext.get());
    pDeep = pNext;
  }
  EXPECT_EQ(kaResultOf([&] { manager()->setFilters(pRoot, pRoot); }), eInvalidInput);
  // pA alone would fit, but the refusal comes before anything is written, so no half-stored tree
  // is left behind.
  EXPECT_TRUE(layerTableExtension().isNull());
  // Taking pB out removes the whole chain hanging from it, and what remains can be stored.
  pA->removeNested(pB.get());
  EXPECT_EQ(manager()->setFilters(pRoot, pRoot), eOk);
  EXPECT_FALSE(layerTableExtension().isNull());
}
