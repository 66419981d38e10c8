/*
 * Checks text style records and their table, both through public calls and through their
 * implementation objects. Each test gets a fresh database holding one text style table, into which
 * addStyle files configured records. A record is then written to an in-memory DWG or DXF filer and
 * read back into a second record, audited with repairs switched on, converted for an older
 * version, or renamed as a clone, and the result is compared value by value. A DWG filer has to be
 * rewound between writing and reading, while the DXF filers are read as they stand.
 */
#include "KaCoreFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbHeaderVariables.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbTextStyleTableRecordImpl.h"
#include "KaError_DuplicateRecordName.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"
#include "KaStaticRxObject.h"
#include "KaTablesTestHost.h"

namespace
{
class TextStyle : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
    m_pTable = KaDbTextStyleTable::createObject();
    m_pDb->addKaDbObject(m_pTable);
  }
  // The table goes before the database it belongs to, and both go before the base class tears
  // down, while m_host is still alive. Leaving the release to the member destructors would let go
  // of them only after KaCoreTest::TearDown had run.
  void TearDown() override
  {
    m_pTable.release();
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // Files a new record in m_pTable and hands it back still open for the test to change. Everything
  // the table compares is set before add: a shape file is matched by its font file, a text style
  // by its name. When the table refuses the record, the exception of add passes through to the
  // caller, which the duplicate test relies on.
  KaDbTextStyleTableRecordPtr addStyle(const wchar_t* name, const wchar_t* font = L"txt", bool shape = false)
  {
    KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::createObject();
    p->setIsShapeFile(shape);
    // A shape file given an empty name skips setName and keeps the name it was created with; a
    // text style goes through setName even for an empty one.
    if (!shape || *name)
      p->setName(KaString(name));
    p->setFileName(KaString(font));
    m_pTable->add(p);
    return p;
  }
  static KaString acadTypeface(const KaDbObject* p)
  {
    KaResBufPtr pChain = p->xData(L"ACAD");
    for (KaResBufPtr q = pChain; !q.isNull(); q = q->next())
      if (q->restype() == 1000)
        return q->getString();
    return KaString(L"(none)");
  }

  KaStaticRxObject<KaTablesTestHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbTextStyleTablePtr m_pTable;
};
} // namespace

// 0x15 is 0x10 + 0x04 + 0x01. Only 0x10 ends up in m_flags; the two low bits are held apart from
// it and show as shape file and vertical, and flags() joins the parts to 0x15 again. A change to
// either half must keep that sum intact.
TEST_F(TextStyle, FlagsSplitBetweenTheStyleAndTheRecord)
{
  KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::createObject();
  KaDbTextStyleTableRecordImpl* pImpl = KaDbTextStyleTableRecordImpl::getImpl(p.get());
  pImpl->setFlags(0x15);
  EXPECT_EQ(pImpl->m_flags, 0x10);
  EXPECT_EQ(pImpl->flags(), 0x15);
  EXPECT_TRUE(p->isShapeFile());
  EXPECT_TRUE(p->isVertical());
  // 7 is 4 + 2 + 1, and the lowest bit is dropped, so 6 comes back. The two bits that stay are the
  // ones behind isBackwards and isUpsideDown.
  pImpl->setGenerationFlags(7);
  EXPECT_EQ(pImpl->getGenerationFlags(), 6);
  EXPECT_TRUE(p->isBackwards());
  EXPECT_TRUE(p->isUpsideDown());
}

TEST_F(TextStyle, PriorSizeMustBePositive)
{
  KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::createObject();
  EXPECT_EQ(p->priorSize(), 0.2);
  for (double bad : {0.0, -1.0})
  {
    // A refused value must leave the earlier one in place, so the 0.2 of a new record is checked
    // again after each throw. Zero is refused just like a negative size.
    EXPECT_EQ(kaResultOf([&] { p->setPriorSize(bad); }), eInvalidInput) << bad;
    EXPECT_EQ(p->priorSize(), 0.2);
  }
  p->setPriorSize(3.5);
  EXPECT_EQ(p->priorSize(), 3.5);
}

TEST_F(TextStyle, TrueTypeFaceTravelsAsAcadExtendedData)
{
  KaDbTextStyleTableRecordPtr p = addStyle(L"Arial");
  // The path mixes both separators on purpose: the file name has to be cut after the last one of
  // either kind. Cutting at backslashes alone would give "Fonts/arial.ttf" instead of "arial.ttf".
  m_host.ttfPath = KaString(L"C:\\Windows\\Fonts/arial.ttf");
  p->setFont(KaString(L"Arial"), true, false, 0, 34);
  const KaTtfDescriptor& ttf = KaDbTextStyleTableRecordImpl::getImpl(p.get())->ttfDescriptor();
  // Bold is bit 25 and the family, 34, sits in the low bits; charset 0 and the missing italic add
  // nothing.
  EXPECT_EQ(ttf.flags(), (1u << 25) | 34u);
  EXPECT_EQ(p->fileName(), KaString(L"arial.ttf"));
  KaResBufPtr pData = p->xData(L"ACAD");
  // The assertions stop the test before a null link is followed. The chain runs from the
  // application's buffer to the face (1000) and then to the descriptor flags (1071), which come
  // back signed and are cast for the comparison.
  ASSERT_FALSE(pData.isNull());
  ASSERT_FALSE(pData->next().isNull());
  EXPECT_EQ(pData->next()->restype(), 1000);
  EXPECT_EQ(pData->next()->getString(), KaString(L"Arial"));
  ASSERT_FALSE(pData->next()->next().isNull());
  EXPECT_EQ(pData->next()->next()->restype(), 1071);
  EXPECT_EQ(static_cast<KaUInt32>(pData->next()->next()->getInt32()), ttf.flags());

  KaString face;
  // Each variable starts with a value other than the expected one, so an output that font() failed
  // to write would show up.
  bool bold = false, italic = true;
  int charset = -1, family = -1;
  p->font(face, bold, italic, charset, family);
  EXPECT_EQ(face, KaString(L"Arial"));
  EXPECT_TRUE(bold);
  EXPECT_FALSE(italic);
  EXPECT_EQ(charset, 0);
  EXPECT_EQ(family, 34);

  // An empty face takes the "ACAD" data away altogether instead of leaving an empty string and a
  // zero in it.
  p->setFont(KaString(), false, false, 0, 0);
  EXPECT_TRUE(p->xData(L"ACAD").isNull());

  // Extended data set later gives a record without a face of its own the face it names.
  KaDbTextStyleTableRecordPtr q = addStyle(L"Other");
  KaResBufPtr pChain = KaResBuf::newRb(1001, L"ACAD");
  pChain->setNext(KaResBuf::newRb(1000, L"Courier").get());
  // Bit 24 alone means italic without bold. The buffer is attached through pChain->next(), because
  // the 1000 buffer made in the statement before has no variable of its own here.
  pChain->next()->setNext(KaResBuf::newRb(1071, static_cast<KaInt32>(1 << 24)).get());
  q->setXData(pChain.get());
  q->font(face, bold, italic, charset, family);
  EXPECT_EQ(face, KaString(L"Courier"));
  EXPECT_TRUE(italic);
}

TEST_F(TextStyle, DwgCarriesTheFaceOnlyInMemory)
{
  KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::createObject();
  // The descriptor is assigned directly, not through setFont, so no "ACAD" extended data is made
  // along with it. Whatever face q shows after the read can then only have come through the fields
  // of the filer.
  KaDbTextStyleTableRecordImpl::getImpl(p.get())->ttfDescriptor() = KaTtfDescriptor(KaString(L"Arial"), true, true, 2, 3);
  for (KaDb::FilerType type : {KaDb::kCopyFiler, KaDb::kFileFiler})
  {
    KaMemoryDwgFiler dwg;
    dwg.setFilerType(type);
    dwg.setVersion(KaDb::kDHL_2018);
    p->dwgOutFields(&dwg);
    KaDbTextStyleTableRecordPtr q = KaDbTextStyleTableRecord::createObject();
    dwg.rewind();
    EXPECT_EQ(q->dwgInFields(&dwg), eOk);
    KaString face;
    bool bold = false, italic = false;
    int charset = 0, family = 0;
    q->font(face, bold, italic, charset, family);
    // A copy keeps face and bold. A file filer yields an empty face and no bold, since a file
    // gives the face by way of the extended data instead.
    EXPECT_EQ(face, KaString(type == KaDb::kFileFiler ? L"" : L"Arial")) << type;
    EXPECT_EQ(bold, type != KaDb::kFileFiler) << type;
  }
}

// Builds by hand the groups of a shape file entry, which has an empty name (2) and the value 1 in
// its flags (70), and follows it through reading, filing, auditing and writing. The record must
// keep the empty name at each stage, though a text style is normally known by its name.
TEST_F(TextStyle, UnnamedShapeFileReadFromDxfAndWrittenBack)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbSymbolTableRecord"));
  dxf.wrSubclassMarker(KaString(L"AcDbTextStyleTableRecord"));
  dxf.wrString(2, KaString());
  dxf.wrInt16(70, 1);
  dxf.wrDouble(40, 0.0, -1);
  dxf.wrDouble(41, 1.0, -1);
  dxf.wrAngle(50, 0.0, -1);
  // The 2 here is what isBackwards answers to below, and the 2.5 in group 42 becomes the prior
  // size.
  dxf.wrInt16(71, 2);
  dxf.wrDouble(42, 2.5, -1);
  dxf.wrString(3, KaString(L"ltypeshp.shx"));
  dxf.wrString(4, KaString());
  KaDbTextStyleTableRecordPtr p = KaDbTextStyleTableRecord::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(p->isShapeFile());
  EXPECT_TRUE(p->isBackwards());
  EXPECT_EQ(p->getName(), KaString());
  EXPECT_EQ(p->fileName(), KaString(L"ltypeshp.shx"));
  EXPECT_EQ(p->priorSize(), 2.5);
  m_pTable->add(p);

  // Repairs are on, so a complaint about the empty name would also have changed the record before
  // it is written out. No line at all may be reported.
  KaRecordingAudit audit;
  audit.setFixErrors(true);
  p->audit(&audit);
  EXPECT_TRUE(audit.lines.empty());

  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  // Without this flag the loop would pass just as well if group 2 were left out, yet an unnamed
  // shape file has to write its empty name.
  bool sawName = false;
  for (const auto& g : out.groups)
  {
    if (g.code == 2)
    {
      sawName = true;
      EXPECT_EQ(g.text, KaString());
    }
    else if (g.code == 70)
    {
      EXPECT_EQ(g.integer, 1);
    }
  }
  EXPECT_TRUE(sawName);
}

TEST_F(TextStyle, R12FormHasNoMarkers)
{
  KaDbTextStyleTableRecordPtr p = addStyle(L"Notes", L"romans");
  // Vertical and the angle 0.25 are set so that the values read back differ from those of a new
  // record.
  p->setIsVertical(true);
  p->setObliquingAngle(0.25);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_R12);
  p->dxfOutFields_R12(&dxf);
  std::vector<int> codes;
  for (const auto& g : dxf.groups)
    codes.push_back(g.code);
  // The whole sequence is compared, not just the presence of codes: a subclass marker (100)
  // anywhere, or two groups swapped, fails the test.
  EXPECT_EQ(codes, (std::vector<int>{2, 70, 40, 41, 50, 71, 42, 3, 4}));
  KaDbTextStyleTableRecordPtr q = KaDbTextStyleTableRecord::createObject();
  EXPECT_EQ(q->dxfInFields_R12(&dxf), eOk);
  EXPECT_EQ(q->getName(), KaString(L"Notes"));
  EXPECT_TRUE(q->isVertical());
  EXPECT_EQ(q->obliquingAngle(), 0.25);
  EXPECT_EQ(q->fileName(), KaString(L"romans"));
}

TEST_F(TextStyle, AuditRepairsSizesWithTheirReports)
{
  for (KaDb::MeasurementValue measurement : {KaDb::kEnglish, KaDb::kMetric})
  {
    // The repair value of the last height depends on the drawing's MEASUREMENT, 2.5 for metric and
    // 0.2 for English, so the header is set before the audit runs.
    KaDbDatabaseFiling(m_pDb.get()).header().setMEASUREMENT(measurement);
    KaDbTextStyleTableRecordPtr p = addStyle(measurement == KaDb::kEnglish ? L"A" : L"B");
    KaDbTextStyleTableRecordImpl* pImpl = KaDbTextStyleTableRecordImpl::getImpl(p.get());
    // The field is written directly because setPriorSize throws on 0. The scale of 200 and the
    // size of -1 pass their setters, which leaves it to the audit to find them.
    pImpl->m_priorSize = 0.0;
    p->setXScale(200.0);
    p->setTextSize(-1.0);
    KaRecordingAudit audit;
    audit.setFixErrors(true);
    p->audit(&audit);
    // The lines are indexed below, so the count has to be asserted first. They come in a fixed
    // order: last height, scale factor, text size.
    ASSERT_EQ(audit.lines.size(), 3u);
    const bool metric = measurement == KaDb::kMetric;
    EXPECT_EQ(audit.lines[0].value, KaString(L"Last height 0"));
    EXPECT_EQ(audit.lines[0].validation, KaString(L"Not >0"));
    EXPECT_EQ(audit.lines[0].fix, KaString(metric ? L"Set to 2.5" : L"Set to 0.2"));
    EXPECT_EQ(audit.lines[1].value, KaString(L"Scale factor 200 not in range"));
    EXPECT_EQ(audit.lines[1].validation, KaString(L"Not 0.01..100"));
    EXPECT_EQ(audit.lines[1].fix, KaString(L"Set to 1"));
    EXPECT_EQ(audit.lines[2].value, KaString(L"Text size -1 not in range"));
    EXPECT_EQ(audit.lines[2].validation, KaString(L"Not >=0"));
    EXPECT_EQ(audit.numErrors(), 3);
    EXPECT_EQ(p->priorSize(), metric ? 2.5 : 0.2);
    EXPECT_EQ(p->xScale(), 1.0);
    EXPECT_EQ(p->textSize(), 0.0);
  }
}

// "Standard" is refused because of its name, as it is not the current style here; "Current" is
// refused because the header's TEXTSTYLE points to it. "Other" is neither and can be erased, so
// the refusal does not hit every style.
TEST_F(TextStyle, StandardAndCurrentStylesRefuseErasure)
{
  KaDbTextStyleTableRecordPtr pStandard = addStyle(L"Standard");
  KaDbTextStyleTableRecordPtr pCurrent = addStyle(L"Current");
  KaDbTextStyleTableRecordPtr pOther = addStyle(L"Other");
  KaDbDatabaseFiling(m_pDb.get()).header().setTEXTSTYLE(pCurrent->objectId());
  EXPECT_EQ(pStandard->erase(true), eCannotBeErasedByCaller);
  EXPECT_EQ(pCurrent->erase(true), eCannotBeErasedByCaller);
  EXPECT_FALSE(pStandard->isErased());
  EXPECT_EQ(pOther->erase(true), eOk);
}

TEST_F(TextStyle, OldDxfDropsStylesOfExternalReferences)
{
  KaDbTextStyleTableRecordPtr p = addStyle(L"XREF|Notes");
  KaDbSymbolTableRecordImpl::getImpl(p.get())->setFlag(KaDbSymbolTableRecordImpl::kDependent, true);
  KaDbTextStyleTableRecordImpl* pImpl = KaDbTextStyleTableRecordImpl::getImpl(p.get());
  // The id is kept because it can still be asked for the erased state once the record is gone.
  const KaDbObjectId id = p->objectId();
  // The DWG save comes first since it must leave the record alone. With the same version, the DXF
  // save erases it and returns false.
  pImpl->decomposeObject(p.get(), KaDb::kDwg, KaDb::kDHL_R12);
  EXPECT_FALSE(id.isErased());
  EXPECT_FALSE(pImpl->decomposeObject(p.get(), KaDb::kDxf, KaDb::kDHL_R12));
  EXPECT_TRUE(id.isErased());
}

TEST_F(TextStyle, DrawingStyleCopiesTheRecord)
{
  KaDbTextStyleTableRecordPtr p = addStyle(L"Notes", L"romans");
  p->setBigFontFileName(KaString(L"bigfont"));
  p->setXScale(0.75);
  const KaGiTextStyle style = giTextStyleFromDb(p->objectId());
  EXPECT_EQ(style.styleName(), KaString(L"Notes"));
  EXPECT_EQ(style.getFont(), KaString(L"romans"));
  EXPECT_EQ(style.getBigFont(), KaString(L"bigfont"));
  EXPECT_EQ(style.xScale(), 0.75);
  KaGiTextStyle untouched(KaString(L"keep"), KaString());
  // The id of the table stands where a style's id belongs. The call then leaves the style as it
  // was, so "keep" survives.
  giFromDbTextStyle(m_pTable->objectId(), untouched);
  EXPECT_EQ(untouched.getFont(), KaString(L"keep"));
  // A lookup that finds no shape answers without an exception: index 0 for a name looked up in an
  // ordinary text style, an empty string for an id that is no style record.
  EXPECT_EQ(KaDbTextStyleTableRecordImpl::shapeIndexByName(p->objectId(), KaString(L"TRACK1")), 0);
  EXPECT_EQ(KaDbTextStyleTableRecordImpl::shapeNameByIndex(m_pTable->objectId(), 1), KaString());
}

TEST_F(TextStyle, TableKeepsShapeFilesUniqueByFile)
{
  // Two unnamed shape files can share the table when their file names differ, and case counts as a
  // difference. The names of text styles are compared without case, which is why "NOTES" clashes
  // with "Notes" further down.
  KaDbTextStyleTableRecordPtr pLower = addStyle(L"", L"ltypeshp.shx", true);
  KaDbTextStyleTableRecordPtr pUpper = addStyle(L"", L"LTYPESHP.SHX", true);
  EXPECT_FALSE(pLower->objectId().isNull());
  EXPECT_FALSE(pUpper->objectId().isNull());

  KaDbTextStyleTableRecordPtr pAgain = KaDbTextStyleTableRecord::createObject();
  pAgain->setIsShapeFile(true);
  pAgain->setFileName(KaString(L"ltypeshp.shx"));
  try
  {
    m_pTable->add(pAgain);
    // Reached only if add did not throw. The try block is used instead of kaResultOf because the
    // exception also carries the id of the record already there.
    ADD_FAILURE() << "a second shape file of one font file was taken";
  }
  catch (const KaError_DuplicateRecordName& e)
  {
    EXPECT_EQ(e.existingRecordId(), pLower->objectId());
  }
  // A refused record must not have entered the database, so it still has no id.
  EXPECT_TRUE(pAgain->objectId().isNull());

  addStyle(L"Notes");
  EXPECT_EQ(kaResultOf([&] { addStyle(L"NOTES"); }), eDuplicateRecordName);
  KaDbSymbolTableRecordPtr pForeign = KaDbSymbolTableRecord::createObject();
  pForeign->setName(KaString(L"X"));
  EXPECT_EQ(kaResultOf([&] { m_pTable->add(pForeign); }), eNotThatKindOfClass);
  EXPECT_EQ(m_pTable->getAt(L"notes"), m_pTable->getAt(KaString(L"Notes")));
}

TEST_F(TextStyle, TableFilesItsHardPointersAfterR14)
{
  KaDbTextStyleTableImpl* pImpl = KaDbTextStyleTableImpl::getImpl(m_pTable.get());
  const KaDbObjectId id = addStyle(L"Notes")->objectId();
  // One pointer is null to show that null entries are counted and filed too: the copy has 2 after
  // R14, and none for R14 itself.
  pImpl->m_hardPointers = {id, KaDbObjectId()};
  for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2000})
  {
    KaMemoryDwgFiler dwg;
    dwg.setFilerType(KaDb::kCopyFiler);
    dwg.setVersion(version);
    m_pTable->dwgOutFields(&dwg);
    KaDbTextStyleTablePtr pCopy = KaDbTextStyleTable::createObject();
    dwg.rewind();
    EXPECT_EQ(pCopy->dwgInFields(&dwg), eOk);
    // The reader must stop exactly where the writer did. A field handled on one side only would
    // leave bytes over or run past the end.
    EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << version;
    EXPECT_EQ(KaDbTextStyleTableImpl::getImpl(pCopy.get())->m_hardPointers.size(), version > KaDb::kDHL_R14 ? 2u : 0u);
  }
  // A list of 256 is more than the writer takes, and it throws rather than file a shortened list.
  pImpl->m_hardPointers.assign(256, id);
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  EXPECT_EQ(kaResultOf([&] { m_pTable->dwgOutFields(&dwg); }), eInvalidInput);
}

TEST_F(TextStyle, DefaultsAndTheFaceOfALoadedFile)
{
  KaDbTextStyleTableRecordPtr p = addStyle(L"Standard");
  p->setTextSize(5.0);
  p->setXScale(2.0);
  p->setIsUpsideDown(true);
  for (int measurement : {0, 1})
  {
    // The first pass shows that size, scale and upside-down are reset; the second starts from
    // those defaults and shows that measurement 1 gives a prior size of 2.5 where 0 gives 0.2.
    KaDbTextStyleTableRecordImpl::setDefaultVar(p.get(), measurement);
    EXPECT_EQ(p->textSize(), 0.0);
    EXPECT_EQ(p->xScale(), 1.0);
    EXPECT_FALSE(p->isUpsideDown());
    EXPECT_EQ(p->priorSize(), measurement == 1 ? 2.5 : 0.2);
  }

  // A file gives the face in the record's "ACAD" extended data; the load takes it from there.
  KaResBufPtr pChain = KaResBuf::newRb(1001, L"ACAD");
  pChain->setNext(KaResBuf::newRb(1000, L"Arial").get());
  pChain->next()->setNext(KaResBuf::newRb(1071, static_cast<KaInt32>(34)).get());
  KaDbObjectImpl::getImpl(p.get())->setXData(pChain.get(), false, 16384, false, true);
  // The data went in through the implementation object, and this load step is what turns it into
  // the descriptor. The 34 in the 1071 buffer sets neither bit 24 nor bit 25, so bold must come
  // back false.
  KaDbTextStyleTableRecordImpl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDxf, KaDb::kDHL_2018);
  KaString face;
  bool bold = true, italic = true;
  int charset = -1, family = -1;
  p->font(face, bold, italic, charset, family);
  EXPECT_EQ(face, KaString(L"Arial"));
  EXPECT_EQ(family, 34);
  EXPECT_FALSE(bold);
}

TEST_F(TextStyle, OlderVersionsTakeTheNameInTheirForm)
{
  for (KaDb::SaveType type : {KaDb::kDxf, KaDb::kDwg})
  {
    KaDbTextStyleTableRecordPtr p = addStyle(type == KaDb::kDxf ? L"Arial Black" : L"Arial Narrow");
    KaDbTextStyleTableRecordImpl* pImpl = KaDbTextStyleTableRecordImpl::getImpl(p.get());
    // The 2000 step has to come first, because the R14 step rewrites the name in the record
    // itself: upper case, with an underscore for the blank. The two passes use different names
    // since both records live in one table.
    pImpl->decomposeObject(p.get(), type, KaDb::kDHL_2000);
    EXPECT_EQ(p->getName(), KaString(type == KaDb::kDxf ? L"Arial Black" : L"Arial Narrow"));
    pImpl->decomposeObject(p.get(), type, KaDb::kDHL_R14);
    EXPECT_EQ(p->getName(), KaString(type == KaDb::kDxf ? L"ARIAL_BLACK" : L"ARIAL_NARROW"));
  }
}

TEST_F(TextStyle, TheStandardIdIsTheFirstStyleInTableOrder)
{
  // The database finds its text style table through this slot. With the table still empty the id
  // is null; afterwards the first style filed is the answer, even though it is not called
  // "Standard".
  KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kTextStyleTable) = m_pTable->objectId();
  EXPECT_TRUE(m_pDb->getTextStyleStandardId().isNull());
  const KaDbObjectId notes = addStyle(L"Notes")->objectId();
  EXPECT_EQ(m_pDb->getTextStyleStandardId(), notes);
}

TEST_F(TextStyle, ClonedShapeFilesTakeFixedNamesAndTextStylesTheRecordRule)
{
  // For shape files the old name is not used in the result of an external reference: loading gives
  // "SHAPE|REF" and binding puts the counter in, 2 giving "SHAPE$2$REF". Unmangling empties the
  // name, and the remaining shape case leaves it as it was. A text style gets the reference's name
  // and a bar in front, "XR|" here.
  const struct
  {
    const char* what;
    bool shape;
    KaDb::DeepCloneType context;
    KaDb::DuplicateRecordCloning drc;
    int counter;
    const wchar_t* name;
  } cases[] = {
      {"shape, external reference loaded", true, KaDb::kDcSymTableMerge, KaDb::kDrcXrefMangleName, 2, L"SHAPE|REF"},
      {"shape, bound with new names", true, KaDb::kDcXrefBind, KaDb::kDrcXrefMangleName, 2, L"SHAPE$2$REF"},
      {"shape, unmangled", true, KaDb::kDcXrefInsert, KaDb::kDrcUnmangleName, 0, L""},
      {"shape, mangled otherwise", true, KaDb::kDcObjects, KaDb::kDrcMangleName, 1, L"ltypeshp.shx"},
      {"text style, loaded", false, KaDb::kDcSymTableMerge, KaDb::kDrcXrefMangleName, 2, L"XR|ltypeshp.shx"},
  };
  for (const auto& c : cases)
  {
    KaDbTextStyleTableRecordPtr pRecord = KaDbTextStyleTableRecord::createObject();
    pRecord->setName(KaString(L"ltypeshp.shx"));
    pRecord->setIsShapeFile(c.shape);
    KaDbTextStyleTableRecordImpl* pImpl = KaDbTextStyleTableRecordImpl::getImpl(pRecord.get());
    // mangleName rewrites the string it is handed. That string is the record's own name, so the
    // result is read from nameRef() again.
    EXPECT_TRUE(pImpl->mangleName(c.context, c.drc, pImpl->nameRef(), c.counter, KaString(L"XR"))) << c.what;
    EXPECT_EQ(pImpl->nameRef(), KaString(c.name)) << c.what;
  }
}
