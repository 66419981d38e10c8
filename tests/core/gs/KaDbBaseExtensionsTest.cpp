// The base extensions of the drawing's classes answer from the objects' own accessors, refuse an
// object of another class (63) and a missing one (20).
#include "KaRoundTripDbTest.h"
#include "KaDbBaseBlockPE.h"
#include "KaDbBaseBlockRefPE.h"
#include "KaDbBaseLayerPE.h"
#include "KaDbBaseLayoutPE.h"
#include "KaDbBaseLinetypePE.h"
#include "KaDbBaseMaterialPE.h"
#include "KaDbBaseSortEntsPE.h"
#include "KaDbBaseVisualStylePE.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbSetBasePlotSettingsPE.h"
#include "KaDbSortentsTable.h"
#include "KaResultOf.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <functional>

namespace
{
// Fixture on a round-trip database. Its helpers fetch an object's extension by class and open
// objects by id.
class BaseExtensions : public KaRoundTripDbTest
{
protected:
  template <class PE>
  static KaSmartPtr<PE> extensionOf(KaRxObject* pObject)
  {
    // The extension is looked up by the class description of PE and cast without a check, so PE
    // must be the type registered under it. The attach flag makes the smart pointer take over the
    // reference queryX returned instead of adding another.
    return KaSmartPtr<PE>(static_cast<PE*>(pObject->queryX(PE::desc())), kKaRxObjAttach);
  }
  KaDbObjectPtr open(const KaDbObjectId& id, KaDb::OpenMode mode = KaDb::kForRead) { return id.safeOpenObject(mode); }

};

// One case of the table below. The object and both answers are functions, so nothing is opened
// until the row's turn comes. That matters because several rows open layer zero, some for reading
// and some for writing.
struct Row
{
  const char* what;
  std::function<KaDbObjectPtr()> object;
  // Gets the opened object and returns the extension's answer as text, so names, flags, ids and
  // handles all fit one kind of row.
  std::function<KaString(KaRxObject*)> ask;
  std::function<KaString()> expected;
};

KaString flag(bool b)
{
  return KaString(b ? L"true" : L"false");
}

// An id is compared by its handle, written as a decimal number. A null id gets a word of its own,
// so it can't be taken for a handle of zero.
KaString text(const KaDbObjectId& id)
{
  return id.isNull() ? KaString(L"null") : KaString(std::to_wstring(KaUInt64(id.getHandle())).c_str());
}
} // namespace

// Runs each row of a table: open the object, ask its extension, compare with what the object or
// the database says by another way.
TEST_F(BaseExtensions, EveryOperationAnswersFromTheObject)
{
  const KaDbObjectId ms = m_pDb->getModelSpaceId();
  const KaDbObjectId layout = KaDbBlockTableRecord::cast(open(ms).get())->getLayoutId();
  KaDbDictionaryPtr pStyles = KaDbDictionary::cast(open(m_pDb->getVisualStyleDictionaryId(false)).get());
  ASSERT_FALSE(pStyles.isNull());
  // The first style in the dictionary will do. Its key is kept as the expected name, so the test
  // doesn't rely on a particular style being there, only on the dictionary not being empty.
  const KaDbDictionaryIteratorPtr pFirstStyle = pStyles->newIterator();
  ASSERT_FALSE(pFirstStyle->done());
  const KaDbObjectId styleId = pFirstStyle->objectId();
  const KaString styleName = pFirstStyle->name();
  KaDbDictionaryPtr pMaterials = KaDbDictionary::cast(open(m_pDb->getMaterialDictionaryId(false)).get());
  const KaDbObjectId global = pMaterials->getAt(L"Global");
  // This reference is not appended to any block; it only needs a block to name, and model space
  // serves.
  KaSmartPtr<KaDbBlockReference> pRef = KaDbBlockReference::createObject();
  pRef->setBlockTableRecord(ms);
  // The table stays empty on purpose: the last row asks for a sort handle that has no entry.
  KaSmartPtr<KaDbSortentsTable> pSortents = KaDbSortentsTable::createObject();

  // Many of the lambdas capture locals by reference, so the rows can be used only inside this
  // function, while those locals live.
  const Row rows[] = {
      {"layer name", [&] { return open(m_pDb->getLayerZeroId()); },
       [](KaRxObject* o) { return extensionOf<KaDbBaseLayerPE>(o)->name(o); }, [] { return KaString(L"0"); }},
      {"layer off", [&] { return open(m_pDb->getLayerZeroId(), KaDb::kForWrite); },
       [](KaRxObject* o) {
         // The flag is set and read back through the extension, so this row needs layer zero open
         // for writing. The change stays on the layer for the rows after it, none of which expects
         // the layer to be on.
         extensionOf<KaDbBaseLayerPE>(o)->setIsOff(o, true);
         return flag(extensionOf<KaDbBaseLayerPE>(o)->isOff(o));
       },
       [] { return flag(true); }},
      {"layer frozen", [&] { return open(m_pDb->getLayerZeroId(), KaDb::kForWrite); },
       [](KaRxObject* o) {
         // Works like the row above for the frozen flag, again leaving layer zero changed.
         extensionOf<KaDbBaseLayerPE>(o)->setIsFrozen(o, true);
         return flag(extensionOf<KaDbBaseLayerPE>(o)->isFrozen(o));
       },
       [] { return flag(true); }},
      {"layer linetype", [&] { return open(m_pDb->getLayerZeroId()); },
       [](KaRxObject* o) { return text(KaDbObjectId(extensionOf<KaDbBaseLayerPE>(o)->getLineType(o))); },
       [&] { return text(KaDbLayerTableRecord::cast(open(m_pDb->getLayerZeroId()).get())->linetypeObjectId()); }},
      {"block from xref", [&] { return open(ms); },
       [](KaRxObject* o) { return flag(extensionOf<KaDbBaseBlockPE>(o)->isFromExternalReference(o)); },
       [] { return flag(false); }},
      {"block layout", [&] { return open(ms); },
       [](KaRxObject* o) { return text(KaDbObjectId(extensionOf<KaDbBaseBlockPE>(o)->getLayoutId(o))); },
       [&] { return text(layout); }},
      {"block reference block", [&] { return KaDbObjectPtr(pRef.get()); },
       [](KaRxObject* o) { return text(KaDbObjectId(extensionOf<KaDbBaseBlockRefPE>(o)->blockId(o))); }, [&] { return text(ms); }},
      {"layout name", [&] { return open(layout); },
       [](KaRxObject* o) { return extensionOf<KaDbBaseLayoutPE>(o)->name(o); }, [] { return KaString(L"Model"); }},
      {"layout model", [&] { return open(layout); },
       [](KaRxObject* o) { return flag(extensionOf<KaDbBaseLayoutPE>(o)->isModelLayout(o)); },
       [] { return flag(true); }},
      {"layout block", [&] { return open(layout); },
       [](KaRxObject* o) { return text(KaDbObjectId(extensionOf<KaDbBaseLayoutPE>(o)->getBlock(o))); }, [&] { return text(ms); }},
      {"plot settings media", [&] { return open(layout, KaDb::kForWrite); },
       [](KaRxObject* o) {
         // Written through the extension but read from the layout itself, which shows that the
         // value reached the object.
         extensionOf<KaDbSetBasePlotSettingsPE>(o)->setCanonicalMediaName(o, L"ISO_A4_(210.00_x_297.00_MM)");
         return KaDbLayout::cast(o)->getCanonicalMediaName();
       },
       [] { return KaString(L"ISO_A4_(210.00_x_297.00_MM)"); }},
      {"linetype name", [&] { return open(m_pDb->getLinetypeContinuousId()); },
       [](KaRxObject* o) { return extensionOf<KaDbBaseLinetypePE>(o)->name(o); },
       [] { return KaString(L"Continuous"); }},
      {"material name", [&] { return open(global); },
       [](KaRxObject* o) { return extensionOf<KaDbBaseMaterialPE>(o)->name(o); }, [] { return KaString(L"Global"); }},
      {"visual style name", [&] { return open(styleId); },
       [](KaRxObject* o) { return extensionOf<KaDbBaseVisualStylePE>(o)->name(o); }, [&] { return styleName; }},
      {"sort handle without entry", [&] { return KaDbObjectPtr(pSortents.get()); },
       [&](KaRxObject* o) {
         // With no entry for model space in the table, the answer falls back to the object's own
         // handle, which is what the row expects.
         return KaString(std::to_wstring(KaUInt64(extensionOf<KaDbBaseSortEntsPE>(o)->getSortHandle(o, ms))).c_str());
       },
       [&] { return KaString(std::to_wstring(KaUInt64(ms.getHandle())).c_str()); }},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(row.what);
    // The pointer lives for one pass of the loop, so a row's hold on its object ends before the
    // next row opens the same one, perhaps in another mode.
    KaDbObjectPtr pObject = row.object();
    ASSERT_FALSE(pObject.isNull());
    EXPECT_EQ(row.ask(pObject.get()).toUtf8(), row.expected().toUtf8());
  }
}

// Each extension is taken from an object of the right class and then handed a wrong one or none,
// so the refusal has to come from the called method and not from the lookup.
TEST_F(BaseExtensions, AnObjectOfAnotherClassOrNoneIsRefused)
{
  KaSmartPtr<KaTestObject> pOther = newObject();
  KaDbObjectPtr pLayer = open(m_pDb->getLayerZeroId());
  KaSmartPtr<KaDbBaseLayerPE> pLayerPE = extensionOf<KaDbBaseLayerPE>(pLayer.get());
  KaDbObjectPtr pModel = open(m_pDb->getModelSpaceId());
  KaSmartPtr<KaDbBaseBlockPE> pBlockPE = extensionOf<KaDbBaseBlockPE>(pModel.get());
  // One call that returns a name, one that changes a flag and one that returns an id, taken from
  // two different extensions.
  const std::function<void(KaRxObject*)> calls[] = {
      [&](KaRxObject* o) { pLayerPE->name(o); },
      [&](KaRxObject* o) { pLayerPE->setIsOff(o, true); },
      [&](KaRxObject* o) { pBlockPE->getLayoutId(o); },
  };
  for (const auto& call : calls)
  {
    // kaResultOf turns the error raised by the call into a result code, so both refusals can be
    // compared as plain values.
    EXPECT_EQ(kaResultOf([&] { call(pOther.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(kaResultOf([&] { call(nullptr); }), eNullObjectPointer);
  }
}
