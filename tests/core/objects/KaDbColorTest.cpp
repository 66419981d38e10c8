/*
 * Checks how a colour object with colour and book names passes through old and new file formats.
 * The fixture puts one named colour into a database; save() runs the step before writing, which
 * for an R2000 DWG adds the colour to the ACAD extended data, and load() runs the step after
 * reading, which takes it out again. The DXF tests collect or feed groups through a memory filer
 * instead.
 */
#include "KaCoreFixture.h"
#include "KaDbColor.h"
#include "KaDbStub.h"
#include "KaDbValueServices.h"
#include "KaMemoryDxfFiler.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <string>
#include <vector>

namespace
{
class DbColor : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    m_pDb = m_host.createDatabase(false, KaDb::kEnglish);
    m_pColor = KaDbColor::createObject();
    // The colour needs an object id, since save() and load() reach its stub through it.
    m_pDb->addKaDbObject(m_pColor);
    KaCmColor named;
    named.setRGB(10, 20, 30);
    named.setNames(L"Sky", L"Book");
    m_pColor->setColor(named);
  }
  void TearDown() override
  {
    m_pColor.release();
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  void save(KaDb::SaveType type, KaDb::DwgVersion version)
  {
    KaDbObjectImpl::getImpl(m_pColor.get())->decomposeForSave(m_pColor.get(), type, version);
    // Clearing the flag lets a further save in the same test start from the same stub state.
    static_cast<KaDbStub*>(m_pColor->objectId())->setFlags(kStubOwnershipChecked, false);
  }
  void load()
  {
    static_cast<KaDbStub*>(m_pColor->objectId())->setFlags(kStubComposedForLoad, false);
    m_pColor->composeForLoad(KaDb::kDwg, KaDb::kDHL_2000, nullptr);
  }
  std::vector<int> acadCodes() const
  {
    std::vector<int> codes;
    for (KaResBufPtr p = m_pColor->xData(L"ACAD"); !p.isNull(); p = p->next())
      codes.push_back(p->restype());
    return codes;
  }

  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
  KaDbColorPtr m_pColor;
};

TEST_F(DbColor, TheColourTravelsInExtendedDataForR2000DwgAndComesBack)
{
  // Data of another kind in the same section: it must survive the colour being added and taken
  // out.
  KaResBufPtr pOwn = KaResBuf::newRb(1001, KaString(L"ACAD"));
  pOwn->setNext(KaResBuf::newRb(1070, KaInt16(42)).get());
  m_pColor->setXData(pOwn.get());

  save(KaDb::kDwg, KaDb::kDHL_2000);
  EXPECT_EQ(acadCodes(), (std::vector<int>{1001, 1000, 1070, 1071, 1000, 1070})) << "the section goes first";
  // Four steps from the 1001 group lead past 1000, 1070 and 1071 to the second 1000, which holds
  // book and colour name joined by a dollar sign.
  KaResBufPtr pKey = m_pColor->xData(L"ACAD")->next()->next()->next()->next();
  EXPECT_EQ(pKey->getString(), KaString(L"Book$Sky"));

  m_pColor->setColor(KaCmColor()); // what the object data of the old file holds is the index only
  load();
  EXPECT_EQ(acadCodes(), (std::vector<int>{1001, 1070}));
  EXPECT_TRUE(m_pColor->cmColor().isByColor());
  EXPECT_EQ(m_pColor->cmColor().green(), 20);
  EXPECT_EQ(m_pColor->cmColor().colorName(), KaString(L"Sky"));
  EXPECT_EQ(m_pColor->cmColor().bookName(), KaString(L"Book"));
}

TEST_F(DbColor, LaterVersionsAndDxfAddNoExtendedData)
{
  save(KaDb::kDxf, KaDb::kDHL_2000);
  save(KaDb::kDwg, KaDb::kDHL_2004);
  EXPECT_TRUE(m_pColor->xData(L"ACAD").isNull());

  struct Case
  {
    KaDb::DwgVersion version;
    std::vector<int> codes;
  } cases[] = {{KaDb::kDHL_2000, {100}}, {KaDb::kDHL_2004, {100, 62, 420, 430}}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler out;
    out.setVersion(c.version);
    m_pColor->dxfOutFields(&out);
    std::vector<int> own;
    bool after = false;
    // The flag turns on at the first group 100 and stays on, so the marker itself is collected and
    // the groups before it are not.
    for (const auto& g : out.groups)
      if ((after = after || g.code == 100))
        own.push_back(g.code);
    EXPECT_EQ(own, c.codes) << c.version;
  }
}

TEST_F(DbColor, DxfReadingNeedsTheMarker)
{
  KaMemoryDxfFiler bare;
  bare.groups.push_back({});
  bare.groups.back().code = 62;
  bare.groups.back().integer = 3;
  ASSERT_EQ(m_pColor->dxfInFields(&bare), eOk);
  EXPECT_TRUE(m_pColor->cmColor().isByColor()) << "no marker: unchanged";

  // The marker alone is enough to replace the colour: with no colour groups after it, the result
  // is ByLayer and not the old value.
  KaMemoryDxfFiler marker;
  marker.groups.push_back({});
  marker.groups.back().code = 100;
  marker.groups.back().text = L"AcDbColor";
  ASSERT_EQ(m_pColor->dxfInFields(&marker), eOk);
  EXPECT_TRUE(m_pColor->cmColor().isByLayer());
}

// A bad index in the object's groups is repaired, and the warning names the object read.
TEST_F(DbColor, ARepairedIndexNamesTheObjectRead)
{
  KaMemoryDxfFiler filer;
  filer.setDatabase(m_pDb.get());
  filer.groups.push_back({});
  filer.groups.back().code = 100;
  filer.groups.back().text = L"AcDbColor";
  filer.groups.push_back({});
  filer.groups.back().code = 62;
  filer.groups.back().integer = -4;
  ASSERT_EQ(m_pColor->dxfIn(&filer), eOk);
  EXPECT_TRUE(m_pColor->cmColor().isByLayer());
  ASSERT_EQ(m_host.texts.size(), 1u);
  // Just the start of the message is compared: the object name followed by a colon and a blank.
  const std::wstring name = (KaDbValueServices::get().objectName(m_pColor.get()) + L": ").c_str();
  EXPECT_EQ(std::wstring(m_host.texts[0].c_str()).substr(0, name.size()), name);
}

TEST_F(DbColor, ACutSectionIsReportedAndLeftAlone)
{
  // The chain stops after the 1070, where a whole section goes on with a 1071 and a 1000 holding
  // the key.
  KaResBufPtr pChain = KaResBuf::newRb(1001, KaString(L"ACAD"));
  pChain->setNext(KaResBuf::newRb(1000, KaString(L"DBColXD")).get());
  pChain->next()->setNext(KaResBuf::newRb(1070, KaInt16(3)).get());
  m_pColor->setXData(pChain.get());
  load();
  EXPECT_EQ(acadCodes(), (std::vector<int>{1001, 1000, 1070}));
  EXPECT_EQ(m_host.warnings, std::vector<KaResult>{eInvalidResBuf});
  EXPECT_EQ(m_pColor->cmColor().colorName(), KaString(L"Sky"));
}
} // namespace
