/*
 * Tests a dictionary that also holds the id of a default entry, and the placeholder object that
 * serves as its content here. The default is filed after the inherited dictionary data, in DWG as
 * a hard pointer and in DXF behind a subclass marker of its own. Data written to an in-memory
 * filer, or built there by hand, is read into a second dictionary and compared. The placeholder
 * brings no data of its own, so its tests look at markers and at skipping.
 */
#include "KaCoreFixture.h"
#include "KaDbDictionaryWithDefault.h"
#include "KaDbPlaceHolder.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"

#include <string>
#include <vector>

namespace
{
class DictionaryWithDefault : public KaDatabaseTest
{
};

// Reduces the output to its group codes in the order written, so a whole layout can be compared at
// once.
std::vector<int> codes(const KaMemoryDxfFiler& f)
{
  std::vector<int> out;
  for (const auto& g : f.groups)
    out.push_back(g.code);
  return out;
}
} // namespace

TEST_F(DictionaryWithDefault, Registration)
{
  ASSERT_NE(KaDbDictionaryWithDefault::desc(), nullptr);
  EXPECT_EQ(KaDbDictionaryWithDefault::desc()->name(), KaString(L"AcDbDictionaryWithDefault"));
  EXPECT_EQ(KaDbDictionaryWithDefault::desc()->myParent(), KaDbDictionary::desc());
  KaDbDictionaryWithDefaultPtr p = KaDbDictionaryWithDefault::createObject();
  EXPECT_FALSE(KaDbDictionary::cast(p.get()).isNull());
  EXPECT_TRUE(p->defaultId().isNull());
  ASSERT_NE(KaDbPlaceHolder::desc(), nullptr);
  EXPECT_EQ(KaDbPlaceHolder::desc()->name(), KaString(L"AcDbPlaceHolder"));
  EXPECT_EQ(KaDbPlaceHolder::createObject()->isA(), KaDbPlaceHolder::desc());
}

TEST_F(DictionaryWithDefault, OlderDwgStillCarriesTheDictionaryFlags)
{
  KaDbDictionaryWithDefaultPtr p = KaDbDictionaryWithDefault::createObject();
  // The dictionary has to be in the database before setAt(), which then gives the new placeholder
  // an id.
  const KaDbObjectId dictId = m_pDb->addKaDbObject(p);
  KaDbPlaceHolderPtr pHolder = KaDbPlaceHolder::createObject();
  const KaDbObjectId holder = p->setAt(L"Normal", pHolder);
  pHolder.release();
  p->setDefaultId(holder);
  KaMemoryDwgFiler out;
  out.setFilerType(KaDb::kFileFiler);
  out.setVersion(KaDb::kDHL_R14);
  p->dwgOutFields(&out);
  // The log ends with the dictionary's own part: three leading values, one name and id pair for
  // the single entry, and the default as a hard pointer. A second entry would add another pair,
  // and six would no longer be the right count.
  const std::vector<std::string> own(out.log.end() - 6, out.log.end());
  EXPECT_EQ(own, (std::vector<std::string>{"wrInt32", "wrInt16", "wrUInt8", "wrString", "wrSoftOwnershipId",
                                           "wrHardPointerId"}));

  KaDbDictionaryWithDefaultPtr q = KaDbDictionaryWithDefault::createObject();
  out.rewind();
  q->dwgInFields(&out);
  EXPECT_EQ(q->defaultId(), holder);
  // The entries read back are found without regard to case, just as in the dictionary that wrote
  // them.
  EXPECT_EQ(q->getAt(KaString(L"normal")), holder);
  // Closes the dictionary opened for write, so that it can be opened again below for read only.
  p.release();

  // No open check on the default.
  KaDbDictionaryWithDefaultPtr r = KaDbDictionaryWithDefault::cast(dictId.safeOpenObject(KaDb::kForRead).get());
  r->setDefaultId(KaDbObjectId());
  EXPECT_TRUE(r->defaultId().isNull());
}

TEST_F(DictionaryWithDefault, DxfGroups)
{
  KaDbDictionaryWithDefaultPtr p = KaDbDictionaryWithDefault::createObject();
  m_pDb->addKaDbObject(p);
  KaDbPlaceHolderPtr pHolder = KaDbPlaceHolder::createObject();
  const KaDbObjectId holder = p->setAt(L"Normal", pHolder);
  p->setDefaultId(holder);
  KaMemoryDxfFiler out;
  p->dxfOutFields(&out);
  ASSERT_GE(out.groups.size(), 2u);
  // The default's marker must directly precede its 340 group, as the last two groups of the
  // output.
  EXPECT_EQ(out.groups[out.groups.size() - 2].text, KaString(L"AcDbDictionaryWithDefault"));
  EXPECT_EQ(out.groups.back().code, 340);
  EXPECT_EQ(out.groups.back().id, holder);

  struct Case
  {
    bool marker;
    bool expectDefault;
  } cases[] = {{true, true}, {false, false}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler in;
    // Appends a group and returns it, so that each line below sets only the member its code needs.
    auto group = [&](int code) -> KaMemoryDxfFilerBase::Group& {
      in.groups.push_back({});
      in.groups.back().code = code;
      return in.groups.back();
    };
    group(100).text = L"AcDbDictionary";
    group(3).text = L"Normal";
    group(350).id = holder;
    if (c.marker)
      group(100).text = L"AcDbDictionaryWithDefault";
    // This group is present in both cases. Without the marker before it, the default stays null,
    // while the entry from the AcDbDictionary part is still read.
    group(340).id = holder;
    KaDbDictionaryWithDefaultPtr q = KaDbDictionaryWithDefault::createObject();
    EXPECT_EQ(q->dxfInFields(&in), eOk);
    EXPECT_EQ(q->defaultId().isNull(), !c.expectDefault) << c.marker;
    EXPECT_EQ(q->getAt(KaString(L"Normal")), holder);
  }
}

TEST_F(DictionaryWithDefault, PlaceHolderDxfMarkerByVersion)
{
  KaDbPlaceHolderPtr p = KaDbPlaceHolder::createObject();
  // Being in the database gives the placeholder the handle and owner that are written as groups 5
  // and 330.
  m_pDb->addKaDbObject(p);
  struct Case
  {
    // Only the older version gets the subclass marker, group 100; for 2000 the output stops after
    // the owner.
    KaDb::DwgVersion version;
    std::vector<int> codes;
  } cases[] = {{KaDb::kDHL_R14, {5, 330, 100}}, {KaDb::kDHL_2000, {5, 330}}};
  for (const Case& c : cases)
  {
    KaMemoryDxfFiler out;
    out.setVersion(c.version);
    p->dxfOutFields(&out);
    EXPECT_EQ(codes(out), c.codes) << c.version;
  }
  // Everything after its marker is read and ignored.
  KaMemoryDxfFiler in;
  in.groups.push_back({});
  in.groups.back().code = 100;
  in.groups.back().text = L"AcDbPlaceHolder";
  in.groups.push_back({});
  in.groups.back().code = 1;
  EXPECT_EQ(p->dxfInFields(&in), eOk);
  // Reaching the end shows that the group after the marker was consumed and not left for the next
  // reader.
  EXPECT_TRUE(in.atEOF());
}
