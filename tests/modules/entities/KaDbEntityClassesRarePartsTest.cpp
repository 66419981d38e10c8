#include "KaDbBlockReference.h"
#include "KaDbBlockReferenceImpl.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbText.h"
#include "KaDbTextImpl.h"
#include "KaDbTextStyleTable.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaEntityClassFixture.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <bit>
#include <functional>
#include <vector>

// The parts of texts and inserts that few of them set live apart from the record: made by a value off
// the default, dropped when every part is back at its default, filed as before, and a style or block
// name that finds nothing in the drawing is kept to the output.
namespace
{
class RareParts : public KaEntityClassTest
{
protected:
  void SetUp() override
  {
    KaEntityClassTest::SetUp();
    m_space = kaTestModelSpace(m_pDb.get());
  }
  KaDbObjectId m_space;
};

KaDbTextImpl* impl(const KaDbTextPtr& p)
{
  return KaDbTextImpl::getImpl(p.get());
}

KaDbBlockReferenceImpl* impl(const KaDbBlockReferencePtr& p)
{
  return KaDbBlockReferenceImpl::getImpl(p.get());
}

// The text of the first group of the code, empty when there is none.
KaString groupText(const KaMemoryDxfFiler& dxf, int code)
{
  for (const auto& g : dxf.groups)
    if (g.code == code)
      return g.text;
  return KaString();
}

struct TextPart
{
  const char* name;
  std::function<void(KaDbText*)> set;
  std::function<void(KaDbText*)> reset;
  std::function<bool(const KaDbText*, const KaDbText*)> same;
};

const std::vector<TextPart>& textParts()
{
  static const std::vector<TextPart> parts = {
      {"width factor", [](KaDbText* p) { ASSERT_EQ(p->setWidthFactor(0.75), eOk); },
       [](KaDbText* p) { ASSERT_EQ(p->setWidthFactor(1.0), eOk); },
       [](const KaDbText* a, const KaDbText* b) { return a->widthFactor() == b->widthFactor(); }},
      {"oblique", [](KaDbText* p) { ASSERT_EQ(p->setOblique(0.25), eOk); },
       [](KaDbText* p) { ASSERT_EQ(p->setOblique(0.0), eOk); },
       [](const KaDbText* a, const KaDbText* b) { return kaNear(a->oblique(), b->oblique()); }},
      // Only justified text files its alignment point.
      {"alignment point",
       [](KaDbText* p) {
         p->setHorizontalMode(KaDb::kTextRight);
         p->setAlignmentPoint({7, 8, 0});
       },
       [](KaDbText* p) {
         p->setHorizontalMode(KaDb::kTextLeft);
         p->setAlignmentPoint({0, 0, 0});
       },
       [](const KaDbText* a, const KaDbText* b) {
         return kaNear(a->alignmentPoint(), b->alignmentPoint()) && a->horizontalMode() == b->horizontalMode();
       }},
      {"style name", [](KaDbText* p) { KaDbTextImpl::getImpl(p)->setStyleName(KaString(L"Mine")); },
       [](KaDbText* p) { KaDbTextImpl::getImpl(p)->setStyleName(KaString()); }, nullptr},
  };
  return parts;
}

TEST_F(RareParts, TextPartIsMadeWhenSetAndDroppedAtItsDefault)
{
  for (const TextPart& part : textParts())
  {
    KaDbTextPtr p = KaDbText::createObject();
    p->setTextString(L"x");
    EXPECT_FALSE(impl(p)->hasRareParts()) << part.name;
    part.set(p.get());
    EXPECT_TRUE(impl(p)->hasRareParts()) << part.name;
    part.reset(p.get());
    EXPECT_FALSE(impl(p)->hasRareParts()) << part.name;
  }
  // Two parts set: one back at its default keeps the other.
  KaDbTextPtr p = KaDbText::createObject();
  ASSERT_EQ(p->setWidthFactor(2.0), eOk);
  ASSERT_EQ(p->setOblique(0.1), eOk);
  ASSERT_EQ(p->setWidthFactor(1.0), eOk);
  EXPECT_TRUE(impl(p)->hasRareParts());
  EXPECT_NEAR(p->oblique(), 0.1, 1e-15);
}

TEST_F(RareParts, TextPartAloneRoundTripsInEveryForm)
{
  for (const TextPart& part : textParts())
  {
    if (!part.same)
      continue;
    kaExpectRoundTrip({part.name,
                       [&] {
                         KaDbTextPtr p = KaDbText::createObject();
                         p->setTextString(L"x");
                         part.set(p.get());
                         return KaDbObjectPtr(p);
                       },
                       [&](const KaDbObject* a, const KaDbObject* b) {
                         return part.same(static_cast<const KaDbText*>(a), static_cast<const KaDbText*>(b));
                       }});
  }
}

// A negative zero is not the default: it stays, bit for bit, through the DWG forms that file it raw.
TEST_F(RareParts, TextNegativeZeroObliqueIsKept)
{
  KaDbTextPtr p = KaDbText::createObject();
  impl(p)->setOblique(-0.0);
  EXPECT_TRUE(impl(p)->hasRareParts());
  for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(KaDb::kDHL_R14);
    dwg.setFilerType(type);
    p->dwgOutFields(&dwg);
    KaDbTextPtr q = KaDbText::createObject();
    dwg.rewind();
    ASSERT_EQ(q->dwgInFields(&dwg), eOk);
    EXPECT_EQ(std::bit_cast<KaUInt64>(q->oblique()), std::bit_cast<KaUInt64>(-0.0)) << type;
  }
}

// A style name with no style behind it is written as read; a style found drops the name.
TEST_F(RareParts, TextStyleNameKeptOnlyWhileUnresolved)
{
  KaMemoryDxfFiler in;
  in.setVersion(KaDb::kDHL_2018);
  in.wrSubclassMarker(KaString(L"AcDbText"));
  in.wrPoint3d(10, KaGePoint3d(1, 2, 0), -1);
  in.wrDouble(40, 2.5, -1);
  in.wrString(1, KaString(L"x"));
  in.wrString(7, KaString(L"Nowhere"));
  in.wrSubclassMarker(KaString(L"AcDbText"));
  KaDbTextPtr p = KaDbText::createObject();
  ASSERT_EQ(p->dxfInFields(&in), eOk);
  EXPECT_TRUE(p->textStyle().isNull());
  EXPECT_TRUE(impl(p)->hasRareParts());
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  EXPECT_EQ(groupText(out, 7), KaString(L"Nowhere"));
  // An undo copy files the id alone: read back into the text, the name stays.
  KaMemoryDwgFiler copy;
  copy.setVersion(KaDb::kDHL_2018);
  copy.setFilerType(KaDb::kCopyFiler);
  p->dwgOutFields(&copy);
  copy.rewind();
  ASSERT_EQ(p->dwgInFields(&copy), eOk);
  EXPECT_EQ(impl(p)->styleName(), KaString(L"Nowhere"));

  KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::createObject();
  pStyle->setName(KaString(L"Nowhere"));
  const KaDbObjectId style =
      KaDbTextStyleTable::cast(m_pDb->getTextStyleTableId().safeOpenObject(KaDb::kForWrite).get())->add(pStyle.get());
  pStyle.release();
  ASSERT_FALSE(style.isNull());
  p->setTextStyle(style);
  EXPECT_FALSE(impl(p)->hasRareParts());
  EXPECT_EQ(p->textStyle(), style);
}

TEST_F(RareParts, InsertScaleIsMadeWhenSetAndRoundTrips)
{
  KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
  EXPECT_FALSE(impl(p)->hasRareParts());
  p->setScaleFactors(KaGeScale3d(2.0, 3.0, -1.0));
  EXPECT_TRUE(impl(p)->hasRareParts());
  for (KaDb::DwgVersion version : kaFileVersions())
    for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
    {
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(type);
      p->dwgOutFields(&dwg);
      KaDbBlockReferencePtr q = KaDbBlockReference::createObject();
      dwg.rewind();
      ASSERT_EQ(q->dwgInFields(&dwg), eOk);
      EXPECT_EQ(q->scaleFactors().sz, -1.0) << version << " " << type;
      EXPECT_EQ(q->scaleFactors().sy, 3.0) << version << " " << type;
    }
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  KaDbBlockReferencePtr q = KaDbBlockReference::createObject();
  ASSERT_EQ(q->dxfInFields(&dxf), eOk);
  EXPECT_EQ(q->scaleFactors().sx, 2.0);
  EXPECT_EQ(q->scaleFactors().sz, -1.0);
  p->setScaleFactors(KaGeScale3d(1.0, 1.0, 1.0));
  EXPECT_FALSE(impl(p)->hasRareParts());
}

// A block name the drawing lacks is written as read; once the block is there, the name is dropped.
TEST_F(RareParts, InsertBlockNameKeptOnlyWhileUnresolved)
{
  KaDbBlockReferencePtr p = KaDbBlockReference::createObject();
  KaDbBlockTableRecord::cast(m_space.safeOpenObject(KaDb::kForWrite).get())->appendKaDbEntity(p.get());
  KaMemoryDxfFiler in;
  in.setVersion(KaDb::kDHL_2018);
  in.wrSubclassMarker(KaString(L"AcDbBlockReference"));
  in.wrString(2, KaString(L"Later"));
  in.wrPoint3d(10, KaGePoint3d(1, 2, 0), -1);
  ASSERT_EQ(p->dxfInFields(&in), eOk);
  EXPECT_TRUE(p->blockTableRecord().isNull());
  EXPECT_EQ(impl(p)->blockName(), KaString(L"Later"));
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  EXPECT_EQ(groupText(out, 2), KaString(L"Later"));

  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
  pBlock->setName(KaString(L"Later"));
  const KaDbObjectId block =
      KaDbBlockTable::cast(m_pDb->getBlockTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBlock.get());
  pBlock.release();
  EXPECT_EQ(p->blockTableRecord(), block);
  EXPECT_FALSE(impl(p)->hasBlockName());
}
} // namespace
