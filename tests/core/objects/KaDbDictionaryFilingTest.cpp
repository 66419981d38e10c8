/*
 * Checks byte for byte and group for group what a dictionary writes and reads. Expected DWG output
 * is built by hand in a second memory filer and compared with that of dwgOutFields(); the written
 * filer is then rewound and read into a new dictionary. A file read drops blank slots and
 * renumbers anonymous keys, while a copy keeps the slots and the counter. The DXF tests compare
 * the groups after the subclass marker, or feed a made list of groups to dxfInFields().
 */
#include "KaDictionaryFixture.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryImpl.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"

#include <string>
#include <vector>

namespace
{
// A DXF group that compares as a whole: the defaulted operator looks at code, text, integer and
// id, so an expected group must give the unused ones as empty, 0 and null.
struct Group
{
  int code;
  std::wstring text;
  KaInt64 integer;
  KaDbObjectId id;
  bool operator==(const Group&) const = default;
};
using Groups = std::vector<Group>;

class DictionaryFiling : public KaDictionaryFixture
{
protected:
  // The common head a memory filer carries for an object without owner, reactors or extension dictionary.
  static void writeHead(KaMemoryDwgFiler& f)
  {
    f.wrSoftPointerId(KaDbObjectId());
    f.wrInt32(0);
    f.wrBool(true);
    f.wrBool(false);
  }
  // The groups after the subclass marker of the given name.
  static Groups groupsAfter(const KaMemoryDxfFiler& f, const wchar_t* marker)
  {
    Groups out;
    bool on = false;
    for (const auto& g : f.groups)
    {
      // The flag is tested before it is set, so the marker itself is left out and all later groups
      // are kept.
      if (on)
        out.push_back({g.code, g.text.str(), g.integer, g.id});
      else if (g.code == 100 && g.text == marker)
        on = true;
    }
    return out;
  }

};
} // namespace

TEST_F(DictionaryFiling, FileWriteKeepsTheBlankSlotAndReadingDropsIt)
{
  KaDbDictionaryPtr p = open();
  const KaDbObjectId a = add(p, L"a");
  add(p, L"b");
  const KaDbObjectId c = add(p, L"c");
  p->remove(KaString(L"b"));

  KaMemoryDwgFiler out;
  out.setFilerType(KaDb::kFileFiler);
  p->dwgOutFields(&out);
  KaMemoryDwgFiler expected;
  writeHead(expected);
  // Three slots, not two entries: removing b leaves its slot, which is written with an empty key
  // and a null id.
  expected.wrInt32(3);
  expected.wrInt16(1);
  expected.wrUInt8(0);
  expected.wrString(L"a");
  expected.wrSoftOwnershipId(a);
  expected.wrString(L"");
  expected.wrSoftOwnershipId(KaDbObjectId());
  expected.wrString(L"c");
  expected.wrSoftOwnershipId(c);
  EXPECT_EQ(out.bytes(), expected.bytes());
  // The log holds the names of the calls, so it also shows a value written through another method
  // that gives the same bytes.
  EXPECT_EQ(out.log, expected.log);

  KaDbDictionaryPtr q = KaDbDictionary::createObject();
  out.rewind();
  q->dwgInFields(&out);
  EXPECT_EQ(q->numEntries(), 2u);
  EXPECT_EQ(KaDbDictionaryImpl::getImpl(q)->items().size(), 2u);
  EXPECT_EQ(q->getAt(KaString(L"c")), c);
}

TEST_F(DictionaryFiling, CopyFilerKeepsBlankSlotsAndTheCounter)
{
  KaDbDictionaryPtr p = open();
  p->setTreatElementsAsHard(true);
  // A key starting with an asterisk is replaced by *A and the next counter value, here *A1.
  const KaDbObjectId a = add(p, L"*x");
  add(p, L"b");
  p->remove(KaString(L"b"));

  KaMemoryDwgFiler out; // copy filer: no owner in the head, the counter and hard ids after the flags
  p->dwgOutFields(&out);
  KaMemoryDwgFiler expected;
  expected.wrInt32(0);
  expected.wrBool(true);
  expected.wrBool(false);
  expected.wrInt32(2);
  expected.wrInt16(1);
  expected.wrUInt8(1);
  // The counter follows the hard flag for a copy filer; the file filer leaves it out.
  expected.wrInt32(1);
  expected.wrString(L"*A1");
  expected.wrHardOwnershipId(a);
  expected.wrString(L"");
  expected.wrHardOwnershipId(KaDbObjectId());
  EXPECT_EQ(out.bytes(), expected.bytes());

  KaDbDictionaryPtr q = KaDbDictionary::createObject();
  out.rewind();
  q->dwgInFields(&out);
  KaDbDictionaryImpl* pImpl = KaDbDictionaryImpl::getImpl(q);
  EXPECT_EQ(pImpl->items().size(), 2u);
  EXPECT_EQ(q->numEntries(), 1u);
  EXPECT_EQ(pImpl->m_anonymousCounter, 1);
  EXPECT_TRUE(q->isTreatElementsAsHard());
  EXPECT_EQ(q->nameAt(a), KaString(L"*A1"));
}

TEST_F(DictionaryFiling, FieldsPresentByVersion)
{
  struct Case
  {
    KaDb::DwgVersion version;
    std::vector<std::string> log;
  } cases[] = {
      {KaDb::kDHL_R13, {"wrInt32"}},
      {KaDb::kDHL_R14, {"wrInt32", "wrUInt8"}},
      {KaDb::kDHL_2000, {"wrInt32", "wrInt16", "wrUInt8"}},
  };
  // The dictionary is empty, so nothing follows the count and flags: R14 adds the hard flag byte,
  // and R2000 puts a 16-bit merge style before it.
  for (const Case& c : cases)
  {
    KaDbDictionaryPtr p = KaDbDictionary::createObject();
    KaMemoryDwgFiler out;
    out.setFilerType(KaDb::kFileFiler);
    out.setVersion(c.version);
    p->dwgOutFields(&out);
    // The head of an object without id: owner, reactor count, extension dictionary.
    std::vector<std::string> own(out.log.begin() + 3, out.log.end());
    EXPECT_EQ(own, c.log) << c.version;
  }
}

TEST_F(DictionaryFiling, FileReadRenumbersAnonymousKeys)
{
  KaDbDictionaryPtr p = open();
  const KaDbObjectId a = add(p, L"*x");
  const KaDbObjectId b = add(p, L"*y");
  p->setName(L"*A1", L"*z"); // now *A3 and *A2
  KaMemoryDwgFiler out;
  out.setFilerType(KaDb::kFileFiler);
  p->dwgOutFields(&out);
  KaDbDictionaryPtr q = KaDbDictionary::createObject();
  out.rewind();
  q->dwgInFields(&out);
  // Numbers are given anew in slot order: a stands first and goes from *A3 back to *A1, though b
  // had the lower number before.
  EXPECT_EQ(q->nameAt(a), KaString(L"*A1"));
  EXPECT_EQ(q->nameAt(b), KaString(L"*A2"));
}

TEST_F(DictionaryFiling, BadSlotCountsFailWithoutHugeReservations)
{
  struct Case
  {
    KaInt32 count;
    KaResult result;
  } cases[] = {{0x7FFFFFFF, eEndOfFile}, {-1, eInvalidInput}, {2, eEndOfFile}};
  for (const Case& c : cases)
  {
    KaMemoryDwgFiler in;
    in.wrInt32(0);
    in.wrBool(true);
    in.wrBool(false);
    in.wrInt32(c.count);
    in.wrInt16(1);
    in.wrUInt8(0);
    in.wrInt32(0);
    // The stream ends after the first key, before its id, so the counts 2 and 0x7FFFFFFF both run
    // out of data here.
    in.wrString(L"only");
    in.rewind();
    KaDbDictionaryPtr q = KaDbDictionary::createObject();
    EXPECT_EQ(kaResultOf([&] { q->dwgInFields(&in); }), c.result) << c.count;
    // The count from the stream must not size the list by itself: even a claim of 0x7FFFFFFF slots
    // has to stay below 1024 reserved.
    EXPECT_LT(KaDbDictionaryImpl::getImpl(q)->items().physicalLength(), 1024u) << c.count;
  }
}

TEST_F(DictionaryFiling, WblockCloneOfASoftDictionaryNeedsTheCloneContext)
{
  KaDbDictionaryPtr p = open();
  KaMemoryDwgFiler out;
  out.setFilerType(KaDb::kWblockCloneFiler);
  EXPECT_EQ(kaResultOf([&] { p->dwgOutFields(&out); }), eInvalidInput);
}

TEST_F(DictionaryFiling, DxfOwnershipGroups)
{
  KaDbDictionaryPtr p = open();
  const KaDbObjectId a = add(p, L"b_plain");
  const KaDbObjectId s = add(p, L"ACAD_SORTENTS");
  const KaDbObjectId l = add(p, L"acad_filter");
  const KaDbObjectId e = add(p, L"erased");
  e.safeOpenObject(KaDb::kForWrite)->erase();
  {
    KaMemoryDxfFiler out;
    p->dxfOutFields(&out);
    // The entries come sorted without regard to case, and the erased one is left out.
    // ACAD_SORTENTS gets the hard code 360 although the dictionary is soft.
    EXPECT_EQ(groupsAfter(out, L"AcDbDictionary"), (Groups{{281, L"", 1, {}},
                                                           {3, L"acad_filter", 0, {}},
                                                           {350, L"", 0, l},
                                                           {3, L"ACAD_SORTENTS", 0, {}},
                                                           {360, L"", 0, s},
                                                           {3, L"b_plain", 0, {}},
                                                           {350, L"", 0, a}}));
  }
  p->setTreatElementsAsHard(true);
  p->setMergeStyle(KaDb::kDrcNotApplicable);
  KaMemoryDxfFiler whole;
  p->dxfOut(&whole);
  EXPECT_EQ(whole.groups[0].text, KaString(L"DICTIONARY"));
  KaMemoryDxfFiler out;
  p->dxfOutFields(&out);
  // Now 280 appears, 281 is gone with the not-applicable merge style, and all three ids are hard.
  EXPECT_EQ(groupsAfter(out, L"AcDbDictionary"), (Groups{{280, L"", 1, {}},
                                                         {3, L"acad_filter", 0, {}},
                                                         {360, L"", 0, l},
                                                         {3, L"ACAD_SORTENTS", 0, {}},
                                                         {360, L"", 0, s},
                                                         {3, L"b_plain", 0, {}},
                                                         {360, L"", 0, a}}));
}

TEST_F(DictionaryFiling, DxfInput)
{
  KaDbDictionaryPtr p = open();
  const KaDbObjectId a = add(p, L"old");
  const KaDbObjectId b = add(p, L"other");
  KaMemoryDxfFiler in;
  // The reference points into the vector and is good until the next push_back(), so its field is
  // set at once.
  auto group = [&](int code) -> KaMemoryDxfFilerBase::Group& {
    in.groups.push_back({});
    in.groups.back().code = code;
    return in.groups.back();
  };
  group(100).text = L"AcDbDictionary";
  group(280).integer = 1;
  group(281).integer = 3;
  group(3).text = L"*Anything";
  group(350).id = a;
  group(3).text = L"key";
  // Both 350 and 360 are taken as the id for the key before them.
  group(360).id = b;
  group(999).text = L"skipped";
  EXPECT_EQ(p->dxfInFields(&in), eOk);
  EXPECT_TRUE(p->isTreatElementsAsHard());
  EXPECT_EQ(p->mergeStyle(), 3);
  EXPECT_EQ(p->numEntries(), 2u);
  EXPECT_EQ(p->getAt(KaString(L"*A1")), a);
  EXPECT_EQ(p->getAt(KaString(L"KEY")), b);
  // Reading replaces the contents, so a key held before is gone even though its object is used
  // again.
  EXPECT_FALSE(p->has(KaString(L"old")));
}
