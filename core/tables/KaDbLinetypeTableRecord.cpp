/*
 * Holds a linetype's comments, alignment and dash pattern, files them to DWG and DXF, hands them
 * to the drawing traits and audits them. A class description lists the filing steps, and the
 * pattern has its own functions there because its layout depends on the filer and the version. DXF
 * reading is the exception: dxfReadData() collects one pending dash group by group, between
 * beginDxfPattern() and endDxfPattern(). The reserved linetypes are recognised by id through
 * reservedName(), which guards renaming and erasing and picks the drawing flags. Saving to some
 * older DXF versions moves dash flags into an xrecord, and composeForLoad() brings them back.
 */
#include "KaDbLinetypeTableRecord.h"
#include "KaDbAuditInfo.h"
#include "KaDbSymbolTableRecordDescription.h"
#include "KaDbSymUtil.h"
#include "KaError_DuplicateRecordName.h"
#include "KaDbDatabase.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDatabaseHeaderView.h"
#include "KaDbDgnLSPE.h"
#include "KaGiLinetypeTraits.h"
#include "KaDbHeaderVariables.h"
#include "KaDbHostAppServices.h"
#include "KaDbLinetypeTableRecordImpl.h"
#include "KaDbTextStyleTableRecord.h"
#include "KaDbObjectNames.h"
#include "KaAnsiString.h"
#include "KaDbDictionary.h"
#include "KaDbXrecord.h"
#include "KaResBuf.h"

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Up to 2004 a 256-byte area of narrow texts always follows the dashes; later a 512-byte area of
// 16-bit texts, only when some dash has a text.
constexpr int kNarrowTextArea = 256;
constexpr int kWideTextArea = 512;

// Reader and writer both decide by this test, so they agree on the size of the area, the unit of
// its offsets and whether it may be absent.
bool wideTextArea(int version)
{
  return version > KaDb::kDHL_2004;
}

// The filer's database goes before the object's, so a record that has no database yet can still
// reach a log.
KaDbHostAppServices* hostOf(const KaDbObject* pObject, const KaDbFiler* pFiler = nullptr)
{
  KaDbDatabase* pDb = pFiler && pFiler->database() ? pFiler->database() : pObject->database();
  return pDb ? pDb->appServices() : nullptr;
}

// Filers other than file ones are silent, so copying a record adds nothing to the log.
void warn(const KaDbObject* pObject, KaDbFiler* pFiler, const wchar_t* what)
{
  if (pFiler->filerType() != KaDb::kFileFiler)
    return;
  KaDbHostAppServices* pHost = hostOf(pObject, pFiler);
  if (!pHost)
    return;
  KaString line;
  line.format(L"LTYPE handle %ls: %ls", pObject->objectId().getHandle().ascii().c_str(), what);
  pHost->warning(line);
}

// The texts of the text dashes laid out in the area, and each text dash's offset into it (bytes up to
// 2004, 16-bit units after). A text that does not fit is left out and reads back empty.
std::vector<KaUInt8> layOutTexts(const KaArray<KaGiLinetypeDash>& dashes, int version, std::vector<int>& offsets)
{
  const bool wide = wideTextArea(version);
  std::vector<KaUInt8> area(static_cast<std::size_t>(wide ? kWideTextArea : kNarrowTextArea), 0);
  std::size_t pos = 0;
  // Dashes without a text keep offset 0, which the writer does not use: it stores their shape
  // number instead.
  offsets.assign(dashes.length(), 0);
  for (unsigned i = 0; i < dashes.length(); ++i)
  {
    if (!dashes[i].isText())
      continue;
    if (!wide)
    {
      offsets[i] = static_cast<int>(pos);
      const std::string bytes = KaAnsiString(dashes[i].text).str();
      // The strict comparison leaves at least one byte of the area unused. In 256 bytes a first
      // text of 254 bytes fits with its zero (255 < 256), and one of 255 does not. The area starts
      // out zeroed, so stepping one byte further is enough to end a text.
      if (pos + bytes.size() + 1 < area.size())
      {
        std::copy(bytes.begin(), bytes.end(), area.begin() + static_cast<std::ptrdiff_t>(pos));
        pos += bytes.size() + 1;
      }
      continue;
    }
    // pos counts bytes, the stored offset 16-bit units. After "AB", which takes 4 bytes and a
    // 2-byte zero, pos is 6 and the next text gets offset 3.
    offsets[i] = static_cast<int>(pos / 2);
    std::vector<KaUInt16> units;
    for (wchar_t ch : dashes[i].text.str())
    {
      const char32_t cp = static_cast<char32_t>(ch);
      // A character beyond 16 bits becomes a surrogate pair: for U+1F600 the remainder is 0xF600,
      // which gives D83D and DE00. Where wchar_t has 16 bits the text already holds such pairs,
      // and they pass through the other branch unchanged.
      if (cp >= 0x10000 && cp <= 0x10FFFF)
      {
        units.push_back(static_cast<KaUInt16>(0xD800 + ((cp - 0x10000) >> 10)));
        units.push_back(static_cast<KaUInt16>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
      }
      else
        units.push_back(static_cast<KaUInt16>(cp));
    }
    // Units and their zero are counted in bytes here, so 254 units are the longest first text that
    // fits (510 < 512).
    if (pos + 2 * (units.size() + 1) < area.size())
    {
      for (KaUInt16 unit : units)
      {
        area[pos++] = static_cast<KaUInt8>(unit & 0xFF);
        area[pos++] = static_cast<KaUInt8>(unit >> 8);
      }
      pos += 2;
    }
  }
  return area;
}

// The text at an offset of the area; nothing outside the area is read, and a text without its
// terminator inside the area reads as empty.
KaString textInArea(const std::vector<KaUInt8>& area, int offset, bool wide)
{
  if (offset < 0)
    return KaString();
  if (!wide)
  {
    // An offset past the end does not enter the loop and gives an empty text.
    const std::size_t start = static_cast<std::size_t>(offset);
    for (std::size_t end = start; end < area.size(); ++end)
      if (area[end] == 0)
        return KaString(KaAnsiString(reinterpret_cast<const char*>(area.data()) + start, end - start));
    return KaString();
  }
  std::wstring text;
  // The offset counts units, so the byte position is twice as large: offset 3 starts at byte 6.
  // The test on pos + 1 keeps both bytes of a unit inside the area.
  for (std::size_t pos = 2 * static_cast<std::size_t>(offset); pos + 1 < area.size(); pos += 2)
  {
    const char32_t unit = area[pos] | (area[pos + 1] << 8);
    if (unit == 0)
    {
      std::wstring out;
      for (std::size_t i = 0; i < text.size(); ++i)
      {
        const char32_t hi = static_cast<char32_t>(text[i]);
        if (hi >= 0xD800 && hi <= 0xDBFF && i + 1 < text.size())
        {
          const char32_t lo = static_cast<char32_t>(text[i + 1]);
          if (lo >= 0xDC00 && lo <= 0xDFFF)
          {
            out.push_back(static_cast<wchar_t>(0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00)));
            ++i;
            continue;
          }
        }
        out.push_back(static_cast<wchar_t>(hi));
      }
      return KaString(std::move(out));
    }
    text.push_back(static_cast<wchar_t>(unit));
  }
  return KaString();
}

constexpr const wchar_t* kRoundTripXrecord = L"ACAD_XREC_ROUNDTRIP";
constexpr const wchar_t* kRoundTripKey = L"ACAD_ROUNDTRIP_2011_LINETYPE";

// The low byte goes first whatever the machine's own order: 0x12345678 is stored as 78 56 34 12.
// getUInt32() reads the same order.
void putUInt32(KaBinaryData& data, KaUInt32 value)
{
  for (int k = 0; k < 4; ++k)
    data.append(static_cast<KaUInt8>((value >> (8 * k)) & 0xFF));
}

// The caller has to make sure that four bytes are there from the given position on; nothing is
// checked here.
KaUInt32 getUInt32(const KaBinaryData& data, unsigned at)
{
  KaUInt32 value = 0;
  for (unsigned k = 0; k < 4; ++k)
    value |= static_cast<KaUInt32>(data[at + k]) << (8 * k);
  return value;
}
} // namespace

// The filing of the record as data: kSteps names the parts in the order in which they are filed,
// first those of a symbol record, then the comments, then the pattern. The pattern functions below
// come in pairs, and a change to the order in one has to be made in the other.
template <>
struct KaDbClassDescription<KaDbLinetypeTableRecord>
{
  using Base = KaDbSymbolTableRecord;
  using Impl = KaDbLinetypeTableRecordImpl;
  using ImplBase = KaDbSymbolTableRecordImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_classDxfRead;

  // Reads what dwgOutPattern() writes, in one of two layouts. A file gives each dash the same set
  // of fields, with the texts in a shared area after the last dash. Other filers give the flags
  // right after the length, and the remaining fields, text included, only for a dash with a shape
  // or a text. The dashes are gathered in a local array and put into the record at the end.
  static KaResult dwgInPattern(KaDbLinetypeTableRecord* pRecord, KaDbDwgFiler* pFiler)
  {
    Impl* pImpl = Impl::getImpl(pRecord);
    pImpl->m_pattern.setPatternLength(pFiler->rdDouble());
    pImpl->m_alignment = pFiler->rdUInt8();
    const int count = pFiler->rdUInt8();
    KaArray<KaGiLinetypeDash> dashes;
    dashes.resize(static_cast<unsigned>(count));
    const bool file = pFiler->filerType() == KaDb::kFileFiler;
    for (KaGiLinetypeDash& dash : dashes)
    {
      dash.length = pFiler->rdDouble();
      if (file)
      {
        // The value is signed in the file and unsigned in the dash, so a number above 32767 comes
        // back through the cast. For a text dash it is not a shape number but the offset of its
        // text.
        dash.shapeNumber = static_cast<KaUInt16>(pFiler->rdInt16());
        dash.shapeOffset = pFiler->rdVector2d();
        dash.shapeScale = pFiler->rdDouble();
        dash.shapeRotation = pFiler->rdDouble();
        dash.flags = static_cast<KaUInt16>(pFiler->rdInt16());
        dash.styleId = pFiler->rdHardPointerId();
        continue;
      }
      dash.flags = static_cast<KaUInt16>(pFiler->rdInt16());
      if (dash.flags & (KaGiLinetypeDash::kShape | KaGiLinetypeDash::kText))
      {
        dash.shapeOffset = pFiler->rdVector2d();
        dash.shapeScale = pFiler->rdDouble();
        dash.shapeRotation = pFiler->rdDouble();
        dash.styleId = pFiler->rdHardPointerId();
        dash.shapeNumber = static_cast<KaUInt16>(pFiler->rdInt16());
        dash.text = pFiler->rdString();
      }
    }
    if (file)
    {
      const int version = pFiler->dwgVersion();
      const bool wide = wideTextArea(version);
      bool anyText = false;
      for (const KaGiLinetypeDash& dash : dashes)
        anyText = anyText || dash.isText();
      // The narrow area has to be read even when no dash has a text, because it is in the file and
      // the next field comes after it. The wide one is there only with a text, so reading it
      // without one would swallow the data that follows.
      if (!wide || anyText)
      {
        std::vector<KaUInt8> area(static_cast<std::size_t>(wide ? kWideTextArea : kNarrowTextArea));
        pFiler->rdBytes(area.data(), static_cast<KaUInt32>(area.size()));
        for (KaGiLinetypeDash& dash : dashes)
        {
          if (!dash.isText())
            continue;
          // The text is fetched while shapeNumber still holds the offset; the field is then
          // cleared so that the offset is not taken for a shape.
          dash.text = textInArea(area, dash.shapeNumber, wide);
          dash.shapeNumber = 0;
        }
      }
    }
    pImpl->m_pattern.dashes() = dashes;
    return eOk;
  }

  // Writes length, alignment and dash count for each kind of filer, then the dashes in the layout
  // that dwgInPattern() expects from that filer.
  static void dwgOutPattern(const KaDbLinetypeTableRecord* pRecord, KaDbDwgFiler* pFiler)
  {
    const Impl* pImpl = Impl::getImpl(pRecord);
    const KaArray<KaGiLinetypeDash>& dashes = pImpl->m_pattern.dashes();
    pFiler->wrDouble(pImpl->m_pattern.patternLength());
    pFiler->wrUInt8(pImpl->m_alignment);
    pFiler->wrUInt8(static_cast<KaUInt8>(dashes.length()));
    if (pFiler->filerType() != KaDb::kFileFiler)
    {
      // Copies keep every value, texts of shape dashes included.
      for (const KaGiLinetypeDash& dash : dashes)
      {
        pFiler->wrDouble(dash.length);
        pFiler->wrInt16(static_cast<KaInt16>(dash.flags));
        if (dash.flags & (KaGiLinetypeDash::kShape | KaGiLinetypeDash::kText))
        {
          pFiler->wrVector2d(dash.shapeOffset);
          pFiler->wrDouble(dash.shapeScale);
          pFiler->wrDouble(dash.shapeRotation);
          pFiler->wrHardPointerId(dash.styleId);
          pFiler->wrInt16(static_cast<KaInt16>(dash.shapeNumber));
          pFiler->wrString(dash.text);
        }
      }
      return;
    }
    const int version = pFiler->dwgVersion();
    std::vector<int> offsets;
    // The texts are laid out before the first dash is written, since each text dash stores its
    // offset ahead of the area itself.
    const std::vector<KaUInt8> area = layOutTexts(dashes, version, offsets);
    bool anyText = false;
    for (unsigned i = 0; i < dashes.length(); ++i)
    {
      const KaGiLinetypeDash& dash = dashes[i];
      anyText = anyText || dash.isText();
      pFiler->wrDouble(dash.length);
      pFiler->wrInt16(static_cast<KaInt16>(dash.isText() ? offsets[i] : dash.shapeNumber));
      pFiler->wrVector2d(dash.shapeOffset);
      pFiler->wrDouble(dash.shapeScale);
      pFiler->wrDouble(dash.shapeRotation);
      pFiler->wrInt16(static_cast<KaInt16>(dash.flags));
      pFiler->wrHardPointerId(dash.styleId);
    }
    // The same condition as in dwgInPattern(): the narrow area follows in any case, the wide one
    // only when a dash has a text.
    if (!wideTextArea(version) || anyText)
      pFiler->wrBytes(area.data(), static_cast<KaUInt32>(area.size()));
  }

  // Writes at most kMaxDxfDashes dashes and logs the range that is dropped, counted from 1. The
  // count in group 73 is the clipped one, so it agrees with the number of 49 groups that follow,
  // while group 40 still gives the record's own pattern length.
  static void dxfOutPattern(const KaDbLinetypeTableRecord* pRecord, KaDbDxfFiler* pFiler)
  {
    const Impl* pImpl = Impl::getImpl(pRecord);
    const KaArray<KaGiLinetypeDash>& dashes = pImpl->m_pattern.dashes();
    const int count = std::min<int>(static_cast<int>(dashes.length()), KaDbLinetypeTableRecord::kMaxDxfDashes);
    if (count < static_cast<int>(dashes.length()))
    {
      KaString what;
      what.format(L"dashes %d to %d left out, DXF holds %d", count + 1, static_cast<int>(dashes.length()), count);
      warn(pRecord, pFiler, what.c_str());
    }
    pFiler->wrInt16(72, pImpl->m_alignment);
    pFiler->wrInt16(73, static_cast<KaInt16>(count));
    pFiler->wrDouble(40, pImpl->m_pattern.patternLength());
    if (pFiler->dwgVersion() <= KaDb::kDHL_R12)
    {
      // R12 holds the lengths alone.
      bool elements = false;
      for (int i = 0; i < count; ++i)
      {
        pFiler->wrDouble(49, dashes[static_cast<unsigned>(i)].length);
        elements = elements || dashes[static_cast<unsigned>(i)].flags != 0;
      }
      if (elements)
        warn(pRecord, pFiler, L"shapes and texts of its dashes left out, DXF AC1009 cannot hold them");
      return;
    }
    for (int i = 0; i < count; ++i)
    {
      const KaGiLinetypeDash& dash = dashes[static_cast<unsigned>(i)];
      pFiler->wrDouble(49, dash.length);
      pFiler->wrInt16(74, static_cast<KaInt16>(dash.flags));
      // A plain dash ends with its flags, so a reader meets the next 49 straight away. The groups
      // below belong to dashes with some flag set.
      if (dash.flags == 0)
        continue;
      // A text dash writes 0 as its shape number and carries its text in group 9 instead.
      pFiler->wrInt16(75, static_cast<KaInt16>(dash.isText() ? 0 : dash.shapeNumber));
      pFiler->wrObjectId(340, dash.styleId);
      pFiler->wrDouble(46, dash.shapeScale);
      pFiler->wrAngle(50, dash.shapeRotation);
      pFiler->wrDouble(44, dash.shapeOffset.x);
      pFiler->wrDouble(45, dash.shapeOffset.y);
      if (dash.isText())
        pFiler->wrString(9, dash.text);
    }
  }

  // The pattern has no DXF reading function in its step because
  // KaDbLinetypeTableRecordImpl::dxfReadData() takes those groups itself. The static_assert below
  // tests the description while compiling.
  static constexpr auto kSteps = std::tuple_cat(
      kaSymbolRecordSteps<KaDbLinetypeTableRecord>(L"AcDbLinetypeTableRecord"),
      std::tuple(kaField<&Impl::m_comments, 3, KaDbDwgOp::kString>("description"),
                 kaCustom<KaDbLinetypeTableRecord>("pattern", dwgInPattern, dwgOutPattern, nullptr, dxfOutPattern)));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_DB_DEFINE_FIXED_MEMBERS(KaDbLinetypeTableRecord, KaDbSymbolTableRecord, 57);

KaDbLinetypeTableRecordImpl* KaDbLinetypeTableRecordImpl::getImpl(const KaDbLinetypeTableRecord* pRecord)
{
  return static_cast<KaDbLinetypeTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

// A negative count empties the pattern. Unlike setNumDashes() this neither resets the dashes nor
// checks an upper limit.
void KaDbLinetypeTableRecordImpl::resizeDashes(KaDbLinetypeTableRecord* pRecord, int count)
{
  pRecord->assertWriteEnabled();
  getImpl(pRecord)->m_pattern.dashes().resize(static_cast<unsigned>(count < 0 ? 0 : count));
}

KaDbLinetypeTableRecord::KaDbLinetypeTableRecord() : KaDbSymbolTableRecord(new KaDbLinetypeTableRecordImpl)
{
  kadbDescribedDefaults<KaDbLinetypeTableRecord>(*impl());
  // The description has no step for the alignment alone, so its default is set by hand. 'A' means
  // not scaled to fit, and 'S' is the one value that isScaledToFit() accepts.
  impl()->m_alignment = 'A';
}

KaDbLinetypeTableRecordImpl* KaDbLinetypeTableRecord::impl() const
{
  return KaDbLinetypeTableRecordImpl::getImpl(this);
}

// Valid indexes run from 0 to the number of dashes less one, so an empty pattern refuses even
// index 0.
void KaDbLinetypeTableRecord::checkIndex(int index) const
{
  if (index < 0 || index >= static_cast<int>(impl()->m_pattern.dashes().length()))
    throw KaError(eInvalidIndex);
}

KaString KaDbLinetypeTableRecord::comments() const
{
  assertReadEnabled();
  return impl()->m_comments;
}

void KaDbLinetypeTableRecord::setComments(const KaString& comments)
{
  assertWriteEnabled();
  impl()->m_comments = comments;
}

bool KaDbLinetypeTableRecord::isScaledToFit() const
{
  assertReadEnabled();
  return impl()->m_alignment == 'S';
}

void KaDbLinetypeTableRecord::setIsScaledToFit(bool scaledToFit)
{
  assertWriteEnabled();
  impl()->m_alignment = scaledToFit ? 'S' : 'A';
}

double KaDbLinetypeTableRecord::patternLength() const
{
  assertReadEnabled();
  return impl()->m_pattern.patternLength();
}

void KaDbLinetypeTableRecord::setPatternLength(double length)
{
  assertWriteEnabled();
  impl()->m_pattern.setPatternLength(length);
}

int KaDbLinetypeTableRecord::numDashes() const
{
  assertReadEnabled();
  return static_cast<int>(impl()->m_pattern.dashes().length());
}

// The dashes that remain are reset along with the new ones, so going from 2 to 3 also loses the
// first two. Set the number first and the values of the dashes after it.
void KaDbLinetypeTableRecord::setNumDashes(int count)
{
  if (count < 0 || count > kMaxDashes)
    throw KaError(eInvalidInput);
  assertWriteEnabled();
  KaArray<KaGiLinetypeDash>& dashes = impl()->m_pattern.dashes();
  dashes.resize(static_cast<unsigned>(count));
  for (KaGiLinetypeDash& dash : dashes)
    dash.reset();
}

// The reference can be written through although only read access was asserted, so callers here
// just read from it. A change has to go through writeDash(), which asserts write access.
KaGiLinetypeDash& KaDbLinetypeTableRecord::readDash(int index) const
{
  checkIndex(index);
  assertReadEnabled();
  return impl()->m_pattern.dashes()[static_cast<unsigned>(index)];
}

KaGiLinetypeDash& KaDbLinetypeTableRecord::writeDash(int index)
{
  checkIndex(index);
  assertWriteEnabled();
  return impl()->m_pattern.dashes()[static_cast<unsigned>(index)];
}

// The bounds are left to the array's at() instead of checkIndex(). A negative index turns into a
// very large unsigned one on the way.
KaGiLinetypeDash& KaDbLinetypeTableRecord::readListedDash(int index) const
{
  assertReadEnabled();
  return impl()->m_pattern.dashes().at(static_cast<unsigned>(index));
}

KaGiLinetypeDash& KaDbLinetypeTableRecord::writeListedDash(int index)
{
  assertWriteEnabled();
  return impl()->m_pattern.dashes().at(static_cast<unsigned>(index));
}

double KaDbLinetypeTableRecord::dashLengthAt(int index) const
{
  return readDash(index).length;
}

void KaDbLinetypeTableRecord::setDashLengthAt(int index, double length)
{
  writeDash(index).length = length;
}

KaDbObjectId KaDbLinetypeTableRecord::shapeStyleAt(int index) const
{
  return readDash(index).styleId;
}

void KaDbLinetypeTableRecord::setShapeStyleAt(int index, const KaDbObjectId& styleId)
{
  writeDash(index).styleId = styleId;
}

// A dash that is not a shape answers 0, whatever number is still stored in it.
KaUInt16 KaDbLinetypeTableRecord::shapeNumberAt(int index) const
{
  const KaGiLinetypeDash& d = readDash(index);
  return d.isShape() ? d.shapeNumber : 0;
}

// Shape and text exclude each other, so a text dash becomes a shape dash here. Its text stays
// stored but no longer counts as long as the text flag is off.
void KaDbLinetypeTableRecord::setShapeNumberAt(int index, KaUInt16 shapeNumber)
{
  KaGiLinetypeDash& d = writeDash(index);
  d.shapeNumber = shapeNumber;
  d.setFlag(KaGiLinetypeDash::kText, false);
  d.setFlag(KaGiLinetypeDash::kShape, true);
}

KaGeVector2d KaDbLinetypeTableRecord::shapeOffsetAt(int index) const
{
  return readDash(index).shapeOffset;
}

void KaDbLinetypeTableRecord::setShapeOffsetAt(int index, const KaGeVector2d& offset)
{
  writeDash(index).shapeOffset = offset;
}

double KaDbLinetypeTableRecord::shapeScaleAt(int index) const
{
  return readDash(index).shapeScale;
}

void KaDbLinetypeTableRecord::setShapeScaleAt(int index, double scale)
{
  writeDash(index).shapeScale = scale;
}

double KaDbLinetypeTableRecord::shapeRotationAt(int index) const
{
  return readListedDash(index).shapeRotation;
}

void KaDbLinetypeTableRecord::setShapeRotationAt(int index, double rotation)
{
  writeListedDash(index).shapeRotation = rotation;
}

bool KaDbLinetypeTableRecord::shapeIsUcsOrientedAt(int index) const
{
  return (readListedDash(index).flags & KaGiLinetypeDash::kUcsOriented) != 0;
}

void KaDbLinetypeTableRecord::setShapeIsUcsOrientedAt(int index, bool ucsOriented)
{
  writeListedDash(index).setFlag(KaGiLinetypeDash::kUcsOriented, ucsOriented);
}

bool KaDbLinetypeTableRecord::shapeIsUprightAt(int index) const
{
  return (readListedDash(index).flags & KaGiLinetypeDash::kUpright) != 0;
}

void KaDbLinetypeTableRecord::setShapeIsUprightAt(int index, bool upright)
{
  writeListedDash(index).setFlag(KaGiLinetypeDash::kUpright, upright);
}

KaString KaDbLinetypeTableRecord::textAt(int index) const
{
  return readListedDash(index).text;
}

// The text decides the flags: a non-empty one makes the dash a text dash and ends its being a
// shape, while an empty one only takes the text flag away and leaves the shape flag as it was.
void KaDbLinetypeTableRecord::setTextAt(int index, const KaString& text)
{
  KaGiLinetypeDash& d = writeListedDash(index);
  d.text = text;
  if (text.isEmpty())
    d.setFlag(KaGiLinetypeDash::kText, false);
  else
  {
    d.setFlag(KaGiLinetypeDash::kShape, false);
    d.setFlag(KaGiLinetypeDash::kText, true);
  }
}

namespace
{
// Which reserved linetype of its database the record is: its name, or null for none. A database whose
// linetype table is not there yet has none.
const KaString* reservedName(KaDbDatabase* pDb, const KaDbObjectId& id)
{
  if (!pDb || id.isNull())
    return nullptr;
  const KaDbDatabaseFiling filing(pDb);
  const struct
  {
    KaDbDatabaseFiling::CachedSlot slot;
    const KaString& name;
  } reserved[] = {
      {KaDbDatabaseFiling::kLinetypeContinuous, KaDbSymUtil::linetypeContinuousName()},
      {KaDbDatabaseFiling::kLinetypeByLayer, KaDbSymUtil::linetypeByLayerName()},
      {KaDbDatabaseFiling::kLinetypeByBlock, KaDbSymUtil::linetypeByBlockName()},
  };
  for (const auto& r : reserved)
  {
    // The cached id is tried first, and the database is asked only when that is null or erased. If
    // the getter throws, the id becomes null, which cannot match because a null id was turned away
    // at the start.
    KaDbObjectId known = filing.cachedId(r.slot);
    if (known.isNull() || known.isErased())
    {
      try
      {
        known = r.slot == KaDbDatabaseFiling::kLinetypeContinuous ? pDb->getLinetypeContinuousId()
                : r.slot == KaDbDatabaseFiling::kLinetypeByLayer  ? pDb->getLinetypeByLayerId()
                                                                  : pDb->getLinetypeByBlockId();
      }
      catch (const KaError&)
      {
        known = KaDbObjectId();
      }
    }
    if (known == id)
      return &r.name;
  }
  // The pointers returned above lead to the shared name strings, not into the local table, so they
  // outlive this call and can be compared by address.
  return nullptr;
}
} // namespace

namespace
{
// One function for the whole process, null until it is set. It is atomic, so one thread may set it
// while another one draws.
std::atomic<KaDbLinetypeTableRecordImpl::AnnotationRatio> g_annotationRatio{nullptr};
} // namespace

void KaDbLinetypeTableRecordImpl::setAnnotationRatio(AnnotationRatio pRatio)
{
  g_annotationRatio = pRatio;
}

KaDbLinetypeTableRecordImpl::AnnotationRatio KaDbLinetypeTableRecordImpl::annotationRatio()
{
  return g_annotationRatio;
}

// Works in order of precedence: a reserved linetype returns with its flag alone, then a DGN
// linetype may take over, and only after that is the dash pattern handed on. The four linetype
// bits of the base's flags are cleared first, so those set here come from this record.
unsigned KaDbLinetypeTableRecord::setAttributes(KaGiDrawableTraits* pTraits) const
{
  assertReadEnabled();
  unsigned flags = KaDbSymbolTableRecord::setAttributes(pTraits) &
                   ~(kByBlockLinetype | kByLayerLinetype | kContinuousLinetype | kScaledToFitLinetype);
  if (const KaString* pReserved = reservedName(database(), objectId()))
  {
    // The comparison is by address, which works because reservedName() points to the very strings
    // that KaDbSymUtil returns.
    if (pReserved == &KaDbSymUtil::linetypeContinuousName())
      flags |= kContinuousLinetype;
    else if (pReserved == &KaDbSymUtil::linetypeByBlockName())
      flags |= kByBlockLinetype;
    else
      flags |= kByLayerLinetype;
    return flags;
  }
  if (KaDbDgnLSPE* pDgn = KaDbDgnLSPE::of(this))
  {
    // A copy is passed, so flags stays unchanged for the ordinary path below when the DGN side
    // declines.
    unsigned handled = flags;
    if (pDgn->setAttributes(this, handled, pTraits))
      return handled;
  }
  const KaDbLinetypeTableRecordImpl* pImpl = impl();
  auto* pLinetype = dynamic_cast<KaGiLinetypeTraits*>(pTraits);
  if (pLinetype)
  {
    const KaArray<KaGiLinetypeDash>& dashes = pImpl->m_pattern.dashes();
    // A pattern without dashes is passed as a null pointer with a count of 0.
    pLinetype->setLineType(dashes.isEmpty() ? nullptr : dashes.getPtr(), static_cast<int>(dashes.length()));
    // The length as stored: a zero one tells the drawer to measure the dashes itself.
    pLinetype->setPatternLength(pImpl->m_pattern.storedPatternLength());
  }
  if (pImpl->m_alignment == 'S')
    flags |= kScaledToFitLinetype;
  // With model-space linetype scaling on, the pattern shows at the current annotation scale of the drawing
  // (the host's, for a record of an external reference).
  KaDbDatabase* pDb = database();
  if (pDb && !pDb->xrefBlockId().isNull())
    pDb = pDb->xrefBlockId().database();
  // Read once into a local, so the pointer tested is the pointer called even if it is replaced in
  // between.
  const KaDbLinetypeTableRecordImpl::AnnotationRatio pRatio = g_annotationRatio;
  double ratio = 0.0;
  // The ratio is asked for only when there are linetype traits, a database and a function, with
  // TILEMODE and MSLTSCALE both on. A scale of 1 with a ratio of 0.5 becomes 2. A ratio within
  // 1e-10 of zero is ignored, as the division would blow the scale up.
  if (pLinetype && pDb && pRatio && KaDbDatabaseHeaderView(pDb).getTILEMODE() &&
      KaDbDatabaseFiling(pDb).header().getMSLTSCALE() && pRatio(pDb, this, ratio) && std::fabs(ratio) > 1e-10)
    pLinetype->setScale(pLinetype->scale() / ratio);
  return flags;
}

// Refuses to erase Continuous, ByLayer, ByBlock and the linetype that CELTYPE names as current.
// Bringing a record back is not restricted here and goes straight to the base.
KaResult KaDbLinetypeTableRecord::subErase(bool erasing)
{
  KaDbDatabase* pDb = database();
  if (erasing && pDb && (reservedName(pDb, objectId()) || objectId() == KaDbDatabaseFiling(pDb).header().getCELTYPE()))
    return eCannotBeErasedByCaller;
  return KaDbSymbolTableRecord::subErase(erasing);
}

void KaDbLinetypeTableRecordImpl::setName(const KaString& name)
{
  // A reserved linetype may change the case of its name but nothing else. A record without a
  // database or an id is not recognised as reserved, so a new one can be named freely.
  if (const KaString* pReserved = reservedName(database(), m_id))
    if (name.iCompare(pReserved->c_str()) != 0)
      throw KaError(eInvalidInput, KaString(L"a reserved linetype keeps its name"));
  KaDbSymbolTableRecordImpl::setName(name);
}

void KaDbLinetypeTableRecordImpl::adjustXrefDependenceFromDXF(KaDbSymbolTable* pTable)
{
  KaDbSymbolTableRecordImpl::adjustXrefDependenceFromDXF(pTable);
  for (const KaGiLinetypeDash& dash : m_pattern.dashes())
  {
    // Only a style that is dependent, is a shape file and has no external reference block yet is
    // given this record's block. A style that already has one keeps it, and it is opened for
    // writing only when it is to be changed.
    if (dash.styleId.isNull() || dash.styleId == m_id)
      continue;
    KaDbTextStyleTableRecordPtr pStyle = KaDbTextStyleTableRecord::cast(dash.styleId.openObject(KaDb::kForRead).get());
    if (pStyle.isNull() || !pStyle->isDependent() || !pStyle->isShapeFile() ||
        !KaDbSymbolTableRecordImpl::xRefBlockId(pStyle.get()).isNull())
      continue;
    pStyle->upgradeOpen();
    KaDbSymbolTableRecordImpl::getImpl(pStyle.get())->m_xrefBlockId = m_xrefBlockId;
  }
}

KaResult KaDbLinetypeTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = kadbDescribedDwgIn(this, pFiler);
  // The check below is for dependent records read from a file; other filers and the drawing's own
  // linetypes end here with the plain result.
  if (res != eOk || pFiler->filerType() != KaDb::kFileFiler || !isDependent())
    return res;
  // An xref-dependent record whose text dash has no style cannot be drawn: damaged.
  bool damaged = false;
  for (const KaGiLinetypeDash& dash : impl()->m_pattern.dashes())
    damaged = damaged || (dash.isText() && dash.styleId.isNull());
  if (!damaged)
    return eOk;
  KaDbAuditInfo* pAudit = pFiler->getAuditInfo();
  // With an audit that fixes, the record survives under a generated name and without dashes, and
  // the read succeeds. With an audit that only reports, the error is counted and the record is
  // erased as it is without an audit.
  if (pAudit)
  {
    pAudit->errorsFound(1);
    if (pAudit->fixErrors())
    {
      setName(kaDbGenerateName(objectId(), hostOf(this, pFiler)));
      impl()->m_pattern.dashes().resize(0);
      pAudit->errorsFixed(1);
      return eOk;
    }
  }
  erase(true);
  // The result tells the caller that the record was read but did not stay.
  return eWasErased;
}

void KaDbLinetypeTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

// The description drives the reading and dxfReadData() receives the groups. beginDxfPattern() has
// to come before it, or dashes from an earlier read would remain, and endDxfPattern() after it, or
// the last dash would be lost.
KaResult KaDbLinetypeTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbLinetypeTableRecordImpl* pImpl = impl();
  pImpl->beginDxfPattern();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // A file's dependent mark stands only with the external reference's name in the record's.
  if (pFiler->filerType() == KaDb::kFileFiler)
    pImpl->verifyXrefDepFlagFromDXF();
  pImpl->endDxfPattern();
  return res;
}

// The warning mark is cleared as well, so each read can report its own surplus of dashes once.
void KaDbLinetypeTableRecordImpl::beginDxfPattern()
{
  m_pattern.dashes().resize(0);
  m_pendingDash.reset();
  m_hasPendingDash = false;
  m_dxfWarned = false;
}

// A dash is stored when the next one begins, and the last has no successor, so it is stored here.
// Calling this twice does not store it twice, because the mark is cleared.
void KaDbLinetypeTableRecordImpl::endDxfPattern()
{
  if (m_hasPendingDash)
    m_pattern.dashes().append(m_pendingDash);
  m_hasPendingDash = false;
}

int KaDbLinetypeTableRecordImpl::dxfReadData(void* pFilerData, int code, void* pData)
{
  // Groups that arrive before the class section has begun belong to the description, as do the
  // section marker, name, flags and comments. Only the pattern's own groups are handled below.
  if (m_classDxfRead.section < 0 || code == 100 || code == 3 || code == 2 || code == 70)
    return kadbDescribedDxfReadData<KaDbLinetypeTableRecord>(this, pFilerData, code, pData);
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  auto* pRecord = static_cast<KaDbLinetypeTableRecord*>(m_classDxfRead.pObject);
  KaGiLinetypeDash& dash = m_pendingDash;
  switch (code)
  {
  case 40:
    m_pattern.setPatternLength(pFiler->rdDouble());
    break;
  case 72:
    m_alignment = static_cast<KaUInt8>(pFiler->rdInt16());
    break;
  case 73:
  {
    // The count only reserves room; the number of dashes follows from the 49 groups met. A
    // negative or too large count reserves kMaxDashes, so a wrong value cannot ask for a huge
    // array.
    const int count = pFiler->rdInt16();
    m_pattern.dashes().reserve(static_cast<unsigned>(count < 0 || count > KaDbLinetypeTableRecord::kMaxDashes
                                                         ? KaDbLinetypeTableRecord::kMaxDashes
                                                         : count));
    break;
  }
  case 49:
  {
    // Each 49 closes the dash before it and opens a new one. With 49 = 0.5, 74 = 0, 49 = -0.25 the
    // second 49 stores the dash of 0.5, and endDxfPattern() stores the one of -0.25. The length is
    // read first, so the value is consumed even when the dash is not kept.
    const double length = pFiler->rdDouble();
    if (m_hasPendingDash)
      m_pattern.dashes().append(m_pendingDash);
    m_pendingDash.reset();
    m_hasPendingDash = false;
    // What the record holds: the dashes past it are named, not kept.
    if (static_cast<int>(m_pattern.dashes().length()) >= KaDbLinetypeTableRecord::kMaxDashes)
    {
      if (pRecord && m_pattern.dashes().length() == KaDbLinetypeTableRecord::kMaxDashes && !m_dxfWarned)
      {
        KaString what;
        what.format(L"dashes past %d left out, a linetype holds no more", KaDbLinetypeTableRecord::kMaxDashes);
        warn(pRecord, pFiler, what.c_str());
        m_dxfWarned = true;
      }
      // No dash is marked as pending here, so the groups that follow a surplus 49 land in a dash
      // that is not stored, and the next 49 resets it.
      break;
    }
    m_pendingDash.length = length;
    m_hasPendingDash = true;
    break;
  }
  // This and the element groups below fill the dash that the last 49 opened, so they have to come
  // after it.
  case 74:
    dash.flags = static_cast<KaUInt16>(pFiler->rdInt16());
    break;
  case 75:
    dash.shapeNumber = static_cast<KaUInt16>(pFiler->rdInt16());
    break;
  case 340:
    dash.styleId = pFiler->rdObjectId();
    break;
  case 46:
    dash.shapeScale = pFiler->rdDouble();
    break;
  case 50:
    dash.shapeRotation = pFiler->rdAngle();
    break;
  case 44:
    dash.shapeOffset.x = pFiler->rdDouble();
    break;
  case 45:
    dash.shapeOffset.y = pFiler->rdDouble();
    break;
  case 9:
  {
    KaString text;
    pFiler->rdString(text);
    dash.text = text;
    break;
  }
  default:
    // A group not known to the pattern goes back to the description, whose answer is returned in
    // place of the 0 for a group handled here.
    return kadbDescribedDxfReadData<KaDbLinetypeTableRecord>(this, pFilerData, code, pData);
  }
  return 0;
}

void KaDbLinetypeTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbLinetypeTableRecord::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbLinetypeTableRecordImpl* pImpl = impl();
  pImpl->beginDxfPattern();
  // R12 holds lengths only: each 49 is a dash, read as the later form reads it.
  const KaResult res = KaDbSymbolTableRecord::dxfInFields_R12(pFiler);
  if (pFiler->filerType() == KaDb::kFileFiler)
    pImpl->verifyXrefDepFlagFromDXF();
  pImpl->endDxfPattern();
  return res;
}

void KaDbLinetypeTableRecord::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOutR12(this, pFiler);
}

void KaDbLinetypeTableRecordImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbSymbolTableRecordImpl::audit(pAudit);
  if (!pAudit)
    return;
  const bool fix = pAudit->fixErrors();
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  // Without a host the message texts are empty, but the errors are still counted and fixed.
  auto text = [&](unsigned id, auto... args) { return pHost ? pHost->formatMessage(id, args...) : KaString(); };
  // Opened with erased records allowed, so an erased record can still be named in the report; if
  // it does not open, its id is printed instead.
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  auto report = [&](const KaString& value, const KaString& validation, const KaString& fixText) {
    if (!pSelf.isNull())
      pAudit->printError(pSelf.get(), value, validation, fixText);
    else
      pAudit->printError(kaDbGetObjectIdName(m_id), value, validation, fixText);
  };
  int errors = 0;
  KaArray<KaGiLinetypeDash>& dashes = m_pattern.dashes();
  // A pattern needs at least two dashes to repeat, so a single one is treated as Continuous.
  // Fixing removes the dash and sets the length to 0 in one go, which keeps the length check below
  // from reporting the same record again.
  if (dashes.length() == 1)
  {
    ++errors;
    report(text(702), text(563), KaString(L"Continuous"));
    if (fix)
    {
      dashes.resize(0);
      m_pattern.setPatternLength(0.0);
    }
  }
  else
  {
    for (KaGiLinetypeDash& dash : dashes)
    {
      if (dash.flags <= KaGiLinetypeDash::kAllFlags)
        continue;
      ++errors;
      report(text(703), text(562, 15), text(569, 0));
      if (fix)
        dash.reset();
    }
  }
  // The length is taken after the dashes were dealt with. A pattern without dashes has to have
  // length 0, and a NaN is caught as well.
  const double length = m_pattern.patternLength();
  if (dashes.length() == 0 && (length != 0.0 || std::isnan(length)))
  {
    ++errors;
    report(text(704), text(551, 0.0), text(568, 0.0));
    if (fix)
      m_pattern.setPatternLength(0.0);
  }
  bool unprintable = false;
  // The characters 1 to 31 count as unprintable, tab and line breaks included. Fixing drops them
  // without a replacement, so "A", tab, "B" becomes "AB".
  for (wchar_t ch : m_comments.str())
    unprintable = unprintable || (ch >= 1 && ch <= 31);
  if (unprintable)
  {
    ++errors;
    if (fix)
    {
      std::wstring kept;
      for (wchar_t ch : m_comments.str())
        if (!(ch >= 1 && ch <= 31))
          kept.push_back(ch);
      m_comments = KaString(std::move(kept));
    }
    // Reported after the repair, so when fixing the printed comment is the one that was kept.
    report(text(705), m_comments, KaString());
  }
  pAudit->errorsFound(errors);
  if (fix)
    pAudit->errorsFixed(errors);
}

KaSmartPtr<KaDbObject> KaDbLinetypeTableRecord::decomposeForSave(KaDb::SaveType saveType, KaDb::DwgVersion version,
                                                                 KaDbObjectId& replacementId, bool& exchangeXData)
{
  KaSmartPtr<KaDbObject> pReplacement =
      KaDbSymbolTableRecord::decomposeForSave(saveType, version, replacementId, exchangeXData);
  // A DWG save, or a record the base has already replaced, needs nothing more. The changes below
  // are made to this record itself, which is why write access is asserted next.
  if (saveType == KaDb::kDwg || !pReplacement.isNull() || !replacementId.isNull())
    return pReplacement;
  assertWriteEnabled();
  if (version <= KaDb::kDHL_R14 && !xData(L"ACAD_EXEMPT_FROM_CAD_STANDARDS").isNull())
  {
    // XData that holds only the application name removes that application's data from the object.
    KaResBufPtr pApp = KaResBuf::newRb(1001, L"ACAD_EXEMPT_FROM_CAD_STANDARDS");
    setXData(pApp.get());
  }
  // R12 has no extension dictionaries, and 2013 on keeps the flag in the dash itself.
  if (version <= KaDb::kDHL_R12 || version > KaDb::kDHL_2010 || objectId().isNull())
    return pReplacement;
  KaArray<KaGiLinetypeDash>& dashes = impl()->m_pattern.dashes();
  bool upright = false;
  for (const KaGiLinetypeDash& dash : dashes)
    upright = upright || (dash.flags & KaGiLinetypeDash::kUpright);
  // The xrecord is made only when some dash has the upright flag, so other linetypes are saved
  // without it.
  if (!upright)
    return pReplacement;
  KaBinaryData data;
  // The data is a row of 32-bit numbers: the number of dashes plus one, then the flags of each
  // dash. Two dashes give a 3 and two flag values, 12 bytes together. composeForLoad() relies on
  // this layout.
  putUInt32(data, dashes.length() + 1);
  for (const KaGiLinetypeDash& dash : dashes)
    putUInt32(data, dash.flags);
  KaSmartPtr<KaDbXrecord> pXrec = createXrecord(KaString(kRoundTripXrecord), KaDb::kDrcIgnore);
  KaResBufPtr pChain = pXrec->rbChain();
  KaResBufPtr pKey = KaResBuf::newRb(102, kRoundTripKey);
  KaResBufPtr pData = KaResBuf::newRb(310);
  pData->setBinaryChunk(data);
  pKey->setNext(pData.get());
  // An xrecord may already hold other groups. They stay in front, and the key with its data goes
  // to the end.
  if (pChain.isNull())
    pChain = pKey;
  else
    pChain->last()->setNext(pKey.get());
  pXrec->setFromRbChain(pChain.get());
  // Cleared only now, after the flags with the upright bit went into the data; the other way round
  // the bit would be lost.
  for (KaGiLinetypeDash& dash : dashes)
    dash.setFlag(KaGiLinetypeDash::kUpright, false);
  return pReplacement;
}

// Undoes what decomposeForSave() did: it looks for the key in the round-trip xrecord, takes the
// flags from the data behind it and removes both groups. A record without an id, extension
// dictionary or such an xrecord is left as it was read.
void KaDbLinetypeTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbSymbolTableRecordImpl::composeForLoad(pObject, saveType, version);
  if (m_id.isNull() || pObject->extensionDictionary().isNull())
    return;
  KaDbDictionaryPtr pDict = KaDbDictionary::cast(pObject->extensionDictionary().openObject(KaDb::kForWrite).get());
  if (pDict.isNull())
    return;
  KaSmartPtr<KaDbXrecord> pXrec =
      KaDbXrecord::cast(pDict->getAt(KaString(kRoundTripXrecord), KaDb::kForWrite).get());
  if (pXrec.isNull())
    return;
  KaResBufPtr pChain = pXrec->rbChain();
  KaResBufPtr pBefore;
  for (KaResBufPtr p = pChain; !p.isNull(); pBefore = p, p = p->next())
  {
    if (p->restype() != 102 || !(p->getString() == kRoundTripKey))
      continue;
    KaResBufPtr pData = p->next();
    // A key without its data right behind it ends the search, and the xrecord stays untouched.
    if (pData.isNull() || pData->restype() != 310)
      return;
    // Both groups are unlinked from the chain, which begins after them when the key was its first
    // entry. pData keeps the data alive for the reading below.
    if (pBefore.isNull())
      pChain = pData->next();
    else
      pBefore->setNext(pData->next().get());
    const KaBinaryData& data = pData->getBinaryChunk();
    KaArray<KaGiLinetypeDash>& dashes = m_pattern.dashes();
    if (data.length() >= 4)
    {
      const KaUInt32 count = getUInt32(data, 0);
      // The three limits are the dashes present, the count stored and the bytes present. With a
      // count of 3 and 12 bytes the dashes 0 and 1 are set, and dash 2 stops at 3 < 3. Dashes
      // beyond the data keep the flags they were read with.
      for (unsigned i = 0; i < dashes.length() && i + 1 < count && 4 * (i + 2) <= data.length(); ++i)
        dashes[i].flags = static_cast<KaUInt16>(getUInt32(data, 4 * (i + 1)));
    }
    if (!pChain.isNull())
      pXrec->setFromRbChain(pChain.get());
    else
    {
      // Nothing else was in the xrecord, so it goes. Both pointers are let go before the extension
      // dictionary is released, so that neither still holds it or its entry open.
      pXrec->erase(true);
      pXrec.release();
      pDict.release();
      pObject->releaseExtensionDictionary();
    }
    return;
  }
}
