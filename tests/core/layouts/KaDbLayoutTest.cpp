#include "KaCoreFixture.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbStub.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDictionary.h"
#include "KaDbLayout.h"
#include "KaDbLayoutImpl.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"

#include <cstring>
#include <vector>

namespace
{
KaDbLayoutPtr newLayout(const wchar_t* name = L"")
{
  KaDbLayoutPtr p = KaDbLayout::createObject();
  p->setLayoutName(name);
  return p;
}

class Layouts : public KaCoreTest
{
};
} // namespace

TEST_F(Layouts, TabOrderKeepsSixteenBits)
{
  const struct
  {
    int set;
    int stored;
  } cases[] = {{3, 3}, {-2, -2}, {32767, 32767}, {32768, -32768}, {65535, -1}, {65536 + 5, 5}};
  KaDbLayoutPtr p = newLayout();
  for (const auto& c : cases)
  {
    p->setTabOrder(c.set);
    EXPECT_EQ(p->getTabOrder(), c.stored) << c.set;
  }
}

TEST_F(Layouts, NameRule)
{
  const struct
  {
    const wchar_t* name;
    bool valid;
  } cases[] = {{L"Layout1", true}, {L"", true},      {L"A-B (2)", true}, {L"a<b", false}, {L"a>b", false},
               {L"a/b", false},   {L"a\\b", false}, {L"a\"b", false},   {L"a:b", false}, {L"a;b", false},
               {L"a?b", false},   {L"a*b", false},  {L"a|b", false},    {L"a,b", false}, {L"a=b", false},
               {L"a`b", false}};
  for (const auto& c : cases)
    EXPECT_EQ(KaDbLayoutImpl::isValidLayoutName(KaString(c.name), nullptr), c.valid) << KaString(c.name).c_str();
  // Not in a database: any name is taken.
  KaDbLayoutPtr p = newLayout();
  p->setLayoutName(L"a<b");
  EXPECT_EQ(p->getLayoutName(), KaString(L"a<b"));
}

TEST_F(Layouts, TheModelLayoutIsNotRenamed)
{
  KaDbLayoutPtr p = newLayout(L"Model");
  p->setModelType(true);
  EXPECT_EQ(kaResultOf([&] { p->setLayoutName(L"Other"); }), static_cast<KaResult>(235));
  EXPECT_EQ(p->getLayoutName(), KaString(L"Model"));
}

TEST_F(Layouts, NamesInTheLayoutDictionary)
{
  KaDbDatabasePtr pDb = newDatabase();
  KaDbDatabaseFiling(pDb.get()).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject());
  KaDbDictionaryPtr pDict =
      KaDbDictionary::cast(pDb->getLayoutDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
  for (const wchar_t* name : {L"Model", L"Layout1", L"Layout3"})
    pDict->setAt(KaString(name), newLayout(name).get());
  // A taken name becomes "LayoutN", N counting on from the number of entries, and takes the last tab.
  KaDbLayoutPtr p = newLayout(L"Layout1");
  KaDbLayoutImpl::insertIntoLayoutDictionary(p.get(), pDict.get());
  EXPECT_EQ(p->getLayoutName(), KaString(L"Layout4"));
  EXPECT_EQ(p->getTabOrder(), 3);
  EXPECT_EQ(pDict->getAt(KaString(L"Layout4")), p->objectId());
  pDict.release();
  // Renaming a resident layout renames its entry, or is refused with the name unchanged.
  const struct
  {
    const wchar_t* name;
    KaResult result;
    const wchar_t* after;
  } cases[] = {{L"Layout1", static_cast<KaResult>(237), L"Layout4"},
               {L"Bad<Name", static_cast<KaResult>(236), L"Layout4"},
               {L"Sheet", eOk, L"Sheet"}};
  for (const auto& c : cases)
  {
    EXPECT_EQ(kaResultOf([&] { p->setLayoutName(KaString(c.name)); }), c.result) << KaString(c.name).c_str();
    EXPECT_EQ(p->getLayoutName(), KaString(c.after));
  }
  pDict = KaDbDictionary::cast(pDb->getLayoutDictionaryId(false).safeOpenObject(KaDb::kForRead).get());
  EXPECT_EQ(pDict->getAt(KaString(L"Sheet")), p->objectId());
  EXPECT_FALSE(pDict->has(KaString(L"Layout4")));
}

// A host without the numbered layout name answers one text for every number: a free name is found all the
// same, in the plain form.
TEST_F(Layouts, AHostWhoseLayoutNameIsNotNumberedStillGivesEachLayoutAFreeName)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(true, KaDb::kEnglish);
  ASSERT_EQ(host.formatMessage(514, 1), host.formatMessage(514, 2));
  KaDbDictionaryPtr pDict =
      KaDbDictionary::cast(pDb->getLayoutDictionaryId(true).safeOpenObject(KaDb::kForWrite).get());
  if (!pDict->has(host.formatMessage(514, 1)))
    pDict->setAt(host.formatMessage(514, 1), newLayout().get());
  const unsigned before = pDict->numEntries();
  KaDbLayoutPtr p = newLayout(L"Taken");
  pDict->setAt(KaString(L"Taken"), newLayout().get());
  KaDbLayoutImpl::insertIntoLayoutDictionary(p.get(), pDict.get());
  EXPECT_EQ(pDict->numEntries(), before + 2);
  EXPECT_EQ(pDict->getAt(p->getLayoutName()), p->objectId());
  EXPECT_EQ(p->getLayoutName(), KaString().format(L"Layout%u", before + 2));
}

TEST_F(Layouts, DxfGroupsAndValuesReadBack)
{
  KaDbLayoutPtr p = newLayout(L"Sheet A");
  p->setTabOrder(2);
  p->setLIMMAX(KaGePoint2d(420, 297));
  p->setEXTMIN(KaGePoint3d(1, 2, 0));
  p->setLIMCHECK(true);
  p->setPSLTSCALE(false);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&dxf);
  std::vector<int> codes;
  bool ours = false;
  for (const auto& g : dxf.groups)
  {
    ours = ours || (g.code == 100 && g.text == L"AcDbLayout");
    if (ours)
      codes.push_back(g.code);
  }
  EXPECT_EQ(codes, (std::vector<int>{100, 1, 70, 71, 10, 11, 12, 14, 15, 146, 13, 16, 17, 76, 330}));
  KaDbLayoutPtr pBack = KaDbLayout::createObject();
  ASSERT_EQ(pBack->dxfInFields(&dxf), eOk);
  EXPECT_EQ(pBack->getLayoutName(), KaString(L"Sheet A"));
  EXPECT_EQ(pBack->getTabOrder(), 2);
  EXPECT_EQ(pBack->getLIMMAX(), KaGePoint2d(420, 297));
  EXPECT_EQ(pBack->getEXTMIN(), KaGePoint3d(1, 2, 0));
  EXPECT_TRUE(pBack->getLIMCHECK());
  EXPECT_FALSE(pBack->getPSLTSCALE());
  // The plot settings before the layout's marker read back too.
  EXPECT_EQ(pBack->plotType(), KaDbPlotSettings::kLayout);
}

TEST_F(Layouts, DwgFormOfEachVersionAndFiler)
{
  struct Case
  {
    KaDb::DwgVersion version;
    KaDb::FilerType filer;
  } cases[] = {{KaDb::kDHL_R14, KaDb::kFileFiler},
               {KaDb::kDHL_2000, KaDb::kFileFiler},
               {KaDb::kDHL_2004, KaDb::kFileFiler},
               {KaDb::kDHL_2018, KaDb::kFileFiler},
               {KaDb::kDHL_2018, KaDb::kCopyFiler},
               {KaDb::kDHL_2018, KaDb::kUndoFiler}};
  for (const Case& c : cases)
  {
    KaDbLayoutPtr p = newLayout(L"Paper");
    p->setTabOrder(1);
    p->setINSBASE(KaGePoint3d(5, 6, 7));
    p->setShadePlotResLevel(KaDbPlotSettings::kMaximum);
    KaMemoryDwgFiler dwg;
    dwg.setVersion(c.version);
    dwg.setFilerType(c.filer);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbLayoutPtr pBack = KaDbLayout::createObject();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk) << c.version << " " << c.filer;
    EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << c.version << " " << c.filer;
    EXPECT_EQ(pBack->getLayoutName(), KaString(L"Paper"));
    EXPECT_EQ(pBack->getTabOrder(), 1);
    EXPECT_EQ(pBack->getINSBASE(), KaGePoint3d(5, 6, 7));
    EXPECT_EQ(pBack->shadePlotResLevel(),
              c.version >= KaDb::kDHL_2004 ? KaDbPlotSettings::kMaximum : KaDbPlotSettings::kNormal);
    EXPECT_TRUE(pBack->getViewportArray().empty());
  }
}

TEST_F(Layouts, AHugeViewportCountIsDamageNotAList)
{
  // A layout without viewports, its viewport count then made one no file can hold.
  KaDbLayoutPtr pFull = newLayout(L"Paper");
  KaMemoryDwgFiler whole;
  whole.setVersion(KaDb::kDHL_2018);
  whole.setFilerType(KaDb::kFileFiler);
  pFull->dwgOutFields(&whole);
  std::vector<KaUInt8> bytes = whole.bytes();
  // The count is the last Int32 written for a layout with no viewports.
  const KaInt32 huge = 0x7FFFFFFF;
  std::memcpy(bytes.data() + bytes.size() - sizeof(KaInt32), &huge, sizeof huge);
  KaMemoryDwgFiler damaged;
  damaged.setVersion(KaDb::kDHL_2018);
  damaged.setFilerType(KaDb::kFileFiler);
  damaged.wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  damaged.rewind();
  KaDbLayoutPtr pBack = KaDbLayout::createObject();
  EXPECT_EQ(pBack->dwgInFields(&damaged), eDwgObjectImproperlyRead);
}

// Saved to R2010 or older the layout keeps its preview bitmap in a record, in runs of 127 bytes (none when
// it has none), and takes it back on load; loading an R14 drawing links the block to its layout again. No
// self-reference of the block is written: made anew at every save, it would change a drawing read and
// written again.
TEST_F(Layouts, OlderVersionsKeepThePreviewAndTheBlockLink)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(true, KaDb::kMetric);
  const KaDbObjectId blockId = pDb->getPaperSpaceId();
  const KaDbObjectId layoutId =
      KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForRead).get())->getLayoutId();
  const auto has = [](const KaDbObjectId& id, const wchar_t* key) {
    const KaDbObjectId xdict = id.safeOpenObject(KaDb::kForRead)->extensionDictionary();
    KaDbDictionaryPtr p = KaDbDictionary::cast(xdict.isNull() ? nullptr : xdict.openObject(KaDb::kForRead).get());
    return !p.isNull() && p->has(KaString(key));
  };
  struct Case
  {
    const char* name;
    KaDb::DwgVersion version;
    unsigned bytes;
    bool selfRef;
    int chunks;
    bool image = true; // the bytes hold a bitmap
  };
  const Case cases[] = {
      {"R14 without a preview", KaDb::kDHL_R14, 0, true, 0},
      {"R2010 with a preview of two runs", KaDb::kDHL_2010, 254, false, 2},
      {"R2010 with a short last run", KaDb::kDHL_2010, 130, false, 2},
      {"R2013 keeps it in data storage", KaDb::kDHL_2013, 254, false, 0},
      // Last: its record stays in place.
      {"R2010 with bytes that are no bitmap", KaDb::kDHL_2010, 130, false, 2, false},
  };
  // Once made, the block's pointer to itself stays.
  bool selfRef = false;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    selfRef = selfRef || c.selfRef;
    std::vector<KaUInt8> bmp(c.bytes);
    for (unsigned i = 0; i < c.bytes; ++i)
      bmp[i] = static_cast<KaUInt8>(i);
    // A 2 x 2 bitmap of 24 bits from its BITMAPINFOHEADER on, then what the runs hold besides.
    if (c.image && c.bytes >= 56)
    {
      const KaUInt8 head[16] = {40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0};
      std::memcpy(bmp.data(), head, sizeof head);
      std::memset(bmp.data() + 16, 0, 24);
    }
    {
      KaDbLayoutPtr p = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get());
      p->setThumbnailBitmap(bmp.data(), c.bytes);
      KaDbLayoutImpl::getImpl(p.get())->decomposeObject(p.get(), KaDb::kDwg, c.version);
    }
    EXPECT_EQ(has(blockId, L"ACAD_LAYOUTSELFREF"), selfRef);
    EXPECT_EQ(has(layoutId, L"ZUZO_XREC_LAYOUTTHUMBNAIL"), c.chunks > 0);
    if (c.chunks > 0)
    {
      KaDbDictionaryPtr pXDict =
          KaDbDictionary::cast(layoutId.safeOpenObject(KaDb::kForRead)->extensionDictionary().safeOpenObject().get());
      KaDbXrecordPtr pRecord = KaDbXrecord::cast(pXDict->getAt(KaString(L"ZUZO_XREC_LAYOUTTHUMBNAIL"), KaDb::kForRead).get());
      int chunks = 0;
      unsigned last = 0;
      for (KaResBufPtr pAt = pRecord->rbChain(); !pAt.isNull(); pAt = pAt->next(), ++chunks)
        last = pAt->getBinaryChunk().length();
      EXPECT_EQ(chunks, c.chunks);
      EXPECT_EQ(last, c.bytes - 127u);
    }
    // Loading takes the preview back, and keeps the block's pointer to itself; the block names its layout again.
    KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForWrite).get())->setLayoutId(KaDbObjectId());
    {
      KaDbLayoutPtr p = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get());
      KaDbLayoutImpl::getImpl(p.get())->m_thumbnailBmp.clear();
      KaDbLayoutImpl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDwg, c.version);
    }
    EXPECT_EQ(has(blockId, L"ACAD_LAYOUTSELFREF"), selfRef);
    // Bytes that are no bitmap stay where they are: nothing of them is lost.
    EXPECT_EQ(has(layoutId, L"ZUZO_XREC_LAYOUTTHUMBNAIL"), !c.image);
    EXPECT_TRUE(blockId->isSet(kStubHardReferenced));
    if (c.version <= KaDb::kDHL_R14)
      EXPECT_EQ(KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForRead).get())->getLayoutId(), layoutId);
    else
      KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForWrite).get())->setLayoutId(layoutId);
    KaDbLayoutPtr p = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForRead).get());
    KaUInt32 size = 0;
    const void* pBytes = p->thumbnailBitmap(size);
    if (c.version > KaDb::kDHL_2010)
    {
      // Newer versions keep a PNG: its bitmap is the image alone.
      EXPECT_EQ(size, 56u);
      EXPECT_EQ(std::memcmp(pBytes, bmp.data(), 16), 0);
      continue;
    }
    EXPECT_EQ(size, c.chunks > 0 && c.image ? c.bytes : 0u);
    if (size > 0)
      EXPECT_EQ(std::memcmp(pBytes, bmp.data(), size), 0);
  }
}

// R13 and R14 find a layout's block by a pointer the block keeps to itself, made once and kept by loading so
// that its handles stay; R12, which holds no objects, gets none.
TEST_F(Layouts, OlderVersionsGetTheBlocksPointerToItselfOnce)
{
  KaStaticRxObject<KaRoundTripHost> host;
  KaDbDatabasePtr pDb = host.createDatabase(true, KaDb::kMetric);
  const KaDbObjectId blockId = pDb->getPaperSpaceId();
  const KaDbObjectId layoutId = KaDbBlockTableRecord::cast(blockId.safeOpenObject().get())->getLayoutId();
  const auto selfRef = [&]() -> KaDbObjectId {
    KaDbObjectPtr pBlock = blockId.safeOpenObject();
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(
        pBlock->extensionDictionary().isNull() ? nullptr : pBlock->extensionDictionary().safeOpenObject().get());
    if (pXDict.isNull() || !pXDict->has(KaString(L"ACAD_LAYOUTSELFREF")))
      return {};
    KaDbXrecordPtr pRecord = KaDbXrecord::cast(pXDict->getAt(KaString(L"ACAD_LAYOUTSELFREF"), KaDb::kForRead).get());
    KaResBufPtr pChain = pRecord->rbChain();
    EXPECT_EQ(pChain->restype(), 340);
    EXPECT_TRUE(pChain->next().isNull());
    return pChain->getObjectId(pDb.get());
  };
  const auto save = [&](KaDb::DwgVersion version) {
    KaDbLayoutPtr p = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get());
    KaDbLayoutImpl::getImpl(p.get())->decomposeObject(p.get(), KaDb::kDwg, version);
  };
  save(KaDb::kDHL_R12);
  EXPECT_TRUE(selfRef().isNull());
  save(KaDb::kDHL_2000);
  EXPECT_TRUE(selfRef().isNull());
  save(KaDb::kDHL_R14);
  EXPECT_EQ(selfRef(), blockId);
  const auto recordId = [&] {
    KaDbObjectPtr pBlock = blockId.safeOpenObject();
    return KaDbDictionary::cast(pBlock->extensionDictionary().safeOpenObject().get())->getAt(KaString(L"ACAD_LAYOUTSELFREF"));
  };
  const KaDbObjectId first = recordId();
  {
    KaDbLayoutPtr p = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForWrite).get());
    KaDbLayoutImpl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDwg, KaDb::kDHL_R14);
  }
  // A second save finds it there.
  save(KaDb::kDHL_R13);
  EXPECT_EQ(selfRef(), blockId);
  EXPECT_EQ(recordId(), first);
}

