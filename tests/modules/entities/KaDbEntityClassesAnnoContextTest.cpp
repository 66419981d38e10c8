// The context data of the annotative kinds (text, attributes, MTEXT, dimensions, leaders, tolerances,
// hatches): their filed forms, audit, the switch of an entity's annotative state on, and the object taking
// the values of its data.

#include "KaDbAnnotationScaleAccess.h"
#include "KaDbAnnotativeObjectPE.h"
#include "KaDbAnnotationScale.h"
#include "KaDbAlignedDimensionObjectContextData.h"
#include "KaDbAngularDimensionObjectContextData.h"
#include "KaDbAttribute.h"
#include "KaDbDiametricDimension.h"
#include "KaDbDiametricDimensionObjectContextData.h"
#include "KaDbFcf.h"
#include "KaDbFcfObjectContextData.h"
#include "KaDbHatch.h"
#include "KaDbHatchScaleContextData.h"
#include "KaDbLeader.h"
#include "KaDbLeaderObjectContextData.h"
#include "KaDbMLeader.h"
#include "KaDbMLeaderObjectContextData.h"
#include "KaDbMTextAttributeObjectContextData.h"
#include "KaDbOrdinateDimensionObjectContextData.h"
#include "KaDbRadialDimension.h"
#include "KaDbRadialDimensionLargeObjectContextData.h"
#include "KaDbRadialDimensionObjectContextData.h"
#include "KaDbBlkRefObjectContextData.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbAuditInfo.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultScales.h"
#include "KaDbSymbolTable.h"
#include "KaDbDictionary.h"
#include "KaDbDimension.h"
#include "KaDbEntityImpl.h"
#include "KaDbEntityObjectContextPE.h"
#include "KaDbLine.h"
#include "KaDbMText.h"
#include "KaDbMTextObjectContextData.h"
#include "KaDbObjectContextDataManager.h"
#include "KaDbObjectContextCollectionIterator.h"
#include "KaDbObjectContextManager.h"
#include "KaDbRotatedDimension.h"
#include "KaDbText.h"
#include "KaDbTextObjectContextData.h"
#include "KaAnnotationDrawingFixture.h"
#include "KaDbAnnotationDrawing.h"
#include "KaDbScale.h"
#include "KaGiRecordingDraw.h"

#include <numbers>

// Shared by the tests below: append() gives an entity an owner in the drawing, and scalesOf()
// reaches the working copies of its per-scale data, so that a test can count and inspect them. The
// scales themselves come from the base fixture's SetUp.
class AnnoContext : public KaAnnotationDrawingTest
{
protected:
  // An attribute joins the drawing with an insert of model space: a block holds none of its own.
  KaDbObjectId append(KaDbEntity* pEntity)
  {
    KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::cast(m_pDb->getModelSpaceId().safeOpenObject(KaDb::kForWrite).get());
    if (KaDbAttribute::cast(pEntity).isNull())
      return pSpace->appendKaDbEntity(pEntity);
    // The insert names no block. It serves only as the owner through which the attribute gets its
    // database, and the id returned is the attribute's, not the insert's.
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pSpace->appendKaDbEntity(pInsert.get());
    return pInsert->appendAttribute(pEntity);
  }
  static KaDbContextDataSubManager* scalesOf(const KaDbEntity* pEntity)
  {
    // The result is null while the entity has no manager, as before it is first switched on, so
    // callers check it before use. CopyFilersCarryTheWorkingCopies uses that null to recognise a
    // copy that took no data.
    KaDbObjectContextDataManager* pManager = KaDbEntityImpl::getImpl(pEntity)->contextDataManager();
    return pManager ? pManager->getSubManager(KaString(KADB_ANNOTATIONSCALES_COLLECTION)) : nullptr;
  }
};

// Each field gets a value of its own, so that a field lost or swapped in filing shows up in
// sameText(). The mode 4 lies inside the range the setter accepts; 6 and -1 are refused.
KaDbObjectPtr textData()
{
  KaDbTextObjectContextDataPtr p = KaDbTextObjectContextData::createObject();
  EXPECT_EQ(p->setHorizontalMode(4), eOk);
  p->setRotation(0.5);
  p->setPositionInEcs(KaGePoint2d(1.0, 2.0));
  p->setAlignmentPointInEcs(KaGePoint2d(3.0, 4.0));
  p->setIsDefault(true);
  // The returned pointer holds its own reference, so the object outlives the local p.
  return KaDbObjectPtr(p.get());
}

// Makes MTEXT data on its own for the round trip, and also the multiline part that
// mtextAttributeData() puts into an attribute's data.
KaDbObjectPtr mtextData()
{
  KaDbMTextObjectContextDataPtr p = KaDbMTextObjectContextData::createObject();
  EXPECT_EQ(p->setAttachment(5), eOk);
  EXPECT_EQ(p->setDirection(KaGeVector3d(0.0, 1.0, 0.0)), eOk);
  p->setLocation(KaGePoint3d(1.0, 2.0, 3.0));
  p->setWidth(7.0);
  p->setDefinedHeight(3.0);
  return KaDbObjectPtr(p.get());
}

// Both objects must be text data or derived from it, because the casts are used without a null
// check. sameMTextAttribute() passes attribute data here to compare the part it shares with plain
// text. The rotation is compared exactly.
bool sameText(const KaDbObject* x, const KaDbObject* y)
{
  KaDbTextObjectContextDataPtr a = KaDbTextObjectContextData::cast(x), b = KaDbTextObjectContextData::cast(y);
  return a->horizontalMode() == b->horizontalMode() && a->rotation() == b->rotation() &&
         a->positionInEcs().isEqualTo(b->positionInEcs()) && a->alignmentPointInEcs().isEqualTo(b->alignmentPointInEcs()) &&
         a->isDefaultContextData() == b->isDefaultContextData();
}

// Direction and location are compared within a tolerance, width and height exactly. The column
// type and count are part of the comparison because MTextDataKeepsItsColumns depends on them.
bool sameMText(const KaDbObject* x, const KaDbObject* y)
{
  KaDbMTextObjectContextDataPtr a = KaDbMTextObjectContextData::cast(x), b = KaDbMTextObjectContextData::cast(y);
  return a->attachment() == b->attachment() && kaNear(a->direction(), b->direction()) &&
         kaNear(a->location(), b->location()) && a->width() == b->width() && a->definedHeight() == b->definedHeight() &&
         a->columnType() == b->columnType() && a->columnCount() == b->columnCount();
}

// The data an R2000 and later file holds; R13 and R14 have none of them.
TEST_F(AnnoContext, ContextDataRoundTripInEveryVersionThatHoldsThem)
{
  const std::vector<KaDb::DwgVersion> versions = {KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007,
                                                  KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018};
  // The maker is handed over as a function, not as an object, so the helper can build the data
  // itself and compare what it reads back with the given comparer.
  kaExpectRoundTrip({"ACDB_TEXTOBJECTCONTEXTDATA_CLASS", textData, sameText}, versions);
  kaExpectRoundTrip({"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS", mtextData, sameMText}, versions);
}

// Columns of a file's MTEXT data: dynamic ones keep their heights, in both forms.
TEST_F(AnnoContext, MTextDataKeepsItsColumns)
{
  KaMemoryDxfFiler dxf;
  // The part of the scale context base class comes first in the stream, before the groups of the
  // kind itself. Each DXF input written by hand in this file starts this way.
  kaWriteScaleContextPart(dxf);
  dxf.wrInt16(70, 2);
  dxf.wrInt16(71, 2);
  dxf.wrInt16(72, 2);
  dxf.wrDouble(44, 5.0, -1);
  dxf.wrDouble(45, 1.0, -1);
  dxf.wrInt16(73, 0);
  dxf.wrInt16(74, 0);
  // Two 46 groups follow, matching the column count of 2 given in group 72: one height, 8 and then
  // 6, for each column.
  dxf.wrDouble(46, 8.0, -1);
  dxf.wrDouble(46, 6.0, -1);
  KaDbMTextObjectContextDataPtr p = KaDbMTextObjectContextData::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  // Being at the end shows that the reader also took the repeated 46 groups instead of stopping at
  // the first one.
  EXPECT_TRUE(dxf.atEOF());
  EXPECT_EQ(p->columnType(), 2);
  EXPECT_EQ(p->columnCount(), 2);
  // The data goes through a chain: p is written as DWG and read into pBack, which is then written
  // as DXF and read into pAgain. Both results are compared with p, so a loss in either form is
  // noticed, and the first comparison tells which one caused it.
  for (KaDb::DwgVersion version : {KaDb::kDHL_2007, KaDb::kDHL_2018})
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbMTextObjectContextDataPtr pBack = KaDbMTextObjectContextData::createObject();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk);
    // The reader must consume exactly the bytes that the writer produced. A field too few or too
    // many would leave the position before or past the end, even if the compared values happened
    // to agree.
    EXPECT_EQ(dwg.tell(), dwg.bytes().size());
    EXPECT_TRUE(sameMText(p.get(), pBack.get()));
    KaMemoryDxfFiler out;
    out.setVersion(version);
    pBack->dxfOutFields(&out);
    KaDbMTextObjectContextDataPtr pAgain = KaDbMTextObjectContextData::createObject();
    ASSERT_EQ(pAgain->dxfInFields(&out), eOk);
    EXPECT_TRUE(out.atEOF());
    EXPECT_TRUE(sameMText(p.get(), pAgain.get()));
  }
}

// The values tried lie just beyond the limits or have no meaning: modes 6 and -1, attachments 0
// and 10, and a direction of zero length.
TEST_F(AnnoContext, SettersRefuseWhatTheDataCannotHold)
{
  KaDbTextObjectContextDataPtr pText = KaDbTextObjectContextData::createObject();
  EXPECT_EQ(pText->setHorizontalMode(6), eInvalidInput);
  EXPECT_EQ(pText->setHorizontalMode(-1), eInvalidInput);
  KaDbMTextObjectContextDataPtr pMText = KaDbMTextObjectContextData::createObject();
  EXPECT_EQ(pMText->setAttachment(0), eInvalidInput);
  EXPECT_EQ(pMText->setAttachment(10), eInvalidInput);
  EXPECT_EQ(pMText->setDirection(KaGeVector3d()), eInvalidInput);
  // New data starts with attachment 1, and the two refused calls have not changed it: a setter
  // that returns an error leaves the old value in place.
  EXPECT_EQ(pMText->attachment(), 1);
}

// Bad values a file gives are found and made sound; unknown groups are named in the log.
TEST_F(AnnoContext, AuditAndUnknownGroups)
{
  // Each row makes one bad group: mtext chooses the class that reads it, code is the DXF group,
  // and value is kept as a double for integer and real groups alike.
  const struct
  {
    bool mtext;
    int code;
    double value;
  } cases[] = {{false, 70, 9}, {false, 50, NAN}, {true, 70, 12}, {true, 40, -2.0}, {true, 71, 5}};
  for (const auto& c : cases)
  {
    KaMemoryDxfFiler dxf;
    kaWriteScaleContextPart(dxf);
    // Groups 70 to 79 are written as 16-bit integers, the others as reals. So the 9 for group 70
    // is narrowed to an integer, while the NAN for group 50 goes through wrDouble and never
    // reaches the integer cast.
    if (c.code >= 70 && c.code < 80)
      dxf.wrInt16(c.code, static_cast<KaInt16>(c.value));
    else
      dxf.wrDouble(c.code, c.value, -1);
    // Both branches are converted to KaDbObjectPtr because the conditional operator needs one
    // common type.
    KaDbObjectPtr p = c.mtext ? KaDbObjectPtr(KaDbMTextObjectContextData::createObject().get())
                              : KaDbObjectPtr(KaDbTextObjectContextData::createObject().get());
    // A value out of range does not fail the read. It is accepted as it stands, and correcting it
    // is left to the audit below.
    ASSERT_EQ(p->dxfInFields(&dxf), eOk);
    m_pDb->addKaDbObject(p);
    kaExpectAuditFixesOne(p.get(), c.code);
  }
  KaMemoryDxfFiler dxf;
  kaWriteScaleContextPart(dxf);
  // Group 49 does not belong to text data, so it is the one group that the log line counts.
  dxf.wrDouble(49, 1.0, -1);
  KaDbTextObjectContextDataPtr p = KaDbTextObjectContextData::createObject();
  // This object joins the drawing before it is read, unlike those in the loop, because the log
  // line names the object by its handle.
  m_pDb->addKaDbObject(p);
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(logged(L"ACDB_TEXTOBJECTCONTEXTDATA_CLASS handle"));
  EXPECT_TRUE(logged(L"1 groups not known to this object left out"));
}

// Switched on, text, attributes and MTEXT get data of the current scale, the default, with their values;
// off takes the data away.
TEST_F(AnnoContext, SwitchingTheAnnotativeStateOn)
{
  KaDbTextPtr pText = KaDbText::createObject();
  pText->setPosition(KaGePoint3d(2.0, 3.0, 0.0));
  pText->setRotation(0.25);
  KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pText.get());
  ASSERT_NE(pX, nullptr);
  // The switch needs a database to take the current scale from, so it is refused until the text
  // has been appended. The order of this call and append() is what the check is about.
  EXPECT_EQ(pX->setAnnotative(pText.get(), true), eNoDatabase);
  append(pText.get());
  ASSERT_EQ(pX->setAnnotative(pText.get(), true), eOk);
  EXPECT_TRUE(pX->annotative(pText.get()));
  EXPECT_TRUE(KaDbEntityImpl::getImpl(pText.get())->isAnnotative());
  KaDbContextDataSubManager* pSub = scalesOf(pText.get());
  ASSERT_NE(pSub, nullptr);
  // Only the current scale gets data, although the drawing's list holds more scales.
  ASSERT_EQ(pSub->getDataCount(), 1);
  // An entry is a pair: first is the id of the persistent copy in the drawing, second is the
  // working object that the entity uses.
  KaDbTextObjectContextDataPtr pData = KaDbTextObjectContextData::cast(pSub->entries().front().second.get());
  ASSERT_FALSE(pData.isNull());
  EXPECT_TRUE(pData->isDefaultContextData());
  // The text's position (2, 3, 0) is kept in the data as the plane point (2, 3).
  EXPECT_TRUE(pData->positionInEcs().isEqualTo(KaGePoint2d(2.0, 3.0)));
  EXPECT_EQ(pData->rotation(), 0.25);
  EXPECT_FALSE(pSub->entries().front().first.isNull()) << "the data has its persistent copy";
  // Twice: still one.
  ASSERT_EQ(pX->setAnnotative(pText.get(), true), eOk);
  // pSub was fetched before the second call and is still valid, so switching on again neither
  // replaces the sub-manager nor adds a second entry for the same scale.
  EXPECT_EQ(pSub->getDataCount(), 1);
  // The persistent copy lives in the extension dictionary.
  KaDbDictionaryPtr pExt = KaDbDictionary::cast(pText->extensionDictionary().safeOpenObject(KaDb::kForRead).get());
  ASSERT_FALSE(pExt.isNull());
  EXPECT_TRUE(pExt->has(KaString(L"AcDbContextDataManager")));
  // pExt holds the extension dictionary open for reading. Releasing it ends that before the switch
  // off takes the data away.
  pExt.release();
  ASSERT_EQ(pX->setAnnotative(pText.get(), false), eOk);
  EXPECT_FALSE(pX->annotative(pText.get()));

  // append() treats the two differently: the MTEXT goes straight into model space, while the
  // attribute gets an insert as its owner.
  for (KaDbEntityPtr pEntity : {KaDbEntityPtr(KaDbMText::createObject().get()),
                                KaDbEntityPtr(KaDbAttribute::createObject().get())})
  {
    append(pEntity.get());
    KaDbAnnotativeObjectPE* pEx = KaDbAnnotativeObjectPE::of(pEntity.get());
    ASSERT_EQ(pEx->setAnnotative(pEntity.get(), true), eOk) << pEntity->isA()->name().toUtf8();
    EXPECT_TRUE(pEx->annotative(pEntity.get()));
    ASSERT_NE(scalesOf(pEntity.get()), nullptr);
    EXPECT_EQ(scalesOf(pEntity.get())->getDataCount(), 1);
  }
}

// Undo switches the state back and redo on again; each step records its way back.
TEST_F(AnnoContext, UndoAndRedoOfSwitchingTheAnnotativeStateOn)
{
  // Only the id is kept. No pointer holds the text open while undo and redo change it, and the
  // lambda below opens it afresh for each question.
  const KaDbObjectId id = append(KaDbText::createObject().get());
  const auto annotative = [&id] {
    KaDbObjectPtr p = id.safeOpenObject(KaDb::kForRead);
    return KaDbAnnotativeObjectPE::of(p.get())->annotative(p.get());
  };
  // Passing false turns recording on. The text was appended before this, so undoing takes back the
  // switch alone and the text itself stays in the drawing.
  m_pDb->disableUndoRecording(false);
  m_pDb->startUndoRecord();
  {
    // The pointer lives only in this inner block, so the text is closed again before the first
    // undo.
    KaDbObjectPtr p = id.safeOpenObject(KaDb::kForWrite);
    ASSERT_EQ(KaDbAnnotativeObjectPE::of(p.get())->setAnnotative(p.get(), true), eOk);
  }
  ASSERT_TRUE(annotative());
  // The second undo proves that the redo was itself recorded. The expected state is the opposite
  // of undoing: off after an undo, on after the redo.
  for (bool undoing : {true, false, true})
  {
    SCOPED_TRACE(undoing ? "undo" : "redo");
    undoing ? m_pDb->undo() : m_pDb->redo();
    EXPECT_EQ(annotative(), !undoing);
  }
}

// A second scale starts from the default's values; removing the default hands the object the values of
// the new default.
TEST_F(AnnoContext, TheObjectTakesTheValuesOfItsNewDefault)
{
  KaDbTextPtr pText = KaDbText::createObject();
  pText->setPosition(KaGePoint3d(2.0, 3.0, 0.0));
  append(pText.get());
  KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(pText.get());
  ASSERT_EQ(pX->setAnnotative(pText.get(), true), eOk);
  KaDbObjectContextPE* pContexts = KaDbObjectContextPE::of(pText.get());
  ASSERT_NE(pContexts, nullptr);
  KaDbObjectContextCollection* pScales =
      kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  ASSERT_NE(pScales, nullptr);
  // The data made by switching on belongs to the current scale and is the default. It is held here
  // because its context is needed again after its removal.
  const KaDbObjectContextDataPtr pFirst = pContexts->getDefaultContextData(pText.get(), KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  ASSERT_FALSE(pFirst.isNull());
  KaDbObjectContextPtr pOther;
  // Takes the first scale whose identifier differs from the default's. The loop ends as soon as
  // pOther is set, and null contexts are passed over.
  for (KaSmartPtr<KaDbObjectContextCollectionIterator> it = pScales->newIterator(); !it->done() && pOther.isNull(); it->next())
    if (KaDbObjectContextPtr p = it->getContext(); !p.isNull() && p->uniqueIdentifier() != pFirst->context()->uniqueIdentifier())
      pOther = p;
  ASSERT_FALSE(pOther.isNull()) << "the drawing has a second scale";
  ASSERT_EQ(pContexts->addContextData(pText.get(), pOther.get()), eOk);
  KaDbTextObjectContextDataPtr pSecond = KaDbTextObjectContextData::cast(pContexts->getContextData(pText.get(), pOther.get()).get());
  ASSERT_FALSE(pSecond.isNull());
  EXPECT_FALSE(pSecond->isDefaultContextData());
  // Nothing was set on the second data, so the point (2, 3) can only have come from the default
  // data.
  EXPECT_TRUE(pSecond->positionInEcs().isEqualTo(KaGePoint2d(2.0, 3.0)));
  // The second data is moved away from the text, so that the change of default becomes visible in
  // the text's own position.
  pSecond->setPositionInEcs(KaGePoint2d(9.0, 9.0));
  // With the default gone, the second data is the only one left and becomes the default. The text
  // takes its values and moves from (2, 3) to (9, 9).
  ASSERT_EQ(pContexts->removeContextData(pText.get(), pFirst->context().get()), eOk);
  EXPECT_TRUE(pText->position().isEqualTo(KaGePoint3d(9.0, 9.0, 0.0)));
  // A repeated removal reports that the key is missing; it neither succeeds silently nor touches
  // the remaining data.
  EXPECT_EQ(pContexts->removeContextData(pText.get(), pFirst->context().get()), eKeyNotFound);
  // The default extension of other objects: nothing held, nothing to add.
  EXPECT_EQ(KaDbObjectContextPE::of(KaDbDictionary::createObject().get()), nullptr);
}

// Without a manager the extension answers the queries with nothing and refuses changes (3).
TEST_F(AnnoContext, AnObjectWithoutAManager)
{
  // The text is neither appended nor switched on, so it has no manager, although its class does
  // have the context extension.
  KaDbTextPtr pText = KaDbText::createObject();
  KaDbObjectContextPE* pContexts = KaDbObjectContextPE::of(pText.get());
  ASSERT_NE(pContexts, nullptr);
  const KaDbObjectContextPtr pScale = KaDbObjectContext::cast(kadbCannoscale(m_pDb.get()).get());
  ASSERT_FALSE(pScale.isNull());
  EXPECT_FALSE(pContexts->supportsCollection(pText.get(), KaString(KADB_ANNOTATIONSCALES_COLLECTION)));
  EXPECT_FALSE(pContexts->hasContext(pText.get(), pScale.get()));
  EXPECT_TRUE(pContexts->getContextData(pText.get(), pScale.get()).isNull());
  // A refused change does not create a manager on the way. The same calls succeed further down
  // only after one has been created explicitly.
  EXPECT_EQ(pContexts->addContextData(pText.get(), pScale.get()), eNotImplementedYet);
  EXPECT_EQ(pContexts->removeContextData(pText.get(), pScale.get()), eNotImplementedYet);
  EXPECT_EQ(pContexts->setDefaultContext(pText.get(), pScale.get()), eNotImplementedYet);
  // Out of a database the data is kept on the object alone.
  KaDbEntityImpl::getImpl(pText.get())->createContextDataManager();
  EXPECT_EQ(pContexts->addContextData(pText.get(), pScale.get()), eOk);
  EXPECT_TRUE(pContexts->hasContext(pText.get(), pScale.get()));
  EXPECT_EQ(pContexts->setDefaultContext(pText.get(), pScale.get()), eOk);
  pContexts->removeAllContexts(pText.get(), KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  EXPECT_FALSE(pContexts->hasContext(pText.get(), pScale.get()));
  // A line has no context extension at all, which differs from the text above, whose extension
  // exists but had nothing to work on.
  EXPECT_EQ(KaDbObjectContextPE::of(KaDbLine::createObject().get()), nullptr);
}

// The copy filers carry the working copies inline: a copy of an annotative text keeps its data (not the
// persistent copies' ids); a text without a manager gets none.
TEST_F(AnnoContext, CopyFilersCarryTheWorkingCopies)
{
  KaDbTextPtr pText = KaDbText::createObject();
  pText->setPosition(KaGePoint3d(4.0, 5.0, 0.0));
  append(pText.get());
  // The same text is used for both passes, so the second one also shows that data taken away by
  // switching off does not reappear in a copy.
  for (bool annotative : {true, false})
  {
    ASSERT_EQ(KaDbAnnotativeObjectPE::of(pText.get())->setAnnotative(pText.get(), annotative), eOk);
    KaMemoryDwgFiler dwg;
    // The filer type selects the form. Only as a copy filer does the text write its working data
    // inline, which the reading side of the copy then expects.
    dwg.setFilerType(KaDb::kCopyFiler);
    pText->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbTextPtr pCopy = KaDbText::createObject();
    ASSERT_EQ(pCopy->dwgInFields(&dwg), eOk);
    // Equality shows that the copy read the inline data to its end; a mismatch between the writing
    // and reading sides would leave the position elsewhere.
    EXPECT_EQ(dwg.tell(), dwg.bytes().size());
    KaDbContextDataSubManager* pSub = scalesOf(pCopy.get());
    EXPECT_EQ(pSub != nullptr, annotative);
    // The pass that is switched off ends here, because there is no sub-manager whose entries could
    // be inspected.
    if (!pSub)
      continue;
    ASSERT_EQ(pSub->getDataCount(), 1);
    // The id is null because the persistent object belongs to the source. A copy that kept the id
    // would share the source's stored data.
    EXPECT_TRUE(pSub->entries().front().first.isNull());
    KaDbTextObjectContextDataPtr pData = KaDbTextObjectContextData::cast(pSub->entries().front().second.get());
    ASSERT_FALSE(pData.isNull());
    EXPECT_TRUE(pData->positionInEcs().isEqualTo(KaGePoint2d(4.0, 5.0)));
    EXPECT_TRUE(pData->isDefaultContextData());
  }
}

// The inserts of a block get data of the current scale and, asked to, that scale's factor; a reference
// takes back the placement of its data, its normal's coordinates undone.
TEST_F(AnnoContext, InsertsOfABlockGetTheCurrentScale)
{
  KaDbObjectContextCollection* pScales =
      kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  ASSERT_NE(pScales, nullptr);
  KaDbObjectContextPtr pHalf;
  // Looks for the first scale with a positive ratio other than 1. A ratio of 1 would prove
  // nothing, since the factor 1 is also what a reference gets when it is not scaled.
  for (KaSmartPtr<KaDbObjectContextCollectionIterator> it = pScales->newIterator(); !it->done() && pHalf.isNull(); it->next())
  {
    KaSmartPtr<KaDbAnnotationScale> p = KaDbAnnotationScale::cast(it->getContext().get());
    double ratio = 0.0;
    if (!p.isNull() && p->getScale(ratio) == eOk && ratio > 0.0 && ratio != 1.0)
      pHalf = KaDbObjectContext::cast(p.get());
  }
  ASSERT_FALSE(pHalf.isNull());
  double ratio = 0.0;
  // Read again because the ratio inside the loop was a local of its own; this one is the factor
  // expected of the reference below.
  ASSERT_EQ(KaDbAnnotationScale::cast(pHalf.get())->getScale(ratio), eOk);
  // The chosen scale becomes current before the inserts are handled, because their data is made
  // for the current scale.
  m_pDb->setCANNOSCALE(KaRxObjectPtr(pHalf.get()));

  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"B"));
  const KaDbObjectId blockId =
      KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBlock.get());
  pBlock.release();
  KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
  pRef->setPosition(KaGePoint3d(1.0, 2.0, 3.0));
  // The normal is reversed after the position has been set, so the plane coordinates (1, 2, 3)
  // stay while the world position changes.
  pRef->setNormal(KaGeVector3d(0.0, 0.0, -1.0));
  const KaDbObjectId refId = append(pRef.get());
  // Resident: the block lists it.
  pRef->setBlockTableRecord(blockId);
  // The reference is closed here because the block record has to change it through its own list of
  // references.
  pRef.release();
  // Not in a database: nothing.
  KaDbBlockTableRecord::createObject()->addAnnoScalestoBlkRefs(true);
  // Read access to the block is enough, since the references are what gets changed and not the
  // record.
  KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForRead).get())->addAnnoScalestoBlkRefs(true);
  pRef = KaDbBlockReference::cast(refId.safeOpenObject(KaDb::kForWrite).get());
  // Passing true sets the scale factors to the ratio of the current scale; x and z are checked as
  // samples.
  EXPECT_NEAR(pRef->scaleFactors().sx, ratio, 1e-12);
  EXPECT_NEAR(pRef->scaleFactors().sz, ratio, 1e-12);
  KaDbContextDataSubManager* pSub = scalesOf(pRef.get());
  ASSERT_NE(pSub, nullptr);
  ASSERT_EQ(pSub->getDataCount(), 1);
  KaDbBlkRefObjectContextDataPtr pData = KaDbBlkRefObjectContextData::cast(pSub->entries().front().second.get());
  ASSERT_FALSE(pData.isNull());
  EXPECT_TRUE(pData->isDefaultContextData());
  // The data's placement comes back as the reference had it.
  KaDbBlockReferenceImpl::getImpl(pRef.get())->m_position = KaGePoint3d(7.0, 7.0, 7.0);
  KaDbEntityImpl::getImpl(pRef.get())->copyDefaultContext(pRef.get());
  // The reversed normal kept the plane point (1, 2, 3): in the world, x and z mirrored.
  EXPECT_LE(pRef->position().distanceTo(KaGePoint3d(-1.0, 2.0, -3.0)), 1e-12);
  pRef.release();
  // Asked without the scale, the references are set to 1.
  KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForRead).get())->addAnnoScalestoBlkRefs(false);
  pRef = KaDbBlockReference::cast(refId.safeOpenObject(KaDb::kForRead).get());
  EXPECT_EQ(pRef->scaleFactors().sx, 1.0);
  // The second call found data for the current scale already there and added no duplicate; only
  // the factors changed.
  EXPECT_EQ(scalesOf(pRef.get())->getDataCount(), 1);
}

// The data of every scale follow a transform of their entity (each by its own placement); a transformed
// copy of a reference moves its copy's data and leaves the source's; a failed transform moves none.
TEST_F(AnnoContext, ContextDataFollowsTransformBy)
{
  KaDbObjectContextCollection* pScales =
      kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  ASSERT_NE(pScales, nullptr);
  // Returns the first scale of the drawing that differs from the one given, or null when there is
  // none, which the caller asserts against.
  const auto secondScale = [&](const KaDbObjectContextData* pFirst) {
    KaDbObjectContextPtr pOther;
    for (KaSmartPtr<KaDbObjectContextCollectionIterator> it = pScales->newIterator(); !it->done() && pOther.isNull(); it->next())
      if (KaDbObjectContextPtr p = it->getContext(); !p.isNull() && p->uniqueIdentifier() != pFirst->context()->uniqueIdentifier())
        pOther = p;
    return pOther;
  };
  const KaGeMatrix3d shift = KaGeMatrix3d::translation(KaGeVector3d(10.0, 0.0, 0.0));
  const KaString scales(KADB_ANNOTATIONSCALES_COLLECTION);

  KaDbTextPtr pText = KaDbText::createObject();
  pText->setPosition(KaGePoint3d(2.0, 3.0, 0.0));
  append(pText.get());
  ASSERT_EQ(KaDbAnnotativeObjectPE::of(pText.get())->setAnnotative(pText.get(), true), eOk);
  KaDbObjectContextPE* pContexts = KaDbObjectContextPE::of(pText.get());
  const KaDbObjectContextDataPtr pFirst = pContexts->getDefaultContextData(pText.get(), scales);
  ASSERT_FALSE(pFirst.isNull());
  const KaDbObjectContextPtr pOther = secondScale(pFirst.get());
  ASSERT_FALSE(pOther.isNull());
  ASSERT_EQ(pContexts->addContextData(pText.get(), pOther.get()), eOk);
  KaDbTextObjectContextDataPtr pSecond = KaDbTextObjectContextData::cast(pContexts->getContextData(pText.get(), pOther.get()).get());
  // The second data gets a place of its own, so that the test can tell moving each data by its own
  // placement from copying the text's new position into all of them.
  pSecond->setPositionInEcs(KaGePoint2d(9.0, 9.0));
  // The shift adds 10 to x everywhere: the text and its default data go from (2, 3) to (12, 3),
  // the second data from (9, 9) to (19, 9).
  ASSERT_EQ(pText->transformBy(shift), eOk);
  EXPECT_TRUE(pText->position().isEqualTo(KaGePoint3d(12.0, 3.0, 0.0)));
  EXPECT_TRUE(KaDbTextObjectContextData::cast(pFirst.get())->positionInEcs().isEqualTo(KaGePoint2d(12.0, 3.0)));
  EXPECT_TRUE(pSecond->positionInEcs().isEqualTo(KaGePoint2d(19.0, 9.0)));
  // Turned a quarter: the rotation of each data turns with it.
  ASSERT_EQ(pText->transformBy(KaGeMatrix3d::rotation(std::numbers::pi / 2, KaGeVector3d::kZAxis)), eOk);
  EXPECT_NEAR(pSecond->rotation(), std::numbers::pi / 2, 1e-12);
  // A quarter turn about the origin maps (x, y) to (-y, x), so (19, 9) becomes (-9, 19).
  EXPECT_TRUE(pSecond->positionInEcs().isEqualTo(KaGePoint2d(-9.0, 19.0)));
  // A transform the text refuses leaves its data too.
  KaGeMatrix3d flat;
  // With both diagonal entries zero the matrix flattens x and y to nothing. The text refuses it,
  // and the data must not have been moved before that refusal.
  flat(0, 0) = 0.0;
  flat(1, 1) = 0.0;
  EXPECT_NE(pText->transformBy(flat), eOk);
  EXPECT_TRUE(pSecond->positionInEcs().isEqualTo(KaGePoint2d(-9.0, 19.0)));

  KaDbMTextPtr pMText = KaDbMText::createObject();
  pMText->setLocation(KaGePoint3d(1.0, 1.0, 0.0));
  append(pMText.get());
  ASSERT_EQ(KaDbAnnotativeObjectPE::of(pMText.get())->setAnnotative(pMText.get(), true), eOk);
  // pContexts was obtained from the text but is used for the MTEXT and the reference as well: the
  // extension receives the entity with each call.
  ASSERT_EQ(pContexts->addContextData(pMText.get(), pOther.get()), eOk);
  KaDbMTextObjectContextDataPtr pMData = KaDbMTextObjectContextData::cast(pContexts->getContextData(pMText.get(), pOther.get()).get());
  ASSERT_FALSE(pMData.isNull());
  pMData->setLocation(KaGePoint3d(5.0, 5.0, 0.0));
  ASSERT_EQ(pMText->transformBy(shift), eOk);
  // The data moves from (5, 5) to (15, 5) and the MTEXT itself from (1, 1) to (11, 1), each from
  // its own start.
  EXPECT_TRUE(kaNear(pMData->location(), KaGePoint3d(15.0, 5.0, 0.0)));
  EXPECT_TRUE(kaNear(pMText->location(), KaGePoint3d(11.0, 1.0, 0.0)));

  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"F"));
  const KaDbObjectId blockId =
      KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBlock.get());
  pBlock.release();
  KaDbBlockReferencePtr pRef = KaDbBlockReference::createObject();
  append(pRef.get());
  pRef->setBlockTableRecord(blockId);
  // The reference is not switched on as annotative; it gets an empty manager directly. Without
  // one, addContextData() would be refused, as AnObjectWithoutAManager shows.
  KaDbEntityImpl::getImpl(pRef.get())->ensureContextDataManager(pRef.get());
  ASSERT_EQ(pContexts->addContextData(pRef.get(), pOther.get()), eOk);
  KaDbBlkRefObjectContextDataPtr pRData = KaDbBlkRefObjectContextData::cast(pContexts->getContextData(pRef.get(), pOther.get()).get());
  ASSERT_FALSE(pRData.isNull());
  pRData->setPositionInEcs(KaGePoint3d(1.0, 2.0, 0.0));
  pRData->setScaleFactors(KaGeScale3d(2.0, 2.0, 2.0));
  KaDbEntityPtr pCopy;
  // In this product the shift acts first and the scaling second, so x becomes (1 + 10) * 3 = 33, y
  // becomes 2 * 3 = 6, and the scale factor 2 becomes 6.
  ASSERT_EQ(pRef->getTransformedCopy(KaGeMatrix3d::scaling(3.0) * shift, pCopy), eOk);
  EXPECT_TRUE(pRData->positionInEcs().isEqualTo(KaGePoint3d(1.0, 2.0, 0.0))) << "the source's data stay";
  // The copy's data is reached through the copy itself. Looking it up through pRef would return
  // the source's data and hide a missing copy.
  KaDbBlkRefObjectContextDataPtr pCopied = KaDbBlkRefObjectContextData::cast(
      KaDbObjectContextPE::of(pCopy.get())->getContextData(pCopy.get(), pOther.get()).get());
  ASSERT_FALSE(pCopied.isNull());
  EXPECT_TRUE(kaNear(pCopied->positionInEcs(), KaGePoint3d(33.0, 6.0, 0.0)));
  EXPECT_NEAR(pCopied->scaleFactors().sx, 6.0, 1e-12);
  // Now the source is moved in place. Its data goes from (1, 2) to (11, 2), while a plain shift
  // leaves the scale factor at 2 and the rotation at 0.
  ASSERT_EQ(pRef->transformBy(shift), eOk);
  EXPECT_TRUE(kaNear(pRData->positionInEcs(), KaGePoint3d(11.0, 2.0, 0.0)));
  EXPECT_NEAR(pRData->scaleFactors().sx, 2.0, 1e-12);
  EXPECT_NEAR(pRData->rotation(), 0.0, 1e-12);
}

namespace
{
// Starts the data of the kinds below, flagged as the default so that this flag of the base class
// is filed with a value set on purpose.
template <class Data>
KaSmartPtr<Data> scaleData()
{
  KaSmartPtr<Data> p = Data::createObject();
  p->setIsDefault(true);
  return p;
}

// Fills any of the dimension kinds: the common part is the same for all, and the number of points
// comes from the kind's own pointCount().
template <class Data>
KaDbObjectPtr dimensionData()
{
  KaSmartPtr<Data> p = scaleData<Data>();
  p->setTextPosition(KaGePoint2d(1.5, -2.0));
  p->setDefaultTextPosition(false);
  p->setTextRotation(0.75);
  // Only the second arrow is flipped, so that exchanging the two flags in filing would be noticed.
  EXPECT_EQ(p->setArrowFlipped(2, true), eOk);
  // The points differ from one another: index 0 gives (1, 0, -3), index 1 gives (2, 2, -3) and
  // index 2 gives (3, 4, -3). A swapped pair or a lost coordinate therefore fails the comparison.
  for (int i = 0; i < p->pointCount(); ++i)
    EXPECT_EQ(p->setPoint(i, KaGePoint3d(i + 1.0, 2.0 * i, -3.0)), eOk);
  return KaDbObjectPtr(p.get());
}

// Compares through the common base class, so one function serves every dimension kind in the table
// of rows.
bool sameDimension(const KaDbObject* x, const KaDbObject* y)
{
  KaDbDimensionObjectContextDataPtr a = KaDbDimensionObjectContextData::cast(x), b = KaDbDimensionObjectContextData::cast(y);
  bool same = a->textPosition().isEqualTo(b->textPosition()) && a->defaultTextPosition() == b->defaultTextPosition() &&
              a->textRotation() == b->textRotation() && a->arrowFlipped(1) == b->arrowFlipped(1) &&
              a->arrowFlipped(2) == b->arrowFlipped(2) && a->pointCount() == b->pointCount() &&
              a->isDefaultContextData() == b->isDefaultContextData();
  // The point counts were compared above. If they differ, same is already false and the loop does
  // not start, so b is never asked for a point it lacks.
  for (int i = 0; same && i < a->pointCount(); ++i)
    same = a->point(i).isEqualTo(b->point(i));
  return same;
}

// The vertices, the direction and both offsets are all different, so that none can stand in for
// another after filing. The first offset lies along x, the second along y.
KaDbObjectPtr leaderData()
{
  KaDbLeaderObjectContextDataPtr p = scaleData<KaDbLeaderObjectContextData>();
  EXPECT_EQ(p->setVertices({KaGePoint3d(0, 0, 0), KaGePoint3d(2, 1, 0), KaGePoint3d(3, 1, 0)}), eOk);
  p->setHookLineOnXDir(true);
  EXPECT_EQ(p->setHorizontalDirection(KaGeVector3d(0, 1, 0)), eOk);
  p->setBlockOffset(KaGeVector3d(0.5, 0, 0));
  p->setAnnotationOffset(KaGeVector3d(0, 0.25, 0));
  return KaDbObjectPtr(p.get());
}

bool sameLeader(const KaDbObject* x, const KaDbObject* y)
{
  KaDbLeaderObjectContextDataPtr a = KaDbLeaderObjectContextData::cast(x), b = KaDbLeaderObjectContextData::cast(y);
  const std::vector<KaGePoint3d> va = a->vertices(), vb = b->vertices();
  bool same = va.size() == vb.size() && a->hookLineOnXDir() == b->hookLineOnXDir() &&
              kaNear(a->horizontalDirection(), b->horizontalDirection()) && kaNear(a->blockOffset(), b->blockOffset()) &&
              kaNear(a->annotationOffset(), b->annotationOffset());
  // The sizes are known to be equal when the loop runs, because same would be false otherwise;
  // indexing vb is therefore within range.
  for (std::size_t i = 0; same && i < va.size(); ++i)
    same = va[i].isEqualTo(vb[i]);
  return same;
}

// The direction is along y, so that a location and a direction read in the wrong order cannot
// pass.
KaDbObjectPtr fcfData()
{
  KaDbFcfObjectContextDataPtr p = scaleData<KaDbFcfObjectContextData>();
  p->setLocation(KaGePoint3d(4, 5, 6));
  EXPECT_EQ(p->setDirection(KaGeVector3d(0, 1, 0)), eOk);
  return KaDbObjectPtr(p.get());
}

bool sameFcf(const KaDbObject* x, const KaDbObject* y)
{
  KaDbFcfObjectContextDataPtr a = KaDbFcfObjectContextData::cast(x), b = KaDbFcfObjectContextData::cast(y);
  return kaNear(a->location(), b->location()) && kaNear(a->direction(), b->direction());
}

// Gives one line with dashes and one without, so that an empty dash list is filed as well. The
// first line runs at 45 degrees, given in radians, and its dashes are a stroke, a gap (negative)
// and a dot (zero).
KaHatchPatternManager::Pattern samplePattern()
{
  KaHatchPatternManager::Line line;
  line.angle = 0.7853981633974483;
  line.base = KaGePoint2d(0.5, 0.25);
  line.offset = KaGeVector2d(-0.1, 0.3);
  line.dashes = {0.5, -0.25, 0.0};
  KaHatchPatternManager::Line solid;
  solid.offset = KaGeVector2d(0.0, 0.2);
  return {line, solid};
}

KaDbObjectPtr hatchData()
{
  KaDbHatchScaleContextDataPtr p = scaleData<KaDbHatchScaleContextData>();
  EXPECT_EQ(p->setPatternScale(2.5), eOk);
  p->setPatternLines(samplePattern());
  return KaDbObjectPtr(p.get());
}

// The angle is allowed a difference of 1e-12, while the dash lengths and the pattern scale must
// match exactly. As in the other comparers, unequal line counts keep the loop from running.
bool sameHatch(const KaDbObject* x, const KaDbObject* y)
{
  KaDbHatchScaleContextDataPtr a = KaDbHatchScaleContextData::cast(x), b = KaDbHatchScaleContextData::cast(y);
  const KaHatchPatternManager::Pattern la = a->patternLines(), lb = b->patternLines();
  bool same = a->patternScale() == b->patternScale() && la.size() == lb.size();
  for (std::size_t i = 0; same && i < la.size(); ++i)
    same = kaNear(la[i].angle, lb[i].angle, 1e-12) && la[i].base.isEqualTo(lb[i].base) &&
           la[i].offset.isEqualTo(lb[i].offset) && la[i].dashes == lb[i].dashes;
  return same;
}

// The argument decides whether the optional MTEXT part is present. Without it the data holds only
// the values it shares with single-line text.
KaDbObjectPtr mtextAttributeData(bool multiline)
{
  KaDbMTextAttributeObjectContextDataPtr p = scaleData<KaDbMTextAttributeObjectContextData>();
  p->setPositionInEcs(KaGePoint2d(1.0, 2.0));
  p->setRotation(0.5);
  if (multiline)
  {
    // pPart takes its own reference to the object, which matters because the pointer returned by
    // mtextData() is gone at the end of this statement.
    KaDbMTextObjectContextDataPtr pPart = KaDbMTextObjectContextData::cast(mtextData().get());
    p->setMTextData(pPart.get());
  }
  return KaDbObjectPtr(p.get());
}

bool sameMTextAttribute(const KaDbObject* x, const KaDbObject* y)
{
  KaDbMTextAttributeObjectContextDataPtr a = KaDbMTextAttributeObjectContextData::cast(x),
                                         b = KaDbMTextAttributeObjectContextData::cast(y);
  const KaDbMTextObjectContextDataPtr pa = a->mtextData(), pb = b->mtextData();
  // The MTEXT parts must be both present or both missing. They are compared only when present, so
  // sameMText() is never given null.
  return sameText(x, y) && pa.isNull() == pb.isNull() && (pa.isNull() || sameMText(pa.get(), pb.get()));
}
} // namespace

// The data of the other annotative kinds, in every version that holds context data.
TEST_F(AnnoContext, ContextDataOfTheOtherKindsRoundTrip)
{
  const std::vector<KaDb::DwgVersion> versions = {KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007,
                                                  KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018};
  // The large radial kind is the one with several points, and the attribute kind has two rows
  // because its MTEXT part is optional and both forms have to survive.
  const KaClassRow rows[] = {
      {"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS", dimensionData<KaDbAlignedDimensionObjectContextData>, sameDimension},
      {"ACDB_ANGDIMOBJECTCONTEXTDATA_CLASS", dimensionData<KaDbAngularDimensionObjectContextData>, sameDimension},
      {"ACDB_DMDIMOBJECTCONTEXTDATA_CLASS", dimensionData<KaDbDiametricDimensionObjectContextData>, sameDimension},
      {"ACDB_RADIMOBJECTCONTEXTDATA_CLASS", dimensionData<KaDbRadialDimensionObjectContextData>, sameDimension},
      {"ACDB_RADIMLGOBJECTCONTEXTDATA_CLASS", dimensionData<KaDbRadialDimensionLargeObjectContextData>, sameDimension},
      {"ACDB_ORDDIMOBJECTCONTEXTDATA_CLASS", dimensionData<KaDbOrdinateDimensionObjectContextData>, sameDimension},
      {"ACDB_LEADEROBJECTCONTEXTDATA_CLASS", leaderData, sameLeader},
      {"ACDB_FCFOBJECTCONTEXTDATA_CLASS", fcfData, sameFcf},
      {"ACDB_HATCHSCALECONTEXTDATA_CLASS", hatchData, sameHatch},
      {"ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS", [] { return mtextAttributeData(true); }, sameMTextAttribute},
      {"ACDB_MTEXTATTRIBUTEOBJECTCONTEXTDATA_CLASS single line", [] { return mtextAttributeData(false); },
       sameMTextAttribute},
  };
  for (const KaClassRow& row : rows)
    kaExpectRoundTrip(row, versions);
  // The base of the dimension kinds is not made on its own.
  EXPECT_TRUE(KaDbDimensionObjectContextData::createObject().isNull());
  // Three points make dimensionData() fill all its indices 0 to 2 for this kind.
  EXPECT_EQ(KaDbRadialDimensionLargeObjectContextData::createObject()->pointCount(), 3);
}

TEST_F(AnnoContext, SettersOfTheOtherKindsRefuseWhatTheDataCannotHold)
{
  KaDbAlignedDimensionObjectContextDataPtr pDim = KaDbAlignedDimensionObjectContextData::createObject();
  // The aligned kind has a single point. Index 1 is already out of range, while the call with
  // index 0 passes the index check and fails only for its NAN coordinate.
  EXPECT_EQ(pDim->setPoint(1, KaGePoint3d()), eInvalidIndex);
  EXPECT_EQ(pDim->setPoint(-1, KaGePoint3d()), eInvalidIndex);
  EXPECT_EQ(pDim->setPoint(0, KaGePoint3d(NAN, 0, 0)), eInvalidInput);
  // Arrows are numbered 1 and 2, not from 0, so 3 is the first number past the end.
  EXPECT_EQ(pDim->setArrowFlipped(3, true), eInvalidIndex);
  KaDbLeaderObjectContextDataPtr pLeader = KaDbLeaderObjectContextData::createObject();
  EXPECT_EQ(pLeader->setHorizontalDirection(KaGeVector3d()), eInvalidInput);
  // One infinite vertex refuses the whole list. The next check shows that the valid first vertex
  // was not kept either.
  EXPECT_EQ(pLeader->setVertices({KaGePoint3d(), KaGePoint3d(INFINITY, 0, 0)}), eInvalidInput);
  EXPECT_TRUE(pLeader->vertices().empty());
  EXPECT_EQ(KaDbFcfObjectContextData::createObject()->setDirection(KaGeVector3d(NAN, 1, 0)), eInvalidInput);
  KaDbHatchScaleContextDataPtr pHatch = KaDbHatchScaleContextData::createObject();
  EXPECT_EQ(pHatch->setPatternScale(0.0), eInvalidInput);
  EXPECT_EQ(pHatch->setPatternScale(NAN), eInvalidInput);
  // Neither the zero nor the NAN scale was stored; the data still has its starting scale of 1.
  EXPECT_EQ(pHatch->patternScale(), 1.0);
}

// What a file gives out of range is found and made sound; a count a broken DWG stream gives is refused.
TEST_F(AnnoContext, AuditOfTheOtherKindsAndBrokenCounts)
{
  // Each row pairs a maker with a function that writes the bad group after the common scale part,
  // so the loop below can treat all the kinds alike.
  const struct
  {
    const char* name;
    std::function<KaDbObjectPtr()> make;
    std::function<void(KaMemoryDxfFiler&)> write;
  } cases[] = {
      {"dimension DIMATFIT", [] { return KaDbObjectPtr(KaDbAlignedDimensionObjectContextData::createObject().get()); },
       [](KaMemoryDxfFiler& f) {
         // The markers follow the class hierarchy. A group is read by the class whose marker comes
         // before it, so the fit value belongs under the common dimension marker.
         f.wrSubclassMarker(KaString(L"AcDbDimensionObjectContextData"));
         f.wrInt16(71, 7);
       }},
      {"dimension point", [] { return KaDbObjectPtr(KaDbRadialDimensionObjectContextData::createObject().get()); },
       [](KaMemoryDxfFiler& f) {
         f.wrSubclassMarker(KaString(L"AcDbDimensionObjectContextData"));
         // The point belongs to the radial kind and not to the common part, so a second marker has
         // to come before it.
         f.wrSubclassMarker(KaString(L"AcDbRadialDimensionObjectContextData"));
         f.wrPoint3d(11, KaGePoint3d(NAN, 0, 0), -1);
       }},
      {"leader direction", [] { return KaDbObjectPtr(KaDbLeaderObjectContextData::createObject().get()); },
       [](KaMemoryDxfFiler& f) {
         f.wrSubclassMarker(KaString(L"AcDbLeaderObjectContextData"));
         // A zero vector is a well-formed group but gives no direction, which makes it a case for
         // the audit and not a read error.
         f.wrVector3d(11, KaGeVector3d(), -1);
       }},
      {"frame direction", [] { return KaDbObjectPtr(KaDbFcfObjectContextData::createObject().get()); },
       [](KaMemoryDxfFiler& f) {
         f.wrSubclassMarker(KaString(L"AcDbFcfObjectContextData"));
         f.wrVector3d(11, KaGeVector3d(), -1);
       }},
      {"hatch scale", [] { return KaDbObjectPtr(KaDbHatchScaleContextData::createObject().get()); },
       [](KaMemoryDxfFiler& f) {
         f.wrSubclassMarker(KaString(L"AcDbHatchScaleContextData"));
         f.wrDouble(41, -1.0, -1);
       }},
      {"attribute's MTEXT attachment",
       [] { return KaDbObjectPtr(KaDbMTextAttributeObjectContextData::createObject().get()); },
       [](KaMemoryDxfFiler& f) {
         f.wrSubclassMarker(KaString(L"AcDbMTextAttributeObjectContextData"));
         // Group 290 announces the MTEXT part, so the 70 after it is taken as that part's
         // attachment. The value 12 is the one AuditAndUnknownGroups uses for plain MTEXT data.
         f.wrBool(290, true);
         f.wrInt16(70, 12);
       }},
  };
  for (const auto& c : cases)
  {
    KaMemoryDxfFiler dxf;
    kaWriteScaleContextPart(dxf);
    c.write(dxf);
    KaDbObjectPtr p = c.make();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk) << c.name;
    // The bad value must not end the reading early; the groups have to be consumed to the end for
    // the audit to see a complete object.
    EXPECT_TRUE(dxf.atEOF()) << c.name;
    m_pDb->addKaDbObject(p);
    kaExpectAuditFixesOne(p.get(), c.name);
  }
  // Unknown groups of a kind are named in the log.
  KaMemoryDxfFiler dxf;
  kaWriteScaleContextPart(dxf);
  dxf.wrSubclassMarker(KaString(L"AcDbDimensionObjectContextData"));
  // One unknown group stands in the common part and one, the 12 below, in the aligned part. The
  // log reports them together as 2, so the count runs across the subclass markers.
  dxf.wrInt16(298, 1);
  dxf.wrSubclassMarker(KaString(L"AcDbAlignedDimensionObjectContextData"));
  dxf.wrPoint3d(12, KaGePoint3d(), -1);
  KaDbAlignedDimensionObjectContextDataPtr pDim = KaDbAlignedDimensionObjectContextData::createObject();
  m_pDb->addKaDbObject(pDim);
  ASSERT_EQ(pDim->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(logged(L"ACDB_ALDIMOBJECTCONTEXTDATA_CLASS handle"));
  EXPECT_TRUE(logged(L"2 groups not known to this object left out"));
  // A list count a DWG stream cannot mean.
  for (KaDbObjectPtr pData : {KaDbObjectPtr(KaDbLeaderObjectContextData::createObject().get()),
                              KaDbObjectPtr(KaDbHatchScaleContextData::createObject().get())})
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(KaDb::kDHL_2018);
    // A valid base part is written first, so that the reading gets as far as the count and fails
    // there and not earlier.
    KaDbAnnotScaleObjectContextData::createObject()->dwgOutFields(&dwg);
    // Hatch data has its pattern scale before the count, whereas in leader data the count comes
    // right after the base part. Without this value the -1 would be read at the wrong place.
    if (!KaDbHatchScaleContextData::cast(pData.get()).isNull())
      dwg.wrDouble(1.0);
    dwg.wrInt32(-1);
    dwg.rewind();
    // A negative count has to be refused as input before it is used as a size.
    EXPECT_EQ(pData->dwgInFields(&dwg), eInvalidInput) << pData->isA()->name().toUtf8();
  }
}

// Switched on, dimensions, leaders, frames, hatches, multiline attributes and multileaders get data of their kind with
// their values; the entity takes the values of its default data back.
TEST_F(AnnoContext, SwitchingTheOtherKindsOn)
{
  // The values given to the entities here are the ones expected back at the end, after each entity
  // has been changed and restored from its data.
  KaDbRotatedDimensionPtr pRotated = KaDbRotatedDimension::createObject();
  pRotated->setDefinitionPoint(KaGePoint3d(1, 2, 0));
  pRotated->setTextPosition(KaGePoint3d(3, 4, 0));
  KaDbRadialDimensionPtr pRadial = KaDbRadialDimension::createObject();
  pRadial->setChordPoint(KaGePoint3d(5, 0, 0));
  KaDbDiametricDimensionPtr pDiametric = KaDbDiametricDimension::createObject();
  KaDbLeaderPtr pLeader = KaDbLeader::createObject();
  pLeader->appendVertex(KaGePoint3d(0, 0, 0));
  pLeader->appendVertex(KaGePoint3d(1, 1, 0));
  KaDbFcfPtr pFcf = KaDbFcf::createObject();
  pFcf->setLocation(KaGePoint3d(7, 8, 0));
  KaDbHatchPtr pHatch = KaDbHatch::createObject();
  ASSERT_EQ(pHatch->setPattern(KaHatchPatternManager::kUserDefined, KaString(L"_USER")), eOk);
  // The two sample lines are set directly on the hatch; their number is what is checked after the
  // pattern has been emptied.
  pHatch->setPatternLines(samplePattern());
  KaDbMLeaderPtr pMLeader = KaDbMLeader::createObject();
  KaDbAttributePtr pAttribute = KaDbAttribute::createObject();
  KaDbMTextPtr pMText = KaDbMText::createObject();
  pMText->setContents(KaString(L"two\\Plines"));
  pMText->setLocation(KaGePoint3d(9, 9, 0));
  // The attribute is appended here through an insert of its own. The loop below finds that it
  // already has an id and does not append it again.
  append(pAttribute.get());
  pAttribute->setMTextAttribute(pMText.get());
  ASSERT_TRUE(pAttribute->isMTextAttribute());
  // Pairs an entity with the class its data must have. The rotated dimension shares the data class
  // of the aligned one. The pointers are raw, so the smart pointers above must stay in scope.
  const struct
  {
    KaDbEntity* pEntity;
    KaRxClass* pData;
  } cases[] = {
      {pRotated.get(), KaDbAlignedDimensionObjectContextData::desc()},
      {pRadial.get(), KaDbRadialDimensionObjectContextData::desc()},
      {pDiametric.get(), KaDbDiametricDimensionObjectContextData::desc()},
      {pLeader.get(), KaDbLeaderObjectContextData::desc()},
      {pFcf.get(), KaDbFcfObjectContextData::desc()},
      {pHatch.get(), KaDbHatchScaleContextData::desc()},
      {pAttribute.get(), KaDbMTextAttributeObjectContextData::desc()},
      {pMLeader.get(), KaDbMLeaderObjectContextData::desc()},
  };
  for (const auto& c : cases)
  {
    const std::string name = c.pEntity->isA()->name().toUtf8();
    if (c.pEntity->objectId().isNull())
      append(c.pEntity);
    KaDbAnnotativeObjectPE* pX = KaDbAnnotativeObjectPE::of(c.pEntity);
    ASSERT_NE(pX, nullptr) << name;
    ASSERT_EQ(pX->setAnnotative(c.pEntity, true), eOk) << name;
    EXPECT_TRUE(pX->annotative(c.pEntity)) << name;
    KaDbContextDataSubManager* pSub = scalesOf(c.pEntity);
    ASSERT_NE(pSub, nullptr) << name;
    ASSERT_EQ(pSub->getDataCount(), 1) << name;
    const KaDbObjectContextDataPtr pData = pSub->entries().front().second;
    // Compares the exact class, so data of a base class or of a neighbouring kind would not pass.
    EXPECT_EQ(pData->isA(), c.pData) << name;
    EXPECT_TRUE(pData->isDefaultContextData()) << name;
  }
  // Values taken, and given back after the entity changed.
  KaDbAlignedDimensionObjectContextDataPtr pDimData =
      KaDbAlignedDimensionObjectContextData::cast(scalesOf(pRotated.get())->entries().front().second.get());
  // The definition point is point 0 of the data. The text position is kept as a plane point, so
  // (3, 4, 0) is compared as (3, 4).
  EXPECT_TRUE(pDimData->point(0).isEqualTo(KaGePoint3d(1, 2, 0)));
  EXPECT_TRUE(pDimData->textPosition().isEqualTo(KaGePoint2d(3, 4)));
  pRotated->setTextPosition(KaGePoint3d(0, 0, 0));
  pRotated->setDefinitionPoint(KaGePoint3d(0, 0, 0));
  // The setters above changed only the dimension. Its default data still holds the old values, and
  // copying them back restores (3, 4, 0) and (1, 2, 0).
  KaDbEntityImpl::getImpl(pRotated.get())->copyDefaultContext(pRotated.get());
  EXPECT_TRUE(pRotated->textPosition().isEqualTo(KaGePoint3d(3, 4, 0)));
  EXPECT_TRUE(pRotated->definitionPoint().isEqualTo(KaGePoint3d(1, 2, 0)));
  pRadial->setChordPoint(KaGePoint3d());
  KaDbEntityImpl::getImpl(pRadial.get())->copyDefaultContext(pRadial.get());
  EXPECT_TRUE(pRadial->chordPoint().isEqualTo(KaGePoint3d(5, 0, 0)));
  pLeader->setVertexAt(1, KaGePoint3d(5, 5, 0));
  KaDbEntityImpl::getImpl(pLeader.get())->copyDefaultContext(pLeader.get());
  EXPECT_TRUE(pLeader->vertexAt(1).isEqualTo(KaGePoint3d(1, 1, 0)));
  pFcf->setLocation(KaGePoint3d());
  KaDbEntityImpl::getImpl(pFcf.get())->copyDefaultContext(pFcf.get());
  EXPECT_TRUE(pFcf->location().isEqualTo(KaGePoint3d(7, 8, 0)));
  // Emptying the pattern first makes sure that the two lines counted below come from the data.
  pHatch->setPatternLines({});
  KaDbEntityImpl::getImpl(pHatch.get())->copyDefaultContext(pHatch.get());
  EXPECT_EQ(pHatch->patternLines().size(), 2u);
  KaDbMTextAttributeObjectContextDataPtr pAttData =
      KaDbMTextAttributeObjectContextData::cast(scalesOf(pAttribute.get())->entries().front().second.get());
  // The MTEXT part exists only because the attribute was made multiline before it was switched on.
  ASSERT_FALSE(pAttData->mtextData().isNull());
  EXPECT_TRUE(pAttData->mtextData()->location().isEqualTo(KaGePoint3d(9, 9, 0)));
}

// Read from DXF, a dimension's data names its block, looked up once the drawing has it; written, the name.
TEST_F(AnnoContext, DimensionDataNamesItsBlock)
{
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"DIMSCALED"));
  const KaDbObjectId blockId =
      KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBlock.get());
  pBlock.release();
  KaMemoryDxfFiler dxf;
  kaWriteScaleContextPart(dxf);
  dxf.wrSubclassMarker(KaString(L"AcDbDimensionObjectContextData"));
  dxf.wrString(2, KaString(L"DIMSCALED"));
  KaDbAngularDimensionObjectContextDataPtr p = KaDbAngularDimensionObjectContextData::createObject();
  // The data must belong to the drawing, because the name it reads can only be looked up in that
  // drawing's block table.
  m_pDb->addKaDbObject(p);
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  // Reading stored just the name; the id asked for here must be that of the block added at the
  // start.
  EXPECT_EQ(p->blockId(), blockId);
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  bool named = false;
  // Goes through all the groups written, because the position of the name among them does not
  // matter for this check.
  for (const KaMemoryDxfFiler::Group& g : out.groups)
    named = named || (g.code == 2 && g.text == KaString(L"DIMSCALED"));
  EXPECT_TRUE(named);
}

namespace
{
// A view drawing of a viewport whose annotation scale the test gives.
struct ScaledViewDraw : KaGiRecordingDraw
{
  // Zero stands for no scale of its own; the test later puts in the handle of a scale object.
  KaUInt64 scaleHandle = 0;
  KaUInt64 annotationScaleHandle() const override { return scaleHandle; }
};
} // namespace

// Drawing picks the data of the scale that applies, or the default data when every scale is shown, or
// nothing; the ratio is the default scale over the data's.
TEST_F(AnnoContext, DrawingPicksTheDataOfTheScaleThatApplies)
{
  KaDbTextPtr pText = KaDbText::createObject();
  append(pText.get());
  ASSERT_EQ(KaDbAnnotativeObjectPE::of(pText.get())->setAnnotative(pText.get(), true), eOk);
  KaDbObjectContextPE* pContexts = KaDbObjectContextPE::of(pText.get());
  KaDbObjectContextCollection* pScales =
      kadbObjectContextManager(m_pDb.get())->contextCollection(KaString(KADB_ANNOTATIONSCALES_COLLECTION));
  // Three scales of the list, the first being what the text's data starts with.
  std::vector<KaDbObjectContextPtr> scales;
  for (KaSmartPtr<KaDbObjectContextCollectionIterator> it = pScales->newIterator(); !it->done(); it->next())
    scales.push_back(it->getContext());
  ASSERT_GE(scales.size(), 3u);
  const KaDbObjectContextPtr pOne = pContexts->getDefaultContextData(pText.get(), KaString(KADB_ANNOTATIONSCALES_COLLECTION))->context();
  // Removes the text's own scale by name. What remains at indices 0 and 1 are two scales for which
  // the text has no data yet.
  scales.erase(std::remove_if(scales.begin(), scales.end(),
                              [&](const KaDbObjectContextPtr& p) { return p->getName() == pOne->getName(); }),
               scales.end());
  const KaDbObjectContextPtr pHalf = scales[0];
  const KaDbObjectContextPtr pFifth = scales[1];
  double half = 0.0, one = 0.0;
  // The factor is not taken from the annotation scale directly but from the scale object its
  // record points to, opened by id.
  half = KaDbScale::cast(static_cast<KaDbAnnotationScale*>(pHalf.get())->record().m_scaleId.safeOpenObject().get())->scale();
  m_pDb->setCANNOSCALE(KaRxObjectPtr(pOne.get()));
  ASSERT_FALSE(pContexts->getContextData(pText.get(), pOne.get()).isNull()) << "the first scale's data";
  // Now the text has data for pOne and pHalf but none for pFifth, and the three outcomes below
  // rest on that.
  ASSERT_EQ(pContexts->addContextData(pText.get(), pHalf.get()), eOk);

  ScaledViewDraw draw;
  KaSmartPtr<KaDbAnnotScaleObjectContextData> pData;
  double ratio = 0.0;
  EXPECT_FALSE(kadbGetContextDataAndScale(&draw, pText.get(), pData, &ratio)) << "no database: nothing";
  draw.pContext = m_pDb.get();
  EXPECT_EQ(kadbGetCurrentContext(&draw, pText.get())->getName(), pOne->getName());
  m_pDb->setCANNOSCALE(KaRxObjectPtr(pHalf.get()));
  ASSERT_TRUE(kadbGetContextDataAndScale(&draw, pText.get(), pData, &ratio));
  EXPECT_EQ(pData->context()->getName(), pHalf->getName());
  one = KaDbScale::cast(static_cast<KaDbAnnotationScale*>(pOne.get())->record().m_scaleId.safeOpenObject().get())->scale();
  // The default data belongs to pOne, so its factor is on top. With factors of 1 and 0.5, for
  // example, the ratio would be 2.
  EXPECT_DOUBLE_EQ(ratio, one / half);
  // The viewport's own scale counts in a layout only.
  const KaDbObjectId fifthScale = static_cast<KaDbAnnotationScale*>(pFifth.get())->record().m_scaleId;
  // The handle of the fifth scale is now offered by the view, but the drawing is showing model
  // space, so the drawing's current scale still decides.
  draw.scaleHandle = static_cast<KaUInt64>(fifthScale.getHandle());
  EXPECT_EQ(kadbGetCurrentContext(&draw, pText.get())->getName(), pHalf->getName());
  // Without data of the scale: drawn with the default data while every scale is shown, else not.
  m_pDb->setCANNOSCALE(KaRxObjectPtr(pFifth.get()));
  m_pDb->setANNOALLVISIBLE(true);
  // Cleared so that the data left from the previous call cannot be mistaken for a result of the
  // next one.
  pData = nullptr;
  ASSERT_TRUE(kadbGetContextDataAndScale(&draw, pText.get(), pData, &ratio));
  EXPECT_TRUE(pData->isDefaultContextData());
  // The default data is drawn as it is: its scale is compared with itself, which gives 1.
  EXPECT_EQ(ratio, 1.0);
  m_pDb->setANNOALLVISIBLE(false);
  pData = nullptr;
  EXPECT_FALSE(kadbGetContextDataAndScale(&draw, pText.get(), pData, &ratio));
  // While extents are computed, data is supplied even though the scale does not apply and the
  // showing of all scales is off. The null argument shows that the ratio is optional.
  draw.regen = KaGiWorldDraw::kForExtents;
  EXPECT_TRUE(kadbGetContextDataAndScale(&draw, pText.get(), pData, nullptr));
  // Only the default extension: no context data to draw with.
  EXPECT_THROW(kadbGetContextDataAndScale(&draw, KaDbDictionary::createObject().get(), pData, nullptr), KaError);
}

TEST_F(AnnoContext, PaperOrientedByItsExtendedDataOnly)
{
  // A null entity is a permitted argument and counts as not paper oriented.
  EXPECT_FALSE(kadbIsPaperOriented(nullptr));
  struct Case
  {
    int code; // 0: the application name alone
    KaInt16 value;
    bool paperOriented;
  } cases[] = {{1070, 1, true}, {1070, 2, false}, {1071, 1, false}, {0, 0, false}};
  // Only a 1070 group with the value 1 counts. Another value, the same value under 1071, or the
  // application name alone leaves the answer false.
  for (const Case& c : cases)
  {
    KaDbTextPtr pText = KaDbText::createObject();
    EXPECT_FALSE(kadbIsPaperOriented(pText.get()));
    KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"AcadAnnoPO"));
    // The value is passed in the type of its group, 16 bits for 1070 and 32 bits for 1071, because
    // newRb() is given nothing else to tell the two apart but the code. With code 0 the chain ends
    // after the application name.
    if (c.code == 1070)
      pChain->setNext(KaResBuf::newRb(1070, c.value).get());
    else if (c.code == 1071)
      pChain->setNext(KaResBuf::newRb(1071, KaInt32(c.value)).get());
    pText->setXData(pChain.get());
    EXPECT_EQ(kadbIsPaperOriented(pText.get()), c.paperOriented) << c.code << " " << c.value;
  }
}
