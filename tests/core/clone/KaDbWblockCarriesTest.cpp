/*
 * Writes small source drawings out in their different forms, as a whole, as one block or as a list
 * of objects, and checks what reaches the new drawing besides the entities. The fixture's helpers
 * fill the shared source m_pDb and read names and ids back from a result, while some tests drive
 * the clone functions directly on a mapping. Further on, a recording context and event reactors
 * note the transforms and notices sent during write-outs, inserts and explodes. These recorders
 * live on the stack of a test, so each is detached from the drawing or event source it was added
 * to before the test ends.
 */
#include "KaDbAssocNetCloneCtx.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbClone.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbIdMapping.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbIdPair.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbObjectIterator.h"
#include "KaDbScale.h"
#include "KaDbSortentsTable.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbViewport.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbXrecord.h"
#include "KaError.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"
#include "KaResBuf.h"
#include "KaRoundTripDbTest.h"
#include "KaRxClass.h"
#include "KaRxEventImpl.h"
#include "KaRxEventReactor.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
// What a wblock carries besides the objects themselves: layers of external references, the viewports of
// the layouts, the scale list and the transform handed to an associative-network clone context.
class WblockCarries : public KaRoundTripDbTest
{
protected:
  // A null xrefBlock makes an ordinary layer. The reference is not read out of a name such as
  // X|USED: the caller passes the block as well, and the record is tied to it after it has joined
  // the table.
  KaDbObjectId addLayer(const wchar_t* name, const KaDbObjectId& xrefBlock = KaDbObjectId())
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(m_pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    const KaDbObjectId id = pTable->add(pLayer.get());
    if (!xrefBlock.isNull())
      KaDbSymbolTableRecordImpl::setXrefBlockIdOf(pLayer.get(), xrefBlock);
    return id;
  }
  KaDbObjectId addBlock(const wchar_t* name)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(name));
    return pTable->add(pBlock.get());
  }
  // An insert of the block "B" (made on first use) into the block, on the layer when one is given.
  KaDbObjectId addInsert(const KaDbObjectId& block, const KaDbObjectId& layer = KaDbObjectId())
  {
    // The table is opened for read in a scope of its own, so that it is closed again before
    // addBlock opens the same table for write.
    KaDbObjectId inserted;
    {
      KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject().get());
      inserted = pTable->getAt(KaString(L"B"));
    }
    if (inserted.isNull())
      inserted = addBlock(L"B");
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setDatabaseDefaults(m_pDb.get());
    pInsert->setBlockTableRecord(inserted);
    pInsert->setPosition(KaGePoint3d(1.0, 0.0, 0.0));
    if (!layer.isNull())
      pInsert->setLayer(layer);
    // The block is opened for write here, so a caller that has it open ends its own scope first,
    // as the DOOR test does.
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get());
    return pBlock->appendKaDbEntity(pInsert.get());
  }
  // As a set it shows whether a layer is there, not how often; recordsNamed is the one that counts
  // doubles.
  static std::set<std::string> layerNames(KaDbDatabase* pDb)
  {
    std::set<std::string> names;
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(pDb->getLayerTableId().safeOpenObject().get());
    for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
    {
      KaDbLayerTableRecordPtr p = KaDbLayerTableRecord::cast(it->getRecordId().safeOpenObject().get());
      names.insert(p->getName().toUtf8());
    }
    return names;
  }
  // Goes from the current paper space block to the layout it names, so the result follows
  // whichever block the drawing holds as its paper space.
  static KaDbLayoutPtr paperLayout(KaDbDatabase* pDb)
  {
    KaDbBlockTableRecordPtr pPaper = KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().safeOpenObject().get());
    return KaDbLayout::cast(pPaper->getLayoutId().safeOpenObject().get());
  }
  static void removeScaleList(KaDbDatabase* pDb)
  {
    KaDbDictionaryPtr pNod = KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
    if (pNod->has(KaString(L"ACAD_SCALELIST")))
    {
      // The old list is opened before its entry goes, because the entry is where its id is found.
      // Removing the entry and erasing the object are separate steps, and both are done.
      KaDbObjectPtr pOld = pNod->getAt(KaString(L"ACAD_SCALELIST")).safeOpenObject(KaDb::kForWrite);
      pNod->remove(KaString(L"ACAD_SCALELIST"));
      pOld->erase();
    }
    // Asked with false, the drawing reports the list without making one. A failed assertion here
    // only leaves this helper: the calling test is marked as failed but runs on.
    ASSERT_TRUE(pDb->getScaleListDictionaryId(false).isNull());
  }
  // The scale names of a drawing's list, each as often as it is listed.
  static std::multiset<std::string> scaleNames(KaDbDatabase* pDb)
  {
    // A multiset keeps doubles visible, so two scales named 1:1 give a count of 2. Entries that
    // are no scales are skipped, and the drawing must have a list already, since nothing makes one
    // here.
    std::multiset<std::string> names;
    KaDbDictionaryPtr pList = KaDbDictionary::cast(pDb->getScaleListDictionaryId(false).safeOpenObject().get());
    for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
    {
      KaDbScalePtr p = KaDbScale::cast(it->objectId().safeOpenObject().get());
      if (!p.isNull())
        names.insert(p->scaleName().toUtf8());
    }
    return names;
  }
};

// A wblock's mapping into the destination with the tables and the scale list copied.
KaSmartPtr<KaDbIdMappingImpl> scalesCopiedInto(KaDbDatabase* pSource, KaDbDatabase* pDest)
{
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  pMapping->setOrigDb(pSource);
  pMapping->setDestDb(pDest);
  pMapping->setDeepCloneContext(KaDb::kDcWblock);
  pMapping->setDuplicateRecordCloning(KaDb::kDrcReplace);
  // The standard containers are mapped before the scales, so a source that has no list yet still
  // has none at this step. Translating the references is left to the caller, which lets a test
  // call cloneScales a second time before xlateObjects.
  KaDbClone::wblockCloneTables(*pMapping);
  KaDbClone::cloneScales(pSource, *pMapping);
  return pMapping;
}

// How many records of the table bear the name, whatever its case.
int recordsNamed(const KaDbObjectId& tableId, const wchar_t* name)
{
  KaDbSymbolTablePtr pTable = KaDbSymbolTable::cast(tableId.safeOpenObject().get());
  int count = 0;
  for (KaSmartPtr<KaDbSymbolTableIterator> it = pTable->newIterator(); !it->done(); it->step())
  {
    KaDbSymbolTableRecordPtr p = KaDbSymbolTableRecord::cast(it->getRecordId().safeOpenObject().get());
    // The comparison is worth 1 or 0, so each match adds one; STANDARD and Standard both count for
    // the same name.
    count += p->getName().iCompare(KaString(name)) == 0;
  }
  return count;
}
} // namespace

TEST_F(WblockCarries, LayersOfExternalReferencesFollowVisretain)
{
  // Two layers depend on the reference X and differ only in use: an insert in model space sits on
  // X|USED, nothing sits on X|IDLE. PLAIN is unused too, but belongs to the drawing itself.
  const KaDbObjectId xref = addBlock(L"X");
  const KaDbObjectId used = addLayer(L"X|USED", xref);
  addLayer(L"X|IDLE", xref);
  addLayer(L"PLAIN");
  addInsert(m_pDb->getModelSpaceId(), used);
  // With VISRETAIN off only the unused X|IDLE stays behind; with it on, all three layers are
  // expected in the new drawing.
  const struct
  {
    bool visretain;
    bool idleCarried;
  } cases[] = {{false, false}, {true, true}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.visretain ? "VISRETAIN on" : "VISRETAIN off");
    m_pDb->setVISRETAIN(c.visretain);
    KaDbDatabasePtr pOut = m_pDb->wblock();
    ASSERT_FALSE(pOut.isNull());
    const std::set<std::string> names = layerNames(pOut.get());
    EXPECT_EQ(names.count("X|USED"), 1u);
    EXPECT_EQ(names.count("PLAIN"), 1u);
    EXPECT_EQ(names.count("X|IDLE"), c.idleCarried ? 1u : 0u);
  }
}

TEST_F(WblockCarries, TheNewDrawingTakesTheSettingsOfTheHeader)
{
  const KaDbObjectId layer = addLayer(L"CURRENT");
  m_pDb->setLTSCALE(2.5);
  m_pDb->setINSUNITS(KaDb::kUnitsMillimeters);
  m_pDb->setHYPERLINKBASE(KaString(L"http://example.org/"));
  m_pDb->setCLAYER(layer);
  m_pDb->setTILEMODE(false);
  m_pDb->setDimscale(4.0);
  m_pDb->setDimtxt(0.3);
  // The lambdas hold each write-out back until its turn in the loop, so it runs after the header
  // is set and under the trace of its own case.
  const struct
  {
    const char* what;
    std::function<KaDbDatabasePtr()> wblock;
  } cases[] = {{"whole drawing", [&] { return m_pDb->wblock(); }},
               {"model space", [&] { return m_pDb->wblock(m_pDb->getModelSpaceId()); }},
               {"objects", [&] { return m_pDb->wblock(KaDbObjectIdArray(), KaGePoint3d(1.0, 2.0, 3.0)); }}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The objects form is given an empty list here: no entity asks for the layer CURRENT, so it
    // can only arrive through the header.
    KaDbDatabasePtr pOut = c.wblock();
    ASSERT_FALSE(pOut.isNull());
    EXPECT_EQ(pOut->getLTSCALE(), 2.5);
    EXPECT_EQ(pOut->getINSUNITS(), KaDb::kUnitsMillimeters);
    EXPECT_EQ(pOut->getHYPERLINKBASE(), KaString(L"http://example.org/"));
    EXPECT_EQ(pOut->dimscale(), 4.0);
    EXPECT_EQ(pOut->dimtxt(), 0.3);
    // The current layer goes along in every form.
    ASSERT_EQ(pOut->getCLAYER().database(), pOut.get());
    // The database check comes first because an id taken over unchanged would still open a layer
    // named CURRENT, namely the source's own.
    KaDbLayerTableRecordPtr pCurrent = KaDbLayerTableRecord::cast(pOut->getCLAYER().safeOpenObject().get());
    EXPECT_EQ(pCurrent->getName().toUtf8(), "CURRENT");
  }
  // What the objects form sets itself wins over the header.
  KaDbDatabasePtr pObjects = m_pDb->wblock(KaDbObjectIdArray(), KaGePoint3d(1.0, 2.0, 3.0));
  // The point handed to the objects form becomes the insertion base of the new drawing.
  EXPECT_TRUE(pObjects->getINSBASE().isEqualTo(KaGePoint3d(1.0, 2.0, 3.0)));
  // The source was set to TILEMODE false above, so true here shows that the header's value was
  // overridden.
  EXPECT_TRUE(pObjects->getTILEMODE());
}

TEST_F(WblockCarries, TheActiveViewGoesAlongInTheWorldSystem)
{
  {
    // The scope closes the viewport record, open for write, before the drawing is written out.
    KaDbViewportTablePtr pTable = KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject().get());
    KaDbViewportTableRecordPtr pActive =
        KaDbViewportTableRecord::cast(pTable->getActiveViewportId().safeOpenObject(KaDb::kForWrite).get());
    pActive->setCenterPoint(KaGePoint2d(50.0, 60.0));
    pActive->setHeight(33.0);
    // A user system that is moved and turned: its origin lies at (10, 0, 0), its x axis runs along
    // the world's y and its y axis against the world's x. No part of it may show up in the new
    // drawing.
    pActive->setUcs(KaGePoint3d(10.0, 0.0, 0.0), KaGeVector3d::kYAxis, -KaGeVector3d::kXAxis);
  }
  // The braced list makes all three drawings before the body runs for the first of them.
  for (KaDbDatabasePtr pOut : {m_pDb->wblock(), m_pDb->wblock(m_pDb->getModelSpaceId()),
                               m_pDb->wblock(KaDbObjectIdArray(), KaGePoint3d::kOrigin)})
  {
    ASSERT_FALSE(pOut.isNull());
    // A second record of the name would mean that the source's active view was added beside the
    // new drawing's own instead of taking its place.
    EXPECT_EQ(recordsNamed(pOut->getViewportTableId(), L"*Active"), 1);
    KaDbViewportTablePtr pTable = KaDbViewportTable::cast(pOut->getViewportTableId().safeOpenObject().get());
    KaDbViewportTableRecordPtr pActive =
        KaDbViewportTableRecord::cast(pTable->getActiveViewportId().safeOpenObject().get());
    // Centre and height come over with their numbers unchanged, while the user system checked
    // below is reset to the world's.
    EXPECT_TRUE(pActive->centerPoint().isEqualTo(KaGePoint2d(50.0, 60.0)));
    EXPECT_EQ(pActive->height(), 33.0);
    KaGePoint3d origin;
    KaGeVector3d x, y;
    pActive->getUcs(origin, x, y);
    EXPECT_TRUE(origin.isEqualTo(KaGePoint3d::kOrigin));
    EXPECT_TRUE(x.isEqualTo(KaGeVector3d::kXAxis));
    EXPECT_TRUE(y.isEqualTo(KaGeVector3d::kYAxis));
  }
}

TEST_F(WblockCarries, TheSpaceStandingForABlockTakesWhatTheBlockHolds)
{
  const KaDbObjectId block = addBlock(L"DOOR");
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.safeOpenObject(KaDb::kForWrite).get());
    pBlock->setComments(KaString(L"a door"));
    pBlock->setExplodable(false);
    pBlock->setBlockInsertUnits(KaDb::kUnitsMillimeters);
    // The application name is registered in the source before extended data under that name is
    // attached to the block.
    m_pDb->newRegApp(KaString(L"DOORMAKER"));
    // The chain has two links, the application name and then the string, which is why the check
    // further down reads the text from next() and not from the head.
    KaResBufPtr pXData = KaResBuf::newRb(1001, KaString(L"DOORMAKER"));
    pXData->setNext(KaResBuf::newRb(1000, KaString(L"oak")).get());
    pBlock->setXData(pXData.get());
    pBlock->createExtensionDictionary();
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(pBlock->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    KaDbXrecordPtr pRecord = KaDbXrecord::createObject();
    pDict->setAt(KaString(L"KEEP"), pRecord.get());
  }
  // Puts an insert of B inside DOOR, so that the block has an entity to write out as well as its
  // own properties.
  addInsert(block);
  KaDbDatabasePtr pOut = m_pDb->wblock(block);
  ASSERT_FALSE(pOut.isNull());
  // The block written out has no record of its own to look for: its contents and properties are
  // expected on the model space of the new drawing.
  KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(pOut->getModelSpaceId().safeOpenObject().get());
  EXPECT_EQ(pModel->comments(), KaString(L"a door"));
  EXPECT_FALSE(pModel->explodable());
  EXPECT_EQ(pModel->blockInsertUnits(), KaDb::kUnitsMillimeters);
  KaResBufPtr pXData = pModel->xData(L"DOORMAKER");
  ASSERT_FALSE(pXData.isNull());
  ASSERT_FALSE(pXData->next().isNull());
  EXPECT_EQ(pXData->next()->getString(), KaString(L"oak"));
  ASSERT_FALSE(pModel->extensionDictionary().isNull());
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pModel->extensionDictionary().safeOpenObject().get());
  const KaDbObjectId kept = pDict->getAt(KaString(L"KEEP"));
  ASSERT_FALSE(kept.isNull());
  // Being in the new drawing is not enough: the record must also name the copied dictionary as its
  // owner, or the entry and its owner would disagree.
  EXPECT_EQ(kept.database(), pOut.get());
  EXPECT_EQ(kept.safeOpenObject()->ownerId(), pModel->extensionDictionary());
  // The drawing written out keeps its own.
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.safeOpenObject().get());
  KaDbDictionaryPtr pOwn = KaDbDictionary::cast(pBlock->extensionDictionary().safeOpenObject().get());
  // The copy must be a second record. Had the entry been moved instead, the source's dictionary
  // would have lost it, which the count of 1 also rules out.
  EXPECT_NE(pOwn->getAt(KaString(L"KEEP")), kept);
  EXPECT_EQ(pOwn->numEntries(), 1u);
}

TEST_F(WblockCarries, TheStandardTextStyleReplacesTheNewDrawingsOwn)
{
  {
    // Both drawings have a style called Standard, so the size 4.5 and the font file mark the
    // source's record and tell which of the two ended up in the result.
    KaDbTextStyleTableRecordPtr pStandard =
        KaDbTextStyleTableRecord::cast(m_pDb->getTextStyleStandardId().safeOpenObject(KaDb::kForWrite).get());
    pStandard->setTextSize(4.5);
    pStandard->setFileName(KaString(L"romans.shx"));
  }
  for (KaDbDatabasePtr pOut : {m_pDb->wblock(), m_pDb->wblock(m_pDb->getModelSpaceId()),
                               m_pDb->wblock(KaDbObjectIdArray(), KaGePoint3d::kOrigin)})
  {
    ASSERT_FALSE(pOut.isNull());
    KaDbTextStyleTableRecordPtr pStandard =
        KaDbTextStyleTableRecord::cast(pOut->getTextStyleStandardId().safeOpenObject().get());
    // The style is reached through the drawing's own Standard id, so this also shows that the id
    // still leads to a record after the replacement.
    ASSERT_FALSE(pStandard.isNull());
    EXPECT_EQ(pStandard->getName(), KaString(L"Standard"));
    EXPECT_EQ(pStandard->textSize(), 4.5);
    EXPECT_EQ(pStandard->fileName(), KaString(L"romans.shx"));
    // One record of the name.
    EXPECT_EQ(recordsNamed(pOut->getTextStyleTableId(), L"Standard"), 1);
  }
}

TEST_F(WblockCarries, APaperSpaceBlockOfALayoutNotCurrentBecomesThePaperSpace)
{
  KaDbObjectId sheet;
  // The new layout's block is handed back through sheet. The checks below make sure it exists and
  // is not the current paper space, since otherwise the test would only repeat the ordinary case.
  m_pDb->createLayout(KaString(L"Sheet 2"), &sheet);
  ASSERT_FALSE(sheet.isNull());
  ASSERT_NE(sheet, m_pDb->getPaperSpaceId());
  addInsert(sheet);
  addInsert(sheet);
  // The name is kept as a plain string, so the block can be closed before the write-out and the
  // name still compared afterwards.
  std::string sheetName;
  {
    KaDbBlockTableRecordPtr pSheet = KaDbBlockTableRecord::cast(sheet.safeOpenObject().get());
    sheetName = pSheet->getName().toUtf8();
  }
  KaDbDatabasePtr pOut = m_pDb->wblock(sheet);
  ASSERT_FALSE(pOut.isNull());
  KaDbBlockTableRecordPtr pPaper = KaDbBlockTableRecord::cast(pOut->getPaperSpaceId().safeOpenObject().get());
  int inserts = 0;
  // The cast gives null for anything but a block reference, so other entities in the paper space,
  // such as viewports, add 0 and only the two inserts are counted.
  for (KaDbObjectIteratorPtr it = pPaper->newIterator(); !it->done(); it->step())
    inserts += !KaDbBlockReference::cast(it->objectId().safeOpenObject().get()).isNull();
  EXPECT_EQ(inserts, 2);
  // No block record of its own: its name, if the new drawing has it, is the paper space's.
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pOut->getBlockTableId().safeOpenObject().get());
  // Two outcomes are fine: the new drawing has no block of that name, or the name belongs to its
  // paper space. A third record under the name would mean the sheet was copied as a block as well.
  const KaDbObjectId same = pTable->getAt(KaString(sheetName.c_str()));
  EXPECT_TRUE(same.isNull() || same == pOut->getPaperSpaceId());
  KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(pOut->getModelSpaceId().safeOpenObject().get());
  // The contents went to paper space, so model space must have nothing to iterate over.
  EXPECT_TRUE(pModel->newIterator()->done());
}

TEST_F(WblockCarries, ALayerTheHeaderDoesNotNameIsRefusedForTheObjectsForm)
{
  // LOOSE is never made the current layer, so the header has no claim on it and it stands in the
  // list purely as an object to copy.
  const KaDbObjectId layer = addLayer(L"LOOSE");
  KaDbObjectIdArray ids;
  ids.append(layer);
  KaDbDatabasePtr pOut;
  try
  {
    pOut = m_pDb->wblock(ids, KaGePoint3d::kOrigin);
    // ADD_FAILURE records the fault and carries on, where FAIL would return and leave out the
    // check after the handler.
    ADD_FAILURE() << "a layer was taken as an entity";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), static_cast<KaResult>(25));
  }
  // The error is thrown before the assignment takes place, so pOut still has the null it started
  // with.
  EXPECT_TRUE(pOut.isNull());
}

TEST_F(WblockCarries, ModelSpaceKeepsItsDrawOrderInEachForm)
{
  // Five entities stored A B C D E and drawn A C B D E.
  KaDbObjectIdArray ids;
  for (int i = 0; i < 5; ++i)
    ids.append(addInsert(m_pDb->getModelSpaceId()));
  {
    KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject().get());
    // Only the two listed entities trade places: C takes the second slot, which was B's, and B the
    // third, while A, D and E stay where they are.
    pModel->getSortentsTable(KaDb::kForWrite, true)->setRelativeDrawOrder({ids[2], ids[1]});
  }
  const struct
  {
    const char* what;
    std::function<KaDbDatabasePtr()> wblock;
  } cases[] = {{"whole drawing", [&] { return m_pDb->wblock(); }},
               {"model space", [&] { return m_pDb->wblock(m_pDb->getModelSpaceId()); }},
               {"objects", [&] { return m_pDb->wblock(ids, KaGePoint3d::kOrigin); }}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    KaDbDatabasePtr pOut = c.wblock();
    ASSERT_FALSE(pOut.isNull());
    KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(pOut->getModelSpaceId().safeOpenObject().get());
    // The ids are read from the new drawing, because the source's ids mean nothing there. Their
    // stored order stands for A B C D E.
    std::vector<KaDbObjectId> stored;
    for (KaDbObjectIteratorPtr it = pModel->newIterator(); !it->done(); it->step())
      stored.push_back(it->objectId());
    ASSERT_EQ(stored.size(), 5u);
    // Asked with false, so a table found here was brought by the write-out and not made by the
    // question.
    KaSmartPtr<KaDbSortentsTable> pTable = pModel->getSortentsTable(KaDb::kForRead, false);
    ASSERT_FALSE(pTable.isNull());
    std::vector<KaDbObjectId> drawn;
    pTable->getFullDrawOrder(drawn);
    // Indexes 0 2 1 3 4 spell A C B D E, the order in which the source draws them.
    EXPECT_EQ(drawn, (std::vector<KaDbObjectId>{stored[0], stored[2], stored[1], stored[3], stored[4]}));
  }
}

TEST_F(WblockCarries, AModelSpaceInStoredOrderGivesTheNewDrawingNoDrawOrderTable)
{
  KaDbObjectIdArray ids;
  for (int i = 0; i < 3; ++i)
    ids.append(addInsert(m_pDb->getModelSpaceId()));
  for (KaDbDatabasePtr pOut : {m_pDb->wblock(), m_pDb->wblock(ids, KaGePoint3d::kOrigin)})
  {
    ASSERT_FALSE(pOut.isNull());
    KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(pOut->getModelSpaceId().safeOpenObject().get());
    // The false matters: a table created on request would never be null and the check could not
    // hold.
    EXPECT_TRUE(pModel->getSortentsTable(KaDb::kForRead, false).isNull());
  }
}

TEST_F(WblockCarries, TheLayoutsOfTheNewDrawingListTheirCopiedViewports)
{
  for (int i = 0; i < 2; ++i)
  {
    KaDbViewportPtr p = KaDbViewport::createObject();
    // The centres lie 5 apart and the width is 4, so the first viewport spans x from -2 to 2 and
    // the second from 3 to 7, without overlap.
    p->setCenterPoint(KaGePoint3d(5.0 * i, 0.0, 0.0));
    p->setWidth(4.0);
    p->setHeight(3.0);
    // The paper space is opened afresh in each round and closed at its end, so it is not open for
    // write when the layout is read below.
    KaDbBlockTableRecordPtr pPaper = KaDbBlockTableRecord::cast(m_pDb->getPaperSpaceId().safeOpenObject(KaDb::kForWrite).get());
    pPaper->appendKaDbEntity(p.get());
  }
  // The layout may list more viewports than the two added, so the copies are compared with this
  // count and not with 2.
  const std::size_t inSource = paperLayout(m_pDb.get())->getViewportArray().size();
  ASSERT_GE(inSource, 2u);
  for (KaDbDatabasePtr pOut : {m_pDb->wblock(), m_pDb->wblock(m_pDb->getPaperSpaceId())})
  {
    ASSERT_FALSE(pOut.isNull());
    KaDbLayoutPtr pLayout = paperLayout(pOut.get());
    const std::vector<KaDbObjectId> listed = pLayout->getViewportArray();
    EXPECT_EQ(listed.size(), inSource);
    for (const KaDbObjectId& id : listed)
    {
      // A list copied without translation would have the right length but hold the source's ids;
      // the drawing and the owner are therefore checked for each entry.
      EXPECT_EQ(id.database(), pOut.get());
      KaDbViewportPtr p = KaDbViewport::cast(id.safeOpenObject().get());
      EXPECT_EQ(p->ownerId(), pOut->getPaperSpaceId());
    }
    EXPECT_FALSE(pLayout->overallVportId().isNull());
  }
}

TEST_F(WblockCarries, TheScaleListGoesAlongWithoutDoublesOrLooseScales)
{
  // A scale the new drawing's defaults lack, and the defaults themselves once each.
  KaDbScalePtr pMine = KaDbScale::createObject();
  // The name is one the default scales lack, so finding it in a result proves that it came from
  // this source.
  pMine->setScaleName(KaString(L"Mine 1:7"));
  pMine->setPaperUnits(1.0);
  pMine->setDrawingUnits(7.0);
  // Here true makes the list if the drawing has none, so the entry can be set either way.
  KaDbDictionaryPtr pList = KaDbDictionary::cast(m_pDb->getScaleListDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
  pList->setAt(KaString(L"MINE"), pMine.get());
  // Both objects are let go before the write-outs, which have to read the list and the scale
  // themselves.
  pList.release();
  pMine.release();
  const std::multiset<std::string> source = scaleNames(m_pDb.get());
  for (KaDbDatabasePtr pOut : {m_pDb->wblock(), m_pDb->wblock(m_pDb->getModelSpaceId()),
                               m_pDb->wblock(KaDbObjectIdArray(), KaGePoint3d::kOrigin)})
  {
    ASSERT_FALSE(pOut.isNull());
    const std::multiset<std::string> out = scaleNames(pOut.get());
    EXPECT_EQ(out.count("Mine 1:7"), 1u);
    // This scale is in the source and among the new drawing's defaults alike; a count of 2 would
    // mean the lists were joined without matching equal scales.
    EXPECT_EQ(out.count("1:1"), 1u);
    for (const std::string& name : source)
      EXPECT_EQ(out.count(name), 1u) << name;
  }
}

TEST_F(WblockCarries, CloneScalesIntoADrawingWithoutAListCopiesTheWholeList)
{
  KaDbDatabasePtr pDest = m_host.createDatabase(true);
  // Without a list in the destination there is nothing to join, so the source's list itself has to
  // be copied.
  removeScaleList(pDest.get());
  KaSmartPtr<KaDbIdMappingImpl> pMapping = scalesCopiedInto(m_pDb.get(), pDest.get());
  // Once more: a scale copied already is not copied again.
  KaDbClone::cloneScales(m_pDb.get(), *pMapping);
  // Translation comes after both cloning calls, once the mapping holds the pairs it works from.
  KaDbClone::xlateObjects(*pMapping);
  const KaDbObjectId list = pDest->getScaleListDictionaryId(false);
  ASSERT_FALSE(list.isNull());
  // The source list must be paired with the very list the destination now reports, not merely with
  // one of equal contents.
  KaDbIdPair pair(m_pDb->getScaleListDictionaryId(false), KaDbObjectId(), false, false, false);
  ASSERT_TRUE(pMapping->compute(pair));
  EXPECT_EQ(pair.value(), list);
  EXPECT_EQ(scaleNames(pDest.get()), scaleNames(m_pDb.get()));
  // Every copy sits in the list under the key its source has.
  KaDbDictionaryPtr pFrom = KaDbDictionary::cast(m_pDb->getScaleListDictionaryId(false).safeOpenObject().get());
  KaDbDictionaryPtr pTo = KaDbDictionary::cast(list.safeOpenObject().get());
  EXPECT_EQ(pTo->numEntries(), pFrom->numEntries());
  for (KaDbDictionaryIteratorPtr it = pFrom->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    KaDbIdPair scale(it->objectId(), KaDbObjectId(), false, false, false);
    ASSERT_TRUE(pMapping->compute(scale));
    // The destination had no scales left to stand in, so each source scale must be marked as a
    // real copy.
    EXPECT_TRUE(scale.isCloned());
    EXPECT_EQ(pTo->getAt(it->name()), scale.value());
  }
}

TEST_F(WblockCarries, ASourceListMeetingADestinationListJoinsItInsteadOfStandingAlone)
{
  // The source's list made only once the standard containers are mapped, as a drawing without one is.
  removeScaleList(m_pDb.get());
  KaDbDatabasePtr pDest = m_host.createDatabase(true);
  // The id is kept from before the cloning, so that the checks below can tell whether the list was
  // kept or replaced.
  const KaDbObjectId destList = pDest->getScaleListDictionaryId(false);
  ASSERT_FALSE(destList.isNull());
  // The destination's scales are noted now, because after the cloning they could no longer be told
  // from those that were brought in.
  std::vector<KaDbObjectId> destScales;
  {
    KaDbDictionaryPtr pList = KaDbDictionary::cast(destList.safeOpenObject().get());
    for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
      destScales.push_back(it->objectId());
  }
  KaSmartPtr<KaDbIdMappingImpl> pMapping = scalesCopiedInto(m_pDb.get(), pDest.get());
  KaDbClone::xlateObjects(*pMapping);
  KaDbIdPair pair(m_pDb->getScaleListDictionaryId(false), KaDbObjectId(), false, false, false);
  ASSERT_TRUE(pMapping->compute(pair));
  EXPECT_EQ(pair.value(), destList);
  EXPECT_EQ(pDest->getScaleListDictionaryId(false), destList);
  // Each source scale stands for a scale the list holds.
  KaDbDictionaryPtr pFrom = KaDbDictionary::cast(m_pDb->getScaleListDictionaryId(false).safeOpenObject().get());
  KaDbDictionaryPtr pTo = KaDbDictionary::cast(destList.safeOpenObject().get());
  for (KaDbDictionaryIteratorPtr it = pFrom->newIterator(KaRx::kDictCollated); !it->done(); it->next())
  {
    KaDbIdPair scale(it->objectId(), KaDbObjectId(), false, false, false);
    ASSERT_TRUE(pMapping->compute(scale));
    // The value may be a fresh copy or a scale the destination had already; either way the list
    // must hold it.
    EXPECT_TRUE(pTo->has(scale.value())) << it->name().toUtf8();
  }
  // The scales the destination had are still listed: none is left to an owner that is gone.
  for (const KaDbObjectId& id : destScales)
  {
    KaDbObjectPtr pScale = id.openObject(KaDb::kForRead);
    ASSERT_FALSE(pScale.isNull());
    // Both directions are checked: the scale names the list as its owner, and the list has the
    // scale among its entries.
    EXPECT_EQ(pScale->ownerId(), destList);
    EXPECT_TRUE(pTo->has(id));
  }
  EXPECT_EQ(scaleNames(pDest.get()), scaleNames(m_pDb.get()));
}

TEST_F(WblockCarries, CloneScalesGivesASourceWithoutAListOneFirst)
{
  removeScaleList(m_pDb.get());
  // An empty selection is enough, since the scale list goes along whatever entities are written
  // out.
  KaDbDatabasePtr pOut = m_pDb->wblock(KaDbObjectIdArray(), KaGePoint3d::kOrigin);
  ASSERT_FALSE(pOut.isNull());
  // The write-out changes the source here: it had no list before and has one afterwards, which the
  // comparison below depends on.
  EXPECT_FALSE(m_pDb->getScaleListDictionaryId(false).isNull());
  EXPECT_EQ(scaleNames(pOut.get()), scaleNames(m_pDb.get()));
}

namespace
{
// The associative networks' clone context, as their module would make it.
class RecordingCloneCtx : public KaDbAssocNetCloneCtx
{
public:
  // Null until a test registers the class, and isA hands it out as it stands, so the context's
  // class is unknown before registration.
  static inline KaRxClass* g_pDesc = nullptr;
  KaRxClass* isA() const override { return g_pDesc; }
  // The transform is stored by value, so the record stays valid after the caller's matrix is gone.
  void setActionTransform(const KaGeMatrix3d& transform) override { transforms.push_back(transform); }
  std::vector<KaGeMatrix3d> transforms;
};

// Attaches the context to each drawing a wblock makes, as the module would on being told of it.
class AttachOnWblock : public KaRxEventReactor
{
public:
  void wblockNotice(KaDbDatabase* pDb) override
  {
    // The cast selects the addReactor of KaDbObject, which takes an object reactor such as the
    // context, as opposed to an event reactor.
    if (pCtx)
      static_cast<const KaDbObject*>(pDb)->addReactor(pCtx);
  }
  void endWblock(KaDbDatabase* pDb) override
  {
    // Detaches the context once the write-out has ended, so the new drawing does not keep a
    // pointer to an object on the test's stack.
    if (pCtx)
      static_cast<const KaDbObject*>(pDb)->removeReactor(pCtx);
  }
  // Not owned. Null switches both handlers off, and whoever sets it keeps the context alive while
  // this reactor is attached.
  KaDbObjectReactor* pCtx = nullptr;
};

// Looks after the class descriptor of the recording context. A test starts without it and
// registers it when needed, and TearDown deletes it, so no registration is carried over to the
// next test.
class CloneContext : public WblockCarries
{
protected:
  void TearDown() override
  {
    if (RecordingCloneCtx::g_pDesc)
      deleteKaRxClass(RecordingCloneCtx::g_pDesc);
    // Reset after deletion, because the pointer is static and the next test would otherwise start
    // with a dangling one.
    RecordingCloneCtx::g_pDesc = nullptr;
    WblockCarries::TearDown();
  }
  void registerContextClass()
  {
    // To be called once in a test at most: a second call would overwrite the only pointer by which
    // TearDown deletes the first descriptor.
    RecordingCloneCtx::g_pDesc = newKaRxClass(KaString(KaDbAssocNetCloneCtx::kClassName), KaDbObjectReactor::desc());
  }
  void setActiveUcs(const KaGePoint3d& origin, const KaGeVector3d& x, const KaGeVector3d& y)
  {
    KaDbViewportTablePtr pTable = KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject().get());
    KaDbViewportTableRecordPtr pActive =
        KaDbViewportTableRecord::cast(pTable->getActiveViewportId().safeOpenObject(KaDb::kForWrite).get());
    pActive->setUcs(origin, x, y);
  }
};
} // namespace

TEST_F(CloneContext, FoundOnlyWhenItsClassIsRegisteredAndItIsAttached)
{
  // Lives on the stack, so it is taken off the drawing again before the test ends.
  KaStaticRxObject<RecordingCloneCtx> ctx;
  const KaGeMatrix3d move = KaGeMatrix3d::translation(KaGeVector3d(1.0, 2.0, 3.0));
  // No class of that name: nothing is found, and handing a transform over does nothing.
  static_cast<const KaDbObject*>(m_pDb.get())->addReactor(&ctx);
  // The context is attached at this point, so the null result is due to the missing class alone.
  EXPECT_TRUE(KaDbAssocNetCloneCtx::fromDatabase(m_pDb.get()).isNull());
  KaDbClone::setActionTransform(m_pDb.get(), move);
  EXPECT_TRUE(ctx.transforms.empty());
  registerContextClass();
  EXPECT_EQ(KaDbAssocNetCloneCtx::fromDatabase(m_pDb.get()).get(), &ctx);
  KaDbClone::setActionTransform(m_pDb.get(), move);
  ASSERT_EQ(ctx.transforms.size(), 1u);
  EXPECT_TRUE(ctx.transforms[0].isEqualTo(move));
  // Registered but not attached.
  static_cast<const KaDbObject*>(m_pDb.get())->removeReactor(&ctx);
  EXPECT_TRUE(KaDbAssocNetCloneCtx::fromDatabase(m_pDb.get()).isNull());
  // A null drawing is a valid question and is answered with null.
  EXPECT_TRUE(KaDbAssocNetCloneCtx::fromDatabase(nullptr).isNull());
}

TEST_F(CloneContext, AWblockOutOfAUserSystemHandsItsMoveToTheContext)
{
  registerContextClass();
  KaStaticRxObject<RecordingCloneCtx> ctx;
  KaStaticRxObject<AttachOnWblock> attach;
  attach.pCtx = &ctx;
  // The event source is shared beyond this test, so the reactor on it must come off again below.
  kaEventSource()->addReactor(&attach);
  addInsert(m_pDb->getModelSpaceId());
  m_pDb->wblock();
  // The world system moves nothing, and nothing is handed over.
  EXPECT_TRUE(ctx.transforms.empty());
  // The first write-out ran in the world system; from here on the active system has its origin at
  // (10, 0, 0) and its x axis along the world's y.
  setActiveUcs(KaGePoint3d(10.0, 0.0, 0.0), KaGeVector3d::kYAxis, -KaGeVector3d::kXAxis);
  m_pDb->wblock();
  // Taken off before the assertion, which returns from the test when it fails and would leave a
  // dead stack object attached.
  kaEventSource()->removeReactor(&attach);
  ASSERT_EQ(ctx.transforms.size(), 1u);
  // The move takes the system's origin to the world's, and its x axis onto the world's.
  EXPECT_TRUE((ctx.transforms[0] * KaGePoint3d(10.0, 0.0, 0.0)).isEqualTo(KaGePoint3d::kOrigin));
  // The point (10, 1, 0) lies one unit from the system's origin along its x axis, so it has the
  // coordinates (1, 0, 0) in that system and lands there in the world.
  EXPECT_TRUE((ctx.transforms[0] * KaGePoint3d(10.0, 1.0, 0.0)).isEqualTo(KaGePoint3d(1.0, 0.0, 0.0)));
}

TEST_F(CloneContext, AnInsertOrAnExplodeThatMovesHandsTheMoveToTheContext)
{
  registerContextClass();
  KaStaticRxObject<RecordingCloneCtx> ctx;
  static_cast<const KaDbObject*>(m_pDb.get())->addReactor(&ctx);
  const KaGeMatrix3d move = KaGeMatrix3d::translation(KaGeVector3d(1.0, 2.0, 3.0));
  // The source needs an entity in its model space, since an insert of an empty drawing would have
  // nothing to move.
  KaDbDatabasePtr pSource = m_host.createDatabase(true);
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pSource->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"S"));
    const KaDbObjectId block = pTable->add(pBlock.get());
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setDatabaseDefaults(pSource.get());
    pInsert->setBlockTableRecord(block);
    KaDbBlockTableRecord::cast(pSource->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pInsert.get());
  }
  // An identity transform moves nothing, so as with the world system no call to the context is
  // expected.
  m_pDb->insert(KaGeMatrix3d::kIdentity, pSource.get());
  EXPECT_TRUE(ctx.transforms.empty());
  m_pDb->insert(move, pSource.get());
  ASSERT_EQ(ctx.transforms.size(), 1u);
  EXPECT_TRUE(ctx.transforms[0].isEqualTo(move));
  // A reference exploded into model space: its block's contents move by the reference's transform.
  ctx.transforms.clear();
  // The helper places the reference at (1, 0, 0), so its transform is not the identity and the
  // explode has a move to hand over.
  const KaDbObjectId reference = addInsert(m_pDb->getModelSpaceId());
  KaDbBlockReferencePtr pReference = KaDbBlockReference::cast(reference.safeOpenObject().get());
  // Kept outside the scope so that the block table is closed before the nested reference is made.
  KaDbObjectId inner;
  {
    // The block "B" holds an insert of "S2", so that the explode has something to move.
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pInner = KaDbBlockTableRecord::createObject();
    pInner->setName(KaString(L"S2"));
    inner = pTable->add(pInner.get());
  }
  {
    KaDbBlockReferencePtr pNested = KaDbBlockReference::createObject();
    pNested->setDatabaseDefaults(m_pDb.get());
    pNested->setBlockTableRecord(inner);
    KaDbBlockTableRecord::cast(pReference->blockTableRecord().safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(pNested.get());
  }
  // Opened only now, because addInsert above opens model space for write itself.
  KaDbBlockTableRecordPtr pModel = KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
  EXPECT_EQ(pReference->explodeToBlock(pModel.get()), eOk);
  // As above, the context comes off before an assertion that could leave the test early.
  static_cast<const KaDbObject*>(m_pDb.get())->removeReactor(&ctx);
  ASSERT_EQ(ctx.transforms.size(), 1u);
  EXPECT_TRUE(ctx.transforms[0].isEqualTo(pReference->blockTransform()));
}

namespace
{
// Writes down the name of each notice as it arrives, so that one comparison of the log checks
// which notices came and in what order. The abort notices are recorded too, so an unexpected one
// would show up.
class Announced : public KaRxEventReactor
{
public:
  void wblockNotice(KaDbDatabase*) override { log.push_back("wblockNotice"); }
  void beginDeepClone(KaDbDatabase*, KaDbIdMapping&) override { log.push_back("beginDeepClone"); }
  void beginWblock(KaDbDatabase*, KaDbDatabase*) override { log.push_back("beginWblock"); }
  void abortDeepClone(KaDbIdMapping&) override { log.push_back("abortDeepClone"); }
  void abortWblock(KaDbDatabase*) override { log.push_back("abortWblock"); }
  void endDeepClone(KaDbIdMapping&) override { log.push_back("endDeepClone"); }
  void endWblock(KaDbDatabase*) override { log.push_back("endWblock"); }
  std::vector<std::string> log;
};
} // namespace

TEST_F(WblockCarries, AFailureSettingUpTheNewDrawingAnnouncesNoCopy)
{
  KaStaticRxObject<Announced> announced;
  kaEventSource()->addReactor(&announced);
  m_pDb->wblock();
  // A write-out that succeeds sends wblockNotice while the new drawing is being set up and the
  // begin notices only after that; the ends follow in the order of the begins.
  EXPECT_EQ(announced.log, (std::vector<std::string>{"wblockNotice", "beginDeepClone", "beginWblock", "endDeepClone",
                                                     "endWblock"}));
  announced.log.clear();
  // A scale list that is no dictionary cannot be copied.
  {
    // The scope closes the dictionary, open for write, before the write-out reads it. An Xrecord
    // takes the place of the list under the same key.
    KaDbDictionaryPtr pNod = KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
    KaDbObjectPtr pOld = pNod->getAt(KaString(L"ACAD_SCALELIST")).safeOpenObject(KaDb::kForWrite);
    pNod->remove(KaString(L"ACAD_SCALELIST"));
    pOld->erase();
    KaDbXrecordPtr pOdd = KaDbXrecord::createObject();
    pNod->setAt(KaString(L"ACAD_SCALELIST"), pOdd.get());
  }
  KaDbDatabasePtr pOut;
  EXPECT_THROW(pOut = m_pDb->wblock(), KaError);
  // The comparisons come after the reactor is off, so nothing later in the test can add to the
  // log.
  kaEventSource()->removeReactor(&announced);
  EXPECT_TRUE(pOut.isNull());
  // The failure comes before beginDeepClone, so no copy was announced, and for the same reason
  // neither an abort nor an end notice follows.
  EXPECT_EQ(announced.log, (std::vector<std::string>{"wblockNotice"}));
}
