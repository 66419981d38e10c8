/*
 * Builds multileader styles, table styles, field lists and multileaders with values unlike a new
 * object's, sends them through in-memory DWG and DXF filers, and compares what comes back. Builder
 * functions make the source objects, comparison functions judge the copies, and hand-written group
 * lists stand for what a drawing gives. Readers are expected to accept values the setters refuse,
 * so bad values enter by a filer and are then put right by an audit. The tests share the fixture's
 * database and the host's collected log lines, which have to be emptied before a loop round that
 * checks for the absence of a message.
 */
#include "KaDbAuditInfo.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbFieldIdSet.h"
#include "KaDbLine.h"
#include "KaDbMLeader.h"
#include "KaDbMLeaderObjectContextData.h"
#include "KaDbMLeaderStyle.h"
#include "KaDbSymbolTable.h"
#include "KaDbTableStyle.h"
#include "KaDbText.h"
#include "KaDxfCode.h"
#include "KaEntityClassFixture.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"

#include <functional>
#include <limits>
#include <map>
#include <vector>

// MLEADERSTYLE, TABLESTYLE and FIELDLIST: every field through every version's DXF and DWG form (both filer kinds), the version
// gates, a drawing's fragment written back group for group, audit findings and repairs, setters.
namespace
{
// Adds nothing to its base, from which m_pDb and m_host come. The free builders and comparers
// below have no access to those members, so an object that has to live in the database is added by
// the test itself.
class MLeaderClasses : public KaEntityClassDbTest
{
};

// Used directly only by the table style round trip, which has expectations that depend on both
// version and filer type. The other classes hand their rows to kaExpectRoundTrip, with a version
// list of their own where the default one does not suit.
const std::vector<KaDb::DwgVersion>& kVersions = kaFileVersions();

// Gives a style whose settings are meant to differ from a new one's, so a field dropped on the way
// shows up as a difference. Values that could be swapped differ as well: the two segment angles
// are 0.5 and 0.25, the block scale is 2, 3, 4. The setters' results are checked here because a
// refused value would stay at its default in source and copy alike, and the comparison would pass
// without testing it.
KaDbMLeaderStylePtr styleOffDefaults()
{
  KaDbMLeaderStylePtr p = KaDbMLeaderStyle::createObject();
  p->setDescription(L"callouts");
  EXPECT_EQ(p->setContentType(KaDbMLeaderStyle::kBlockContent), eOk);
  EXPECT_EQ(p->setDrawMLeaderOrderType(KaDbMLeaderStyle::kDrawContentFirst), eOk);
  EXPECT_EQ(p->setDrawLeaderOrderType(KaDbMLeaderStyle::kDrawLeaderTailFirst), eOk);
  EXPECT_EQ(p->setMaxLeaderSegmentsPoints(5), eOk);
  EXPECT_EQ(p->setFirstSegmentAngleConstraint(0.5), eOk);
  EXPECT_EQ(p->setSecondSegmentAngleConstraint(0.25), eOk);
  EXPECT_EQ(p->setLeaderLineType(KaDbMLeaderStyle::kSplineLeader), eOk);
  KaCmColor red;
  red.setColorIndex(1);
  p->setLeaderLineColor(red);
  EXPECT_EQ(p->setLeaderLineWeight(35), eOk);
  p->setEnableLanding(false);
  EXPECT_EQ(p->setLandingGap(1.5), eOk);
  p->setEnableDogleg(false);
  EXPECT_EQ(p->setDoglegLength(2.5), eOk);
  EXPECT_EQ(p->setArrowSize(0.75), eOk);
  p->setDefaultMText(L"NOTE");
  EXPECT_EQ(p->setTextAttachmentType(KaDbMLeaderStyle::kAttachmentBottomLine, false), eOk);
  EXPECT_EQ(p->setTextAttachmentType(KaDbMLeaderStyle::kAttachmentAllLine, true), eOk);
  EXPECT_EQ(p->setTextAngleType(KaDbMLeaderStyle::kAlwaysRightReadingAngle), eOk);
  EXPECT_EQ(p->setTextAlignmentType(KaDbMLeaderStyle::kRightAlignment), eOk);
  // The one true colour of the style. Forms that hold only colour numbers cannot return 10, 20,
  // 30, so comparisons covering them look at the colour's index alone. The leader line and block
  // colours are plain indexes, which lets them be compared in full for every version.
  KaCmColor rgb;
  rgb.setRGB(10, 20, 30);
  p->setTextColor(rgb);
  EXPECT_EQ(p->setTextHeight(3.5), eOk);
  p->setEnableFrameText(true);
  p->setTextAlignAlwaysLeft(true);
  EXPECT_EQ(p->setAlignSpace(1.25), eOk);
  KaCmColor green;
  green.setColorIndex(3);
  p->setBlockColor(green);
  EXPECT_EQ(p->setBlockScale(KaGeScale3d(2.0, 3.0, 4.0)), eOk);
  p->setEnableBlockScale(false);
  EXPECT_EQ(p->setBlockRotation(0.3), eOk);
  p->setEnableBlockRotation(false);
  EXPECT_EQ(p->setBlockConnectionType(KaDbMLeaderStyle::kConnectBase), eOk);
  EXPECT_EQ(p->setScale(20.0), eOk);
  p->setOverwritePropChanged(true);
  p->setAnnotative(true);
  EXPECT_EQ(p->setBreakSize(0.5), eOk);
  // From here to the end, apart from the return, are the settings older versions do not hold. The
  // round trip demands them only in its run for 2013 and 2018, while StyleVersionGates looks for
  // their groups version by version.
  EXPECT_EQ(p->setTextAttachmentDirection(KaDbMLeaderStyle::kAttachmentVertical), eOk);
  EXPECT_EQ(p->setTextVerticalAttachmentType(KaDbMLeaderStyle::kAttachmentLinedCenter, true), eOk);
  EXPECT_EQ(p->setTextVerticalAttachmentType(KaDbMLeaderStyle::kAttachmentLinedCenter, false), eOk);
  p->setExtendLeaderToText(true);
  return p;
}

// What a version holds of the style: the vertical attachments from 2010, the last flag from 2013.
// DWG files up to 2000 hold colour numbers only (trueColors false).
void expectSame(const KaDbMLeaderStyle* x, const KaDbMLeaderStyle* y, KaDb::DwgVersion version, const char* what,
                bool trueColors = true)
{
  // The checks name only the field that differs, so the trace adds which comparison and which
  // version was running.
  SCOPED_TRACE(::testing::Message() << what << " " << version);
  EXPECT_EQ(x->description(), y->description());
  EXPECT_EQ(x->contentType(), y->contentType());
  EXPECT_EQ(x->drawMLeaderOrderType(), y->drawMLeaderOrderType());
  EXPECT_EQ(x->drawLeaderOrderType(), y->drawLeaderOrderType());
  EXPECT_EQ(x->maxLeaderSegmentsPoints(), y->maxLeaderSegmentsPoints());
  EXPECT_EQ(x->firstSegmentAngleConstraint(), y->firstSegmentAngleConstraint());
  EXPECT_EQ(x->secondSegmentAngleConstraint(), y->secondSegmentAngleConstraint());
  EXPECT_EQ(x->leaderLineType(), y->leaderLineType());
  EXPECT_EQ(x->leaderLineColor().color(), y->leaderLineColor().color());
  EXPECT_EQ(x->leaderLineWeight(), y->leaderLineWeight());
  EXPECT_EQ(x->enableLanding(), y->enableLanding());
  EXPECT_EQ(x->landingGap(), y->landingGap());
  EXPECT_EQ(x->enableDogleg(), y->enableDogleg());
  EXPECT_EQ(x->doglegLength(), y->doglegLength());
  EXPECT_EQ(x->arrowSize(), y->arrowSize());
  EXPECT_EQ(x->defaultMText(), y->defaultMText());
  EXPECT_EQ(x->textAttachmentType(false), y->textAttachmentType(false));
  EXPECT_EQ(x->textAttachmentType(true), y->textAttachmentType(true));
  EXPECT_EQ(x->textAngleType(), y->textAngleType());
  EXPECT_EQ(x->textAlignmentType(), y->textAlignmentType());
  // Where only colour numbers are held, the red, green and blue parts cannot be expected back, and
  // comparing the full colour would fail for a reason that is no error.
  if (trueColors)
    EXPECT_EQ(x->textColor().color(), y->textColor().color());
  else
    EXPECT_EQ(x->textColor().colorIndex(), y->textColor().colorIndex());
  EXPECT_EQ(x->textHeight(), y->textHeight());
  EXPECT_EQ(x->enableFrameText(), y->enableFrameText());
  EXPECT_EQ(x->textAlignAlwaysLeft(), y->textAlignAlwaysLeft());
  EXPECT_EQ(x->alignSpace(), y->alignSpace());
  EXPECT_EQ(x->blockColor().color(), y->blockColor().color());
  EXPECT_TRUE(x->blockScale().isEqualTo(y->blockScale()));
  EXPECT_EQ(x->enableBlockScale(), y->enableBlockScale());
  EXPECT_EQ(x->blockRotation(), y->blockRotation());
  EXPECT_EQ(x->enableBlockRotation(), y->enableBlockRotation());
  EXPECT_EQ(x->blockConnectionType(), y->blockConnectionType());
  EXPECT_EQ(x->scale(), y->scale());
  EXPECT_EQ(x->overwritePropChanged(), y->overwritePropChanged());
  EXPECT_EQ(x->annotative(), y->annotative());
  EXPECT_EQ(x->breakSize(), y->breakSize());
  // Equality is compared with whether the version holds the field, so the check works both ways.
  // At 2018 the values have to match; at 2007 they have to differ, which makes sense only if the
  // first style has them off their defaults. A caller that expects two styles to be alike
  // throughout therefore passes 2018.
  const bool held2010 = version >= KaDb::kDHL_2010, held2013 = version >= KaDb::kDHL_2013;
  EXPECT_EQ(x->textAttachmentDirection() == y->textAttachmentDirection(), held2010);
  EXPECT_EQ(x->textVerticalAttachmentType(true) == y->textVerticalAttachmentType(true), held2010);
  EXPECT_EQ(x->textVerticalAttachmentType(false) == y->textVerticalAttachmentType(false), held2010);
  EXPECT_EQ(x->extendLeaderToText() == y->extendLeaderToText(), held2013);
}
} // namespace

// Every version holds what 2007 has; 2010 adds the vertical attachments, 2013 the last flag. DWG files up
// to 2000 hold colour numbers only.
TEST_F(MLeaderClasses, StyleRoundTripInEveryVersionAndBothForms)
{
  // Makes a comparison function for the two runs below. The inner lambda copies both flags because
  // it is used after this call has returned. It yields one bool for all fields, so a failure says
  // that the styles differ but not where; a new style field has to be added to this chain or its
  // loss goes unnoticed.
  const auto same = [](bool newer, bool trueColors) {
    return [=](const KaDbObject* a, const KaDbObject* b) {
      KaDbMLeaderStylePtr x = KaDbMLeaderStyle::cast(a), y = KaDbMLeaderStyle::cast(b);
      const bool colors = trueColors ? x->textColor() == y->textColor()
                                     : x->textColor().colorIndex() == y->textColor().colorIndex();
      // Without newer, the four later fields are left out of the comparison, neither demanded nor
      // forbidden. That lets one function serve versions before and after the gates.
      const bool gated = !newer || (x->textAttachmentDirection() == y->textAttachmentDirection() &&
                                    x->textVerticalAttachmentType(true) == y->textVerticalAttachmentType(true) &&
                                    x->textVerticalAttachmentType(false) == y->textVerticalAttachmentType(false) &&
                                    x->extendLeaderToText() == y->extendLeaderToText());
      return colors && gated && x->description() == y->description() && x->contentType() == y->contentType() &&
             x->drawMLeaderOrderType() == y->drawMLeaderOrderType() &&
             x->drawLeaderOrderType() == y->drawLeaderOrderType() &&
             x->maxLeaderSegmentsPoints() == y->maxLeaderSegmentsPoints() &&
             x->firstSegmentAngleConstraint() == y->firstSegmentAngleConstraint() &&
             x->secondSegmentAngleConstraint() == y->secondSegmentAngleConstraint() &&
             x->leaderLineType() == y->leaderLineType() && x->leaderLineColor() == y->leaderLineColor() &&
             x->leaderLineWeight() == y->leaderLineWeight() && x->enableLanding() == y->enableLanding() &&
             x->landingGap() == y->landingGap() && x->enableDogleg() == y->enableDogleg() &&
             x->doglegLength() == y->doglegLength() && x->arrowSize() == y->arrowSize() &&
             x->defaultMText() == y->defaultMText() && x->textAttachmentType(false) == y->textAttachmentType(false) &&
             x->textAttachmentType(true) == y->textAttachmentType(true) && x->textAngleType() == y->textAngleType() &&
             x->textAlignmentType() == y->textAlignmentType() && x->textHeight() == y->textHeight() &&
             x->enableFrameText() == y->enableFrameText() && x->textAlignAlwaysLeft() == y->textAlignAlwaysLeft() &&
             x->alignSpace() == y->alignSpace() && x->blockColor() == y->blockColor() &&
             x->blockScale().isEqualTo(y->blockScale()) && x->enableBlockScale() == y->enableBlockScale() &&
             x->blockRotation() == y->blockRotation() && x->enableBlockRotation() == y->enableBlockRotation() &&
             x->blockConnectionType() == y->blockConnectionType() && x->scale() == y->scale() &&
             x->overwritePropChanged() == y->overwritePropChanged() && x->annotative() == y->annotative() &&
             x->breakSize() == y->breakSize();
    };
  };
  // Both versions in this run hold the whole style, so the strict comparison applies. The second
  // run names no versions and therefore uses the looser one, with colours by index and the later
  // fields ignored. Each factory builds a new style when called.
  KaClassRow newer{"MLEADERSTYLE", [] { return KaDbObjectPtr(styleOffDefaults().get()); }, same(true, true)};
  kaExpectRoundTrip(newer, {KaDb::kDHL_2013, KaDb::kDHL_2018});
  KaClassRow every{"MLEADERSTYLE", [] { return KaDbObjectPtr(styleOffDefaults().get()); }, same(false, false)};
  kaExpectRoundTrip(every);
}

// A style as drawings of 2018 give it (the packed colours, the version word first); written back group
// for group. Arrow and block are left out while null.
TEST_F(MLeaderClasses, StyleFragmentReadsAndWritesBackAsGiven)
{
  struct G
  {
    int code;
    double value; // integers and reals; texts below
  };
  // The order matters, since the written groups are compared with these place by place. All
  // numbers are kept as double and turned into the right type when written. The value -1056964608
  // stands in the colour groups; the one in group 91 is expected to read as ByBlock below.
  const std::vector<G> groups = {
      {179, 2},   {170, 2},    {171, 1},  {172, 0},   {90, 2},    {40, 0},    {41, 0},    {173, 1},  {91, -1056964608},
      {92, -2},   {290, 1},    {42, 2},   {291, 1},   {43, 8},    {3, 0},     {44, 4},    {300, 0},  {342, 0},
      {174, 1},   {178, 1},    {175, 1},  {176, 0},   {93, -1056964608},     {45, 4},    {292, 0},  {297, 0},
      {46, 4},    {94, -1056964608},      {47, 1},    {49, 1},    {140, 1},   {293, 1},   {141, 0},  {294, 1},
      {177, 0},   {142, 1},    {295, 0},  {296, 0},   {143, 3.75}, {271, 0},  {272, 9},   {273, 9},  {298, 0}};
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbMLeaderStyle"));
  for (const G& g : groups)
  {
    // The group code decides which writer is called. Codes 3, 300 and 342 are picked out first, as
    // a text or an object id cannot be carried in the table's double; what is neither real, bool
    // nor 32-bit falls through to a 16-bit integer.
    const int type = KaDxfCode::_getType(g.code);
    if (g.code == 3 || g.code == 300)
      dxf.wrString(g.code, KaString(g.code == 3 ? L"Standard" : L""));
    else if (g.code == 342)
      dxf.wrObjectId(g.code, KaDbObjectId());
    else if (type == KaDxfCode::kReal)
      dxf.wrDouble(g.code, g.value, -1);
    else if (type == KaDxfCode::kBool)
      dxf.wrBool(g.code, g.value != 0);
    else if (type == KaDxfCode::kInt32)
      dxf.wrInt32(g.code, static_cast<KaInt32>(g.value));
    else
      dxf.wrInt16(g.code, static_cast<KaInt16>(g.value));
  }
  KaDbMLeaderStylePtr p = KaDbMLeaderStyle::createObject();
  // Reading starts on the filer just filled. The DWG filer is rewound in these tests before it is
  // read, while the DXF one is used as it stands.
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(p->leaderLineColor().isByBlock());
  EXPECT_EQ(p->description(), KaString(L"Standard"));
  EXPECT_EQ(p->textHeight(), 4.0);
  EXPECT_EQ(p->breakSize(), 3.75);
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  // The sizes must agree before the loop, which uses one index for both lists. Only codes are
  // compared there, so an error in a value is caught by the few checks above, not by the loop.
  ASSERT_EQ(out.groups.size(), dxf.groups.size());
  for (std::size_t i = 0; i < out.groups.size(); ++i)
    EXPECT_EQ(out.groups[i].code, dxf.groups[i].code) << i;
}

// The groups each version's DXF form holds.
TEST_F(MLeaderClasses, StyleVersionGates)
{
  struct Case
  {
    KaDb::DwgVersion version;
    bool hasVersionWord, hasVertical, hasExtend;
  };
  // Each row adds one gate to the one before: 2010 brings the version word 179 and the vertical
  // groups 271 to 273, and 2013 brings 298. The same style is written for all rows, so a
  // difference between them comes from the version alone.
  const Case cases[] = {{KaDb::kDHL_2007, false, false, false},
                        {KaDb::kDHL_2010, true, true, false},
                        {KaDb::kDHL_2013, true, true, true}};
  KaDbMLeaderStylePtr p = styleOffDefaults();
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    p->dxfOutFields(&dxf);
    // Tells whether a code occurs at all in this round's output. It captures the filer by
    // reference and is made anew in each round, along with the filer.
    auto has = [&](int code) {
      for (const auto& g : dxf.groups)
        if (g.code == code)
          return true;
      return false;
    };
    EXPECT_EQ(has(179), c.hasVersionWord) << c.version;
    EXPECT_EQ(has(271) && has(272) && has(273), c.hasVertical) << c.version;
    EXPECT_EQ(has(298), c.hasExtend) << c.version;
    EXPECT_FALSE(has(341) || has(343)) << "null arrow and block are not written";
  }
}

TEST_F(MLeaderClasses, StyleSettersRefuseWhatCannotBe)
{
  // One style takes all the refused calls, so the single comparison at the end covers them
  // together: if any setter stored its value before refusing it, the style would no longer equal a
  // new one.
  KaDbMLeaderStylePtr p = KaDbMLeaderStyle::createObject();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each call breaks one rule. A maximum of 1 point is refused where the builder's 5 is accepted,
  // lineweight 212 where 35 is accepted. NaN has a case of its own because every ordered
  // comparison with it is false, so a test written as "height < 0" would let it through. The
  // middle attachment is refused only as a vertical one, where the lined centre is allowed.
  const std::vector<std::pair<const char*, std::function<KaResult()>>> cases = {
      {"content type", [&] { return p->setContentType(static_cast<KaDbMLeaderStyle::ContentType>(4)); }},
      {"one leader point", [&] { return p->setMaxLeaderSegmentsPoints(1); }},
      {"lineweight", [&] { return p->setLeaderLineWeight(212); }},
      {"negative gap", [&] { return p->setLandingGap(-1.0); }},
      {"nan height", [&] { return p->setTextHeight(nan); }},
      {"zero block scale", [&] { return p->setBlockScale(KaGeScale3d(1.0, 0.0, 1.0)); }},
      {"vertical attachment left of text",
       [&] { return p->setTextVerticalAttachmentType(KaDbMLeaderStyle::kAttachmentMiddle, true); }},
      {"negative scale", [&] { return p->setScale(-2.0); }},
  };
  for (const auto& [name, set] : cases)
    EXPECT_EQ(set(), eInvalidInput) << name;
  // The version given is 2018 so that expectSame asks for equality in the gated fields too; with
  // an earlier one it would demand that they differ.
  KaDbMLeaderStylePtr pDefault = KaDbMLeaderStyle::createObject();
  expectSame(p.get(), pDefault.get(), KaDb::kDHL_2018, "refused setters change nothing");
}

TEST_F(MLeaderClasses, StyleAuditRepairsWhatAFileGives)
{
  struct Case
  {
    const char* name;
    int code;
    double value;
  };
  // Values the setters would not take, each under the group code that brings it in from a file.
  // Reading is expected to succeed with them, so one bad number does not cost the whole object,
  // and the audit is left to find them.
  const Case cases[] = {{"content type", 170, 9},     {"leader type", 173, -1}, {"maximum points", 90, 1},
                        {"lineweight", 92, 500},      {"text height", 45, -4},  {"scale", 142, -1},
                        {"top attachment", 273, 3}};
  for (const Case& c : cases)
  {
    // The filer gets only the subclass marker and the one spoilt group. The other fields keep the
    // values of a new style, so the audit can be held to a single finding for each case.
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbMLeaderStyle"));
    const int type = KaDxfCode::_getType(c.code);
    if (type == KaDxfCode::kReal)
      dxf.wrDouble(c.code, c.value, -1);
    else if (type == KaDxfCode::kInt32)
      dxf.wrInt32(c.code, static_cast<KaInt32>(c.value));
    else
      dxf.wrInt16(c.code, static_cast<KaInt16>(c.value));
    KaDbMLeaderStylePtr p = KaDbMLeaderStyle::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk) << c.name;
    m_pDb->addKaDbObject(p);
    kaExpectAuditFixesOne(p.get(), c.name);
  }
}

// The drawing's "Standard" style in either unit system; its name is its key in the dictionary.
TEST_F(MLeaderClasses, StandardStyleOfEitherMeasurement)
{
  struct Case
  {
    int measurement;
    double textHeight, arrowSize, landingGap;
  };
  // The landing gap is half the text height in both systems: 0.09 against 0.18, and 2.0 against
  // 4.0. Exact comparison of these reals is possible because they are set as constants and not
  // computed through a filer.
  for (const Case& c : {Case{0, 0.18, 0.18, 0.09}, Case{1, 4.0, 4.0, 2.0}})
  {
    KaDbMLeaderStylePtr p = KaDbMLeaderStyle::createObject();
    p->initMLeaderStyle(c.measurement);
    EXPECT_EQ(p->textHeight(), c.textHeight);
    EXPECT_EQ(p->arrowSize(), c.arrowSize);
    EXPECT_EQ(p->landingGap(), c.landingGap);
    EXPECT_EQ(p->contentType(), KaDbMLeaderStyle::kMTextContent);
    EXPECT_TRUE(p->textColor().isByBlock());
    // Standing in no dictionary yet, the style has no key to give, and the answer is an empty
    // string and not an error. Placing it below under "Callout" is all it takes to name it.
    EXPECT_EQ(p->getName(), KaString());
  }
  KaDbDictionaryPtr pDict = KaDbDictionary::createObject();
  m_pDb->addKaDbObject(pDict);
  KaDbMLeaderStylePtr p = KaDbMLeaderStyle::createObject();
  pDict->setAt(L"Callout", p.get());
  EXPECT_EQ(p->getName(), KaString(L"Callout"));
}

// The field list: its ids through every version's forms, each id once, kept by the core's helpers.
TEST_F(MLeaderClasses, FieldListKeepsItsIdsThroughEveryForm)
{
  // Dictionaries serve as the listed objects. Neither adding nor the audit below objects to their
  // class; what counts for the audit is whether an id is erased or repeated.
  std::vector<KaDbObjectId> ids;
  for (int i = 0; i < 3; ++i)
    ids.push_back(m_pDb->addKaDbObject(KaDbDictionary::createObject()));
  KaDbFieldIdSetPtr pSource = KaDbFieldIdSet::createObject();
  for (const KaDbObjectId& id : ids)
    pSource->addField(id);
  // Adding an id already present changes nothing: the count stays at 3, with no error given. A
  // list read from a file does not get this treatment, as the part below shows.
  pSource->addField(ids[1]);
  EXPECT_EQ(pSource->numFields(), 3);
  // The comparison looks at the copy alone and holds it against ids, so the order of the list has
  // to survive too. The factory hands out pSource itself, which is why the removals come only
  // after the round trips.
  kaExpectRoundTrip({"FIELDLIST", [&] { return KaDbObjectPtr(pSource.get()); },
                     [&](const KaDbObject*, const KaDbObject* y) { return KaDbFieldIdSet::cast(y)->fieldIds() == ids; }});
  // The second removal of the same id shows that the first took effect. A missing id is reported
  // by a result code, whereas adding a null id throws.
  EXPECT_EQ(pSource->removeField(ids[0]), eOk);
  EXPECT_EQ(pSource->removeField(ids[0]), eKeyNotFound);
  EXPECT_THROW(pSource->addField(KaDbObjectId()), KaError);

  // An erased field and one listed twice by a file are taken out by the audit.
  KaMemoryDxfFiler dxf;
  // Builds the object's two parts by hand: the id set with its count of 3 and its ids, then the
  // field list's own marker with nothing after it. The ids are second, third, second, and reading
  // keeps all three, repeat included.
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbIdSet"));
  dxf.wrInt32(90, 3);
  for (const KaDbObjectId& id : {ids[1], ids[2], ids[1]})
    dxf.wrObjectId(330, id);
  dxf.wrSubclassMarker(KaString(L"AcDbFieldList"));
  KaDbFieldIdSetPtr pRead = KaDbFieldIdSet::createObject();
  ASSERT_EQ(pRead->dxfInFields(&dxf), eOk);
  EXPECT_EQ(pRead->numFields(), 3);
  m_pDb->addKaDbObject(pRead);
  // The temporary pointer goes at the end of the statement, so the object is no longer held open
  // for write when the audit looks at it.
  KaDbObjectPtr(ids[2].openObject(KaDb::kForWrite))->erase();
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pRead->audit(&audit);
  // One finding is for the erased third id and one for the second occurrence of ids[1]. The first
  // occurrence stays, so the list ends with that single id.
  EXPECT_EQ(audit.numErrors(), 2);
  EXPECT_EQ(pRead->fieldIds(), std::vector<KaDbObjectId>{ids[1]});
}

namespace
{
// Like the multileader style's builder, but with values for each of the three row types, so that a
// form mixing up rows is noticed as well as one losing a field.
KaDbTableStylePtr tableStyleOffDefaults()
{
  KaDbTableStylePtr p = KaDbTableStyle::createObject();
  p->setDescription(L"schedule");
  EXPECT_EQ(p->setFlowDirection(KaDbTableStyle::kBottomToTop), eOk);
  p->setBitFlags(3);
  EXPECT_EQ(p->setHorzCellMargin(0.5), eOk);
  EXPECT_EQ(p->setVertCellMargin(0.25), eOk);
  p->suppressTitleRow(true);
  p->suppressHeaderRow(true);
  int n = 0;
  for (auto row : {KaDbTableStyle::kDataRow, KaDbTableStyle::kTitleRow, KaDbTableStyle::kHeaderRow})
  {
    // The counter makes each row's values its own. For the data, title and header rows in turn the
    // text height is 2, 3, 4, the alignment 4, 5, 6, the text colour 1, 2, 3, the background 11,
    // 12, 13 and the grid colour 21, 22, 23.
    ++n;
    EXPECT_EQ(p->setTextHeight(1.0 + n, row), eOk);
    EXPECT_EQ(p->setAlignment(static_cast<KaDbTableStyle::CellAlignment>(3 + n), row), eOk);
    KaCmColor c;
    c.setColorIndex(static_cast<KaUInt16>(n));
    EXPECT_EQ(p->setColor(c, row), eOk);
    c.setColorIndex(static_cast<KaUInt16>(10 + n));
    EXPECT_EQ(p->setBackgroundColor(c, row), eOk);
    EXPECT_EQ(p->setBackgroundColorNone(false, row), eOk);
    EXPECT_EQ(p->setDataType(4, n, row), eOk);
    EXPECT_EQ(p->setFormat(L"%lu2", row), eOk);
    // Weight, visibility and colour are each changed on a different grid line. A reader that puts
    // a property on the wrong line, or takes one line's properties for another's, then gives a
    // style that does not compare equal.
    EXPECT_EQ(p->setGridLineWeight(50, KaDbTableStyle::kVertInside, row), eOk);
    EXPECT_EQ(p->setGridVisibility(false, KaDbTableStyle::kHorzBottom, row), eOk);
    c.setColorIndex(static_cast<KaUInt16>(20 + n));
    EXPECT_EQ(p->setGridColor(c, KaDbTableStyle::kVertRight, row), eOk);
  }
  return p;
}

// What a version holds: the value formats from 2007; the cell styles of DWG files from 2010 hold no flow
// direction, flags or suppressed rows (named when written).
void expectSameTableStyle(const KaDbTableStyle* x, const KaDbTableStyle* y, KaDb::DwgVersion version, const char* what,
                          bool head = true)
{
  // The head flag states whether flow direction, flags and both suppressed rows are expected to
  // survive. They are judged as one group: with head true all four must match, with head false at
  // least one must differ, which the source guarantees only by having them off their defaults.
  SCOPED_TRACE(::testing::Message() << what << " " << version);
  EXPECT_EQ(x->description(), y->description());
  EXPECT_EQ(x->flowDirection() == y->flowDirection() && x->bitFlags() == y->bitFlags() &&
                x->isTitleSuppressed() == y->isTitleSuppressed() && x->isHeaderSuppressed() == y->isHeaderSuppressed(),
            head);
  EXPECT_EQ(x->horzCellMargin(), y->horzCellMargin());
  EXPECT_EQ(x->vertCellMargin(), y->vertCellMargin());
  for (auto row : {KaDbTableStyle::kDataRow, KaDbTableStyle::kTitleRow, KaDbTableStyle::kHeaderRow})
  {
    EXPECT_EQ(x->textHeight(row), y->textHeight(row));
    EXPECT_EQ(x->alignment(row), y->alignment(row));
    EXPECT_EQ(x->color(row).colorIndex(), y->color(row).colorIndex());
    EXPECT_EQ(x->backgroundColor(row).colorIndex(), y->backgroundColor(row).colorIndex());
    EXPECT_EQ(x->isBackgroundColorNone(row), y->isBackgroundColorNone(row));
    int d1 = 0, u1 = 0, d2 = 0, u2 = 0;
    x->getDataType(d1, u1, row);
    y->getDataType(d2, u2, row);
    // Only the version decides here, not the filer type, so a copy made at a version before 2007
    // is also expected to come back without the source's value formats.
    EXPECT_EQ(d1 == d2 && u1 == u2 && x->format(row) == y->format(row), version >= KaDb::kDHL_2007);
    // Walks all grid lines by number, which relies on kHorzTop and kVertRight being the first and
    // last of an unbroken run. A line type added outside that range would not be compared.
    for (int line = KaDbTableStyle::kHorzTop; line <= KaDbTableStyle::kVertRight; ++line)
    {
      const auto l = static_cast<KaDbTableStyle::GridLineType>(line);
      EXPECT_EQ(x->gridLineWeight(l, row), y->gridLineWeight(l, row));
      EXPECT_EQ(x->gridVisibility(l, row), y->gridVisibility(l, row));
      EXPECT_EQ(x->gridColor(l, row).colorIndex(), y->gridColor(l, row).colorIndex());
    }
  }
}
} // namespace

TEST_F(MLeaderClasses, TableStyleRoundTripInEveryVersionAndBothForms)
{
  KaDbTableStylePtr pSource = tableStyleOffDefaults();
  for (KaDb::DwgVersion version : kVersions)
  {
    for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
    {
      // Only a DWG file from 2010 on takes the form without the head values. A copy filer set to
      // the same version still carries them, so the two types need different expectations within
      // one version.
      const bool cellStyles = type == KaDb::kFileFiler && version >= KaDb::kDHL_2010;
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(type);
      pSource->dwgOutFields(&dwg);
      KaDbTableStylePtr pDwg = KaDbTableStyle::createObject();
      dwg.rewind();
      EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << version;
      // Reading has to end exactly where writing did. A field written but not read would leave
      // bytes over, and in a real stream whatever follows would then be read from the wrong place.
      EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << version;
      expectSameTableStyle(pSource.get(), pDwg.get(), version, "DWG", !cellStyles);
    }
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    pSource->dxfOutFields(&dxf);
    KaDbTableStylePtr pDxf = KaDbTableStyle::createObject();
    EXPECT_EQ(pDxf->dxfInFields(&dxf), eOk) << version;
    EXPECT_TRUE(dxf.atEOF()) << version;
    expectSameTableStyle(pSource.get(), pDxf.get(), version, "DXF");
  }
}

// Group 280 twice: before the style's values its version, after them the title's flag; written back
// group for group, in either form drawings give.
TEST_F(MLeaderClasses, TableStyleFragmentsReadByPlace)
{
  // The two forms differ by the leading 280 alone. In the first round the only 280 before the rows
  // is the title's flag and must not be taken for a version; in the second the 280 with 0 comes
  // first and must not be taken for the flag. Both rounds expect the title to be suppressed, which
  // only the 280 with 1 can give.
  for (bool withVersion : {false, true})
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(withVersion ? KaDb::kDHL_2018 : KaDb::kDHL_2007);
    dxf.wrSubclassMarker(KaString(L"AcDbTableStyle"));
    if (withVersion)
      dxf.wrInt8(280, 0);
    dxf.wrString(3, KaString(L"Standard"));
    dxf.wrInt16(70, 0);
    dxf.wrInt16(71, 0);
    dxf.wrDouble(40, 1.5, -1);
    dxf.wrDouble(41, 1.5, -1);
    dxf.wrInt8(280, 1);
    dxf.wrInt8(281, 0);
    // The rows come in the order data, title, header, each opened by its text style name in group
    // 7. The title is the one with height 6.0 and alignment 5, and the checks below find both on
    // it, which shows that the rows were told apart by place.
    for (double height : {4.5, 6.0, 4.5})
    {
      dxf.wrName(7, KaString(L"Standard"));
      dxf.wrDouble(140, height, -1);
      dxf.wrInt16(170, height == 6.0 ? 5 : 2);
      dxf.wrInt16(62, 0);
      dxf.wrInt16(63, 7);
      dxf.wrInt8(283, 0);
      dxf.wrInt32(90, 512);
      dxf.wrInt32(91, 0);
      dxf.wrString(1, KaString());
      // Each of the six borders has three groups, with codes counted up from a base: weights in
      // 274 to 279, visibility in 284 to 289, colours in 64 to 69. Border 2, for example, uses
      // 276, 286 and 66.
      for (int b = 0; b < 6; ++b)
      {
        dxf.wrInt16(274 + b, -2);
        dxf.wrInt8(284 + b, 1);
        dxf.wrInt16(64 + b, 0);
      }
    }
    KaDbTableStylePtr p = KaDbTableStyle::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk);
    EXPECT_TRUE(p->isTitleSuppressed()) << withVersion;
    EXPECT_EQ(p->textHeight(KaDbTableStyle::kTitleRow), 6.0);
    EXPECT_EQ(p->alignment(KaDbTableStyle::kTitleRow), KaDbTableStyle::kMiddleCenter);
    EXPECT_TRUE(p->color(KaDbTableStyle::kHeaderRow).isByBlock());
    EXPECT_EQ(p->textStyleName(KaDbTableStyle::kHeaderRow), KaString(L"Standard"));
    KaMemoryDxfFiler out;
    // The output takes the version of the input, because the number of groups depends on it: the
    // 2018 form has one more, the version in front.
    out.setVersion(dxf.dwgVersion());
    p->dxfOutFields(&out);
    ASSERT_EQ(out.groups.size(), dxf.groups.size()) << withVersion;
    for (std::size_t i = 0; i < out.groups.size(); ++i)
      EXPECT_EQ(out.groups[i].code, dxf.groups[i].code) << i;
  }
}

TEST_F(MLeaderClasses, TableStyleSettersAndAudit)
{
  KaDbTableStylePtr p = KaDbTableStyle::createObject();
  // A row type just past the three in use. It is tried with height 1.0, a legal one, so the
  // refusal can come only from the row; the height 0.0 is tried on a legal row for the same
  // reason.
  const auto bad = static_cast<KaDbTableStyle::RowType>(3);
  EXPECT_EQ(p->setTextHeight(0.0, KaDbTableStyle::kDataRow), eInvalidInput);
  EXPECT_EQ(p->setTextHeight(1.0, bad), eInvalidInput);
  EXPECT_EQ(p->setAlignment(static_cast<KaDbTableStyle::CellAlignment>(10), KaDbTableStyle::kDataRow), eInvalidInput);
  EXPECT_EQ(p->setGridLineWeight(300, KaDbTableStyle::kHorzTop, KaDbTableStyle::kDataRow), eInvalidInput);
  EXPECT_EQ(p->setHorzCellMargin(-1.0), eInvalidInput);
  EXPECT_EQ(p->setFlowDirection(static_cast<KaDbTableStyle::FlowDirection>(2)), eInvalidInput);

  struct Case
  {
    const char* name;
    int code;
    double value;
  };
  // Each value goes in by a lone group after the marker, without the rest of the style. Code 276
  // is the weight of the third border, and as no group 7 comes before them, the row values also
  // show that a row's groups are read without its text style name.
  const Case cases[] = {{"flow direction", 70, 5}, {"margin", 40, -1}, {"text height", 140, 0},
                        {"alignment", 170, 12},   {"lineweight", 276, 999}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbTableStyle"));
    if (c.code == 40 || c.code == 140)
      dxf.wrDouble(c.code, c.value, -1);
    else
      dxf.wrInt16(c.code, static_cast<KaInt16>(c.value));
    KaDbTableStylePtr pRead = KaDbTableStyle::createObject();
    ASSERT_EQ(pRead->dxfInFields(&dxf), eOk) << c.name;
    m_pDb->addKaDbObject(pRead);
    kaExpectAuditFixesOne(pRead.get(), c.name);
  }

  // The initial style depends on the measurement: a title height of 0.25 with a margin of 0.06 for
  // 0, and 6.0 with 1.5 for 1. The description is "Standard" for both.
  for (int measurement : {0, 1})
  {
    KaDbTableStylePtr pStandard = KaDbTableStyle::createObject();
    pStandard->initTableStyle(measurement);
    EXPECT_EQ(pStandard->textHeight(KaDbTableStyle::kTitleRow), measurement ? 6.0 : 0.25);
    EXPECT_EQ(pStandard->horzCellMargin(), measurement ? 1.5 : 0.06);
    EXPECT_EQ(pStandard->description(), KaString(L"Standard"));
  }
}

// ---- MULTILEADER ----

namespace
{
// Makes an index colour within an expression, since KaCmColor is otherwise created first and given
// its index in a second statement.
KaCmColor aci(KaUInt16 index)
{
  KaCmColor c;
  c.setColorIndex(index);
  return c;
}

// What every version holds, off its defaults: text content, two leaders (breaks of one segment per line).
KaDbMLeader::Context contextOffDefaults()
{
  KaDbMLeader::Context c;
  c.scale = 2.0;
  c.contentBase = KaGePoint3d(10.0, 20.0, 0.0);
  c.textHeight = 2.5;
  c.arrowSize = 1.25;
  c.landingGap = 0.5;
  c.leftAttachment = 3;
  c.rightAttachment = 6;
  c.textAlignment = 2;
  c.attachmentType = 1;
  c.hasText = true;
  c.text.contents = KaString(L"NOTE\\PSECOND LINE");
  c.text.location = KaGePoint3d(11.0, 21.0, 0.0);
  c.text.direction = KaGeVector3d(0.0, 1.0, 0.0);
  c.text.rotation = 0.5;
  c.text.width = 12.0;
  c.text.height = 5.0;
  c.text.lineSpacingFactor = 1.5;
  c.text.lineSpacingStyle = 2;
  c.text.color = aci(5);
  c.text.attachment = 4;
  c.text.flowDirection = 1;
  c.text.backgroundColor = aci(8);
  c.text.backgroundScale = 1.25;
  c.text.backgroundTransparency = 7;
  c.text.backgroundOn = true;
  c.text.backgroundFill = true;
  c.text.columnType = 2;
  c.text.autoHeight = true;
  c.text.columnWidth = 6.0;
  c.text.columnGutter = 1.0;
  c.text.columnFlowReversed = true;
  c.text.columnSizes = {3.0, 4.0};
  c.text.wordBreak = true;
  c.planeOrigin = KaGePoint3d(1.0, 2.0, 3.0);
  c.planeX = KaGeVector3d(0.0, 1.0, 0.0);
  c.planeY = KaGeVector3d(-1.0, 0.0, 0.0);
  c.normalReversed = true;
  // The two leaders are opposites: the first has its last point set and no dogleg, the second a
  // dogleg and no last point. Their lines run from (0, 0) to (5, 10) and from (0, 1) to (5, 11).
  // The explode test draws its single dogleg from the second leader.
  for (int i = 0; i < 2; ++i)
  {
    KaDbMLeader::Leader leader;
    leader.lastPointSet = i == 0;
    leader.doglegSet = i != 0;
    leader.connection = KaGePoint3d(9.0 + i, 20.0, 0.0);
    leader.direction = KaGeVector3d(i ? -1.0 : 1.0, 0.0, 0.0);
    leader.breaks = {{KaGePoint3d(1.0, 1.0, 0.0), KaGePoint3d(2.0, 2.0, 0.0)}};
    leader.index = i;
    leader.doglegLength = 0.75;
    KaDbMLeader::LeaderLine line;
    line.points = {KaGePoint3d(0.0, i, 0.0), KaGePoint3d(5.0, 10.0 + i, 0.0)};
    // Breaks on one segment only, since a DWG file does not hold those of further segments. A
    // second entry here would make the plain round trips fail; the test of what only some forms
    // hold adds one on purpose.
    line.breaks = {{1, {{KaGePoint3d(1.0, 2.0, 0.0), KaGePoint3d(2.0, 4.0, 0.0)}}}};
    line.index = i;
    leader.lines = {line};
    c.leaders.push_back(leader);
  }
  return c;
}

// With newer false, the fields gated by version are left as a new object has them. They then come
// back equal even from a version that does not hold them, and sameMLeader can compare all fields
// in every version. With newer true they are filled in, and the object suits only versions from
// 2013 on or tests that expect losses.
KaDbMLeaderPtr mleaderOffDefaults(bool newer)
{
  KaDbMLeaderPtr p = KaDbMLeader::createObject();
  KaDbMLeader::Context c = contextOffDefaults();
  if (newer)
  {
    c.topAttachment = 10;
    c.bottomAttachment = 10;
    c.leaders[0].attachmentDirection = 1;
    // A reference into the context's own vectors, so the settings land in c. It would dangle if
    // leaders or lines were added while it is in use.
    KaDbMLeader::LeaderLine& line = c.leaders[0].lines[0];
    line.type = 2;
    line.color.setRGB(1, 2, 3);
    line.weight = 50;
    line.arrowSize = 0.5;
    line.overrides = 3;
    c.text.color.setRGB(40, 50, 60);
  }
  // The context goes in as a whole and is checked as a whole. It is set before the entity's own
  // values, several of which have a counterpart inside it with another number: arrow size 0.75
  // against 1.25, dogleg length 1.5 against 0.75, scale 4.0 against 2.0.
  EXPECT_EQ(p->setContextData(c), eOk);
  p->setOverride(KaDbMLeader::kLeaderLineColor);
  p->setOverride(KaDbMLeader::kTextHeight);
  EXPECT_EQ(p->setLeaderLineType(KaDbMLeader::kSplineLeader), eOk);
  p->setLeaderLineColor(aci(1));
  EXPECT_EQ(p->setLeaderLineWeight(35), eOk);
  p->setEnableLanding(false);
  p->setEnableDogleg(false);
  EXPECT_EQ(p->setDoglegLength(1.5), eOk);
  EXPECT_EQ(p->setArrowSize(0.75), eOk);
  // The content type says block although the context holds text, and the two are accepted
  // together. Exploding such an object still gives an MTEXT, so what is drawn follows the context
  // and not this setting.
  EXPECT_EQ(p->setContentType(KaDbMLeader::kBlockContent), eOk);
  EXPECT_EQ(p->setTextAttachmentType(7, false), eOk);
  EXPECT_EQ(p->setTextAttachmentType(8, true), eOk);
  EXPECT_EQ(p->setTextAngleType(2), eOk);
  EXPECT_EQ(p->setTextAlignmentType(1), eOk);
  p->setTextColor(aci(2));
  p->setEnableFrameText(true);
  p->setBlockColor(aci(3));
  EXPECT_EQ(p->setBlockScale(KaGeScale3d(2.0, 3.0, 4.0)), eOk);
  EXPECT_EQ(p->setBlockRotation(0.25), eOk);
  EXPECT_EQ(p->setBlockConnectionType(1), eOk);
  p->setEnableAnnotationScale(true);
  p->setBlockAttributes({{KaDbObjectId(), KaString(L"A-1"), 2, 3.5}, {KaDbObjectId(), KaString(L"B"), 4, 0.0}});
  p->setTextDirectionNegative(true);
  p->setTextAlignIPE(1);
  EXPECT_EQ(p->setTextAttachmentJustification(2), eOk);
  EXPECT_EQ(p->setScale(4.0), eOk);
  if (newer)
  {
    EXPECT_EQ(p->setTextAttachmentDirection(1), eOk);
    EXPECT_EQ(p->setTextVerticalAttachmentType(10, true), eOk);
    EXPECT_EQ(p->setTextVerticalAttachmentType(10, false), eOk);
    p->setExtendLeaderToText(true);
  }
  return p;
}

// One answer for the whole entity, context included, used for old and new versions alike. It also
// serves to show that refused setters changed nothing. A property missing from this chain could be
// lost by a form without a test failing.
bool sameMLeader(const KaDbObject* a, const KaDbObject* b)
{
  KaDbMLeaderPtr x = KaDbMLeader::cast(a), y = KaDbMLeader::cast(b);
  return x->contextData() == y->contextData() && x->overrideFlags() == y->overrideFlags() &&
         x->leaderLineType() == y->leaderLineType() && x->leaderLineColor() == y->leaderLineColor() &&
         x->leaderLineWeight() == y->leaderLineWeight() && x->enableLanding() == y->enableLanding() &&
         x->enableDogleg() == y->enableDogleg() && x->doglegLength() == y->doglegLength() &&
         x->arrowSize() == y->arrowSize() && x->contentType() == y->contentType() &&
         x->textAttachmentType(false) == y->textAttachmentType(false) &&
         x->textAttachmentType(true) == y->textAttachmentType(true) && x->textAngleType() == y->textAngleType() &&
         x->textAlignmentType() == y->textAlignmentType() && x->textColor() == y->textColor() &&
         x->enableFrameText() == y->enableFrameText() && x->blockColor() == y->blockColor() &&
         x->blockScale().isEqualTo(y->blockScale()) && x->blockRotation() == y->blockRotation() &&
         x->blockConnectionType() == y->blockConnectionType() &&
         x->enableAnnotationScale() == y->enableAnnotationScale() && x->arrowHeads() == y->arrowHeads() &&
         x->blockAttributes() == y->blockAttributes() && x->textDirectionNegative() == y->textDirectionNegative() &&
         x->textAlignIPE() == y->textAlignIPE() &&
         x->textAttachmentJustification() == y->textAttachmentJustification() && x->scale() == y->scale() &&
         x->textAttachmentDirection() == y->textAttachmentDirection() &&
         x->textVerticalAttachmentType(true) == y->textVerticalAttachmentType(true) &&
         x->textVerticalAttachmentType(false) == y->textVerticalAttachmentType(false) &&
         x->extendLeaderToText() == y->extendLeaderToText();
}

// Looks through all groups regardless of place. Some codes occur in the context as well as in the
// entity's own part, so a hit does not tell which of them wrote the group.
bool hasGroup(const KaMemoryDxfFiler& dxf, int code)
{
  for (const auto& g : dxf.groups)
    if (g.code == code)
      return true;
  return false;
}
} // namespace

// What 2007 holds through every version's forms; 2010's line looks, vertical attachments and 2013's flag
// from 2013 on.
TEST_F(MLeaderClasses, MLeaderRoundTripInEveryVersionAndBothForms)
{
  // The first row runs without a version list and so has to use the object free of gated values.
  // The second has them all and is held to the two versions named, where nothing is left out.
  kaExpectRoundTrip({"MULTILEADER", [] { return KaDbObjectPtr(mleaderOffDefaults(false).get()); }, sameMLeader});
  kaExpectRoundTrip({"MULTILEADER 2013", [] { return KaDbObjectPtr(mleaderOffDefaults(true).get()); }, sameMLeader},
                    {KaDb::kDHL_2013, KaDb::kDHL_2018});
  // Block content in place of text.
  kaExpectRoundTrip({"MULTILEADER block",
                     [] {
                       KaDbMLeaderPtr p = mleaderOffDefaults(false);
                       KaDbMLeader::Context c = p->contextData();
                       // The text is put back to its initial values along with its flag. If only
                       // the flag were cleared, the leftover text would have to be written by
                       // every form for the comparison to hold, though it is not in use.
                       c.hasText = false;
                       c.text = {};
                       c.hasBlock = true;
                       c.block.location = KaGePoint3d(4.0, 5.0, 6.0);
                       c.block.scale = KaGeVector3d(2.0, 2.0, 2.0);
                       c.block.rotation = 0.5;
                       c.block.color = aci(4);
                       c.block.transform.entry[0][3] = 4.0;
                       EXPECT_EQ(p->setContextData(c), eOk);
                       return KaDbObjectPtr(p.get());
                     },
                     sameMLeader});
}

// The arrowheads' list (files of 2007 and before) and the breaks of a line's further segments: copies keep
// them, a DWG file that cannot leaves them out and says so; DXF holds both in every version.
TEST_F(MLeaderClasses, MLeaderWhatOnlySomeFormsHoldIsNamed)
{
  // Starts from the object every form holds and adds the two things that some do not. Null ids do
  // for the arrowheads, as only the number of entries is checked for DWG.
  KaDbMLeaderPtr p = mleaderOffDefaults(false);
  p->setArrowHeads({{true, KaDbObjectId()}, {false, KaDbObjectId()}});
  KaDbMLeader::Context c = p->contextData();
  // The line already has breaks on segment 1; these on segment 0 make two entries. A DWG file is
  // expected to bring one of them back, a copy both.
  c.leaders[0].lines[0].breaks.push_back({0, {{KaGePoint3d(0.5, 0.5, 0.0), KaGePoint3d(0.6, 0.6, 0.0)}}});
  ASSERT_EQ(p->setContextData(c), eOk);
  m_pDb->addKaDbObject(p);
  struct Case
  {
    KaDb::DwgVersion version;
    KaDb::FilerType type;
    bool arrowsKept, breaksKept;
  };
  const Case cases[] = {{KaDb::kDHL_2007, KaDb::kFileFiler, true, false},
                        {KaDb::kDHL_2010, KaDb::kFileFiler, false, false},
                        {KaDb::kDHL_2018, KaDb::kCopyFiler, true, true}};
  for (const Case& k : cases)
  {
    // The log is checked for messages that must not appear too. Without emptying it, the message
    // about breaks from the 2007 round would still be there in the copy filer's round, which
    // expects none.
    m_host.lines.clear();
    KaMemoryDwgFiler dwg;
    dwg.setVersion(k.version);
    dwg.setFilerType(k.type);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbMLeaderPtr pBack = KaDbMLeader::createObject();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk) << k.version;
    EXPECT_EQ(pBack->arrowHeads().size(), k.arrowsKept ? 2u : 0u) << k.version;
    EXPECT_EQ(pBack->contextData().leaders[0].lines[0].breaks.size(), k.breaksKept ? 2u : 1u) << k.version;
    // A message is required exactly when the value is lost, so both a silent loss and a false
    // report fail. In the 2007 file, for instance, the arrowheads stay and are not mentioned while
    // the breaks go and are.
    EXPECT_EQ(logged(L"arrowheads left out"), !k.arrowsKept) << k.version;
    EXPECT_EQ(logged(L"breaks of leader lines"), !k.breaksKept) << k.version;
  }
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  KaDbMLeaderPtr pDxf = KaDbMLeader::createObject();
  ASSERT_EQ(pDxf->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(sameMLeader(p.get(), pDxf.get()));
}

TEST_F(MLeaderClasses, MLeaderVersionGates)
{
  struct Case
  {
    KaDb::DwgVersion version;
    bool from2010, from2013;
  };
  // Needs the object with the gated values set: the messages are about values left out, and they
  // are looked for only where the version cannot take what this object has.
  KaDbMLeaderPtr p = mleaderOffDefaults(true);
  m_pDb->addKaDbObject(p);
  for (const Case& c : {Case{KaDb::kDHL_2007, false, false}, Case{KaDb::kDHL_2010, true, false},
                        Case{KaDb::kDHL_2013, true, true}})
  {
    m_host.lines.clear();
    KaMemoryDwgFiler dwg;
    dwg.setVersion(c.version);
    dwg.setFilerType(KaDb::kFileFiler);
    p->dwgOutFields(&dwg);
    // DWG and DXF output of one round go into the same log, so the texts looked for end in the
    // name of the form. The DXF message is checked further down, after the DXF output has been
    // made.
    EXPECT_EQ(logged(L"vertical text attachment left out, DWG"), !c.from2010) << c.version;
    EXPECT_EQ(logged(L"the leader lines' own looks left out, DWG"), !c.from2010) << c.version;
    EXPECT_EQ(logged(L"leader extended to text left out, DWG"), !c.from2013) << c.version;
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    p->dxfOutFields(&dxf);
    EXPECT_EQ(hasGroup(dxf, 270) && hasGroup(dxf, 271) && hasGroup(dxf, 272) && hasGroup(dxf, 273), c.from2010)
        << c.version;
    EXPECT_EQ(hasGroup(dxf, 93) && hasGroup(dxf, 171), true) << "block colour and leader lineweight";
    EXPECT_EQ(hasGroup(dxf, 295), true) << "word break in every version";
    // Reading the output back shows the same gates from the other side: the flag for extending the
    // leader arrives only from 2013, the line's own overrides from 2010, and otherwise both are as
    // in a new object.
    KaDbMLeaderPtr pBack = KaDbMLeader::createObject();
    ASSERT_EQ(pBack->dxfInFields(&dxf), eOk);
    EXPECT_EQ(pBack->extendLeaderToText(), c.from2013) << c.version;
    EXPECT_EQ(pBack->contextData().leaders[0].lines[0].overrides != 0, c.from2010) << c.version;
    EXPECT_EQ(logged(L"leader extended to text left out, DXF"), !c.from2013) << c.version;
  }
}

// A multileader as drawings of 2018 give it, written back group for group.
TEST_F(MLeaderClasses, MLeaderFragmentReadsAndWritesBackAsGiven)
{
  // One row for any kind of group: a number or the X of a point in x, further coordinates in y and
  // z, or a text. A null text marks the row as not being a string, so an empty string would still
  // have to be given as one.
  struct G
  {
    int code;
    double x, y = 0.0, z = 0.0;
    const wchar_t* text = nullptr;
  };
  // Codes repeat with other meanings in the nested parts, so only their place tells them apart.
  // Group 304 is the note's text in the context but opens a line within a leader, and 290 occurs
  // in the context, in the leader and in the entity's own part. Moving a row can therefore change
  // what it is read as.
  const std::vector<G> groups = {
      {270, 2},    {300, 0, 0, 0, L"CONTEXT_DATA{"}, {40, 1},  {10, 87.4, 56.9}, {41, 0.18}, {140, 0.18}, {145, 0.09},
      {174, 1},    {175, 1},  {176, 0},  {177, 0},  {290, 1},  {304, 0, 0, 0, L"LEADER"}, {11, 0, 0, 1}, {340, 0},
      {12, 87.5, 57.0},       {13, 1},  {42, 0},   {43, 0},   {44, 0},   {45, 1},    {170, 1},   {90, -1073741824},
      {171, 1},    {172, 5},  {91, -1073741824},  {141, 0},  {92, 0},   {291, 0},   {292, 0},   {173, 0},  {293, 0},
      {142, 0},    {143, 0},  {294, 0},  {295, 0},  {296, 0},  {110, 84.0, 54.8}, {111, 1},  {112, 0, 1},  {297, 0},
      {302, 0, 0, 0, L"LEADER{"},       {290, 1},  {291, 1},   {10, 87.1, 56.9},  {11, 1},   {90, 0},  {40, 0.36},
      {304, 0, 0, 0, L"LEADER_LINE{"},  {10, 84.0, 54.8},      {91, 0},   {305, 0, 0, 0, L"}"},  {271, 0},
      {303, 0, 0, 0, L"}"},  {272, 9},  {273, 9},  {301, 0, 0, 0, L"}"}, {340, 0},  {90, 279552}, {170, 1},
      {91, -1056964608},      {341, 0},  {171, -2}, {290, 1},  {291, 1},  {41, 0.36}, {42, 0.18}, {172, 2},  {343, 0},
      {173, 1},    {95, 1},   {174, 1},  {175, 0},  {92, -1056964608},      {292, 0},   {93, -1056964608},
      {10, 1, 1, 1},          {43, 0},   {176, 0},  {293, 0},  {294, 0},  {178, 0},   {179, 1},   {45, 1},   {271, 0},
      {272, 9},    {273, 9},  {295, 0}};
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbMLeader"));
  for (const G& g : groups)
  {
    // Texts are tested for first, then ids and points by their code ranges, as the rows for those
    // need more than one number or none. Only what is left is written by the type of its code.
    const int type = KaDxfCode::_getType(g.code);
    if (g.text)
      dxf.wrString(g.code, KaString(g.text));
    else if (g.code >= 340 && g.code <= 345)
      dxf.wrObjectId(g.code, KaDbObjectId());
    else if ((g.code >= 10 && g.code <= 16) || (g.code >= 110 && g.code <= 112))
      dxf.wrPoint3d(g.code, KaGePoint3d(g.x, g.y, g.z), -1);
    else if (type == KaDxfCode::kReal)
      dxf.wrDouble(g.code, g.x, -1);
    else if (type == KaDxfCode::kBool)
      dxf.wrBool(g.code, g.x != 0);
    else if (type == KaDxfCode::kInt32)
      dxf.wrInt32(g.code, static_cast<KaInt32>(g.x));
    else
      dxf.wrInt16(g.code, static_cast<KaInt16>(g.x));
  }
  KaDbMLeaderPtr p = KaDbMLeader::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  // The note's text is "LEADER", close to the "LEADER{" that opens a leader. Getting it back as
  // text, along with exactly one leader, shows that the reader does not confuse the two.
  EXPECT_EQ(p->mtextContents(), KaString(L"LEADER"));
  ASSERT_EQ(p->numLeaders(), 1);
  EXPECT_EQ(p->numLeaderLines(), 1);
  EXPECT_TRUE(kaNear(p->contextData().leaders[0].lines[0].points[0], KaGePoint3d(84.0, 54.8, 0.0)));
  EXPECT_TRUE(p->leaderLineColor().isByBlock());
  EXPECT_EQ(p->textAttachmentJustification(), 1);
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  // From our marker on (the entity's common groups come first).
  std::size_t start = out.groups.size();
  // Searches from the end for the last subclass marker, code 100, because the common part in front
  // may have markers of its own. Afterwards start is the index just past that marker, and 0 would
  // mean that none was found.
  while (start > 0 && out.groups[start - 1].code != 100)
    --start;
  ASSERT_GT(start, 0u);
  // The output from the marker on has size - start groups plus the marker itself, which must equal
  // the input that begins with its marker. The loop skips the marker: input group 1 is held
  // against output group start, group 2 against start + 1.
  ASSERT_EQ(out.groups.size() - start + 1, dxf.groups.size());
  for (std::size_t i = 1; i < dxf.groups.size(); ++i)
    EXPECT_EQ(out.groups[start + i - 1].code, dxf.groups[i].code) << i;
}

TEST_F(MLeaderClasses, MLeaderRefusesWhatCannotBe)
{
  KaDbMLeaderPtr p = KaDbMLeader::createObject();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each function spoils one value of a context that is otherwise accepted, so the refusal can
  // only be due to that value. Points and leaders are checked in depth: the NaN sits in the second
  // point of the second leader's line.
  const std::vector<std::pair<const char*, std::function<void(KaDbMLeader::Context&)>>> contexts = {
      {"zero scale", [](KaDbMLeader::Context& c) { c.scale = 0.0; }},
      {"negative text height", [](KaDbMLeader::Context& c) { c.textHeight = -1.0; }},
      {"nan base", [&](KaDbMLeader::Context& c) { c.contentBase.x = nan; }},
      {"parallel plane axes", [](KaDbMLeader::Context& c) { c.planeY = c.planeX; }},
      {"line without points", [](KaDbMLeader::Context& c) { c.leaders[0].lines[0].points.clear(); }},
      {"nan line point", [&](KaDbMLeader::Context& c) { c.leaders[1].lines[0].points[1].y = nan; }},
  };
  for (const auto& [name, spoil] : contexts)
  {
    KaDbMLeader::Context c = contextOffDefaults();
    spoil(c);
    EXPECT_EQ(p->setContextData(c), eInvalidInput) << name;
  }
  EXPECT_EQ(p->setScale(0.0), eInvalidInput);
  EXPECT_EQ(p->setLeaderLineWeight(300), eInvalidInput);
  EXPECT_EQ(p->setBlockScale(KaGeScale3d(1.0, 0.0, 1.0)), eInvalidInput);
  EXPECT_EQ(p->setTextVerticalAttachmentType(3, true), eInvalidInput);
  EXPECT_EQ(p->setContentType(static_cast<KaDbMLeader::ContentType>(7)), eInvalidInput);
  // The object was new at the start and has been through every refused call, contexts included.
  // Being equal to a new one shows that a refused context leaves nothing behind, not even the
  // parts of it that were valid.
  EXPECT_TRUE(sameMLeader(p.get(), KaDbMLeader::createObject().get())) << "refused setters change nothing";
}

// Values a file gives that cannot be: one finding each, repaired, none the second time.
TEST_F(MLeaderClasses, MLeaderAuditRepairsWhatAFileGives)
{
  struct Case
  {
    const char* name;
    std::function<void(KaMemoryDxfFiler&)> write;
  };
  // Wraps a writer so that its groups stand between the opening and closing texts of the context.
  // The inner function is captured by value, since the wrapped one is called long after this call
  // has returned.
  const auto context = [](std::function<void(KaMemoryDxfFiler&)> inside) {
    return [=](KaMemoryDxfFiler& dxf) {
      dxf.wrString(300, KaString(L"CONTEXT_DATA{"));
      inside(dxf);
      dxf.wrString(301, KaString(L"}"));
    };
  };
  // A real style for the cases to refer to. A multileader without a usable style gets a finding of
  // its own, as the orphan below shows, and that would spoil the count of one for each case.
  const KaDbObjectId style = m_pDb->addKaDbObject(KaDbMLeaderStyle::createObject());
  // Writes the style's id in front of the case's groups and outside the context, because within
  // the context group 340 belongs to something else, as the fragment above shows.
  const auto styled = [&](std::function<void(KaMemoryDxfFiler&)> rest) {
    return [=](KaMemoryDxfFiler& dxf) {
      dxf.wrObjectId(340, style);
      rest(dxf);
    };
  };
  const Case cases[] = {
      {"content type", styled([](KaMemoryDxfFiler& d) { d.wrInt16(172, 9); })},
      {"leader lineweight", styled([](KaMemoryDxfFiler& d) { d.wrInt32(171, 400); })},
      {"scale", styled([](KaMemoryDxfFiler& d) { d.wrDouble(45, -2.0, -1); })},
      {"block scale", styled([](KaMemoryDxfFiler& d) { d.wrVector3d(10, KaGeVector3d(1.0, 0.0, 1.0), -1); })},
      {"top attachment", styled([](KaMemoryDxfFiler& d) { d.wrInt16(273, 2); })},
      {"context scale", styled(context([](KaMemoryDxfFiler& d) { d.wrDouble(40, 0.0, -1); }))},
      {"leader line without points", styled(context([](KaMemoryDxfFiler& d) {
         d.wrString(302, KaString(L"LEADER{"));
         d.wrString(304, KaString(L"LEADER_LINE{"));
         d.wrString(305, KaString(L"}"));
         d.wrString(303, KaString(L"}"));
       }))},
  };
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbMLeader"));
    c.write(dxf);
    KaDbMLeaderPtr p = KaDbMLeader::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk) << c.name;
    m_pDb->addKaDbObject(p);
    kaExpectAuditFixesOne(p.get(), c.name);
  }
  // A style gone: the drawing's current one (or its "Standard") is given.
  kadbCreateStandardTables(m_pDb.get());
  // Preparation only: this audit's findings are not looked at. It runs with repairs on before the
  // style dictionary is asked for, and the qualified call picks KaDbObject's own audit on the
  // database.
  KaDbAuditInfo standards;
  standards.setFixErrors(true);
  m_pDb->KaDbObject::audit(&standards);
  KaDbDictionaryPtr pStyles =
      KaDbDictionary::cast(m_pDb->getMLeaderStyleDictionaryId(true).openObject(KaDb::kForWrite).get());
  ASSERT_FALSE(pStyles.isNull());
  // The replacement must exist before the orphan is audited, so "Standard" is added if the
  // dictionary does not have it yet.
  KaDbObjectId standard = pStyles->getAt(L"Standard");
  if (standard.isNull())
    standard = pStyles->setAt(L"Standard", KaDbMLeaderStyle::createObject().get());
  // Lets go of the dictionary, which was opened for write, before the audit has to look into it.
  // The style is erased only now because the cases above relied on it.
  pStyles.release();
  KaDbObjectPtr(style.openObject(KaDb::kForWrite))->erase();
  KaDbMLeaderPtr pOrphan = KaDbMLeader::createObject();
  // The id of an erased style is accepted here without complaint; the audit is what notices. One
  // finding is expected, and the id it puts in place must open as a multileader style.
  pOrphan->setMLeaderStyle(style);
  m_pDb->addKaDbObject(pOrphan);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pOrphan->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_FALSE(KaDbMLeaderStyle::cast(pOrphan->mleaderStyle().openObject(KaDb::kForRead).get()).isNull());

  // Context data never closed: read as far as it goes, named.
  KaMemoryDxfFiler open;
  // The groups stop after the scale, with no 301 to close the context. Reading still succeeds and
  // keeps the 3.0 it had, and the log says what was missing.
  open.setVersion(KaDb::kDHL_2018);
  open.wrSubclassMarker(KaString(L"AcDbMLeader"));
  open.wrString(300, KaString(L"CONTEXT_DATA{"));
  open.wrDouble(40, 3.0, -1);
  KaDbMLeaderPtr pOpen = KaDbMLeader::createObject();
  m_pDb->addKaDbObject(pOpen);
  EXPECT_EQ(pOpen->dxfInFields(&open), eOk);
  EXPECT_EQ(pOpen->contextData().scale, 3.0);
  EXPECT_TRUE(logged(L"context data ends without its closing group"));
  // A DWG count beyond what a stream can hold is a damaged object.
  KaMemoryDwgFiler dwg;
  // The entity's common part is written first by the base class, so that the reader gets past it
  // and meets the made-up multileader data. There -5 stands where a count is read; the read has to
  // end with an error code and not try to size an array by it.
  dwg.setVersion(KaDb::kDHL_2018);
  KaDbMLeader::createObject()->KaDbEntity::dwgOutFields(&dwg);
  dwg.wrInt16(2);
  dwg.wrInt32(-5);
  dwg.rewind();
  EXPECT_EQ(KaDbMLeader::createObject()->dwgInFields(&dwg), eDwgObjectImproperlyRead);
}

TEST_F(MLeaderClasses, MLeaderTransformAndExtents)
{
  KaDbMLeaderPtr p = mleaderOffDefaults(false);
  KaGeExtents3d before;
  ASSERT_EQ(p->getGeomExtents(before), eOk);
  // The lowest corner is the start of the first leader's line. The highest comes from the text,
  // which starts at (11, 21) with width 12 along Y and height 5 across it: 11 + 5 = 16 and 21 + 12
  // = 33. The leaders reach no further than X = 10 and Y = 20.
  EXPECT_TRUE(kaNear(before.minPoint(), KaGePoint3d(0.0, 0.0, 0.0)));
  // The text's frame runs up the Y axis (its direction) and to the left of it by its height.
  EXPECT_TRUE(kaNear(before.maxPoint(), KaGePoint3d(16.0, 33.0, 0.0)));

  // The product scales first and moves afterwards. The content base (10, 20, 0) becomes (20, 40,
  // 0) and then (21, 42, 3); the end of the second line, (5, 11, 0), becomes (11, 24, 3).
  const KaGeMatrix3d move = KaGeMatrix3d::translation(KaGeVector3d(1.0, 2.0, 3.0)) * KaGeMatrix3d::scaling(2.0);
  ASSERT_EQ(p->transformBy(move), eOk);
  const KaDbMLeader::Context& c = p->contextData();
  EXPECT_TRUE(kaNear(c.contentBase, KaGePoint3d(21.0, 42.0, 3.0)));
  EXPECT_TRUE(kaNear(c.leaders[1].lines[0].points[1], KaGePoint3d(11.0, 24.0, 3.0)));
  // Lengths follow the factor 2 without the move: the text height goes from 2.5 to 5, the
  // context's scale from 2 to 4 and the entity's own from 4 to 8. Both scales are kept, and both
  // must be changed.
  EXPECT_EQ(c.textHeight, 5.0);
  EXPECT_EQ(c.scale, 4.0);
  EXPECT_EQ(p->scale(), 8.0);
  // A direction has to stay of unit length. Multiplied by the matrix and left so, it would be (0,
  // 2, 0).
  EXPECT_TRUE(kaNear(c.text.direction, KaGeVector3d(0.0, 1.0, 0.0)));
  KaGeExtents3d after;
  ASSERT_EQ(p->getGeomExtents(after), eOk);
  // Moving the old corner gives the new one only because the matrix neither turns nor mirrors;
  // otherwise another corner could become the highest.
  EXPECT_TRUE(kaNear(after.maxPoint(), move * before.maxPoint()));

  // Halves Y alone, so no single factor could be applied to text height, arrow size or scale. The
  // transform is refused, by a result code compared through its number. A multileader without
  // content, next, has no extents to give.
  KaGeMatrix3d squash;
  squash.entry[1][1] = 0.5;
  EXPECT_EQ(p->transformBy(squash), static_cast<KaResult>(137)) << "cannot transform by non-uniform scaling";
  KaGeExtents3d none;
  EXPECT_EQ(KaDbMLeader::createObject()->getGeomExtents(none), eInvalidExtents);

  // Block content: the block's box placed by its location and scale.
  kadbCreateStandardTables(m_pDb.get());
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  ASSERT_FALSE(pTable.isNull());
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"TAG"));
  const KaDbObjectId blockId = pTable->add(pBlock.get());
  KaDbLinePtr pLine = KaDbLine::createObject();
  pLine->setStartPoint(KaGePoint3d(0.0, 0.0, 0.0));
  pLine->setEndPoint(KaGePoint3d(2.0, 1.0, 0.0));
  pBlock->appendKaDbEntity(pLine.get());
  // The line, the block and the table are all let go before the extents are asked for, as working
  // those out means opening the block while these pointers would still hold it for write.
  pLine.release();
  pBlock.release();
  pTable.release();
  KaDbMLeaderPtr pWithBlock = KaDbMLeader::createObject();
  // A default context with only the block filled in, so the box comes from the block alone. Its
  // line from (0, 0) to (2, 1) is doubled to (4, 2) and placed at (10, 10), which gives the
  // corners (10, 10) and (14, 12).
  KaDbMLeader::Context c2;
  c2.hasBlock = true;
  c2.block.block = blockId;
  c2.block.location = KaGePoint3d(10.0, 10.0, 0.0);
  c2.block.scale = KaGeVector3d(2.0, 2.0, 2.0);
  ASSERT_EQ(pWithBlock->setContextData(c2), eOk);
  KaGeExtents3d box;
  ASSERT_EQ(pWithBlock->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), KaGePoint3d(10.0, 10.0, 0.0)));
  EXPECT_TRUE(kaNear(box.maxPoint(), KaGePoint3d(14.0, 12.0, 0.0)));
}

// An annotative scale's copy of the context data: the multileader's form after the scale's, in every version.
TEST_F(MLeaderClasses, MLeaderContextDataOfAScale)
{
  // Compares the context alone; the part about the scale that precedes it in the object is not
  // looked at.
  const auto same = [](const KaDbObject* x, const KaDbObject* y) {
    return KaDbMLeaderObjectContextData::cast(x)->contextData() ==
           KaDbMLeaderObjectContextData::cast(y)->contextData();
  };
  kaExpectRoundTrip({"ACDB_MLEADEROBJECTCONTEXTDATA_CLASS",
                     [] {
                       KaDbMLeaderObjectContextDataPtr p = KaDbMLeaderObjectContextData::createObject();
                       EXPECT_EQ(p->setContextData(contextOffDefaults()), eOk);
                       return KaDbObjectPtr(p.get());
                     },
                     same},
                    {KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018});

  KaDbMLeaderPtr pLeader = mleaderOffDefaults(false);
  KaDbMLeaderObjectContextDataPtr pData = KaDbMLeaderObjectContextData::createObject();
  // Takes over the multileader's context as it is, without the entity's own settings. Setting a
  // context directly follows the same rules as on the multileader, so a scale of -1 is refused.
  pData->copyFrom(pLeader.get());
  EXPECT_TRUE(pData->contextData() == pLeader->contextData());
  KaDbMLeader::Context bad = contextOffDefaults();
  bad.scale = -1.0;
  EXPECT_EQ(pData->setContextData(bad), eInvalidInput);

  // Data a file gives that cannot be drawn: one finding, made sound.
  KaMemoryDxfFiler spoilt;
  // The helper writes the part that comes before the context. The lone scale of 0.0 after it is a
  // value the setter would refuse, but reading lets it in, and it is still 0.0 until the audit
  // makes it 1.0.
  kaWriteScaleContextPart(spoilt);
  spoilt.wrDouble(40, 0.0, -1);
  KaDbMLeaderObjectContextDataPtr pRead = KaDbMLeaderObjectContextData::createObject();
  ASSERT_EQ(pRead->dxfInFields(&spoilt), eOk);
  EXPECT_EQ(pRead->contextData().scale, 0.0);
  m_pDb->addKaDbObject(pRead);
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pRead->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 1);
  EXPECT_EQ(pRead->contextData().scale, 1.0);
}

// Explode gives lines, closed arrows and the text; saved to R12 they make the block of an INSERT, named.
TEST_F(MLeaderClasses, MLeaderExplodesAndTakesAnInsertsFormForR12)
{
  KaDbMLeaderPtr p = mleaderOffDefaults(false);
  // The builder turns doglegs off. Without turning them on again, the second leader's dogleg would
  // be missing and the count of lines below would be 4, not 5.
  p->setEnableDogleg(true);
  KaDbEntityPtrArray pieces;
  ASSERT_EQ(p->explode(pieces), eOk);
  // Counts pieces by DXF name. Asking for a name that never occurred gives 0, so a missing kind
  // fails its check and does not break the test.
  std::map<KaString, int> kinds;
  for (int i = 0; i < static_cast<int>(pieces.length()); ++i)
    ++kinds[pieces[i]->isA()->dxfName()];
  // Two leaders of one line of two points each: the line and its run to the connection; the second's dogleg.
  EXPECT_EQ(kinds[KaString(L"LINE")], 5);
  // One arrow for each of the two leader lines, and the note in one piece as MTEXT although it has
  // two paragraphs. The form for R12 below splits it.
  EXPECT_EQ(kinds[KaString(L"SOLID")], 2);
  EXPECT_EQ(kinds[KaString(L"MTEXT")], 1);

  kadbCreateStandardTables(m_pDb.get());
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  ASSERT_FALSE(pTable.isNull());
  // Puts the multileader into a model space in the table, since saving it to R12 calls for a
  // database in which the anonymous block can be made.
  KaDbBlockTableRecordPtr pSpace = KaDbBlockTableRecord::createObject();
  pSpace->setName(KaString(L"*Model_Space"));
  pTable->add(pSpace.get());
  pSpace->appendKaDbEntity(p.get());
  KaDbObjectId replacementId;
  bool exchange = true;
  KaDbBlockReferencePtr pInsert =
      KaDbBlockReference::cast(p->decomposeForSave(KaDb::kDHL_R12, replacementId, exchange).get());
  ASSERT_FALSE(pInsert.isNull());
  KaDbBlockTableRecordPtr pBlock =
      KaDbBlockTableRecord::cast(pInsert->blockTableRecord().openObject(KaDb::kForRead).get());
  ASSERT_FALSE(pBlock.isNull());
  EXPECT_TRUE(pBlock->isAnonymous());
  // Counts the block's entities and, among them, the texts: each comparison adds 1 when the cast
  // succeeds and 0 when it does not. The iterator and count advance together in the loop's last
  // part.
  int texts = 0, count = 0;
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step(), ++count)
    texts += !KaDbText::cast(it->objectId().openObject(KaDb::kForRead).get()).isNull();
  // The note "NOTE\PSECOND LINE" has a paragraph break, and R12 gets a TEXT for each side of it in
  // place of the one MTEXT.
  EXPECT_EQ(texts, 2) << "a TEXT a paragraph";
  // The 5 lines, 2 solids and 2 texts, the same numbers the log message below has to give. A
  // change to the shared context's leaders or text changes both.
  EXPECT_EQ(count, 9);
  EXPECT_TRUE(logged(L"written as an INSERT of the anonymous block"));
  EXPECT_TRUE(logged(L"5 LINEs, 2 SOLIDs (its arrows drawn closed), 2 TEXTs and 0 INSERTs"));
  // Newer versions keep the entity (a proxy or its own form, as the file module decides).
  EXPECT_TRUE(p->decomposeForSave(KaDb::kDHL_2000, replacementId, exchange).isNull());
}
