/*
 * Checks a linetype record in three settings: its dash list in memory, its DWG and DXF forms
 * across versions, and what it hands to a drawer. dashes() builds the usual test record; the
 * filing tests write it to a memory filer, compare the bytes or group codes, and read it into a
 * second record. For drawing, setAttributes() is called with traits that record what they receive,
 * with and without a DGN extension attached. Limits run through the tests: 127 dashes in a record,
 * 12 in a written DXF, and a text area of fixed size in DWG.
 */
#include "KaCoreFixture.h"
#include "KaDbLinetypeTableRecord.h"
#include "KaDbLinetypeTableRecordImpl.h"
#include "KaDbDgnLSPE.h"
#include "KaGiLinetypeTraits.h"
#include "KaStaticRxObject.h"
#include "KaMemoryDwgFiler.h"
#include "KaMemoryDxfFiler.h"
#include "KaResultOf.h"
#include "KaRoundTripHost.h"

#include <cstring>
#include <functional>
#include <vector>

namespace
{
class LinetypeRecord : public KaDatabaseTest
{
protected:
  // Builds a record named DASHED in no drawing. A positive length is a dash and a negative one a
  // gap; the pattern length is left at its stored zero.
  static KaDbLinetypeTableRecordPtr dashes(std::initializer_list<double> lengths)
  {
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::createObject();
    p->setName(L"DASHED");
    // The count comes first, because it makes the entries that the lengths are then put into.
    p->setNumDashes(static_cast<int>(lengths.size()));
    int i = 0;
    for (double length : lengths)
      p->setDashLengthAt(i++, length);
    return p;
  }
  static KaResult codeOf(const std::function<void()>& f) { return kaResultOf(f); }
};

std::vector<int> codesOf(const KaMemoryDxfFiler& filer)
{
  std::vector<int> codes;
  for (const auto& g : filer.groups)
    codes.push_back(g.code);
  return codes;
}
} // namespace

TEST_F(LinetypeRecord, NewRecordAndPatternLength)
{
  KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::createObject();
  EXPECT_TRUE(p->comments().isEmpty());
  EXPECT_FALSE(p->isScaledToFit());
  EXPECT_EQ(p->numDashes(), 0);
  EXPECT_EQ(p->patternLength(), 0.0);

  // Dash lengths set one by one leave the new pattern's stored zero standing.
  KaDbLinetypeTableRecordPtr q = dashes({0.5, -0.25});
  EXPECT_EQ(q->patternLength(), 0.0);
  // A zero asks the record to measure itself: |0.5| + |-0.25| = 0.75. Another length is stored as
  // given, even if it disagrees with the dashes.
  q->setPatternLength(0.0);
  EXPECT_EQ(q->patternLength(), 0.75);
  q->setPatternLength(2.0);
  EXPECT_EQ(q->patternLength(), 2.0);
  // So close to zero that it counts as zero and is replaced by the measured 0.75.
  q->setPatternLength(1e-11);
  EXPECT_EQ(q->patternLength(), 0.75);
  q->setIsScaledToFit(true);
  EXPECT_TRUE(q->isScaledToFit());
}

TEST_F(LinetypeRecord, DashCountAndIndexes)
{
  KaDbLinetypeTableRecordPtr p = dashes({0.5, -0.25});
  // A new count starts the list afresh: 0.5 and -0.25 are lost and the three entries are zero.
  p->setNumDashes(3);
  EXPECT_EQ(p->numDashes(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(p->dashLengthAt(i), 0.0);
  // 128 is one above kMaxDashes. A refused count leaves the list as it was.
  EXPECT_EQ(codeOf([&] { p->setNumDashes(128); }), eInvalidInput);
  EXPECT_EQ(codeOf([&] { p->setNumDashes(-1); }), eInvalidInput);
  EXPECT_EQ(p->numDashes(), 3);
  p->setNumDashes(KaDbLinetypeTableRecord::kMaxDashes);
  EXPECT_EQ(p->numDashes(), 127);

  // The index-tested accessors answer 28; the others fail through the list.
  const std::function<void()> tested[] = {
      [&] { p->dashLengthAt(127); },         [&] { p->setDashLengthAt(-1, 1.0); },
      [&] { p->shapeStyleAt(127); },         [&] { p->shapeNumberAt(200); },
      [&] { p->setShapeNumberAt(127, 1); },  [&] { p->shapeOffsetAt(127); },
      [&] { p->shapeScaleAt(127); },         [&] { p->setShapeScaleAt(127, 1.0); },
  };
  for (const auto& f : tested)
    EXPECT_EQ(codeOf(f), eInvalidIndex);
  EXPECT_NE(codeOf([&] { p->textAt(127); }), eOk);
  EXPECT_NE(codeOf([&] { p->shapeRotationAt(-1); }), eOk);
}

TEST_F(LinetypeRecord, TextAndShapeFlags)
{
  KaDbLinetypeTableRecordPtr p = dashes({0.5, -0.2});
  // These two flags are set first to show that switching between shape and text further down
  // leaves them alone.
  p->setShapeIsUcsOrientedAt(1, true);
  p->setShapeIsUprightAt(1, true);
  p->setShapeNumberAt(1, 7);
  EXPECT_EQ(p->shapeNumberAt(1), 7);
  p->setTextAt(1, KaString());
  EXPECT_EQ(p->shapeNumberAt(1), 7); // an empty text clears the text flag only
  p->setTextAt(1, KaString(L"GAS"));
  // A text that is not empty turns the dash into a text dash and resets its shape number from 7 to
  // 0.
  EXPECT_EQ(p->shapeNumberAt(1), 0);
  EXPECT_EQ(p->textAt(1), KaString(L"GAS"));
  // Giving a shape number turns it back into a shape dash.
  p->setShapeNumberAt(1, 7);
  const KaGiLinetypeDash& dash = KaDbLinetypeTableRecordImpl::getImpl(p.get())->m_pattern.dashes()[1];
  // Compared as a whole, so a text flag left over from "GAS" would show.
  EXPECT_EQ(dash.flags, KaGiLinetypeDash::kShape | KaGiLinetypeDash::kUcsOriented | KaGiLinetypeDash::kUpright);
  EXPECT_EQ(p->textAt(1), KaString(L"GAS")); // the text stays, whatever the flags
}

namespace
{
// The groups from the description on: what the record adds to the base's groups.
std::vector<int> ownCodes(const KaMemoryDxfFiler& filer)
{
  std::vector<int> codes = codesOf(filer);
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == 3)
      return std::vector<int>(codes.begin() + static_cast<std::ptrdiff_t>(i), codes.end());
  return {};
}

std::vector<KaUInt8> tail(const std::vector<KaUInt8>& bytes, std::size_t n)
{
  // The area lies at the end of the record, so it is cut from the back; n must not exceed the
  // number of bytes.
  return std::vector<KaUInt8>(bytes.end() - static_cast<std::ptrdiff_t>(n), bytes.end());
}

// Where the 16-bit field after a dash of this (distinctive) length sits in the written bytes.
std::size_t fieldAfter(const std::vector<KaUInt8>& bytes, double length)
{
  // The length is searched for as its raw bytes. The first match wins, so the caller needs a
  // length that occurs nowhere earlier in the record.
  KaUInt8 pattern[sizeof(double)];
  std::memcpy(pattern, &length, sizeof length);
  for (std::size_t i = 0; i + sizeof pattern <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, pattern, sizeof pattern) == 0)
      return i + sizeof pattern;
  // The length was not found. This is one past the last byte, so nothing may be written there.
  return bytes.size();
}

// Reads a record from bytes as a file of that version would give them. The version has to be the
// one they were written with, since it decides the size and presence of the text area.
KaDbLinetypeTableRecordPtr readDwg(const std::vector<KaUInt8>& bytes, KaDb::DwgVersion version)
{
  KaMemoryDwgFiler filer;
  filer.setVersion(version);
  filer.setFilerType(KaDb::kFileFiler);
  filer.wrBytes(bytes.data(), static_cast<KaUInt32>(bytes.size()));
  filer.rewind();
  KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::createObject();
  EXPECT_EQ(p->dwgInFields(&filer), eOk);
  // All bytes have to be used up: a reader that expected an area where none was written, or passed
  // over one, would stop elsewhere.
  EXPECT_EQ(filer.tell(), bytes.size());
  return p;
}
} // namespace

TEST_F(LinetypeRecord, DwgTextAreaByVersion)
{
  // The record without a text serves as the measure for the sizes below.
  KaDbLinetypeTableRecordPtr plain = dashes({0.5, -0.25});
  struct Case
  {
    KaDb::DwgVersion version;
    bool withText;
    std::vector<KaUInt8> areaStart; // empty: no area
  } const cases[] = {
      {KaDb::kDHL_R13, false, {0, 0, 0}},
      {KaDb::kDHL_2004, false, {0, 0, 0}},
      {KaDb::kDHL_2004, true, {'H', 'W', 0}},
      {KaDb::kDHL_2007, false, {}},
      {KaDb::kDHL_2007, true, {'H', 0, 'W', 0, 0, 0}},
      {KaDb::kDHL_2018, true, {'H', 0, 'W', 0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    KaDbLinetypeTableRecordPtr p = dashes({0.5, -0.25});
    if (c.withText)
      p->setTextAt(1, KaString(L"HW"));
    KaMemoryDwgFiler filer;
    filer.setVersion(c.version);
    filer.setFilerType(KaDb::kFileFiler);
    p->dwgOutFields(&filer);
    KaMemoryDwgFiler bare;
    bare.setVersion(c.version);
    bare.setFilerType(KaDb::kFileFiler);
    plain->dwgOutFields(&bare);
    // The area holds 256 characters: one byte for each up to 2004, two bytes later. That makes 256
    // or 512 bytes, and "HW" starts as H W 0 or as H 0 W 0 0 0.
    const std::size_t area = c.areaStart.empty() ? 0 : c.version > KaDb::kDHL_2004 ? 512 : 256;
    // Up to 2004 the area is always there; later only with a text (reading checks every byte is used).
    EXPECT_EQ(filer.bytes().size(), bare.bytes().size() + (c.withText && c.version > KaDb::kDHL_2004 ? 512 : 0));
    if (area)
    {
      const std::vector<KaUInt8> areaBytes = tail(filer.bytes(), area);
      EXPECT_EQ(std::vector<KaUInt8>(areaBytes.begin(), areaBytes.begin() + c.areaStart.size()), c.areaStart)
          << c.version;
    }
    KaDbLinetypeTableRecordPtr q = readDwg(filer.bytes(), c.version);
    ASSERT_EQ(q->numDashes(), 2);
    EXPECT_EQ(q->textAt(1), c.withText ? KaString(L"HW") : KaString()) << c.version;
    EXPECT_EQ(q->dashLengthAt(1), -0.25);
    EXPECT_EQ(q->shapeNumberAt(1), 0);
  }
}

// Offsets and texts that leave the area read as empty texts, never past its end.
TEST_F(LinetypeRecord, DwgTextsStayInsideTheArea)
{
  for (KaDb::DwgVersion version : {KaDb::kDHL_2004, KaDb::kDHL_2018})
  {
    const bool wide = version > KaDb::kDHL_2004;
    const std::size_t areaSize = wide ? 512 : 256;
    // Unusual lengths, so that fieldAfter() cannot hit other bytes by chance.
    KaDbLinetypeTableRecordPtr p = dashes({1234.5678, 8765.4321});
    // This text takes 251 places with its end mark. "abcdef" needs 7 more, and 251 + 7 = 258 is
    // above the 256 the area has, in either character width.
    p->setTextAt(0, KaString(L'x', 250));
    p->setTextAt(1, KaString(L"abcdef")); // no room left: not stored, reads back empty
    KaMemoryDwgFiler filer;
    filer.setVersion(version);
    filer.setFilerType(KaDb::kFileFiler);
    p->dwgOutFields(&filer);
    KaDbLinetypeTableRecordPtr q = readDwg(filer.bytes(), version);
    EXPECT_EQ(q->textAt(0), KaString(L'x', 250));
    EXPECT_TRUE(q->textAt(1).isEmpty());

    struct Patch
    {
      // Put in place of the offset that the first dash stores for its text.
      KaInt16 offset;
      bool unterminated;
      const wchar_t* text;
    } const patches[] = {
        {300, false, L""}, {-1, false, L""}, {32767, false, L""}, {0, true, L""}, {5, false, nullptr},
    };
    for (const Patch& patch : patches)
    {
      // A fresh copy for each patch, so that changes do not add up.
      std::vector<KaUInt8> bytes = filer.bytes();
      std::memcpy(bytes.data() + fieldAfter(bytes, 1234.5678), &patch.offset, sizeof patch.offset);
      // Fills the whole area with y, so that a text starting at 0 finds no end mark before the
      // area ends.
      if (patch.unterminated)
        std::fill(bytes.end() - static_cast<std::ptrdiff_t>(areaSize), bytes.end(), KaUInt8('y'));
      KaDbLinetypeTableRecordPtr r = readDwg(bytes, version);
      // Offset 5 is a valid start inside the first text: 250 - 5 = 245 characters remain. The
      // number is the same for both widths, so the offset counts characters, not bytes.
      const KaString expected = patch.text ? KaString(patch.text) : KaString(L'x', 245);
      EXPECT_EQ(r->textAt(0), expected) << version << " offset " << patch.offset;
    }
  }
}

TEST_F(LinetypeRecord, DxfHoldsTwelveDashesAndReadsWhatTheRecordHolds)
{
  KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::createObject();
  p->setName(L"THIRTEEN");
  p->setNumDashes(13);
  for (int i = 0; i < 13; ++i)
    p->setDashLengthAt(i, i + 1.0);
  for (KaDb::DwgVersion version : {KaDb::kDHL_R12, KaDb::kDHL_2018})
  {
    KaMemoryDxfFiler filer;
    filer.setVersion(version);
    version == KaDb::kDHL_R12 ? p->dxfOutFields_R12(&filer) : p->dxfOutFields(&filer);
    int dashGroups = 0;
    for (const auto& g : filer.groups)
    {
      dashGroups += g.code == 49;
      // The count group has to agree with the groups that follow, so it says 12 and not 13.
      if (g.code == 73)
        EXPECT_EQ(g.integer, 12);
    }
    EXPECT_EQ(dashGroups, 12) << version;
  }
  KaMemoryDwgFiler dwg;
  dwg.setVersion(KaDb::kDHL_2018);
  dwg.setFilerType(KaDb::kFileFiler);
  p->dwgOutFields(&dwg);
  // The limit of 12 belongs to DXF; DWG keeps all thirteen.
  EXPECT_EQ(readDwg(dwg.bytes(), KaDb::kDHL_2018)->numDashes(), 13);

  // A file with more dash groups than a record holds: the first 127 are kept.
  for (KaDb::DwgVersion version : {KaDb::kDHL_R12, KaDb::kDHL_2018})
  {
    KaMemoryDxfFiler many;
    many.setVersion(version);
    if (version > KaDb::kDHL_R12)
      many.wrSubclassMarker(KaString(L"AcDbLinetypeTableRecord"));
    // The announced count is higher than both the 140 dashes that follow and the 127 a record can
    // hold.
    many.wrInt16(73, 300);
    for (int i = 0; i < 140; ++i)
    {
      many.wrDouble(49, i + 1.0, -1);
      // In the later form a dash length is followed by its type group; R12 has the length alone.
      if (version > KaDb::kDHL_R12)
        many.wrInt16(74, 0);
    }
    KaDbLinetypeTableRecordPtr q = KaDbLinetypeTableRecord::createObject();
    EXPECT_EQ(version == KaDb::kDHL_R12 ? q->dxfInFields_R12(&many) : q->dxfInFields(&many), eOk);
    ASSERT_EQ(q->numDashes(), KaDbLinetypeTableRecord::kMaxDashes) << version;
    // Lengths were written as 1, 2, 3 and so on, so index 126 holding 127 shows that the first
    // ones were kept, in order.
    EXPECT_EQ(q->dashLengthAt(126), 127.0);
  }
}

TEST_F(LinetypeRecord, DxfFormsOfATextDash)
{
  KaDbLinetypeTableRecordPtr p = dashes({0.5, -0.2, -0.25});
  p->setComments(KaString(L"Gas line"));
  p->setTextAt(1, KaString(L"GAS"));
  p->setShapeScaleAt(1, 0.1);
  p->setShapeOffsetAt(1, KaGeVector2d(-0.1, -0.05));
  p->setShapeRotationAt(1, 0.5);
  // The sum of the three lengths, 0.5 + 0.2 + 0.25, given here because setting dashes does not
  // update it.
  p->setPatternLength(0.95);

  KaMemoryDxfFiler later;
  later.setVersion(KaDb::kDHL_2018);
  p->dxfOutFields(&later);
  // After the four header groups the plain dashes take two groups, 49 and 74. The text dash in the
  // middle takes nine, from its 49 to the 9 that holds the text.
  EXPECT_EQ(ownCodes(later), (std::vector<int>{3, 72, 73, 40, 49, 74, 49, 74, 75, 340, 46, 50, 44, 45, 9, 49, 74}));
  KaDbLinetypeTableRecordPtr q = KaDbLinetypeTableRecord::createObject();
  EXPECT_EQ(q->dxfInFields(&later), eOk);
  // Compares the complete dashes, so scale, offset, rotation and flags have to survive along with
  // the text.
  EXPECT_EQ(KaDbLinetypeTableRecordImpl::getImpl(q.get())->m_pattern.dashes(),
            KaDbLinetypeTableRecordImpl::getImpl(p.get())->m_pattern.dashes());
  EXPECT_EQ(q->comments(), KaString(L"Gas line"));
  EXPECT_EQ(q->patternLength(), 0.95);

  KaMemoryDxfFiler r12;
  r12.setVersion(KaDb::kDHL_R12);
  p->dxfOutFields_R12(&r12);
  // R12 has no groups for a text, so only the lengths remain and "GAS" is gone after reading.
  EXPECT_EQ(ownCodes(r12), (std::vector<int>{3, 72, 73, 40, 49, 49, 49}));
  KaDbLinetypeTableRecordPtr s = KaDbLinetypeTableRecord::createObject();
  EXPECT_EQ(s->dxfInFields_R12(&r12), eOk);
  ASSERT_EQ(s->numDashes(), 3);
  EXPECT_EQ(s->dashLengthAt(2), -0.25);
  EXPECT_TRUE(s->textAt(1).isEmpty());
  EXPECT_EQ(s->comments(), KaString(L"Gas line"));
}

#include "KaDbDatabaseFiling.h"
#include "KaDbLinetypeTable.h"

namespace
{
// The reserved linetypes of a drawing say which they are to the drawer, alone; another says whether it is
// scaled to fit.
TEST_F(LinetypeRecord, DrawingFlagsTellTheReservedLinetypes)
{
  KaDbLinetypeTablePtr pTable = KaDbLinetypeTable::createObject();
  // Makes the new table the drawing's linetype table; this has to be in place before the records
  // are asked which of them are reserved.
  KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kLinetypeTable) = m_pDb->addKaDbObject(pTable.get());
  auto add = [&](const wchar_t* name) {
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::createObject();
    p->setName(name);
    return pTable->add(p.get());
  };
  const struct
  {
    KaDbObjectId id;
    unsigned flags;
  } cases[] = {
      {add(L"ByBlock"), KaDbLinetypeTableRecord::kByBlockLinetype},
      {add(L"ByLayer"), KaDbLinetypeTableRecord::kByLayerLinetype},
      {add(L"Continuous"), KaDbLinetypeTableRecord::kContinuousLinetype},
      {add(L"Dashed"), 0u},
  };
  // setAttributes() may return other bits as well; the mask keeps the comparison to these four.
  const unsigned all = KaDbLinetypeTableRecord::kByBlockLinetype | KaDbLinetypeTableRecord::kByLayerLinetype |
                       KaDbLinetypeTableRecord::kContinuousLinetype | KaDbLinetypeTableRecord::kScaledToFitLinetype;
  for (const auto& c : cases)
  {
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::cast(c.id.safeOpenObject(KaDb::kForWrite).get());
    // No traits are needed to get the flags.
    EXPECT_EQ(p->setAttributes(nullptr) & all, c.flags) << p->getName().toUtf8();
    p->setIsScaledToFit(true);
    // On a reserved linetype the scaled-to-fit setting does not show; its own flag remains the
    // only one of the four.
    EXPECT_EQ(p->setAttributes(nullptr) & all, c.flags ? c.flags : KaDbLinetypeTableRecord::kScaledToFitLinetype);
  }
  // Outside a drawing no linetype is reserved.
  KaDbLinetypeTableRecordPtr pLoose = KaDbLinetypeTableRecord::createObject();
  EXPECT_EQ(pLoose->setAttributes(nullptr) & all, 0u);
}
} // namespace

namespace
{
// What a drawer keeps of the linetype traits it is given.
class LinetypeTraits : public KaGiLinetypeTraits
{
public:
  double scale() const override { return m_scale; }
  void setLineType(const KaGiLinetypeDash* pDashes, int count) override
  {
    ++calls;
    // Takes a copy, so the test can look at the dashes after the call. A count of 0 empties the
    // list.
    dashes.assign(pDashes, pDashes + count);
  }
  void setScale(double scale) override { m_scale = scale; }
  double patternLength() const override { return length; }
  void setPatternLength(double value) override { length = value; }

  int calls = 0;
  std::vector<KaGiLinetypeDash> dashes;
  // Starts at a value no pattern has, so that a zero handed over can be told from no call at all.
  double length = -1.0;
  double m_scale = 1.0;
};

// Says it handled the attributes of every linetype when told to, adding a bit of its own.
class DgnStyles : public KaStaticRxObject<KaDbDgnLSPE>
{
public:
  bool isDgnLineStyle(const KaDbLinetypeTableRecord*) const override { return handles; }
  bool setAttributes(const KaDbLinetypeTableRecord*, unsigned& flags, KaGiDrawableTraits*) override
  {
    // Counted before the decision, so a call that is declined counts too.
    ++asked;
    if (handles)
      flags |= 0x1000;
    return handles;
  }
  bool worldDraw(const KaDbLinetypeTableRecord*, KaGiWorldDraw*) override { return true; }
  void viewportDraw(const KaDbLinetypeTableRecord*, KaGiViewportDraw*) override {}

  bool handles = false;
  int asked = 0;
};
} // namespace

// The drawer is given the dashes and the stored length (zero: it measures them itself); a reserved
// linetype gives nothing, and neither do traits of another kind.
TEST_F(LinetypeRecord, TheDrawerIsGivenTheDashesAndTheStoredLength)
{
  KaDbLinetypeTableRecordPtr p = dashes({0.5, -0.25});
  p->setShapeNumberAt(1, 7);
  LinetypeTraits traits;
  p->setAttributes(&traits);
  ASSERT_EQ(traits.dashes.size(), 2u);
  EXPECT_EQ(traits.dashes[0].length, 0.5);
  EXPECT_EQ(traits.dashes[1].shapeNumber, 7);
  // The stored zero is handed on as it is and not replaced by the measured 0.75.
  EXPECT_EQ(traits.length, 0.0);
  EXPECT_EQ(traits.m_scale, 1.0);
  p->setPatternLength(2.0);
  p->setIsScaledToFit(true);
  EXPECT_EQ(p->setAttributes(&traits) & KaDbLinetypeTableRecord::kScaledToFitLinetype,
            KaDbLinetypeTableRecord::kScaledToFitLinetype);
  EXPECT_EQ(traits.length, 2.0);
  // No dashes: an empty list.
  KaDbLinetypeTableRecordPtr pPlain = KaDbLinetypeTableRecord::createObject();
  pPlain->setAttributes(&traits);
  EXPECT_TRUE(traits.dashes.empty());
  // Two calls for p and one for the record without dashes, which is given to the drawer like the
  // others.
  EXPECT_EQ(traits.calls, 3);
  // Traits that are not linetype traits; the call only has to get through without using them as
  // such.
  KaGiDrawableTraits other;
  p->setAttributes(&other);

  KaDbLinetypeTablePtr pTable = KaDbLinetypeTable::createObject();
  KaDbDatabaseFiling(m_pDb.get()).tableId(KaDbDatabaseFiling::kLinetypeTable) = m_pDb->addKaDbObject(pTable.get());
  KaDbLinetypeTableRecordPtr pContinuous = KaDbLinetypeTableRecord::createObject();
  pContinuous->setName(L"Continuous");
  pTable->add(pContinuous.get());
  // Now that it is the drawing's Continuous linetype it hands over nothing, so the count stays at
  // 3.
  pContinuous->setAttributes(&traits);
  EXPECT_EQ(traits.calls, 3);
}

// An attached DGN line-style extension that handles the attributes answers for them; one that does not
// leaves them to the record.
TEST_F(LinetypeRecord, ADgnLineStyleExtensionMayAnswerForTheAttributes)
{
  ASSERT_NE(KaDbDgnLSPE::desc(), nullptr);
  EXPECT_EQ(KaDbDgnLSPE::desc()->name(), KaString(L"KaDbDgnLSPE"));
  DgnStyles styles;
  // Attached to the class, not to one record, so it applies to linetype records in general until
  // it is taken off again.
  KaDbLinetypeTableRecord::desc()->addX(KaDbDgnLSPE::desc(), &styles);
  KaDbLinetypeTableRecordPtr p = dashes({0.5, -0.25});
  LinetypeTraits traits;
  // The extension is asked first and declines, so the record fills the traits itself.
  EXPECT_EQ(p->setAttributes(&traits) & 0x1000u, 0u);
  EXPECT_EQ(traits.calls, 1);
  styles.handles = true;
  EXPECT_EQ(p->setAttributes(&traits) & 0x1000u, 0x1000u);
  // The extension has answered, so the record did not touch the traits: still one call, though the
  // extension was asked twice.
  EXPECT_EQ(traits.calls, 1);
  EXPECT_EQ(styles.asked, 2);
  // Has to happen before the test ends, because styles is a local object and the class outlives
  // it.
  KaDbLinetypeTableRecord::desc()->delX(KaDbDgnLSPE::desc());
  p->setAttributes(&traits);
  EXPECT_EQ(traits.calls, 2);
}

// A file's record marked dependent on an external reference keeps the mark only when its name says whose;
// a copy keeps the mark as it is.
TEST_F(LinetypeRecord, ADxfFileRecordIsDependentOnlyWithABarInItsName)
{
  const struct
  {
    const wchar_t* name;
    KaDb::FilerType type;
    bool r12;
    bool dependent;
  } cases[] = {
      {L"DASHED", KaDb::kFileFiler, false, false}, {L"PLAN|DASHED", KaDb::kFileFiler, false, true},
      {L"DASHED", KaDb::kFileFiler, true, false},  {L"PLAN|DASHED", KaDb::kFileFiler, true, true},
      {L"DASHED", KaDb::kCopyFiler, false, true},
  };
  for (const auto& c : cases)
  {
    KaMemoryDxfFiler filer;
    filer.setVersion(c.r12 ? KaDb::kDHL_R12 : KaDb::kDHL_2018);
    filer.setFilerType(c.type);
    if (!c.r12)
      filer.wrSubclassMarker(KaString(L"AcDbSymbolTableRecord"));
    filer.wrString(2, KaString(c.name));
    // 16 is the flag bit that marks the record as dependent on an external reference. It is set in
    // every case, so the differences come from the name and the filer type.
    filer.wrInt16(70, 16);
    if (!c.r12)
      filer.wrSubclassMarker(KaString(L"AcDbLinetypeTableRecord"));
    // No count group is written, yet one dash is expected below: the dash groups themselves make
    // the entries.
    filer.wrDouble(49, 0.5, -1);
    KaDbLinetypeTableRecordPtr p = KaDbLinetypeTableRecord::createObject();
    ASSERT_EQ(c.r12 ? p->dxfInFields_R12(&filer) : p->dxfInFields(&filer), eOk);
    // The name is kept whole, including the part before the bar.
    EXPECT_EQ(p->getName(), KaString(c.name));
    EXPECT_EQ(p->isDependent(), c.dependent) << KaString(c.name).toUtf8() << c.r12 << c.type;
    EXPECT_EQ(p->numDashes(), 1);
  }
}
