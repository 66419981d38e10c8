// Copying between drawings through the database: deep clone within one drawing, wblock of a whole drawing,
// of one block and of a selection, insert as a named block and into model space, and the release of copies
// the destination refuses.
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbIdMappingImpl.h"
#include "KaDbLayerTable.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbRegAppTable.h"
#include "KaDbSortentsTable.h"
#include "KaDbStub.h"
#include "KaDbXrecord.h"
#include "KaDbEntity.h"
#include "KaDxfItems.h"
#include "KaDxfTestCore.h"
#include "KaGeExtents3d.h"
#include "KaRxInit.h"
#include "KaGeMatrix3d.h"
#include "KaResultOf.h"
#include "KaRxObjectImpl.h"
#include "KaStaticRxObject.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
using Ids = std::vector<KaDbObjectId>;
using Counts = std::map<std::wstring, int>;

// The drawings are made whole (standard records, layouts), which loads the entity module by name as the program
// does; its entities are made by class name.
class CopyBetweenDrawings : public KaDxfTestCore
{
protected:
  void SetUp() override
  {
    KaDxfTestCore::SetUp();
    // Both drawings are created with their standard content, so tables and an empty model space
    // are there before a test adds anything.
    m_pSource = m_host.createDatabase(true);
    m_pDest = m_host.createDatabase(true);
  }
  void TearDown() override
  {
    // The drawings were made by the base fixture's host, so they go before the base is torn down.
    m_pSource.release();
    m_pDest.release();
    KaDxfTestCore::TearDown();
  }
  static KaDbEntityPtr newEntity(const wchar_t* className)
  {
    // The class dictionary knows an entity class once its module is loaded, which creating the
    // drawings in SetUp has done. An unknown name gives a null entry and ends in an exception that
    // carries the name, instead of a null dereference below.
    const KaRxObjectPtr pEntry = karxClassDictionary()->getAt(KaString(className));
    KaRxClass* pClass = static_cast<KaRxClass*>(pEntry.get());
    if (!pClass)
      throw KaError(eNotThatKindOfClass, KaString(className));
    return KaDbEntity::cast(pClass->create().get());
  }
  static KaGePoint3d startOf(const KaDbObjectId& id)
  {
    // The lowest corner of the extents stands for the position. That holds for the lines of
    // addLine, which have no length.
    KaGeExtents3d extents;
    KaDbEntity::cast(id.safeOpenObject().get())->getGeomExtents(extents);
    return extents.minPoint();
  }

  static KaDbObjectId addLayer(KaDbDatabase* pDb, const wchar_t* name, KaInt16 color)
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(pDb->getLayerTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::createObject();
    pLayer->setName(KaString(name));
    KaCmColor c;
    c.setColorIndex(color);
    pLayer->setColor(c);
    return pTable->add(pLayer.get());
  }
  static KaDbObjectId addTo(const KaDbObjectId& blockId, KaDbEntity* pEntity)
  {
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForWrite).get());
    return pBlock->appendKaDbEntity(pEntity);
  }
  // A line of no length at the point.
  static KaDbObjectId addLine(const KaDbObjectId& blockId, const KaGePoint3d& at, const KaDbObjectId& layer = KaDbObjectId())
  {
    KaDbEntityPtr pLine = newEntity(L"AcDbLine");
    KaGeMatrix3d move;
    move.setToTranslation(at - KaGePoint3d::kOrigin);
    // A new line has both ends at the origin, so moving it by the point's offset puts both ends on
    // the point.
    pLine->transformBy(move);
    const KaDbObjectId id = addTo(blockId, pLine.get());
    // The layer is set once the line is in the drawing, because the layer id belongs to that
    // drawing. A null id leaves the line's layer alone.
    if (!layer.isNull())
      pLine->setLayer(layer);
    return id;
  }
  static KaDbObjectId addBlock(KaDbDatabase* pDb, const wchar_t* name, const KaGePoint3d& origin = KaGePoint3d::kOrigin)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(name));
    pBlock->setOrigin(origin);
    // The record joins the table first, so the circle is appended to a block that is already in
    // the drawing. That one circle is what the tests expect wherever they count DOOR or a copy of
    // it.
    const KaDbObjectId id = pTable->add(pBlock.get());
    pBlock->appendKaDbEntity(newEntity(L"AcDbCircle").get());
    return id;
  }
  // An insert of the block with one attribute, an extension dictionary holding an xrecord, and a reactor.
  static KaDbObjectId addInsert(const KaDbObjectId& space, const KaDbObjectId& block, const KaDbObjectId& reactor)
  {
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setBlockTableRecord(block);
    // The insert enters the drawing before it gets an attribute and a dictionary: these are
    // objects with ids and an owner, and need a drawing to live in.
    const KaDbObjectId id = addTo(space, pInsert.get());
    pInsert->appendAttribute(newEntity(L"AcDbAttribute").get());
    pInsert->createExtensionDictionary();
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(pInsert->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
    pDict->setAt(KaString(L"NOTE"), KaDbXrecord::createObject().get());
    if (!reactor.isNull())
      pInsert->addPersistentReactor(reactor);
    return id;
  }
  // Ids come in the block's iteration order. Tests rely on it to match a copy with its source by
  // index, as with inserted[0] for the first line.
  static Ids entitiesOf(const KaDbObjectId& block)
  {
    Ids ids;
    KaDbBlockTableRecordPtr p = KaDbBlockTableRecord::cast(block.safeOpenObject().get());
    for (KaDbObjectIteratorPtr it = p->newIterator(); !it->done(); it->step())
      ids.push_back(it->objectId());
    return ids;
  }
  // Counts only what the block holds directly: attributes and extension dictionaries hang from
  // their insert and do not appear. An absent type has no key, so a comparison with an expected
  // map also fails on an entity of a type not listed.
  static Counts countsOf(const KaDbObjectId& block)
  {
    Counts counts;
    for (const KaDbObjectId& id : entitiesOf(block))
      ++counts[id.safeOpenObject()->isA()->dxfName().c_str()];
    return counts;
  }
  static KaDbObjectId blockNamed(KaDbDatabase* pDb, const wchar_t* name)
  {
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().safeOpenObject().get());
    // A missing name gives a null id, which the tests check with isNull; nothing is thrown for it.
    return pTable->getAt(name);
  }
  static KaDbObjectId layerNamed(KaDbDatabase* pDb, const wchar_t* name)
  {
    KaDbLayerTablePtr pTable = KaDbLayerTable::cast(pDb->getLayerTableId().safeOpenObject().get());
    return pTable->getAt(name);
  }
  static KaDbObjectIdArray arrayOf(const Ids& ids)
  {
    KaDbObjectIdArray a;
    for (const KaDbObjectId& id : ids)
      a.append(id);
    return a;
  }

  // A small drawing: a layer, a block, model space with two lines and an insert of the block.
  void fillSource()
  {
    // Layer and block come first because the entities below refer to their ids.
    m_layer = addLayer(m_pSource.get(), L"WALLS", 5);
    m_block = addBlock(m_pSource.get(), L"DOOR", KaGePoint3d(1.0, 1.0, 0.0));
    const KaDbObjectId ms = m_pSource->getModelSpaceId();
    // Tests depend on this order: m_lines[0] is the line at the origin on WALLS, m_lines[1] the
    // one at (10, 20, 0) on the layer it gets by default.
    m_lines = {addLine(ms, KaGePoint3d(0, 0, 0), m_layer), addLine(ms, KaGePoint3d(10, 20, 0))};
    m_insert = addInsert(ms, m_block, KaDbObjectId());
  }

  KaDbDatabasePtr m_pSource;
  KaDbDatabasePtr m_pDest;
  // Null, and m_lines empty, until fillSource has run; SetUp does not call it.
  KaDbObjectId m_layer, m_block, m_insert;
  Ids m_lines;
};

const Counts kSourceModelSpace{{L"LINE", 2}, {L"INSERT", 1}};
} // namespace

TEST_F(CopyBetweenDrawings, DeepCloneCopiesAttributesExtensionDictionariesAndReactors)
{
  fillSource();
  const KaDbObjectId ms = m_pSource->getModelSpaceId();
  // The watcher is in the drawing but not in the list to clone, so cloning must neither copy it
  // nor drop the link to it.
  const KaDbObjectId watcher = m_pSource->addKaDbObject(KaDbXrecord::createObject().get());
  const KaDbObjectId source = addInsert(ms, m_block, watcher);
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  m_pSource->deepCloneObjects(arrayOf({source}), ms, *pMapping);
  // Only the key is filled in. The mapping looks it up in compute, which returns false when it is
  // not there and otherwise writes the copy's id and flags into the pair.
  KaDbIdPair pair(source, KaDbObjectId(), false, false, false);
  ASSERT_TRUE(pMapping->compute(pair));
  ASSERT_TRUE(pair.isCloned() && pair.isPrimary() && pair.isOwnerXlated());
  KaDbBlockReferencePtr pCopy = KaDbBlockReference::cast(pair.value().safeOpenObject().get());
  EXPECT_EQ(pCopy->ownerId(), ms);
  // The insert's own parts are doubled, but the block it shows is only referred to, so original
  // and copy name the same DOOR.
  EXPECT_EQ(pCopy->blockTableRecord(), m_block);
  KaDbObjectIteratorPtr pAttributes = pCopy->attributeIterator();
  ASSERT_FALSE(pAttributes->done());
  const KaDbObjectId attribute = pAttributes->objectId();
  // This check alone would also pass if the source's attribute had been moved to the copy, hence
  // the comparison with the original's id below.
  EXPECT_EQ(attribute.safeOpenObject()->ownerId(), pCopy->objectId());
  KaDbBlockReferencePtr pOriginal = KaDbBlockReference::cast(source.safeOpenObject().get());
  EXPECT_NE(attribute, pOriginal->attributeIterator()->objectId());
  const KaDbObjectId dict = pCopy->extensionDictionary();
  KaDbBlockReferencePtr pSource = KaDbBlockReference::cast(source.safeOpenObject().get());
  ASSERT_FALSE(dict.isNull());
  EXPECT_NE(dict, pSource->extensionDictionary());
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(dict.safeOpenObject().get());
  EXPECT_EQ(pDict->ownerId(), pCopy->objectId());
  const KaDbObjectId note = pDict->getAt(KaString(L"NOTE"));
  ASSERT_FALSE(note.isNull());
  EXPECT_EQ(note.safeOpenObject()->ownerId(), dict);
  // The reactor the source had is one of the copy's too (nothing copied it: it is kept as it was).
  const KaDbObjectIdArray reactors = pCopy->getPersistentReactors();
  bool hasWatcher = false;
  for (unsigned i = 0; i < reactors.length(); ++i)
    hasWatcher = hasWatcher || reactors[i] == watcher;
  EXPECT_TRUE(hasWatcher);
  // Three inserts: the one from fillSource, the source made above and its copy.
  EXPECT_EQ(countsOf(ms)[L"INSERT"], 3);
}

TEST_F(CopyBetweenDrawings, WblockOfTheWholeDrawingHoldsItsEntitiesBlocksAndLayers)
{
  fillSource();
  KaDbDatabasePtr pOut = m_pSource->wblock();
  ASSERT_FALSE(pOut.isNull());
  EXPECT_EQ(countsOf(pOut->getModelSpaceId()), kSourceModelSpace);
  const KaDbObjectId door = blockNamed(pOut.get(), L"DOOR");
  ASSERT_FALSE(door.isNull());
  EXPECT_EQ(countsOf(door), (Counts{{L"CIRCLE", 1}}));
  const KaDbObjectId walls = layerNamed(pOut.get(), L"WALLS");
  ASSERT_FALSE(walls.isNull());
  // An id left untranslated would still lead into the source drawing. So the drawing of each copy,
  // that of its layer, and the block an insert shows are compared with the output's own.
  for (const KaDbObjectId& id : entitiesOf(pOut->getModelSpaceId()))
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(id.safeOpenObject().get());
    EXPECT_EQ(pEntity->database(), pOut.get());
    EXPECT_EQ(pEntity->layerId().database(), pOut.get());
    if (KaDbBlockReferencePtr pInsert = KaDbBlockReference::cast(pEntity.get()); !pInsert.isNull())
      EXPECT_EQ(pInsert->blockTableRecord(), door);
  }
  // The source is unchanged.
  EXPECT_EQ(countsOf(m_pSource->getModelSpaceId()), kSourceModelSpace);
}

TEST_F(CopyBetweenDrawings, WblockOfOneBlockMakesItTheModelSpace)
{
  fillSource();
  // The content of DOOR becomes model space, so the record itself is not in the output, and its
  // origin (1, 1, 0) turns into the base point INSBASE.
  KaDbDatabasePtr pOut = m_pSource->wblock(m_block);
  EXPECT_EQ(countsOf(pOut->getModelSpaceId()), (Counts{{L"CIRCLE", 1}}));
  EXPECT_TRUE(blockNamed(pOut.get(), L"DOOR").isNull());
  EXPECT_TRUE(pOut->getINSBASE().isEqualTo(KaGePoint3d(1.0, 1.0, 0.0)));
  // Model space given: everything of it, and no block record dropped.
  KaDbDatabasePtr pWhole = m_pSource->wblock(m_pSource->getModelSpaceId());
  EXPECT_EQ(countsOf(pWhole->getModelSpaceId()), kSourceModelSpace);
  EXPECT_FALSE(blockNamed(pWhole.get(), L"DOOR").isNull());
}

TEST_F(CopyBetweenDrawings, WblockOfASelectionTakesOnlyItAndWhatItNeeds)
{
  fillSource();
  // The line picked is the one on WALLS and the insert shows DOOR, so that layer and that block
  // come along though neither was listed. The second line is not selected, hence one LINE.
  KaDbDatabasePtr pOut = m_pSource->wblock(arrayOf({m_lines[0], m_insert}), KaGePoint3d(5.0, 6.0, 0.0));
  EXPECT_EQ(countsOf(pOut->getModelSpaceId()), (Counts{{L"LINE", 1}, {L"INSERT", 1}}));
  EXPECT_FALSE(layerNamed(pOut.get(), L"WALLS").isNull());
  EXPECT_FALSE(blockNamed(pOut.get(), L"DOOR").isNull());
  EXPECT_TRUE(pOut->getINSBASE().isEqualTo(KaGePoint3d(5.0, 6.0, 0.0)));
  EXPECT_TRUE(pOut->getTILEMODE());
  // An id of another drawing is refused before anything is made.
  const KaDbObjectId foreign = addLine(m_pDest->getModelSpaceId(), KaGePoint3d(0, 0, 0));
  // The id is valid, but in m_pDest, while the call is made on m_pSource.
  EXPECT_EQ(kaResultOf([&] { m_pSource->wblock(arrayOf({foreign}), KaGePoint3d::kOrigin); }), static_cast<KaResult>(25));
}

TEST_F(CopyBetweenDrawings, InsertAsANamedBlockKeepsTheDestinationsRecordsOfTheSameName)
{
  fillSource();
  // The base point is taken out by moving the entities: the line at (0, 0, 0) ends at (0 - 10, 0 -
  // 20, 0), and the new block's own origin stays at zero.
  m_pSource->setINSBASE(KaGePoint3d(10.0, 20.0, 0.0));
  // Colour 1 against the source's 5 tells whose WALLS survived.
  const KaDbObjectId destWalls = addLayer(m_pDest.get(), L"WALLS", 1);
  const KaDbObjectId id = m_pDest->insert(KaString(L"PLAN"), m_pSource.get());
  ASSERT_EQ(id, blockNamed(m_pDest.get(), L"PLAN"));
  EXPECT_EQ(countsOf(id), kSourceModelSpace);
  EXPECT_EQ(KaDbBlockTableRecord::cast(id.safeOpenObject().get())->origin(), KaGePoint3d::kOrigin);
  const Ids inserted = entitiesOf(id);
  // The first line was on the source's WALLS: it lands on the destination's own, which keeps its colour,
  // and it lies 10 units left and 20 units lower.
  EXPECT_EQ(KaDbEntity::cast(inserted[0].safeOpenObject().get())->layerId(), destWalls);
  EXPECT_EQ(KaDbLayerTableRecord::cast(destWalls.safeOpenObject().get())->color().colorIndex(), 1);
  EXPECT_TRUE(startOf(inserted[0]).isEqualTo(KaGePoint3d(-10.0, -20.0, 0.0)));
  EXPECT_FALSE(blockNamed(m_pDest.get(), L"DOOR").isNull());
  // Inserted again under the same name: a redefinition keeps the id.
  EXPECT_EQ(m_pDest->insert(KaString(L"PLAN"), m_pSource.get()), id);
  // The content is replaced, not added to: appending would have given four lines and two inserts.
  EXPECT_EQ(countsOf(id), kSourceModelSpace);
  // The source is unchanged.
  EXPECT_EQ(countsOf(m_pSource->getModelSpaceId()), kSourceModelSpace);
}

TEST_F(CopyBetweenDrawings, InsertRefusesWhatCannotBeDone)
{
  fillSource();
  struct Case
  {
    const char* what;
    std::function<void()> run;
    KaResult expected;
  };
  // The cases share m_pDest, so a refused insert must leave nothing behind for the next. The last
  // one asks for "door" while the source holds DOOR: the names match without regard to case.
  const Case cases[] = {
      {"null source", [&] { m_pDest->insert(KaString(L"X"), nullptr); }, eNoDatabase},
      {"source block not found", [&] { m_pDest->insert(KaString(L"NONE"), KaString(L"X"), m_pSource.get()); },
       static_cast<KaResult>(64)},
      {"the source defines the block itself", [&] { m_pDest->insert(KaString(L"door"), m_pSource.get()); },
       static_cast<KaResult>(108)},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(kaResultOf(c.run), c.expected) << c.what;
    EXPECT_TRUE(blockNamed(m_pDest.get(), L"X").isNull()) << c.what;
    // A transaction left open would take in the work of the next case.
    EXPECT_EQ(m_pDest->numActiveTransactions(), 0) << c.what;
  }
  // A block of the source under another name takes that block's origin.
  const KaDbObjectId copy = m_pDest->insert(KaString(L"DOOR"), KaString(L"PORTE"), m_pSource.get());
  EXPECT_TRUE(KaDbBlockTableRecord::cast(copy.safeOpenObject().get())->origin().isEqualTo(KaGePoint3d(1.0, 1.0, 0.0)));
  EXPECT_EQ(countsOf(copy), (Counts{{L"CIRCLE", 1}}));
}

TEST_F(CopyBetweenDrawings, InsertIntoModelSpaceTransformsOnlyByAScaledOrthogonalMatrix)
{
  fillSource();
  KaGeMatrix3d move;
  move.setToTranslation(KaGeVector3d(100.0, 0.0, 0.0));
  KaGeMatrix3d shear;
  // One term off the diagonal makes x' = x + 0.5 y, so the axes are no longer perpendicular and
  // the matrix is not a scaled orthogonal one.
  shear(0, 1) = 0.5;
  const struct
  {
    const char* what;
    KaGeMatrix3d xform;
    double x;
  } cases[] = {{"moved", move, 100.0}, {"shear left out", shear, 0.0}};
  for (const auto& c : cases)
  {
    // A new drawing for each case keeps the count at that of a single insertion: two lines and one
    // insert.
    KaDbDatabasePtr pDest = m_host.createDatabase(true);
    pDest->insert(c.xform, m_pSource.get());
    const Ids ids = entitiesOf(pDest->getModelSpaceId());
    ASSERT_EQ(ids.size(), 3u) << c.what;
    // The first line lies at the origin: moved, it is at 0 + 100 = 100; with the matrix left out,
    // at 0.
    EXPECT_NEAR(startOf(ids[0]).x, c.x, 1e-9) << c.what;
  }
}

TEST_F(CopyBetweenDrawings, ARefusedCopyLeavesWhatItOwnsWithoutOwnerAndItsIdErasedForGood)
{
  // The source layer brings an extension dictionary; the destination keeps its own layer of that name.
  const KaDbObjectId layer = addLayer(m_pSource.get(), L"WALLS", 5);
  {
    // The inner scope ends the write access before the layer is read and cloned.
    KaDbObjectPtr p = layer.safeOpenObject(KaDb::kForWrite);
    p->createExtensionDictionary();
  }
  const KaDbObjectId sourceDict = KaDbObjectId(layer.safeOpenObject()->extensionDictionary());
  const KaDbObjectId kept = addLayer(m_pDest.get(), L"WALLS", 1);
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  // The copy of the layer is the first object the clone adds.
  const KaDbHandle first = m_pDest->handseed();
  // With kDrcIgnore a name already in the table keeps the destination's record, and the copy made
  // for it is given up.
  m_pDest->wblockCloneObjects(arrayOf({layer}), m_pDest->getLayerTableId(), *pMapping, KaDb::kDrcIgnore);
  const KaDbStub* pRefused = static_cast<KaDbStub*>(m_pDest->getKaDbObjectId(first));
  ASSERT_NE(pRefused, nullptr);
  // The handle still finds a stub, but one flagged as erased for good.
  EXPECT_TRUE(pRefused->isSet(kStubPermanentlyErased));
  KaDbIdPair pair(layer, KaDbObjectId(), false, false, false);
  ASSERT_TRUE(pMapping->compute(pair));
  // References to the source layer must land on the kept one, so the pair leads there; isCloned is
  // false because this clone did not make that record.
  EXPECT_EQ(pair.value(), kept);
  EXPECT_FALSE(pair.isCloned());
  KaDbIdPair dictPair(sourceDict, KaDbObjectId(), false, false, false);
  ASSERT_TRUE(pMapping->compute(dictPair));
  ASSERT_FALSE(dictPair.value().isNull());
  // The copied dictionary was owned by the refused copy: it names no owner now.
  EXPECT_EQ(static_cast<KaDbStub*>(dictPair.value())->owner(), nullptr);
  // The kept layer must not inherit the dictionary of the refused copy.
  EXPECT_TRUE(KaDbLayerTableRecord::cast(kept.safeOpenObject().get())->extensionDictionary().isNull());
}

TEST_F(CopyBetweenDrawings, AnApplicationKeepsItsNameAndNeverBecomesDependent)
{
  m_pSource->newRegApp(KaString(L"MYAPP"));
  KaDbRegAppTablePtr pSourceApps = KaDbRegAppTable::cast(m_pSource->getRegAppTableId().safeOpenObject().get());
  const KaDbObjectId app = pSourceApps->getAt(L"MYAPP");
  const KaDbObjectId xref = addBlock(m_pDest.get(), L"XR");
  const struct
  {
    const char* what;
    KaDb::DeepCloneType context;
    KaDb::DuplicateRecordCloning drc;
    bool destHasIt;
    bool loading;
  } cases[] = {
      {"mangle, the name taken", KaDb::kDcObjects, KaDb::kDrcMangleName, true, false},
      {"external reference loaded", KaDb::kDcSymTableMerge, KaDb::kDrcXrefMangleName, false, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.what);
    // The block XR is in m_pDest, so the loading case has to use that drawing. The other case gets
    // a new one, where MYAPP is registered first to make the names clash.
    KaDbDatabasePtr pDest = c.loading ? m_pDest : m_host.createDatabase(true);
    if (c.destHasIt)
      pDest->newRegApp(KaString(L"MYAPP"));
    KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
    // The record is cloned directly, without a database entry point, so the test fills in the
    // mapping itself: both drawings, the context, the duplicate rule and, when loading, the
    // reference's block.
    pMapping->setOrigDb(m_pSource.get());
    pMapping->setDestDb(pDest.get());
    pMapping->setDeepCloneContext(c.context);
    pMapping->setDuplicateRecordCloning(c.drc);
    if (c.loading)
      pMapping->setInsertingXrefBlockId(xref);
    KaDbObjectPtr pTable = pDest->getRegAppTableId().safeOpenObject(KaDb::kForWrite);
    KaDbObjectPtr pClone = app.safeOpenObject()->wblockClone(*pMapping, pTable.get(), true);
    ASSERT_FALSE(pClone.isNull());
    KaDbIdPair pair(app, KaDbObjectId(), false, false, false);
    ASSERT_TRUE(pMapping->compute(pair));
    // The append needs the pair that wblockClone entered in the mapping. It is looked up again
    // afterwards, because the append may settle on a different record from the copy.
    pClone->appendToOwner(pair, pTable.get(), *pMapping);
    pMapping->compute(pair);
    KaDbRegAppTablePtr pApps = KaDbRegAppTable::cast(pTable.get());
    EXPECT_EQ(pApps->getAt(L"MYAPP"), pair.value());
    KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(pair.value().safeOpenObject().get());
    // Records of a loaded reference usually take the block's name in front, as in XR|MYAPP, and
    // mangling changes a name that is taken. An application is found by its exact name, so neither
    // may happen to it.
    EXPECT_EQ(pRecord->getName(), KaString(L"MYAPP"));
    EXPECT_FALSE(pRecord->isDependent());
  }
}

TEST_F(CopyBetweenDrawings, TheCloneEntryPointsRefuseWhatTheyCannotCopy)
{
  fillSource();
  const KaDbObjectId ms = m_pSource->getModelSpaceId();
  const KaDbObjectId destMs = m_pDest->getModelSpaceId();
  // A mapping keeps the state of the clone it served, so every call below gets a new one.
  auto fresh = [] { return KaSmartPtr<KaDbIdMappingImpl>(KaRxObjectImpl<KaDbIdMappingImpl>::createObject()); };
  struct Case
  {
    const char* what;
    std::function<void(KaDbIdMapping&)> run;
    KaResult expected;
  };
  // The list of lines is valid in each case; only the owner or the duplicate rule is wrong.
  const Case cases[] = {
      {"deep clone without owner", [&](KaDbIdMapping& m) { m_pSource->deepCloneObjects(arrayOf(m_lines), KaDbObjectId(), m); },
       static_cast<KaResult>(188)},
      {"deep clone under an owner of another drawing",
       [&](KaDbIdMapping& m) { m_pSource->deepCloneObjects(arrayOf(m_lines), destMs, m); }, eWrongDatabase},
      {"wblock clone without owner",
       [&](KaDbIdMapping& m) { m_pDest->wblockCloneObjects(arrayOf(m_lines), KaDbObjectId(), m, KaDb::kDrcIgnore); },
       static_cast<KaResult>(188)},
      {"wblock clone with the xref mangling rule",
       [&](KaDbIdMapping& m) { m_pDest->wblockCloneObjects(arrayOf(m_lines), destMs, m, KaDb::kDrcXrefMangleName); },
       eInvalidInput},
  };
  for (const Case& c : cases)
  {
    auto pMapping = fresh();
    EXPECT_EQ(kaResultOf([&] { c.run(*pMapping); }), c.expected) << c.what;
    // Both drawings are checked, because a wblock clone reads from one and writes to the other.
    EXPECT_EQ(m_pSource->numActiveTransactions(), 0) << c.what;
    EXPECT_EQ(m_pDest->numActiveTransactions(), 0) << c.what;
  }
  // An empty list on a fresh mapping does nothing at all, not even the owner check.
  auto pEmpty = fresh();
  m_pDest->wblockCloneObjects(KaDbObjectIdArray(), KaDbObjectId(), *pEmpty, KaDb::kDrcIgnore);
  EXPECT_FALSE(pEmpty->isStarted());
  // A copy left deferred keeps its transaction open until it is given up.
  auto pDeferred = fresh();
  m_pDest->wblockCloneObjects(arrayOf(m_lines), destMs, *pDeferred, KaDb::kDrcIgnore, true);
  EXPECT_EQ(pDeferred->deepCloneContext(), KaDb::kDcWblkObjects);
  EXPECT_EQ(m_pDest->numActiveTransactions(), 1);
  // Giving up closes the transaction and takes back the copies, so the destination's model space
  // is empty again.
  m_pDest->abortDeepClone(*pDeferred);
  EXPECT_EQ(m_pDest->numActiveTransactions(), 0);
  EXPECT_TRUE(entitiesOf(destMs).empty());
  // Deep clone within the drawing: the copies join model space.
  auto pCopy = fresh();
  m_pSource->deepCloneObjects(arrayOf(m_lines), ms, *pCopy);
  // Two lines from fillSource and their two copies.
  EXPECT_EQ(countsOf(ms)[L"LINE"], 4);
  EXPECT_EQ(m_pSource->numActiveTransactions(), 0);
}

TEST_F(CopyBetweenDrawings, DrawOrderCarriesOverToTheInsertedBlock)
{
  const KaDbObjectId ms = m_pSource->getModelSpaceId();
  Ids lines;
  for (int i = 0; i < 5; ++i)
    lines.push_back(addLine(ms, KaGePoint3d(i, 0, 0)));
  {
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(ms.safeOpenObject().get());
    // The argument true has the table created if the block has none. Swapping 1 and 2 makes the
    // draw order 0, 2, 1, 3, 4, while the stored order stays as it was.
    KaDbSortentsTablePtr pTable = pSpace->getSortentsTable(KaDb::kForWrite, true);
    pTable->swapOrder(lines[1], lines[2]);
  }
  const KaDbObjectId block = m_pDest->insert(KaString(L"ORDERED"), m_pSource.get());
  // The copies come in stored order, so copies[i] belongs to lines[i].
  const Ids copies = entitiesOf(block);
  ASSERT_EQ(copies.size(), 5u);
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(block.safeOpenObject().get());
  // Asked with false, so that a table found here came with the insertion and was not made by the
  // question.
  KaDbSortentsTablePtr pTable = pBlock->getSortentsTable(KaDb::kForRead, false);
  ASSERT_FALSE(pTable.isNull());
  EXPECT_TRUE(pTable->firstEntityIsDrawnBeforeSecond(copies[2], copies[1]));
  EXPECT_TRUE(pTable->firstEntityIsDrawnBeforeSecond(copies[0], copies[2]));
  // A block drawn in stored order gets no table.
  KaDbDatabasePtr pPlain = m_host.createDatabase(true);
  addLine(pPlain->getModelSpaceId(), KaGePoint3d(0, 0, 0));
  addLine(pPlain->getModelSpaceId(), KaGePoint3d(1, 0, 0));
  const KaDbObjectId plain = m_pDest->insert(KaString(L"PLAIN"), pPlain.get());
  EXPECT_TRUE(KaDbBlockTableRecord::cast(plain.safeOpenObject().get())->getSortentsTable(KaDb::kForRead, false).isNull());
}

TEST_F(CopyBetweenDrawings, WblockOfADrawingReadWithoutHandlesGivesTheCopiesHandles)
{
  // An R12 file without handles or tables: a block, an insert of it and a line, and a circle in paper space.
  const std::string dxf = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nPOST\n70\n0\n10\n0\n20\n0\n30\n0\n"
                          "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
                          "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n"
                          "0\nINSERT\n8\n0\n2\nPOST\n10\n5\n20\n5\n30\n0\n"
                          "0\nCIRCLE\n8\n0\n67\n1\n10\n0\n20\n0\n30\n0\n40\n2\n0\nENDSEC\n0\nEOF\n";
  // Group 67 with value 1 places the last circle in paper space, so model space holds just the
  // line and the insert. No entity in the text has a group 5, which would be its handle.
  KaDbDatabasePtr pSource = readBytes(dxf);
  KaDbDatabasePtr pOut = pSource->wblock();
  ASSERT_FALSE(pOut.isNull());
  EXPECT_EQ(countsOf(pOut->getModelSpaceId()), (Counts{{L"LINE", 1}, {L"INSERT", 1}}));
  const KaDbObjectId post = blockNamed(pOut.get(), L"POST");
  ASSERT_FALSE(post.isNull());
  EXPECT_EQ(countsOf(post), (Counts{{L"CIRCLE", 1}}));
  EXPECT_EQ(countsOf(pOut->getPaperSpaceId()), (Counts{{L"CIRCLE", 1}}));
  for (const KaDbObjectId& id : entitiesOf(pOut->getModelSpaceId()))
    EXPECT_FALSE(id.getHandle().isNull());
  // The insert too.
  KaDbDatabasePtr pHost = m_host.createDatabase(true);
  // Only model space goes into the new block: the circle in paper space is not counted.
  EXPECT_EQ(countsOf(pHost->insert(KaString(L"INSERTED"), pSource.get())), (Counts{{L"LINE", 1}, {L"INSERT", 1}}));
}

TEST_F(CopyBetweenDrawings, WblockOfTheWholeDrawingKeepsTheEntitiesOfBlocksNothingInserts)
{
  fillSource();
  // No insert shows this block, so a copy that only followed references would miss it or bring it
  // empty. It holds the circle from addBlock and the line added next.
  const KaDbObjectId unused = addBlock(m_pSource.get(), L"_ARCHTICK");
  addLine(unused, KaGePoint3d(2, 2, 0));
  KaDbDatabasePtr pOut = m_pSource->wblock();
  const KaDbObjectId copy = blockNamed(pOut.get(), L"_ARCHTICK");
  ASSERT_FALSE(copy.isNull());
  EXPECT_EQ(countsOf(copy), (Counts{{L"CIRCLE", 1}, {L"LINE", 1}}));
  EXPECT_EQ(countsOf(blockNamed(pOut.get(), L"DOOR")), (Counts{{L"CIRCLE", 1}}));
}

// Entities an old file holds and the system keeps as read (3DLINE, REPEAT and ENDREP) come into a copy with
// their groups: a wblock writes them as the original does, a deep clone in the same drawing doubles them.
TEST_F(CopyBetweenDrawings, EntitiesKeptAsReadAreCopiedWithTheirGroups)
{
  // Each item is a group code, a bar and a value. The text has one entity of each kept kind, with
  // a point between REPEAT and ENDREP.
  const std::string dxf = kaDxfItems("0|SECTION;2|HEADER;9|$ACADVER;1|AC1004;0|ENDSEC;0|SECTION;2|ENTITIES;"
                                     "0|3DLINE;8|0;10|5.0;20|9.0;30|0.0;11|6.0;21|10.0;31|1.0;"
                                     "0|REPEAT;8|0;0|POINT;8|0;10|1.0;20|7.0;"
                                     "0|ENDREP;8|0;70|3;71|2;40|1.0;41|1.5;0|ENDSEC;0|EOF");
  KaDbDatabasePtr pSource = readBytes(dxf);
  const std::string original = writeBytes(pSource.get(), KaDb::kDxf, KaDb::kDHL_R10);
  // The comparison below would also hold if both outputs had lost these groups, so the original is
  // first shown to contain them.
  for (const char* kept : {"0|3DLINE;", "10|5.0;20|9.0;30|0.0;11|6.0;21|10.0;31|1.0;", "0|REPEAT;",
                           "0|ENDREP;", "70|     3;71|     2;40|1.0;41|1.5;"})
    ASSERT_TRUE(kaContains(original, kaDxfItems(kept))) << kept << "\n" << original;
  // Cuts out the entities section, from its name to the next ENDSEC, so that differences in the
  // rest of the two files do not count.
  const auto entitiesOfFile = [](const std::string& file) {
    const std::size_t from = file.find("ENTITIES");
    return file.substr(from, file.find("ENDSEC", from) - from);
  };
  KaDbDatabasePtr pOut = pSource->wblock();
  ASSERT_FALSE(pOut.isNull());
  EXPECT_EQ(entitiesOfFile(writeBytes(pOut.get(), KaDb::kDxf, KaDb::kDHL_R10)), entitiesOfFile(original));

  // The ids are collected before the clone, since the copies join the same model space.
  const Ids sources = entitiesOf(pSource->getModelSpaceId());
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaRxObjectImpl<KaDbIdMappingImpl>::createObject();
  pSource->deepCloneObjects(arrayOf(sources), pSource->getModelSpaceId(), *pMapping);
  const std::string twice = entitiesOfFile(writeBytes(pSource.get(), KaDb::kDxf, KaDb::kDHL_R10));
  for (const char* name : {"3DLINE", "REPEAT", "ENDREP"})
  {
    std::size_t n = 0;
    // The search goes on one character past each hit. None of the three names contains another, so
    // the counts do not mix: one entity read plus one copy makes 2.
    for (std::size_t at = twice.find(name); at != std::string::npos; at = twice.find(name, at + 1))
      ++n;
    EXPECT_EQ(n, 2u) << name << "\n" << twice;
  }
}
