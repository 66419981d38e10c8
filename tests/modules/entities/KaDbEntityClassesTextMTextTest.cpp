/*
 * Takes the MTEXT class through memory filers: a test fills an entity, or writes a sequence of
 * groups by hand, then passes it out or in and looks at the fields or at the recorded groups.
 * fullMText supplies the filled entity, and the four comparers below it are split by the version
 * from which a file holds the fields, so that a round trip demands just what its version can hold.
 * The save tests call decomposeForSave before saveAsClass or a write, because that call settles
 * the form for the target version. A second call for another version has to undo the first one's
 * choice.
 */
#include "KaDbAuditInfo.h"
#include "KaDbMText.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResBuf.h"
#include "KaStaticRxObject.h"

#include <numbers>
#include <vector>

// MTEXT: every field through every version's DXF and DWG form, the text over groups 3 and 1, the 2018
// column data, the columns of older versions merged for 2018 and listed again for 2013, the R12 TEXT
// lines, formatting codes, audit, transformBy and extents.
namespace
{
class MText : public KaEntityClassDbTest
{
protected:
  // The override only passes on to the base class; set-up added here later has to keep that call.
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
  }
};

// Sets the fields to values that differ from each other, such as 40 for the width and 12 for the
// height, so that two fields swapped in a filer show up. Without columns, the column fields stay
// as createObject left them. The checks are EXPECT and not ASSERT, since ASSERT can only be used
// in a function that returns void.
KaDbMTextPtr fullMText(bool columns)
{
  KaDbMTextPtr p = KaDbMText::createObject();
  p->setLocation({1.5, -2.0, 3.0});
  // The three components give a length of just under 1, so the vector is normalised before it is
  // set.
  EXPECT_EQ(p->setNormal(KaGeVector3d(0.3, -0.4, 0.866).normal()), eOk);
  p->setRotation(0.5);
  EXPECT_EQ(p->setTextHeight(2.5), eOk);
  EXPECT_EQ(p->setWidth(40.0), eOk);
  EXPECT_EQ(p->setHeight(12.0), eOk);
  EXPECT_EQ(p->setAttachment(KaDbMText::kMiddleRight), eOk);
  EXPECT_EQ(p->setFlowDirection(KaDbMText::kTtoB), eOk);
  // The 320 letters and the 16 characters after them make 336, more than the 250 that one DXF
  // group takes. The text is therefore split into 250 and 86, and the formatting codes fall in the
  // second piece.
  p->setContents(KaString(std::wstring(320, L'a') + L"\\PLine {\\C1;two}"));
  p->setLineSpacingStyle(KaDbMText::kExactly);
  EXPECT_EQ(p->setLineSpacingFactor(1.5), eOk);
  p->setBackgroundFill(true);
  KaCmColor color;
  color.setColorIndex(5);
  p->setBackgroundFillColor(color);
  EXPECT_EQ(p->setBackgroundScaleFactor(2.0), eOk);
  p->setBackgroundTransparency(KaCmTransparency(KaUInt8(100)));
  if (columns)
  {
    p->setColumnType(KaDbMText::kDynamicColumns);
    EXPECT_EQ(p->setColumnCount(2), eOk);
    EXPECT_EQ(p->setColumnWidth(18.0), eOk);
    EXPECT_EQ(p->setColumnGutterWidth(1.25), eOk);
    p->setColumnFlowReversed(true);
    // One height for each of the two columns set above.
    p->setColumnHeights({5.0, 7.5});
  }
  return p;
}

// The fields that each tested version has to give back. Rotation is compared through the direction
// vector, and the defined height is missing here because it is only demanded from 2007 on.
bool sameBody(const KaDbMText* x, const KaDbMText* y)
{
  return kaNear(x->location(), y->location()) && kaNear(x->normal(), y->normal()) &&
         kaNear(x->direction(), y->direction()) && kaNear(x->textHeight(), y->textHeight()) &&
         kaNear(x->width(), y->width()) && x->attachment() == y->attachment() &&
         x->flowDirection() == y->flowDirection() && x->contents() == y->contents();
}

bool sameFrom2000(const KaDbMText* x, const KaDbMText* y)
{
  return x->lineSpacingStyle() == y->lineSpacingStyle() && kaNear(x->lineSpacingFactor(), y->lineSpacingFactor());
}

// The colour is compared by its index and the transparency by its alpha, the two values that
// fullMText sets.
bool sameFrom2004(const KaDbMText* x, const KaDbMText* y)
{
  return x->backgroundFillOn() == y->backgroundFillOn() &&
         x->backgroundFillColor().colorIndex() == y->backgroundFillColor().colorIndex() &&
         kaNear(x->backgroundScaleFactor(), y->backgroundScaleFactor()) &&
         x->backgroundTransparency().alpha() == y->backgroundTransparency().alpha();
}

// The height lists are compared exactly, without a tolerance: 5.0 and 7.5 have exact binary forms
// and come back unchanged.
bool sameColumns(const KaDbMText* x, const KaDbMText* y)
{
  return x->columnType() == y->columnType() && x->columnCount() == y->columnCount() &&
         kaNear(x->columnWidth(), y->columnWidth()) && kaNear(x->columnGutterWidth(), y->columnGutterWidth()) &&
         x->columnFlowReversed() == y->columnFlowReversed() && x->columnHeights() == y->columnHeights();
}

TEST_F(MText, RoundTripInEveryVersionAndBothForms)
{
  const KaDb::DwgVersion versions[] = {KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004,
                                       KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018};
  // One source serves all the versions, so a write that changed it would upset the comparisons for
  // the versions after it.
  KaDbMTextPtr pSource = fullMText(true);
  for (KaDb::DwgVersion version : versions)
  {
    // The gates rely on the DwgVersion values rising with the release. The column check works in
    // both directions: for 2013 sameColumns has to be false, so columns that got into an older
    // form would fail it just as columns lost from 2018 would.
    const auto check = [&](const KaDbMText* pRead, const char* form) {
      EXPECT_TRUE(sameBody(pSource.get(), pRead)) << form << " " << version;
      if (version >= KaDb::kDHL_2000)
        EXPECT_TRUE(sameFrom2000(pSource.get(), pRead)) << form << " " << version;
      if (version >= KaDb::kDHL_2004)
        EXPECT_TRUE(sameFrom2004(pSource.get(), pRead)) << form << " " << version;
      if (version >= KaDb::kDHL_2007)
        EXPECT_TRUE(kaNear(pSource->height(), pRead->height())) << form << " " << version;
      // Before 2018 the columns travel in extended data (the save conversion's).
      EXPECT_EQ(sameColumns(pSource.get(), pRead), version >= KaDb::kDHL_2018) << form << " " << version;
    };
    // Copies are held to the same version gates as files, so for these fields the version decides
    // and not the kind of filer.
    for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
    {
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(type);
      pSource->dwgOutFields(&dwg);
      KaDbMTextPtr pDwg = KaDbMText::createObject();
      // After the write the filer stands at its end; without the rewind the read would start
      // there.
      dwg.rewind();
      EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << version;
      // The read has to use up exactly the bytes that were written. A field written but not read
      // shows here even when the compared fields agree.
      EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << version << ": DWG left unread";
      check(pDwg.get(), "DWG");
    }
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    pSource->dxfOutFields(&dxf);
    KaDbMTextPtr pDxf = KaDbMText::createObject();
    EXPECT_EQ(pDxf->dxfInFields(&dxf), eOk) << version;
    EXPECT_TRUE(dxf.atEOF()) << version;
    check(pDxf.get(), "DXF");
  }
}

// The groups each version has: line spacing from 2000, background from 2004, defined height from 2007,
// the column object from 2018.
TEST_F(MText, VersionGatesOfTheGroups)
{
  // Each row adds one gate to the row before it: spacing from R13 to 2000, background to 2004,
  // height to 2007 and columns to 2018. A gate moved by a whole step therefore fails in its own
  // column.
  struct Case
  {
    KaDb::DwgVersion version;
    bool spacing, background, height, columns;
  } cases[] = {{KaDb::kDHL_R13, false, false, false, false},
               {KaDb::kDHL_2000, true, false, false, false},
               {KaDb::kDHL_2004, true, true, false, false},
               {KaDb::kDHL_2007, true, true, true, false},
               {KaDb::kDHL_2018, true, true, true, true}};
  KaDbMTextPtr p = fullMText(true);
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    p->dxfOutFields(&dxf);
    // Each flag stays set once its group code has turned up, so the order and the number of the
    // groups play no part.
    bool spacing = false, background = false, height = false, columns = false;
    for (const auto& g : dxf.groups)
    {
      spacing = spacing || g.code == 73;
      background = background || g.code == 90;
      height = height || g.code == 46;
      columns = columns || g.code == 101;
    }
    EXPECT_EQ(spacing, c.spacing) << c.version;
    EXPECT_EQ(background, c.background) << c.version;
    EXPECT_EQ(height, c.height) << c.version;
    EXPECT_EQ(columns, c.columns) << c.version;
  }
}

// Text longer than a group holds: groups 3 of 250 characters each, the rest in group 1.
TEST_F(MText, LongTextRunsOverGroupsThreeAndOne)
{
  // Empty text still writes a group 1. At 250 characters one group is enough, 251 gives 250 and 1,
  // and 600 gives 250, 250 and 100.
  struct Case
  {
    int length;
    std::vector<int> pieces; // codes 3..., 1
  } cases[] = {{0, {1}}, {250, {1}}, {251, {3, 1}}, {600, {3, 3, 1}}};
  for (const Case& c : cases)
  {
    KaDbMTextPtr p = KaDbMText::createObject();
    p->setContents(KaString(std::wstring(static_cast<std::size_t>(c.length), L'x')));
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2000);
    p->dxfOutFields(&dxf);
    std::vector<int> codes;
    for (const auto& g : dxf.groups)
      if (g.code == 1 || g.code == 3)
      {
        codes.push_back(g.code);
        EXPECT_LE(g.text.getLength(), 250);
      }
    // The codes are compared in order, so group 1 has to come last, after the groups 3 it
    // completes.
    EXPECT_EQ(codes, c.pieces) << c.length;
    // Reading the same groups back shows that the pieces are joined again without a character lost
    // or added where they meet.
    KaDbMTextPtr q = KaDbMText::createObject();
    ASSERT_EQ(q->dxfInFields(&dxf), eOk);
    EXPECT_EQ(q->contents().getLength(), c.length);
  }
}

// A 2018 fragment as files give it: the embedded column object after the body, rotation by group 50.
TEST_F(MText, EmbeddedColumnsAndRotationGroupRead)
{
  // Groups 10, 40, 41 and 71 occur on both sides of group 101 with different contents, so the
  // reader has to change its meaning of the codes there. If it did not, the embedded group 10 with
  // (1, 0, 0) would overwrite the location (1, 2, 0), and the embedded 41 would turn the width of
  // 76 into 12.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbMText"));
  dxf.wrPoint3d(10, KaGePoint3d(1, 2, 0), -1);
  dxf.wrDouble(40, 2.5, -1);
  dxf.wrDouble(41, 76.0, -1);
  dxf.wrInt16(71, 1);
  dxf.wrString(1, KaString(L"Line 1\\PLine 2"));
  // The angle is given in degrees. Its 90 must lead to the direction (0, 1, 0), although the
  // embedded object carries (1, 0, 0) in its group 10.
  dxf.wrAngle(50, 90.0, -1);
  dxf.wrString(101, KaString(L"Embedded Object"));
  dxf.wrInt16(70, 1);
  dxf.wrVector3d(10, KaGeVector3d(1, 0, 0), -1);
  dxf.wrPoint3d(11, KaGePoint3d(1, 2, 0), -1);
  dxf.wrDouble(40, 76.0, -1);
  dxf.wrDouble(41, 12.0, -1);
  dxf.wrDouble(42, 70.0, -1);
  dxf.wrDouble(43, 10.5, -1);
  // Here 71 gives the column type, with 2 read as dynamic columns, and 72 gives the count of 3.
  dxf.wrInt16(71, 2);
  dxf.wrInt16(72, 3);
  dxf.wrDouble(44, 24.5, -1);
  dxf.wrDouble(45, 1.2, -1);
  dxf.wrInt16(73, 0);
  dxf.wrInt16(74, 0);
  // Group 46 comes once for each of the three columns. The last height of 0.0 is an entry like the
  // others and has to stay in the list.
  dxf.wrDouble(46, 11.0, -1);
  dxf.wrDouble(46, 3.5, -1);
  dxf.wrDouble(46, 0.0, -1);
  KaDbMTextPtr p = KaDbMText::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(kaNear(p->location(), {1, 2, 0}));
  EXPECT_TRUE(kaNear(p->width(), 76.0)); // the body's, not the embedded object's repeat
  EXPECT_TRUE(kaNear(p->direction(), {0, 1, 0}));
  EXPECT_EQ(p->columnType(), KaDbMText::kDynamicColumns);
  EXPECT_EQ(p->columnCount(), 3);
  EXPECT_TRUE(kaNear(p->columnWidth(), 24.5));
  EXPECT_EQ(p->columnHeights(), (std::vector<double>{11.0, 3.5, 0.0}));
  EXPECT_TRUE(kaNear(p->actualWidth(), 70.0));
  // text() gives the plain text, with the paragraph code turned into a line feed.
  EXPECT_EQ(p->text(), KaString(L"Line 1\nLine 2"));
}

TEST_F(MText, FormattingCodesLeaveThePlainLines)
{
  // The flag tells whether something is lost when only the plain lines are kept. Paragraph breaks,
  // escaped characters and the \~ space leave it false; colour, font, height, alignment, underline
  // and stacking set it. \N breaks the line as \P does, yet counts as formatting. In the stacked
  // case \A1; goes, the 1 stays and 1^2 becomes 1/2, which gives "11/2 in".
  struct Case
  {
    const wchar_t* contents;
    std::vector<std::wstring> lines;
    bool formatted;
  } cases[] = {
      {L"plain", {L"plain"}, false},
      {L"one\\Ptwo", {L"one", L"two"}, false},
      {L"{\\C1;red} and \\FArial|b1;bold", {L"red and bold"}, true},
      {L"\\A1;1\\S1^2; in", {L"11/2 in"}, true},
      {L"a\\\\b \\{c\\} d\\~e", {L"a\\b {c} d e"}, false},
      {L"\\Lunder\\l \\H2.5x;big", {L"under big"}, true},
      {L"col\\Nnext", {L"col", L"next"}, true},
  };
  for (const Case& c : cases)
  {
    // Starts as the opposite of the expected value, so plainLines has to write the flag in both
    // cases to pass.
    bool formatted = !c.formatted;
    const std::vector<KaString> lines = KaDbMText::plainLines(KaString(c.contents), &formatted);
    std::vector<std::wstring> got;
    for (const KaString& l : lines)
      got.push_back(std::wstring(l.c_str()));
    EXPECT_EQ(got, c.lines) << KaString(c.contents).c_str();
    EXPECT_EQ(formatted, c.formatted) << KaString(c.contents).c_str();
  }
}

// R12: one TEXT a paragraph under the attachment's justification, stepped down by the line spacing; the
// log names the conversion and the formatting left out.
TEST_F(MText, R12FormIsTextLines)
{
  KaDbMTextPtr p = KaDbMText::createObject();
  p->setLocation({10, 20, 0});
  ASSERT_EQ(p->setTextHeight(3.0), eOk);
  ASSERT_EQ(p->setAttachment(KaDbMText::kTopCenter), eOk);
  p->setContents(KaString(L"{\\C1;first}\\Psecond\\Pthird"));
  // The entity goes into the database before the save is prepared, as the log line is checked
  // afterwards.
  m_pDb->addKaDbObject(p);
  KaDbObjectId replacement;
  bool exchange = true;
  // Chooses the form for the version: from here on saveAsClass names TEXT, until a further call
  // for another version chooses again.
  p->decomposeForSave(KaDb::kDHL_R12, replacement, exchange);
  EXPECT_EQ(p->saveAsClass(p->isA())->dxfName(), KaString(L"TEXT"));
  EXPECT_TRUE(logged(L"written as 3 TEXT lines, formatting codes left out, DXF AC1009 cannot hold it"));
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_R12);
  p->dxfOutFields_R12(&dxf);
  std::vector<KaString> texts;
  std::vector<KaGePoint3d> at;
  int heads = 0, handles = 0;
  for (const auto& g : dxf.groups)
  {
    heads += g.code == 0;
    handles += g.code == 5;
    if (g.code == 1)
      texts.push_back(g.text);
    // Positions are taken from group 11, the alignment point, because that is the point that
    // places a TEXT whose justification is not the default one.
    if (g.code == 11)
      at.push_back(g.point);
    // Top centre in TEXT terms: 72 is 1 for centred horizontally and 73 is 3 for top vertically.
    // Both have to hold for each line written.
    if (g.code == 72)
      EXPECT_EQ(g.integer, 1);
    if (g.code == 73)
      EXPECT_EQ(g.integer, 3);
  }
  EXPECT_EQ(heads, 2); // the first TEXT's head is the writer's
  EXPECT_EQ(handles, 1);
  EXPECT_EQ(texts, (std::vector<KaString>{L"first", L"second", L"third"}));
  ASSERT_EQ(at.size(), 3u);
  EXPECT_TRUE(kaNear(at[0], {10, 20, 0}));
  // A step is 3.0 * 5 / 3 = 5.0, and the third line lies two steps below the first, at y = 20 - 10
  // = 10.
  EXPECT_TRUE(kaNear(at[2], {10, 20 - 2 * 5.0, 0})); // 5/3 of the height apart

  // A later save to a version with MTEXT writes it as itself again.
  p->decomposeForSave(KaDb::kDHL_2000, replacement, exchange);
  EXPECT_EQ(p->saveAsClass(p->isA()), p->isA());
}

// Linked columns of a 2013 drawing: one MTEXT for 2018 (the further columns left out, named), listed
// again for 2013.
TEST_F(MText, LinkedColumnsMergeFor2018AndLinkAgainFor2013)
{
  // The first two texts end in a paragraph code of their own, so joining them needs no separator.
  // The parts are added to the database because the extended data below refers to them by handle.
  std::vector<KaDbMTextPtr> parts;
  for (const wchar_t* text : {L"one\\P", L"two\\P", L"three"})
  {
    KaDbMTextPtr p = KaDbMText::createObject();
    p->setContents(KaString(text));
    m_pDb->addKaDbObject(p);
    parts.push_back(p);
  }
  KaResBufPtr pHead = KaResBuf::newRb(1001, KaString(L"ACAD"));
  KaResBuf* pLast = pHead.get();
  // pLast is a raw pointer and rb ends with the call, so this relies on the chain that starts at
  // pHead keeping each added buffer alive.
  const auto add = [&](KaResBufPtr rb) {
    pLast->setNext(rb.get());
    pLast = rb.get();
  };
  // Belongs to none of the column sections; it is there to show that the merge removes those
  // sections and nothing else.
  add(KaResBuf::newRb(1000, KaString(L"KEEP")));
  add(KaResBuf::newRb(1000, KaString(L"ACAD_MTEXT_COLUMN_INFO_BEGIN")));
  // Key and value follow each other, both as 1070, so only their order tells them apart. Key 75
  // with 1 has to come out as static columns and key 76 with 3 as the column count.
  for (auto [key, value] : {std::pair<KaInt16, KaInt16>{75, 1}, {79, 0}, {76, 3}, {78, 0}})
  {
    add(KaResBuf::newRb(1070, key));
    add(KaResBuf::newRb(1070, value));
  }
  // For a real value the key is still a 1070, but the value is a 1040, so these pairs cannot go
  // through the loop above.
  add(KaResBuf::newRb(1070, KaInt16(48)));
  add(KaResBuf::newRb(1040, 20.0));
  add(KaResBuf::newRb(1070, KaInt16(49)));
  add(KaResBuf::newRb(1040, 1.0));
  add(KaResBuf::newRb(1000, KaString(L"ACAD_MTEXT_COLUMN_INFO_END")));
  add(KaResBuf::newRb(1000, KaString(L"ACAD_MTEXT_COLUMNS_BEGIN")));
  add(KaResBuf::newRb(1070, KaInt16(47)));
  add(KaResBuf::newRb(1070, KaInt16(3)));
  // Two handles are enough for three columns, because the first column is the entity that carries
  // this data.
  for (int i : {1, 2})
  {
    KaResBufPtr rb = KaResBuf::newRb(1005);
    rb->setHandle(parts[i]->objectId().getHandle());
    add(rb);
  }
  add(KaResBuf::newRb(1000, KaString(L"ACAD_MTEXT_COLUMNS_END")));
  add(KaResBuf::newRb(1000, KaString(L"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN")));
  add(KaResBuf::newRb(1070, KaInt16(46)));
  add(KaResBuf::newRb(1040, 100.0));
  add(KaResBuf::newRb(1000, KaString(L"ACAD_MTEXT_DEFINED_HEIGHT_END")));
  // Only the first part gets the data, which makes it the master of the three.
  parts[0]->setXData(pHead.get());

  KaDbObjectId replacement;
  bool exchange = true;
  for (auto& p : parts)
    p->decomposeForSave(KaDb::kDHL_2018, replacement, exchange);
  KaDbMText* pMaster = parts[0].get();
  EXPECT_EQ(pMaster->columnType(), KaDbMText::kStaticColumns);
  EXPECT_EQ(pMaster->columnCount(), 3);
  EXPECT_TRUE(kaNear(pMaster->height(), 100.0));
  // A null class is how a column merged into its master tells the save to leave it out.
  EXPECT_EQ(parts[1]->saveAsClass(parts[1]->isA()), nullptr);
  EXPECT_EQ(parts[2]->saveAsClass(parts[2]->isA()), nullptr);
  EXPECT_TRUE(logged((L"MTEXT handle " + parts[1]->objectId().getHandle().ascii() + L": column of MTEXT handle " +
                      pMaster->objectId().getHandle().ascii())
                         .c_str()));
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  pMaster->dxfOutFields(&dxf);
  KaString text;
  bool embedded = false;
  for (const auto& g : dxf.groups)
  {
    // The pieces are put together in the order written, so the check below does not depend on
    // where the text was split.
    text += g.code == 1 || g.code == 3 ? g.text : KaString();
    embedded = embedded || g.code == 101;
  }
  EXPECT_EQ(text, KaString(L"one\\Ptwo\\Pthree"));
  EXPECT_TRUE(embedded);
  // The column sections left the extended data; the rest stays.
  KaResBufPtr pAcad = pMaster->xData(L"ACAD");
  // ASSERT stops the test here, because the lines below go through these pointers.
  ASSERT_FALSE(pAcad.isNull());
  ASSERT_FALSE(pAcad->next().isNull());
  EXPECT_EQ(pAcad->next()->getString(), KaString(L"KEEP"));
  EXPECT_TRUE(pAcad->next()->next().isNull());

  for (auto& p : parts)
    p->decomposeForSave(KaDb::kDHL_2013, replacement, exchange);
  EXPECT_EQ(parts[1]->saveAsClass(parts[1]->isA()), parts[1]->isA());
  int handles = 0;
  bool info = false;
  // Follows the list that the second save has built again: two handles for the further columns,
  // and the info section that the save for 2018 had removed.
  for (KaResBufPtr rb = pMaster->xData(L"ACAD"); !rb.isNull(); rb = rb->next())
  {
    handles += rb->restype() == 1005;
    info = info || (rb->restype() == 1000 && rb->getString() == KaString(L"ACAD_MTEXT_COLUMN_INFO_BEGIN"));
  }
  EXPECT_EQ(handles, 2);
  EXPECT_TRUE(info);
  KaMemoryDxfFiler older;
  older.setVersion(KaDb::kDHL_2013);
  pMaster->dxfOutFields(&older);
  for (const auto& g : older.groups)
  {
    EXPECT_NE(g.code, 101);
    // The master writes only its own first column again, so the merge for 2018 must not have
    // changed its contents for good.
    if (g.code == 1)
      EXPECT_EQ(g.text, KaString(L"one\\P"));
  }
}

TEST_F(MText, AuditFindsAndRepairsOwnFields)
{
  // Each row holds one value out of range for one field; the finding's name only labels a failure.
  struct Case
  {
    int code;
    double value;
    const wchar_t* finding;
  } cases[] = {{40, -2.0, L"text height"}, {41, -1.0, L"width"},   {71, 12, L"attachment"},
               {72, 9, L"drawing direction"}, {44, 9.0, L"line spacing factor"}, {73, 5, L"line spacing style"}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbMText"));
    // Group codes 70 to 79 carry 16-bit integers in DXF, while 40, 41 and 44 carry reals, so the
    // value has to be written by the type of its code.
    if (c.code >= 70 && c.code < 80)
      dxf.wrInt16(c.code, static_cast<KaInt16>(c.value));
    else
      dxf.wrDouble(c.code, c.value, -1);
    KaDbMTextPtr p = KaDbMText::createObject();
    // The read takes the bad value and still returns eOk. Finding it is left to the audit.
    ASSERT_EQ(p->dxfInFields(&dxf), eOk);
    m_pDb->addKaDbObject(p);
    KaDbAuditInfo audit;
    audit.setFixErrors(true);
    p->audit(&audit);
    EXPECT_EQ(audit.numErrors(), 1) << KaString(c.finding).c_str();
    // A second audit with a fresh count must find nothing, which shows that the repaired value was
    // stored and is itself in range.
    KaDbAuditInfo again;
    again.setFixErrors(true);
    p->audit(&again);
    EXPECT_EQ(again.numErrors(), 0) << KaString(c.finding).c_str();
  }
}

TEST_F(MText, TransformByAndExtents)
{
  KaDbMTextPtr p = KaDbMText::createObject();
  p->setLocation({1, 1, 0});
  ASSERT_EQ(p->setTextHeight(1.0), eOk);
  ASSERT_EQ(p->setWidth(10.0), eOk);
  ASSERT_EQ(p->setHeight(4.0), eOk);
  p->setContents(KaString(L"x"));
  // Top left: the box hangs right and down from the location.
  KaGeExtents3d box;
  // The box comes from the defined width of 10 and height of 4, not from the single letter: x runs
  // from 1 to 11 and y from 1 - 4 = -3 to 1.
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {1, -3, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {11, 1, 0}));
  ASSERT_EQ(p->setAttachment(KaDbMText::kMiddleCenter), eOk);
  // Centred on (1, 1), the box reaches 5 to each side and 2 up and down, from (-4, -1) to (6, 3).
  // The same box variable is used again, so the call has to replace the old extents and not add to
  // them.
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {-4, -1, 0}));
  EXPECT_TRUE(kaNear(box.maxPoint(), {6, 3, 0}));

  // A quarter turn about the origin and a scale of 2.
  const KaGeMatrix3d m = KaGeMatrix3d::scaling(2.0) * KaGeMatrix3d::rotation(std::numbers::pi / 2, {0, 0, 1});
  // The turn takes (1, 1) to (-1, 1) and the scale then doubles it to (-2, 2). The three sizes
  // double as well, while the direction and the normal keep unit length.
  ASSERT_EQ(p->transformBy(m), eOk);
  EXPECT_TRUE(kaNear(p->location(), {-2, 2, 0}));
  EXPECT_TRUE(kaNear(p->direction(), {0, 1, 0}));
  EXPECT_TRUE(kaNear(p->rotation(), std::numbers::pi / 2));
  EXPECT_TRUE(kaNear(p->textHeight(), 2.0));
  EXPECT_TRUE(kaNear(p->width(), 20.0));
  EXPECT_TRUE(kaNear(p->height(), 8.0));
  EXPECT_TRUE(kaNear(p->normal(), {0, 0, 1}));

  // A mirror about the plane x = 0 keeps the text upright and read from left to right; its box is mirrored.
  KaDbMTextPtr q = KaDbMText::createObject();
  q->setLocation({2, 1, 0});
  ASSERT_EQ(q->setAttachment(KaDbMText::kTopLeft), eOk);
  KaGeMatrix3d mirror;
  mirror(0, 0) = -1.0;
  // Before the mirror the box ran to the right from x = 2; afterwards it runs to the left from x =
  // -2. As the direction stays (1, 0, 0), the attachment has to change from top left to top right.
  ASSERT_EQ(q->transformBy(mirror), eOk);
  EXPECT_TRUE(kaNear(q->location(), {-2, 1, 0}));
  EXPECT_TRUE(kaNear(q->direction(), {1, 0, 0}));
  EXPECT_TRUE(kaNear(q->normal(), {0, 0, 1}));
  EXPECT_EQ(q->attachment(), KaDbMText::kTopRight);

  // Refused: a matrix that flattens the text.
  EXPECT_EQ(p->transformBy(KaGeMatrix3d::scaling(0.0)), eInvalidInput);
}
} // namespace
