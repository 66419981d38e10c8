// Context data of annotation scales and of block references: registration, the DWG data part in file
// and copy filers, the DXF record and its version, the scale and context found through the scale
// object, the placement copied from a reference, and the forms of older versions.

#include "KaCoreFixture.h"
#include "KaDbAnnotScaleObjectContextData.h"
#include "KaDbAnnotScaleObjectContextDataImpl.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbBlockReference.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbCurrentAnnotationScale.h"
#include "KaDbDefaultScales.h"
#include "KaDbDictionary.h"
#include "KaDbObjectContextCollection.h"
#include "KaDbObjectContextManager.h"
#include "KaDbObjectContextDataManager.h"
#include "KaDbObjectImpl.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbScale.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
// Gives each test a fresh metric database with the annotation scales set up and both context data
// classes registered. Tests add their own scales with addScale and take ready-filled data from
// placed, which stays outside the database until something stores it.
class ContextData : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // The block reference class derives from the scale class, so the base is registered first and
    // TearDown unregisters in the opposite order.
    KaDbAnnotScaleObjectContextData::rxInit();
    KaDbBlkRefObjectContextData::rxInit();
    m_pDb = m_host.createDatabase(false, KaDb::kMetric);
    // The named objects dictionary is made and hooked in by hand, before the annotation scales are
    // initialised for this database.
    KaDbDatabaseFiling(m_pDb.get()).namedObjectsDictionaryId() = m_pDb->addKaDbObject(KaDbDictionary::createObject());
    kadbInitializeAnnotationScales(m_pDb.get());
  }
  void TearDown() override
  {
    // The database goes while the classes are still registered, because it may hold objects of
    // them.
    m_pDb.release();
    KaDbBlkRefObjectContextData::rxUninit();
    KaDbAnnotScaleObjectContextData::rxUninit();
    KaCoreTest::TearDown();
  }
  // A scale of the drawing's list ("ACAD_SCALELIST", made with its default scales when missing).
  KaDbObjectId addScale(const wchar_t* name, double paper, double drawing)
  {
    KaDbDictionaryPtr pList =
        KaDbDictionary::cast(m_pDb->getScaleListDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
    KaDbScalePtr p = KaDbScale::createObject();
    p->setScaleName(KaString(name));
    p->setPaperUnits(paper);
    p->setDrawingUnits(drawing);
    // The id returned is that of the new entry; tests compare it with the scale ids they read
    // back.
    return pList->setAt(KaString(name), p.get());
  }
  // Gives the fields values unlike their defaults, with three different scale factors and
  // coordinates, so a field that is skipped or swapped in filing shows up in the comparison.
  KaDbBlkRefObjectContextDataPtr placed(const KaDbObjectId& scaleId)
  {
    KaDbBlkRefObjectContextDataPtr p = KaDbBlkRefObjectContextData::createObject();
    // The scale id is written straight into the implementation, so no context object is needed to
    // build the data.
    KaDbAnnotScaleObjectContextDataImpl::getImpl(p.get())->m_scaleId = scaleId;
    p->setIsDefault(true);
    p->setRotation(0.5);
    p->setPositionInEcs(KaGePoint3d(1, 2, 3));
    p->setScaleFactors(KaGeScale3d(2, 3, 4));
    return p;
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};
} // namespace

TEST_F(ContextData, ClassesRegisterOnceWithTheirClassRecord)
{
  KaRxClass* pClass = KaDbBlkRefObjectContextData::desc();
  ASSERT_NE(pClass, nullptr);
  EXPECT_EQ(pClass->dxfName(), KaString(L"ACDB_BLKREFOBJECTCONTEXTDATA_CLASS"));
  EXPECT_EQ(pClass->name(), KaString(L"AcDbBlkRefObjectContextData"));
  EXPECT_EQ(pClass->proxyFlags(), 1153);
  EXPECT_TRUE(pClass->isDerivedFrom(KaDbAnnotScaleObjectContextData::desc()));
  EXPECT_TRUE(KaDbAnnotScaleObjectContextData::desc()->isDerivedFrom(KaDbObjectContextData::desc()));
  try
  {
    // The second registration must throw; the failure line after it is reached only when it does
    // not.
    KaDbBlkRefObjectContextData::rxInit();
    ADD_FAILURE() << "registered twice";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eExtendedError);
  }
  KaDbBlkRefObjectContextDataPtr p = KaDbBlkRefObjectContextData::createObject();
  // These defaults matter to the filing tests: a value that a filer leaves out keeps what
  // createObject gave it, such as a scale factor of 1 or a place mark of true.
  EXPECT_EQ(p->rotation(), 0.0);
  EXPECT_EQ(p->scaleFactors().sx, 1.0);
  EXPECT_TRUE(p->fileToExtensionDictionary());
  EXPECT_FALSE(p->isDefaultContextData());
}

TEST_F(ContextData, DwgDataPartInFileAndCopyFilers)
{
  const KaDbObjectId scaleId = addScale(L"1:2", 1, 2);
  for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
  {
    KaDbBlkRefObjectContextDataPtr pSource = placed(scaleId);
    // Set against the default of true, so the reader shows whether the mark was filed: the file
    // filer leaves the new object at true, the copy filer brings false across.
    pSource->setFileToExtensionDictionary(false);
    KaMemoryDwgFiler dwg;
    dwg.setFilerType(type);
    pSource->dwgOutFields(&dwg);
    // Writing left the position at the end of the record; reading has to begin at its start.
    dwg.rewind();
    KaDbBlkRefObjectContextDataPtr p = KaDbBlkRefObjectContextData::createObject();
    ASSERT_EQ(p->dwgInFields(&dwg), eOk) << type;
    EXPECT_TRUE(p->isDefaultContextData());
    // The place mark travels in copies only.
    EXPECT_EQ(p->fileToExtensionDictionary(), type == KaDb::kFileFiler) << type;
    EXPECT_EQ(p->scaleId(), scaleId);
    EXPECT_EQ(p->rotation(), 0.5);
    EXPECT_EQ(p->positionInEcs(), KaGePoint3d(1, 2, 3));
    EXPECT_EQ(p->scaleFactors().sz, 4.0);
  }
}

TEST_F(ContextData, DxfRecordAndItsVersion)
{
  // The version written depends on both the stored number and the file version. For 2018 a stored
  // 3 goes out as 4; for 2007 a stored 7 comes down to 3 and a 3 stays; for 2004 a stored 2 is
  // left alone.
  struct Case
  {
    KaInt16 stored;
    KaDb::DwgVersion version;
    KaInt16 written;
  } cases[] = {{3, KaDb::kDHL_2018, 4}, {3, KaDb::kDHL_2007, 3}, {7, KaDb::kDHL_2007, 3}, {2, KaDb::kDHL_2004, 2}};
  const KaDbObjectId scaleId = addScale(L"1:2", 1, 2);
  for (const Case& c : cases)
  {
    KaDbBlkRefObjectContextDataPtr pSource = placed(scaleId);
    KaDbObjectContextDataImpl::getImpl(pSource.get())->m_version = c.stored;
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    pSource->dxfOutFields(&dxf);
    std::vector<int> codes;
    for (const auto& g : dxf.groups)
      codes.push_back(g.code);
    // The order is part of the check. The first marker is followed by the version (70) and the
    // default flag (290), the second by the scale (340), and then come rotation (50), position
    // (10) and the three factors (41 to 43). The checks by index below rely on it: 1 is the
    // version, 5 the rotation.
    EXPECT_EQ(codes, (std::vector<int>{100, 70, 290, 100, 340, 50, 10, 41, 42, 43}));
    EXPECT_EQ(dxf.groups[1].integer, c.written) << c.version;
    EXPECT_EQ(dxf.groups[5].writer, "wrDouble");
    // The version written is kept, so a later DWG record carries it too.
    EXPECT_EQ(KaDbObjectContextDataImpl::getImpl(pSource.get())->m_version, c.written);
    KaDbBlkRefObjectContextDataPtr p = KaDbBlkRefObjectContextData::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk);
    EXPECT_EQ(p->scaleId(), scaleId);
    EXPECT_TRUE(p->isDefaultContextData());
    EXPECT_EQ(p->rotation(), 0.5);
    EXPECT_EQ(p->positionInEcs(), KaGePoint3d(1, 2, 3));
    EXPECT_EQ(p->scaleFactors().sy, 3.0);
  }
}

// Feeds hand-made records to the reader. After the scale's id the placement groups may come in any
// order and may be missing, but the step from the scale marker to its id is strict.
TEST_F(ContextData, DxfReadingInAnyOrderAndItsFaults)
{
  const KaDbObjectId scaleId = addScale(L"1:2", 1, 2);
  KaMemoryDxfFiler dxf;
  dxf.wrSubclassMarker(KaString(L"AcDbObjectContextData"));
  dxf.wrInt16(70, 4);
  dxf.wrInt16(71, 9); // unknown: skipped
  dxf.wrSubclassMarker(KaString(L"AcDbAnnotScaleObjectContextData"));
  dxf.wrObjectId(340, scaleId);
  dxf.wrDouble(50, 1.25, -1);
  // Factor 41 comes before the point, and 42 and 43 are left out, so sx becomes 5 while sy keeps
  // its default of 1.
  dxf.wrDouble(41, 5.0, -1);
  dxf.wrPoint3d(10, KaGePoint3d(7, 8, 9), -1);
  KaDbBlkRefObjectContextDataPtr p = KaDbBlkRefObjectContextData::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->rotation(), 1.25);
  EXPECT_EQ(p->scaleFactors().sx, 5.0);
  EXPECT_EQ(p->scaleFactors().sy, 1.0);
  EXPECT_EQ(p->positionInEcs(), KaGePoint3d(7, 8, 9));
  EXPECT_EQ(KaDbObjectContextDataImpl::getImpl(p.get())->m_version, 4);

  // The scale subclass must go straight on with its scale.
  KaMemoryDxfFiler bad;
  bad.wrSubclassMarker(KaString(L"AcDbObjectContextData"));
  bad.wrSubclassMarker(KaString(L"AcDbAnnotScaleObjectContextData"));
  // A rotation stands where group 340 is due, directly after the marker. The reader gives result
  // 69 for this, and the same for the record below that ends at the marker.
  bad.wrDouble(50, 1.0, -1);
  EXPECT_EQ(KaDbBlkRefObjectContextData::createObject()->dxfInFields(&bad), KaResult(69));
  KaMemoryDxfFiler cut;
  cut.wrSubclassMarker(KaString(L"AcDbObjectContextData"));
  cut.wrSubclassMarker(KaString(L"AcDbAnnotScaleObjectContextData"));
  EXPECT_EQ(KaDbBlkRefObjectContextData::createObject()->dxfInFields(&cut), KaResult(69));

  // Without the subclass markers nothing is read and nothing fails.
  KaMemoryDxfFiler none;
  KaDbBlkRefObjectContextDataPtr pNone = KaDbBlkRefObjectContextData::createObject();
  EXPECT_EQ(pNone->dxfInFields(&none), eOk);
  EXPECT_TRUE(pNone->scaleId().isNull());
}

TEST_F(ContextData, ScaleAndContextThroughTheScaleObject)
{
  const KaDbObjectId scaleId = addScale(L"1:4", 1, 4);
  KaDbAnnotScaleObjectContextDataPtr p = KaDbAnnotScaleObjectContextData::createObject();
  double v = 7.0;
  // Without a scale id the call reports an error by its result and leaves the caller's variable as
  // it was, hence the 7.0 set beforehand.
  EXPECT_EQ(p->getScale(v), eNullObjectPointer);
  EXPECT_EQ(v, 7.0);
  EXPECT_TRUE(p->context().isNull());
  KaDbAnnotScaleObjectContextDataImpl::getImpl(p.get())->m_scaleId = scaleId;
  EXPECT_EQ(p->getScale(v), eOk);
  // The value is paper units divided by drawing units: 1 / 4 = 0.25.
  EXPECT_EQ(v, 0.25);
  // The runtime collection is filled from the drawing's scale list, after the scale was added to
  // it, so that a context named "1:4" can be found there.
  kadbInitializeRuntimeAnnotationCollection(m_pDb.get(), m_pDb->getScaleListDictionaryId(false));
  KaDbObjectContextPtr pContext = p->context();
  ASSERT_FALSE(pContext.isNull());
  EXPECT_EQ(pContext->getName(), KaString(L"1:4"));
  EXPECT_TRUE(p->matchesContext(pContext.get()));
  // Set from a context: the data points at that context's scale.
  KaDbAnnotScaleObjectContextDataPtr pOther = KaDbAnnotScaleObjectContextData::createObject();
  pOther->setContext(pContext.get());
  EXPECT_EQ(pOther->scaleId(), scaleId);
  // A scale id that names no scale is no kind of scale.
  KaDbAnnotScaleObjectContextDataImpl::getImpl(p.get())->m_scaleId = m_pDb->getNamedObjectsDictionaryId();
  try
  {
    p->getScale(v);
    ADD_FAILURE() << "no scale";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
}

TEST_F(ContextData, ErasedScaleLeavesNoContext)
{
  // The inner block lets go of the scale opened for writing before the data looks for its context.
  // The data still carries the id of the erased scale, and that must lead to a null context and to
  // no match with the collection's current one.
  const KaDbObjectId scaleId = addScale(L"1:8", 1, 8);
  {
    KaDbObjectPtr pScale = scaleId.safeOpenObject(KaDb::kForWrite);
    pScale->erase(true);
  }
  KaDbAnnotScaleObjectContextDataPtr p = KaDbAnnotScaleObjectContextData::createObject();
  KaDbAnnotScaleObjectContextDataImpl::getImpl(p.get())->m_scaleId = scaleId;
  EXPECT_TRUE(p->context().isNull());
  KaDbObjectContextPtr pAny =
      kadbObjectContextManager(m_pDb.get())->contextCollection(KADB_ANNOTATIONSCALES_COLLECTION)->currentContext(nullptr);
  EXPECT_FALSE(p->matchesContext(pAny.get()));
}

TEST_F(ContextData, PlacementCopiedFromAReferenceOrLikeData)
{
  KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
  pRef->setPosition(KaGePoint3d(1, 2, 3));
  pRef->setRotation(0.75);
  pRef->setScaleFactors(KaGeScale3d(2, 2, 2));
  // With this normal the object's x and z axes run against the world's, so the object point (1, 2,
  // 3) lies at (-1, 2, -3) in the world. Data that took world coordinates would therefore fail the
  // distance check below.
  pRef->setNormal(KaGeVector3d(0, 0, -1));
  KaDbBlkRefObjectContextDataPtr p = KaDbBlkRefObjectContextData::createObject();
  p->copyFrom(pRef.get());
  EXPECT_EQ(p->rotation(), 0.75);
  EXPECT_EQ(p->scaleFactors().sx, 2.0);
  // The new normal kept the point in its plane: the data holds that point.
  EXPECT_LE(p->positionInEcs().distanceTo(KaGePoint3d(1, 2, 3)), 1e-12);
  KaDbBlkRefObjectContextDataPtr pCopy = KaDbBlkRefObjectContextData::createObject();
  pCopy->copyFrom(p.get());
  EXPECT_EQ(pCopy->rotation(), 0.75);
  // Anything else changes nothing.
  pCopy->copyFrom(KaDbScale::createObject().get());
  EXPECT_EQ(pCopy->rotation(), 0.75);
}

TEST_F(ContextData, OlderVersionsKeepProxyOrLeaveOutAndNameIt)
{
  // Each row gives the kind and version of the save, the host's round trip setting, and whether
  // the data is erased. Round trip saves it in the R14 DWG row but not in the R12 DXF row; the
  // 2000 and 2018 rows keep it with round trip off.
  struct Case
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    bool roundTrip;
    bool erased;
  } cases[] = {{KaDb::kDxf, KaDb::kDHL_R12, true, true},  {KaDb::kDwg, KaDb::kDHL_R14, false, true},
               {KaDb::kDxf, KaDb::kDHL_R14, false, true}, {KaDb::kDwg, KaDb::kDHL_R14, true, false},
               {KaDb::kDxf, KaDb::kDHL_2000, false, false}, {KaDb::kDwg, KaDb::kDHL_2018, false, false}};
  for (const Case& c : cases)
  {
    m_host.roundTrip = c.roundTrip;
    m_host.texts.clear();
    KaDbBlkRefObjectContextDataPtr p = KaDbBlkRefObjectContextData::createObject();
    // The data must be in the database here: the test follows its id to see the erasure, and the
    // message names its handle.
    const KaDbObjectId id = m_pDb->addKaDbObject(p);
    KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), c.type, c.version);
    EXPECT_EQ(id.isErased(), c.erased) << c.version;
    // An erasure is reported by exactly one message and a kept object by none. The texts are
    // cleared for each case so that the counts don't add up over the loop.
    ASSERT_EQ(m_host.texts.size(), c.erased ? 1u : 0u) << c.version;
    if (c.erased)
      EXPECT_EQ(m_host.texts[0].find(
                    (KaString(L"ACDB_BLKREFOBJECTCONTEXTDATA_CLASS handle ") + id.getHandle().ascii() + L": left out, ").c_str()),
                0)
          << m_host.texts[0].toUtf8();
  }
}

namespace
{
// The data of an object's collection dictionary, in insertion order.
std::vector<KaDbObjectId> storedData(const KaDbObjectContextDataManager& manager)
{
  // Goes from the manager's dictionary to the collection's dictionary inside it and gathers the
  // ids of its entries. A manager whose dictionary can't be opened gives an empty list; once that
  // dictionary opens, the collection is expected to be in it.
  std::vector<KaDbObjectId> ids;
  KaDbDictionaryPtr pManager = KaDbDictionary::cast(manager.dictionaryId().openObject(KaDb::kForRead).get());
  if (pManager.isNull())
    return ids;
  KaDbDictionaryPtr pCollection =
      KaDbDictionary::cast(pManager->getAt(KADB_ANNOTATIONSCALES_COLLECTION, KaDb::kForRead).get());
  for (KaDbDictionaryIteratorPtr it = pCollection->newIterator(KaRx::kDictCollated); !it->done(); it->next())
    ids.push_back(it->objectId());
  return ids;
}
} // namespace

// Follows the data through a whole cycle: working copies in one manager, persistent copies under
// the owner's extension dictionary, then new managers that read from there. The ids in first
// identify the persistent copies and are compared after each step.
TEST_F(ContextData, ManagerWritesBackIntoTheExtensionDictionaryAndReadsItAgain)
{
  const KaDbObjectId half = addScale(L"1:2", 1, 2);
  const KaDbObjectId quarter = addScale(L"1:4", 1, 4);
  // A plain dictionary serves as the owner, since all that is needed is an object that can carry
  // an extension dictionary.
  KaDbDictionaryPtr pOwner = KaDbDictionary::createObject();
  m_pDb->addKaDbObject(pOwner);
  KaDbObjectContextDataManager manager;
  // An owner outside a database can't take stored data, and the manager reports this by its
  // result.
  EXPECT_EQ(manager.saveToExtensionDictionary(KaDbDictionary::createObject().get()), eNotInDatabase);
  auto pSub = std::make_unique<KaDbContextDataSubManager>(KADB_ANNOTATIONSCALES_COLLECTION);
  pSub->addContextData(placed(half).get());
  KaDbBlkRefObjectContextDataPtr pQuarter = placed(quarter);
  pQuarter->setIsDefault(false);
  pQuarter->setRotation(2.0);
  pSub->addContextData(pQuarter.get());
  // Ownership moves to the manager here, so pSub is empty from now on and the sub-manager is
  // reached through getSubManager.
  ASSERT_EQ(manager.addSubManager(std::move(pSub)), eOk);
  ASSERT_EQ(manager.saveToExtensionDictionary(pOwner.get()), eOk);
  const std::vector<KaDbObjectId> first = storedData(manager);
  ASSERT_EQ(first.size(), 2u);
  // Each entry pairs the id of the persistent copy with the working copy. Data added by hand has
  // no stored copy at first; the write-back must fill in the id, which lets the next one find the
  // same object.
  for (const auto& entry : manager.getSubManager(KADB_ANNOTATIONSCALES_COLLECTION)->entries())
    EXPECT_FALSE(entry.first.isNull());
  // A second write-back only copies into what is there.
  ASSERT_EQ(manager.saveToExtensionDictionary(pOwner.get()), eOk);
  // Equal ids in equal order show that no object was made anew.
  EXPECT_EQ(storedData(manager), first);

  KaDbObjectContextDataManager loaded;
  loaded.updateFromExtensionDictionary(pOwner.get());
  KaDbContextDataSubManager* pLoaded = loaded.getSubManager(KADB_ANNOTATIONSCALES_COLLECTION);
  ASSERT_NE(pLoaded, nullptr);
  ASSERT_EQ(pLoaded->getDataCount(), 2);
  // Reading keeps the stored order, so entry 0 is the default data of 1:2 and entry 1 the data of
  // 1:4 with rotation 2.
  EXPECT_EQ(pLoaded->entries()[0].first, first[0]);
  KaDbBlkRefObjectContextDataPtr pBack = KaDbBlkRefObjectContextData::cast(pLoaded->entries()[1].second.get());
  ASSERT_FALSE(pBack.isNull());
  EXPECT_EQ(pBack->rotation(), 2.0);
  EXPECT_FALSE(pBack->isDefaultContextData());
  EXPECT_TRUE(pLoaded->entries()[0].second->isDefaultContextData());
  EXPECT_TRUE(pBack->objectId().isNull()); // working copies stay out of the drawing

  // Data whose scale is gone leaves the dictionary on reading, and is not erased by it.
  {
    // Both objects are opened for writing inside this block and closed at its end, before the next
    // manager reads the dictionary.
    KaDbObjectPtr pScale = quarter.safeOpenObject(KaDb::kForWrite);
    pScale->erase(true);
    // As after a load: no context cached yet.
    KaDbObjectContextDataPtr pStored = KaDbObjectContextData::cast(first[1].openObject(KaDb::kForWrite).get());
    pStored->setContextToNull();
  }
  KaDbObjectContextDataManager reread;
  reread.updateFromExtensionDictionary(pOwner.get());
  EXPECT_EQ(reread.getSubManager(KADB_ANNOTATIONSCALES_COLLECTION)->getDataCount(), 1);
  EXPECT_EQ(storedData(reread), std::vector<KaDbObjectId>{first[0]});
  EXPECT_FALSE(first[1].isErased());

  // No sub-managers: the manager's entry goes.
  KaDbObjectContextDataManager empty;
  ASSERT_EQ(empty.saveToExtensionDictionary(pOwner.get()), eOk);
  KaDbDictionaryPtr pExt = KaDbDictionary::cast(pOwner->extensionDictionary().openObject(KaDb::kForRead).get());
  EXPECT_FALSE(pExt->has(KaString(ACDBCONTEXTDATAMANAGER)));
}

// Stored data can't change its class in place, so replacing it takes two steps: removing the old
// data together with its persistent copy, then saving the new data, which gets an object and id of
// its own.
TEST_F(ContextData, RemovedDataIsErasedAndNewDataStoredAnew)
{
  const KaDbObjectId half = addScale(L"1:2", 1, 2);
  KaDbDictionaryPtr pOwner = KaDbDictionary::createObject();
  m_pDb->addKaDbObject(pOwner);
  KaDbObjectContextDataManager manager;
  auto pSub = std::make_unique<KaDbContextDataSubManager>(KADB_ANNOTATIONSCALES_COLLECTION);
  // The first data is of the scale class itself and its replacement of the derived class, both for
  // the same scale.
  KaDbAnnotScaleObjectContextDataPtr pPlain = KaDbAnnotScaleObjectContextData::createObject();
  KaDbAnnotScaleObjectContextDataImpl::getImpl(pPlain.get())->m_scaleId = half;
  pSub->addContextData(pPlain.get());
  manager.addSubManager(std::move(pSub));
  ASSERT_EQ(manager.saveToExtensionDictionary(pOwner.get()), eOk);
  const KaDbObjectId old = storedData(manager).at(0);
  // The data of the scale is replaced by data of another class.
  KaDbContextDataSubManager* pOwn = manager.getSubManager(KADB_ANNOTATIONSCALES_COLLECTION);
  // The id is taken before the removal, which empties the list of entries.
  const KaDbObjectId kept = pOwn->entries()[0].first;
  pOwn->removeAllContextData(true);
  EXPECT_TRUE(old.isErased()); // the persistent copy went with it
  pOwn->addContextData(placed(half).get());
  ASSERT_EQ(manager.saveToExtensionDictionary(pOwner.get()), eOk);
  const std::vector<KaDbObjectId> now = storedData(manager);
  ASSERT_EQ(now.size(), 1u);
  EXPECT_NE(now[0], kept);
  // The new id alone would not prove the replacement; the cast shows that the stored object really
  // is of the new class.
  EXPECT_FALSE(KaDbBlkRefObjectContextData::cast(now[0].openObject(KaDb::kForRead).get()).isNull());
}

TEST_F(ContextData, InlineFormKeepsIdsOnlyOutsideCopies)
{
  const KaDbObjectId half = addScale(L"1:2", 1, 2);
  KaDbDictionaryPtr pOwner = KaDbDictionary::createObject();
  m_pDb->addKaDbObject(pOwner);
  KaDbObjectContextDataManager manager;
  auto pSub = std::make_unique<KaDbContextDataSubManager>(KADB_ANNOTATIONSCALES_COLLECTION);
  pSub->addContextData(placed(half).get());
  manager.addSubManager(std::move(pSub));
  // Saving first gives the dictionary and the entry real ids. Otherwise they would be null in the
  // undo case as well, and the two filers could not be told apart.
  ASSERT_EQ(manager.saveToExtensionDictionary(pOwner.get()), eOk);
  for (KaDb::FilerType type : {KaDb::kCopyFiler, KaDb::kUndoFiler})
  {
    KaMemoryDwgFiler dwg;
    dwg.setFilerType(type);
    ASSERT_EQ(manager.dwgOutFields(&dwg), eOk);
    dwg.rewind();
    KaDbObjectContextDataManager back;
    ASSERT_EQ(back.dwgInFields(pOwner.get(), &dwg), eOk);
    KaDbContextDataSubManager* pBack = back.getSubManager(KADB_ANNOTATIONSCALES_COLLECTION);
    ASSERT_NE(pBack, nullptr);
    ASSERT_EQ(pBack->getDataCount(), 1);
    const bool copy = type == KaDb::kCopyFiler;
    // A copy must come back with null ids, so that it does not lay claim to the original's stored
    // objects; undo must find those very objects again. The data itself and its scale id come
    // through both filers.
    EXPECT_EQ(pBack->entries()[0].first.isNull(), copy) << type;
    EXPECT_EQ(back.dictionaryId().isNull(), copy) << type;
    KaDbBlkRefObjectContextDataPtr pData = KaDbBlkRefObjectContextData::cast(pBack->entries()[0].second.get());
    ASSERT_FALSE(pData.isNull());
    EXPECT_EQ(pData->scaleFactors().sz, 4.0);
    EXPECT_EQ(pData->scaleId(), half);
  }
  // A class name that names no context data cannot be read back.
  KaMemoryDwgFiler bad;
  // The record is built by hand in the order the reader takes it: an id, a count of one, the
  // collection's name, an id, a count of one, an id and the class name. Null ids will do, because
  // the class name is what has to stop the reading.
  bad.wrHardPointerId(KaDbObjectId());
  bad.wrInt32(1);
  bad.wrString(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  bad.wrHardPointerId(KaDbObjectId());
  bad.wrInt32(1);
  bad.wrHardPointerId(KaDbObjectId());
  bad.wrString(KaString(L"AcDbScale"));
  bad.rewind();
  KaDbObjectContextDataManager none;
  try
  {
    none.dwgInFields(pOwner.get(), &bad);
    ADD_FAILURE() << "read a scale as context data";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
}
