#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbMText.h"
#include "KaDbObjectIterator.h"
#include "KaDbSymbolTable.h"
#include "KaEntityClassFixture.h"
#include "KaMemoryDxfFiler.h"
#include "KaStaticRxObject.h"

#include <vector>

// Static columns of the 2018 form saved to 2013 and older: an MTEXT a column, cut at the column breaks of
// the text, beside the first; saved to 2018 again they make the one MTEXT they came from.
namespace
{
class MTextColumns : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    KaDbBlockTablePtr pTable = KaDbBlockTable::cast(m_pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::createObject();
    pBlock->setName(KaString(L"COLUMNS"));
    m_blockId = pTable->add(pBlock.get());
  }

  // A static-column MTEXT of the 2018 form in the block.
  KaDbMTextPtr columned(const wchar_t* text, int count)
  {
    KaDbMTextPtr p = KaDbMText::createObject();
    p->setLocation({10, 20, 0});
    EXPECT_EQ(p->setWidth(50.0), eOk);
    p->setColumnType(KaDbMText::kStaticColumns);
    EXPECT_EQ(p->setColumnCount(count), eOk);
    EXPECT_EQ(p->setColumnWidth(15.0), eOk);
    EXPECT_EQ(p->setColumnGutterWidth(2.0), eOk);
    p->setContents(KaString(text));
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(m_blockId.openObject(KaDb::kForWrite).get());
    pBlock->appendKaDbEntity(p.get());
    return p;
  }

  std::vector<KaDbMTextPtr> texts() const
  {
    std::vector<KaDbMTextPtr> out;
    KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(m_blockId.openObject(KaDb::kForRead).get());
    for (KaDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
      out.push_back(KaDbMText::cast(it->objectId().openObject(KaDb::kForWrite).get()));
    return out;
  }

  // Every MTEXT of the block converted for the version, as a save does.
  void decompose(KaDb::DwgVersion version)
  {
    KaDbObjectId replacement;
    bool exchange = false;
    for (const KaDbMTextPtr& p : texts())
      p->decomposeForSave(version, replacement, exchange);
  }

  KaDbObjectId m_blockId;
};

KaString writtenText(const KaDbMText* p, KaDb::DwgVersion version)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(version);
  p->dxfOutFields(&dxf);
  KaString text;
  for (const auto& g : dxf.groups)
    if (g.code == 1 || g.code == 3)
      text += g.text;
  return text;
}

TEST_F(MTextColumns, StaticColumnsBecomeAnMTextAColumnAndComeBackTogether)
{
  const wchar_t* kText = L"one\\Ptwo\\Nthree\\\\N\\Nfour\\Nfive";
  KaDbMTextPtr pFirst = columned(kText, 3);
  const KaDbObjectId firstId = pFirst->objectId();
  pFirst.release();
  decompose(KaDb::kDHL_2013);
  std::vector<KaDbMTextPtr> all = texts();
  ASSERT_EQ(all.size(), 3u);
  // Cut after each break (an escaped backslash is none); the breaks beyond the columns join the last.
  const wchar_t* parts[] = {L"one\\Ptwo\\N", L"three\\\\N\\N", L"four\\Nfive"};
  for (std::size_t i = 0; i < all.size(); ++i)
  {
    EXPECT_EQ(all[i]->contents(), KaString(parts[i])) << i;
    EXPECT_TRUE(kaNear(all[i]->location(), {10.0 + 17.0 * static_cast<double>(i), 20, 0})) << i;
    EXPECT_TRUE(kaNear(all[i]->width(), 50.0));
  }
  EXPECT_EQ(writtenText(all[1].get(), KaDb::kDHL_2013), KaString(parts[1]));
  // The first lists the others in its extended data, as files up to 2013 link their columns.
  KaResBufPtr pAcad = all[0]->xData(L"ACAD");
  std::vector<KaDbHandle> listed;
  for (KaResBuf* rb = pAcad.get(); rb; rb = rb->next().get())
    if (rb->restype() == 1005)
      listed.push_back(rb->getHandle());
  EXPECT_EQ(listed, (std::vector<KaDbHandle>{all[1]->objectId().getHandle(), all[2]->objectId().getHandle()}));
  all.clear();
  // A second save makes no more columns.
  decompose(KaDb::kDHL_2010);
  EXPECT_EQ(texts().size(), 3u);
  // Saved to 2018: one MTEXT with the whole text again.
  decompose(KaDb::kDHL_2018);
  KaDbMTextPtr pBack = KaDbMText::cast(firstId.openObject(KaDb::kForRead).get());
  EXPECT_EQ(writtenText(pBack.get(), KaDb::kDHL_2018), KaString(kText));
  EXPECT_EQ(pBack->columnCount(), 3);
}

// Without a column break the text cannot be cut: one MTEXT keeps it all, named; dynamic columns flow by
// font metrics the reader has, and are left to it.
TEST_F(MTextColumns, TextWithoutBreaksStaysInTheFirstColumn)
{
  KaDbMTextPtr pStatic = columned(L"one\\Ptwo", 2);
  KaDbMTextPtr pDynamic = columned(L"one\\Ntwo", 2);
  pDynamic->setColumnType(KaDbMText::kDynamicColumns);
  const KaString handle = pStatic->objectId().getHandle().ascii();
  pStatic.release();
  pDynamic.release();
  decompose(KaDb::kDHL_2004);
  EXPECT_EQ(texts().size(), 2u);
  ASSERT_EQ(m_host.lines.size(), 1u);
  EXPECT_GE(m_host.lines[0].find((L"MTEXT handle " + handle + L": its 2 columns written as one MTEXT").c_str()), 0)
      << m_host.lines[0].toUtf8();
}

// R12: TEXT lines wrapped at the MTEXT's width. Without font metrics a character is taken as 0.8 of the
// height, or as wide as makes the lines the text was last laid out in (its extents height) come again.
TEST_F(MTextColumns, R12LinesAreWrappedAtTheWidth)
{
  struct Case
  {
    double width;
    double extentsHeight;
    std::vector<KaString> lines;
  };
  const Case cases[] = {
      {0.0, 0.0, {L"aa bb cc dd ee", L"f"}},             // no width: a line a paragraph
      {10.0, 0.0, {L"aa bb cc dd", L"ee", L"f"}},        // 12 characters of 0.8
      {10.0, 1.0 + 2 * 5.0 / 3.0, {L"aa bb cc", L"dd ee", L"f"}},      // laid out in three lines
      {10.0, 1.0 + 3 * 5.0 / 3.0, {L"aa bb", L"cc dd", L"ee", L"f"}}, // in four
      {1.0, 0.0, {L"aa", L"bb", L"cc", L"dd", L"ee", L"f"}},          // a word a line, never cut
  };
  for (const Case& c : cases)
  {
    KaDbMTextPtr p = KaDbMText::createObject();
    EXPECT_EQ(p->setTextHeight(1.0), eOk);
    p->setContents(KaString(L"aa bb cc dd ee\\Pf"));
    if (c.width > 0.0)
      EXPECT_EQ(p->setWidth(c.width), eOk);
    m_pDb->addKaDbObject(p);
    if (c.extentsHeight > 0.0)
    {
      // As a file gives the extents it was last laid out in.
      KaMemoryDxfFiler in;
      in.setVersion(KaDb::kDHL_2018);
      in.setIncludesDefaultValues(true);
      p->dxfOutFields(&in);
      for (auto& g : in.groups)
        if (g.code == 43)
          g.real = c.extentsHeight;
      KaDbMTextPtr pRead = KaDbMText::createObject();
      ASSERT_EQ(pRead->dxfInFields(&in), eOk);
      m_pDb->addKaDbObject(pRead);
      p = pRead;
    }
    KaDbObjectId replacement;
    bool exchange = false;
    p->decomposeForSave(KaDb::kDHL_R12, replacement, exchange);
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_R12);
    p->dxfOutFields_R12(&dxf);
    std::vector<KaString> lines;
    for (const auto& g : dxf.groups)
      if (g.code == 1)
        lines.push_back(g.text);
    EXPECT_EQ(lines, c.lines) << c.width << " " << c.extentsHeight;
  }
  EXPECT_GE(m_host.lines.back().find(L"written as 6 TEXT lines wrapped at its width"), 0) << m_host.lines.back().toUtf8();
}
} // namespace
