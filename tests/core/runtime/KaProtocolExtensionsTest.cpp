/*
 * Checks the extension objects attached to class descriptors, which an object reaches by querying
 * for an extension class. A query starts at the object's own class and goes on to its ancestors,
 * so an extension on a base class serves the derived ones until one of them has its own. Small
 * probe objects claim a class by its descriptor, which lets the attachments be tested without real
 * drawing objects. Other tests call the extensions on real records and databases, check which
 * error a wrong object or null gives, and follow the attachments through the end and restart of
 * the core.
 */
#include "KaAbstractViewPE.h"
#include "KaCoreFixture.h"
#include "KaDbAbstractPlotData.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbBaseBlockPE.h"
#include "KaDbBaseBlockRefPE.h"
#include "KaDbBaseDatabasePE.h"
#include "KaDbBaseLayerPE.h"
#include "KaDbBaseLayoutPE.h"
#include "KaDbBaseLinetypePE.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbBaseLongTransactionPE.h"
#include "KaDbBaseMaterialPE.h"
#include "KaDbBaseSortEntsPE.h"
#include "KaDbBaseVisualStylePE.h"
#include "KaDbDatabaseImpl.h"
#include "KaDbDictionary.h"
#include "KaDbDynamicBlockReferencePE.h"
#include "KaDbEntityHyperlinkPE.h"
#include "KaDbHostAppServices.h"
#include "KaDbMatchProperties.h"
#include "KaDbObjectContextDefaultPE.h"
#include "KaDbSetBasePlotSettingsPE.h"
#include "KaDbSetPlotSettingsPE.h"
#include "KaDbViewport.h"
#include "KaGiRasterImageLoaderPE.h"
#include "KaGiTextStyle.h"
#include "KaPdfKeyPE.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"
#include "KaViVezaClassTable.h"

#include <functional>
#include <string>

namespace
{
using Table = KaViVezaClassTable;

// Stands for an object of a class that has a descriptor but no C++ class yet.
class Probe : public KaRxObject
{
public:
  explicit Probe(KaRxClass* pClass) : m_pClass(pClass) {}
  // Queries go by this descriptor, so a probe finds the extensions of the class it claims. Its
  // memory is still that of a Probe, and casting it to the claimed C++ class would be wrong.
  KaRxClass* isA() const override { return m_pClass; }

private:
  KaRxClass* m_pClass;
};
using ProbeObject = KaStaticRxObject<Probe>;

// Asks the class directly, without an object. A symbol with no descriptor gives null, which the
// callers' null checks then report.
KaRxObjectPtr extensionOf(const wchar_t* classSymbol, KaRxClass* pExtClass)
{
  KaRxClass* pClass = Table::desc(classSymbol);
  if (!pClass)
    return KaRxObjectPtr();
  return pClass->getX(pExtClass);
}

KaRxObjectPtr query(const KaRxObject* pObject, KaRxClass* pExtClass)
{
  // queryX hands over a reference with its raw pointer. Attaching adopts it; adding another would
  // leave the object with a count that never returns to its start.
  return KaRxObjectPtr(pObject->queryX(pExtClass), kKaRxObjAttach);
}

using ProtocolExtensions = KaDatabaseTest;
} // namespace

TEST_F(ProtocolExtensions, EveryAttachmentAnswersWithAnObjectOfItsExtensionClass)
{
  // One expected attachment: the class that carries it and the extension class under which it is
  // found.
  struct Row
  {
    const wchar_t* classSymbol;
    KaRxClass* pExtClass;
  };
  const Row rows[] = {
      {L"KaDbViewport", KaAbstractViewPE::desc()},
      {L"KaDbViewport", KaDbAbstractViewportData::desc()},
      {L"KaDbViewport", KaDbAbstractPlotData::desc()},
      {L"KaDbViewportTableRecord", KaAbstractViewPE::desc()},
      {L"KaDbViewportTableRecord", KaDbAbstractViewportData::desc()},
      {L"KaDbViewTableRecord", KaAbstractViewPE::desc()},
      {L"KaDbViewTableRecord", KaDbAbstractViewportData::desc()},
      {L"KaDbPlotSettings", KaDbAbstractPlotData::desc()},
      {L"KaDbPlotSettings", KaDbSetPlotSettingsPE::desc()},
      {L"KaGiContextForDbDatabase", KaGiRasterImageLoaderPE::desc()},
      {L"KaDbEntity", KaDbEntityHyperlinkPE::desc()},
      {L"KaDbBlockTableRecord", KaDbEntityHyperlinkPE::desc()},
      {L"KaDbObject", KaDbObjectContextInterface::desc()},
      {L"KaDbDatabase", KaDbBaseDatabasePE::desc()},
      {L"KaDbLayerTableRecord", KaDbBaseLayerPE::desc()},
      {L"KaDbVisualStyle", KaDbBaseVisualStylePE::desc()},
      {L"KaDbLayout", KaDbBaseLayoutPE::desc()},
      {L"KaDbLayout", KaDbSetBasePlotSettingsPE::desc()},
      {L"KaDbBlockTableRecord", KaDbBaseBlockPE::desc()},
      {L"KaDbBlockReference", KaDbBaseBlockRefPE::desc()},
      {L"KaDbSortentsTable", KaDbBaseSortEntsPE::desc()},
      {L"KaDbLongTransaction", KaDbBaseLongTransactionPE::desc()},
      {L"KaDbMaterial", KaDbBaseMaterialPE::desc()},
      {L"KaDbLinetypeTableRecord", KaDbBaseLinetypePE::desc()},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(KaString(row.classSymbol).toUtf8());
    // An extension class that was not registered has a null descriptor, and the lookups below
    // would then say nothing useful.
    ASSERT_NE(row.pExtClass, nullptr);
    KaRxObjectPtr pX = extensionOf(row.classSymbol, row.pExtClass);
    ASSERT_FALSE(pX.isNull());
    EXPECT_TRUE(pX->isKindOf(row.pExtClass));
    // An object of the class finds it through its own query.
    ProbeObject probe(Table::desc(row.classSymbol));
    // The pointers must match: a query returns the attached object itself and not a new one made
    // for each request.
    EXPECT_EQ(query(&probe, row.pExtClass).get(), pX.get());
  }
}

TEST_F(ProtocolExtensions, ViewRecordsAndViewportsAnswerBothViewClassesWithOneObject)
{
  for (const wchar_t* symbol : {L"KaDbViewport", L"KaDbViewportTableRecord", L"KaDbViewTableRecord"})
  {
    SCOPED_TRACE(KaString(symbol).toUtf8());
    ProbeObject probe(Table::desc(symbol));
    // The object is fetched under one class and compared with the answer for the other, so one
    // attached object has to serve both.
    KaRxObjectPtr pView = query(&probe, KaAbstractViewPE::desc());
    ASSERT_FALSE(pView.isNull());
    EXPECT_EQ(query(&probe, KaDbAbstractViewportData::desc()).get(), pView.get());
    // Each kind of record has its own object.
    if (symbol != std::wstring(L"KaDbViewport"))
    {
      // Viewport table records and view table records must not share the object that serves
      // viewports, since each works on a different kind of record.
      EXPECT_NE(pView.get(), extensionOf(L"KaDbViewport", KaAbstractViewPE::desc()).get());
    }
  }
  // Their operations answer for objects of the classes they serve and refuse others, a stand-in that
  // only claims the class included.
  ProbeObject viewport(Table::desc(L"KaDbViewport"));
  KaSmartPtr<KaDbAbstractViewportData> pData(query(&viewport, KaDbAbstractViewportData::desc()));
  // The probe passes for a viewport by its descriptor but is no KaDbViewport in memory, so the
  // call has to refuse it before using it as one.
  EXPECT_EQ(kaResultOf([&] { pData->gsView(&viewport); }), eNotThatKindOfClass);
  KaDbViewportPtr pViewport = KaDbViewport::createObject();
  // A real viewport is accepted; null here means that it has no graphics view yet, not that the
  // call failed.
  EXPECT_EQ(pData->gsView(pViewport.get()), nullptr);
  ProbeObject record(Table::desc(L"KaDbViewTableRecord"));
  EXPECT_EQ(kaResultOf([&] { pData->gsView(&record); }), eNotThatKindOfClass);
}

TEST_F(ProtocolExtensions, DerivedClassesAnswerTheirAncestorsExtensions)
{
  // A block reference is an entity: the hyperlink extension of entities, shared with blocks.
  ProbeObject blockRef(Table::desc(L"KaDbBlockReference"));
  ProbeObject block(Table::desc(L"KaDbBlockTableRecord"));
  KaRxObjectPtr pHyperlinks = query(&blockRef, KaDbEntityHyperlinkPE::desc());
  ASSERT_FALSE(pHyperlinks.isNull());
  // Both classes lead to one hyperlink object, although a block table record is not an entity.
  EXPECT_EQ(query(&block, KaDbEntityHyperlinkPE::desc()).get(), pHyperlinks.get());
  EXPECT_FALSE(query(&blockRef, KaDbBaseBlockRefPE::desc()).isNull());
  // A block reference does not derive from the block table record, so the extension for blocks
  // stays out of its reach.
  EXPECT_TRUE(query(&blockRef, KaDbBaseBlockPE::desc()).isNull());
  // A layout is plot settings.
  ProbeObject layout(Table::desc(L"KaDbLayout"));
  // The layout has no attachment of its own for plot data, so the query climbs to the plot
  // settings class and returns its object.
  EXPECT_EQ(query(&layout, KaDbAbstractPlotData::desc()).get(),
            extensionOf(L"KaDbPlotSettings", KaDbAbstractPlotData::desc()).get());
}

TEST_F(ProtocolExtensions, EveryObjectAnswersTheDefaultObjectContextExtension)
{
  KaSmartPtr<KaTestObject> pObject = newObject();
  // Building a smart pointer to an extension class from an object queries the object for that
  // extension, so pContexts points at the attached extension and not at pObject.
  KaSmartPtr<KaDbObjectContextInterface> pContexts(pObject.get());
  ASSERT_FALSE(pContexts.isNull());
  EXPECT_TRUE(pContexts->isKindOf(Table::desc(L"KaDbObjectContextDefaultPE")));
  // The database gives the same default object, as both classes reach it through their common
  // object class.
  EXPECT_EQ(KaSmartPtr<KaDbObjectContextInterface>(m_pDb.get()).get(), pContexts.get());
  EXPECT_FALSE(pContexts->supportsCollection(pObject, L"ACDB_ANNOTATIONSCALES"));
  EXPECT_FALSE(pContexts->hasContext(pObject, nullptr));
  // The default extension supports no contexts: questions are answered with false, while attempts
  // to change something throw.
  EXPECT_EQ(kaResultOf([&] { pContexts->addContext(pObject, nullptr); }), eNotApplicable);
  EXPECT_EQ(kaResultOf([&] { pContexts->removeContext(pObject, nullptr); }), eNotApplicable);
  // Made through its class, counted: the object class holds one reference and so do we.
  EXPECT_EQ(pContexts->numRefs(), 2);
}

TEST_F(ProtocolExtensions, ADerivedClassOwnExtensionComesBeforeItsAncestors)
{
  // The test class has no query of its own: it relies on the object class's.
  KaSmartPtr<KaDbObjectContextInterface> pOwn = KaDbObjectContextDefaultPE::createObject();
  // Attaches to the descriptor, so it takes effect for objects of the test class in general,
  // including the one created on the next line.
  KaTestObject::desc()->addX(KaDbObjectContextInterface::desc(), pOwn);
  KaSmartPtr<KaTestObject> pObject = newObject();
  EXPECT_EQ(KaSmartPtr<KaDbObjectContextInterface>(pObject.get()).get(), pOwn.get());
  // The database is not of the test class and must still get the default from the object class.
  EXPECT_NE(KaSmartPtr<KaDbObjectContextInterface>(m_pDb.get()).get(), pOwn.get());
  // The descriptor is shared, so the attachment is taken off again. The last check then shows that
  // the query falls back to the ancestor's extension.
  KaTestObject::desc()->delX(KaDbObjectContextInterface::desc());
  EXPECT_NE(KaSmartPtr<KaDbObjectContextInterface>(pObject.get()).get(), pOwn.get());
}

TEST_F(ProtocolExtensions, DatabaseExtensionReachesTheDatabase)
{
  KaSmartPtr<KaDbBaseDatabasePE> pPE(m_pDb.get());
  ASSERT_FALSE(pPE.isNull());
  // The cast turns the services pointer into its base type, so that both sides compare as the same
  // pointer type.
  EXPECT_EQ(pPE->appServices(m_pDb), static_cast<KaDbBaseHostAppServices*>(m_pDb->appServices()));
  m_pDb->setFilename(L"/drawings/plan.dwg");
  EXPECT_EQ(pPE->getFilename(m_pDb), KaString(L"/drawings/plan.dwg"));
  EXPECT_FALSE(pPE->isContextDependentLayers());
  EXPECT_EQ(pPE->getDatabasePartialViewingMode(m_pDb), 0);

  // Anything that is no database is refused with 63, before any other work.
  KaSmartPtr<KaTestObject> pObject = newObject();
  // Each entry wraps one operation, so that all of them run against a wrong object and against
  // null. Here null gives the same error as a wrong class, while the raster image and linetype
  // extensions have a separate error for it.
  const std::function<void(KaRxObject*)> calls[] = {
      [&](KaRxObject* p) { pPE->appServices(p); },
      [&](KaRxObject* p) { pPE->getFilename(p); },
      [&](KaRxObject* p) { pPE->layers(p); },
      [&](KaRxObject* p) { pPE->getLayout(p, L"Layout1"); },
      [&](KaRxObject* p) { pPE->createTextIterator(p, L"x", -1, false, nullptr); },
  };
  for (const auto& call : calls)
  {
    EXPECT_EQ(kaResultOf([&] { call(pObject.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(kaResultOf([&] { call(nullptr); }), eNotThatKindOfClass);
  }
  // Layers come from the layer table (tests/core/tables), with or without a drawing context: a drawing
  // without one gives the open's error.
  EXPECT_EQ(kaResultOf([&] { pPE->layers(m_pDb); }), eNullObjectId);
  EXPECT_EQ(kaResultOf([&] { pPE->layers(m_pDb, nullptr); }), eNullObjectId);
}

TEST_F(ProtocolExtensions, LayoutIsFoundByNameInTheLayoutDictionary)
{
  KaSmartPtr<KaDbBaseDatabasePE> pPE(m_pDb.get());
  // Neither a root dictionary nor a layout dictionary yet: nothing is found and the null id opens nothing.
  EXPECT_EQ(pPE->findLayoutNamed(m_pDb, L"Layout1"), nullptr);
  EXPECT_TRUE(pPE->getLayout(m_pDb, L"Layout1").isNull());
  // Sets the root dictionary directly. The layout dictionary is still missing, and the next lookup
  // must report nothing found in that state too.
  KaDbDatabaseImpl::getImpl(m_pDb)->m_namedObjectsDictId = m_pDb->addKaDbObject(KaDbDictionary::createObject());
  EXPECT_EQ(pPE->findLayoutNamed(m_pDb, L"Layout1"), nullptr);

  KaDbObjectId layoutId;
  {
    // The inner scope closes the dictionary, opened here for writing, before the lookups below
    // open it themselves. Passing true has the missing layout dictionary created.
    KaDbDictionaryPtr pDict =
        KaDbDictionary::cast(m_pDb->getLayoutDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
    ASSERT_FALSE(pDict.isNull());
    // A plain test object is enough as the entry: the lookup goes by name and does not check that
    // it finds a layout.
    layoutId = pDict->setAt(L"Layout1", newObject());
  }
  EXPECT_EQ(pPE->findLayoutNamed(m_pDb, L"Layout1"), static_cast<KaDbStub*>(layoutId));
  KaRxObjectPtr pLayout = pPE->getLayout(m_pDb, L"Layout1");
  ASSERT_FALSE(pLayout.isNull());
  // Opening by name has to lead to the same object as the id returned when the entry was set.
  EXPECT_EQ(KaSmartPtr<KaDbObject>(pLayout)->objectId(), layoutId);
  // An unknown name gives a null pointer and not an exception, even now that the dictionary
  // exists.
  EXPECT_TRUE(pPE->getLayout(m_pDb, L"Layout2").isNull());
}

TEST_F(ProtocolExtensions, DatabaseTextIteratorUsesTheStyleFonts)
{
  KaSmartPtr<KaDbBaseDatabasePE> pPE(m_pDb.get());
  const KaGiTextStyle style(L"txt.shx", L"bigfont.shx");
  // The sequence takes three characters and gives one, so the position after the first step is
  // text + 3.
  const wchar_t* text = L"%%dA";
  KaBaseTextIteratorPtr pIter = pPE->createTextIterator(m_pDb, text, -1, false, &style);
  ASSERT_FALSE(pIter.isNull());
  EXPECT_EQ(pIter->nextChar(), wchar_t(0x00B0));
  EXPECT_EQ(pIter->currProperties()->pFont, &style.getFont());
  EXPECT_EQ(pIter->currProperties()->pBigFont, &style.getBigFont());
  EXPECT_EQ(pIter->currPos(), text + 3);
  EXPECT_EQ(pIter->nextChar(), L'A');
  EXPECT_EQ(pIter->nextChar(), L'\0');
}

TEST_F(ProtocolExtensions, BaseExtensionsOfClassesNotBuiltYetWait)
{
  KaSmartPtr<KaTestObject> pOther = newObject();
  // Row with the class to claim, the extension to fetch and the operation to try on it.
  struct Row
  {
    const wchar_t* classSymbol;
    KaRxClass* pExtClass;
    std::function<void(KaRxObject* pExt, KaRxObject* pObject)> call;
  };
  const Row rows[] = {
      {L"KaGiContextForDbDatabase", KaGiRasterImageLoaderPE::desc(),
       [](KaRxObject* x, KaRxObject* o) { static_cast<KaGiRasterImageLoaderPE*>(x)->loadRasterImage(o, L"a.png"); }},
  };
  for (const Row& row : rows)
  {
    SCOPED_TRACE(KaString(row.classSymbol).toUtf8());
    ProbeObject probe(Table::desc(row.classSymbol));
    KaRxObjectPtr pX = query(&probe, row.pExtClass);
    ASSERT_FALSE(pX.isNull());
    // The probe passes the class check by its descriptor and so reaches the point where the work
    // is reported as not implemented. The next two calls show that the object is checked first: a
    // wrong class and null each get their own error.
    EXPECT_EQ(kaResultOf([&] { row.call(pX.get(), &probe); }), eNotImplementedYet);
    EXPECT_EQ(kaResultOf([&] { row.call(pX.get(), pOther.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(kaResultOf([&] { row.call(pX.get(), nullptr); }), eNullObjectPointer);
  }
}

TEST_F(ProtocolExtensions, AbstractExtensionClassesForModules)
{
  for (KaRxClass* pClass : {KaDbMatchProperties::desc(), KaDbDynamicBlockReferencePE::desc()})
  {
    ASSERT_NE(pClass, nullptr);
    EXPECT_EQ(pClass->myParent(), KaRxObject::desc());
    // The classes are abstract, so their descriptors cannot make objects and return null when
    // asked.
    EXPECT_TRUE(pClass->create().isNull());
    EXPECT_TRUE(pClass->dxfName().isEmpty());
  }
  // Nobody but hosts and modules registers the PDF key class.
  EXPECT_EQ(KaPdfKeyPE::desc(), nullptr);
  // Registers the class by hand, which is why the descriptor is null before this call and set
  // after it.
  KaPdfKeyPE::rxInit();
  ASSERT_NE(KaPdfKeyPE::desc(), nullptr);
  EXPECT_EQ(KaPdfKeyPE::desc()->name(), KaString(L"KaPdfKeyPE"));
  EXPECT_EQ(KaPdfKeyPE::desc()->myParent(), KaRxObject::desc());
  // Registration is not counted: a second one throws and leaves the first in place.
  EXPECT_EQ(kaResultOf([] { KaPdfKeyPE::rxInit(); }), eExtendedError);
  // Undoes the registration, so that a later test finds the class unregistered again.
  KaPdfKeyPE::rxUninit();
  EXPECT_EQ(KaPdfKeyPE::desc(), nullptr);
  EXPECT_EQ(kaResultOf([] { KaPdfKeyPE::rxUninit(); }), eNotInitializedYet);
}

// Uses no fixture, because the test starts and ends the core itself, twice.
TEST(ProtocolExtensionsLifetime, EndOfTheCoreDetachesAndARestartAttachesAgain)
{
  // Lives outside the loop, since the core uses it from start to end in both rounds.
  KaRxSystemServices services;
  KaRxObjectPtr pContexts;
  for (int round = 0; round < 2; ++round)
  {
    SCOPED_TRACE(round);
    kaInitializeViVeza(&services);
    ASSERT_FALSE(Table::desc(L"KaDbDatabase")->getX(KaDbBaseDatabasePE::desc()).isNull());
    // This reference is kept past the end of the core on purpose: it keeps the extension alive so
    // that its count can still be read.
    pContexts = KaDbObject::desc()->getX(KaDbObjectContextInterface::desc());
    ASSERT_FALSE(pContexts.isNull());
    // One reference belongs to the object class and one to pContexts.
    EXPECT_EQ(pContexts->numRefs(), 2);
    kaUninitializeViVeza();
    // The object class let go of the default object-context extension: ours is the last reference.
    EXPECT_EQ(pContexts->numRefs(), 1);
    // The descriptors are gone too, so a pointer to one must not be kept across the end of the
    // core.
    EXPECT_EQ(Table::desc(L"KaDbDatabase"), nullptr);
    EXPECT_EQ(KaDbObject::desc(), nullptr);
    // Lets go of the last reference before the next round, which has to attach an extension anew.
    pContexts.release();
  }
}

TEST_F(ProtocolExtensions, LinetypeExtensionReadsTheRecord)
{
  KaDbLinetypeTableRecordPtr pRecord = KaDbLinetypeTableRecord::createObject();
  pRecord->setName(L"DASHED");
  // The count comes first, so that the indexes 0 and 1 exist when the lengths are set.
  pRecord->setNumDashes(2);
  pRecord->setDashLengthAt(0, 0.5);
  pRecord->setDashLengthAt(1, -0.25);
  pRecord->setPatternLength(0.0);
  KaRxObjectPtr pX = query(pRecord.get(), KaDbBaseLinetypePE::desc());
  ASSERT_FALSE(pX.isNull());
  auto* pPE = static_cast<KaDbBaseLinetypePE*>(pX.get());
  EXPECT_EQ(pPE->name(pRecord.get()), KaString(L"DASHED"));
  EXPECT_EQ(pPE->numDashes(pRecord.get()), 2);
  // The answer is the sum of the dash lengths without their signs, 0.5 + 0.25 = 0.75, although the
  // record was given a pattern length of 0.0. The negative length is a gap and still takes up room
  // in the pattern.
  EXPECT_EQ(pPE->patternLength(pRecord.get()), 0.75);
  KaSmartPtr<KaTestObject> pOther = newObject();
  EXPECT_EQ(kaResultOf([&] { pPE->numDashes(pOther.get()); }), eNotThatKindOfClass);
  // Null is told apart from an object of the wrong class, which gives eNotThatKindOfClass in the
  // line before.
  EXPECT_EQ(kaResultOf([&] { pPE->name(nullptr); }), eNullObjectPointer);
}
