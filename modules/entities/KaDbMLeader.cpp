/*
 * Stores, files, audits, transforms and breaks up a multileader, whose drawable data sits in one
 * Context of leaders, leader lines and either text or a block. The described filing steps call
 * dwgInData, dwgOutData, dxfInData and dxfOutData, and these hand the Context to the matching
 * context functions of the record. Each DWG reader must take fields in exactly the order its
 * writer puts them, because nothing in that stream names a field, while the DXF readers go by
 * group code within nested sections. Geometry, extents and exploding work from the Context, with
 * the entity's own members giving leader type, colour and dogleg. For R12 and earlier the exploded
 * pieces are wrapped in an anonymous block.
 */
#include "KaDbMLeader.h"
#include "KaDbMLeaderImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDictionary.h"
#include "KaDbLine.h"
#include "KaDbMLeaderStyle.h"
#include "KaDbMText.h"
#include "KaDbSolid.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaGeExtents3d.h"

#include <cmath>

namespace
{
using Impl = KaDbMLeaderImpl;
using Context = KaDbMLeader::Context;
using Leader = KaDbMLeader::Leader;
using LeaderLine = KaDbMLeader::LeaderLine;
using Span = KaDbMLeader::Span;

// The entity name that the warnings and audit findings below report under.
constexpr const wchar_t* kName = L"MULTILEADER";
// The message table's "Cannot transform by non-uniform scaling matrix".
constexpr KaResult eCannotScaleNonUniformly = static_cast<KaResult>(137);
// Counts a file may give: beyond these it is damaged, not large.
constexpr KaInt32 kMaxCount = 1 << 24;

// Guards the loops that follow a count in a DWG stream. Zero is a valid empty list; a negative
// count or one above 16777216 (1 << 24) makes the reader give up instead of looping over garbage.
bool countOk(KaInt32 n)
{
  return n >= 0 && n <= kMaxCount;
}

// Gates the fields that 2010 added, for DWG and DXF alike since both filers report a dwgVersion.
// Reader and writer must ask the same question at the same place, or a DWG stream shifts by the
// fields one side leaves out.
bool from2010(const KaDbFiler* pFiler)
{
  return pFiler->dwgVersion() >= KaDb::kDHL_2010;
}

// The same kind of gate as from2010, used for the one field m_extendToText.
bool from2013(const KaDbFiler* pFiler)
{
  return pFiler->dwgVersion() >= KaDb::kDHL_2013;
}

// The colour a new multileader starts with, and the one pieceColor puts in place of a by-layer
// colour.
KaCmColor byBlock()
{
  return KaCmColor(KaCmEntityColor::kByBlock);
}

// ---- DWG ----

KaCmColor rdColor(KaDbDwgFiler* pFiler)
{
  // The reading half of kaEntityDwgOutStyleColor; every colour in the DWG stream of this entity
  // goes through this pair, so the two must be changed together.
  KaCmColor color;
  kaEntityDwgInStyleColor(color, pFiler);
  return color;
}

// Writes the 32-bit count that rdList reads back, so a list's items must follow it at once. The
// cast narrows a std::size_t to the width of the stream.
void wrCount(KaDbDwgFiler* pFiler, std::size_t n)
{
  pFiler->wrInt32(static_cast<KaInt32>(n));
}

// A count followed by its items; false when the count cannot be (the stream is damaged).
template <class T, class ReadOne>
bool rdList(KaDbDwgFiler* pFiler, std::vector<T>& out, ReadOne readOne)
{
  // The list is emptied first, so reading into an object that already holds data replaces that
  // data. Items are appended one by one with no memory reserved from the count, so a damaged count
  // costs nothing before its items are read. After a failure the list holds the items read so far
  // and the callers refuse the whole stream.
  out.clear();
  const KaInt32 n = pFiler->rdInt32();
  if (!countOk(n))
    return false;
  for (KaInt32 i = 0; i < n; ++i)
  {
    T item{};
    if (!readOne(item))
      return false;
    out.push_back(std::move(item));
  }
  return true;
}

// Reads the two ends of one gap in a leader. It returns true in every case, only so that it fits
// the bool that rdList expects from its item reader.
bool rdSpan(KaDbDwgFiler* pFiler, Span& span)
{
  span.first = pFiler->rdPoint3d();
  span.second = pFiler->rdPoint3d();
  return true;
}

// Reads what wrLine writes: the points, the breaks of one segment, the index and, from 2010 on,
// the line's own look. A false result passes up through rdLeader and dwgInContext, where it
// becomes eDwgObjectImproperlyRead.
bool rdLine(KaDbDwgFiler* pFiler, LeaderLine& line)
{
  if (!rdList(pFiler, line.points, [&](KaGePoint3d& p) {
        p = pFiler->rdPoint3d();
        return true;
      }))
    return false;
  // Breaks: the count, then when there are any the segment they belong to and their spans.
  const KaInt32 breaks = pFiler->rdInt32();
  if (!countOk(breaks))
    return false;
  line.breaks.clear();
  // The first count only tells whether breaks exist; the number of spans comes from the second
  // count inside rdList. Two spans on segment 1 are stored as 2, 1, 2 and then the four points,
  // and they become one LineBreak with segment 1 and two spans.
  if (breaks > 0)
  {
    KaDbMLeader::LineBreak lineBreak;
    lineBreak.segment = pFiler->rdInt32();
    if (!rdList(pFiler, lineBreak.spans, [&](Span& s) { return rdSpan(pFiler, s); }))
      return false;
    line.breaks.push_back(std::move(lineBreak));
  }
  line.index = pFiler->rdInt32();
  // Older streams end the line at its index, so these members keep the defaults of a fresh
  // LeaderLine. lineLookSet compares against the same defaults and therefore finds no look of its
  // own on such a line.
  if (from2010(pFiler))
  {
    line.type = pFiler->rdInt16();
    line.color = rdColor(pFiler);
    line.linetype = pFiler->rdHardPointerId();
    line.weight = pFiler->rdInt32();
    line.arrowSize = pFiler->rdDouble();
    line.arrow = pFiler->rdHardPointerId();
    line.overrides = pFiler->rdInt32();
  }
  return true;
}

void wrLine(KaDbDwgFiler* pFiler, const LeaderLine& line)
{
  wrCount(pFiler, line.points.size());
  for (const KaGePoint3d& p : line.points)
    pFiler->wrPoint3d(p);
  // The file form holds the breaks of one segment; copies keep them all.
  if (line.breaks.empty())
    pFiler->wrInt32(0);
  else
  {
    // Only the first segment's breaks go here. dwgOutContext adds the others afterwards for
    // copies, and dwgOutData warns about them when a file is written.
    const KaDbMLeader::LineBreak& b = line.breaks.front();
    // The reader takes a zero here as no breaks at all and would then not expect a segment. A
    // break without spans therefore writes 1, its segment and a span count of 0, which keeps the
    // stream aligned.
    wrCount(pFiler, b.spans.empty() ? 1 : b.spans.size());
    pFiler->wrInt32(b.segment);
    wrCount(pFiler, b.spans.size());
    for (const Span& s : b.spans)
    {
      pFiler->wrPoint3d(s.first);
      pFiler->wrPoint3d(s.second);
    }
  }
  pFiler->wrInt32(line.index);
  if (from2010(pFiler))
  {
    pFiler->wrInt16(line.type);
    kaEntityDwgOutStyleColor(line.color, pFiler);
    pFiler->wrHardPointerId(line.linetype);
    pFiler->wrInt32(line.weight);
    pFiler->wrDouble(line.arrowSize);
    pFiler->wrHardPointerId(line.arrow);
    pFiler->wrInt32(line.overrides);
  }
}

// Reads one leader with its nested lines. The attachment direction comes after the lines and only
// from 2010 on; in an older stream it keeps the default of the fresh Leader that rdList made.
bool rdLeader(KaDbDwgFiler* pFiler, Leader& leader)
{
  leader.lastPointSet = pFiler->rdBool();
  leader.doglegSet = pFiler->rdBool();
  leader.connection = pFiler->rdPoint3d();
  leader.direction = pFiler->rdVector3d();
  if (!rdList(pFiler, leader.breaks, [&](Span& s) { return rdSpan(pFiler, s); }))
    return false;
  leader.index = pFiler->rdInt32();
  leader.doglegLength = pFiler->rdDouble();
  if (!rdList(pFiler, leader.lines, [&](LeaderLine& l) { return rdLine(pFiler, l); }))
    return false;
  if (from2010(pFiler))
    leader.attachmentDirection = pFiler->rdInt16();
  return true;
}

// Must match rdLeader field by field, including the place of the breaks between the direction and
// the index.
void wrLeader(KaDbDwgFiler* pFiler, const Leader& leader)
{
  pFiler->wrBool(leader.lastPointSet);
  pFiler->wrBool(leader.doglegSet);
  pFiler->wrPoint3d(leader.connection);
  pFiler->wrVector3d(leader.direction);
  wrCount(pFiler, leader.breaks.size());
  for (const Span& s : leader.breaks)
  {
    pFiler->wrPoint3d(s.first);
    pFiler->wrPoint3d(s.second);
  }
  pFiler->wrInt32(leader.index);
  pFiler->wrDouble(leader.doglegLength);
  wrCount(pFiler, leader.lines.size());
  for (const LeaderLine& line : leader.lines)
    wrLine(pFiler, line);
  if (from2010(pFiler))
    pFiler->wrInt16(leader.attachmentDirection);
}

// A line that looks other than its leader (2010 on).
bool lineLookSet(const LeaderLine& line)
{
  // Compares with a default LeaderLine rather than with fixed values, so a changed default in the
  // type is followed here without an edit. The answer decides whether DXF writes the look groups
  // and whether warnGated reports them as lost before 2010.
  const LeaderLine plain;
  return line.overrides != 0 || line.type != plain.type || line.color != plain.color ||
         line.linetype != plain.linetype || line.weight != plain.weight || line.arrowSize != plain.arrowSize ||
         line.arrow != plain.arrow;
}

// A line's breaks beyond the first segment's: the DWG file form has no room for them.
int breaksBeyondFirst(const Context& c)
{
  // Counts segments, not spans: a line with breaks on three segments adds 2, a line with one or
  // none adds 0. dwgOutData puts the sum in its warning.
  int n = 0;
  for (const Leader& leader : c.leaders)
    for (const LeaderLine& line : leader.lines)
      n += line.breaks.size() > 1 ? static_cast<int>(line.breaks.size()) - 1 : 0;
  return n;
}
} // namespace

// Reads a Context in the order dwgOutContext wrote it. A bad count ends the reading at once with
// eDwgObjectImproperlyRead, and the Context is then only partly filled.
KaResult KaDbMLeaderImpl::dwgInContext(Context& c, KaDbDwgFiler* pFiler)
{
  if (!rdList(pFiler, c.leaders, [&](Leader& l) { return rdLeader(pFiler, l); }))
    return eDwgObjectImproperlyRead;
  // The leaders and lines are already in place, so this part needs no counts for them: it walks
  // them in the order the writer did and takes one count per line. Reader and writer must agree on
  // the filer type, since a file stream holds none of these counts.
  if (pFiler->filerType() != KaDb::kFileFiler)
  {
    // Copies keep every line's breaks: the rest after the file form's.
    for (Leader& leader : c.leaders)
      for (LeaderLine& line : leader.lines)
      {
        const KaInt32 more = pFiler->rdInt32();
        if (!countOk(more))
          return eDwgObjectImproperlyRead;
        for (KaInt32 i = 0; i < more; ++i)
        {
          KaDbMLeader::LineBreak b;
          b.segment = pFiler->rdInt32();
          if (!rdList(pFiler, b.spans, [&](Span& s) { return rdSpan(pFiler, s); }))
            return eDwgObjectImproperlyRead;
          // Appending keeps the order of segments, because rdLine has already put the first one
          // into the vector.
          line.breaks.push_back(std::move(b));
        }
      }
  }
  c.scale = pFiler->rdDouble();
  c.contentBase = pFiler->rdPoint3d();
  c.textHeight = pFiler->rdDouble();
  c.arrowSize = pFiler->rdDouble();
  c.landingGap = pFiler->rdDouble();
  c.leftAttachment = pFiler->rdInt16();
  c.rightAttachment = pFiler->rdInt16();
  c.textAlignment = pFiler->rdInt16();
  c.attachmentType = pFiler->rdInt16();
  c.hasText = pFiler->rdBool();
  // The old text is cleared even when the stream has none, so reading over an existing object
  // leaves no stale text behind. The block below is treated the same way.
  c.text = {};
  if (c.hasText)
  {
    KaDbMLeader::TextContent& t = c.text;
    t.contents = pFiler->rdString();
    t.normal = pFiler->rdVector3d();
    t.style = pFiler->rdHardPointerId();
    t.location = pFiler->rdPoint3d();
    t.direction = pFiler->rdVector3d();
    t.rotation = pFiler->rdDouble();
    t.width = pFiler->rdDouble();
    t.height = pFiler->rdDouble();
    t.lineSpacingFactor = pFiler->rdDouble();
    t.lineSpacingStyle = pFiler->rdInt16();
    t.color = rdColor(pFiler);
    t.attachment = pFiler->rdInt16();
    t.flowDirection = pFiler->rdInt16();
    t.backgroundColor = rdColor(pFiler);
    t.backgroundScale = pFiler->rdDouble();
    t.backgroundTransparency = pFiler->rdInt32();
    t.backgroundOn = pFiler->rdBool();
    t.backgroundFill = pFiler->rdBool();
    t.columnType = pFiler->rdInt16();
    t.autoHeight = pFiler->rdBool();
    t.columnWidth = pFiler->rdDouble();
    t.columnGutter = pFiler->rdDouble();
    t.columnFlowReversed = pFiler->rdBool();
    if (!rdList(pFiler, t.columnSizes, [&](double& d) {
          d = pFiler->rdDouble();
          return true;
        }))
      return eDwgObjectImproperlyRead;
    t.wordBreak = pFiler->rdBool();
  }
  // The block flag follows text content too (false there).
  const bool block = pFiler->rdBool();
  // A context shows one kind of content and text wins, the same rule the writers and contentPieces
  // follow.
  c.hasBlock = block && !c.hasText;
  c.block = {};
  if (c.hasBlock)
  {
    KaDbMLeader::BlockContent& b = c.block;
    b.block = pFiler->rdHardPointerId();
    b.normal = pFiler->rdVector3d();
    b.location = pFiler->rdPoint3d();
    b.scale = pFiler->rdVector3d();
    b.rotation = pFiler->rdDouble();
    b.color = rdColor(pFiler);
    // The 16 values run row by row: value 6 goes to entry[1][2], since 6 / 4 is 1 and 6 % 4 is 2.
    for (int i = 0; i < 16; ++i)
      b.transform.entry[i / 4][i % 4] = pFiler->rdDouble();
  }
  c.planeOrigin = pFiler->rdPoint3d();
  c.planeX = pFiler->rdVector3d();
  c.planeY = pFiler->rdVector3d();
  c.normalReversed = pFiler->rdBool();
  if (from2010(pFiler))
  {
    // DWG stores the top attachment before the bottom one. In DXF the lower code 272 is the bottom
    // one, so the two forms must not be aligned by position.
    c.topAttachment = pFiler->rdInt16();
    c.bottomAttachment = pFiler->rdInt16();
  }
  return eOk;
}

// The writing counterpart of dwgInContext. A field added, moved or gated here needs the same
// change there, as a mismatch misreads everything that follows it in the stream.
void KaDbMLeaderImpl::dwgOutContext(const Context& c, KaDbDwgFiler* pFiler)
{
  wrCount(pFiler, c.leaders.size());
  for (const Leader& leader : c.leaders)
    wrLeader(pFiler, leader);
  if (pFiler->filerType() != KaDb::kFileFiler)
    for (const Leader& leader : c.leaders)
      for (const LeaderLine& line : leader.lines)
      {
        // The test for more than one break keeps the unsigned subtraction from wrapping on an
        // empty list. A line with three breaks writes 2 and then breaks 1 and 2, since wrLine has
        // already written break 0.
        const std::size_t more = line.breaks.size() > 1 ? line.breaks.size() - 1 : 0;
        wrCount(pFiler, more);
        for (std::size_t i = 1; i < line.breaks.size(); ++i)
        {
          pFiler->wrInt32(line.breaks[i].segment);
          wrCount(pFiler, line.breaks[i].spans.size());
          for (const Span& s : line.breaks[i].spans)
          {
            pFiler->wrPoint3d(s.first);
            pFiler->wrPoint3d(s.second);
          }
        }
      }
  pFiler->wrDouble(c.scale);
  pFiler->wrPoint3d(c.contentBase);
  pFiler->wrDouble(c.textHeight);
  pFiler->wrDouble(c.arrowSize);
  pFiler->wrDouble(c.landingGap);
  pFiler->wrInt16(c.leftAttachment);
  pFiler->wrInt16(c.rightAttachment);
  pFiler->wrInt16(c.textAlignment);
  pFiler->wrInt16(c.attachmentType);
  pFiler->wrBool(c.hasText);
  if (c.hasText)
  {
    const KaDbMLeader::TextContent& t = c.text;
    pFiler->wrString(t.contents);
    pFiler->wrVector3d(t.normal);
    pFiler->wrHardPointerId(t.style);
    pFiler->wrPoint3d(t.location);
    pFiler->wrVector3d(t.direction);
    pFiler->wrDouble(t.rotation);
    pFiler->wrDouble(t.width);
    pFiler->wrDouble(t.height);
    pFiler->wrDouble(t.lineSpacingFactor);
    pFiler->wrInt16(t.lineSpacingStyle);
    kaEntityDwgOutStyleColor(t.color, pFiler);
    pFiler->wrInt16(t.attachment);
    pFiler->wrInt16(t.flowDirection);
    kaEntityDwgOutStyleColor(t.backgroundColor, pFiler);
    pFiler->wrDouble(t.backgroundScale);
    pFiler->wrInt32(t.backgroundTransparency);
    pFiler->wrBool(t.backgroundOn);
    pFiler->wrBool(t.backgroundFill);
    pFiler->wrInt16(t.columnType);
    pFiler->wrBool(t.autoHeight);
    pFiler->wrDouble(t.columnWidth);
    pFiler->wrDouble(t.columnGutter);
    pFiler->wrBool(t.columnFlowReversed);
    wrCount(pFiler, t.columnSizes.size());
    for (double d : t.columnSizes)
      pFiler->wrDouble(d);
    pFiler->wrBool(t.wordBreak);
  }
  // The flag is written after text content too, where it is false, and the reader expects it in
  // both cases.
  const bool block = c.hasBlock && !c.hasText;
  pFiler->wrBool(block);
  if (block)
  {
    const KaDbMLeader::BlockContent& b = c.block;
    pFiler->wrHardPointerId(b.block);
    pFiler->wrVector3d(b.normal);
    pFiler->wrPoint3d(b.location);
    pFiler->wrVector3d(b.scale);
    pFiler->wrDouble(b.rotation);
    kaEntityDwgOutStyleColor(b.color, pFiler);
    for (int i = 0; i < 16; ++i)
      pFiler->wrDouble(b.transform.entry[i / 4][i % 4]);
  }
  pFiler->wrPoint3d(c.planeOrigin);
  pFiler->wrVector3d(c.planeX);
  pFiler->wrVector3d(c.planeY);
  pFiler->wrBool(c.normalReversed);
  if (from2010(pFiler))
  {
    pFiler->wrInt16(c.topAttachment);
    pFiler->wrInt16(c.bottomAttachment);
  }
}

// ---- DXF ----

namespace
{
// The groups of the object in order, ending before its extended data or the next object.
class GroupReader
{
public:
  // Keeps the filer pointer without owning it. Readers made over the same filer share its
  // position, which lets dxfInContext build its own and leave the caller's reader to go on behind
  // the context; only the count of skipped groups belongs to each reader.
  explicit GroupReader(KaDbDxfFiler* pFiler) : m_pFiler(pFiler) {}
  // Gives the next group code, or -1 when the entity's groups are over. The end is tested before
  // an item is taken, and an item that turns out to be 0 or 1001 is pushed back, so the code that
  // reads the extended data or the next object still finds it. Calling it again at the end gives
  // -1 again, which is how nested loops all stop.
  int next()
  {
    if (m_pFiler->atEOF() || m_pFiler->atEndOfObject() || m_pFiler->atExtendedData())
      return -1;
    const int code = m_pFiler->nextItem();
    if (code == 1001 || code == 0)
    {
      m_pFiler->pushBackItem();
      return -1;
    }
    return code;
  }
  // Passes plain reads such as rdInt16 straight to the filer. Each fits only the group whose code
  // next has just returned.
  KaDbDxfFiler* operator->() const { return m_pFiler; }
  KaGePoint3d point()
  {
    KaGePoint3d p;
    m_pFiler->rdPoint3d(p);
    return p;
  }
  KaGeVector3d vector()
  {
    KaGeVector3d v;
    m_pFiler->rdVector3d(v);
    return v;
  }
  // Colours travel in DXF as one 32-bit number that holds the whole colour, the counterpart of the
  // color() values that the writers cast to KaInt32.
  KaCmColor color()
  {
    KaCmColor c;
    c.setColor(static_cast<KaUInt32>(m_pFiler->rdInt32()));
    return c;
  }
  KaString string()
  {
    KaString s;
    m_pFiler->rdString(s);
    return s;
  }
  // A group the form does not know: its value is not read.
  void skipped() { ++m_skipped; }
  // Covers nested sections too, since readLeader and readLine work on the reader they are given.
  int skippedCount() const { return m_skipped; }

private:
  KaDbDxfFiler* m_pFiler;
  int m_skipped = 0;
};

// Reads one leader line until its closing group 305. If the object ends first it simply returns
// with what it has; the callers' loops then also get -1, and dxfInContext reports the section as
// unclosed.
void readLine(GroupReader& r, LeaderLine& line)
{
  for (int code = r.next(); code >= 0; code = r.next())
  {
    switch (code)
    {
    case 305:
      r.string();
      return;
    case 10:
      line.points.push_back(r.point());
      break;
    case 90:
      // Within a line each group 90 starts a new break, and the 11 and 12 groups after it belong
      // to that segment. One level up, in readLeader, the same code 90 is the leader's index.
      line.breaks.push_back({r->rdInt32(), {}});
      break;
    case 11:
      // A span start that comes without a group 90 before it still needs a break to go into, so
      // one with the default segment is made. back() on an empty vector would be undefined.
      if (line.breaks.empty())
        line.breaks.push_back({});
      line.breaks.back().spans.push_back({r.point(), KaGePoint3d()});
      break;
    case 12:
      // A span end without a start has nowhere to go. Its point is still read, so that the filer
      // moves past the value.
      if (line.breaks.empty() || line.breaks.back().spans.empty())
        r.point();
      else
        line.breaks.back().spans.back().second = r.point();
      break;
    case 91:
      line.index = r->rdInt32();
      break;
    case 170:
      line.type = r->rdInt16();
      break;
    case 92:
      line.color = r.color();
      break;
    case 340:
      line.linetype = r->rdObjectId();
      break;
    case 171:
      line.weight = r->rdInt32();
      break;
    case 40:
      line.arrowSize = r->rdDouble();
      break;
    case 341:
      line.arrow = r->rdObjectId();
      break;
    case 93:
      line.overrides = r->rdInt32();
      break;
    default:
      r.skipped();
      break;
    }
  }
}

// Reads one leader until its closing group 303, with the same handling of an early end as
// readLine. Each group 304 hands the reader over to readLine until that line is closed.
void readLeader(GroupReader& r, Leader& leader)
{
  for (int code = r.next(); code >= 0; code = r.next())
  {
    switch (code)
    {
    case 303:
      r.string();
      return;
    case 290:
      leader.lastPointSet = r->rdBool();
      break;
    case 291:
      leader.doglegSet = r->rdBool();
      break;
    case 10:
      leader.connection = r.point();
      break;
    case 11:
      leader.direction = r.vector();
      break;
    case 12:
      leader.breaks.push_back({r.point(), KaGePoint3d()});
      break;
    case 13:
      // Same rule as for the spans of a line: an end point without its start is read and dropped.
      if (leader.breaks.empty())
        r.point();
      else
        leader.breaks.back().second = r.point();
      break;
    case 90:
      leader.index = r->rdInt32();
      break;
    case 40:
      leader.doglegLength = r->rdDouble();
      break;
    case 304:
    {
      // The opening text is read only to move past it; its wording is not checked, so the group
      // code alone opens a line.
      r.string();
      LeaderLine line;
      readLine(r, line);
      leader.lines.push_back(std::move(line));
      break;
    }
    case 271:
      leader.attachmentDirection = r->rdInt16();
      break;
    default:
      r.skipped();
      break;
    }
  }
}
} // namespace

// Reads the context after its opening group 300 has been taken, up to and including the closing
// 301. It gives eOk only when 301 was met; otherwise eInvalidInput, with c holding all that was
// read until then.
KaResult KaDbMLeaderImpl::dxfInContext(Context& c, KaDbDxfFiler* pFiler, int& skipped)
{
  GroupReader r(pFiler);
  // The destructor adds this reader's skipped groups to the caller's total, so the sum is right
  // whichever return ends the function.
  struct Count
  {
    GroupReader& r;
    int& skipped;
    ~Count() { skipped += r.skippedCount(); }
  } count{r, skipped};
  // DXF gives only the groups that are present, so the context starts from its defaults instead of
  // its former content. Text is turned off by hand so that only a group 290 can turn it on.
  c = Context();
  c.hasText = false;
  // Counts the group 47 values seen so far, because the matrix comes as 16 groups with the same
  // code.
  int matrix = 0;
  for (int code = r.next(); code >= 0; code = r.next())
  {
    KaDbMLeader::TextContent& t = c.text;
    KaDbMLeader::BlockContent& b = c.block;
    switch (code)
    {
    case 301:
      r.string();
      return eOk;
    case 40:
      c.scale = r->rdDouble();
      break;
    case 10:
      c.contentBase = r.point();
      break;
    case 41:
      c.textHeight = r->rdDouble();
      break;
    case 140:
      c.arrowSize = r->rdDouble();
      break;
    case 145:
      c.landingGap = r->rdDouble();
      break;
    case 174:
      c.leftAttachment = r->rdInt16();
      break;
    case 175:
      c.rightAttachment = r->rdInt16();
      break;
    case 176:
      c.textAlignment = r->rdInt16();
      break;
    case 177:
      c.attachmentType = r->rdInt16();
      break;
    case 290:
      c.hasText = r->rdBool();
      break;
    // At this level 304 is the text itself, while inside a leader the same code opens a leader
    // line. Only the nesting of the readers tells them apart.
    case 304:
      t.contents = r.string();
      break;
    case 11:
      t.normal = r.vector();
      break;
    case 340:
      t.style = r->rdObjectId();
      break;
    case 12:
      t.location = r.point();
      break;
    case 13:
      t.direction = r.vector();
      break;
    case 42:
      t.rotation = r->rdDouble();
      break;
    case 43:
      t.width = r->rdDouble();
      break;
    case 44:
      t.height = r->rdDouble();
      break;
    case 45:
      t.lineSpacingFactor = r->rdDouble();
      break;
    case 170:
      t.lineSpacingStyle = r->rdInt16();
      break;
    case 90:
      t.color = r.color();
      break;
    case 171:
      t.attachment = r->rdInt16();
      break;
    case 172:
      t.flowDirection = r->rdInt16();
      break;
    case 91:
      t.backgroundColor = r.color();
      break;
    case 141:
      t.backgroundScale = r->rdDouble();
      break;
    case 92:
      t.backgroundTransparency = r->rdInt32();
      break;
    case 291:
      t.backgroundOn = r->rdBool();
      break;
    case 292:
      t.backgroundFill = r->rdBool();
      break;
    case 173:
      t.columnType = r->rdInt16();
      break;
    case 293:
      t.autoHeight = r->rdBool();
      break;
    case 142:
      t.columnWidth = r->rdDouble();
      break;
    case 143:
      t.columnGutter = r->rdDouble();
      break;
    case 294:
      t.columnFlowReversed = r->rdBool();
      break;
    case 144:
      // Column sizes come as repeated 144 groups without a count, and their order in the file
      // becomes their order in the vector.
      t.columnSizes.push_back(r->rdDouble());
      break;
    case 295:
      t.wordBreak = r->rdBool();
      break;
    case 296:
      c.hasBlock = r->rdBool();
      break;
    case 341:
      b.block = r->rdObjectId();
      break;
    case 14:
      b.normal = r.vector();
      break;
    case 15:
      b.location = r.point();
      break;
    case 16:
      b.scale = r.vector();
      break;
    case 46:
      b.rotation = r->rdDouble();
      break;
    case 93:
      b.color = r.color();
      break;
    case 47:
      // Fills the matrix row by row, so the sixth value (matrix == 5) lands in entry[1][1]. A
      // seventeenth value or later is read and dropped, as it would fall outside the 4 by 4 array.
      if (matrix < 16)
      {
        b.transform.entry[matrix / 4][matrix % 4] = r->rdDouble();
        ++matrix;
      }
      else
        r->rdDouble();
      break;
    case 110:
      c.planeOrigin = r.point();
      break;
    case 111:
      c.planeX = r.vector();
      break;
    case 112:
      c.planeY = r.vector();
      break;
    case 297:
      c.normalReversed = r->rdBool();
      break;
    case 302:
    {
      r.string();
      Leader leader;
      // The leader must hold only the lines that the file gives, so any that a default Leader
      // brings are removed before readLeader appends.
      leader.lines.clear();
      readLeader(r, leader);
      c.leaders.push_back(std::move(leader));
      break;
    }
    case 272:
      c.bottomAttachment = r->rdInt16();
      break;
    case 273:
      c.topAttachment = r->rdInt16();
      break;
    default:
      r.skipped();
      break;
    }
  }
  // The object ended before the context data was closed.
  return eInvalidInput;
}

// Writes the groups that dxfInContext takes, but not the enclosing 300 and 301, which dxfOutData
// puts around the call. Leaders come after the content and each is closed by 303, each of its
// lines by 305; without those closings the groups that follow would be read as part of the inner
// section.
void KaDbMLeaderImpl::dxfOutContext(const Context& c, KaDbDxfFiler* pFiler)
{
  const bool v2010 = from2010(pFiler);
  pFiler->wrDouble(40, c.scale);
  pFiler->wrPoint3d(10, c.contentBase);
  pFiler->wrDouble(41, c.textHeight);
  pFiler->wrDouble(140, c.arrowSize);
  pFiler->wrDouble(145, c.landingGap);
  pFiler->wrInt16(174, c.leftAttachment);
  pFiler->wrInt16(175, c.rightAttachment);
  pFiler->wrInt16(176, c.textAlignment);
  pFiler->wrInt16(177, c.attachmentType);
  pFiler->wrBool(290, c.hasText);
  if (c.hasText)
  {
    const KaDbMLeader::TextContent& t = c.text;
    pFiler->wrString(304, t.contents);
    pFiler->wrVector3d(11, t.normal);
    pFiler->wrObjectId(340, t.style);
    pFiler->wrPoint3d(12, t.location);
    pFiler->wrVector3d(13, t.direction);
    pFiler->wrDouble(42, t.rotation);
    pFiler->wrDouble(43, t.width);
    pFiler->wrDouble(44, t.height);
    pFiler->wrDouble(45, t.lineSpacingFactor);
    pFiler->wrInt16(170, t.lineSpacingStyle);
    pFiler->wrInt32(90, static_cast<KaInt32>(t.color.color()));
    pFiler->wrInt16(171, t.attachment);
    pFiler->wrInt16(172, t.flowDirection);
    pFiler->wrInt32(91, static_cast<KaInt32>(t.backgroundColor.color()));
    pFiler->wrDouble(141, t.backgroundScale);
    pFiler->wrInt32(92, t.backgroundTransparency);
    pFiler->wrBool(291, t.backgroundOn);
    pFiler->wrBool(292, t.backgroundFill);
    pFiler->wrInt16(173, t.columnType);
    pFiler->wrBool(293, t.autoHeight);
    pFiler->wrDouble(142, t.columnWidth);
    pFiler->wrDouble(143, t.columnGutter);
    pFiler->wrBool(294, t.columnFlowReversed);
    for (double d : t.columnSizes)
      pFiler->wrDouble(144, d);
    pFiler->wrBool(295, t.wordBreak);
  }
  // As in DWG, a context with text writes false here and no block groups, even if hasBlock is set.
  const bool block = c.hasBlock && !c.hasText;
  pFiler->wrBool(296, block);
  if (block)
  {
    const KaDbMLeader::BlockContent& b = c.block;
    pFiler->wrObjectId(341, b.block);
    pFiler->wrVector3d(14, b.normal);
    pFiler->wrPoint3d(15, b.location);
    pFiler->wrVector3d(16, b.scale);
    pFiler->wrDouble(46, b.rotation);
    pFiler->wrInt32(93, static_cast<KaInt32>(b.color.color()));
    for (int i = 0; i < 16; ++i)
      pFiler->wrDouble(47, b.transform.entry[i / 4][i % 4]);
  }
  pFiler->wrPoint3d(110, c.planeOrigin);
  pFiler->wrVector3d(111, c.planeX);
  pFiler->wrVector3d(112, c.planeY);
  pFiler->wrBool(297, c.normalReversed);
  for (const Leader& leader : c.leaders)
  {
    pFiler->wrString(302, KaString(L"LEADER{"));
    pFiler->wrBool(290, leader.lastPointSet);
    pFiler->wrBool(291, leader.doglegSet);
    pFiler->wrPoint3d(10, leader.connection);
    pFiler->wrVector3d(11, leader.direction);
    for (const Span& s : leader.breaks)
    {
      pFiler->wrPoint3d(12, s.first);
      pFiler->wrPoint3d(13, s.second);
    }
    pFiler->wrInt32(90, leader.index);
    pFiler->wrDouble(40, leader.doglegLength);
    for (const LeaderLine& line : leader.lines)
    {
      pFiler->wrString(304, KaString(L"LEADER_LINE{"));
      for (const KaGePoint3d& p : line.points)
        pFiler->wrPoint3d(10, p);
      // All segments' breaks are written, unlike in a DWG file: each group 90 opens the next
      // segment for readLine.
      for (const KaDbMLeader::LineBreak& b : line.breaks)
      {
        pFiler->wrInt32(90, b.segment);
        for (const Span& s : b.spans)
        {
          pFiler->wrPoint3d(11, s.first);
          pFiler->wrPoint3d(12, s.second);
        }
      }
      pFiler->wrInt32(91, line.index);
      // A line's own look only where it has one.
      if (v2010 && lineLookSet(line))
      {
        pFiler->wrInt16(170, line.type);
        pFiler->wrInt32(92, static_cast<KaInt32>(line.color.color()));
        pFiler->wrObjectId(340, line.linetype);
        pFiler->wrInt32(171, line.weight);
        pFiler->wrDouble(40, line.arrowSize);
        pFiler->wrObjectId(341, line.arrow);
        pFiler->wrInt32(93, line.overrides);
      }
      pFiler->wrString(305, KaString(L"}"));
    }
    if (v2010)
      pFiler->wrInt16(271, leader.attachmentDirection);
    pFiler->wrString(303, KaString(L"}"));
  }
  if (v2010)
  {
    // 272 is the bottom attachment and 273 the top one, here and in the entity's own groups.
    // Swapping them would still read without an error but turn the attachments around.
    pFiler->wrInt16(272, c.bottomAttachment);
    pFiler->wrInt16(273, c.topAttachment);
  }
}

// ---- The entity's own groups ----

namespace
{
// Turns a version into its file format name for warnings. The chain of <= tests needs the versions
// in rising order and takes the first that fits: kDHL_2010 fails the tests up to 2007 and gives
// AC1024, and whatever lies above 2013 gives AC1032.
const wchar_t* versionName(int version)
{
  return version <= KaDb::kDHL_R13   ? L"AC1012"
         : version <= KaDb::kDHL_R14 ? L"AC1014"
         : version <= KaDb::kDHL_2000 ? L"AC1015"
         : version <= KaDb::kDHL_2004 ? L"AC1018"
         : version <= KaDb::kDHL_2007 ? L"AC1021"
         : version <= KaDb::kDHL_2010 ? L"AC1024"
         : version <= KaDb::kDHL_2013 ? L"AC1027"
                                      : L"AC1032";
}

void warnLost(const KaDbMLeader* pObject, const KaDbFiler* pFiler, const wchar_t* what)
{
  // The filer's own class tells which form is being written, so one function serves both writers.
  // What is not a DXF filer is named as DWG.
  const wchar_t* form = dynamic_cast<const KaDbDxfFiler*>(pFiler) ? L"DXF" : L"DWG";
  kaEntityWarn(pObject, kName,
               KaString(what) + L" left out, " + form + L" " + versionName(pFiler->dwgVersion()) +
                   L" cannot hold it");
}

// What a file of the filer's version cannot hold of the multileader, named (nothing when it holds it all).
void warnGated(const KaDbMLeader* pObject, const KaDbFiler* pFiler)
{
  // Looks for values that differ from those a reader would assume when the field is missing:
  // direction 0 and vertical attachments 9, which are also what the audit resets them to. Each
  // kind of loss gives one warning, however many leaders or lines share it. Nothing in the object
  // is changed.
  const Impl* p = Impl::getImpl(pObject);
  if (!from2010(pFiler))
  {
    const Context& c = p->m_context;
    bool attachments = p->m_attachmentDirection != 0 || p->m_topAttachment != 9 || p->m_bottomAttachment != 9 ||
                       c.topAttachment != 9 || c.bottomAttachment != 9;
    bool looks = false;
    for (const Leader& leader : c.leaders)
    {
      attachments = attachments || leader.attachmentDirection != 0;
      for (const LeaderLine& line : leader.lines)
        looks = looks || lineLookSet(line);
    }
    if (attachments)
      warnLost(pObject, pFiler, L"vertical text attachment");
    if (looks)
      warnLost(pObject, pFiler, L"the leader lines' own looks");
  }
  // Tested apart from the 2010 group, so a 2010 file warns about this field only, and a 2007 file
  // may warn about all three.
  if (!from2013(pFiler) && p->m_extendToText)
    warnLost(pObject, pFiler, L"leader extended to text");
}

// Reads the whole entity in the order of dwgOutData: the version, the context, then the entity's
// own members. Members gated by version keep the value they had when the stream is too old to hold
// them.
KaResult dwgInData(KaDbMLeader* pObject, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pObject);
  // A filer that is not a file filer carries a copy, which must lose nothing. It therefore also
  // holds data that the file form leaves out, and the same test is made in dwgOutData and in the
  // context functions.
  const bool copy = pFiler->filerType() != KaDb::kFileFiler;
  if (from2010(pFiler))
    p->m_version = pFiler->rdInt16();
  if (const KaResult r = Impl::dwgInContext(p->m_context, pFiler); r != eOk)
    return r;
  p->m_style = pFiler->rdHardPointerId();
  p->m_overrides = pFiler->rdInt32();
  p->m_leaderType = pFiler->rdInt16();
  p->m_leaderColor = rdColor(pFiler);
  p->m_leaderLinetype = pFiler->rdHardPointerId();
  p->m_leaderWeight = pFiler->rdInt32();
  p->m_landing = pFiler->rdBool();
  p->m_dogleg = pFiler->rdBool();
  p->m_doglegLength = pFiler->rdDouble();
  p->m_arrow = pFiler->rdHardPointerId();
  p->m_arrowSize = pFiler->rdDouble();
  p->m_contentType = pFiler->rdInt16();
  p->m_textStyle = pFiler->rdHardPointerId();
  p->m_leftAttachment = pFiler->rdInt16();
  p->m_rightAttachment = pFiler->rdInt16();
  p->m_textAngle = pFiler->rdInt16();
  p->m_textAlignment = pFiler->rdInt16();
  p->m_textColor = rdColor(pFiler);
  p->m_frameText = pFiler->rdBool();
  p->m_block = pFiler->rdHardPointerId();
  p->m_blockColor = rdColor(pFiler);
  p->m_blockScale = pFiler->rdVector3d();
  p->m_blockRotation = pFiler->rdDouble();
  p->m_blockConnection = pFiler->rdInt16();
  p->m_annotative = pFiler->rdBool();
  p->m_arrowHeads.clear();
  // Files newer than 2007 have no list of arrowheads, so it stays empty for them. The clear before
  // this line matters, as rdList does not run in that case.
  if (copy || pFiler->dwgVersion() <= KaDb::kDHL_2007)
    if (!rdList(pFiler, p->m_arrowHeads, [&](KaDbMLeader::ArrowHead& a) {
          a.isDefault = pFiler->rdBool();
          a.arrow = pFiler->rdHardPointerId();
          return true;
        }))
      return eDwgObjectImproperlyRead;
  // rdList replaces the attributes already held. The four fields of each one come in the order
  // definition, text, index, width, which is not the order in DXF.
  if (!rdList(pFiler, p->m_blockAttributes, [&](KaDbMLeader::BlockAttribute& a) {
        a.definition = pFiler->rdHardPointerId();
        a.text = pFiler->rdString();
        a.index = pFiler->rdInt16();
        a.width = pFiler->rdDouble();
        return true;
      }))
    return eDwgObjectImproperlyRead;
  p->m_textDirectionNegative = pFiler->rdBool();
  p->m_ipeAlign = pFiler->rdInt16();
  p->m_justification = pFiler->rdInt16();
  p->m_scale = pFiler->rdDouble();
  if (from2010(pFiler))
  {
    p->m_attachmentDirection = pFiler->rdInt16();
    p->m_topAttachment = pFiler->rdInt16();
    p->m_bottomAttachment = pFiler->rdInt16();
  }
  if (from2013(pFiler))
    p->m_extendToText = pFiler->rdBool();
  return eOk;
}

void dwgOutData(const KaDbMLeader* pObject, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pObject);
  const bool copy = pFiler->filerType() != KaDb::kFileFiler;
  // Losses are reported only when a real file is written; a copy keeps everything, and warning
  // there would repeat on each copy.
  if (!copy)
  {
    if (const int n = breaksBeyondFirst(p->m_context))
      kaEntityWarn(pObject, kName,
                   KaString().format(L"%d breaks of leader lines beyond each line's first segment left out, DWG "
                                     L"keeps one segment's breaks per line",
                                     n));
    // The exact opposite of the version test that writes the list further down, so the warning
    // appears only when the heads are in fact dropped.
    if (pFiler->dwgVersion() > KaDb::kDHL_2007 && !p->m_arrowHeads.empty())
      warnLost(pObject, pFiler, L"the list of arrowheads");
    warnGated(pObject, pFiler);
  }
  if (from2010(pFiler))
    pFiler->wrInt16(p->m_version);
  Impl::dwgOutContext(p->m_context, pFiler);
  pFiler->wrHardPointerId(p->m_style);
  pFiler->wrInt32(p->m_overrides);
  pFiler->wrInt16(p->m_leaderType);
  kaEntityDwgOutStyleColor(p->m_leaderColor, pFiler);
  pFiler->wrHardPointerId(p->m_leaderLinetype);
  pFiler->wrInt32(p->m_leaderWeight);
  pFiler->wrBool(p->m_landing);
  pFiler->wrBool(p->m_dogleg);
  pFiler->wrDouble(p->m_doglegLength);
  pFiler->wrHardPointerId(p->m_arrow);
  pFiler->wrDouble(p->m_arrowSize);
  pFiler->wrInt16(p->m_contentType);
  pFiler->wrHardPointerId(p->m_textStyle);
  pFiler->wrInt16(p->m_leftAttachment);
  pFiler->wrInt16(p->m_rightAttachment);
  pFiler->wrInt16(p->m_textAngle);
  pFiler->wrInt16(p->m_textAlignment);
  kaEntityDwgOutStyleColor(p->m_textColor, pFiler);
  pFiler->wrBool(p->m_frameText);
  pFiler->wrHardPointerId(p->m_block);
  kaEntityDwgOutStyleColor(p->m_blockColor, pFiler);
  pFiler->wrVector3d(p->m_blockScale);
  pFiler->wrDouble(p->m_blockRotation);
  pFiler->wrInt16(p->m_blockConnection);
  pFiler->wrBool(p->m_annotative);
  // Must stay the same condition as in dwgInData. If only one side changed, the reader would take
  // the attribute count for the arrowhead count or the reverse.
  if (copy || pFiler->dwgVersion() <= KaDb::kDHL_2007)
  {
    wrCount(pFiler, p->m_arrowHeads.size());
    for (const KaDbMLeader::ArrowHead& a : p->m_arrowHeads)
    {
      pFiler->wrBool(a.isDefault);
      pFiler->wrHardPointerId(a.arrow);
    }
  }
  wrCount(pFiler, p->m_blockAttributes.size());
  for (const KaDbMLeader::BlockAttribute& a : p->m_blockAttributes)
  {
    pFiler->wrHardPointerId(a.definition);
    pFiler->wrString(a.text);
    pFiler->wrInt16(a.index);
    pFiler->wrDouble(a.width);
  }
  pFiler->wrBool(p->m_textDirectionNegative);
  pFiler->wrInt16(p->m_ipeAlign);
  pFiler->wrInt16(p->m_justification);
  pFiler->wrDouble(p->m_scale);
  if (from2010(pFiler))
  {
    pFiler->wrInt16(p->m_attachmentDirection);
    pFiler->wrInt16(p->m_topAttachment);
    pFiler->wrInt16(p->m_bottomAttachment);
  }
  if (from2013(pFiler))
    pFiler->wrBool(p->m_extendToText);
}

// Reads the entity's own groups by code, in whatever order they come, and passes the section
// opened by 300 to dxfInContext. It returns eOk even for a damaged object: what could be read
// stays and warnings tell the rest.
KaResult dxfInData(KaDbMLeader* pObject, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pObject);
  GroupReader r(pFiler);
  int skipped = 0;
  // These lists grow by one with each 94 or 330 group, so without clearing them a second read
  // would append to the first.
  p->m_arrowHeads.clear();
  p->m_blockAttributes.clear();
  for (int code = r.next(); code >= 0; code = r.next())
  {
    switch (code)
    {
    case 270:
      p->m_version = r->rdInt16();
      break;
    case 300:
      r.string();
      // The nested reader moves the same filer, so this loop goes on with the group after the
      // closing 301. If the context ended early, next gives -1 here as well and the loop stops
      // after the warning.
      if (Impl::dxfInContext(p->m_context, pFiler, skipped) != eOk)
        kaEntityWarn(pObject, kName, KaString(L"context data ends without its closing group, read as far as it goes"));
      break;
    case 340:
      p->m_style = r->rdObjectId();
      break;
    case 90:
      p->m_overrides = r->rdInt32();
      break;
    case 170:
      p->m_leaderType = r->rdInt16();
      break;
    case 91:
      p->m_leaderColor = r.color();
      break;
    case 341:
      p->m_leaderLinetype = r->rdObjectId();
      break;
    case 171:
      p->m_leaderWeight = r->rdInt32();
      break;
    case 290:
      p->m_landing = r->rdBool();
      break;
    case 291:
      p->m_dogleg = r->rdBool();
      break;
    case 41:
      p->m_doglegLength = r->rdDouble();
      break;
    case 342:
      p->m_arrow = r->rdObjectId();
      break;
    case 42:
      p->m_arrowSize = r->rdDouble();
      break;
    case 172:
      p->m_contentType = r->rdInt16();
      break;
    case 343:
      p->m_textStyle = r->rdObjectId();
      break;
    case 173:
      p->m_leftAttachment = r->rdInt16();
      break;
    case 95:
      // This attachment uses code 95, whose values are 32-bit in DXF, unlike 173 for the left
      // side. It is therefore read wide and narrowed to the 16-bit member.
      p->m_rightAttachment = static_cast<KaInt16>(r->rdInt32());
      break;
    case 174:
      p->m_textAngle = r->rdInt16();
      break;
    case 175:
      p->m_textAlignment = r->rdInt16();
      break;
    case 92:
      p->m_textColor = r.color();
      break;
    case 292:
      p->m_frameText = r->rdBool();
      break;
    case 344:
      p->m_block = r->rdObjectId();
      break;
    case 93:
      p->m_blockColor = r.color();
      break;
    case 10:
      p->m_blockScale = r.vector();
      break;
    case 43:
      p->m_blockRotation = r->rdDouble();
      break;
    case 176:
      p->m_blockConnection = r->rdInt16();
      break;
    case 293:
      p->m_annotative = r->rdBool();
      break;
    case 94:
      // A 94 opens a new arrowhead with a null id, which the following 345 fills in. A 345 without
      // a 94 before it makes its own entry.
      p->m_arrowHeads.push_back({r->rdInt32() != 0, KaDbObjectId()});
      break;
    case 345:
      if (p->m_arrowHeads.empty())
        p->m_arrowHeads.push_back({});
      p->m_arrowHeads.back().arrow = r->rdObjectId();
      break;
    case 330:
      // A 330 opens a new block attribute; 177, 44 and 302 then fill the latest one. Each of those
      // three first makes an entry when the list is empty, since back() needs one.
      p->m_blockAttributes.push_back({r->rdObjectId(), KaString(), 0, 0.0});
      break;
    case 177:
      if (p->m_blockAttributes.empty())
        p->m_blockAttributes.push_back({});
      p->m_blockAttributes.back().index = r->rdInt16();
      break;
    case 44:
      if (p->m_blockAttributes.empty())
        p->m_blockAttributes.push_back({});
      p->m_blockAttributes.back().width = r->rdDouble();
      break;
    case 302:
      if (p->m_blockAttributes.empty())
        p->m_blockAttributes.push_back({});
      p->m_blockAttributes.back().text = r.string();
      break;
    case 294:
      p->m_textDirectionNegative = r->rdBool();
      break;
    case 178:
      p->m_ipeAlign = r->rdInt16();
      break;
    case 179:
      p->m_justification = r->rdInt16();
      break;
    case 45:
      p->m_scale = r->rdDouble();
      break;
    case 271:
      p->m_attachmentDirection = r->rdInt16();
      break;
    case 272:
      p->m_bottomAttachment = r->rdInt16();
      break;
    case 273:
      p->m_topAttachment = r->rdInt16();
      break;
    case 295:
      p->m_extendToText = r->rdBool();
      break;
    default:
      r.skipped();
      break;
    }
  }
  // Adds up both readers, so two unknown groups inside a leader and one at entity level give a
  // single warning about 3 groups.
  if (const int n = r.skippedCount() + skipped)
    kaEntityWarn(pObject, kName, KaString().format(L"%d groups not known to this entity left out", n));
  return eOk;
}

// Writes the groups for dxfInData. The order matters where a group opens an entry that later
// groups fill, as 94 does before 345 and 330 before 177, 44 and 302.
void dxfOutData(const KaDbMLeader* pObject, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pObject);
  warnGated(pObject, pFiler);
  if (from2010(pFiler))
    pFiler->wrInt16(270, p->m_version);
  // The texts of the opening and closing groups are for other readers of the file; dxfInData goes
  // by the codes 300 and 301 alone.
  pFiler->wrString(300, KaString(L"CONTEXT_DATA{"));
  Impl::dxfOutContext(p->m_context, pFiler);
  pFiler->wrString(301, KaString(L"}"));
  pFiler->wrObjectId(340, p->m_style);
  pFiler->wrInt32(90, p->m_overrides);
  pFiler->wrInt16(170, p->m_leaderType);
  pFiler->wrInt32(91, static_cast<KaInt32>(p->m_leaderColor.color()));
  pFiler->wrObjectId(341, p->m_leaderLinetype);
  pFiler->wrInt32(171, p->m_leaderWeight);
  pFiler->wrBool(290, p->m_landing);
  pFiler->wrBool(291, p->m_dogleg);
  pFiler->wrDouble(41, p->m_doglegLength);
  // A null arrow id is left out instead of being written as a zero handle; the block id below
  // follows the same rule. The style, linetype and text style ids are written even when null.
  if (!p->m_arrow.isNull())
    pFiler->wrObjectId(342, p->m_arrow);
  pFiler->wrDouble(42, p->m_arrowSize);
  pFiler->wrInt16(172, p->m_contentType);
  pFiler->wrObjectId(343, p->m_textStyle);
  pFiler->wrInt16(173, p->m_leftAttachment);
  pFiler->wrInt32(95, p->m_rightAttachment);
  pFiler->wrInt16(174, p->m_textAngle);
  pFiler->wrInt16(175, p->m_textAlignment);
  pFiler->wrInt32(92, static_cast<KaInt32>(p->m_textColor.color()));
  pFiler->wrBool(292, p->m_frameText);
  if (!p->m_block.isNull())
    pFiler->wrObjectId(344, p->m_block);
  pFiler->wrInt32(93, static_cast<KaInt32>(p->m_blockColor.color()));
  pFiler->wrVector3d(10, p->m_blockScale);
  pFiler->wrDouble(43, p->m_blockRotation);
  pFiler->wrInt16(176, p->m_blockConnection);
  pFiler->wrBool(293, p->m_annotative);
  for (const KaDbMLeader::ArrowHead& a : p->m_arrowHeads)
  {
    pFiler->wrInt32(94, a.isDefault ? 1 : 0);
    pFiler->wrObjectId(345, a.arrow);
  }
  for (const KaDbMLeader::BlockAttribute& a : p->m_blockAttributes)
  {
    pFiler->wrObjectId(330, a.definition);
    pFiler->wrInt16(177, a.index);
    pFiler->wrDouble(44, a.width);
    pFiler->wrString(302, a.text);
  }
  pFiler->wrBool(294, p->m_textDirectionNegative);
  pFiler->wrInt16(178, p->m_ipeAlign);
  pFiler->wrInt16(179, p->m_justification);
  pFiler->wrDouble(45, p->m_scale);
  if (from2010(pFiler))
  {
    pFiler->wrInt16(271, p->m_attachmentDirection);
    pFiler->wrInt16(272, p->m_bottomAttachment);
    pFiler->wrInt16(273, p->m_topAttachment);
  }
  if (from2013(pFiler))
    pFiler->wrBool(295, p->m_extendToText);
}
} // namespace

// The context data and the entity's groups read in their order after the marker: codes repeat between
// the parts, so they are not plain fields.
template <>
struct KaDbClassDescription<KaDbMLeader>
{
  using Base = KaDbEntity;
  using Impl = KaDbMLeaderImpl;
  using ImplBase = KaDbEntityImpl;
  static constexpr bool kDxfReadApart = true;
  // After the subclass marker a single custom step covers all the data. Its functions stand in the
  // order DWG in, DWG out, DXF in, DXF out.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbMLeader"), kaCustom<KaDbMLeader>("data", dwgInData, dwgOutData, dxfInData, dxfOutData));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbMLeader, KaDbEntity, L"AcDbMLeader", L"MULTILEADER", KaDb::kDHL_2007, 0, 1025,
                                   L"ACDB_MLEADER_CLASS", 0)

KaDbMLeaderImpl* KaDbMLeaderImpl::getImpl(const KaDbMLeader* pObject)
{
  // The unchecked cast relies on the constructor, which gives a KaDbMLeader a KaDbMLeaderImpl as
  // its record. The pointer is writable even for a const object, so the callers have to call
  // assertReadEnabled or assertWriteEnabled first.
  return static_cast<KaDbMLeaderImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbMLeaderImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbMLeader>(this, pFiler, groupCode, pData);
}

KaResult KaDbMLeader::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbMLeader::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbMLeader::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbMLeader::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

// ---- Checks and audit ----

namespace
{
bool finite(const KaGePoint3d& p)
{
  return kaEntityFinite(p);
}

bool finite(const KaGeVector3d& v)
{
  return kaEntityFinite(v);
}

// Accepts zero and positive finite values. The isfinite test refuses infinity, which would pass v
// >= 0.0.
bool length(double v)
{
  return std::isfinite(v) && v >= 0.0;
}
} // namespace

// Describes the first thing that makes a context undrawable, or returns an empty string when it
// finds none. setContextData refuses a context on this answer and audit repairs on it, so a check
// added here also needs a repair there.
KaString KaDbMLeaderImpl::contextFault(const Context& c)
{
  // Both tests are needed: NaN is not <= 0.0 and would slip past the second one alone.
  if (!std::isfinite(c.scale) || c.scale <= 0.0)
    return KaString().format(L"context scale %g not positive", c.scale);
  if (!length(c.textHeight) || !length(c.arrowSize) || !length(c.landingGap))
    return KaString(L"a context length (text height, arrow size or landing gap) negative or not finite");
  if (!finite(c.contentBase) || !finite(c.planeOrigin) || !finite(c.planeX) || !finite(c.planeY))
    return KaString(L"content base point or plane not finite");
  // The axes need not be perpendicular, only span a plane. Axes (1,0,0) and (2,0,0) have a zero
  // cross product and are refused, since no normal could be made from them.
  if (c.planeX.crossProduct(c.planeY).isZeroLength())
    return KaString(L"plane axes zero or parallel");
  for (const Leader& leader : c.leaders)
  {
    if (!finite(leader.connection) || !finite(leader.direction) || !length(leader.doglegLength))
      return KaString().format(L"leader %d: connection, direction or dogleg length not finite", leader.index);
    for (const LeaderLine& line : leader.lines)
    {
      // A leader without lines is accepted, but a line without points is not.
      if (line.points.empty())
        return KaString().format(L"leader line %d without points", line.index);
      for (const KaGePoint3d& point : line.points)
        if (!finite(point))
          return KaString().format(L"leader line %d: a point not finite", line.index);
    }
  }
  if (c.hasText && (!finite(c.text.location) || !finite(c.text.direction) || !finite(c.text.normal)))
    return KaString(L"text location or direction not finite");
  if (c.hasBlock && (!finite(c.block.location) || !finite(c.block.normal) || !finite(c.block.scale)))
    return KaString(L"block location, normal or scale not finite");
  return KaString();
}

namespace
{
bool isStyle(const KaDbObjectId& id)
{
  // A null or erased id is answered without opening anything. An object of another class casts to
  // null, and a failure to open is caught, so the caller gets a plain no in each case.
  if (id.isNull() || id.isErased())
    return false;
  try
  {
    return !KaDbMLeaderStyle::cast(id.openObject(KaDb::kForRead).get()).isNull();
  }
  catch (const KaError&)
  {
    return false;
  }
}

// The style a multileader without one takes: the current one, else "Standard" (null when there is neither).
KaDbObjectId styleToGive(KaDbDatabase* pDb)
{
  // The current style is tested like any other, because it may itself be erased or of another
  // class. Only then is the dictionary searched, and its \"Standard\" entry must pass the same
  // test.
  if (isStyle(pDb->getCMLEADERSTYLE()))
    return pDb->getCMLEADERSTYLE();
  try
  {
    KaDbDictionaryPtr pDict = KaDbDictionary::cast(pDb->getMLeaderStyleDictionaryId(false).openObject(KaDb::kForRead).get());
    const KaDbObjectId standard = pDict.isNull() ? KaDbObjectId() : pDict->getAt(KaString(L"Standard"));
    return isStyle(standard) ? standard : KaDbObjectId();
  }
  catch (const KaError&)
  {
    return KaDbObjectId();
  }
}
} // namespace

// Runs the base checks first, then the style, the choices, the numbers and last the context. Each
// finding is reported in any case, but members change only when pAudit->fixErrors() is true.
void KaDbMLeaderImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbEntityImpl::audit(pAudit);
  const KaDbObjectId id = m_id;
  // Without a database there is no drawing to look up a style in, so the check is left out. A
  // wrong style stays as it is when the drawing has none to give, and the finding says so.
  if (database() && !isStyle(m_style))
  {
    const KaDbObjectId given = styleToGive(database());
    kaEntityAuditFinding(pAudit, id, kName,
                         m_style.isNull() ? KaString(L"multileader style null")
                                          : L"multileader style " + m_style.getHandle().ascii(),
                         KaString(L"not a multileader style of the drawing"),
                         given.isNull() ? KaString(L"left, the drawing has no style to give")
                                        : L"set to the style " + given.getHandle().ascii());
    if (pAudit->fixErrors() && !given.isNull())
      m_style = given;
  }
  // Checks one 16-bit choice against an inclusive range and changes it in place through the
  // reference. A leader type of 5 is outside [0, 2], is reported and becomes 1; the ends 0 and 2
  // pass.
  const auto choice = [&](const wchar_t* what, KaInt16& value, int low, int high, KaInt16 replacement) {
    if (value >= low && value <= high)
      return;
    kaEntityAuditFinding(pAudit, id, kName, KaString().format(L"%ls %d", what, int(value)),
                         KaString().format(L"not in [%d, %d]", low, high),
                         KaString().format(L"set to %d", int(replacement)));
    if (pAudit->fixErrors())
      value = replacement;
  };
  choice(L"content type", m_contentType, 0, 3, 2);
  choice(L"leader type", m_leaderType, 0, 2, 1);
  choice(L"left attachment", m_leftAttachment, 0, 10, 1);
  choice(L"right attachment", m_rightAttachment, 0, 10, 1);
  choice(L"text angle", m_textAngle, 0, 2, 1);
  choice(L"text alignment", m_textAlignment, 0, 2, 0);
  choice(L"block connection", m_blockConnection, 0, 1, 0);
  choice(L"attachment direction", m_attachmentDirection, 0, 1, 0);
  choice(L"top attachment", m_topAttachment, 9, 10, 9);
  choice(L"bottom attachment", m_bottomAttachment, 9, 10, 9);
  choice(L"context left attachment", m_context.leftAttachment, 0, 10, 1);
  choice(L"context right attachment", m_context.rightAttachment, 0, 10, 1);
  // The same limits as in setLeaderLineWeight, so a value set through the member is not reported
  // here.
  if (m_leaderWeight < -3 || m_leaderWeight > 211)
  {
    kaEntityAuditFinding(pAudit, id, kName, KaString().format(L"leader lineweight %d", int(m_leaderWeight)),
                         KaString(L"not in [-3, 211]"), KaString(L"set to -2 (by block)"));
    if (pAudit->fixErrors())
      m_leaderWeight = -2;
  }
  constexpr double kBig = 1e300;
  kaEntityAuditReal(pAudit, id, kName, L"dogleg length", m_doglegLength, 0.0, kBig, 0.36);
  kaEntityAuditReal(pAudit, id, kName, L"arrow size", m_arrowSize, 0.0, kBig, 0.18);
  kaEntityAuditReal(pAudit, id, kName, L"block rotation", m_blockRotation, -kBig, kBig, 0.0);
  // Written as !(m_scale > 0.0) so that NaN is caught as well, since a comparison with NaN is
  // false.
  if (!(m_scale > 0.0) || !std::isfinite(m_scale))
  {
    kaEntityAuditFinding(pAudit, id, kName, KaString().format(L"scale %g", m_scale), KaString(L"not positive"),
                         KaString(L"set to 1"));
    if (pAudit->fixErrors())
      m_scale = 1.0;
  }
  // Negative factors pass, as they mirror the block; a factor of zero would flatten it.
  // setBlockScale applies the same test.
  if (!finite(m_blockScale) || m_blockScale.x == 0.0 || m_blockScale.y == 0.0 || m_blockScale.z == 0.0)
  {
    kaEntityAuditFinding(pAudit, id, kName, L"block scale " + kaEntityText(m_blockScale),
                         KaString(L"a factor zero or not finite"), KaString(L"set to 1"));
    if (pAudit->fixErrors())
      m_blockScale = KaGeVector3d(1.0, 1.0, 1.0);
  }
  // Context data that cannot be drawn: its lines that cannot are taken out, a whole context that cannot
  // is made anew around its content base point (its leaders kept where sound).
  const KaString fault = contextFault(m_context);
  if (!fault.isEmpty())
  {
    kaEntityAuditFinding(pAudit, id, kName, L"context data: " + fault, KaString(L"cannot be drawn"),
                         KaString(L"unsound parts reset or taken out"));
    if (pAudit->fixErrors())
    {
      Context& c = m_context;
      if (!std::isfinite(c.scale) || c.scale <= 0.0)
        c.scale = 1.0;
      for (double* pLength : {&c.textHeight, &c.arrowSize, &c.landingGap})
        if (!length(*pLength))
          *pLength = 0.0;
      // The base point is mended before the plane, the text and the block, because each of them
      // may take it as its new place.
      if (!finite(c.contentBase))
        c.contentBase = KaGePoint3d();
      if (!finite(c.planeOrigin) || !finite(c.planeX) || !finite(c.planeY) ||
          c.planeX.crossProduct(c.planeY).isZeroLength())
      {
        c.planeOrigin = c.contentBase;
        c.planeX = KaGeVector3d(1.0, 0.0, 0.0);
        c.planeY = KaGeVector3d(0.0, 1.0, 0.0);
      }
      std::vector<Leader> kept;
      for (Leader& leader : c.leaders)
      {
        // A leader whose own data is unsound goes with all its lines. One that is sound stays even
        // if every one of its lines is taken out below.
        if (!finite(leader.connection) || !finite(leader.direction) || !length(leader.doglegLength))
          continue;
        std::vector<LeaderLine> lines;
        for (LeaderLine& line : leader.lines)
        {
          // A line is dropped as a whole if one of its points is not finite, as leaving out a
          // single point would change the shape of the line.
          bool sound = !line.points.empty();
          for (const KaGePoint3d& point : line.points)
            sound = sound && finite(point);
          if (sound)
            lines.push_back(std::move(line));
        }
        leader.lines = std::move(lines);
        kept.push_back(std::move(leader));
      }
      c.leaders = std::move(kept);
      if (c.hasText && (!finite(c.text.location) || !finite(c.text.direction) || !finite(c.text.normal)))
      {
        c.text.location = c.contentBase;
        c.text.direction = KaGeVector3d(1.0, 0.0, 0.0);
        c.text.normal = KaGeVector3d(0.0, 0.0, 1.0);
      }
      if (c.hasBlock && (!finite(c.block.location) || !finite(c.block.normal) || !finite(c.block.scale)))
      {
        c.block.location = c.contentBase;
        c.block.normal = KaGeVector3d(0.0, 0.0, 1.0);
        c.block.scale = KaGeVector3d(1.0, 1.0, 1.0);
        // The old matrix no longer fits the reset location, normal and scale. Extents work the
        // placement out from those values when the matrix is the identity.
        c.block.transform = KaGeMatrix3d();
      }
    }
  }
}

// ---- The entity ----

KaDbMLeader::KaDbMLeader() : KaDbEntity(new KaDbMLeaderImpl)
{
  Impl* p = Impl::getImpl(this);
  // The three colours of the entity start as by block, so they follow the block that the
  // multileader is inserted with.
  p->m_leaderColor = byBlock();
  p->m_textColor = byBlock();
  p->m_blockColor = byBlock();
}

const KaDbMLeader::Context& KaDbMLeader::contextData() const
{
  assertReadEnabled();
  // Returns a reference into the record, not a copy: it shows later changes and must not outlive
  // the object. To change the data, copy it, edit the copy and pass it to setContextData.
  return Impl::getImpl(this)->m_context;
}

KaResult KaDbMLeader::setContextData(const Context& context)
{
  // Checked before the object is marked for writing, so a refused context leaves the object
  // untouched. A sound one replaces the old context as a whole.
  if (!Impl::contextFault(context).isEmpty())
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_context = context;
  return eOk;
}

KaDbObjectId KaDbMLeader::mleaderStyle() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_style;
}

void KaDbMLeader::setMLeaderStyle(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_style = id;
}

KaInt32 KaDbMLeader::overrideFlags() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_overrides;
}

bool KaDbMLeader::isOverride(PropertyOverrideType property) const
{
  assertReadEnabled();
  // Shifts the wanted bit down to bit 0: flags of 8 with property 3 give 8 >> 3 = 1, so true. The
  // unsigned cast keeps a set top bit from being shifted in as a sign.
  return (static_cast<KaUInt32>(Impl::getImpl(this)->m_overrides) >> property) & 1u;
}

void KaDbMLeader::setOverride(PropertyOverrideType property, bool isOverride)
{
  assertWriteEnabled();
  KaUInt32 flags = static_cast<KaUInt32>(Impl::getImpl(this)->m_overrides);
  // Changes one bit and leaves the others. From flags 5, setting property 1 gives 5 | 2 = 7, and
  // clearing property 0 gives 5 & ~1 = 4.
  flags = isOverride ? flags | (1u << property) : flags & ~(1u << property);
  Impl::getImpl(this)->m_overrides = static_cast<KaInt32>(flags);
}

// Short forms for the member pairs below, undefined again after the list.
#define KA_MLD_PLAIN(...) KA_DEFINE_PLAIN_MEMBER(KaDbMLeader, __VA_ARGS__)
// The last argument is the condition that the new value must meet. The limits on type, lineweight,
// angle, alignment, block connection and attachment direction are those audit enforces, so both
// places have to change together.
#define KA_MLD_CHECKED(...) KA_DEFINE_CHECKED_MEMBER(KaDbMLeader, __VA_ARGS__)

KA_MLD_CHECKED(KaDbMLeader::LeaderType, leaderLineType, setLeaderLineType, m_leaderType, KaInt16,
               value >= kInVisibleLeader && value <= kSplineLeader)
KA_MLD_PLAIN(KaCmColor, leaderLineColor, setLeaderLineColor, m_leaderColor)
KA_MLD_PLAIN(KaDbObjectId, leaderLineTypeId, setLeaderLineTypeId, m_leaderLinetype)
KA_MLD_CHECKED(int, leaderLineWeight, setLeaderLineWeight, m_leaderWeight, KaInt32, value >= -3 && value <= 211)
KA_MLD_PLAIN(bool, enableLanding, setEnableLanding, m_landing)
KA_MLD_PLAIN(bool, enableDogleg, setEnableDogleg, m_dogleg)
KA_MLD_CHECKED(double, doglegLength, setDoglegLength, m_doglegLength, double, length(value))
KA_MLD_PLAIN(KaDbObjectId, arrowSymbolId, setArrowSymbolId, m_arrow)
KA_MLD_CHECKED(double, arrowSize, setArrowSize, m_arrowSize, double, length(value))
KA_MLD_CHECKED(KaDbMLeader::ContentType, contentType, setContentType, m_contentType, KaInt16,
               value >= kNoneContent && value <= kToleranceContent)
KA_MLD_PLAIN(KaDbObjectId, textStyleId, setTextStyleId, m_textStyle)
KA_MLD_CHECKED(int, textAngleType, setTextAngleType, m_textAngle, KaInt16, value >= 0 && value <= 2)
KA_MLD_CHECKED(int, textAlignmentType, setTextAlignmentType, m_textAlignment, KaInt16, value >= 0 && value <= 2)
KA_MLD_PLAIN(KaCmColor, textColor, setTextColor, m_textColor)
KA_MLD_PLAIN(bool, enableFrameText, setEnableFrameText, m_frameText)
KA_MLD_PLAIN(KaDbObjectId, blockContentId, setBlockContentId, m_block)
KA_MLD_PLAIN(KaCmColor, blockColor, setBlockColor, m_blockColor)
KA_MLD_CHECKED(double, blockRotation, setBlockRotation, m_blockRotation, double, std::isfinite(value))
KA_MLD_CHECKED(int, blockConnectionType, setBlockConnectionType, m_blockConnection, KaInt16, value == 0 || value == 1)
KA_MLD_PLAIN(bool, enableAnnotationScale, setEnableAnnotationScale, m_annotative)
KA_MLD_PLAIN(std::vector<KaDbMLeader::ArrowHead>, arrowHeads, setArrowHeads, m_arrowHeads)
KA_MLD_PLAIN(std::vector<KaDbMLeader::BlockAttribute>, blockAttributes, setBlockAttributes, m_blockAttributes)
KA_MLD_PLAIN(bool, textDirectionNegative, setTextDirectionNegative, m_textDirectionNegative)
KA_MLD_CHECKED(int, textAttachmentJustification, setTextAttachmentJustification, m_justification, KaInt16,
               value >= 0 && value <= 3)
KA_MLD_CHECKED(double, scale, setScale, m_scale, double, std::isfinite(value) && value > 0.0)
KA_MLD_CHECKED(int, textAttachmentDirection, setTextAttachmentDirection, m_attachmentDirection, KaInt16,
               value == 0 || value == 1)
KA_MLD_PLAIN(bool, extendLeaderToText, setExtendLeaderToText, m_extendToText)

#undef KA_MLD_PLAIN
#undef KA_MLD_CHECKED

int KaDbMLeader::textAlignIPE() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_ipeAlign;
}

void KaDbMLeader::setTextAlignIPE(int align)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_ipeAlign = static_cast<KaInt16>(align);
}

int KaDbMLeader::textAttachmentType(bool right) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  // Reads the entity's own setting. The context holds its own left and right attachments, which
  // this pair of members neither reads nor changes.
  return right ? p->m_rightAttachment : p->m_leftAttachment;
}

KaResult KaDbMLeader::setTextAttachmentType(int type, bool right)
{
  // The range 0 to 10 is the one audit accepts for both sides, and a refused type leaves the
  // object unmarked for writing.
  if (type < 0 || type > 10)
    return eInvalidInput;
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  (right ? p->m_rightAttachment : p->m_leftAttachment) = static_cast<KaInt16>(type);
  return eOk;
}

int KaDbMLeader::textVerticalAttachmentType(bool top) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  return top ? p->m_topAttachment : p->m_bottomAttachment;
}

KaResult KaDbMLeader::setTextVerticalAttachmentType(int type, bool top)
{
  // Vertical attachments know only the values 9 and 10, a different set from the one for the left
  // and right sides.
  if (type != 9 && type != 10)
    return eInvalidInput;
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  (top ? p->m_topAttachment : p->m_bottomAttachment) = static_cast<KaInt16>(type);
  return eOk;
}

KaGeScale3d KaDbMLeader::blockScale() const
{
  assertReadEnabled();
  const KaGeVector3d& v = Impl::getImpl(this)->m_blockScale;
  return KaGeScale3d(v.x, v.y, v.z);
}

KaResult KaDbMLeader::setBlockScale(const KaGeScale3d& scale)
{
  const KaGeVector3d v(scale.sx, scale.sy, scale.sz);
  // Refuses what audit would reset, before the object is opened for change. A negative factor is
  // allowed.
  if (!finite(v) || v.x == 0.0 || v.y == 0.0 || v.z == 0.0)
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_blockScale = v;
  return eOk;
}

KaString KaDbMLeader::mtextContents() const
{
  assertReadEnabled();
  const Context& c = Impl::getImpl(this)->m_context;
  // Empty for block content or no content, even if the context still holds a text string that
  // hasText turns off.
  return c.hasText ? c.text.contents : KaString();
}

int KaDbMLeader::numLeaders() const
{
  assertReadEnabled();
  return static_cast<int>(Impl::getImpl(this)->m_context.leaders.size());
}

int KaDbMLeader::numLeaderLines() const
{
  assertReadEnabled();
  int n = 0;
  // Sums over all leaders: two leaders with 2 and 1 lines give 3.
  for (const Leader& leader : Impl::getImpl(this)->m_context.leaders)
    n += static_cast<int>(leader.lines.size());
  return n;
}

// ---- Geometry ----

KaResult KaDbMLeader::subTransformBy(const KaGeMatrix3d& xform)
{
  // Lengths scale with the entity: only a uniform scale keeps its text and arrows what they were.
  const KaGeVector3d x = xform * KaGeVector3d(1.0, 0.0, 0.0);
  // The images of the three unit axes show how the matrix stretches. It is accepted when their
  // lengths agree and they stay perpendicular, each within a relative 1e-9. Scaling by 2, 2 and 3
  // gives lengths 2, 2 and 3, so z differs from s = 2 by 1 and the call is refused. The test comes
  // before assertWriteEnabled, so a refusal changes nothing.
  const KaGeVector3d y = xform * KaGeVector3d(0.0, 1.0, 0.0);
  const KaGeVector3d z = xform * KaGeVector3d(0.0, 0.0, 1.0);
  const double s = x.length();
  // The first part also refuses a zero or NaN scale, as s > 0.0 is false for both.
  if (!(s > 0.0) || !std::isfinite(s) || std::fabs(y.length() - s) > 1e-9 * s || std::fabs(z.length() - s) > 1e-9 * s ||
      std::fabs(x.dotProduct(y)) > 1e-9 * s * s || std::fabs(x.dotProduct(z)) > 1e-9 * s * s ||
      std::fabs(y.dotProduct(z)) > 1e-9 * s * s)
    return eCannotScaleNonUniformly;
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  Context& c = p->m_context;
  // Points take the whole matrix, including its translation. Directions go through unit instead.
  const auto point = [&](KaGePoint3d& q) { q = xform * q; };
  // Directions are turned and brought back to length 1, so the scale does not enter twice: the
  // dogleg is direction times doglegLength, and the length is scaled on its own. A zero vector is
  // left alone, as it cannot be normalised.
  const auto unit = [&](KaGeVector3d& v) {
    v = xform * v;
    if (!v.isZeroLength())
      v.normalize();
  };
  point(c.contentBase);
  point(c.planeOrigin);
  unit(c.planeX);
  unit(c.planeY);
  c.scale *= s;
  c.textHeight *= s;
  c.arrowSize *= s;
  c.landingGap *= s;
  for (Leader& leader : c.leaders)
  {
    point(leader.connection);
    unit(leader.direction);
    for (Span& span : leader.breaks)
    {
      point(span.first);
      point(span.second);
    }
    leader.doglegLength *= s;
    for (LeaderLine& line : leader.lines)
    {
      for (KaGePoint3d& q : line.points)
        point(q);
      for (KaDbMLeader::LineBreak& b : line.breaks)
        for (Span& span : b.spans)
        {
          point(span.first);
          point(span.second);
        }
      line.arrowSize *= s;
    }
  }
  if (c.hasText)
  {
    point(c.text.location);
    unit(c.text.direction);
    unit(c.text.normal);
    c.text.width *= s;
    c.text.height *= s;
    c.text.columnWidth *= s;
    c.text.columnGutter *= s;
    for (double& d : c.text.columnSizes)
      d *= s;
  }
  if (c.hasBlock)
  {
    point(c.block.location);
    unit(c.block.normal);
    c.block.scale *= s;
    c.block.transform = xform * c.block.transform;
  }
  // Of the entity's own members only the scale changes here; m_doglegLength, m_arrowSize and
  // m_blockScale keep their values. The lengths that are drawn come from the context, which has
  // been scaled above.
  p->m_scale *= s;
  return eOk;
}

KaResult KaDbMLeader::subGetGeomExtents(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const Context& c = Impl::getImpl(this)->m_context;
  KaGeExtents3d box;
  // Tells whether any finite point was added. Without it an empty box would be returned as if it
  // were the extents.
  bool any = false;
  // Points that are not finite are passed over, so one damaged point does not spoil the box of the
  // rest.
  const auto add = [&](const KaGePoint3d& q) {
    if (finite(q))
    {
      box.addPoint(q);
      any = true;
    }
  };
  for (const Leader& leader : c.leaders)
  {
    add(leader.connection);
    for (const LeaderLine& line : leader.lines)
      for (const KaGePoint3d& q : line.points)
        add(q);
  }
  if (c.hasText)
  {
    // The text's frame in its direction: its width, and its height or a line of its size.
    KaGeVector3d along = c.text.direction;
    // A missing or damaged direction falls back to the plane's X axis, and a zero up vector below
    // to its Y axis.
    if (along.isZeroLength() || !finite(along))
      along = c.planeX;
    along.normalize();
    // The location is taken as the upper left corner, with the frame running along and then down.
    // At (10,5,0) with direction X, normal Z, width 4 and height 2, up is Z x X = Y, and the
    // corners are (10,5), (14,5), (10,3) and (14,3).
    KaGeVector3d up = c.text.normal.crossProduct(along);
    if (up.isZeroLength())
      up = c.planeY;
    up.normalize();
    // A width of zero or less adds no width, so the frame shrinks to a vertical line at the
    // location.
    const double width = c.text.width > 0.0 ? c.text.width : 0.0;
    const double height = c.text.height > 0.0 ? c.text.height : c.textHeight;
    add(c.text.location);
    add(c.text.location + along * width);
    add(c.text.location - up * height);
    add(c.text.location + along * width - up * height);
  }
  if (c.hasBlock)
  {
    add(c.block.location);
    // The block's own box where it opens, placed as the content places it.
    KaGeMatrix3d place = c.block.transform;
    // An identity matrix counts as no placement given, so one is built from the location,
    // rotation, normal and scale.
    if (place.isIdentity())
    {
      KaGeMatrix3d scaling;
      scaling.entry[0][0] = c.block.scale.x;
      scaling.entry[1][1] = c.block.scale.y;
      scaling.entry[2][2] = c.block.scale.z;
      KaGeVector3d axis = c.block.normal.isZeroLength() ? KaGeVector3d(0.0, 0.0, 1.0) : c.block.normal;
      // The product works from right to left: the block is scaled about the origin, turned about
      // the normal and then moved to its location. Another order would also scale or turn the
      // offset.
      place = KaGeMatrix3d::translation(c.block.location - KaGePoint3d::kOrigin) *
              KaGeMatrix3d::rotation(c.block.rotation, axis) * scaling;
    }
    try
    {
      KaDbBlockTableRecordPtr pBlock =
          KaDbBlockTableRecord::cast(c.block.block.isNull() ? nullptr : c.block.block.openObject(KaDb::kForRead).get());
      KaGeExtents3d blockBox;
      // The extents are asked for with the placement applied, not moved afterwards, so the two
      // corners added here are already in the drawing's coordinates.
      if (!pBlock.isNull() && pBlock->geomExtentsBestFit(blockBox, place) == eOk)
      {
        add(blockBox.minPoint());
        add(blockBox.maxPoint());
      }
    }
    catch (const KaError&)
    {
      // A block that does not open adds its location only.
    }
  }
  // No point at all gives an error and leaves the caller's extents as they were.
  if (!any)
    return eInvalidExtents;
  extents = box;
  return eOk;
}

// ---- Pieces and the R12 form ----

namespace
{
// A piece's colour: what follows the layer follows the multileader (the pieces are on layer 0 of a block).
KaCmColor pieceColor(const KaCmColor& color)
{
  // The pieces of the R12 block lie on layer 0, where by layer would no longer mean the
  // multileader's own layer. By block takes the colour from the INSERT instead, which carries the
  // multileader's properties. Other colours pass unchanged.
  return color.isByLayer() ? byBlock() : color;
}
} // namespace

void KaDbMLeaderImpl::contentPieces(const KaDbMLeader* pLeader, const KaDbMLeader::Context& c,
                                    const KaGeVector3d& normal, KaDbEntityPtrArray& pieces)
{
  // Appends one MTEXT or one INSERT, or nothing when there is no content or the block id is null.
  // Text is looked at first, so it wins if both flags are set.
  if (c.hasText)
  {
    KaDbMTextPtr pText = KaDbMText::createObject();
    pText->setPropertiesFrom(pLeader, false);
    pText->setColor(pieceColor(c.text.color));
    // A zero normal is replaced by the one the caller worked out from the context's plane.
    pText->setNormal(c.text.normal.isZeroLength() ? normal : c.text.normal);
    pText->setLocation(c.text.location);
    if (!c.text.direction.isZeroLength())
      pText->setDirection(c.text.direction);
    // The letter size comes from c.textHeight; c.text.height is the height of the frame. Zero or
    // negative sizes are not passed on, which leaves the new MTEXT with its own defaults.
    if (c.textHeight > 0.0)
      pText->setTextHeight(c.textHeight);
    if (c.text.width > 0.0)
      pText->setWidth(c.text.width);
    // Only 1 to 9 are cast to the enum. Another value from a damaged file leaves the attachment
    // that the new MTEXT has.
    if (c.text.attachment >= 1 && c.text.attachment <= 9)
      pText->setAttachment(static_cast<KaDbMText::AttachmentPoint>(c.text.attachment));
    pText->setTextStyle(c.text.style);
    if (c.text.lineSpacingFactor > 0.0)
      pText->setLineSpacingFactor(c.text.lineSpacingFactor);
    pText->setContents(c.text.contents);
    pieces.append(KaDbEntityPtr(pText.get()));
  }
  else if (c.hasBlock && !c.block.block.isNull())
  {
    KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
    pInsert->setPropertiesFrom(pLeader, false);
    pInsert->setColor(pieceColor(c.block.color));
    pInsert->setBlockTableRecord(c.block.block);
    pInsert->setNormal(c.block.normal.isZeroLength() ? normal : c.block.normal);
    pInsert->setPosition(c.block.location);
    pInsert->setScaleFactors(KaGeScale3d(c.block.scale.x, c.block.scale.y, c.block.scale.z));
    pInsert->setRotation(c.block.rotation);
    pieces.append(KaDbEntityPtr(pInsert.get()));
  }
}

// Builds the pieces in drawing order: for each leader its line segments and arrows, then its
// dogleg, and last the content. decomposeForSave uses the same pieces, so a change here also
// changes what an R12 file shows.
KaResult KaDbMLeader::subExplode(KaDbEntityPtrArray& pieces) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  const Context& c = p->m_context;
  KaGeVector3d normal = c.planeX.crossProduct(c.planeY);
  // Parallel or zero plane axes give no normal, and normalising a zero vector has no meaning, so Z
  // is taken.
  if (normal.isZeroLength())
    normal = KaGeVector3d(0.0, 0.0, 1.0);
  normal.normalize();
  const auto line = [&](const KaGePoint3d& a, const KaGePoint3d& b, const KaCmColor& color) {
    // Equal end points make no piece. This happens, for example, when the last point of a line
    // already lies on the connection point.
    if (a.distanceTo(b) <= 0.0)
      return;
    KaDbLinePtr pLine = KaDbLine::createObject();
    pLine->setPropertiesFrom(this, false);
    pLine->setStartPoint(a);
    pLine->setEndPoint(b);
    pLine->setColor(color);
    pieces.append(KaDbEntityPtr(pLine.get()));
  };
  // Makes a filled arrowhead with its point at tip and its body towards the next point. Without a
  // positive size or a direction there is none.
  const auto arrow = [&](const KaGePoint3d& tip, const KaGePoint3d& toward, double size, const KaCmColor& color) {
    KaGeVector3d along = toward - tip;
    if (!(size > 0.0) || along.isZeroLength())
      return;
    along.normalize();
    // For tip (0,0,0), toward (6,0,0), size 6 and normal Z, along is X and side is Y times 6 / 6 =
    // 1. The base lies at (6,0,0) and the corners at (6,1,0) and (6,-1,0), so the head is a third
    // as wide as it is long.
    const KaGeVector3d side = normal.crossProduct(along) * (size / 6.0);
    const KaGePoint3d back = tip + along * size;
    KaDbSolidPtr pSolid = KaDbSolid::createObject();
    pSolid->setPropertiesFrom(this, false);
    pSolid->setColor(color);
    pSolid->setPointAt(0, tip);
    pSolid->setPointAt(1, back + side);
    pSolid->setPointAt(2, back - side);
    // A SOLID has four corners; repeating the third one makes it a triangle.
    pSolid->setPointAt(3, back - side);
    pieces.append(KaDbEntityPtr(pSolid.get()));
  };
  // An invisible leader leaves out lines, arrows and doglegs, but the content below is still made.
  if (p->m_leaderType != kInVisibleLeader)
    for (const Leader& leader : c.leaders)
    {
      for (const LeaderLine& l : leader.lines)
      {
        // Any override flag on the line makes its own colour count; the single bits are not looked
        // at.
        const KaCmColor color = pieceColor(l.overrides != 0 ? l.color : p->m_leaderColor);
        // Written as i + 1 < size so that an empty list ends the loop at once; size - 1 would wrap
        // around in unsigned arithmetic.
        for (std::size_t i = 0; i + 1 < l.points.size(); ++i)
          line(l.points[i], l.points[i + 1], color);
        if (!l.points.empty())
        {
          // The stored points stop short of the content, so this last segment joins them to the
          // connection point.
          line(l.points.back(), leader.connection, color);
          // The arrow points away from the second point of the line, or away from the connection
          // when the line has only one.
          const KaGePoint3d next = l.points.size() > 1 ? l.points[1] : leader.connection;
          arrow(l.points.front(), next, l.overrides != 0 && l.arrowSize > 0.0 ? l.arrowSize : c.arrowSize, color);
        }
      }
      // The dogleg is drawn once per leader, not per line, and needs both the entity's switch and
      // the leader's own flag.
      if (p->m_dogleg && leader.doglegSet && !leader.lines.empty())
        line(leader.connection, leader.connection + leader.direction * leader.doglegLength,
             pieceColor(p->m_leaderColor));
    }
  Impl::contentPieces(this, c, normal, pieces);
  return eOk;
}

// Saves the multileader for R12 and earlier as an INSERT of a new anonymous block that holds its
// pieces. For later versions, or an object outside a database, the base class decides.
KaSmartPtr<KaDbObject> KaDbMLeader::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                     bool& exchangeXData)
{
  KaDbDatabase* pDb = database();
  if (version > KaDb::kDHL_R12 || !pDb)
    return KaDbEntity::decomposeForSave(version, replacementId, exchangeXData);
  const KaString why = KaString(L", DXF ") + kaEntityDxfVersionName(version) + L" cannot hold it";
  KaDbEntityPtrArray pieces;
  // Gathers the leader pieces, the arrows and the content in one array, which is then gone through
  // for MTEXT.
  subExplode(pieces);
  // R12 has no MTEXT: its lines as TEXT.
  std::vector<KaDbEntityPtr> flat;
  bool formatted = false;
  for (int i = 0; i < static_cast<int>(pieces.length()); ++i)
  {
    KaDbMTextPtr pText = KaDbMText::cast(pieces[i].get());
    if (pText.isNull())
    {
      flat.push_back(pieces[i]);
      continue;
    }
    // Called only for its second result, which tells whether the text holds formatting codes that
    // the warning has to mention. The lines themselves come from the explode that follows.
    KaDbMText::plainLines(pText->contents(), &formatted);
    KaDbEntityPtrArray lines;
    pText->explode(lines);
    for (int j = 0; j < static_cast<int>(lines.length()); ++j)
      flat.push_back(lines[j]);
  }
  // The table is opened for writing because a record is added to it. If there is none the entity
  // is left out with a warning and a null pointer goes back.
  KaDbBlockTablePtr pTable = KaDbBlockTable::cast(pDb->getBlockTableId().openObject(KaDb::kForWrite).get());
  if (pTable.isNull())
  {
    kaEntityWarn(this, kName, L"left out, the drawing has no block table to hold its pieces as a block" + why);
    return KaSmartPtr<KaDbObject>();
  }
  KaDbBlockTableRecordPtr pRecord = KaDbBlockTableRecord::createObject();
  pRecord->setName(KaString(L"*X"));
  // The record joins the table before it gets its entities, and the id returned here is what the
  // INSERT refers to.
  const KaDbObjectId recordId = pTable->add(pRecord.get());
  int lines = 0, solids = 0, texts = 0, inserts = 0;
  for (KaDbEntityPtr& pEntity : flat)
  {
    pRecord->appendKaDbEntity(pEntity.get());
    // Layer 0 and a by-block linetype let the pieces follow the INSERT, which takes its properties
    // from the multileader. Together with pieceColor this keeps its look in the block.
    pEntity->setLayer(pDb->getLayerZeroId());
    pEntity->setLinetype(pDb->getLinetypeByBlockId());
    // Each test adds 1 or 0, since a bool turns into a number. An entity that is none of the three
    // kinds is counted as text below: 7 pieces with 3 lines, 1 solid and no insert leave 3 texts.
    lines += !KaDbLine::cast(pEntity.get()).isNull();
    solids += !KaDbSolid::cast(pEntity.get()).isNull();
    inserts += !KaDbBlockReference::cast(pEntity.get()).isNull();
  }
  texts = static_cast<int>(flat.size()) - lines - solids - inserts;
  KaDbBlockReferencePtr pInsert = KaDbBlockReference::createObject();
  pInsert->setPropertiesFrom(this);
  pInsert->setBlockTableRecord(recordId);
  // The name is read back from the record, so the message shows what the record is called after it
  // was added, not the name it was given above.
  kaEntityWarn(this, kName,
               L"written as an INSERT of the anonymous block \"" + pRecord->getName() + L"\" of " +
                   KaString().format(L"%d LINEs, %d SOLIDs (its arrows drawn closed), %d TEXTs and %d INSERTs", lines,
                                     solids, texts, inserts) +
                   (formatted ? KaString(L", text formatting codes left out") : KaString()) + why);
  return KaSmartPtr<KaDbObject>(pInsert);
}
