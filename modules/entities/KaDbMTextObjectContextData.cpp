/*
 * Files, audits and copies the frame and column layout that an MTEXT holds for one annotation
 * scale. The public class checks access and passes the work to its record, Impl, which holds the
 * values. The scale's part from the base class is filed first and the MTEXT's part follows, in
 * methods of their own so that the part can also be filed without a scale. Values come in from an
 * MTEXT through copyValues and go back through KaDbMTextImpl::copyFromContextData, so both copies
 * and both file forms have to cover the same fields.
 */
#include "KaDbMTextObjectContextData.h"
#include "KaDbMTextObjectContextDataImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbContextDataClassMembers.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbObjectContextDataFiling.h"
#include "KaDbEntityMembers.h"
#include "KaDbMText.h"
#include "KaDbMTextImpl.h"

#include <limits>

KA_CONTEXT_DATA_DEFINE_MEMBERS(KaDbMTextObjectContextData, KaDbAnnotScaleObjectContextData,
                               L"AcDbMTextObjectContextData", L"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS")

namespace
{
constexpr const wchar_t* kName = L"ACDB_MTEXTOBJECTCONTEXTDATA_CLASS";
// More columns than this come only from a broken file; the MTEXT's own DWG form refuses them too.
constexpr KaInt32 kMaxColumns = 0xFFFF;

using Impl = KaDbMTextObjectContextDataImpl;

// Fills a record from an MTEXT. It is the counterpart of KaDbMTextImpl::copyFromContextData at the
// end of the file: a field added to one and not to the other would be lost when a scale is stored
// and taken up again.
void copyValues(Impl& to, const KaDbMTextImpl& from)
{
  to.m_attachment = from.m_attachment;
  // Direction is the one value taken through a function, so the record gets a default where the
  // MTEXT has no direction to give.
  to.m_direction = from.directionOrDefault();
  to.m_location = from.m_location;
  to.m_width = from.m_width;
  to.m_definedHeight = from.m_definedHeight;
  to.m_extentsWidth = from.m_extentsWidth;
  to.m_extentsHeight = from.m_extentsHeight;
  to.m_columnType = from.m_columnType;
  to.m_columnCount = from.m_columnCount;
  to.m_columnWidth = from.m_columnWidth;
  to.m_columnGutter = from.m_columnGutter;
  to.m_columnAutoHeight = from.m_columnAutoHeight;
  to.m_columnFlowReversed = from.m_columnFlowReversed;
  to.m_columnHeights = from.m_columnHeights;
}
} // namespace

Impl* Impl::getImpl(const KaDbMTextObjectContextData* pData)
{
  // The cast is unchecked. It holds because the constructor of KaDbMTextObjectContextData gives
  // its base a new Impl.
  return static_cast<Impl*>(KaDbObjectImpl::getImpl(pData));
}

KaResult Impl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  // The base part stands first in the stream, so a failure there ends the read before the MTEXT's
  // own values are touched.
  if (const KaResult res = KaDbAnnotScaleObjectContextDataImpl::dwgInContextData(pFiler); res != eOk)
    return res;
  return dwgInOwn(pFiler);
}

KaResult Impl::dwgInOwn(KaDbDwgFiler* pFiler)
{
  // The attachment takes 32 bits in DWG but 16 in memory. Its range is not tested here; auditOwn
  // does that.
  m_attachment = static_cast<KaInt16>(pFiler->rdInt32());
  m_direction = pFiler->rdVector3d();
  m_location = pFiler->rdPoint3d();
  m_width = pFiler->rdDouble();
  m_definedHeight = pFiler->rdDouble();
  m_extentsWidth = pFiler->rdDouble();
  m_extentsHeight = pFiler->rdDouble();
  m_columnType = pFiler->rdInt16();
  // Count and heights are emptied before the early return, so a record read again as type 0 keeps
  // no columns from its former state. Width, gutter and the two flags do keep their old values
  // then.
  m_columnCount = 0;
  m_columnHeights.clear();
  if (m_columnType == 0)
    return eOk;
  const KaInt32 count = pFiler->rdInt32();
  // The count is tested before it drives the height loop: 65535 passes, 65536 or -1 ends the read
  // with m_columnCount still 0.
  if (count < 0 || count > kMaxColumns)
    return eInvalidInput;
  m_columnCount = count;
  m_columnWidth = pFiler->rdDouble();
  m_columnGutter = pFiler->rdDouble();
  m_columnAutoHeight = pFiler->rdBool();
  m_columnFlowReversed = pFiler->rdBool();
  // holdsHeights depends on the type and the auto height flag, so it can be asked only once both
  // have been read. The writer asks it at the same place, which keeps the two in step.
  if (holdsHeights())
    for (KaInt32 i = 0; i < count; ++i)
      m_columnHeights.push_back(pFiler->rdDouble());
  return eOk;
}

void Impl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextDataImpl::dwgOutContextData(pFiler);
  dwgOutOwn(pFiler);
}

void Impl::dwgOutOwn(KaDbDwgFiler* pFiler) const
{
  // The order and widths must match dwgOutOwn's reader, dwgInOwn, value for value, since nothing
  // in the stream names a field.
  pFiler->wrInt32(m_attachment);
  pFiler->wrVector3d(m_direction);
  pFiler->wrPoint3d(m_location);
  pFiler->wrDouble(m_width);
  pFiler->wrDouble(m_definedHeight);
  pFiler->wrDouble(m_extentsWidth);
  pFiler->wrDouble(m_extentsHeight);
  pFiler->wrInt16(m_columnType);
  // Type 0 ends the data here; the reader stops at the same point and expects no count.
  if (m_columnType == 0)
    return;
  pFiler->wrInt32(m_columnCount);
  pFiler->wrDouble(m_columnWidth);
  pFiler->wrDouble(m_columnGutter);
  pFiler->wrBool(m_columnAutoHeight);
  pFiler->wrBool(m_columnFlowReversed);
  // Exactly m_columnCount heights are written, because the reader takes that many. With a count of
  // 3 and two stored heights the third goes out as 0.0; stored heights beyond the count are
  // dropped.
  if (holdsHeights())
    for (KaInt32 i = 0; i < m_columnCount; ++i)
      pFiler->wrDouble(i < static_cast<KaInt32>(m_columnHeights.size()) ? m_columnHeights[i] : 0.0);
}

void Impl::audit(KaDbAuditInfo* pAudit)
{
  KaDbAnnotScaleObjectContextDataImpl::audit(pAudit);
  // The id and name are passed in because auditOwn also serves records that are part of another
  // object, whose findings must name that object.
  auditOwn(pAudit, m_id, kName);
}

void Impl::auditOwn(KaDbAuditInfo* pAudit, const KaDbObjectId& id, const wchar_t* name)
{
  if (m_attachment < 1 || m_attachment > 9)
  {
    // This finding is reported whether or not errors are being fixed; the value changes only when
    // fixErrors is true. The direction and column type below follow the same pattern.
    kaEntityAuditFinding(pAudit, id, name, L"attachment " + kaEntityText(m_attachment),
                         KaString(L"not in [1, 9]"), KaString(L"set to 1 (top left)"));
    if (pAudit->fixErrors())
      m_attachment = 1;
  }
  if (!kaEntityFinite(m_direction) || m_direction.isZeroLength())
  {
    kaEntityAuditFinding(pAudit, id, name, L"direction " + kaEntityText(m_direction),
                         KaString(L"zero or not finite"), KaString(L"set to (1, 0, 0)"));
    if (pAudit->fixErrors())
      m_direction = KaGeVector3d(1.0, 0.0, 0.0);
  }
  kaEntityAuditPoint(pAudit, id, name, L"location", m_location, KaGePoint3d());
  const double big = std::numeric_limits<double>::max();
  // Sizes may be 0 but not negative; the upper bound is the largest finite double.
  kaEntityAuditReal(pAudit, id, name, L"width", m_width, 0.0, big, 0.0);
  kaEntityAuditReal(pAudit, id, name, L"defined height", m_definedHeight, 0.0, big, 0.0);
  kaEntityAuditReal(pAudit, id, name, L"extents width", m_extentsWidth, 0.0, big, 0.0);
  kaEntityAuditReal(pAudit, id, name, L"extents height", m_extentsHeight, 0.0, big, 0.0);
  if (m_columnType < 0 || m_columnType > 2)
  {
    kaEntityAuditFinding(pAudit, id, name, L"column type " + kaEntityText(m_columnType),
                         KaString(L"not in [0, 2]"), KaString(L"set to 0 (no columns)"));
    if (pAudit->fixErrors())
    {
      // Type, count and heights change together, leaving what dwgInOwn leaves for a record without
      // columns.
      m_columnType = 0;
      m_columnCount = 0;
      m_columnHeights.clear();
    }
  }
}

int Impl::dxfInOwn(KaDbDxfFiler* pFiler)
{
  // Each group 46 appends a height, so the list must start empty or a second read would add to the
  // first.
  m_columnHeights.clear();
  // The lambda returns true for a group it has used; false adds the group to the count of those
  // not known.
  return kaContextDataReadGroups(pFiler, [&](int code) {
    switch (code)
    {
    case 70:
      m_attachment = pFiler->rdInt16();
      return true;
    case 11:
      pFiler->rdVector3d(m_direction);
      return true;
    case 10:
      pFiler->rdPoint3d(m_location);
      return true;
    case 40:
      m_width = pFiler->rdDouble();
      return true;
    case 41:
      m_definedHeight = pFiler->rdDouble();
      return true;
    case 46:
      // Heights past the column limit are counted as not known.
      if (m_columnHeights.size() >= static_cast<std::size_t>(kMaxColumns))
        return false;
      m_columnHeights.push_back(pFiler->rdDouble());
      return true;
    default:
      // The other codes go to the MTEXT's own column reader, which fills this record through the
      // same member names.
      return KaDbMTextImpl::dxfInColumnGroup(*this, pFiler, code);
    }
  });
}

KaDbMTextObjectContextData::KaDbMTextObjectContextData() : KaDbAnnotScaleObjectContextData(new Impl)
{
}

KA_DEFINE_CHECKED_MEMBER(KaDbMTextObjectContextData, KaInt16, attachment, setAttachment, m_attachment, KaInt16,
                         value >= 1 && value <= 9)
KA_DEFINE_PLAIN_MEMBER(KaDbMTextObjectContextData, KaGePoint3d, location, setLocation, m_location)
KA_DEFINE_PLAIN_MEMBER(KaDbMTextObjectContextData, double, width, setWidth, m_width)
KA_DEFINE_PLAIN_MEMBER(KaDbMTextObjectContextData, double, definedHeight, setDefinedHeight, m_definedHeight)

KaGeVector3d KaDbMTextObjectContextData::direction() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_direction;
}

KaInt16 KaDbMTextObjectContextData::columnType() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_columnType;
}

KaInt32 KaDbMTextObjectContextData::columnCount() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_columnCount;
}

KaResult KaDbMTextObjectContextData::setDirection(const KaGeVector3d& direction)
{
  // The test precedes assertWriteEnabled, so a refused direction leaves the object untouched.
  if (direction.isZeroLength() || !kaEntityFinite(direction))
    return eInvalidInput;
  assertWriteEnabled();
  Impl::getImpl(this)->m_direction = direction;
  return eOk;
}

void KaDbMTextObjectContextData::copyFrom(const KaRxObject* pSource)
{
  // The lambda serves an MTEXT as source and copies from record to record.
  copyFromEntity<KaDbMText>(pSource, [this](const KaDbMText& text) {
    copyValues(*Impl::getImpl(this), *KaDbMTextImpl::getImpl(&text));
  });
}

KaResult KaDbMTextObjectContextData::dxfInFields(KaDbDxfFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextData::dxfInFields(pFiler); res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  const int skipped = pImpl->dxfInOwn(pFiler);
  // A negative count is turned into 0 with a warning and does not fail the read. The warning comes
  // first because it quotes the count: -2 gives "column count -2 read as 0".
  if (pImpl->m_columnCount < 0)
  {
    kaEntityWarn(this, kName, KaString().format(L"column count %d read as 0", pImpl->m_columnCount));
    pImpl->m_columnCount = 0;
  }
  kaContextDataWarnSkipped(this, kName, skipped);
  return eOk;
}

void KaDbMTextObjectContextData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextData::dxfOutFields(pFiler);
  Impl::getImpl(this)->dxfOutOwn(pFiler);
}

void Impl::dxfOutOwn(KaDbDxfFiler* pFiler) const
{
  pFiler->wrInt16(70, m_attachment);
  pFiler->wrVector3d(11, m_direction);
  pFiler->wrPoint3d(10, m_location);
  pFiler->wrDouble(40, m_width);
  pFiler->wrDouble(41, m_definedHeight);
  pFiler->wrDouble(42, m_extentsWidth);
  pFiler->wrDouble(43, m_extentsHeight);
  pFiler->wrInt16(71, m_columnType);
  if (m_columnType == 0)
    return;
  pFiler->wrInt16(72, static_cast<KaInt16>(m_columnCount));
  pFiler->wrDouble(44, m_columnWidth);
  pFiler->wrDouble(45, m_columnGutter);
  pFiler->wrInt16(73, m_columnAutoHeight ? 1 : 0);
  pFiler->wrInt16(74, m_columnFlowReversed ? 1 : 0);
  // The heights go out as repeated 46 groups in column order, and dxfInOwn appends them in that
  // order. Unlike DWG, the list is written as it stands, without filling up to the count.
  if (holdsHeights())
    for (double h : m_columnHeights)
      pFiler->wrDouble(46, h);
}

// The MTEXT takes the frame and columns of its data at a scale (none: it keeps its own).
void KaDbMTextImpl::copyFromContextData(KaDbObject*, KaDbObjectContextData* pData, KaDbObjectContextData*)
{
  // Data of another class casts to null, and the MTEXT then stays as it was.
  KaDbMTextObjectContextDataPtr pText = KaDbMTextObjectContextData::cast(pData);
  if (pText.isNull())
    return;
  const Impl* pFrom = Impl::getImpl(pText.get());
  m_attachment = pFrom->m_attachment;
  m_direction = pFrom->m_direction;
  m_location = pFrom->m_location;
  m_width = pFrom->m_width;
  m_definedHeight = pFrom->m_definedHeight;
  m_extentsWidth = pFrom->m_extentsWidth;
  m_extentsHeight = pFrom->m_extentsHeight;
  m_columnType = pFrom->m_columnType;
  m_columnCount = pFrom->m_columnCount;
  m_columnWidth = pFrom->m_columnWidth;
  m_columnGutter = pFrom->m_columnGutter;
  m_columnAutoHeight = pFrom->m_columnAutoHeight;
  m_columnFlowReversed = pFrom->m_columnFlowReversed;
  m_columnHeights = pFrom->m_columnHeights;
}
