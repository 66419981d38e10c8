/*
 * Builds attribute and attribute definition objects, sends them through in-memory DWG and DXF
 * filers and checks that what is read back matches what was written. The round-trip test is driven
 * by a table of rows, each pairing a maker with a comparison, so that one loop serves both types.
 * Other tests write groups or bytes by hand, which checks the readers against fixed input and not
 * just against their own writers. A DWG filer must be rewound between writing and reading. The
 * fixture's database and log lines serve the tests that need an object in a database or a logged
 * message.
 */
#include "KaDbAttribute.h"
#include "KaDbAttributeDefinition.h"
#include "KaDbAttributeTextImpl.h"
#include "KaDbMText.h"
#include "KaDbMTextImpl.h"
#include "KaDbAuditInfo.h"
#include "KaEntityClassFixture.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <numbers>
#include <vector>

// ATTRIB and ATTDEF: every field through every version's DXF form (R12 form up to R12) and DWG form,
// the groups as drawings give them, the multiline part kept or named, audit, transformBy and extents.
namespace
{
// Adds no state of its own: m_pDb, m_host and logged() are inherited from the base fixture.
class Attributes : public KaEntityClassDbTest
{
protected:
  void SetUp() override
  {
    KaEntityClassDbTest::SetUp();
  }
};

// A template because the attribute and the definition offer the same setters but neither is a kind
// of the other. The constant flag is left alone here; the ATTDEF row sets it afterwards.
template <class T>
void setAll(T* p)
{
  p->setPosition({1, 2, 3});
  p->setHorizontalMode(KaDb::kTextCenter);
  p->setVerticalMode(KaDb::kTextTop);
  p->setAlignmentPoint({4, 2, 3});
  p->setTextString(KaString(L"value"));
  EXPECT_EQ(p->setHeight(2.5), eOk);
  p->setRotation(0.5);
  EXPECT_EQ(p->setTag(KaString(L"PART_NO")), eOk);
  p->setInvisible(true);
  p->setVerifiable(true);
  p->setPreset(true);
  EXPECT_EQ(p->setFieldLength(12), eOk);
  p->setLockPositionInBlock(true);
}

// Both objects must really be of type T, since the casts are unchecked. The source goes first,
// because the lock rule looks at the first object only.
template <class T>
bool same(const KaDbObject* a, const KaDbObject* b, int version)
{
  const T* x = static_cast<const T*>(a);
  const T* y = static_cast<const T*>(b);
  // A set lock is compared only from 2007 on. With the lock set in the source and version 2004,
  // lockKept is false and the lock is skipped; with the lock clear in the source, the copy must
  // have it clear in every version.
  const bool lockKept = version >= KaDb::kDHL_2007 || !x->lockPositionInBlock();
  return kaNear(x->position(), y->position()) && kaNear(x->alignmentPoint(), y->alignmentPoint()) &&
         x->textString() == y->textString() && kaNear(x->height(), y->height()) &&
         kaNear(x->rotation(), y->rotation()) && x->horizontalMode() == y->horizontalMode() &&
         x->verticalMode() == y->verticalMode() && x->tag() == y->tag() && x->isInvisible() == y->isInvisible() &&
         x->isConstant() == y->isConstant() && x->isVerifiable() == y->isVerifiable() &&
         x->isPreset() == y->isPreset() && x->fieldLength() == y->fieldLength() &&
         (!lockKept || x->lockPositionInBlock() == y->lockPositionInBlock());
}

// Adds the prompt, which the shared comparison can't cover because it also has to compile for
// plain attributes.
bool sameDefinition(const KaDbObject* a, const KaDbObject* b, int version)
{
  return same<KaDbAttributeDefinition>(a, b, version) &&
         static_cast<const KaDbAttributeDefinition*>(a)->prompt() == static_cast<const KaDbAttributeDefinition*>(b)->prompt();
}

// All that the round-trip loop knows of a type: its label in failure messages, how to make a
// filled source and how to compare it with a copy at a given version.
struct Row
{
  const char* name;
  std::function<KaDbObjectPtr()> make;
  std::function<bool(const KaDbObject*, const KaDbObject*, int)> same;
};

// The objects are made inside lambdas, so nothing is created while this table is initialised
// before main; each make() call builds a new object once the test is running.
const Row kRows[] = {
    {"ATTRIB",
     [] {
       KaDbAttributePtr p = KaDbAttribute::createObject();
       setAll(p.get());
       return KaDbObjectPtr(p);
     },
     same<KaDbAttribute>},
    {"ATTDEF",
     [] {
       KaDbAttributeDefinitionPtr p = KaDbAttributeDefinition::createObject();
       setAll(p.get());
       p->setConstant(true);
       p->setPrompt(KaString(L"Part number?"));
       return KaDbObjectPtr(p);
     },
     sameDefinition},
};

TEST_F(Attributes, RoundTripInEveryVersionAndBothForms)
{
  const KaDb::DwgVersion dwgVersions[] = {KaDb::kDHL_R13, KaDb::kDHL_R14, KaDb::kDHL_2000, KaDb::kDHL_2004,
                                          KaDb::kDHL_2007, KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018};
  const KaDb::DwgVersion dxfVersions[] = {KaDb::kDHL_R9,   KaDb::kDHL_R10,  KaDb::kDHL_R12,  KaDb::kDHL_R13,
                                          KaDb::kDHL_R14,  KaDb::kDHL_2000, KaDb::kDHL_2004, KaDb::kDHL_2007,
                                          KaDb::kDHL_2010, KaDb::kDHL_2013, KaDb::kDHL_2018};
  for (const Row& row : kRows)
  {
    KaDbObjectPtr pSource = row.make();
    // A freshly created object must not compare equal to the source. Otherwise a reader that
    // filled in nothing would still pass the checks below.
    EXPECT_FALSE(row.same(pSource.get(), KaDbObjectPtr(pSource->isA()->create()).get(), KaDb::kDHL_2018)) << row.name;
    for (KaDb::DwgVersion version : dwgVersions)
      for (KaDb::FilerType type : {KaDb::kFileFiler, KaDb::kCopyFiler})
      {
        KaMemoryDwgFiler dwg;
        dwg.setVersion(version);
        dwg.setFilerType(type);
        // Written and read with the same filer, so version and filer type are the same on both
        // sides; only the position has to be reset in between.
        pSource->dwgOutFields(&dwg);
        KaDbObjectPtr pDwg(pSource->isA()->create());
        dwg.rewind();
        EXPECT_EQ(pDwg->dwgInFields(&dwg), eOk) << row.name << " " << version;
        // Equal fields alone don't prove that the layouts agree: a reader that stops early could
        // still have every compared value. Ending exactly at the last byte shows that it consumed
        // all that the writer put out.
        EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << row.name << " " << version << ": DWG left unread";
        EXPECT_TRUE(row.same(pSource.get(), pDwg.get(), version)) << row.name << " DWG " << version << " filer " << type;
      }
    for (KaDb::DwgVersion version : dxfVersions)
    {
      // Relies on the version values rising with age: R9, R10 and R12 take the R12 pair of
      // methods, R13 and later the other pair. Writer and reader must choose by the same flag.
      const bool r12 = version <= KaDb::kDHL_R12;
      KaMemoryDxfFiler dxf;
      dxf.setVersion(version);
      r12 ? pSource->dxfOutFields_R12(&dxf) : pSource->dxfOutFields(&dxf);
      KaDbObjectPtr pDxf(pSource->isA()->create());
      EXPECT_EQ(r12 ? pDxf->dxfInFields_R12(&dxf) : pDxf->dxfInFields(&dxf), eOk) << row.name << " " << version;
      EXPECT_TRUE(dxf.atEOF()) << row.name << " " << version;
      EXPECT_TRUE(row.same(pSource.get(), pDxf.get(), version)) << row.name << " DXF " << version;
    }
  }
}

// Reduces the output to its group codes in the order written. Comparing two such lists checks
// which groups appear and in what order, not their values.
std::vector<int> codes(const KaMemoryDxfFiler& dxf)
{
  std::vector<int> out;
  for (const auto& g : dxf.groups)
    out.push_back(g.code);
  return out;
}

// As a 2018 drawing gives them: the version before the tag, the lock after the flags, the vertical mode
// as 74 under the attribute's marker; written back group for group.
TEST_F(Attributes, GroupsAsDrawingsGiveThem)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbText"));
  dxf.wrPoint3d(10, KaGePoint3d(1, 2, 0), -1);
  dxf.wrDouble(40, 2.0, -1);
  dxf.wrString(1, KaString(L"v"));
  dxf.wrInt16(72, 1);
  dxf.wrPoint3d(11, KaGePoint3d(3, 2, 0), -1);
  dxf.wrSubclassMarker(KaString(L"AcDbAttributeDefinition"));
  dxf.wrInt8(280, 0);
  dxf.wrString(3, KaString(L"prompt"));
  dxf.wrString(2, KaString(L"TAG"));
  dxf.wrInt16(70, 8);
  dxf.wrInt16(73, 5);
  dxf.wrInt16(74, 2);
  dxf.wrInt8(280, 1);
  // The kind of 2018 writers, not the text's generation and alignment.
  dxf.wrInt16(71, 1);
  // Code 72 was already given as 1 in the text part. This second one, after the attribute marker,
  // must not replace it.
  dxf.wrInt16(72, 0);
  KaDbAttributeDefinitionPtr p = KaDbAttributeDefinition::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_EQ(p->tag(), KaString(L"TAG"));
  EXPECT_EQ(p->prompt(), KaString(L"prompt"));
  // The 70 group holds bit flags, and 8 is the preset bit.
  EXPECT_TRUE(p->isPreset());
  EXPECT_EQ(p->fieldLength(), 5);
  EXPECT_EQ(p->verticalMode(), KaDb::kTextVertMid);
  // Two 280 groups were given, 0 before the tag and 1 after the flags. A set lock shows that the
  // second was taken, so position tells them apart and not the code.
  EXPECT_TRUE(p->lockPositionInBlock());
  EXPECT_TRUE(kaNear(p->alignmentPoint(), {3, 2, 0}));
  // Still centred from the 72 = 1 of the text part, although 72 = 0 follows later. Likewise the
  // late 71 = 1 must not turn into a mirrored text on the next line.
  EXPECT_EQ(p->horizontalMode(), KaDb::kTextCenter);
  EXPECT_FALSE(p->isMirroredInX());
  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  // The entity writes groups of its own ahead of these, so only the last ones are compared, as
  // many as were given by hand. This relies on the output having at least that many groups.
  std::vector<int> written = codes(out);
  // The entity's own groups come first.
  std::vector<int> tail(written.end() - static_cast<long>(dxf.groups.size()), written.end());
  EXPECT_EQ(tail, codes(dxf));

  // R12: the field length is 73 and the vertical mode 74, no markers, no version or lock.
  KaMemoryDxfFiler r12;
  r12.setVersion(KaDb::kDHL_R12);
  p->dxfOutFields_R12(&r12);
  std::vector<int> r12Codes = codes(r12);
  EXPECT_EQ(std::count(r12Codes.begin(), r12Codes.end(), 100), 0);
  EXPECT_EQ(std::count(r12Codes.begin(), r12Codes.end(), 280), 0);
  // Exactly one, since plain TEXT uses 73 for its vertical mode: if the text part wrote that as
  // well, the count would be two.
  EXPECT_EQ(std::count(r12Codes.begin(), r12Codes.end(), 73), 1);
  EXPECT_EQ(std::count(r12Codes.begin(), r12Codes.end(), 74), 1);
}

// A multiline attribute keeps its embedded text as read; versions before 2007 get the single line, named.
TEST_F(Attributes, MultilinePartKeptOrNamed)
{
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  dxf.wrSubclassMarker(KaString(L"AcDbText"));
  dxf.wrPoint3d(10, KaGePoint3d(0, 0, 0), -1);
  dxf.wrDouble(40, 1.0, -1);
  dxf.wrString(1, KaString(L"one two"));
  dxf.wrSubclassMarker(KaString(L"AcDbAttribute"));
  dxf.wrInt8(280, 0);
  dxf.wrString(2, KaString(L"NOTE"));
  dxf.wrInt16(70, 0);
  dxf.wrInt8(280, 0);
  // From here on the codes 10, 40, 71, 1 and 11 are used again, but for the embedded text. The
  // reader must keep them apart from the attribute's own fields of the same codes.
  dxf.wrEmbeddedObjectStart();
  dxf.wrPoint3d(10, KaGePoint3d(0, 0, 0), -1);
  dxf.wrDouble(40, 1.0, -1);
  dxf.wrDouble(41, 5.0, -1);
  dxf.wrInt16(71, 1);
  // The backslash and P are the MTEXT paragraph break. The attribute's own text above holds the
  // same words on a single line.
  dxf.wrString(1, KaString(L"one\\Ptwo"));
  dxf.wrVector3d(11, KaGeVector3d(1, 0, 0), -1);
  KaDbAttributePtr p = KaDbAttribute::createObject();
  ASSERT_EQ(p->dxfInFields(&dxf), eOk);
  EXPECT_TRUE(dxf.atEOF());
  // No kind group was given before the embedded part, so its presence alone makes the attribute
  // multiline.
  EXPECT_TRUE(p->isMTextAttribute());
  // The log message checked at the end names the attribute by its handle, so it joins the database
  // before anything is written.
  m_pDb->addKaDbObject(p);

  KaMemoryDxfFiler out;
  out.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&out);
  std::vector<int> written = codes(out);
  std::vector<int> tail(written.end() - static_cast<long>(dxf.groups.size()), written.end());
  EXPECT_EQ(tail, codes(dxf));
  // Must come before the 2004 write below, which does log. A 2018 file holds the whole multiline
  // part, so there is nothing to report.
  EXPECT_TRUE(m_host.lines.empty());

  // The transform must keep the embedded part as well as scale the text: the height goes from 1.0
  // to 2.0, and the object read back is still multiline.
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::scaling(2.0)), eOk);
  KaMemoryDxfFiler scaled;
  scaled.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&scaled);
  KaDbAttributePtr q = KaDbAttribute::createObject();
  ASSERT_EQ(q->dxfInFields(&scaled), eOk);
  EXPECT_TRUE(q->isMTextAttribute());
  EXPECT_TRUE(kaNear(q->height(), 2.0));

  KaMemoryDxfFiler older;
  older.setVersion(KaDb::kDHL_2004);
  older.setFilerType(KaDb::kFileFiler);
  p->dxfOutFields(&older);
  // Code 101 starts an embedded object, so none may appear in the 2004 output.
  EXPECT_EQ(std::count_if(older.groups.begin(), older.groups.end(), [](const auto& g) { return g.code == 101; }), 0);
  EXPECT_TRUE(logged(KaString(L"ATTRIB handle ") + p->getDbHandle().ascii() + L": multiline text written as its single line"));
}

// Copies (clone, undo) carry the multiline part whole in every version; a DWG 2018 file's multiline part
// (an MTEXT body after the kind) is read, its annotative data and unknown kinds refused, never misread.
TEST_F(Attributes, MultilinePartInDwgForms)
{
  KaDbMTextPtr pMText = KaDbMText::createObject();
  pMText->setContents(KaString(L"first\\Psecond"));
  pMText->setLocation(KaGePoint3d(1, 2, 0));
  pMText->setWidth(6.0);
  for (bool definition : {false, true})
  {
    KaDbObjectPtr pSource = definition ? KaDbObjectPtr(KaDbAttributeDefinition::createObject().get())
                                       : KaDbObjectPtr(KaDbAttribute::createObject().get());
    if (definition)
      KaDbAttributeDefinition::cast(pSource.get())->setMTextAttributeDefinition(pMText.get());
    else
      KaDbAttribute::cast(pSource.get())->setMTextAttribute(pMText.get());
    // Picks the cast from the definition flag, because the two classes each have their own
    // isMTextAttribute() and share it through no base used here.
    const auto multiline = [definition](const KaDbObject* p) {
      return definition ? KaDbAttributeDefinition::cast(p)->isMTextAttribute()
                        : KaDbAttribute::cast(p)->isMTextAttribute();
    };
    ASSERT_TRUE(multiline(pSource.get()));
    for (KaDb::DwgVersion version : {KaDb::kDHL_R14, KaDb::kDHL_2007, KaDb::kDHL_2018})
    {
      KaMemoryDwgFiler dwg;
      dwg.setVersion(version);
      dwg.setFilerType(KaDb::kCopyFiler);
      pSource->dwgOutFields(&dwg);
      dwg.rewind();
      KaDbObjectPtr pCopy(pSource->isA()->create());
      ASSERT_EQ(pCopy->dwgInFields(&dwg), eOk) << version;
      EXPECT_EQ(dwg.tell(), dwg.bytes().size()) << version;
      EXPECT_TRUE(multiline(pCopy.get())) << "copy " << version << (definition ? " definition" : "");
    }
  }

  // Lays out the attribute's part of a 2018 file by hand, in the order the reader takes it: a zero
  // byte, the kind, the MTEXT body, the annotative value, the tag and three zero values. The filer
  // is returned already rewound. Kind and annotative value are parameters so that the refusals
  // below can use the same layout.
  const auto file = [&](KaUInt8 kind, KaInt16 annotative) {
    auto pDwg = std::make_unique<KaMemoryDwgFiler>();
    pDwg->setVersion(KaDb::kDHL_2018);
    pDwg->setFilerType(KaDb::kFileFiler);
    pDwg->wrUInt8(0);
    pDwg->wrUInt8(kind);
    KaDbMTextImpl::dwgOutBodyOf(pMText.get(), pDwg.get());
    pDwg->wrInt16(annotative);
    pDwg->wrString(KaString(L"NOTE"));
    pDwg->wrInt16(0);
    pDwg->wrUInt8(0);
    pDwg->wrBool(false);
    pDwg->rewind();
    return pDwg;
  };
  KaDbAttributePtr pRead = KaDbAttribute::createObject();
  auto pDwg = file(2, 0);
  // Called directly and not through dwgInFields, because these bytes hold just the attribute's
  // part, with no entity or text data in front.
  ASSERT_EQ(KaDbAttributeTextImpl::dwgInAttribute(pRead.get(), pDwg.get()), eOk);
  EXPECT_EQ(pDwg->tell(), pDwg->bytes().size());
  EXPECT_TRUE(pRead->isMTextAttribute());
  EXPECT_EQ(pRead->tag(), KaString(L"NOTE"));
  KaSmartPtr<KaDbMText> pBack = pRead->getMTextAttribute();
  ASSERT_FALSE(pBack.isNull());
  EXPECT_EQ(pBack->contents(), KaString(L"first\\Psecond"));
  // Written to a 2018 DXF, the kind says multiline.
  KaMemoryDxfFiler dxf;
  dxf.setVersion(KaDb::kDHL_2018);
  pRead->dxfOutFields(&dxf);
  // The value is tested along with the code, since an embedded text can have a 71 group of its
  // own.
  EXPECT_TRUE(std::any_of(dxf.groups.begin(), dxf.groups.end(), [](const auto& g) { return g.code == 71 && g.integer == 2; }));
  // Written back to a 2018 file in that form (attribute and definition each of its kind), read back equal;
  // older files get the single line, named.
  for (bool definition : {false, true})
  {
    KaDbEntityPtr pSource = definition ? KaDbEntityPtr(KaDbAttributeDefinition::createObject().get())
                                       : KaDbEntityPtr(KaDbAttribute::createObject().get());
    KaDbAttributeTextImpl* pImpl = static_cast<KaDbAttributeTextImpl*>(KaDbObjectImpl::getImpl(pSource.get()));
    // Moves the state read above into an object of either type. The cast holds for both because
    // their implementations share KaDbAttributeTextImpl, so a definition can take over what an
    // attribute read.
    pImpl->copyAttributeText(*static_cast<KaDbAttributeTextImpl*>(KaDbObjectImpl::getImpl(pRead.get())));
    KaMemoryDwgFiler out;
    out.setVersion(KaDb::kDHL_2018);
    out.setFilerType(KaDb::kFileFiler);
    KaDbAttributeTextImpl::dwgOutAttribute(pSource.get(), &out);
    out.rewind();
    // Skips the leading byte to reach the kind: 2 for an attribute, 4 for a definition. The filer
    // is then rewound so that the reader starts from the first byte again.
    out.rdUInt8();
    EXPECT_EQ(out.rdUInt8(), definition ? 4 : 2);
    out.rewind();
    KaDbEntityPtr pBack = KaDbEntity::cast(pSource->isA()->create().get());
    ASSERT_EQ(KaDbAttributeTextImpl::dwgInAttribute(pBack.get(), &out), eOk);
    EXPECT_EQ(out.tell(), out.bytes().size());
    const KaDbAttributeTextImpl* pBackImpl = static_cast<const KaDbAttributeTextImpl*>(KaDbObjectImpl::getImpl(pBack.get()));
    // Stops the test on a mismatch, because the loop below indexes both lists up to the source's
    // size.
    ASSERT_EQ(pBackImpl->m_embedded.size(), pImpl->m_embedded.size()) << definition;
    for (std::size_t i = 0; i < pImpl->m_embedded.size(); ++i)
    {
      EXPECT_EQ(pBackImpl->m_embedded[i]->restype(), pImpl->m_embedded[i]->restype()) << i;
      EXPECT_TRUE(*pBackImpl->m_embedded[i] == *pImpl->m_embedded[i]) << "group " << pImpl->m_embedded[i]->restype();
    }
    EXPECT_EQ(pBackImpl->m_tag, KaString(L"NOTE"));
    EXPECT_EQ(pBackImpl->m_text, pImpl->m_text);
  }
  // Kind 2 is known but comes with a non-zero annotative value, so it is refused as not
  // implemented; kind 7 is unknown and counts as invalid input, even with the annotative value 0.
  for (const auto& [kind, annotative, code] : {std::tuple{KaUInt8(2), KaInt16(3), eNotImplementedYet},
                                               std::tuple{KaUInt8(7), KaInt16(0), eInvalidInput}})
  {
    auto pBad = file(kind, annotative);
    try
    {
      // The refusal is expected as a thrown KaError and not as a returned status, so reaching the
      // next line means that the data was accepted.
      KaDbAttributeTextImpl::dwgInAttribute(KaDbAttribute::createObject().get(), pBad.get());
      ADD_FAILURE() << "kind " << int(kind) << " read";
    }
    catch (const KaError& e)
    {
      EXPECT_EQ(e.code(), code);
    }
  }
}

// Refusals come back as a status here, not as an exception. The last two checks fix the class
// relations: a definition is a kind of text but not a kind of attribute, so code handling both
// must tell them apart.
TEST_F(Attributes, SettersRefuseBadValues)
{
  KaDbAttributePtr p = KaDbAttribute::createObject();
  EXPECT_EQ(p->setTag(KaString()), eInvalidInput);
  EXPECT_EQ(p->setTag(KaString(L"A B")), eInvalidInput);
  EXPECT_EQ(p->setFieldLength(-1), eInvalidInput);
  EXPECT_FALSE(p->isMTextAttribute());
  KaDbAttributeDefinitionPtr d = KaDbAttributeDefinition::createObject();
  EXPECT_TRUE(d->isKindOf(KaDbText::desc()));
  EXPECT_FALSE(d->isKindOf(KaDbAttribute::desc()));
}

// Bad values are brought in through DXF, because setters such as setTag and setFieldLength refuse
// them. The reader must take them as they are and return eOk, leaving the repair to audit. Each
// case spoils a single field, which is why exactly one fix is expected.
TEST_F(Attributes, AuditFindsAndRepairsOwnFields)
{
  struct Case
  {
    const char* name;
    const wchar_t* tag;
    KaInt16 flags;
    KaInt16 fieldLength;
    const wchar_t* fixedTag;
  } cases[] = {
      {"empty tag", L"", 0, 0, L"TAG"},
      {"tag with spaces", L"A B", 0, 0, L"A_B"},
      {"unknown flags", L"T", 0x31, 0, L"T"},
      {"negative field length", L"T", 0, -4, L"T"},
  };
  for (const Case& c : cases)
    for (bool definition : {false, true})
    {
      KaMemoryDxfFiler dxf;
      dxf.setVersion(KaDb::kDHL_2018);
      dxf.wrSubclassMarker(KaString(L"AcDbText"));
      dxf.wrString(1, KaString(L"v"));
      dxf.wrSubclassMarker(KaString(definition ? L"AcDbAttributeDefinition" : L"AcDbAttribute"));
      dxf.wrString(2, KaString(c.tag));
      dxf.wrInt16(70, c.flags);
      dxf.wrInt16(73, c.fieldLength);
      KaDbObjectPtr p = definition ? KaDbObjectPtr(KaDbAttributeDefinition::createObject())
                                   : KaDbObjectPtr(KaDbAttribute::createObject());
      ASSERT_EQ(p->dxfInFields(&dxf), eOk) << c.name;
      m_pDb->addKaDbObject(p);
      kaExpectAuditFixesOne(p.get(), c.name);
      const KaString tag = definition ? static_cast<KaDbAttributeDefinition*>(p.get())->tag()
                                      : static_cast<KaDbAttribute*>(p.get())->tag();
      // An empty tag becomes TAG, and a space becomes an underscore, so "A B" turns into "A_B". In
      // the other two cases T must come through unchanged, which shows that repairing flags or
      // length leaves the tag alone.
      EXPECT_EQ(tag, KaString(c.fixedTag)) << c.name;
    }
}

TEST_F(Attributes, TransformByAndExtents)
{
  KaDbAttributePtr p = KaDbAttribute::createObject();
  p->setPosition({1, 0, 0});
  p->setTextString(KaString(L"ab"));
  ASSERT_EQ(p->setHeight(1.0), eOk);
  EXPECT_EQ(p->setTag(KaString(L"T")), eOk);
  KaGeExtents3d box;
  ASSERT_EQ(p->getGeomExtents(box), eOk);
  EXPECT_TRUE(kaNear(box.minPoint(), {1, 0, 0}));
  // The two characters measure one height each here: at height 1.0 the box runs from x = 1 to 1 +
  // 2 = 3 and from y = 0 to 1.
  EXPECT_TRUE(kaNear(box.maxPoint(), {3, 1, 0}));
  // A quarter turn about the z axis through the origin takes (1, 0, 0) to (0, 1, 0), so the
  // position moves as well as the angle, which goes from 0 to pi / 2.
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::rotation(std::numbers::pi / 2, {0, 0, 1})), eOk);
  EXPECT_TRUE(kaNear(p->position(), {0, 1, 0}));
  EXPECT_TRUE(kaNear(p->rotation(), std::numbers::pi / 2));
  EXPECT_EQ(p->tag(), KaString(L"T"));
  // Applied on top of the rotation; the height of 1.0 becomes 3.0.
  ASSERT_EQ(p->transformBy(KaGeMatrix3d::scaling(3.0)), eOk);
  EXPECT_TRUE(kaNear(p->height(), 3.0));
}
} // namespace
