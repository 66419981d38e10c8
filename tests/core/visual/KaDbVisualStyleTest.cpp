/*
 * Tests visual styles as database objects and as free-standing containers. A style is a set of
 * properties numbered 0 to 57, each a value with an operation beside it. Typical tests set some
 * properties, write them to an in-memory DWG or DXF filer at a chosen version, read them into a
 * fresh object and compare. What an older layout can't hold is followed through decomposeForSave,
 * which puts it in an extension dictionary record or reports it to the host, and composeForLoad,
 * which takes it back. The tests share a fixture holding one host and one database, and pointers
 * to dictionaries and records are released before code that works on the same objects runs.
 */
#include "KaCmColor.h"
#include "KaCoreFixture.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDefaultVisualStyles.h"
#include "KaDbDictionary.h"
#include "KaDbObjectImpl.h"
#include "KaDbSymbolTable.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbVisualStyle.h"
#include "KaDbVisualStyleDefVSChk.h"
#include "KaDbVisualStyleImpl.h"
#include "KaDbXrecord.h"
#include "KaGiIgnoredTraits.h"
#include "KaGiVisualStyleDataContainer.h"
#include "KaGiVisualStyleImpl.h"
#include "KaGiVisualStyleTraits.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResBuf.h"
#include "KaRoundTripHost.h"
#include "KaStaticRxObject.h"

#include <vector>

namespace
{
// Hangs an empty named objects dictionary on the database and hands the same database back.
// styles() and newStyles() both start from that dictionary, so it has to exist before either is
// called.
KaDbDatabasePtr withNamedObjects(KaDbDatabasePtr pDb)
{
  KaDbDatabaseFiling(pDb.get()).namedObjectsDictionaryId() = pDb->addKaDbObject(KaDbDictionary::createObject());
  return pDb;
}

// Runs f and turns a thrown KaError into its code, so a refusal can be compared in one line. eOk
// means nothing was thrown; an exception of another type passes through to the test framework.
KaResult errorOf(const std::function<void()>& f)
{
  try
  {
    f();
  }
  catch (const KaError& e)
  {
    return e.code();
  }
  return eOk;
}

// Reduces the written groups to their codes in file order, which lets a layout be checked by
// sequence and by count without looking at values.
std::vector<int> codesOf(const KaMemoryDxfFiler& dxf)
{
  std::vector<int> codes;
  for (const auto& g : dxf.groups)
    codes.push_back(g.code);
  return codes;
}

// Gives each test a fresh metric database with a root dictionary but no visual style dictionary. A
// test that needs one calls newStyles() or lets kadbVerifyDefVisualStyles make it.
class VisualStyles : public KaCoreTest
{
protected:
  void SetUp() override
  {
    KaCoreTest::SetUp();
    // The base fixture is set up first and torn down last, so the database exists only while the
    // base set-up is in force.
    m_pDb = withNamedObjects(m_host.createDatabase(false, KaDb::kMetric));
  }
  void TearDown() override
  {
    m_pDb.release();
    KaCoreTest::TearDown();
  }
  // Opens the style dictionary by its key in the root dictionary, for reading unless told
  // otherwise. The root is held by a local pointer and is let go on return.
  KaDbDictionaryPtr styles(KaDb::OpenMode mode = KaDb::kForRead)
  {
    KaDbDictionaryPtr pRoot =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForRead).get());
    return KaDbDictionary::cast(pRoot->getAt(L"ACAD_VISUALSTYLE", mode).get());
  }
  // Adds an empty style dictionary under the root and returns it ready to be filled. The root is
  // opened for write because setAt changes it.
  KaDbDictionaryPtr newStyles()
  {
    KaDbDictionaryPtr pRoot =
        KaDbDictionary::cast(m_pDb->getNamedObjectsDictionaryId().safeOpenObject(KaDb::kForWrite).get());
    KaDbDictionaryPtr p = KaDbDictionary::createObject();
    pRoot->setAt(KaString(L"ACAD_VISUALSTYLE"), p.get());
    return p;
  }

  // Declared before the database, so the host is constructed first and destroyed last.
  KaStaticRxObject<KaRoundTripHost> m_host;
  KaDbDatabasePtr m_pDb;
};

TEST_F(VisualStyles, ContainerDefaultsAndRefusals)
{
  KaSmartPtr<KaGiVisualStyleDataContainer> p = KaGiVisualStyleDataContainer::createObject();
  EXPECT_EQ(p->type(), 10);
  // Ids 0 to 57 are the whole range. Properties 51 and 52 start with operation 0, the others with
  // 1.
  for (int id = 0; id < 58; ++id)
    EXPECT_EQ(p->operation(id), id == 51 || id == 52 ? 0 : 1) << id;
  EXPECT_EQ(p->trait(5).asDouble(), 30.0);
  EXPECT_EQ(p->trait(54).asString(), KaString(L"strokes_ogs.tif"));
  EXPECT_EQ(p->trait(10).asColor().colorMethod(), KaCmEntityColor::kNone);
  EXPECT_EQ(p->operation(58), -1);
  EXPECT_EQ(p->operation(-1), -1);
  // 42 is a marker: it is still there after the call, which shows that an id out of range leaves
  // the operation argument unwritten.
  int op = 42;
  EXPECT_EQ(p->trait(58, &op).type(), KaGiVariant::kUndefined);
  EXPECT_EQ(op, 42);
  EXPECT_FALSE(p->setTrait(58, 1));
  EXPECT_FALSE(p->setTrait(4, KaInt32(1), 1)); // id 4 holds a double
  EXPECT_FALSE(p->setTrait(4, static_cast<const KaGiVariant*>(nullptr), 1));
  // Both refused calls left property 4 whole: the default value 0.6 and the default operation 1.
  EXPECT_EQ(p->trait(4, &op).asDouble(), 0.6);
  EXPECT_EQ(op, 1);
  // With just an id and an int, the container's setTrait changes the operation and keeps the
  // value. A new value needs the three-argument form.
  EXPECT_TRUE(p->setTrait(4, 7));
  EXPECT_EQ(p->operation(4), 7);
  // Bit 8 is already set in property 14, so adding 4 makes 12, and the mask 4 | 8 then finds its
  // bits set.
  EXPECT_TRUE(p->setTraitFlag(14, 4, true));
  EXPECT_TRUE(p->traitFlag(14, 4 | 8));
  // An unknown type is refused and the old one stays. A known type also reconfigures the
  // properties: type 4 brings property 28, the 2D wireframe mark, to true.
  EXPECT_FALSE(p->setType(99));
  EXPECT_EQ(p->type(), 10);
  EXPECT_TRUE(p->setType(4));
  EXPECT_EQ(p->type(), 4);
  EXPECT_TRUE(p->trait(28).asBoolean());
}

TEST_F(VisualStyles, ObjectRefusesBadValuesAndNamesByItsKey)
{
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  // The database object reports by exception what the container reports by returning false. Here
  // the two-argument form passes a value, so the int given to property 4, which holds a double, is
  // a type mismatch and not an operation.
  EXPECT_EQ(errorOf([&] { p->setTrait(58, KaInt32(1)); }), eInvalidInput);
  EXPECT_EQ(errorOf([&] { p->setTrait(4, KaInt32(1)); }), eInvalidInput);
  EXPECT_EQ(errorOf([&] { p->setTrait(6, static_cast<const KaCmColor*>(nullptr)); }), eInvalidInput);
  EXPECT_EQ(p->trait(4).asDouble(), 0.6);
  p->setType(1000); // refused silently
  EXPECT_EQ(p->type(), 10);
  KaString name;
  // The name is looked up in the owning dictionary, so a style without an owner has none to give
  // and the call throws.
  EXPECT_EQ(errorOf([&] { p->name(name); }), eInvalidOwnerObject);
  // The description is set to a different text on purpose: the name read afterwards must be the
  // dictionary key.
  p->setDescription(KaString(L"Something else"));
  newStyles()->setAt(KaString(L"Flat"), p.get());
  p->name(name);
  EXPECT_EQ(name, KaString(L"Flat"));
}

TEST_F(VisualStyles, LayoutsOfEachVersion)
{
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  // Brightness is a value the layouts before 2010 don't carry. Written as 0.75, it reads back as
  // the default 0.0 from 2004 and 2007.
  p->setTrait(26, 0.75);
  struct Case
  {
    KaDb::DwgVersion version;
    double brightness;
  } cases[] = {{KaDb::kDHL_2004, 0.0}, {KaDb::kDHL_2007, 0.0}, {KaDb::kDHL_2010, 0.75}, {KaDb::kDHL_2018, 0.75}};
  std::size_t size2004 = 0;
  for (const Case& c : cases)
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(c.version);
    p->dwgOutFields(&dwg);
    // One filer serves for writing and reading, so it must go back to its start before the fields
    // are read.
    dwg.rewind();
    KaDbVisualStylePtr pBack = KaDbVisualStyle::createObject();
    ASSERT_EQ(pBack->dwgInFields(&dwg), eOk);
    EXPECT_EQ(pBack->trait(26).asDouble(), c.brightness) << c.version;
    if (c.version == KaDb::kDHL_2004)
      size2004 = dwg.bytes().size();
    if (c.version == KaDb::kDHL_2007)
      EXPECT_GT(dwg.bytes().size(), size2004); // the legacy real
  }
  // Returns the codes from the first subclass marker (100) to the end, which drops whatever
  // precedes the style's own data. With no marker the result would be empty, and the fixed-length
  // comparisons below rely on it being longer.
  const auto head = [&](KaDb::DwgVersion version) {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    p->dxfOutFields(&dxf);
    std::vector<int> codes = codesOf(dxf);
    const auto marker = std::find(codes.begin(), codes.end(), 100);
    return std::vector<int>(marker, codes.end());
  };
  const std::vector<int> v2013 = head(KaDb::kDHL_2013);
  // The second 70 is the property count that the 2013 layout adds after 291. The 2010 layout has
  // no such group at that place.
  EXPECT_EQ(std::vector<int>(v2013.begin(), v2013.begin() + 6), (std::vector<int>{100, 2, 70, 177, 291, 70}));
  // Group 176 holds an operation and follows its value, so its count equals the number of
  // properties with an operation in the file: 58 here, 28 in 2010 and none in 2007.
  EXPECT_EQ(std::count(v2013.begin(), v2013.end(), 176), 58);
  const std::vector<int> v2010 = head(KaDb::kDHL_2010);
  EXPECT_EQ(std::vector<int>(v2010.begin(), v2010.begin() + 5), (std::vector<int>{100, 2, 70, 177, 291}));
  EXPECT_EQ(std::count(v2010.begin(), v2010.end(), 176), 28);
  // Group 174, the edge style apply value, belongs to the 2007 layout and is gone from 2010 on.
  EXPECT_EQ(std::count(v2010.begin(), v2010.end(), 174), 0);
  const std::vector<int> v2007 = head(KaDb::kDHL_2007);
  EXPECT_EQ(std::count(v2007.begin(), v2007.end(), 176), 0);
  EXPECT_EQ(std::count(v2007.begin(), v2007.end(), 177), 0);
  EXPECT_EQ(std::count(v2007.begin(), v2007.end(), 174), 1);
  EXPECT_EQ(v2007.back(), 45);
}

// The silhouette width is signed and the isolines unsigned 16-bit, so every layout gives one value back.
TEST_F(VisualStyles, SixteenBitTraitsReadBackAlikeInEveryVersion)
{
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  p->setTrait(21, KaInt32(70000));
  p->setTrait(23, KaInt32(40000));
  // Kept in 16 bits, 70000 becomes 70000 - 65536 = 4464. The same wrap gives 4464 for property 23
  // below.
  EXPECT_EQ(p->trait(21).asInt(), 4464);
  EXPECT_EQ(p->trait(23).asInt(), 40000);
  p->setTrait(21, KaInt32(-3));
  p->setTrait(23, KaInt32(70000));
  EXPECT_EQ(p->trait(21).asInt(), -3);
  EXPECT_EQ(p->trait(23).asInt(), 4464);
  // 40000 is above 32767, so the signed property 21 holds 40000 - 65536 = -25536, while the
  // unsigned property 23 keeps 40000. One input thus shows both readings in each file.
  p->setTrait(21, KaInt32(40000));
  p->setTrait(23, KaInt32(40000));
  for (KaDb::DwgVersion version : {KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2018})
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbVisualStylePtr pDwg = KaDbVisualStyle::createObject();
    ASSERT_EQ(pDwg->dwgInFields(&dwg), eOk);
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    p->dxfOutFields(&dxf);
    KaDbVisualStylePtr pDxf = KaDbVisualStyle::createObject();
    ASSERT_EQ(pDxf->dxfInFields(&dxf), eOk);
    // The DWG and DXF copies must agree with each other as well as with the expected numbers,
    // whichever integer width the layout uses.
    for (const KaDbVisualStylePtr& pBack : {pDwg, pDxf})
    {
      EXPECT_EQ(pBack->trait(21).asInt(), -25536) << version;
      EXPECT_EQ(pBack->trait(23).asInt(), 40000) << version;
    }
  }
}

TEST_F(VisualStyles, DxfReadingOfDamagedOrOlderGroups)
{
  {
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2018);
    dxf.wrSubclassMarker(KaString(L"AcDbVisualStyle"));
    dxf.wrInt16(177, 3);
    // One more than the 58 known properties. The reader must reject the count itself, as no
    // property groups follow it.
    dxf.wrInt16(70, 59);
    KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
    // The object joins the database before reading so that it has a handle, which the error detail
    // quotes.
    m_pDb->addKaDbObject(p);
    // Caught by hand and not through errorOf, because the detail text is checked along with the
    // code.
    try
    {
      p->dxfInFields(&dxf);
      ADD_FAILURE() << "a count of 59 was taken";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), eDwgObjectImproperlyRead);
      EXPECT_EQ(e.detail(), KaString(L"KaDbVisualStyle handle ") + p->objectId().getHandle().ascii() +
                                     L": 59 properties");
    }
  }
  {
    // An operation after a value counts only from 2010 on.
    KaMemoryDxfFiler dxf;
    dxf.setVersion(KaDb::kDHL_2007);
    dxf.wrSubclassMarker(KaString(L"AcDbVisualStyle"));
    // Group 76 lands in property 17 as 3. The 176 after it would set operation 5 in a newer
    // layout; at 2007 it is passed over and the operation stays 1.
    dxf.wrInt16(76, 3);
    dxf.wrInt16(176, 5);
    KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
    ASSERT_EQ(p->dxfInFields(&dxf), eOk);
    int op = 0;
    EXPECT_EQ(p->trait(17, &op).asInt(), 3);
    EXPECT_EQ(op, 1);
  }
}

TEST_F(VisualStyles, RoundTripRecordOfOlderVersions)
{
  m_host.roundTrip = true;
  // The first label shows where the loss starts. The 2010 file holds properties 0 to 27 with their
  // operations, so its record begins at 28. The 2007 and 2004 files hold no operations, so theirs
  // begins with the operation of property 0. 2013 holds everything and gets no record.
  struct Case
  {
    KaDb::DwgVersion version;
    const wchar_t* first; // first label of the record; null: no record
    bool savedBy;
  } cases[] = {{KaDb::kDHL_2010, L"RTVSPost2010Prop28", false},
               {KaDb::kDHL_2007, L"RTVSPropertyOp0", false},
               {KaDb::kDHL_2004, L"RTVSPropertyOp0", true},
               {KaDb::kDHL_2013, nullptr, false}};
  for (const Case& c : cases)
  {
    KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
    m_pDb->addKaDbObject(p);
    KaCmColor rgb;
    rgb.setRGB(10, 20, 30);
    p->setTrait(41, &rgb, 3);
    KaCmColor aci;
    // An indexed colour beside the true colour above, because the record's RGB entry differs for
    // the two.
    aci.setColorIndex(3);
    p->setTrait(44, &aci, 1);
    p->setTrait(5, 12.0, 4);
    // Does what a save does before writing: it moves what the target version can't hold into the
    // extension dictionary. The ACAD extended data appears in the 2004 case alone.
    KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), KaDb::kDxf, c.version);
    EXPECT_EQ(!p->xData(L"ACAD").isNull(), c.savedBy) << c.version;
    const KaDbObjectId xdict = p->extensionDictionary();
    if (!c.first)
    {
      EXPECT_TRUE(xdict.isNull());
      continue;
    }
    KaDbDictionaryPtr pXDict = KaDbDictionary::cast(xdict.safeOpenObject(KaDb::kForRead).get());
    KaDbXrecordPtr pRec = KaDbXrecord::cast(pXDict->getAt(L"ACAD_XREC_ROUNDTRIP", KaDb::kForRead).get());
    ASSERT_FALSE(pRec.isNull());
    KaResBufPtr pChain = pRec->rbChain();
    ASSERT_FALSE(pChain.isNull());
    EXPECT_EQ(pChain->getString(), KaString(c.first));
    // -1 is neither expected result, so a label missing from the chain fails the checks below.
    int rgbValue = -1;
    int aciRgb = -1;
    // The chain alternates a label (102) with its value. Stopping when there is no next buffer
    // keeps q->next() valid inside the loop.
    for (KaResBufPtr q = pChain; !q.isNull() && !q->next().isNull(); q = q->next())
    {
      if (q->restype() == 102 && q->getString() == L"RTVSPost2010Prop41ColorRGB")
        rgbValue = q->next()->getInt32();
      if (q->restype() == 102 && q->getString() == L"RTVSPost2010Prop44ColorRGB")
        aciRgb = q->next()->getInt32();
    }
    // Red, green and blue are packed as 10 * 65536 + 20 * 256 + 30 = 660510. The indexed colour
    // has no RGB of its own and is recorded as 0xFF000000, compared unsigned because the top bit
    // makes the int negative.
    EXPECT_EQ(rgbValue, 660510);
    EXPECT_EQ(static_cast<KaUInt32>(aciRgb), 0xFF000000u);
    // The record and its dictionary are closed here because composeForLoad below takes the
    // record's data back and clears the extension dictionary away.
    pRec.release();
    pXDict.release();
    // What the file could not hold is lost on the way and comes back from the record.
    KaMemoryDxfFiler dxf;
    dxf.setVersion(c.version);
    p->dxfOutFields(&dxf);
    KaDbVisualStylePtr pBack = KaDbVisualStyle::createObject();
    ASSERT_EQ(pBack->dxfInFields(&dxf), eOk);
    int op = 0;
    // Property 41 lies past what these layouts write, so the file alone can't give the colour
    // back.
    EXPECT_NE(pBack->trait(41).asColor(), rgb.entityColor());
    KaDbObjectImpl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDxf, c.version);
    EXPECT_EQ(p->trait(41, &op).asColor(), rgb.entityColor());
    EXPECT_EQ(p->trait(44).asColor().colorIndex(), 3);
    EXPECT_TRUE(p->xData(L"ACAD").isNull());
    // After loading, no trace of the round trip remains: the extended data is gone, and so is the
    // extension dictionary.
    EXPECT_TRUE(p->extensionDictionary().isNull() || p->extensionDictionary().isErased());
  }
}

TEST_F(VisualStyles, WithoutRoundTripTheLossIsNamedAndR14LeavesTheStyleOut)
{
  // With the round trip off there is no record to fill, so the loss is reported to the host
  // instead.
  m_host.roundTrip = false;
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(p);
  KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), KaDb::kDxf, KaDb::kDHL_2010);
  ASSERT_EQ(m_host.texts.size(), 1u);
  // find() returning 0 means the message starts with this text; what follows the colon is left
  // open.
  EXPECT_EQ(m_host.texts[0].find((KaString(L"VISUALSTYLE handle ") + id.getHandle().ascii() + L": ").c_str()), 0);
  EXPECT_TRUE(p->extensionDictionary().isNull());
  p.release();
  KaDbVisualStylePtr pOld = KaDbVisualStyle::createObject();
  const KaDbObjectId oldId = m_pDb->addKaDbObject(pOld);
  KaDbObjectImpl::getImpl(pOld.get())->decomposeForSave(pOld.get(), KaDb::kDxf, KaDb::kDHL_R14);
  // R14 has no place for the style, so the object itself is erased. The host's list still holds
  // the first message, hence two in total.
  EXPECT_TRUE(oldId.isErased());
  EXPECT_EQ(m_host.texts.size(), 2u);
}

TEST_F(VisualStyles, RecordWithAnUnknownLabelStaysAfterWhatItCouldGive)
{
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  m_pDb->addKaDbObject(p);
  p->createExtensionDictionary();
  KaDbDictionaryPtr pXDict = KaDbDictionary::cast(p->extensionDictionary().safeOpenObject(KaDb::kForWrite).get());
  KaDbXrecordPtr pRec = KaDbXrecord::createObject();
  const KaDbObjectId recId = pXDict->setAt(KaString(L"ACAD_XREC_ROUNDTRIP"), pRec.get());
  KaResBufPtr pChain = KaResBuf::newRb(102, KaString(L"RTVSPropertyOp3"));
  KaResBufPtr pLast = pChain;
  // Appends a buffer to the chain and moves the tail on, while pChain keeps pointing at the head
  // that setFromRbChain needs.
  const auto add = [&](KaResBufPtr q) { pLast->setNext(q.get()); pLast = q; };
  // Operation for the label PropertyOp3. No value for property 3 is given, so after loading its
  // value is still the default 0 and just the operation has changed to 9.
  add(KaResBuf::newRb(70, KaInt16(9)));
  add(KaResBuf::newRb(102, KaString(L"RTVSPost2010Prop37")));
  add(KaResBuf::newRb(90, KaInt32(12)));
  add(KaResBuf::newRb(102, KaString(L"RTVSPost2010PropOp37")));
  add(KaResBuf::newRb(70, KaInt16(6)));
  // A label the loader doesn't know. The entries before it are applied, but the record must
  // survive so that this entry isn't lost.
  add(KaResBuf::newRb(102, KaString(L"Something")));
  add(KaResBuf::newRb(70, KaInt16(6)));
  ASSERT_EQ(pRec->setFromRbChain(pChain.get()), eOk);
  pRec.release();
  pXDict.release();
  KaDbObjectImpl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDxf, KaDb::kDHL_2007);
  int op = 0;
  EXPECT_EQ(p->trait(3, &op).asInt(), 0);
  EXPECT_EQ(op, 9);
  EXPECT_EQ(p->trait(37, &op).asInt(), 12);
  EXPECT_EQ(op, 6);
  EXPECT_FALSE(recId.isErased());
}

TEST_F(VisualStyles, BuiltInStylesAndTheirNames)
{
  // Search returns the style's type number and wants the whole key in lower case: one letter more
  // or less is no match. typeOfKey takes either case, yet a trailing blank, extra words or a
  // non-ASCII letter still give -1.
  EXPECT_EQ(KaDbVisualStyleDefVSChk::Search(L"2dwireframe"), 4);
  EXPECT_EQ(KaDbVisualStyleDefVSChk::Search(L"2dwireframex"), -1);
  EXPECT_EQ(KaDbVisualStyleDefVSChk::Search(L"2dwirefram"), -1);
  EXPECT_EQ(KaDbVisualStyleDefVSChk::Search(L"shaded with edges"), 26);
  EXPECT_EQ(KaDbVisualStyleDefVSChk::Search(L"Flat"), -1); // not lowered
  EXPECT_EQ(KaDbVisualStyleDefVSChk::typeOfKey(L"FLAT"), 0);
  EXPECT_EQ(KaDbVisualStyleDefVSChk::typeOfKey(L"Flat "), -1);
  EXPECT_EQ(KaDbVisualStyleDefVSChk::typeOfKey(L"Shaded with edges and more"), -1);
  EXPECT_EQ(KaDbVisualStyleDefVSChk::typeOfKey(L"Fl\u00e4t"), -1);

  // The database has no style dictionary yet, so this call creates both the dictionary and its 24
  // entries.
  kadbVerifyDefVisualStyles(m_pDb.get());
  KaDbDictionaryPtr pStyles = styles();
  ASSERT_FALSE(pStyles.isNull());
  EXPECT_EQ(pStyles->numEntries(), 24u);
  // Opens an entry for reading and casts it. It borrows pStyles, so it can't be used after the
  // release below.
  const auto style = [&](const wchar_t* key) {
    return KaDbVisualStyle::cast(pStyles->getAt(key, KaDb::kForRead).get());
  };
  EXPECT_TRUE(style(L"Flat")->isInternalUseOnly());
  EXPECT_TRUE(style(L"Dim")->isInternalUseOnly());
  EXPECT_FALSE(style(L"Realistic")->isInternalUseOnly());
  EXPECT_EQ(style(L"Shades of Gray")->type(), 23);
  EXPECT_EQ(style(L"2dWireframe")->description(), KaString(L"2dWireframe"));
  // The dictionary is closed before the second check, which has to work on it again.
  pStyles.release();
  // All there: nothing changes.
  kadbVerifyDefVisualStyles(m_pDb.get());
  EXPECT_EQ(styles()->numEntries(), 24u);
}

TEST_F(VisualStyles, BuiltInStylesFillWhatIsMissing)
{
  KaDbDictionaryPtr pStyles = newStyles();
  // Differs from the built-in key in case alone, so it counts as that style. "Hidden " with its
  // blank is a key of its own and doesn't stand in for "Hidden".
  pStyles->setAt(KaString(L"FLAT"), KaDbVisualStyle::createObject().get());
  pStyles->setAt(KaString(L"Hidden "), KaDbVisualStyle::createObject().get());
  KaDbVisualStylePtr pHidden = KaDbVisualStyle::createObject();
  const KaDbObjectId hiddenId = pStyles->setAt(KaString(L"Hidden"), pHidden.get());
  // The entry is added and then erased, leaving an id that no longer leads to a live style. The
  // check must put a new object under the key, which the differing ids prove.
  pHidden->erase();
  pHidden.release();
  pStyles.release();
  kadbVerifyDefVisualStyles(m_pDb.get());
  pStyles = styles();
  // Passes if "Flat" isn't found, or if it leads to the same object as "FLAT". Two separate
  // objects would mean a duplicate had been made.
  EXPECT_FALSE(pStyles->has(KaString(L"Flat")) && pStyles->getAt(KaString(L"Flat")) != pStyles->getAt(KaString(L"FLAT")));
  const KaDbObjectId newHidden = pStyles->getAt(KaString(L"Hidden"));
  EXPECT_FALSE(newHidden.isNull());
  EXPECT_NE(newHidden, hiddenId);
  EXPECT_TRUE(pStyles->has(KaString(L"Hidden ")));
  EXPECT_EQ(pStyles->numEntries(), 25u); // 24 names, "FLAT" for "Flat", and "Hidden "
}
} // namespace

namespace
{
TEST_F(VisualStyles, ValuesOnlyTheOldLayoutHoldsAreNamedWhenLeftOut)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2007);
  dxf.wrSubclassMarker(KaString(L"AcDbVisualStyle"));
  // The value is read from a 2007 file because that layout has a group for it. The 2018 save has
  // none, so the host must be told what is dropped, value included.
  dxf.wrInt16(174, 102);
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  const KaDbObjectId id = m_pDb->addKaDbObject(p);
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), KaDb::kDxf, KaDb::kDHL_2018);
  ASSERT_EQ(m_host.texts.size(), 1u);
  EXPECT_EQ(m_host.texts[0].find((KaString(L"VISUALSTYLE handle ") + id.getHandle().ascii() + L": edge style apply 102").c_str()), 0);
}
} // namespace

namespace
{
// R2000 keeps colours as indexes: the record carries the true colours of the older layout's properties.
TEST_F(VisualStyles, TrueColoursComeBackFromAnR2000File)
{
  m_host.roundTrip = true;
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  m_pDb->addKaDbObject(p);
  KaCmColor rgb;
  rgb.setRGB(10, 20, 30);
  p->setTrait(6, &rgb, 1);
  KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), KaDb::kDxf, KaDb::kDHL_2000);
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2000);
  p->dxfOutFields(&dxf);
  KaDbVisualStylePtr pRead = KaDbVisualStyle::createObject();
  ASSERT_EQ(pRead->dxfInFields(&dxf), eOk);
  EXPECT_FALSE(pRead->trait(6).asColor().isByColor()); // the file gave an index
  // The record hangs on p, while the index came back in pRead. Putting the index into p gives the
  // state of a loaded object: reduced colour and record together, from which composeForLoad
  // restores the RGB value.
  const KaGiVariant indexed = pRead->trait(6);
  p->setTrait(6, &indexed, 1); // as the file read back gives it
  KaDbObjectImpl::getImpl(p.get())->composeForLoad(p.get(), KaDb::kDxf, KaDb::kDHL_2000);
  EXPECT_EQ(p->trait(6).asColor(), rgb.entityColor());
}
} // namespace

// The colour form hands the whole colour to the properties, so a named colour keeps its names through
// the files of every layout that holds names.
TEST_F(VisualStyles, NamedColoursKeepTheirNamesThroughEveryLayout)
{
  KaCmColor ochre;
  ochre.setRGB(200, 120, 30);
  ochre.setNames(L"Ochre", L"Pigments");
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  // Property 15 is the edge colour, present in each layout tested. Property 41 lies past the 28
  // properties of the 2010 layout, so it is compared from 2013 on.
  p->setTrait(15, &ochre, 4);
  p->setTrait(41, &ochre, 4);
  // Reads property 15 through the edge style part, which shows that the part and the property give
  // the same colour.
  EXPECT_EQ(p->edgeStyle().edgeColor().colorName(), KaString(L"Ochre"));
  EXPECT_EQ(p->trait(41).asColor().color(), ochre.color());
  for (KaDb::DwgVersion version : {KaDb::kDHL_2004, KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2018})
  {
    KaMemoryDwgFiler dwg;
    dwg.setVersion(version);
    p->dwgOutFields(&dwg);
    dwg.rewind();
    KaDbVisualStylePtr pDwg = KaDbVisualStyle::createObject();
    ASSERT_EQ(pDwg->dwgInFields(&dwg), eOk);
    KaMemoryDxfFiler dxf;
    dxf.setVersion(version);
    p->dxfOutFields(&dxf);
    KaDbVisualStylePtr pDxf = KaDbVisualStyle::createObject();
    ASSERT_EQ(pDxf->dxfInFields(&dxf), eOk);
    for (const KaDbVisualStylePtr& pBack : {pDwg, pDxf})
    {
      EXPECT_EQ(pBack->edgeStyle().edgeColor().colorName(), KaString(L"Ochre")) << version;
      EXPECT_EQ(pBack->edgeStyle().edgeColor().bookName(), KaString(L"Pigments")) << version;
      EXPECT_EQ(pBack->trait(15).asColor().color(), ochre.color()) << version;
    }
    if (version >= KaDb::kDHL_2013)
      EXPECT_EQ(pDwg->trait(41).asColor().color(), ochre.color());
  }
}

TEST_F(VisualStyles, PartsOfTheObjectAndFreeStandingStyles)
{
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  KaSmartPtr<KaGiEdgeStyleImpl> pEdge = KaDbVisualStyle::createEdgeStyle();
  // Passing true also raises bit 4 in property 14. Copying the part into the object therefore
  // changes two properties: 17 becomes 4, and 14 goes from 8 to 12.
  pEdge->setEdgeWidth(4, true);
  p->setEdgeStyle(*pEdge);
  EXPECT_EQ(p->trait(17).asInt(), 4);
  EXPECT_EQ(p->trait(14).asInt(), 8 | 4);
  KaSmartPtr<KaGiFaceStyleImpl> pFace = KaDbVisualStyle::createFaceStyle();
  pFace->setLightingModel(0);
  p->setFaceStyle(*pFace);
  EXPECT_EQ(p->faceStyle().lightingModel(), 0);
  KaSmartPtr<KaGiDisplayStyleImpl> pDisplay = KaDbVisualStyle::createDisplayStyle();
  pDisplay->setBrightness(0.5);
  p->setDisplayStyle(*pDisplay);
  EXPECT_EQ(p->trait(26).asDouble(), 0.5);
  EXPECT_EQ(p->displayStyle().brightness(), 0.5);
  EXPECT_EQ(KaDbVisualStyle::createVisualStyle()->type(), 10);
}

// The graphics system draws with the object's own properties, or with a 2D wireframe made once while
// property 28 is set; the silhouette colour reads as none either way.
TEST_F(VisualStyles, DrawingAdapterFollowsTheTwoDWireframeMark)
{
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  EXPECT_EQ(p->drawable(), p.get());
  KaDbVisualStyleImpl* pImpl = KaDbVisualStyleImpl::getImpl(p.get());
  p->setTrait(0, KaInt32(3));
  KaCmColor red;
  red.setRGB(255, 0, 0);
  p->setTrait(20, &red);
  // The adapter presents one of two styles: the object's own properties now, the wireframe once
  // property 28 is set. Its address stays the same through the switches.
  KaDbVisualStyleMorpher* pAdapter = pImpl->getVisualStyleMorpher();
  EXPECT_EQ(pAdapter->currentVisualStyle(), &pImpl->props());
  EXPECT_EQ(pAdapter->trait(0).asInt(), 3);
  // The operation argument keeps its 42: the adapter answers for the silhouette colour itself, and
  // the object still holds red.
  int op = 42;
  EXPECT_EQ(pAdapter->trait(20, &op).asColor().colorMethod(), KaCmEntityColor::kNone);
  EXPECT_EQ(op, 42);
  EXPECT_EQ(p->trait(20).asColor().color(), red.color());

  p->setTrait(28, true);
  EXPECT_EQ(pImpl->getVisualStyleMorpher(), pAdapter);
  EXPECT_NE(pAdapter->currentVisualStyle(), &pImpl->props());
  EXPECT_EQ(pAdapter->type(), 4);
  EXPECT_EQ(pAdapter->trait(0).asInt(), 0); // the wireframe's lighting, not the object's
  // Marks the wireframe with a value that isn't the default. Finding 12.0 after switching away and
  // back proves the same wireframe was reused.
  EXPECT_TRUE(pAdapter->setTrait(5, 12.0, 1));
  const KaGiVisualStyle* pWireframe = pAdapter->currentVisualStyle();

  p->setTrait(28, false);
  pImpl->getVisualStyleMorpher();
  EXPECT_EQ(pAdapter->currentVisualStyle(), &pImpl->props());
  // The 12.0 went to the wireframe alone, so the object's own property 5 still reads its default
  // of 30.0.
  EXPECT_EQ(pAdapter->trait(5).asDouble(), 30.0);
  p->setTrait(28, true);
  pImpl->getVisualStyleMorpher();
  EXPECT_EQ(pAdapter->currentVisualStyle(), pWireframe); // kept, not configured again
  EXPECT_EQ(pAdapter->trait(5).asDouble(), 12.0);
}

// The free-standing style's parts keep nothing of their own: they read and write its properties.
TEST_F(VisualStyles, ContainerPartsAreViewsOfItsProperties)
{
  KaSmartPtr<KaGiVisualStyleDataContainer> p = KaGiVisualStyleDataContainer::createObject();
  // Changing one component of the part's colour writes through to property 6; green stays at its
  // default 255.
  p->faceStyle().monoColor().setRed(10);
  EXPECT_EQ(p->trait(6).asColor().red(), 10);
  EXPECT_EQ(p->trait(6).asColor().green(), 255);
  // The container's colour takes no names: the call is refused and the name stays empty.
  EXPECT_FALSE(p->faceStyle().monoColor().setNames(L"Ochre"));
  EXPECT_EQ(p->faceStyle().monoColor().colorName(), KaString());

  // The width is stored either way; the second argument decides bit 4 of property 14. False leaves
  // 8, true gives 8 | 4 = 12.
  p->edgeStyle().setEdgeWidth(3, false);
  EXPECT_EQ(p->trait(17).asInt(), 3);
  EXPECT_EQ(p->trait(14).asInt(), 8);
  p->edgeStyle().setEdgeWidth(3, true);
  EXPECT_EQ(p->trait(14).asInt(), 8 | 4);
  EXPECT_TRUE(p->edgeStyle().isEdgeModifierFlagSet(4));

  p->setTrait(13, 7);
  // The apply value has its own accessor. The loop below shows that setting it disturbs none of
  // the compared properties, and that writing through the parts leaves operations alone: the 7 on
  // property 13 was set directly.
  p->edgeStyle().setEdgeStyleApply(2);
  EXPECT_EQ(p->edgeStyleApply(), 2);
  for (int id = 0; id < 58; ++id)
  {
    EXPECT_EQ(p->operation(id), id == 13 ? 7 : id == 51 || id == 52 ? 0 : 1) << id;
    if (id != 6 && id != 14 && id != 17)
      EXPECT_EQ(p->trait(id), KaGiVisualStyle::defaultValue(id)) << id;
  }

  // Passing true with the colour also switches the mode in property 2 to 3.
  p->faceStyle().setMonoColor(KaCmColor(KaCmEntityColor::kByLayer), true);
  EXPECT_EQ(p->trait(2).asInt(), 3);
  // Flag 4 joins the 1 already in property 25, giving 5.
  p->displayStyle().setDisplaySettingsFlag(4, true);
  EXPECT_EQ(p->trait(25).asInt(), 5);
  EXPECT_EQ(p->displayStyle().displaySettings(), 5u);

  // A part of the object's properties copied in goes through the container's properties.
  KaSmartPtr<KaGiEdgeStyleImpl> pEdge = KaDbVisualStyle::createEdgeStyle();
  pEdge->setSilhouetteWidth(-4);
  pEdge->setHaloGap(6, true);
  pEdge->silhouetteColor().setRGB(1, 2, 3);
  // Copying the part replaces property 14 as a whole. The container had 8 | 4 from the edge width;
  // the part brings 8 | 0x10 from its halo gap, and the 4 is gone.
  p->setEdgeStyle(*pEdge);
  EXPECT_EQ(p->trait(21).asInt(), -4);
  EXPECT_EQ(p->trait(22).asInt(), 6);
  EXPECT_EQ(p->trait(14).asInt(), 8 | 0x10);
  EXPECT_EQ(p->trait(20).asColor().color(), KaCmEntityColor(1, 2, 3).color());
  EXPECT_EQ(p->edgeStyle().silhouetteColor().blue(), 3);
}

namespace
{
// Records which style a drawable hands over. It keeps the bare address and owns nothing, so the
// pointer is good for as long as the style behind it lives.
class StyleTraits : public KaGiVisualStyleTraits
{
public:
  void setVisualStyle(const KaGiVisualStyle& style) override { pStyle = &style; }
  const KaGiVisualStyle* pStyle = nullptr;
};
} // namespace

// Visual-style traits are given the drawing adapter, which follows property 28 at each drawing; traits of
// another kind are given nothing.
TEST_F(VisualStyles, DrawingHandsTheAdapterToVisualStyleTraits)
{
  KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
  p->setTrait(0, KaInt32(3));
  KaCmColor red;
  red.setRGB(255, 0, 0);
  p->setTrait(20, &red);
  StyleTraits traits;
  EXPECT_EQ(p->setAttributes(&traits), 0u);
  ASSERT_NE(traits.pStyle, nullptr);
  EXPECT_EQ(traits.pStyle->trait(0).asInt(), 3);
  EXPECT_EQ(traits.pStyle->trait(20).asColor().colorMethod(), KaCmEntityColor::kNone);
  const KaGiVisualStyle* pAdapter = traits.pStyle;
  p->setTrait(28, true);
  // Cleared so that the next check can pass only if the second call delivers the adapter again.
  traits.pStyle = nullptr;
  p->setAttributes(&traits);
  EXPECT_EQ(traits.pStyle, pAdapter);
  EXPECT_EQ(traits.pStyle->type(), 4);
  EXPECT_EQ(traits.pStyle->trait(0).asInt(), 0);
  KaGiIgnoredTraits other;
  EXPECT_EQ(p->setAttributes(&other), 0u);
}

// An anonymous custom style that nothing shows goes at an older save, before anything is written for it (at
// R14 too, where it would become a proxy); a named one, one of another type, one outside any dictionary, one
// a viewport record shows, and any at a save of the current version stay.
TEST_F(VisualStyles, AnUnusedAnonymousStyleIsErasedAtAnOlderSave)
{
  m_host.roundTrip = true;
  // The case with a viewport record needs a viewport table to add it to.
  kadbCreateStandardTables(m_pDb.get());
  // The id is kept and not the open dictionary, because each case opens it for write anew.
  const KaDbObjectId styles = newStyles()->objectId();
  const struct
  {
    const wchar_t* key; // null: in no dictionary
    int type;
    bool shown;
    KaDb::DwgVersion version;
    bool erased;
  } cases[] = {
      {L"*A", 10, false, KaDb::kDHL_2010, true},     {L"*B", 10, false, KaDb::kDHL_R14, true},
      {L"*C", 10, false, KaDb::kDHL_2000, true},     {L"Named", 10, false, KaDb::kDHL_2010, false},
      {L"*D", 4, false, KaDb::kDHL_2010, false},     {nullptr, 10, false, KaDb::kDHL_2010, false},
      {L"*E", 10, true, KaDb::kDHL_2010, false},     {L"*F", 10, false, KaDb::kDHL_CURRENT, false},
  };
  for (const auto& c : cases)
  {
    KaDbVisualStylePtr p = KaDbVisualStyle::createObject();
    // A keyed style is owned by the dictionary; one without a key goes straight into the database
    // and so has no key that could mark it anonymous.
    const KaDbObjectId id =
        c.key ? KaDbDictionary::cast(styles.safeOpenObject(KaDb::kForWrite).get())->setAt(KaString(c.key), p.get())
              : m_pDb->addKaDbObject(p);
    p->setType(c.type);
    if (c.shown)
    {
      KaDbViewportTablePtr pTable =
          KaDbViewportTable::cast(m_pDb->getViewportTableId().safeOpenObject(KaDb::kForWrite).get());
      KaDbViewportTableRecordPtr pRecord = KaDbViewportTableRecord::createObject();
      pRecord->setName(KaString(L"*Active"));
      pTable->add(pRecord.get());
      // This reference from the viewport record is what makes the style count as shown, and it
      // must be in place before decomposeForSave runs.
      pRecord->setVisualStyle(id);
    }
    {
      // As a save's walk does: the dictionary is open for write while what it owns converts.
      KaDbObjectPtr pOwner = styles.safeOpenObject(KaDb::kForWrite);
      KaDbObjectImpl::getImpl(p.get())->decomposeForSave(p.get(), KaDb::kDwg, c.version);
    }
    const wchar_t* key = c.key ? c.key : L"(none)";
    EXPECT_EQ(id.isErased(), c.erased) << KaString(key).toUtf8();
    // Although the round trip is on, no record may be left on an erased style: the erasing comes
    // before any extension dictionary is made.
    if (c.erased)
      EXPECT_TRUE(p->extensionDictionary().isNull()) << KaString(key).toUtf8();
  }
}
