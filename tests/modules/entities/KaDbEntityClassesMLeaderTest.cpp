#include "KaDbAuditInfo.h"
#include "KaDbDictionary.h"
#include "KaDbFieldIdSet.h"
#include "KaDbMLeaderStyle.h"
#include "KaDbTableStyle.h"
#include "KaDxfCode.h"
#include "KaEntityClassFixture.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <functional>
#include <limits>
#include <vector>

// MLEADERSTYLE, TABLESTYLE and FIELDLIST: every field through every version's DXF and DWG form (both filer kinds), the version
// gates, a drawing's fragment written back group for group, audit findings and repairs, setters.
namespace
{
class MLeaderClasses : public KaEntityClassTest
{
};

const KaDb::DwgVersion kVersions[] = {KaDb::kDHL_R13,  KaDb::kDHL_R14,  KaDb::kDHL_2000, KaDb::kDHL_2004,
                                      KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018};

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
  const bool held2010 = version >= KaDb::kDHL_2010, held2013 = version >= KaDb::kDHL_2013;
  EXPECT_EQ(x->textAttachmentDirection() == y->textAttachmentDirection(), held2010);
  EXPECT_EQ(x->textVerticalAttachmentType(true) == y->textVerticalAttachmentType(true), held2010);
  EXPECT_EQ(x->textVerticalAttachmentType(false) == y->textVerticalAttachmentType(false), held2010);
  EXPECT_EQ(x->extendLeaderToText() == y->extendLeaderToText(), held2013);
}
} // namespace

TEST_F(MLeaderClasses, StyleRoundTripInEveryVersionAndBothForms)
{
  KaDbMLeaderStylePtr pSource = styleOffDefaults();
  for (KaDb::DwgVersion version : kVersions)
  {
    for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
    {
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(type);
      pSource->dwgOutFields(&dwg);
      KaDbMLeaderStylePtr pDwg = KaDbMLeaderStyle::createObject();
      dwg.rewind();
      EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << version;
      EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << version << ": DWG left unread";
      expectSame(pSource.get(), pDwg.get(), version, "DWG", type != KaDb::kFileFiler || version > KaDb::kDHL_2000);
    }
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    pSource->dxfOutFields(&dxf);
    KaDbMLeaderStylePtr pDxf = KaDbMLeaderStyle::createObject();
    EXPECT_EQ(pDxf->dxfInFields(&dxf), eOk) << version;
    EXPECT_TRUE(dxf.atEOF()) << version;
    expectSame(pSource.get(), pDxf.get(), version, "DXF");
  }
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
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(p->leaderLineColor().isByBlock());
  EXPECT_EQ(p->description(), KaString(L"Standard"));
  EXPECT_EQ(p->textHeight(), 4.0);
  EXPECT_EQ(p->breakSize(), 3.75);
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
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
  const Case cases[] = {{KaDb::kDHL_2007, false, false, false},
                        {KaDb::kDHL_2010, true, true, false},
                        {KaDb::kDHL_2013, true, true, true}};
  KaDbMLeaderStylePtr p = styleOffDefaults();
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    p->dxfOutFields(&dxf);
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
  KaDbMLeaderStylePtr p = KaDbMLeaderStyle::createObject();
  const double nan = std::numeric_limits<double>::quiet_NaN();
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
  const Case cases[] = {{"content type", 170, 9},     {"leader type", 173, -1}, {"maximum points", 90, 1},
                        {"lineweight", 92, 500},      {"text height", 45, -4},  {"scale", 142, -1},
                        {"top attachment", 273, 3}};
  for (const Case& c : cases)
  {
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
    KaDbAuditInfo audit;
    audit.setFixErrors(true);
    p->audit(&audit);
    EXPECT_EQ(audit.numErrors(), 1) << c.name;
    KaDbAuditInfo again;
    again.setFixErrors(true);
    p->audit(&again);
    EXPECT_EQ(again.numErrors(), 0) << c.name;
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
  for (const Case& c : {Case{0, 0.18, 0.18, 0.09}, Case{1, 4.0, 4.0, 2.0}})
  {
    KaDbMLeaderStylePtr p = KaDbMLeaderStyle::createObject();
    p->initMLeaderStyle(c.measurement);
    EXPECT_EQ(p->textHeight(), c.textHeight);
    EXPECT_EQ(p->arrowSize(), c.arrowSize);
    EXPECT_EQ(p->landingGap(), c.landingGap);
    EXPECT_EQ(p->contentType(), KaDbMLeaderStyle::kMTextContent);
    EXPECT_TRUE(p->textColor().isByBlock());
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
  std::vector<KaDbObjectId> ids;
  for (int i = 0; i < 3; ++i)
    ids.push_back(m_pDb->addKaDbObject(KaDbDictionary::createObject()));
  KaDbFieldIdSetPtr pSource = KaDbFieldIdSet::createObject();
  for (const KaDbObjectId& id : ids)
    pSource->addField(id);
  pSource->addField(ids[1]);
  EXPECT_EQ(pSource->numFields(), 3);
  for (KaDb::DwgVersion version : kVersions)
  {
    for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
    {
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(type);
      pSource->dwgOutFields(&dwg);
      KaDbFieldIdSetPtr pDwg = KaDbFieldIdSet::createObject();
      dwg.rewind();
      EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << version;
      EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << version;
      EXPECT_EQ(pDwg->fieldIds(), ids) << version;
    }
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    pSource->dxfOutFields(&dxf);
    KaDbFieldIdSetPtr pDxf = KaDbFieldIdSet::createObject();
    EXPECT_EQ(pDxf->dxfInFields(&dxf), eOk) << version;
    EXPECT_TRUE(dxf.atEOF()) << version;
    EXPECT_EQ(pDxf->fieldIds(), ids) << version;
  }
  EXPECT_EQ(pSource->removeField(ids[0]), eOk);
  EXPECT_EQ(pSource->removeField(ids[0]), eKeyNotFound);
  EXPECT_THROW(pSource->addField(KaDbObjectId()), KaError);

  // An erased field and one listed twice by a file are taken out by the audit.
  KaMemoryDxfFiler dxf;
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
  KaDbObjectPtr(ids[2].openObject(KaDb::kForWrite))->erase();
  KaDbAuditInfo audit;
  audit.setFixErrors(true);
  pRead->audit(&audit);
  EXPECT_EQ(audit.numErrors(), 2);
  EXPECT_EQ(pRead->fieldIds(), std::vector<KaDbObjectId>{ids[1]});
}

namespace
{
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
    EXPECT_EQ(d1 == d2 && u1 == u2 && x->format(row) == y->format(row), version >= KaDb::kDHL_2007);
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
      const bool cellStyles = type == KaDb::kFileFiler && version >= KaDb::kDHL_2010;
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(type);
      pSource->dwgOutFields(&dwg);
      KaDbTableStylePtr pDwg = KaDbTableStyle::createObject();
      dwg.rewind();
      EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << version;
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
    KaDbAuditInfo audit;
    audit.setFixErrors(true);
    pRead->audit(&audit);
    EXPECT_EQ(audit.numErrors(), 1) << c.name;
    KaDbAuditInfo again;
    again.setFixErrors(true);
    pRead->audit(&again);
    EXPECT_EQ(again.numErrors(), 0) << c.name;
  }

  for (int measurement : {0, 1})
  {
    KaDbTableStylePtr pStandard = KaDbTableStyle::createObject();
    pStandard->initTableStyle(measurement);
    EXPECT_EQ(pStandard->textHeight(KaDbTableStyle::kTitleRow), measurement ? 6.0 : 0.25);
    EXPECT_EQ(pStandard->horzCellMargin(), measurement ? 1.5 : 0.06);
    EXPECT_EQ(pStandard->description(), KaString(L"Standard"));
  }
}
