/*
 * Exercises annotation scales: their fields, their file form, undo of a rename, the search for a
 * free name, saving to older versions, the default list and cloning between drawings. The tests
 * share a fixture that builds a metric drawing with an empty named-objects dictionary, and the
 * scale list is an entry of that dictionary under ACAD_SCALELIST. A list therefore exists once a
 * test adds one or calls kadbInitializeAnnotationScales. Tests that build a list by hand release
 * their open pointers before calling code that opens the same dictionaries through the drawing.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultScales.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbObjectImpl.h"
#include "KaDbScale.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

namespace
{
// A new or loaded drawing has its named-objects dictionary.
KaDbDatabasePtr withNamedObjects(KaDbDatabasePtr pDb)
{
  // The dictionary is added to the drawing first because the drawing refers to it by the id that
  // adding returns. The lookups through getNamedObjectsDictionaryId() below depend on this id
  // being set.
  KaDbDatabaseFiling(pDb.get()).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject());
  return pDb;
}

// Holds a host and a drawing of its own for each test, so scales, undo records and host messages
// do not carry over from one test to the next.
class Scales : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = withNamedObjects(m_host.createDatabase(false, KaDb::kMetric));
  }
  void TearDown() override
  {
    // The drawing is let go by hand because members are destroyed only after TearDown has
    // returned, which would be later than the base fixture's teardown.
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // Works only once the drawing has a scale list. The root is opened for read, while the list
  // itself comes back open for write until the caller's pointer goes.
  KaDbDictionaryPtr scaleList()
  {
    KaDbDictionaryPtr pRoot =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
    return KaDbDictionary::cast(pRoot->getAt(L"ACAD_SCALELIST", KaDb::kForWrite).get());
  }
  // The key and the name are independent: the dictionary files the scale under the key, while
  // nameExists and the cloning code go by the scale's name. The scale comes back still open; a
  // caller that ignores the result closes it at the end of the statement.
  KaDbScalePtr addScale(KaDbDictionary* pList, const wchar_t* key, const wchar_t* name, double paper = 1.0,
                        double drawing = 1.0)
  {
    KaDbScalePtr p = KaDbScale::createObject();
    p->setScaleName(KaString(name));
    p->setPaperUnits(paper);
    p->setDrawingUnits(drawing);
    pList->setAt(KaString(key), p.get());
    return p;
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};

TEST_F(Scales, NewScaleAndItsRatio)
{
  KaDbScalePtr p = KaDbScale::createObject();
  EXPECT_TRUE(p->scaleName().isEmpty());
  EXPECT_EQ(p->paperUnits(), 1.0);
  EXPECT_EQ(p->drawingUnits(), 1.0);
  // Units of 1 to 1 do not make a unit scale: that is a flag of its own, not something worked out
  // from the ratio.
  EXPECT_FALSE(p->isUnitScale());
  EXPECT_FALSE(p->isTemporaryScale());
  p->setPaperUnits(1.0);
  p->setDrawingUnits(4.0);
  // The ratio is paper over drawing units: 1.0 / 4.0 = 0.25.
  EXPECT_EQ(p->scale(), 0.25);
  p->setDrawingUnits(0.0);
  // With zero drawing units the ratio is reported as 0.0 instead of being divided out to infinity.
  EXPECT_EQ(p->scale(), 0.0);
}

TEST_F(Scales, TemporaryFlagComesOnlyFromADwgMarkerOfOne)
{
  KaDbScalePtr pSource = KaDbScale::createObject();
  pSource->setIsTemporaryScale(true);
  pSource->setScaleName(KaString(L"1:2"));
  // The 2 shows that the reader compares with 1 and does not take just any nonzero marker as true.
  for (KaInt16 marker : {0, 1, 2})
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(KaDb::kDHL_2018);
    pSource->dwgOutFields(&dwg);
    // The marker follows the common data; rewrite it by writing the object's head and then our fields.
    KaMemoryDwgFiler made;
    made.setVersion(KaDb::kDHL_2018);
    // The qualified call writes the common object data alone. A plain virtual call would add the
    // scale's own fields as well, with a marker the test could not choose.
    pSource->KaDbObject::dwgOutFields(&made);
    // These fields must keep the order the reader expects: marker, name, paper units, drawing
    // units, flag. The units differ (1.0 and 2.0), so the check on drawingUnits() below would
    // notice if the two were swapped.
    made.wrInt16(marker);
    made.wrString(KaString(L"1:2"));
    made.wrDouble(1.0);
    made.wrDouble(2.0);
    made.wrBool(false);
    made.rewind();
    KaDbScalePtr p = KaDbScale::createObject();
    ASSERT_EQ(p->dwgInFields(&made), eOk);
    EXPECT_EQ(p->isTemporaryScale(), marker == 1) << marker;
    EXPECT_EQ(p->drawingUnits(), 2.0);
    // A temporary scale is written with marker 0.
    dwg.rewind();
    KaDbScalePtr pBack = KaDbScale::createObject();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk);
    EXPECT_FALSE(pBack->isTemporaryScale());
  }
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbScale"));
  // In DXF the same marker value of 1 leaves the scale permanent, so the DWG rule above must not
  // be carried over to this reader.
  dxf.wrInt16(70, 1);
  dxf.wrString(300, KaString(L"1:2"));
  dxf.wrDouble(141, 2.0, -1);
  KaDbScalePtr p = KaDbScale::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_FALSE(p->isTemporaryScale());
  EXPECT_EQ(p->scaleName(), KaString(L"1:2"));
  EXPECT_EQ(p->drawingUnits(), 2.0);
}

TEST_F(Scales, RenameIsUndoneAndToItsOwnNameRecordsNothing)
{
  kadbInitializeAnnotationScales(m_pDb.get());
  const KaDbObjectId id = scaleList()->getAt(KaString(L"A1"));
  const KaString before = KaDbScale::cast(id.safeOpenObject(KaDb::kForRead).get())->scaleName();
  // Passing false switches recording on. It has to come before the renames, as undo() can only
  // take back what was recorded.
  m_pDb->disableUndoRecording(false);
  // Both renames fall into this one record, so a single undo() goes back past "half" to the first
  // name.
  m_pDb->startUndoRecord();
  {
    // The block closes the scale before undo() runs, so the undo does not meet an object still
    // open for write.
    KaDbScalePtr p = KaDbScale::cast(id.safeOpenObject(KaDb::kForWrite).get());
    p->setScaleName(before); // its own name: nothing recorded
    p->setScaleName(KaString(L"half"));
    p->setScaleName(KaString(L"third"));
  }
  m_pDb->undo();
  KaDbScalePtr p = KaDbScale::cast(id.safeOpenObject(KaDb::kForRead).get());
  EXPECT_EQ(p->scaleName(), before);
}

TEST_F(Scales, NameExistsFindsAFreeName)
{
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
  KaDbDictionaryPtr pList = KaDbDictionary::createObject();
  pRoot->setAt(KaString(L"ACAD_SCALELIST"), pList.get());
  addScale(pList.get(), L"A0", L"1:2");
  addScale(pList.get(), L"A1", L"1:2_1");
  // The list and the root are closed here because nameExists is given only the drawing and has to
  // open the list itself.
  pList.release();
  pRoot.release();
  KaString free;
  // The suffix counts up until a name is free: "1:2" and "1:2_1" are both taken, so the answer is
  // "1:2_2".
  EXPECT_TRUE(KaDbScale::nameExists(KaString(L"1:2"), false, &free, m_pDb.get()));
  EXPECT_EQ(free, KaString(L"1:2_2"));
  // With true the suffix takes the form "(n)". No scale uses that form yet, so counting starts and
  // ends at 1.
  EXPECT_TRUE(KaDbScale::nameExists(KaString(L"1:2"), true, &free, m_pDb.get()));
  EXPECT_EQ(free, KaString(L"1:2(1)"));
  // A name that is not in use comes back unchanged as its own free name.
  EXPECT_FALSE(KaDbScale::nameExists(KaString(L"1:3"), false, &free, m_pDb.get()));
  EXPECT_EQ(free, KaString(L"1:3"));
  // The output pointer may be null when the caller only wants the yes or no.
  EXPECT_FALSE(KaDbScale::nameExists(KaString(L"1:2_2"), false, nullptr, m_pDb.get()));
}

TEST_F(Scales, OlderVersionsEraseOrProxyAndNameIt)
{
  // One save per row. DXF of R12 and R14 erases the scale whether round trip is on or off, while
  // DWG of R14 with round trip keeps it, as does DXF from 2000 on.
  struct Case
  {
    KaDb::SaveType type;
    KaDb::DwgVersion version;
    bool roundTrip;
    bool erased;
  } cases[] = {{KaDb::kDxf, KaDb::kDHL_R12, true, true},   {KaDb::kDxf, KaDb::kDHL_R14, false, true},
               {KaDb::kDwg, KaDb::kDHL_R14, true, false},  {KaDb::kDxf, KaDb::kDHL_2000, false, false},
               {KaDb::kDxf, KaDb::kDHL_2018, false, false}};
  for (const Case& c : cases)
  {
    m_host.roundTrip = c.roundTrip;
    // The host gathers messages across cases, so they are cleared to let the count below belong to
    // this row alone.
    m_host.texts.clear();
    KaDbScalePtr p = KaDbScale::createObject();
    const KaDbObjectId id = m_pDb->addKaDbObject(p);
    KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), c.type, c.version);
    EXPECT_EQ(id.isErased(), c.erased) << c.version;
    ASSERT_EQ(m_host.texts.size(), c.erased ? 1u : 0u) << c.version;
    // A find() result of 0 means the message begins with this text. The handle can still be read
    // from the id although the object is erased.
    if (c.erased)
      EXPECT_EQ(m_host.texts[0].find((KaString(L"SCALE handle ") + id.getHandle().ascii() + L": left out, ").c_str()), 0);
  }
}

TEST_F(Scales, DefaultListMetricAndImperial)
{
  for (KaDb::MeasurementValue measurement : {KaDb::kMetric, KaDb::kEnglish})
  {
    KaDbDatabasePtr pDb = withNamedObjects(m_host.createDatabase(false, measurement));
    pDb->setMEASUREMENT(measurement);
    kadbInitializeAnnotationScales(pDb.get());
    KaDbDictionaryPtr pRoot =
        KaDbDictionary::cast(pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
    KaDbDictionaryPtr pList = KaDbDictionary::cast(pRoot->getAt(L"ACAD_SCALELIST", KaDb::kForRead).get());
    ASSERT_FALSE(pList.isNull());
    // Both measurements give seventeen entries, although their keys and names differ.
    ASSERT_EQ(pList->numEntries(), 17u);
    int units = 0;
    for (KaDbDictionaryIteratorPtr it = pList->newIterator(KaRx::kDictCollated); !it->done(); it->next())
    {
      KaDbScalePtr p = KaDbScale::cast(it->getObject().get());
      ASSERT_FALSE(p.isNull());
      // Counted over the whole list so that a second unit scale would be noticed, not just a
      // missing one.
      units += p->isUnitScale() ? 1 : 0;
      EXPECT_FALSE(p->isTemporaryScale());
    }
    EXPECT_EQ(units, 1);
    KaDbScalePtr pFirst = KaDbScale::cast(pList->getAt(L"A0", KaDb::kForRead).get());
    EXPECT_EQ(pFirst->scaleName(), KaString(L"1:1"));
    EXPECT_TRUE(pFirst->isUnitScale());
    if (measurement == KaDb::kMetric)
    {
      // Ten keys A0 to A9 and seven keys B0 to B6 would make up the seventeen.
      EXPECT_TRUE(pList->has(KaString(L"B6")));
      KaDbScalePtr p = KaDbScale::cast(pList->getAt(L"B1", KaDb::kForRead).get());
      EXPECT_EQ(p->scaleName(), KaString(L"1:100"));
      EXPECT_EQ(p->drawingUnits(), 100.0);
    }
    else
    {
      // The imperial list has B7 but no B0, so its keys are not one unbroken run and cannot be
      // worked out from an entry's position.
      EXPECT_FALSE(pList->has(KaString(L"B0")));
      KaDbScalePtr p = KaDbScale::cast(pList->getAt(L"B7", KaDb::kForRead).get());
      EXPECT_EQ(p->scaleName(), KaString(L"1'-0\" = 1'-0\""));
      // Twelve to twelve is also a ratio of 1, yet this is not the unit scale: the count above
      // allows one, and A0 is it.
      EXPECT_EQ(p->paperUnits(), 12.0);
      EXPECT_EQ(p->drawingUnits(), 12.0);
    }
  }
}

TEST_F(Scales, DefaultListLeavesAListWithAnEntry)
{
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
  KaDbDictionaryPtr pList = KaDbDictionary::createObject();
  pRoot->setAt(KaString(L"ACAD_SCALELIST"), pList.get());
  // A single entry, unlike the default ones, is enough to make the list count as filled; the count
  // stays at 1 after the call.
  addScale(pList.get(), L"X", L"7:1", 7, 1);
  pList.release();
  pRoot.release();
  kadbInitializeAnnotationScales(m_pDb.get());
  EXPECT_EQ(scaleList()->numEntries(), 1u);
}

TEST_F(Scales, DefaultListRefusesAnEntryThatIsNoDictionary)
{
  KaDbDictionaryPtr pRoot =
      KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
  // A scale is filed where the list should be, so the key is found but the cast to a dictionary
  // cannot succeed.
  pRoot->setAt(KaString(L"ACAD_SCALELIST"), KaDbScale::createObject().get());
  pRoot.release();
  try
  {
    kadbInitializeAnnotationScales(m_pDb.get());
    FAIL() << "no error";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eNotThatKindOfClass);
  }
}
} // namespace

#include "KaDbIdMappingImpl.h"
#include "KaDbIdPair.h"

namespace
{
// A scale cloned into a drawing maps onto a scale of its name and units there, or joins under a free name.
TEST_F(Scales, ClonedScaleMapsOntoAnEqualOneOrTakesAFreeName)
{
  // The clone's name is reduced to a base and candidates are tried in turn. When binding an xref,
  // "1:2_XREF(3)" has the base "1:2": equal units there mean mapping, otherwise "1:2_XREF" is
  // tried, then "1:2_XREF(2)". Without an xref, "1:4" goes on to "1:4_1". Each taken candidate is
  // compared too, so a "1:4_1" with drawing units 4 is mapped onto instead of being passed over.
  struct Case
  {
    const wchar_t* cloneName;
    double drawing; // paper 1
    bool xref;
    std::vector<std::pair<const wchar_t*, double>> destination; // name, drawing units (paper 1)
    const wchar_t* mappedOnto;                                  // null: joins under the name below
    const wchar_t* joinedAs;
  } cases[] = {
      {L"1:2_XREF(3)", 2.0, true, {{L"1:2", 2.0}}, L"1:2", nullptr},
      {L"1:2_XREF(3)", 2.0, true, {{L"1:2", 5.0}}, nullptr, L"1:2_XREF"},
      {L"1:2_XREF(3)", 2.0, true, {{L"1:2", 5.0}, {L"1:2_XREF", 7.0}}, nullptr, L"1:2_XREF(2)"},
      {L"1:4", 4.0, false, {{L"1:4", 5.0}}, nullptr, L"1:4_1"},
      {L"1:4", 4.0, false, {{L"1:4", 5.0}, {L"1:4_1", 4.0}}, L"1:4_1", nullptr},
      // No "(digits)" at the end: the whole name is the base, "_XREF" inside it included.
      {L"1:2_XREF(x)", 1.0, false, {{L"1:2", 1.0}}, nullptr, L"1:2_XREF(x)"},
  };
  KaDbDatabasePtr pSourceDb = withNamedObjects(m_host.createDatabase(false, KaDb::kMetric));
  for (const Case& c : cases)
  {
    KaDbDatabasePtr pDest = withNamedObjects(m_host.createDatabase(false, KaDb::kMetric));
    KaDbDictionaryPtr pRoot =
        KaDbDictionary::cast(pDest->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
    KaDbDictionaryPtr pList = KaDbDictionary::createObject();
    pRoot->setAt(KaString(L"ACAD_SCALELIST"), pList.get());
    std::map<std::wstring, KaDbObjectId> ids;
    // The key "*A" may repeat: the dictionary makes a separate entry each time, as the row with
    // two scales shows by its entry count. Scales are looked up by name here, so the ids are kept
    // by name.
    for (const auto& [name, drawing] : c.destination)
      ids[name] = addScale(pList.get(), L"*A", name, 1.0, drawing)->objectId();
    const double drawing = c.drawing;
    KaDbScalePtr pSource = KaDbScale::createObject();
    pSource->setScaleName(KaString(c.cloneName));
    pSource->setDrawingUnits(drawing);
    const KaDbObjectId sourceId = pSourceDb->addKaDbObject(pSource);
    KaDbScalePtr pClone = KaDbScale::createObject();
    pClone->setScaleName(KaString(c.cloneName));
    pClone->setDrawingUnits(drawing);
    pDest->addKaDbObject(pClone); // a clone is in its drawing before it finds its owner
    KaSmartPtr<KaDbIdMappingImpl> pMapping = KaDbIdMappingImpl::createObject();
    pMapping->setDestDb(pDest.get());
    if (c.xref)
    {
      pMapping->setInsertingXrefBlockId(sourceId); // any id: an xref is being bound
      pMapping->setDeepCloneContext(KaDb::kDcXrefBind);
    }
    // The value starts out null. appendToOwner fills it in when the clone is mapped onto a scale
    // already in the list.
    KaDbIdPair pair(sourceId, KaDbObjectId(), true);
    pClone->appendToOwner(pair, pList.get(), *pMapping);
    if (c.mappedOnto)
    {
      EXPECT_EQ(pair.value(), ids[c.mappedOnto]) << c.cloneName;
      // An unchanged count proves that the mapped clone did not join the list as well.
      EXPECT_EQ(pList->numEntries(), c.destination.size());
    }
    else
    {
      EXPECT_EQ(pClone->scaleName(), KaString(c.joinedAs)) << c.cloneName;
      EXPECT_TRUE(pList->has(pClone->objectId()));
    }
  }
  KaDbScalePtr pOrphan = KaDbScale::createObject();
  m_pDb->addKaDbObject(pOrphan);
  KaSmartPtr<KaDbIdMappingImpl> pMapping = KaDbIdMappingImpl::createObject();
  KaDbIdPair pair;
  try
  {
    // The owner offered is a scale, not a dictionary, so the call must throw instead of leaving
    // the orphan without an owner.
    pOrphan->appendToOwner(pair, KaDbScale::createObject().get(), *pMapping);
    FAIL() << "no error";
  }
  catch (const KaError& e)
  {
    EXPECT_EQ(e.code(), eInvalidOwnerObject);
  }
}
} // namespace
