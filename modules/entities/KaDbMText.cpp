/*
 * Stores multiline text, files it as DWG and DXF, measures and draws its box, and reshapes it for
 * the drawing version being saved. Reading DXF runs group by group through dxfReadOwn, with flags
 * kept per thread, and finishDxfRead settles what needs the whole record. For a save,
 * decomposeForSave comes first: it merges linked columns into one text, splits them into linked
 * entities, or marks the text to be written as TEXT lines. The writers then use the changed
 * record, and restoreAfterSave puts the kept state back. Positions are worked out in the plane
 * given by the normal and the direction.
 */
#include "KaDbMText.h"
#include "KaGiWorldDraw.h"
#include "KaDbText.h"
#include "KaDbMTextImpl.h"

#include "KaDbBlockTableRecord.h"
#include "KaDbDxfLoader.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbTextStyleDxfLoadResolver.h"
#include "KaGeExtents3d.h"
#include "KaDbDatabaseFiling.h"
#include "KaDbDwgVersionNames.h"
#include "KaResBuf.h"

#include "KaXData.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace
{
// Declared ahead of the class description, whose step table takes their addresses before the
// bodies are defined.
KaResult dwgInBody(KaDbMText* pText, KaDbDwgFiler* pFiler);
void dwgOutBody(const KaDbMText* pText, KaDbDwgFiler* pFiler);
void dxfOutBody(const KaDbMText* pText, KaDbDxfFiler* pFiler);

// Groups 3 and 1 hold at most this many characters each.
constexpr int kChunk = 250;
constexpr double kLineSpacing = 5.0 / 3.0; // of the text height, at a factor of 1

// A length the text keeps: finite, and above zero or not below it.
KaResult setLength(KaDbMText* pText, double KaDbMTextImpl::*field, double value, bool zeroAllowed)
{
  // Tested before anything is written, so a refused value leaves the field as it was. NaN and
  // infinities fail the first test; zero passes where the caller allows it, as for a width (no
  // wrapping width set), but not for the text height.
  if (!std::isfinite(value) || value < 0.0 || (!zeroAllowed && value == 0.0))
    return eInvalidInput;
  pText->assertWriteEnabled();
  KaDbMTextImpl::getImpl(pText)->*field = value;
  return eOk;
}
} // namespace

// DXF: one body step, for the text runs over groups 3 and 1 and the 2018 column data follows as an
// embedded object whose group codes repeat those of the body. DWG: the body of its version.
template <>
struct KaDbClassDescription<KaDbMText>
{
  using Base = KaDbEntity;
  using Impl = KaDbMTextImpl;
  using ImplBase = KaDbEntityImpl;
  // The step below has no DXF reader (its nullptr), because incoming groups need the state that
  // dxfReadOwn keeps between them; the DXF writer is still the step's own.
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbMText"), kaCustom<KaDbMText>("body", dwgInBody, dwgOutBody, nullptr, dxfOutBody));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_ENTITY_DEFINE_MEMBERS(KaDbMText, 44, L"AcDbMText", L"MTEXT")

namespace
{
// Made by rxInitR12Form and deleted by rxUninitR12Form. While it is null, decomposeForSave does
// not choose TEXT lines and saveAsClass hands back the class it was given.
KaRxClass* g_pR12Form = nullptr;

// The creation function of the R12 form class. That class lends the DXF name TEXT to a save, so
// making an object from it is an error and throws.
KaRxObjectPtr refuseToMake()
{
  throw KaError(eNotImplementedYet, KaString(L"TEXT entities through the MTEXT's R12 form (it only writes them)"));
}

// The X axis of the plane with this normal: the direction of a text that has none of its own, and
// the zero from which rotations are measured. The normal may have any length above zero, since it
// is brought to unit length first.
KaGeVector3d ocsX(const KaGeVector3d& normal)
{
  return kaEntityOcsXAxis(normal.normal());
}

// The name in the style's record wins, so a style renamed after loading is written under its
// present name. The name carried from a DXF file answers when the id is null, erased or does not
// open as a symbol table record.
KaString styleNameOf(const KaDbMTextImpl* p)
{
  KaString name = p->m_styleName;
  if (!p->m_styleId.isNull() && !p->m_styleId.isErased())
  {
    KaDbObjectPtr pStyle = p->m_styleId.openObject(KaDb::kForRead);
    if (KaDbSymbolTableRecordPtr pRecord = KaDbSymbolTableRecord::cast(pStyle.get()); !pRecord.isNull())
      name = pRecord->getName();
  }
  return name;
}

// Splits long text over groups 3 and closes it with one group 1. A text of 600 characters gives
// two groups 3 of 250 and a group 1 of 100; one of exactly 250 fits in group 1 alone, and an empty
// text still writes an empty group 1.
void writeText(KaDbDxfFiler* pFiler, const KaString& text)
{
  int at = 0;
  const int length = text.getLength();
  while (length - at > kChunk)
  {
    pFiler->wrString(3, text.mid(at, kChunk));
    at += kChunk;
  }
  pFiler->wrString(1, text.mid(at));
}

bool hasColumns(const KaDbMTextImpl* p)
{
  return p->m_columnType != KaDbMText::kNoColumns;
}

void dxfOutBody(const KaDbMText* pText, KaDbDxfFiler* pFiler)
{
  const KaDbMTextImpl* p = KaDbMTextImpl::getImpl(pText);
  const int version = pFiler->dwgVersion();
  // A filer that asks for default values also gets the groups that are otherwise left out: the
  // style STANDARD, a normal along Z, the plane's own X axis, zero extents and an empty
  // background.
  const bool all = pFiler->includesDefaultValues();
  pFiler->wrPoint3d(10, p->m_location);
  pFiler->wrDouble(40, p->m_textHeight);
  pFiler->wrDouble(41, p->m_width);
  // Older DXF files have no group for the defined height, so a nonzero one is reported as lost. A
  // text with columns is not reported here, because linkColumns has put the height into its
  // extended data, and R12 gets its own message in decomposeForSave.
  if (version >= KaDb::kDHL_2007)
    pFiler->wrDouble(46, p->m_definedHeight);
  else if (p->m_definedHeight != 0.0 && !hasColumns(p) && version > KaDb::kDHL_R12 &&
           pFiler->filerType() == KaDb::kFileFiler)
    kaEntityWarnKind(pText, L"MTEXT",
                     L"group 46 (defined height) left out, DXF " +
                         KaDb::DwgVersionToStr(static_cast<KaDb::DwgVersion>(version)) + L" cannot hold it");
  pFiler->wrInt16(71, p->m_attachment);
  pFiler->wrInt16(72, p->m_flow);
  // During a save to 2018 or later, mergeColumns has joined the linked columns' text to this one;
  // the joined text goes out while m_text stays as it was.
  writeText(pFiler, p->m_merged ? p->m_mergedText : p->m_text);
  const KaString style = styleNameOf(p);
  if (!style.isEmpty() && (style.iCompare(L"STANDARD") != 0 || all))
    pFiler->wrName(7, style);
  if (!kaEntityIsZAxis(p->m_normal) || all)
    pFiler->wrVector3d(210, p->m_normal);
  // Worked out even when group 11 is left out, because the embedded column data below writes a
  // direction in either case.
  const KaGeVector3d direction = p->directionOrDefault();
  if (!p->m_direction.isZeroLength() || all)
    pFiler->wrVector3d(11, direction);
  if (p->m_extentsWidth != 0.0 || p->m_extentsHeight != 0.0 || all)
  {
    pFiler->wrDouble(42, p->m_extentsWidth);
    pFiler->wrDouble(43, p->m_extentsHeight);
  }
  if (version >= KaDb::kDHL_2000)
  {
    pFiler->wrInt16(73, p->m_lineSpacingStyle);
    pFiler->wrDouble(44, p->m_lineSpacingFactor);
  }
  if (version >= KaDb::kDHL_2004 && (p->m_backgroundFlags != 0 || all))
  {
    pFiler->wrInt32(90, p->m_backgroundFlags);
    // A frame without a fill writes its flags in group 90 and nothing more. The DWG body differs:
    // there the frame bit alone also brings scale, colour and transparency.
    if ((p->m_backgroundFlags & KaDbMTextImpl::kFillOn) || all)
    {
      p->m_backgroundColor.dxfOut(pFiler, 1);
      pFiler->wrDouble(45, p->m_backgroundScale);
      pFiler->wrInt32(441, static_cast<KaInt32>(p->m_backgroundTransparency.serializeOut()));
    }
  }
  if (version >= KaDb::kDHL_2018 && hasColumns(p))
  {
    // From here on the group codes start over with other meanings: 10 is the direction, 11 the
    // location, 40 the width and 41 the defined height. This part has to stay last, since
    // dxfReadOwn reads everything after its start as column data.
    pFiler->wrEmbeddedObjectStart();
    pFiler->wrInt16(70, 1);
    pFiler->wrVector3d(10, direction);
    pFiler->wrPoint3d(11, p->m_location);
    pFiler->wrDouble(40, p->m_width);
    pFiler->wrDouble(41, p->m_definedHeight);
    pFiler->wrDouble(42, p->m_extentsWidth);
    pFiler->wrDouble(43, p->m_extentsHeight);
    pFiler->wrInt16(71, p->m_columnType);
    pFiler->wrInt16(72, static_cast<KaInt16>(p->m_columnCount));
    pFiler->wrDouble(44, p->m_columnWidth);
    pFiler->wrDouble(45, p->m_columnGutter);
    pFiler->wrInt16(73, p->m_columnAutoHeight ? 1 : 0);
    pFiler->wrInt16(74, p->m_columnFlowReversed ? 1 : 0);
    for (double h : p->m_columnHeights)
      pFiler->wrDouble(46, h);
  }
}

KaResult dwgInBody(KaDbMText* pText, KaDbDwgFiler* pFiler)
{
  KaDbMTextImpl* p = KaDbMTextImpl::getImpl(pText);
  const int version = pFiler->dwgVersion();
  // DWG values carry no tags, so the order and the version tests here must match dwgOutBody
  // exactly; one value more or less shifts all that follow. The extents come height first here,
  // while DXF writes the width first.
  p->m_location = pFiler->rdPoint3d();
  p->m_normal = kaEntityReadNormal(pFiler->rdVector3d(), p->m_id);
  p->m_direction = pFiler->rdVector3d();
  if (version >= KaDb::kDHL_2007)
    p->m_definedHeight = pFiler->rdDouble();
  p->m_width = pFiler->rdDouble();
  p->m_textHeight = pFiler->rdDouble();
  p->m_attachment = pFiler->rdInt16();
  p->m_flow = pFiler->rdInt16();
  p->m_extentsHeight = pFiler->rdDouble();
  p->m_extentsWidth = pFiler->rdDouble();
  p->m_text = pFiler->rdString();
  if (version >= KaDb::kDHL_2000)
  {
    p->m_lineSpacingStyle = pFiler->rdInt16();
    p->m_lineSpacingFactor = pFiler->rdDouble();
    pFiler->rdBool(); // unknown, written false
  }
  if (version >= KaDb::kDHL_2004)
  {
    p->m_backgroundFlags = pFiler->rdInt32();
    if (p->m_backgroundFlags & (KaDbMTextImpl::kFillOn | KaDbMTextImpl::kTextFrame))
    {
      p->m_backgroundScale = pFiler->rdDouble();
      p->m_backgroundColor.dwgIn(pFiler);
      p->m_backgroundTransparency.serializeIn(static_cast<KaUInt32>(pFiler->rdInt32()));
    }
  }
  // Reset before the version test, so that reading into a record that had columns does not leave
  // them there when the incoming data has none. For versions before 2018 the columns come later,
  // from extended data or links.
  p->m_columnType = 0;
  p->m_columnCount = 0;
  p->m_columnHeights.clear();
  // From 2018 a set flag ("not annotative") says the column data follows, after fields that repeat the
  // body's.
  if (version >= KaDb::kDHL_2018 && pFiler->rdBool())
  {
    // These ten values are read to move the filer on and then dropped; the ones kept are those of
    // the body above.
    pFiler->rdInt16();        // version
    pFiler->rdBool();         // default flag
    pFiler->rdHardPointerId(); // registered application
    pFiler->rdInt32();        // attachment
    pFiler->rdVector3d();     // direction
    pFiler->rdPoint3d();      // location
    pFiler->rdDouble();       // width
    pFiler->rdDouble();       // defined height
    pFiler->rdDouble();       // extents width
    pFiler->rdDouble();       // extents height
    p->m_columnType = pFiler->rdInt16();
    if (p->m_columnType != 0)
    {
      const KaInt32 count = pFiler->rdInt32();
      // The count decides how many heights are read next, so one outside 0 to 65535 ends the read
      // with eMakeMeProxy before the loop starts.
      if (count < 0 || count > 0xFFFF)
        return eMakeMeProxy;
      p->m_columnCount = count;
      p->m_columnWidth = pFiler->rdDouble();
      p->m_columnGutter = pFiler->rdDouble();
      p->m_columnAutoHeight = pFiler->rdBool();
      p->m_columnFlowReversed = pFiler->rdBool();
      // Heights are present just for dynamic columns without automatic height, one a column: 3
      // such columns bring 3 numbers, 3 static ones bring none. dwgOutBody writes them under the
      // same test.
      if (!p->m_columnAutoHeight && p->m_columnType == KaDbMText::kDynamicColumns)
        for (KaInt32 i = 0; i < count; ++i)
          p->m_columnHeights.push_back(pFiler->rdDouble());
    }
  }
  p->m_styleId = pFiler->rdHardPointerId();
  // Undo and clone filers carry the linked columns after the style, while a drawing file holds no
  // such list; the test mirrors the end of dwgOutBody.
  if (pFiler->filerType() != KaDb::kFileFiler)
  {
    const KaInt32 links = pFiler->rdInt32();
    if (links < 0 || links > 0xFFFF)
      return eMakeMeProxy;
    p->m_linkedColumns.clear();
    for (KaInt32 i = 0; i < links; ++i)
      p->m_linkedColumns.push_back(pFiler->rdHardPointerId());
  }
  return eOk;
}

void dwgOutBody(const KaDbMText* pText, KaDbDwgFiler* pFiler)
{
  const KaDbMTextImpl* p = KaDbMTextImpl::getImpl(pText);
  const int version = pFiler->dwgVersion();
  pFiler->wrPoint3d(p->m_location);
  pFiler->wrVector3d(p->m_normal);
  // Copies in memory (undo, clones) keep "no direction of its own", so that DXF still leaves group 11 out.
  pFiler->wrVector3d(pFiler->filerType() == KaDb::kFileFiler ? p->directionOrDefault() : p->m_direction);
  if (version >= KaDb::kDHL_2007)
    pFiler->wrDouble(p->m_definedHeight);
  pFiler->wrDouble(p->m_width);
  pFiler->wrDouble(p->m_textHeight);
  pFiler->wrInt16(p->m_attachment);
  pFiler->wrInt16(p->m_flow);
  pFiler->wrDouble(p->m_extentsHeight);
  pFiler->wrDouble(p->m_extentsWidth);
  // Copies in memory keep the text of their own: the linked columns are copied beside it.
  pFiler->wrString(p->m_merged && pFiler->filerType() == KaDb::kFileFiler ? p->m_mergedText : p->m_text);
  if (version >= KaDb::kDHL_2000)
  {
    pFiler->wrInt16(p->m_lineSpacingStyle);
    pFiler->wrDouble(p->m_lineSpacingFactor);
    pFiler->wrBool(false);
  }
  // Flags are written in any case from 2004 on, and the three background values follow when fill
  // or frame is set. The reader decides by the flags it has just read, so both tests must name the
  // same bits.
  if (version >= KaDb::kDHL_2004)
  {
    pFiler->wrInt32(p->m_backgroundFlags);
    if (p->m_backgroundFlags & (KaDbMTextImpl::kFillOn | KaDbMTextImpl::kTextFrame))
    {
      pFiler->wrDouble(p->m_backgroundScale);
      p->m_backgroundColor.dwgOut(pFiler);
      pFiler->wrInt32(static_cast<KaInt32>(p->m_backgroundTransparency.serializeOut()));
    }
  }
  if (version >= KaDb::kDHL_2018)
  {
    // This flag is what dwgInBody reads to learn whether the column data follows.
    const bool columns = hasColumns(p);
    pFiler->wrBool(columns);
    if (columns)
    {
      // These first values fill places that dwgInBody skips, and the geometry after them repeats
      // the body's. The fields that matter to it start at the column type.
      pFiler->wrInt16(4);
      pFiler->wrBool(true);
      pFiler->wrHardPointerId(KaDbObjectId());
      pFiler->wrInt32(p->m_attachment);
      pFiler->wrVector3d(p->directionOrDefault());
      pFiler->wrPoint3d(p->m_location);
      pFiler->wrDouble(p->m_width);
      pFiler->wrDouble(p->m_definedHeight);
      pFiler->wrDouble(p->m_extentsWidth);
      pFiler->wrDouble(p->m_extentsHeight);
      pFiler->wrInt16(p->m_columnType);
      pFiler->wrInt32(p->m_columnCount);
      pFiler->wrDouble(p->m_columnWidth);
      pFiler->wrDouble(p->m_columnGutter);
      pFiler->wrBool(p->m_columnAutoHeight);
      pFiler->wrBool(p->m_columnFlowReversed);
      // The reader expects exactly m_columnCount heights, whatever the length of the list: with 3
      // columns and 2 heights the third is written as 0.0, and heights beyond the count are left
      // out.
      if (!p->m_columnAutoHeight && p->m_columnType == KaDbMText::kDynamicColumns)
        for (KaInt32 i = 0; i < p->m_columnCount; ++i)
          pFiler->wrDouble(i < static_cast<KaInt32>(p->m_columnHeights.size()) ? p->m_columnHeights[i] : 0.0);
    }
  }
  pFiler->wrHardPointerId(p->m_styleId);
  // Copies in memory (undo, clones) keep the links to the linked columns that a save to 2018 took out of the
  // extended data.
  if (pFiler->filerType() != KaDb::kFileFiler)
  {
    pFiler->wrInt32(static_cast<KaInt32>(p->m_linkedColumns.size()));
    for (const KaDbObjectId& id : p->m_linkedColumns)
      pFiler->wrHardPointerId(id);
  }
}

// ---- Columns in extended data (versions up to 2013) ----

constexpr const wchar_t* kInfoBegin = L"ACAD_MTEXT_COLUMN_INFO_BEGIN";
constexpr const wchar_t* kInfoEnd = L"ACAD_MTEXT_COLUMN_INFO_END";
constexpr const wchar_t* kColumnsBegin = L"ACAD_MTEXT_COLUMNS_BEGIN";
constexpr const wchar_t* kColumnsEnd = L"ACAD_MTEXT_COLUMNS_END";
constexpr const wchar_t* kHeightBegin = L"ACAD_MTEXT_DEFINED_HEIGHT_BEGIN";
constexpr const wchar_t* kHeightEnd = L"ACAD_MTEXT_DEFINED_HEIGHT_END";

// One of the named stretches of the "ACAD" extended data. The found flag stands apart from the
// items because a stretch may be there with nothing between its names.
struct XdataSection
{
  std::vector<KaResBufPtr> items; // between the begin and end names
  bool found = false;
};

// Splits the "ACAD" chain into the three column sections and the rest (kept in order).
void splitColumnSections(const KaResBuf* pHead, XdataSection& info, XdataSection& columns, XdataSection& height,
                         std::vector<KaResBufPtr>& rest)
{
  XdataSection* pIn = nullptr;
  const wchar_t* end = nullptr;
  // The walk starts after the head, which holds the application name; chainOf puts that name back
  // in front when a chain is built again.
  for (KaResBufPtr p = pHead ? pHead->next() : KaResBufPtr(); !p.isNull(); p = p->next())
  {
    if (p->restype() == 1000)
    {
      const KaString& s = p->getString();
      // Outside a section a begin name opens one. Inside, just that section's own end name closes
      // it, so other strings are kept as its items, and a section without an end takes the rest of
      // the chain. The begin and end names themselves are dropped.
      if (!pIn)
      {
        if (s == kInfoBegin)
          pIn = &info, end = kInfoEnd;
        else if (s == kColumnsBegin)
          pIn = &columns, end = kColumnsEnd;
        else if (s == kHeightBegin)
          pIn = &height, end = kHeightEnd;
        if (pIn)
        {
          pIn->found = true;
          continue;
        }
      }
      else if (s == end)
      {
        pIn = nullptr;
        continue;
      }
    }
    // New buffers are made because chainOf links the items anew with setNext, which would
    // otherwise change the chain being walked here.
    KaResBufPtr copy = KaResBuf::newRb(p->restype());
    copy->copyFrom(p.get());
    (pIn ? pIn->items : rest).push_back(copy);
  }
}

// The value after a 1070 key item in a section (the next item).
const KaResBuf* valueAfter(const XdataSection& s, int key)
{
  // The loop stops one short of the end, so a key in last place has no value and gives null.
  // Callers check the type of what they get: a 1070 item of 76 followed by a 1070 item of 3
  // returns the item holding 3.
  for (std::size_t i = 0; i + 1 < s.items.size(); ++i)
    if (s.items[i]->restype() == 1070 && s.items[i]->getInt16() == key)
      return s.items[i + 1].get();
  return nullptr;
}

// Links the items behind a 1001 item naming the application, the form in which extended data is
// stored. With no items the name stands alone.
KaResBufPtr chainOf(const std::vector<KaResBufPtr>& items)
{
  KaResBufPtr pHead = KaResBuf::newRb(1001, KaString(L"ACAD"));
  KaResBuf* pLast = pHead.get();
  for (const KaResBufPtr& p : items)
  {
    pLast->setNext(p.get());
    pLast = p.get();
  }
  return pHead;
}

void append(std::vector<KaResBufPtr>& items, KaResBufPtr p)
{
  items.push_back(p);
}

// Writes the pair that valueAfter looks for: the key as a 1070 item, then the value in its own
// type.
void appendKey(std::vector<KaResBufPtr>& items, KaInt16 key, KaResBufPtr value)
{
  items.push_back(KaResBuf::newRb(1070, key));
  items.push_back(value);
}
} // namespace

// The cast holds because the constructor gives each KaDbMText a KaDbMTextImpl as its record.
KaDbMTextImpl* KaDbMTextImpl::getImpl(const KaDbMText* pObject)
{
  return static_cast<KaDbMTextImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbMTextImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbMText>(this, pFiler, groupCode, pData);
}

// A zero vector stands for "no direction of its own". Keeping that apart from an explicit X axis
// lets DXF leave out group 11. The result may have any length, as a file gave it, so callers that
// measure along it take its normal().
KaGeVector3d KaDbMTextImpl::directionOrDefault() const
{
  return m_direction.isZeroLength() ? ocsX(m_normal) : m_direction;
}

namespace
{
// This thread's MTEXT reads, innermost first.
thread_local KaDbMTextImpl::DxfRead* t_mtextReads = nullptr;

// A read of the record for the scope of a dxfIn, its end included.
class DxfReadScope
{
public:
  // Puts the flags of this read at the head of the thread's list. A second MTEXT read inside the
  // first then has flags of its own, and the destructor uncovers the outer ones again, also when
  // an exception ends the read.
  explicit DxfReadScope(const KaDbMTextImpl* pImpl)
  {
    m_read.pImpl = pImpl;
    m_read.pOuter = t_mtextReads;
    t_mtextReads = &m_read;
  }
  ~DxfReadScope() { t_mtextReads = m_read.pOuter; }
  // The list points at m_read inside this object, so a copy would leave the list with the wrong
  // address.
  DxfReadScope(const DxfReadScope&) = delete;
  DxfReadScope& operator=(const DxfReadScope&) = delete;

private:
  KaDbMTextImpl::DxfRead m_read;
};
} // namespace

// Finds the flags by record, so nested reads do not mix. With no read open for this record the
// caller gets a scratch object that is cleared at each such call, so what is set in it is not
// remembered.
KaDbMTextImpl::DxfRead& KaDbMTextImpl::dxfRead() const
{
  for (DxfRead* pRead = t_mtextReads; pRead; pRead = pRead->pOuter)
    if (pRead->pImpl == this)
      return *pRead;
  static thread_local DxfRead none;
  none = DxfRead();
  return none;
}

bool KaDbMTextImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  DxfRead& read = dxfRead();
  // After group 101 the same codes belong to the column data, so the body's cases below must not
  // see them.
  if (read.inEmbedded)
  {
    switch (groupCode)
    {
    case 10:
    {
      // Taken when the body had no group 11 and the vector differs from the plane's X axis by more
      // than 1e-12. Otherwise the direction stays zero, and a text without its own direction comes
      // through a save and load still without one. The comparison uses the normal as read so far,
      // which the writer puts ahead of this part.
      KaGeVector3d v;
      pFiler->rdVector3d(v);
      // The plane's X axis is what no direction says.
      if (!read.directionRead && !v.isZeroLength() && (v - ocsX(m_normal)).length() > 1e-12)
        m_direction = v;
      return true;
    }
    // One group for each column height, in column order; the list was emptied when group 101 came.
    case 46:
      m_columnHeights.push_back(pFiler->rdDouble());
      return true;
    default:
      // Codes that mean something else in the body are used up here: the 41 of this part is a
      // height and must not land in m_width.
      dxfInColumnGroup(*this, pFiler, groupCode);
      return true; // the rest repeats the body
    }
  }
  switch (groupCode)
  {
  case 10:
    pFiler->rdPoint3d(m_location);
    return true;
  case 40:
    m_textHeight = pFiler->rdDouble();
    return true;
  case 41:
    m_width = pFiler->rdDouble();
    return true;
  case 46:
    m_definedHeight = pFiler->rdDouble();
    return true;
  case 71:
    m_attachment = pFiler->rdInt16();
    return true;
  case 72:
    m_flow = pFiler->rdInt16();
    return true;
  case 3:
  case 1:
  {
    // The first chunk replaces whatever text the record had and later ones are added to it, so the
    // order of the groups is the order of the text.
    if (!read.textStarted)
      m_text = KaString();
    read.textStarted = true;
    m_text += pFiler->rdString();
    return true;
  }
  case 7:
  {
    KaString name;
    pFiler->rdString(name);
    // Name and id are set together: the old id is cleared first, so a style that the table lacks,
    // or a missing database, leaves a null id beside the new name, and finishDxfRead goes on from
    // that name.
    m_styleName = name;
    m_styleId = KaDbObjectId();
    KaDbDatabase* pDb = database();
    if (!pDb)
      pDb = pFiler->database();
    KaSmartPtr<KaDbSymbolTable> pTable =
        pDb ? KaDbSymbolTable::cast(pDb->getTextStyleTableId().openObject(KaDb::kForRead).get()) : KaSmartPtr<KaDbSymbolTable>();
    if (!pTable.isNull())
      m_styleId = pTable->getAt(name);
    return true;
  }
  case 11:
    pFiler->rdVector3d(m_direction);
    read.directionRead = true;
    return true;
  case 50:
    // Held back until the end of the read, because turning an angle into a direction needs the
    // normal, and its group may still be to come.
    read.rotation = kaEntityRadians(pFiler->rdAngle());
    read.rotationRead = true;
    return true;
  case 42:
    m_extentsWidth = pFiler->rdDouble();
    return true;
  case 43:
    m_extentsHeight = pFiler->rdDouble();
    return true;
  case 73:
    m_lineSpacingStyle = pFiler->rdInt16();
    return true;
  case 44:
    m_lineSpacingFactor = pFiler->rdDouble();
    return true;
  case 90:
    m_backgroundFlags = pFiler->rdInt32();
    return true;
  case 63:
  {
    // The colour may come both as an index and as a true colour. Once group 421 has been read an
    // index no longer replaces it, so the order of the two does not matter.
    const KaInt16 index = pFiler->rdInt16();
    if (!read.trueBackground)
      m_backgroundColor.setColorIndex(static_cast<KaUInt16>(index));
    return true;
  }
  case 421:
    // The lower 24 bits are the colour; the top byte is replaced by the method kByColor, whatever
    // the file had there.
    m_backgroundColor.setColor((static_cast<KaUInt32>(pFiler->rdInt32()) & 0x00FFFFFF) |
                               (KaUInt32(KaCmEntityColor::kByColor) << 24));
    read.trueBackground = true;
    return true;
  case 431:
    m_backgroundColor.setNamesFromDictionaryKey(pFiler->rdString());
    return true;
  case 45:
    m_backgroundScale = pFiler->rdDouble();
    return true;
  case 441:
    m_backgroundTransparency.serializeIn(static_cast<KaUInt32>(pFiler->rdInt32()));
    return true;
  case 101:
    pFiler->rdString();
    read.inEmbedded = true;
    // Emptied here so that the groups 46 that follow build the list from nothing.
    m_columnHeights.clear();
    return true;
  default:
    return kaEntityReadNormalGroup(this, pFiler, groupCode);
  }
}

void KaDbMTextImpl::finishDxfRead(KaDbMText* pText, KaDbDxfFiler* pFiler)
{
  // An explicit direction wins over a rotation. With the normal along Z and a rotation of 90
  // degrees, the cosine is 0 and the sine 1, and the direction becomes the Y axis.
  if (const DxfRead& read = dxfRead(); read.rotationRead && !read.directionRead)
  {
    const KaGeVector3d x = ocsX(m_normal);
    const KaGeVector3d y = m_normal.normal().crossProduct(x);
    m_direction = x * std::cos(read.rotation) + y * std::sin(read.rotation);
  }
  // dxfOutBody leaves out the style STANDARD unless defaults are asked for, so a text without
  // group 7 means that style.
  if (m_styleId.isNull() && m_styleName.isEmpty())
    m_styleName = KaString(L"Standard");
  // The file's style table read before gives the style the end of the load would.
  if (KaDbDxfLoader* pLoader = m_styleId.isNull() ? KaDbDxfLoader::of(pFiler) : nullptr)
    m_styleId = pLoader->recordRead(KaDbDxfLoader::kTextStylesRead, m_styleName);
  // During a file load the style may still turn up later, so a resolver is queued that sets the id
  // through the callback. Without a loader the id stays null and the name is kept, from which
  // styleNameOf can still write group 7.
  if (m_styleId.isNull() && KaDbDxfLoader::of(pFiler))
    KaDbDxfLoader::addResolver(
        KaDbTextStyleDxfLoadResolver::createObject(pText, m_styleName, L"MTEXT",
                                                   [](KaDbObject* pObject, const KaDbObjectId& id) {
                                                     if (auto* p = dynamic_cast<KaDbMText*>(pObject))
                                                       KaDbMTextImpl::getImpl(p)->m_styleId = id;
                                                   })
            .get(),
        pFiler);
}

KaResult KaDbMText::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this);
  // The scope must outlive finishDxfRead, which asks for the flags gathered by the groups; closed
  // earlier, it would find them cleared and lose a rotation. The finish also runs when the read
  // returned an error, and that result is passed on.
  DxfReadScope scope(p);
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  p->finishDxfRead(this, pFiler);
  return res;
}

KaResult KaDbMText::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbMText::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

void KaDbMText::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaResult KaDbMText::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this);
  // The same frame as in dxfInFields, around the R12 reader.
  DxfReadScope scope(p);
  const KaResult res = kaEntityDxfInR12(this, pFiler);
  p->finishDxfRead(this, pFiler);
  return res;
}

void KaDbMText::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  // The flag comes from decomposeForSave, so that call has to precede the writing. Without it the
  // entity's ordinary R12 form is used.
  if (KaDbMTextImpl::getImpl(this)->m_r12Lines)
  {
    writeR12Lines(pFiler);
    return;
  }
  kaEntityDxfOutR12(this, pFiler);
}

void KaDbMTextImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const wchar_t* name = L"MTEXT";
  kaEntityAuditPoint(pAudit, m_id, name, L"location", m_location, KaGePoint3d::kOrigin);
  // The shared check works on an object with an id, a thickness and a normal. A text has no
  // thickness, so a local 0.0 takes that place, while the normal is a reference and a repair of it
  // reaches the record.
  double thickness = 0.0;
  struct Planar
  {
    KaDbObjectId m_id;
    double& m_thickness;
    KaGeVector3d& m_normal;
  } planar{m_id, thickness, m_normal};
  kaEntityAuditPlanar(&planar, pAudit, name);
  // Comes after the normal's check, so a repaired normal is the one compared with. A zero
  // direction is valid. One parallel to the normal has a zero cross product with it and spans no
  // plane; clearing it brings back the plane's X axis.
  if (!kaEntityFinite(m_direction) ||
      (!m_direction.isZeroLength() && m_direction.crossProduct(m_normal).isZeroLength()))
  {
    kaEntityAuditFinding(pAudit, m_id, name, L"direction " + kaEntityText(m_direction),
                         KaString(L"not a direction in the text's plane"), KaString(L"set to the plane's X axis"));
    if (pAudit->fixErrors())
      m_direction = KaGeVector3d();
  }
  // A negative height that is finite is repaired to its absolute value, -2.5 to 2.5; zero, NaN and
  // the infinities become 0.2.
  kaEntityAuditReal(pAudit, m_id, name, L"text height", m_textHeight, 1e-10, 1e300,
                    std::isfinite(m_textHeight) && m_textHeight < 0.0 ? -m_textHeight : 0.2);
  kaEntityAuditReal(pAudit, m_id, name, L"width", m_width, 0.0, 1e300, 0.0);
  kaEntityAuditReal(pAudit, m_id, name, L"defined height", m_definedHeight, 0.0, 1e300, 0.0);
  kaEntityAuditReal(pAudit, m_id, name, L"line spacing factor", m_lineSpacingFactor, 0.25, 4.0, 1.0);
  kaEntityAuditReal(pAudit, m_id, name, L"background scale factor", m_backgroundScale, 1.0, 5.0, 1.5);
  kaEntityAuditReal(pAudit, m_id, name, L"column width", m_columnWidth, 0.0, 1e300, 0.0);
  kaEntityAuditReal(pAudit, m_id, name, L"column gutter", m_columnGutter, 0.0, 1e300, 0.0);
  // A style known by name alone, left from a DXF read. Once an id is found and repairs are wanted,
  // the name is cleared, so the id becomes the one source for it.
  if (m_styleId.isNull() && !m_styleName.isEmpty())
    if (const KaDbObjectId style = KaDbTextStyleDxfLoadResolver::auditCarried(pAudit, database(), m_id, name, m_styleName);
        !style.isNull() && pAudit->fixErrors())
    {
      m_styleId = style;
      m_styleName = KaString();
    }
  for (double& h : m_columnHeights)
    kaEntityAuditReal(pAudit, m_id, name, L"column height", h, 0.0, 1e300, 0.0);
  // Reports a value outside its range in any case, and changes it just when the audit is to
  // repair.
  const auto mode = [&](const wchar_t* what, KaInt16& value, const wchar_t* range, KaInt16 fixed) {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"%ls %d", what, value), KaString(range),
                         KaString().format(L"set to %d", fixed));
    if (pAudit->fixErrors())
      value = fixed;
  };
  if (m_attachment < 1 || m_attachment > 9)
    mode(L"attachment", m_attachment, L"not in [1, 9]", 1);
  if (m_flow < 1 || m_flow > 5)
    mode(L"drawing direction", m_flow, L"not in [1, 5]", 1);
  if (m_lineSpacingStyle < 1 || m_lineSpacingStyle > 2)
    mode(L"line spacing style", m_lineSpacingStyle, L"not 1 or 2", 1);
  if (m_columnType < 0 || m_columnType > 2)
    mode(L"column type", m_columnType, L"not in [0, 2]", 0);
  // The DWG reader accepts counts up to 65535, but DXF and extended data store the count in 16
  // signed bits, where 40000 would come out as -25536; hence the lower limit here.
  if (m_columnCount < 0 || m_columnCount > 0x7FFF)
  {
    kaEntityAuditFinding(pAudit, m_id, name, KaString().format(L"column count %d", m_columnCount),
                         KaString(L"not in [0, 32767]"), KaString(L"set to 1"));
    if (pAudit->fixErrors())
      m_columnCount = 1;
  }
}

KaDbMText::KaDbMText() : KaDbEntity(new KaDbMTextImpl)
{
  kadbDescribedDefaults<KaDbMText>(*KaDbMTextImpl::getImpl(this));
}

// ---- Accessors ----

#define KA_MTEXT_P KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this)

KaGePoint3d KaDbMText::location() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_location;
}

void KaDbMText::setLocation(const KaGePoint3d& point)
{
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_location = point;
}

KaGeVector3d KaDbMText::normal() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_normal;
}

KaResult KaDbMText::setNormal(const KaGeVector3d& normal)
{
  // A zero or non-finite normal gives no plane, and is refused before the record is touched.
  if (normal.isZeroLength() || !kaEntityFinite(normal))
    return eInvalidInput;
  assertWriteEnabled();
  KA_MTEXT_P;
  p->m_normal = normal.normal();
  // The direction stays in the plane.
  if (!p->m_direction.isZeroLength())
  {
    // Takes away the part of the direction along the new normal: (0.6, 0, 0.8) against a normal of
    // Z leaves (0.6, 0, 0), stored as (1, 0, 0). If nothing is left the direction is cleared and
    // the plane's X axis serves.
    KaGeVector3d d = p->m_direction - p->m_normal * p->m_direction.dotProduct(p->m_normal);
    p->m_direction = d.isZeroLength() ? KaGeVector3d() : d.normal();
  }
  return eOk;
}

KaGeVector3d KaDbMText::direction() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->directionOrDefault().normal();
}

KaResult KaDbMText::setDirection(const KaGeVector3d& direction)
{
  KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this);
  if (!kaEntityFinite(direction))
    return eInvalidInput;
  // The vector is flattened into the text's plane and brought to unit length: (3, 4, 5) with a
  // normal of Z is stored as (0.6, 0.8, 0). One along the normal has nothing left and is refused,
  // where setNormal would clear it.
  const KaGeVector3d d = direction - p->m_normal * direction.dotProduct(p->m_normal);
  if (d.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  p->m_direction = d.normal();
  return eOk;
}

double KaDbMText::rotation() const
{
  assertReadEnabled();
  const KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this);
  // The reverse of setRotation: the direction is measured against the plane's X axis and the Y
  // axis square to it. Its length drops out in atan2, and a text without a direction of its own
  // gives 0.
  const KaGeVector3d x = ocsX(p->m_normal);
  const KaGeVector3d y = p->m_normal.normal().crossProduct(x);
  const KaGeVector3d d = p->directionOrDefault();
  return kaEntityNormalAngle(std::atan2(d.dotProduct(y), d.dotProduct(x)));
}

void KaDbMText::setRotation(double angle)
{
  assertWriteEnabled();
  KA_MTEXT_P;
  const KaGeVector3d x = ocsX(p->m_normal);
  const KaGeVector3d y = p->m_normal.normal().crossProduct(x);
  // The angle is in radians. Even an angle of 0 stores a direction, so from then on DXF writes
  // group 11 for this text.
  p->m_direction = x * std::cos(angle) + y * std::sin(angle);
}

double KaDbMText::textHeight() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_textHeight;
}

KaResult KaDbMText::setTextHeight(double height)
{
  return setLength(this, &KaDbMTextImpl::m_textHeight, height, false);
}

double KaDbMText::width() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_width;
}

KaResult KaDbMText::setWidth(double width)
{
  return setLength(this, &KaDbMTextImpl::m_width, width, true);
}

// The height the text was defined with, 0 when none was; the height it took when laid out is in
// actualHeight.
double KaDbMText::height() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_definedHeight;
}

KaResult KaDbMText::setHeight(double height)
{
  return setLength(this, &KaDbMTextImpl::m_definedHeight, height, true);
}

KaDbMText::AttachmentPoint KaDbMText::attachment() const
{
  assertReadEnabled();
  return static_cast<AttachmentPoint>(KaDbMTextImpl::getImpl(this)->m_attachment);
}

KaResult KaDbMText::setAttachment(AttachmentPoint type)
{
  if (type < kTopLeft || type > kBottomRight)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_attachment = static_cast<KaInt16>(type);
  return eOk;
}

KaDbMText::FlowDirection KaDbMText::flowDirection() const
{
  assertReadEnabled();
  return static_cast<FlowDirection>(KaDbMTextImpl::getImpl(this)->m_flow);
}

KaResult KaDbMText::setFlowDirection(FlowDirection direction)
{
  if (direction < 1 || direction > 5)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_flow = static_cast<KaInt16>(direction);
  return eOk;
}

// Returns the text with its formatting codes. During a save this is still the text's own part,
// without the linked columns joined in m_mergedText.
KaString KaDbMText::contents() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_text;
}

void KaDbMText::setContents(const KaString& text)
{
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_text = text;
}

KaString KaDbMText::text() const
{
  assertReadEnabled();
  KaString all;
  // Codes are taken out by plainLines and the lines joined by line feeds, none after the last.
  const std::vector<KaString> lines = plainLines(KaDbMTextImpl::getImpl(this)->m_text);
  for (std::size_t i = 0; i < lines.size(); ++i)
    all += (i ? KaString(L"\n") : KaString()) + lines[i];
  return all;
}

KaDbObjectId KaDbMText::textStyle() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_styleId;
}

void KaDbMText::setTextStyle(const KaDbObjectId& styleId)
{
  assertWriteEnabled();
  KA_MTEXT_P;
  p->m_styleId = styleId;
  // The name from an earlier DXF read goes with the old style; left in place, it could come back
  // through styleNameOf or the audit when the new id is null.
  p->m_styleName = KaString();
}

KaDbMText::LineSpacingStyle KaDbMText::lineSpacingStyle() const
{
  assertReadEnabled();
  return static_cast<LineSpacingStyle>(KaDbMTextImpl::getImpl(this)->m_lineSpacingStyle);
}

void KaDbMText::setLineSpacingStyle(LineSpacingStyle style)
{
  assertWriteEnabled();
  // Any value other than kExactly is stored as 1, so the field stays in the range the audit
  // accepts.
  KaDbMTextImpl::getImpl(this)->m_lineSpacingStyle = static_cast<KaInt16>(style == kExactly ? 2 : 1);
}

double KaDbMText::lineSpacingFactor() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_lineSpacingFactor;
}

KaResult KaDbMText::setLineSpacingFactor(double factor)
{
  // Written as a negated range so that NaN, for which both comparisons are false, is refused too.
  if (!(factor >= 0.25 && factor <= 4.0))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_lineSpacingFactor = factor;
  return eOk;
}

double KaDbMText::actualWidth() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_extentsWidth;
}

double KaDbMText::actualHeight() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_extentsHeight;
}

namespace
{
// Changes one bit and leaves the others, so fill, window colour and frame can be switched
// independently in the same field.
void setFlag(KaInt32& flags, KaInt32 bit, bool on)
{
  flags = on ? (flags | bit) : (flags & ~bit);
}
} // namespace

bool KaDbMText::backgroundFillOn() const
{
  assertReadEnabled();
  return (KaDbMTextImpl::getImpl(this)->m_backgroundFlags & KaDbMTextImpl::kFillOn) != 0;
}

void KaDbMText::setBackgroundFill(bool on)
{
  assertWriteEnabled();
  setFlag(KaDbMTextImpl::getImpl(this)->m_backgroundFlags, KaDbMTextImpl::kFillOn, on);
}

bool KaDbMText::useBackgroundColorOn() const
{
  assertReadEnabled();
  return (KaDbMTextImpl::getImpl(this)->m_backgroundFlags & KaDbMTextImpl::kFillWindowColor) != 0;
}

void KaDbMText::setUseBackgroundColor(bool on)
{
  assertWriteEnabled();
  setFlag(KaDbMTextImpl::getImpl(this)->m_backgroundFlags, KaDbMTextImpl::kFillWindowColor, on);
}

KaCmColor KaDbMText::backgroundFillColor() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_backgroundColor;
}

void KaDbMText::setBackgroundFillColor(const KaCmColor& color)
{
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_backgroundColor = color;
}

double KaDbMText::backgroundScaleFactor() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_backgroundScale;
}

KaResult KaDbMText::setBackgroundScaleFactor(double scale)
{
  if (!(scale >= 1.0 && scale <= 5.0))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_backgroundScale = scale;
  return eOk;
}

KaCmTransparency KaDbMText::backgroundTransparency() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_backgroundTransparency;
}

void KaDbMText::setBackgroundTransparency(const KaCmTransparency& transparency)
{
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_backgroundTransparency = transparency;
}

bool KaDbMText::showBorders() const
{
  assertReadEnabled();
  return (KaDbMTextImpl::getImpl(this)->m_backgroundFlags & KaDbMTextImpl::kTextFrame) != 0;
}

void KaDbMText::setShowBorders(bool on)
{
  assertWriteEnabled();
  setFlag(KaDbMTextImpl::getImpl(this)->m_backgroundFlags, KaDbMTextImpl::kTextFrame, on);
}

KaDbMText::ColumnType KaDbMText::columnType() const
{
  assertReadEnabled();
  return static_cast<ColumnType>(KaDbMTextImpl::getImpl(this)->m_columnType);
}

void KaDbMText::setColumnType(ColumnType type)
{
  assertWriteEnabled();
  KA_MTEXT_P;
  p->m_columnType = static_cast<KaInt16>(type);
  // A text with columns has at least one. Turning columns off keeps the count, widths and heights,
  // which take effect again when a type is set later.
  if (type != kNoColumns && p->m_columnCount < 1)
    p->m_columnCount = 1;
}

int KaDbMText::columnCount() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_columnCount;
}

KaResult KaDbMText::setColumnCount(int count)
{
  if (count < 0 || count > 0x7FFF)
    return eInvalidInput;
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_columnCount = count;
  return eOk;
}

double KaDbMText::columnWidth() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_columnWidth;
}

KaResult KaDbMText::setColumnWidth(double width)
{
  return setLength(this, &KaDbMTextImpl::m_columnWidth, width, true);
}

double KaDbMText::columnGutterWidth() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_columnGutter;
}

KaResult KaDbMText::setColumnGutterWidth(double width)
{
  return setLength(this, &KaDbMTextImpl::m_columnGutter, width, true);
}

bool KaDbMText::columnAutoHeight() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_columnAutoHeight;
}

void KaDbMText::setColumnAutoHeight(bool on)
{
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_columnAutoHeight = on;
}

bool KaDbMText::columnFlowReversed() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_columnFlowReversed;
}

void KaDbMText::setColumnFlowReversed(bool on)
{
  assertWriteEnabled();
  KaDbMTextImpl::getImpl(this)->m_columnFlowReversed = on;
}

std::vector<double> KaDbMText::columnHeights() const
{
  assertReadEnabled();
  return KaDbMTextImpl::getImpl(this)->m_columnHeights;
}

void KaDbMText::setColumnHeights(const std::vector<double>& heights)
{
  assertWriteEnabled();
  // The list may be longer or shorter than the column count; dwgOutBody cuts or fills it when it
  // writes.
  KaDbMTextImpl::getImpl(this)->m_columnHeights = heights;
}

// ---- Geometry ----

KaResult KaDbMText::subTransformBy(const KaGeMatrix3d& xform)
{
  KA_MTEXT_P;
  // Both axes start at unit length, so their lengths after the transformation are the scales along
  // and across the text. The Y axis is derived from normal and direction, since it is not stored.
  KaGeVector3d x = p->directionOrDefault().normal();
  KaGeVector3d y = p->m_normal.normal().crossProduct(x);
  x.transformBy(xform);
  y.transformBy(xform);
  KaGeVector3d normal = x.crossProduct(y);
  // A matrix that flattens an axis, or makes the two parallel, leaves no plane for the text. It is
  // refused before the record is opened for writing, so nothing has changed by then.
  if (x.isZeroLength() || y.isZeroLength() || normal.isZeroLength())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbEntityImpl::transformContextData(this, xform);
  // A mirror keeps the text readable: upright, read from left to right, its box mirrored about its
  // location (left and right attachments trade places).
  const bool mirrored = xform.det() < 0.0;
  if (mirrored)
  {
    // Mirroring x in the XY plane gives x = (-1, 0, 0), y = (0, 1, 0) and a cross product of -Z.
    // Turning both the normal and x round gives Z and (1, 0, 0) again, so the text reads normally
    // and its Y axis is still the transformed one.
    normal = -normal;
    x = -x;
    // Attachments count row by row from 1, so the column is the remainder by 3: 4 (left) becomes
    // 6, 6 becomes 4 and 5 stays. Values outside 1 to 9 are left as they are.
    const int column = (p->m_attachment - 1) % 3;
    if (p->m_attachment >= 1 && p->m_attachment <= 9 && column != 1)
      p->m_attachment = static_cast<KaInt16>(p->m_attachment + (column == 0 ? 2 : -2));
  }
  // Heights grow with ys and widths with xs: for an unrotated text, a scale of 2 in X and 3 in Y
  // takes a width of 10 to 20 and a text height of 1 to 3.
  const double xs = x.length(), ys = y.length();
  p->m_location.transformBy(xform);
  p->m_normal = normal.normal();
  p->m_direction = x.normal();
  p->m_textHeight *= ys;
  p->m_definedHeight *= ys;
  p->m_extentsHeight *= ys;
  p->m_width *= xs;
  p->m_extentsWidth *= xs;
  p->m_columnWidth *= xs;
  p->m_columnGutter *= xs;
  for (double& h : p->m_columnHeights)
    h *= ys;
  return eOk;
}

namespace
{
// Width and height of the text's box without font metrics.
void boxOf(const KaDbMTextImpl* p, double& width, double& height)
{
  // While a save has joined the columns, the joined text is measured, in line with what is
  // written.
  const std::vector<KaString> lines = KaDbMText::plainLines(p->m_merged ? p->m_mergedText : p->m_text);
  int longest = 1;
  for (const KaString& line : lines)
    longest = std::max(longest, line.getLength());
  // The laid-out width is preferred, then the defined one, and last a guess of one text height a
  // character. Since longest starts at 1, an empty text still has a box.
  width = p->m_extentsWidth > 0.0 ? p->m_extentsWidth : p->m_width > 0.0 ? p->m_width : longest * p->m_textHeight;
  const double spacing = p->m_textHeight * kLineSpacing * p->m_lineSpacingFactor;
  // The first line takes the text height and each further one a spacing: two lines of height 3 at
  // factor 1 give 3 + 5 = 8. A larger defined height wins, but a laid-out height goes before both.
  const double laid = p->m_textHeight + spacing * (std::max<std::size_t>(lines.size(), 1) - 1);
  height = p->m_extentsHeight > 0.0 ? p->m_extentsHeight : std::max(laid, p->m_definedHeight);
}
} // namespace

KaResult KaDbMText::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this);
  double width = 0.0, height = 0.0;
  boxOf(p, width, height);
  // Attachment 5 gives 4 % 3 = 1 and 4 / 3 = 1, so the box starts half its width to the left and
  // half its height above, with the location in its middle. Attachment 1 gives 0 and 0: the
  // location is the upper left corner.
  const int column = (p->m_attachment - 1) % 3; // left, centre, right
  const int row = (p->m_attachment - 1) / 3;    // top, middle, bottom
  const double left = -width * column / 2.0;
  const double top = row == 0 ? 0.0 : row == 1 ? height / 2.0 : height;
  const KaGeVector3d x = p->directionOrDefault().normal();
  const KaGeVector3d y = p->m_normal.normal().crossProduct(x);
  KaGeExtents3d box;
  // The four corners are placed in the text's plane and gathered in world coordinates, so the
  // extents of a rotated text enclose its whole box.
  for (double u : {left, left + width})
    for (double v : {top, top - height})
      box.addPoint(p->m_location + x * u + y * v);
  extents = box;
  return eOk;
}

bool KaDbMText::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  // Drawn as a text is without glyphs: the outline of the box its extents take.
  const KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this);
  double width = 0.0, height = 0.0;
  boxOf(p, width, height);
  // Must place the box as subGetGeomExtents does, or the outline would leave the extents reported
  // for it.
  const int column = (p->m_attachment - 1) % 3;
  const int row = (p->m_attachment - 1) / 3;
  const double left = -width * column / 2.0;
  const double top = row == 0 ? 0.0 : row == 1 ? height / 2.0 : height;
  const KaGeVector3d x = p->directionOrDefault().normal();
  const KaGeVector3d normal = p->m_normal.normal();
  const KaGeVector3d y = normal.crossProduct(x);
  // The fifth corner repeats the first, which closes the outline.
  const KaGePoint3d corners[5] = {p->m_location + x * left + y * top, p->m_location + x * (left + width) + y * top,
                                  p->m_location + x * (left + width) + y * (top - height),
                                  p->m_location + x * left + y * (top - height), p->m_location + x * left + y * top};
  pWd->geometry().polyline(5, corners, &normal);
  return true;
}

// ---- Formatting codes ----

std::vector<KaString> KaDbMText::plainLines(const KaString& contents, bool* pFormatted)
{
  // Starts with one empty line, so even empty contents return a line, and callers may take size()
  // - 1 as the number of spacings.
  std::vector<KaString> lines(1);
  bool formatted = false;
  const int n = contents.getLength();
  for (int i = 0; i < n; ++i)
  {
    const wchar_t c = contents[i];
    // Bare braces only group formatting and are dropped, but they count as formatting; escaped
    // ones are handled below as characters.
    if (c == L'{' || c == L'}')
    {
      formatted = true;
      continue;
    }
    // A backslash at the very end has no code after it and is kept as a character.
    if (c != L'\\' || i + 1 >= n)
    {
      lines.back() += c;
      continue;
    }
    const wchar_t code = contents[++i];
    switch (code)
    {
    // Both breaks start a line. The column break also counts as formatting, because plain lines
    // cannot show that a new column began.
    case L'P':
    case L'N':
      lines.emplace_back();
      formatted = formatted || code == L'N';
      break;
    case L'\\':
    case L'{':
    case L'}':
      lines.back() += code;
      break;
    case L'~':
      lines.back() += KaString(L" ");
      break;
    // Switches that take no value, so the character after them is already text.
    case L'L':
    case L'l':
    case L'O':
    case L'o':
    case L'K':
    case L'k':
      formatted = true;
      break;
    case L'S':
    {
      // Stacked text "a^b;", "a/b;", "a#b;": written as a/b.
      formatted = true;
      // Runs up to the semicolon, which is not copied, and takes the character after a backslash
      // as it stands. "1^2;" after the code gives 1/2. Without a semicolon the rest of the
      // contents belongs to the stack.
      for (++i; i < n && contents[i] != L';'; ++i)
      {
        const wchar_t s = contents[i];
        if (s == L'\\' && i + 1 < n)
          lines.back() += contents[++i];
        else
          lines.back() += (s == L'^' || s == L'#' ? L'/' : s);
      }
      break;
    }
    case L'A':
    case L'C':
    case L'c':
    case L'F':
    case L'f':
    case L'H':
    case L'h':
    case L'Q':
    case L'q':
    case L'T':
    case L't':
    case L'W':
    case L'w':
    case L'p':
      // A value up to its semicolon.
      formatted = true;
      // Stops before the semicolon; the next step lands on it and the outer loop goes past it, so
      // a height code with the value 2.5 in front of AB leaves AB. Without a semicolon the rest of
      // the contents is skipped.
      while (i + 1 < n && contents[i + 1] != L';')
        ++i;
      ++i;
      break;
    default:
      // Not a code: kept as it stands.
      lines.back() += L'\\'; lines.back() += code;
    }
  }
  // The pointer may be null for callers that want just the lines.
  if (pFormatted)
    *pFormatted = formatted;
  return lines;
}

// ---- Older versions ----

KaRxClass* KaDbMText::r12FormDesc()
{
  return g_pR12Form;
}

void KaDbMText::rxInitR12Form()
{
  // A second call keeps the class already made.
  if (!g_pR12Form)
    // Not an object class: the readers never take it for the TEXT class.
    g_pR12Form = newKaRxClass(L"KaDbMTextR12Form", KaRxObject::desc(), &refuseToMake, 0, 0, 0, L"TEXT");
}

void KaDbMText::rxUninitR12Form()
{
  if (g_pR12Form)
    deleteKaRxClass(g_pR12Form);
  // Set back to null, so that a later rxInitR12Form makes the class again and no save uses the
  // deleted one.
  g_pR12Form = nullptr;
}

KaRxClass* KaDbMText::saveAsClass(KaRxClass* pClass) const
{
  const KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this);
  // A column whose text the first column has taken over answers with no class, since its text goes
  // out in the first one. This test precedes the R12 one, and decomposeForSave clears the mark for
  // versions before 2018.
  if (p->m_writtenByOther)
    return nullptr;
  return p->m_r12Lines && g_pR12Form ? g_pR12Form : pClass;
}

namespace
{
// MTEXTs converted and not put back yet, in any drawing: while none is, a save's end looks for none.
std::atomic<long> g_savesToRestore{0};

// What the object is before the conversion changes it: taken once, so that a second conversion before the
// save puts it back keeps the state the drawing had.
void keepStateBeforeSave(KaDbMTextImpl* p)
{
  if (p->m_pBeforeSave)
    return;
  // Holds a copy of what mergeColumns, linkColumns and makeColumns may change. The extended data
  // is copied whole, as the conversion sets a new chain in its place; a null pointer records that
  // there was none.
  auto pBefore = std::make_shared<KaDbMTextImpl::BeforeSave>();
  if (const KaXData* pXData = p->xDataRecord())
    pBefore->pXData = std::make_shared<KaXData>(*pXData);
  pBefore->text = p->m_text;
  pBefore->columnType = p->m_columnType;
  pBefore->columnCount = p->m_columnCount;
  pBefore->columnWidth = p->m_columnWidth;
  pBefore->columnGutter = p->m_columnGutter;
  pBefore->columnAutoHeight = p->m_columnAutoHeight;
  pBefore->columnFlowReversed = p->m_columnFlowReversed;
  pBefore->columnHeights = p->m_columnHeights;
  pBefore->definedHeight = p->m_definedHeight;
  pBefore->linkedColumns = p->m_linkedColumns;
  p->m_pBeforeSave = std::move(pBefore);
  // Paired with the decrement in restoreBeforeSave, so the count stays equal to the number of kept
  // states.
  ++g_savesToRestore;
}

// "DXF AC1032" or "DWG AC1032", as the save in progress writes.
KaString savedAs(const KaDbObject* pObject, KaDb::DwgVersion version)
{
  KaDbDatabase* pDb = pObject->database();
  // An object without a database is reported as DXF.
  const bool dwg = pDb && KaDbDatabaseFiling(pDb).saveType() == KaDb::kDwg;
  return KaString(dwg ? L"DWG " : L"DXF ") + KaDb::DwgVersionToStr(version);
}

KaString handleOf(const KaDbObjectId& id)
{
  return id.getHandle().ascii();
}

// 2018 on: the column sections of the extended data become the record's fields (taken out of the data),
// the linked columns' text joins the first column's, and the linked columns are written by it.
void mergeColumns(KaDbMText* pText, KaDbMTextImpl* p, KaDb::DwgVersion version)
{
  KaResBufPtr pAcad = pText->xData(L"ACAD");
  XdataSection info, columns, height;
  std::vector<KaResBufPtr> rest;
  splitColumnSections(pAcad.get(), info, columns, height, rest);
  KaDbDatabase* pDb = pText->database();
  // Must come before the first change below. A text with neither sections nor links is not changed
  // in what is kept, so no state is held for it.
  if (info.found || columns.found || height.found || !p->m_linkedColumns.empty())
    keepStateBeforeSave(p);
  if (info.found)
  {
    // A missing key, or a value of another type, gives the fallback, so damaged data ends in
    // defaults.
    const auto i16 = [&](int key, KaInt16 fallback) {
      const KaResBuf* v = valueAfter(info, key);
      return v && v->restype() == 1070 ? v->getInt16() : fallback;
    };
    const auto real = [&](int key, double fallback) {
      const KaResBuf* v = valueAfter(info, key);
      return v && v->restype() == 1040 ? v->getDouble() : fallback;
    };
    // The same keys that linkColumns writes: 75 type, 79 automatic height, 76 count, 78 reversed
    // flow, 48 width and 49 gutter.
    p->m_columnType = i16(75, 0);
    p->m_columnAutoHeight = i16(79, 0) != 0;
    p->m_columnCount = i16(76, 1);
    p->m_columnFlowReversed = i16(78, 0) != 0;
    p->m_columnWidth = real(48, 0.0);
    p->m_columnGutter = real(49, 0.0);
    p->m_columnHeights.clear();
    for (std::size_t i = 0; i + 1 < info.items.size(); ++i)
      if (info.items[i]->restype() == 1070 && info.items[i]->getInt16() == 50)
      {
        // Key 50 is followed by the number of heights and then the heights, which is why reading
        // starts two items on. It goes by the item types and not by the number: 50, 2, 8.0, 6.0
        // gives the heights 8 and 6.
        for (std::size_t j = i + 2; j < info.items.size() && info.items[j]->restype() == 1040; ++j)
          p->m_columnHeights.push_back(info.items[j]->getDouble());
        break;
      }
  }
  if (height.found)
    if (const KaResBuf* v = valueAfter(height, 46); v && v->restype() == 1040)
      p->m_definedHeight = v->getDouble();
  if (columns.found)
  {
    // The list in the data replaces the links held so far. Handles need the database to become
    // ids, so without one the list ends up empty.
    p->m_linkedColumns.clear();
    for (const KaResBufPtr& item : columns.items)
      if (item->restype() == 1005 && pDb)
        p->m_linkedColumns.push_back(item->getObjectId(pDb));
  }
  // A list of columns without their data: static columns, one a part.
  if (!info.found && columns.found && p->m_columnType == KaDbMText::kNoColumns)
  {
    // Two linked columns beside this one make a count of 3.
    p->m_columnType = KaDbMText::kStaticColumns;
    p->m_columnCount = static_cast<KaInt32>(p->m_linkedColumns.size()) + 1;
  }
  // What the sections said is now in the fields, so they are taken out and the remaining items are
  // stored again in their old order.
  if (info.found || columns.found || height.found)
    pText->setXData(chainOf(rest).get());
  p->m_merged = false;
  if (p->m_linkedColumns.empty())
    return;
  // Joined apart from m_text, so the text's own part stays as it is. The parts follow in the order
  // of the links, which is the reading order of the columns.
  p->m_mergedText = p->m_text;
  for (const KaDbObjectId& id : p->m_linkedColumns)
  {
    // Erased or null links are passed over, and so is an object that is not an MTEXT. A link back
    // to this text is passed over as well, since its text would otherwise appear twice.
    if (id.isNull() || id.isErased())
      continue;
    KaDbMTextPtr pColumn = KaDbMText::cast(id.openObject(KaDb::kForWrite).get());
    if (pColumn.isNull() || pColumn.get() == pText)
      continue;
    KaDbMTextImpl* c = KaDbMTextImpl::getImpl(pColumn.get());
    p->m_mergedText += c->m_text;
    // Makes the column's saveAsClass return null. The id is also noted in the kept state, by which
    // restoreBeforeSave takes the mark away again after the save.
    c->m_writtenByOther = true;
    if (p->m_pBeforeSave)
      p->m_pBeforeSave->writtenHere.push_back(id);
    kaEntityWarn(pColumn.get(), L"MTEXT",
                 L"column of MTEXT handle " + handleOf(pText->objectId()) + L", written in it, " +
                     savedAs(pText, version) + L" holds columns in one MTEXT");
  }
  p->m_merged = true;
}

// The conversion undone: the text, extended data, column fields and links as they were, the columns
// written again by themselves, the MTEXTs made for columns erased.
void restoreBeforeSave(KaDbMText* pText, KaDbMTextImpl* p)
{
  // The state is taken out of the record first, so the text no longer counts as converted and a
  // second call finds nothing to do.
  const std::shared_ptr<KaDbMTextImpl::BeforeSave> pBefore = std::move(p->m_pBeforeSave);
  p->m_pBeforeSave.reset();
  if (!pBefore)
    return;
  // Follows the null test, so the count goes down once for each state that was kept.
  --g_savesToRestore;
  pText->assertWriteEnabled(false, false);
  p->setXDataRecord(pBefore->pXData ? new KaXData(*pBefore->pXData) : nullptr);
  p->m_text = pBefore->text;
  p->m_columnType = pBefore->columnType;
  p->m_columnCount = pBefore->columnCount;
  p->m_columnWidth = pBefore->columnWidth;
  p->m_columnGutter = pBefore->columnGutter;
  p->m_columnAutoHeight = pBefore->columnAutoHeight;
  p->m_columnFlowReversed = pBefore->columnFlowReversed;
  p->m_columnHeights = pBefore->columnHeights;
  p->m_definedHeight = pBefore->definedHeight;
  p->m_linkedColumns = pBefore->linkedColumns;
  p->m_merged = false;
  p->m_mergedText = KaString();
  // Columns that were merged into this text get their own writing back.
  for (const KaDbObjectId& id : pBefore->writtenHere)
  {
    KaDbMTextPtr pColumn = KaDbMText::cast(id.openObject(KaDb::kForWrite, true).get());
    if (!pColumn.isNull())
      KaDbMTextImpl::getImpl(pColumn.get())->m_writtenByOther = false;
  }
  // MTEXTs that makeColumns added for the save leave the drawing again; the full text they were
  // cut from is already back in m_text.
  for (const KaDbObjectId& id : pBefore->made)
    if (KaDbObjectPtr pMade = id.openObject(KaDb::kForWrite); !pMade.isNull())
      pMade->erase();
}

// The text cut after each column break ("\\N", kept at the end of its column as the linked form keeps it).
std::vector<KaString> columnTexts(const KaString& text)
{
  std::vector<KaString> parts;
  const int n = text.getLength();
  int from = 0;
  for (int i = 0; i + 1 < n; ++i)
  {
    if (text[i] != L'\\')
      continue;
    // Text of A, a column break and B gives two parts, the first still ending in its break. A
    // break at the very end gives an empty last part.
    if (text[i + 1] == L'N')
    {
      parts.push_back(text.mid(from, i + 2 - from));
      from = i + 2;
    }
    // Steps over the character after a backslash, so an escaped backslash followed by the letter N
    // is not taken for a break.
    ++i; // an escaped character, a backslash included
  }
  parts.push_back(text.mid(from));
  return parts;
}

// The further columns of the 2018 form as MTEXTs of their own beside the first, each a column's width and
// gutter on along the text's direction, cut at its column breaks (more breaks than columns join the last).
// The columns keep the first one's properties; without a break no cut can be made without font metrics.
std::vector<KaDbObjectId> makeColumns(KaDbMText* pText, KaDbMTextImpl* p)
{
  std::vector<KaString> parts = columnTexts(p->m_text);
  const std::size_t count = static_cast<std::size_t>(std::max(p->m_columnCount, 1));
  // Four parts for three columns: the fourth is added to the third, breaks included, until the
  // number fits.
  while (parts.size() > count)
  {
    parts[parts.size() - 2] += parts.back();
    parts.pop_back();
  }
  std::vector<KaDbObjectId> ids;
  // With nothing to cut, or no block to put new columns in, the result is empty and the text stays
  // whole; linkColumns then reports the columns as written in one MTEXT.
  if (parts.size() < 2 || pText->database() == nullptr || pText->blockId().isNull())
    return ids;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(pText->blockId().openObject(KaDb::kForWrite).get());
  if (pBlock.isNull())
    return ids;
  // A column width of 10 and a gutter of 2 put the further columns 12, 24 and so on along the
  // text, or the same distances back when the flow is reversed.
  KaGeVector3d step = p->directionOrDefault().normal() * (p->m_columnWidth + p->m_columnGutter);
  if (p->m_columnFlowReversed)
    step = -step;
  for (std::size_t i = 1; i < parts.size(); ++i)
  {
    KaDbMTextPtr pColumn = KaDbMText::createObject();
    pColumn->setPropertiesFrom(pText);
    KaDbMTextImpl* c = KaDbMTextImpl::getImpl(pColumn.get());
    c->m_location = p->m_location + step * static_cast<double>(i);
    c->m_normal = p->m_normal;
    c->m_direction = p->m_direction;
    c->m_textHeight = p->m_textHeight;
    c->m_width = p->m_width;
    c->m_definedHeight = p->m_definedHeight;
    c->m_attachment = p->m_attachment;
    c->m_flow = p->m_flow;
    c->m_styleId = p->m_styleId;
    c->m_styleName = p->m_styleName;
    c->m_lineSpacingStyle = p->m_lineSpacingStyle;
    c->m_lineSpacingFactor = p->m_lineSpacingFactor;
    c->m_backgroundFlags = p->m_backgroundFlags;
    c->m_backgroundColor = p->m_backgroundColor;
    c->m_backgroundScale = p->m_backgroundScale;
    c->m_backgroundTransparency = p->m_backgroundTransparency;
    c->m_text = parts[i];
    // Joining the block makes the column part of the drawing; linkColumns then writes the handle
    // of the returned id into the first column's data.
    ids.push_back(pBlock->appendKaDbEntity(pColumn.get()));
    // A made column has no column type, so a later linkColumns leaves it alone; its defined height
    // has to go into its extended data here.
    if (p->m_definedHeight != 0.0)
    {
      std::vector<KaResBufPtr> items;
      append(items, KaResBuf::newRb(1000, KaString(kHeightBegin)));
      appendKey(items, 46, KaResBuf::newRb(1040, p->m_definedHeight));
      append(items, KaResBuf::newRb(1000, KaString(kHeightEnd)));
      pColumn->setXData(chainOf(items).get());
    }
  }
  // Cut down last, after the other parts are placed. The whole text is in the state kept by
  // linkColumns before this call.
  p->m_text = parts[0];
  p->m_linkedColumns = ids;
  return ids;
}

// Up to 2013: the column fields go back into the extended data (the linked columns listed again).
void linkColumns(KaDbMText* pText, KaDbMTextImpl* p, KaDb::DwgVersion version)
{
  // Clears what an earlier save to 2018 may have left, so that the writers use m_text.
  p->m_merged = false;
  if (p->m_columnType == KaDbMText::kNoColumns)
    return;
  // Comes before setXData and makeColumns, which change the text and its data, and gives
  // makeColumns' results a place to be noted.
  keepStateBeforeSave(p);
  KaResBufPtr pAcad = pText->xData(L"ACAD");
  XdataSection info, columns, height;
  std::vector<KaResBufPtr> rest;
  splitColumnSections(pAcad.get(), info, columns, height, rest);
  // Data that does not concern columns stays in front; the sections are built anew from the
  // fields, not patched.
  std::vector<KaResBufPtr> items = rest;
  append(items, KaResBuf::newRb(1000, KaString(kInfoBegin)));
  appendKey(items, 75, KaResBuf::newRb(1070, static_cast<KaInt16>(p->m_columnType)));
  appendKey(items, 79, KaResBuf::newRb(1070, static_cast<KaInt16>(p->m_columnAutoHeight ? 1 : 0)));
  appendKey(items, 76, KaResBuf::newRb(1070, static_cast<KaInt16>(p->m_columnCount)));
  appendKey(items, 78, KaResBuf::newRb(1070, static_cast<KaInt16>(p->m_columnFlowReversed ? 1 : 0)));
  appendKey(items, 48, KaResBuf::newRb(1040, p->m_columnWidth));
  appendKey(items, 49, KaResBuf::newRb(1040, p->m_columnGutter));
  // The number of heights goes ahead of the heights themselves, the form mergeColumns reads back.
  if (!p->m_columnHeights.empty())
  {
    appendKey(items, 50, KaResBuf::newRb(1070, static_cast<KaInt16>(p->m_columnHeights.size())));
    for (double h : p->m_columnHeights)
      append(items, KaResBuf::newRb(1040, h));
  }
  append(items, KaResBuf::newRb(1000, KaString(kInfoEnd)));
  // Links to erased columns are dropped, so the list names just columns that are still there.
  std::vector<KaDbObjectId> live;
  for (const KaDbObjectId& id : p->m_linkedColumns)
    if (!id.isNull() && !id.isErased())
      live.push_back(id);
  // Static columns break where the text says; dynamic ones flow by font metrics, which readers have.
  if (live.empty() && p->m_columnCount > 1 && p->m_columnType == KaDbMText::kStaticColumns)
  {
    // The new columns are noted as made, and restoreBeforeSave erases them when the save is over.
    live = makeColumns(pText, p);
    p->m_pBeforeSave->made.insert(p->m_pBeforeSave->made.end(), live.begin(), live.end());
  }
  if (!live.empty())
  {
    append(items, KaResBuf::newRb(1000, KaString(kColumnsBegin)));
    // The number includes this first column: two further ones are written as 3, followed by their
    // two handles.
    appendKey(items, 47, KaResBuf::newRb(1070, static_cast<KaInt16>(live.size() + 1)));
    for (const KaDbObjectId& id : live)
    {
      KaResBufPtr rb = KaResBuf::newRb(1005);
      rb->setHandle(id.getHandle());
      append(items, rb);
    }
    append(items, KaResBuf::newRb(1000, KaString(kColumnsEnd)));
  }
  else if (p->m_columnCount > 1 && p->m_columnType == KaDbMText::kStaticColumns) // no column break to cut at
    kaEntityWarn(pText, L"MTEXT",
                 KaString().format(L"its %d columns written as one MTEXT with their data, ", p->m_columnCount) +
                     savedAs(pText, version) + L" holds each further column as an MTEXT of its own");
  if (p->m_definedHeight != 0.0)
  {
    append(items, KaResBuf::newRb(1000, KaString(kHeightBegin)));
    appendKey(items, 46, KaResBuf::newRb(1040, p->m_definedHeight));
    append(items, KaResBuf::newRb(1000, KaString(kHeightEnd)));
  }
  pText->setXData(chainOf(items).get());
}
} // namespace

void KaDbMTextImpl::restoreAfterSave(KaDbDatabase* pDb)
{
  // The count covers all drawings, so a nonzero one may still mean that this drawing has nothing
  // to put back; zero spares the walk over its objects.
  if (!pDb || g_savesToRestore.load() == 0)
    return;
  // Ids are gathered first and restored after the walk, since restoring erases objects and opens
  // others of the same drawing.
  std::vector<KaDbObjectId> converted;
  KaDbDatabaseFiling(pDb).forEachLiveStub([&](KaDbStub* pStub) {
    const KaDbMText* pText = KaDbMText::cast(pStub->getObject().get()).get();
    if (pText && getImpl(pText)->m_pBeforeSave)
      converted.push_back(KaDbObjectId(pStub));
  });
  for (const KaDbObjectId& id : converted)
  {
    KaDbMTextPtr pText = KaDbMText::cast(id.openObject(KaDb::kForWrite, true).get());
    if (!pText.isNull())
      restoreBeforeSave(pText.get(), getImpl(pText.get()));
  }
}

namespace
{
// A paragraph's words in lines of at most maxChars characters; a longer word keeps a line of its own.
void wrapParagraph(const KaString& paragraph, int maxChars, std::vector<KaString>& lines)
{
  KaString line;
  bool any = false;
  int at = 0;
  const int n = paragraph.getLength();
  // Runs once more when at equals n, so an empty paragraph still gives one empty line. With a
  // limit of 5, "aa bb cc" gives "aa bb" and "cc": the first two words and their space fill it
  // exactly.
  while (at <= n)
  {
    int end = at;
    while (end < n && paragraph[end] != L' ')
      ++end;
    const KaString word = paragraph.mid(at, end - at);
    at = end + 1;
    if (!any)
    {
      line = word;
      any = true;
    }
    else if (line.getLength() + 1 + word.getLength() <= maxChars)
      line += KaString(L" ") + word;
    else
    {
      lines.push_back(line);
      line = word;
    }
  }
  lines.push_back(line);
}

std::vector<KaString> wrapAll(const std::vector<KaString>& paragraphs, int maxChars)
{
  std::vector<KaString> lines;
  // At least one character a line, so a width below one advance puts each word on its own line.
  for (const KaString& paragraph : paragraphs)
    wrapParagraph(paragraph, std::max(maxChars, 1), lines);
  return lines;
}

// R12's TEXT lines of an MTEXT: its paragraphs, wrapped at its width. Without font metrics a character's
// advance is estimated: from the height of the text as last laid out (its line count) where the file gave
// it, else as 0.8 of the text height. *pWrapped tells whether wrapping made more lines.
std::vector<KaString> r12Lines(const KaDbMTextImpl* p, bool* pFormatted, bool* pWrapped)
{
  const std::vector<KaString> paragraphs = KaDbMText::plainLines(p->m_text, pFormatted);
  *pWrapped = false;
  const double h = p->m_textHeight;
  // Without a usable width or height there is nothing to wrap by, and the paragraphs are returned
  // as they are.
  if (!(p->m_width > 0.0) || !(h > 0.0) || !std::isfinite(p->m_width / h))
    return paragraphs;
  const auto linesAt = [&](double advance) {
    // The limit of 1e6 comes before the cast, so a tiny advance cannot give a number too large for
    // an int.
    return wrapAll(paragraphs, static_cast<int>(std::min(p->m_width / advance, 1e6)));
  };
  // Used when the laid-out height tells nothing: a height of 10 and a width of 80 give an advance
  // of 8, so 10 characters a line.
  double advance = 0.8 * h;
  const double spacing = h * kLineSpacing * p->m_lineSpacingFactor;
  if (p->m_extentsHeight > h && spacing > 0.0)
  {
    // Turns the laid-out height back into a number of lines: with height 3 and factor 1 the
    // spacing is 5, and 13 gives (13 - 3) / 5 + 1 = 3 lines.
    const std::size_t laid = static_cast<std::size_t>(std::lround((p->m_extentsHeight - h) / spacing)) + 1;
    // More advance, more lines: the narrowest and widest advances that give the lines laid out.
    double lo = 0.01 * h, hi = 10.0 * h;
    // Halves the range by its geometric mean, as it spans from a hundredth to ten times the
    // height. It closes in on the smallest advance that wraps to at least the lines laid out.
    for (int i = 0; i < 60; ++i)
    {
      const double mid = std::sqrt(lo * hi);
      (linesAt(mid).size() >= laid ? hi : lo) = mid;
    }
    const double least = hi;
    // The second search starts there and finds the largest advance that does not yet make more
    // lines.
    lo = least;
    hi = 10.0 * h;
    for (int i = 0; i < 60; ++i)
    {
      const double mid = std::sqrt(lo * hi);
      (linesAt(mid).size() > laid ? hi : lo) = mid;
    }
    // Wrapping can jump over a number of lines; then no advance matches and 0.8 of the height
    // stays. Otherwise the middle of the matching range is taken.
    if (linesAt(least).size() == laid)
      advance = std::sqrt(least * lo);
  }
  std::vector<KaString> lines = linesAt(advance);
  *pWrapped = lines.size() > paragraphs.size();
  return lines;
}
} // namespace

KaSmartPtr<KaDbObject> KaDbMText::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                   bool& exchangeXData)
{
  KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this);
  assertWriteEnabled(false, false);
  // For 2018 the first column marks the others, before or after their own conversion.
  if (version < KaDb::kDHL_2018)
    p->m_writtenByOther = false;
  // Set anew at each conversion, so a save to a later version does not keep the R12 choice of the
  // one before.
  p->m_r12Lines = version <= KaDb::kDHL_R12 && g_pR12Form;
  if (p->m_r12Lines)
  {
    p->m_merged = false;
    bool formatted = false, wrapped = false;
    // Counted by the same function that writeR12Lines uses, so the number in the message is the
    // number of TEXT entities written. This branch changes no kept field, so there is nothing to
    // restore after it.
    const std::size_t lines = r12Lines(p, &formatted, &wrapped).size();
    kaEntityWarn(this, L"MTEXT",
                 KaString().format(L"written as %d TEXT line%ls", static_cast<int>(lines), lines == 1 ? L"" : L"s") +
                     (wrapped ? KaString(L" wrapped at its width by an estimated character width (no font metrics)")
                              : KaString()) +
                     (formatted ? KaString(L", formatting codes left out") : KaString()) + L", DXF " +
                     kaEntityDxfVersionName(version) + L" cannot hold it");
  }
  else if (version >= KaDb::kDHL_2018)
    mergeColumns(this, p, version);
  else
  {
    linkColumns(this, p, version);
    if (version < KaDb::kDHL_2004 && p->m_backgroundFlags != 0)
    {
      // Flags other than the frame bit count as a fill. Both body writers leave the background out
      // before 2004, so the loss is reported here.
      const bool fill = (p->m_backgroundFlags & ~KaDbMTextImpl::kTextFrame) != 0;
      const bool frame = (p->m_backgroundFlags & KaDbMTextImpl::kTextFrame) != 0;
      kaEntityWarn(this, L"MTEXT",
                   KaString(fill && frame ? L"background fill and text frame" : fill ? L"background fill" : L"text frame") +
                       L" left out, " + savedAs(this, version) + (fill && frame ? L" cannot hold them" : L" cannot hold it"));
    }
  }
  return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
}

// One TEXT a paragraph, placed as the MTEXT's attachment places its lines; the first carries the
// MTEXT's handle, the others none (R12 files may leave them out).
void KaDbMText::writeR12Lines(KaDbDxfFiler* pFiler) const
{
  const KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this);
  const KaDbEntityImpl* e = p;
  bool formatted = false, wrapped = false;
  const std::vector<KaString> lines = r12Lines(p, &formatted, &wrapped);
  // TEXT points are given in the coordinates of the entity's plane. The matrix from plane to world
  // is a pure rotation, so its transpose leads the other way.
  const KaGeMatrix3d toPlane = kaEntityOcsToWorld(p->m_normal).transpose();
  const KaGeVector3d x = p->directionOrDefault().normal();
  const KaGeVector3d y = p->m_normal.normal().crossProduct(x);
  KaGeVector3d along = x;
  along.transformBy(toPlane);
  const double rotation = kaEntityNormalAngle(std::atan2(along.y, along.x));
  const double spacing = p->m_textHeight * kLineSpacing * p->m_lineSpacingFactor;
  const int column = (p->m_attachment - 1) % 3;
  // The clamps keep the row and column usable when a file brought an attachment outside 1 to 9.
  const int row = std::clamp((p->m_attachment - 1) / 3, 0, 2);
  const KaInt16 hMode = static_cast<KaInt16>(std::clamp(column, 0, 2));
  const KaInt16 vMode = static_cast<KaInt16>(3 - row); // top 3, middle 2, bottom 1
  // lines has at least one entry, since plainLines and the wrapping both return one for empty
  // text, so the subtraction does not wrap round.
  const double span = spacing * static_cast<double>(lines.size() - 1);
  const double first = row == 0 ? 0.0 : row == 1 ? span / 2.0 : span;
  const KaString style = styleNameOf(p);
  auto* pEntity = const_cast<KaDbEntityImpl*>(e);
  // A layer read from DXF but not yet tied to a record is known by its carried name, which is used
  // while the id is null.
  const KaString layer = e->m_layerId.isNull() && !e->carriedLayerName().isEmpty() ? e->carriedLayerName() : pEntity->layerName();
  bool paper = e->paperSpaceAsRead();
  if (KaDbDatabase* pDb = database())
  {
    try
    {
      // Owning block and paper space are compared when both are known. If the database cannot
      // tell, the error is swallowed and the space noted at reading stands.
      const KaDbObjectId space = pDb->getPaperSpaceId();
      if (!space.isNull() && !blockId().isNull())
        paper = blockId() == space;
    }
    catch (const KaError&)
    {
    }
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
  {
    // The base class writes the first entity's common groups. The further lines repeat by hand the
    // ones that matter: type, space, layer, linetype and colour, the last two just when they are
    // not by layer.
    if (i == 0)
      KaDbEntity::dxfOutFields_R12(pFiler);
    else
    {
      pFiler->wrString(0, KaString(L"TEXT"));
      if (paper)
        pFiler->wrInt16(67, 1);
      pFiler->wrName(8, layer.isEmpty() ? KaString(L"0") : layer);
      if (!e->carriedLinetypeName().isEmpty() && e->storedLinetypeId().isNull())
        pFiler->wrName(6, e->carriedLinetypeName());
      else if (!pEntity->hasLinetypeByLayer())
        pFiler->wrName(6, linetype());
      if (e->m_color.colorMethod() != KaCmEntityColor::kByLayer)
        pFiler->wrInt16(62, static_cast<KaInt16>(colorIndex()));
    }
    // Worked out in world coordinates first and then turned into the plane's, one spacing down for
    // each line.
    KaGePoint3d at = p->m_location + y * (first - spacing * static_cast<double>(i));
    at.transformBy(toPlane);
    pFiler->wrPoint3d(10, at);
    pFiler->wrDouble(40, p->m_textHeight);
    pFiler->wrString(1, lines[i]);
    if (rotation != 0.0)
      pFiler->wrAngle(50, kaEntityDegrees(rotation));
    if (!style.isEmpty() && style.iCompare(L"STANDARD") != 0)
      pFiler->wrName(7, style);
    if (hMode != 0)
      pFiler->wrInt16(72, hMode);
    // The vertical mode is 1 to 3, never 0, so DXF readers place the TEXT by this second point;
    // group 10 holds the same one.
    pFiler->wrPoint3d(11, at);
    if (pFiler->dwgVersion() >= KaDb::kDHL_R10 && !kaEntityIsZAxis(p->m_normal))
      pFiler->wrVector3d(210, p->m_normal);
    pFiler->wrInt16(73, vMode);
  }
}

KaResult KaDbMText::subExplode(KaDbEntityPtrArray& pieces) const
{
  const KaDbMTextImpl* p = KaDbMTextImpl::getImpl(this);
  // One TEXT for each plain line, empty ones included. Unlike the R12 form, lines are not wrapped
  // at the width here.
  const std::vector<KaString> lines = plainLines(p->m_merged ? p->m_mergedText : p->m_text);
  const KaGeMatrix3d toPlane = kaEntityOcsToWorld(p->m_normal).transpose();
  const KaGeVector3d x = p->directionOrDefault().normal();
  const KaGeVector3d y = p->m_normal.normal().crossProduct(x);
  KaGeVector3d along = x;
  along.transformBy(toPlane);
  const double rotation = kaEntityNormalAngle(std::atan2(along.y, along.x));
  const double spacing = p->m_textHeight * kLineSpacing * p->m_lineSpacingFactor;
  const int column = std::clamp((p->m_attachment - 1) % 3, 0, 2);
  const int row = std::clamp((p->m_attachment - 1) / 3, 0, 2);
  const double span = spacing * static_cast<double>(lines.empty() ? 0 : lines.size() - 1);
  const double first = row == 0 ? 0.0 : row == 1 ? span / 2.0 : span;
  for (std::size_t i = 0; i < lines.size(); ++i)
  {
    KaDbTextPtr pText = KaDbText::createObject();
    pText->setPropertiesFrom(this, false);
    pText->setNormal(p->m_normal);
    // The same layout as in writeR12Lines, but the point stays in world coordinates, while the
    // rotation is still measured in the text's plane.
    const KaGePoint3d at = p->m_location + y * (first - spacing * static_cast<double>(i));
    pText->setTextStyle(p->m_styleId);
    pText->setHeight(p->m_textHeight);
    pText->setTextString(lines[i]);
    pText->setRotation(rotation);
    pText->setHorizontalMode(static_cast<KaDb::TextHorzMode>(column));
    pText->setVerticalMode(static_cast<KaDb::TextVertMode>(3 - row));
    pText->setPosition(at);
    // Position and alignment point are the same, as the modes set above make the alignment point
    // the one that counts.
    pText->setAlignmentPoint(at);
    pieces.append(KaDbEntityPtr(pText.get()));
  }
  return eOk;
}

// Opens the DWG body, local to this source, to other code holding an MTEXT; it reads the body's
// own fields and nothing of the entity around them.
KaResult KaDbMTextImpl::dwgInBodyOf(KaDbMText* pText, KaDbDwgFiler* pFiler)
{
  return dwgInBody(pText, pFiler);
}

void KaDbMTextImpl::dwgOutBodyOf(const KaDbMText* pText, KaDbDwgFiler* pFiler)
{
  dwgOutBody(pText, pFiler);
}
