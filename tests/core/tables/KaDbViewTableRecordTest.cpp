/*
 * Follows view records from their defaults through their UCS, thumbnail, view information and sun,
 * and on to their DXF form and round-trip data. The fixture creates the standard tables and holds
 * the view table open for writing for the whole test. Part of a view's data lives outside its own
 * fields, in xrecords, and several tests read those chains directly to fix the exact order of
 * their items. Numeric casts mark result codes that the tests compare by value.
 */
#include "KaDbObjectNames.h"
#include "KaDbPlaceHolder.h"
#include "KaDbStub.h"
#include "KaDbSymbolTableImpl.h"
#include "KaDbUCSTable.h"
#include "KaDbUCSTableRecord.h"
#include "KaDbViewTable.h"
#include "KaDbViewTableRecord.h"
#include "KaDbViewTableRecordImpl.h"
#include "KaDbXrecord.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResBuf.h"
#include "KaTablesFixture.h"

#include <set>

namespace
{
class Views : public KaTablesTest
{
protected:
  // The standard tables have to exist before the view table's id can be opened.
  void SetUp() override
  {
    KaTablesTest::SetUp();
    kadbCreateStandardTables(m_pDb.get());
    m_pTable = KaDbViewTable::cast(m_pDb->getViewTableId().safeOpenObject(KaDb::kForWrite).get());
  }
  // The view table is open for writing and must be let go before the base class takes the database
  // down.
  void TearDown() override
  {
    m_pTable.release();
    KaTablesTest::TearDown();
  }
  KaDbViewTableRecordPtr add(const wchar_t* name)
  {
    KaDbViewTableRecordPtr p = KaDbViewTableRecord::createObject();
    p->setName(KaString(name));
    m_pTable->add(p.get());
    return p;
  }
  static std::set<int> codesOf(const KaMemoryDxfFiler& filer)
  {
    std::set<int> codes;
    for (const auto& g : filer.groups)
      codes.insert(g.code);
    return codes;
  }

  KaDbViewTablePtr m_pTable;
};
} // namespace

TEST_F(Views, ANewViewAndItsUcs)
{
  KaDbViewTableRecordPtr p = add(L"Front");
  EXPECT_EQ(p->width(), 1.0);
  EXPECT_EQ(p->height(), 1.0);
  EXPECT_EQ(p->lensLength(), 50.0);
  EXPECT_FALSE(p->isUcsAssociatedToView());
  KaGePoint3d origin;
  KaGeVector3d x, y;
  // With no UCS in the view, getUcs throws instead of handing out a default one.
  EXPECT_EQ(codeOf([&] { p->getUcs(origin, x, y); }), static_cast<KaResult>(162));
  // Only negative heights are refused; zero on the line after next is accepted.
  EXPECT_EQ(codeOf([&] { p->setHeight(-0.001); }), eInvalidInput);
  p->setHeight(0.0);
  // The axes (1,0,0) and (1,1,0) have a dot product of 1, so they are not at right angles. The
  // call throws before anything is stored, and the view still has no UCS afterwards.
  EXPECT_EQ(codeOf([&] { p->setUcs(KaGePoint3d(), KaGeVector3d(1, 0, 0), KaGeVector3d(1, 1, 0)); }),
            static_cast<KaResult>(148));
  EXPECT_FALSE(p->isUcsAssociatedToView());
  // Right angles are required but unit length is not: the axes of length 2 and 3 are stored as
  // unit vectors.
  p->setUcs(KaGePoint3d(1, 1, 1), KaGeVector3d(2, 0, 0), KaGeVector3d(0, 3, 0));
  p->getUcs(origin, x, y);
  EXPECT_TRUE(x.isEqualTo(KaGeVector3d::kXAxis) && y.isEqualTo(KaGeVector3d::kYAxis));
  EXPECT_TRUE(p->isUcsAssociatedToView());

  // The front view relative to no base UCS: the header's origin and the world's axes turned.
  m_pDb->setUCSBASEORG(KaDb::kFrontView, KaGePoint3d(4, 5, 6));
  // The origin comes from the header's entry for this very view, and the axes are the front
  // view's, X to the right and Z up.
  p->setUcs(KaDb::kFrontView);
  p->getUcs(origin, x, y);
  EXPECT_EQ(origin, KaGePoint3d(4, 5, 6));
  EXPECT_TRUE(x.isEqualTo(KaGeVector3d::kXAxis) && y.isEqualTo(KaGeVector3d::kZAxis));
  KaDb::OrthographicView view = KaDb::kNonOrthoView;
  EXPECT_TRUE(p->isUcsOrthographic(view));
  EXPECT_EQ(view, KaDb::kFrontView);
  EXPECT_EQ(codeOf([&] { p->setUcs(KaDb::kNonOrthoView); }), eInvalidInput);

  // The left view of a base UCS whose axes are turned.
  KaDbUCSTableRecordPtr pBase = KaDbUCSTableRecord::createObject();
  pBase->setName(L"Base");
  // The base is the world turned by 90 degrees about Z. The x axis of a left view is the reversed
  // y axis of its base, here -(-1,0,0) = (1,0,0), so the result has the world's X as x axis and Z
  // as y axis.
  pBase->setXAxis(KaGeVector3d(0, 1, 0));
  pBase->setYAxis(KaGeVector3d(-1, 0, 0));
  KaDbUCSTable::cast(m_pDb->getUCSTableId().safeOpenObject(KaDb::kForWrite).get())->add(pBase.get());
  m_pDb->setUCSBASE(pBase->objectId());
  p->setUcs(KaDb::kLeftView);
  p->getUcs(origin, x, y);
  EXPECT_TRUE(x.isEqualTo(KaGeVector3d::kXAxis) && y.isEqualTo(KaGeVector3d::kZAxis));
  // Using the header's base UCS for the calculation does not link the view to it. Only setting the
  // UCS by its id records a name, and that also ends the orthographic state.
  EXPECT_EQ(p->ucsName(), KaDbObjectId());
  p->setUcs(pBase->objectId());
  EXPECT_EQ(p->ucsName(), pBase->objectId());
  EXPECT_FALSE(p->isUcsOrthographic(view));
}

TEST_F(Views, DxfGroupsFollowTheVersion)
{
  KaDbViewTableRecordPtr p = add(L"Plan");
  p->setVisualStyle(m_pDb->addKaDbObject(KaDbXrecord::createObject()));
  p->setIsCameraPlottable(true);
  struct Case
  {
    KaDb::DwgVersion version;
    std::set<int> present, absent;
  };
  // R14 stops at the older groups, and 281, 72, 73 and 348 come with 2007. 110 is missing from
  // both because this view has no UCS.
  const Case cases[] = {
      {KaDb::kDHL_R14, {40, 10, 41, 11, 12, 42, 50, 71}, {281, 72, 73, 348, 110}},
      {KaDb::kDHL_2007, {281, 72, 73, 348}, {361, 332, 334, 110, 79}},
  };
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    p->dxfOutFields(&dxf);
    const std::set<int> codes = codesOf(dxf);
    for (int code : c.present)
      EXPECT_TRUE(codes.count(code)) << c.version << " " << code;
    for (int code : c.absent)
      EXPECT_FALSE(codes.count(code)) << c.version << " " << code;
  }
}

TEST_F(Views, PaperSpaceViewsAreWrittenAndAuditedWithLens50)
{
  for (bool paper : {true, false})
  {
    KaDbViewTableRecordPtr p = add(paper ? L"Paper" : L"Model");
    p->setIsPaperspaceView(paper);
    p->setLensLength(35.0);
    // The host collects its messages over both passes, so they are cleared for the count to mean
    // this view only.
    m_host.texts.clear();
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    p->dxfOutFields(&dxf);
    // A paper-space view is written with 50 whatever it holds, and the host gets one message about
    // it. The record itself keeps its 35, as checked below; only the audit changes it.
    for (const auto& g : dxf.groups)
      if (g.code == 42)
        EXPECT_EQ(g.real, paper ? 50.0 : 35.0);
    ASSERT_EQ(m_host.texts.size(), paper ? 1u : 0u);
    if (paper)
      EXPECT_EQ(m_host.texts[0], kaDbGetWarningName(p->objectId()) +
                                     L": lens length 35 written as 50, a paper-space view holds no other");
    EXPECT_EQ(p->lensLength(), 35.0);
    KaJoinedAudit audit(L"/");
    audit.setFixErrors(true);
    KaDbObjectImpl::getImpl(p.get())->audit(&audit);
    EXPECT_EQ(audit.lines.size(), paper ? 1u : 0u);
    // KaJoinedAudit puts value, validation and fix into one line with the separator given, so all
    // three are compared at once. For the model view the same lens length is valid and stays.
    if (paper)
      EXPECT_EQ(audit.lines[0], KaString(L"Lens length 35/Not 50/Set to 50"));
    EXPECT_EQ(p->lensLength(), paper ? 50.0 : 35.0);
  }
}

TEST_F(Views, ThumbnailsTravelInChunksOf127)
{
  KaDbViewTableRecordPtr p = add(L"Thumb");
  KaBinaryData none;
  p->setThumbnail(&none);
  EXPECT_TRUE(p->extensionDictionary().isNull()); // nothing made for nothing
  KaBinaryData image;
  // The cast wraps after 255, so the content repeats, but the length is what counts: 300 = 127 +
  // 127 + 46.
  for (int i = 0; i < 300; ++i)
    image.append(static_cast<KaUInt8>(i));
  p->setThumbnail(&image);
  KaSmartPtr<KaDbXrecord> pRec = KaDbViewTableRecordImpl::thumbnail(p.get(), false);
  ASSERT_FALSE(pRec.isNull());
  std::vector<unsigned> sizes;
  for (KaResBufPtr q = pRec->rbChain(); !q.isNull(); q = q->next())
    sizes.push_back(q->getBinaryChunk().length());
  EXPECT_EQ(sizes, (std::vector<unsigned>{127, 127, 46}));
  KaBinaryData back;
  // The one byte put in beforehand must vanish: getThumbnail replaces the content of the buffer
  // instead of adding to it.
  back.append(9);
  p->getThumbnail(&back);
  EXPECT_TRUE(back == image);
}

TEST_F(Views, ViewInfoItemsSwitchBetweenTheirForms)
{
  KaDbViewTableRecordPtr p = add(L"Info");
  EXPECT_EQ(p->getCategoryName(), KaString());
  p->setCategoryName(L"Elevations");
  p->setLayerState(L"Plot");
  EXPECT_EQ(p->getCategoryName(), KaString(L"Elevations"));
  EXPECT_EQ(p->getLayerState(), KaString(L"Plot"));
  p->setLayerState(KaString());
  EXPECT_EQ(p->getLayerState(), KaString());
  p->setLayout(KaDbObjectId()); // a null layout on a view without one changes nothing
  EXPECT_TRUE(p->getLayout().isNull());
  p->setViewAssociatedToViewport(true);
  EXPECT_TRUE(p->isViewAssociatedToViewport());
  std::vector<int> codes;
  for (KaResBufPtr q = KaDbViewTableRecordImpl::viewInfo(p.get(), false)->rbChain(); !q.isNull(); q = q->next())
    codes.push_back(q->restype());
  // The category name is the only text left, as a string in 300; the other items are in the 29x
  // range of flags. A cleared layer state thus leaves no string behind.
  EXPECT_EQ(codes, (std::vector<int>{300, 292, 293, 294}));
}

// DWG 2004 and older hold no camera plot flag: it goes into the round-trip xrecord, and back.
TEST_F(Views, WhatOldDwgCannotHoldSurvivesASaveAndALoad)
{
  m_host.roundTrip = true;
  KaDbViewTableRecordPtr p = add(L"CAM"); // a name R14 holds: no entry of the record base
  p->setIsCameraPlottable(true);
  p->setRenderMode(2);
  // After each call the flag on the object's stub is cleared again, so that the next save treats
  // the object as it did the first time.
  const auto save = [&](KaDb::SaveType type, KaDb::DwgVersion version) {
    KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), type, version);
    static_cast<KaDbStub*>(p->objectId())->setFlags(kStubOwnershipChecked, false);
  };
  // Neither save needs the xrecord: DWG 2007 holds the values itself, and a DXF gets none even for
  // R14. The missing extension dictionary shows that nothing was made, which is why these two come
  // before the R14 save.
  save(KaDb::kDwg, KaDb::kDHL_2007);
  save(KaDb::kDxf, KaDb::kDHL_R14);
  EXPECT_TRUE(p->extensionDictionary().isNull());
  save(KaDb::kDwg, KaDb::kDHL_R14);
  KaSmartPtr<KaDbXrecord> pRec = KaDbXrecord::open(p.get(), KaString(L"ACAD_XREC_ROUNDTRIP"));
  ASSERT_FALSE(pRec.isNull());
  std::vector<int> codes;
  for (KaResBufPtr q = pRec->rbChain(); !q.isNull(); q = q->next())
    codes.push_back(q->restype());
  // Three entries, each opened by a 102: the first with one value, the second with the run from 72
  // to 79, and the last with 281.
  EXPECT_EQ(codes, (std::vector<int>{102, 70, 102, 72, 10, 10, 10, 146, 79, 102, 281}));
  // Another producer's entry survives the load.
  KaResBufPtr pForeign = KaResBuf::newRb(102, L"OTHER");
  pForeign->setNext(KaResBuf::newRb(70, KaInt16(5)).get());
  pRec->appendRbChain(pForeign.get());
  // The xrecord is let go because the load has to change it.
  pRec.release();
  KaDbViewTableRecordImpl* pImpl = KaDbViewTableRecordImpl::getImpl(p.get());
  // Both fields are reset by hand, so the values seen after the load can only come from the
  // xrecord.
  pImpl->m_cameraPlottable = false;
  pImpl->m_renderMode = 0;
  // With this flag still set the object would count as already composed, and the load step would
  // have nothing to do.
  static_cast<KaDbStub*>(p->objectId())->setFlags(kStubComposedForLoad, false);
  p->composeForLoad(KaDb::kDwg, KaDb::kDHL_R14, nullptr);
  EXPECT_TRUE(p->isCameraPlottable());
  EXPECT_EQ(p->renderMode(), 2);
  pRec = KaDbXrecord::open(p.get(), KaString(L"ACAD_XREC_ROUNDTRIP"));
  ASSERT_FALSE(pRec.isNull());
  // The load takes out the entries it has used, so the foreign one moves to the front of the
  // chain. The xrecord itself stays because it is not empty.
  EXPECT_EQ(pRec->rbChain()->getString(), KaString(L"OTHER"));
}

TEST_F(Views, TheViewTableTakesViewsOnly)
{
  KaDbUCSTableRecordPtr pUcs = KaDbUCSTableRecord::createObject();
  pUcs->setName(L"U");
  EXPECT_EQ(codeOf([&] { m_pTable->add(pUcs.get()); }), eNotThatKindOfClass);
  EXPECT_EQ(KaDbSymbolTableImpl::getImpl(m_pTable.get())->getEntryDxfName(), KaString(L"VIEW"));
  EXPECT_FALSE(KaDbSymbolTable::cast(m_pTable.get()).isNull());
  // The view table is a symbol table but does not derive from KaDbAbstractViewTable, so code
  // working on that class cannot be handed this table.
  EXPECT_TRUE(KaDbAbstractViewTable::cast(m_pTable.get()).isNull());
}

TEST_F(Views, SunsAndOrthographicTypesOutsideTheSix)
{
  KaDbViewTableRecordPtr p = add(L"Sunny");
  KaDbPlaceHolderPtr pFirst = KaDbPlaceHolder::createObject();
  const KaDbObjectId first = p->setSun(pFirst.get());
  const KaDbObjectId second = p->setSun(KaDbPlaceHolder::createObject().get());
  EXPECT_EQ(p->sunId(), second);
  // Setting another sun only moves the reference: the first object is neither erased nor given
  // another owner.
  EXPECT_EQ(pFirst->ownerId(), p->objectId()); // still owned, no longer the sun
  EXPECT_FALSE(first.isErased());
  KaDbViewTableRecordPtr pLoose = KaDbViewTableRecord::createObject();
  // The sun has to be filed in the view's database, and a view outside any database has none to
  // offer.
  EXPECT_EQ(codeOf([&] { pLoose->setSun(KaDbPlaceHolder::createObject().get()); }), eNoDatabase);

  p->setUcsToWorld();
  // The field is written directly to hold 7, a value beyond the six views. The answer is false,
  // yet the stored value still comes out through the argument, so callers have to look at the
  // result first.
  KaDbViewTableRecordImpl::getImpl(p.get())->m_orthoView = static_cast<KaDb::OrthographicView>(7);
  KaDb::OrthographicView view = KaDb::kNonOrthoView;
  EXPECT_FALSE(p->isUcsOrthographic(view));
  EXPECT_EQ(view, 7);
}
