/*
 * Moves the values a dimension has at one annotation scale between the dimension, its per-scale
 * data and DWG or DXF files, and audits them. takeFrom fills the data from a dimension and giveTo
 * puts it back; the kind's pointsOf tells both which dimension points are meant, and an empty
 * answer stops them before anything is changed. The block is held as an id or, after a DXF read,
 * as a name, so code that needs the id goes through resolveBlock. The DWG pair relies on one
 * shared field order, the DXF pair on group codes under two subclass markers.
 */
#include "KaDbDimensionObjectContextData.h"
#include "KaDbDimensionObjectContextDataImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbBlockTable.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbContextDataClassMembers.h"
#include "KaDbDatabase.h"
#include "KaDbDimension.h"
#include "KaDbDimensionImpl.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectContextDataFiling.h"

#include <cmath>
#include <limits>

KA_CONTEXT_DATA_DEFINE_ABSTRACT_MEMBERS(KaDbDimensionObjectContextData, KaDbAnnotScaleObjectContextData,
                                        L"AcDbDimensionObjectContextData")

namespace
{
using Impl = KaDbDimensionObjectContextDataImpl;

// Flag 128 of a dimension: its text was placed by hand.
constexpr KaInt16 kUserTextPosition = 128;
} // namespace

Impl* Impl::getImpl(const KaDbDimensionObjectContextData* pData)
{
  return static_cast<Impl*>(KaDbObjectImpl::getImpl(pData));
}

// The look-up takes both fields by reference and may settle them, which is why they are mutable
// and this method can stay const.
KaDbObjectId Impl::resolveBlock() const
{
  return KaDbDimensionImpl::resolveBlockNamed(database(), m_blockId, m_blockName);
}

KaString Impl::blockName() const
{
  return KaDbDimensionImpl::blockNameOf(resolveBlock(), m_blockName);
}

bool Impl::takeFrom(const KaDbDimension* pDimension)
{
  // pointsOf hands out writable pointers into the dimension because giveTo needs them; the
  // const_cast is sound here as long as this method only reads through them.
  const std::vector<KaGePoint3d*> points = pointsOf(const_cast<KaDbDimension*>(pDimension));
  if (points.empty())
    return false;
  const KaDbDimensionImpl* pFrom = KaDbDimensionImpl::getImpl(pDimension);
  m_blockId = pFrom->resolveBlock();
  // The name is kept only when no id was found, so a block the drawing lacks is still known by
  // name and can be written to DXF or looked up again.
  m_blockName = m_blockId.isNull() ? pFrom->blockName() : KaString();
  // The sense is reversed: the dimension's flag says placed by hand, the field says default place.
  // Flags of 160 (128 + 32) give false, flags of 32 give true.
  m_defaultTextPosition = (pFrom->m_flags & kUserTextPosition) == 0;
  m_textPosition = KaGePoint2d(pFrom->m_textMid.x, pFrom->m_textMid.y);
  m_hasTextRotation = pFrom->m_textRotation != 0.0;
  m_textRotation = pFrom->m_textRotation;
  m_flipArrow1 = pFrom->m_flipArrow1 != 0;
  m_flipArrow2 = pFrom->m_flipArrow2 != 0;
  // Point i of the data pairs with point i of the kind's list, so pointsOf must keep its order.
  // Both sizes bound the loop, and a surplus on either side is left alone.
  for (std::size_t i = 0; i < points.size() && i < m_points.size(); ++i)
    m_points[i] = *points[i];
  return true;
}

void Impl::giveTo(KaDbDimension* pDimension) const
{
  const std::vector<KaGePoint3d*> points = pointsOf(pDimension);
  if (points.empty())
    return;
  KaDbDimensionImpl* pTo = KaDbDimensionImpl::getImpl(pDimension);
  // A block the drawing does not have leaves the dimension's own.
  if (const KaDbObjectId block = resolveBlock(); !block.isNull())
  {
    // Id and name change together, otherwise the dimension would hold the id of one block and the
    // name of another.
    pTo->m_blockId = block;
    pTo->m_blockName = KaString();
  }
  // Only bit 128 changes and the dimension's other flags survive: 160 becomes 32 for a default
  // position, and 32 becomes 160 for text placed by hand. The cast is needed because the bit
  // operators work in int.
  pTo->m_flags = static_cast<KaInt16>(m_defaultTextPosition ? (pTo->m_flags & ~kUserTextPosition)
                                                             : (pTo->m_flags | kUserTextPosition));
  // The data holds the text's place in two dimensions, so the z of the dimension's text point
  // stays as it was.
  pTo->m_textMid.x = m_textPosition.x;
  pTo->m_textMid.y = m_textPosition.y;
  pTo->m_textRotation = m_textRotation;
  pTo->m_flipArrow1 = m_flipArrow1 ? 1 : 0;
  pTo->m_flipArrow2 = m_flipArrow2 ? 1 : 0;
  for (std::size_t i = 0; i < points.size() && i < m_points.size(); ++i)
    *points[i] = m_points[i];
}

KaResult Impl::dwgInContextData(KaDbDwgFiler* pFiler)
{
  // The base class's fields come first in the stream. If they fail, reading stops before any field
  // of this class is touched.
  if (const KaResult res = KaDbAnnotScaleObjectContextDataImpl::dwgInContextData(pFiler); res != eOk)
    return res;
  m_defaultTextPosition = pFiler->rdBool();
  m_textPosition = pFiler->rdPoint2d();
  m_hasTextRotation = pFiler->rdBool();
  m_textRotation = pFiler->rdDouble();
  m_blockId = pFiler->rdHardPointerId();
  // DWG gives the block as an id, so a name left from an earlier read must not linger beside it.
  m_blockName = KaString();
  m_dimtofl = pFiler->rdBool();
  m_overrideCode = pFiler->rdInt16();
  m_dimsoxd = pFiler->rdBool();
  m_dimatfit = pFiler->rdInt16();
  m_dimtix = pFiler->rdBool();
  m_dimtmove = pFiler->rdInt16();
  m_flipArrow1 = pFiler->rdBool();
  m_flipArrow2 = pFiler->rdBool();
  // No count is filed. The number of points is fixed when the record is constructed, so a kind
  // that changed its count would misread data already written.
  for (KaGePoint3d& p : m_points)
    p = pFiler->rdPoint3d();
  return eOk;
}

void Impl::dwgOutContextData(KaDbDwgFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextDataImpl::dwgOutContextData(pFiler);
  const KaDbObjectId block = resolveBlock();
  // An id is all DWG can carry here, so a block known only by name is lost. The user is told of it
  // only when a real file is written, not for other filers such as copying or undo.
  if (block.isNull() && !m_blockName.isEmpty() && pFiler->filerType() == KaDb::kFileFiler && database())
    if (KaDbHostAppServices* pHost = database()->appServices())
      pHost->warning(KaString(dxfName()) + L" handle " + m_id.getHandle().ascii() + L": block \"" + m_blockName +
                     L"\" left out, the drawing has no such block");
  // From here on the sequence must match dwgInContextData value for value, since nothing in the
  // stream labels the fields.
  pFiler->wrBool(m_defaultTextPosition);
  pFiler->wrPoint2d(m_textPosition);
  pFiler->wrBool(m_hasTextRotation);
  pFiler->wrDouble(m_textRotation);
  pFiler->wrHardPointerId(block);
  pFiler->wrBool(m_dimtofl);
  pFiler->wrInt16(m_overrideCode);
  pFiler->wrBool(m_dimsoxd);
  pFiler->wrInt16(m_dimatfit);
  pFiler->wrBool(m_dimtix);
  pFiler->wrInt16(m_dimtmove);
  pFiler->wrBool(m_flipArrow1);
  pFiler->wrBool(m_flipArrow2);
  for (const KaGePoint3d& p : m_points)
    pFiler->wrPoint3d(p);
}

void Impl::audit(KaDbAuditInfo* pAudit)
{
  KaDbAnnotScaleObjectContextDataImpl::audit(pAudit);
  const wchar_t* name = dxfName();
  const double big = std::numeric_limits<double>::max();
  // The point check works on 3D points, so the position goes through a temporary with z 0 and its
  // x and y are copied back, corrected or not.
  KaGePoint3d text(m_textPosition.x, m_textPosition.y, 0.0);
  kaEntityAuditPoint(pAudit, m_id, name, L"text position", text, KaGePoint3d());
  m_textPosition = KaGePoint2d(text.x, text.y);
  // The bounds admit every finite rotation, so large angles are not reduced or reported.
  kaEntityAuditReal(pAudit, m_id, name, L"text rotation", m_textRotation, -big, big, 0.0);
  if (m_dimatfit < 0 || m_dimatfit > 3)
  {
    kaEntityAuditFinding(pAudit, m_id, name, L"DIMATFIT " + kaEntityText(m_dimatfit), KaString(L"not in [0, 3]"),
                         KaString(L"set to 3 (best fit)"));
    // The finding is reported either way; the value changes only when the audit was asked to fix.
    if (pAudit->fixErrors())
      m_dimatfit = 3;
  }
  if (m_dimtmove < 0 || m_dimtmove > 2)
  {
    kaEntityAuditFinding(pAudit, m_id, name, L"DIMTMOVE " + kaEntityText(m_dimtmove), KaString(L"not in [0, 2]"),
                         KaString(L"set to 0 (with the dimension line)"));
    if (pAudit->fixErrors())
      m_dimtmove = 0;
  }
  for (std::size_t i = 0; i < m_points.size(); ++i)
  {
    // Points are reported under their DXF group numbers, so index 0 is "point 11" and index 2 is
    // "point 13".
    const KaString what = KaString().format(L"point %d", static_cast<int>(11 + i));
    kaEntityAuditPoint(pAudit, m_id, name, what.c_str(), m_points[i], KaGePoint3d());
  }
}

// The kind passes its own record, which must derive from KaDbDimensionObjectContextDataImpl:
// getImpl casts to that type without a check.
KaDbDimensionObjectContextData::KaDbDimensionObjectContextData(KaDbDimensionObjectContextDataImpl* pImpl)
    : KaDbAnnotScaleObjectContextData(pImpl)
{
}

KA_DEFINE_PLAIN_MEMBER(KaDbDimensionObjectContextData, KaGePoint2d, textPosition, setTextPosition, m_textPosition)
KA_DEFINE_PLAIN_MEMBER(KaDbDimensionObjectContextData, bool, defaultTextPosition, setDefaultTextPosition,
                       m_defaultTextPosition)

KaDbObjectId KaDbDimensionObjectContextData::blockId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->resolveBlock();
}

void KaDbDimensionObjectContextData::setBlockId(const KaDbObjectId& id)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_blockId = id;
  // A pending name from a DXF file is dropped, so that the id set here is the only word on the
  // block.
  Impl::getImpl(this)->m_blockName = KaString();
}

double KaDbDimensionObjectContextData::textRotation() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_textRotation;
}

void KaDbDimensionObjectContextData::setTextRotation(double rotation)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_textRotation = rotation;
  // The flag follows the value: 0.5 sets it and 0.0 clears it, the same rule takeFrom uses.
  Impl::getImpl(this)->m_hasTextRotation = rotation != 0.0;
}

bool KaDbDimensionObjectContextData::arrowFlipped(int which) const
{
  assertReadEnabled();
  // Any number other than 1 or 2 answers false, without an error.
  return which == 1 ? Impl::getImpl(this)->m_flipArrow1 : which == 2 && Impl::getImpl(this)->m_flipArrow2;
}

KaResult KaDbDimensionObjectContextData::setArrowFlipped(int which, bool flipped)
{
  if (which != 1 && which != 2)
    return eInvalidIndex;
  assertWriteEnabled();
  (which == 1 ? Impl::getImpl(this)->m_flipArrow1 : Impl::getImpl(this)->m_flipArrow2) = flipped;
  return eOk;
}

int KaDbDimensionObjectContextData::pointCount() const
{
  assertReadEnabled();
  return static_cast<int>(Impl::getImpl(this)->m_points.size());
}

KaGePoint3d KaDbDimensionObjectContextData::point(int i) const
{
  assertReadEnabled();
  const std::vector<KaGePoint3d>& points = Impl::getImpl(this)->m_points;
  // An index outside the kind's points gives a default constructed point, so callers who must tell
  // the difference compare with pointCount first.
  return i >= 0 && i < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(i)] : KaGePoint3d();
}

KaResult KaDbDimensionObjectContextData::setPoint(int i, const KaGePoint3d& point)
{
  std::vector<KaGePoint3d>& points = Impl::getImpl(this)->m_points;
  if (i < 0 || i >= static_cast<int>(points.size()))
    return eInvalidIndex;
  // Both refusals come before assertWriteEnabled, so a rejected call changes nothing.
  if (!kaEntityFinite(point))
    return eInvalidInput;
  assertWriteEnabled();
  points[static_cast<std::size_t>(i)] = point;
  return eOk;
}

void KaDbDimensionObjectContextData::copyFrom(const KaRxObject* pSource)
{
  // The lambda serves the case where the source is a dimension. takeFrom's result is dropped
  // because a dimension of another kind simply leaves the data unchanged.
  copyFromEntity<KaDbDimension>(pSource, [this](const KaDbDimension& dimension) {
    Impl::getImpl(this)->takeFrom(&dimension);
  });
}

KaResult KaDbDimensionObjectContextData::dxfInFields(KaDbDxfFiler* pFiler)
{
  if (const KaResult res = KaDbAnnotScaleObjectContextData::dxfInFields(pFiler); res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  // Both sections add to one count, so the object gives a single warning for the groups that were
  // not understood.
  int skipped = 0;
  if (pFiler->atSubclassData(L"AcDbDimensionObjectContextData"))
    skipped += kaContextDataReadGroups(pFiler, [&](int code) {
      KaGePoint3d p;
      switch (code)
      {
      case 2:
        // The drawing's blocks may not be read yet, so only the name is stored. Clearing the id
        // leaves that name to decide the block when it is first asked for.
        pImpl->m_blockName = pFiler->rdString();
        pImpl->m_blockId = KaDbObjectId();
        return true;
      case 293:
        pImpl->m_defaultTextPosition = pFiler->rdBool();
        return true;
      case 10:
        pFiler->rdPoint3d(p);
        pImpl->m_textPosition = KaGePoint2d(p.x, p.y);
        return true;
      case 294:
        pImpl->m_hasTextRotation = pFiler->rdBool();
        return true;
      case 140:
        pImpl->m_textRotation = pFiler->rdDouble();
        return true;
      case 291:
        pImpl->m_dimtofl = pFiler->rdBool();
        return true;
      case 70:
        pImpl->m_overrideCode = pFiler->rdInt16();
        return true;
      case 292:
        pImpl->m_dimsoxd = pFiler->rdBool();
        return true;
      case 71:
        pImpl->m_dimatfit = pFiler->rdInt16();
        return true;
      case 280:
        // This switch is filed as a 16-bit integer, unlike the other booleans; dxfOutFields writes
        // 280 the same way.
        pImpl->m_dimtix = pFiler->rdInt16() != 0;
        return true;
      case 72:
        pImpl->m_dimtmove = pFiler->rdInt16();
        return true;
      case 296:
        pImpl->m_flipArrow1 = pFiler->rdBool();
        return true;
      case 297:
        pImpl->m_flipArrow2 = pFiler->rdBool();
        return true;
      default:
        return false;
      }
    });
  // The points stand under the kind's own marker. If that section is absent they keep their
  // values.
  if (pFiler->atSubclassData(pImpl->kindMarker()))
    skipped += kaContextDataReadGroups(pFiler, [&](int code) {
      // Group 11 is index 0 and group 12 is index 1. A code below 11 would wrap to a huge unsigned
      // index, and the test of the code itself refuses it plainly.
      const std::size_t i = static_cast<std::size_t>(code - 11);
      if (code < 11 || i >= pImpl->m_points.size())
        return false;
      pFiler->rdPoint3d(pImpl->m_points[i]);
      return true;
    });
  kaContextDataWarnSkipped(this, pImpl->dxfName(), skipped);
  return eOk;
}

void KaDbDimensionObjectContextData::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbAnnotScaleObjectContextData::dxfOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrSubclassMarker(L"AcDbDimensionObjectContextData");
  const KaString block = pImpl->blockName();
  // Group 2 is left out when there is no name to give, so a reader finds no block instead of one
  // with an empty name.
  if (!block.isEmpty())
    pFiler->wrString(2, block);
  pFiler->wrBool(293, pImpl->m_defaultTextPosition);
  pFiler->wrPoint2d(10, pImpl->m_textPosition);
  pFiler->wrBool(294, pImpl->m_hasTextRotation);
  pFiler->wrDouble(140, pImpl->m_textRotation);
  pFiler->wrBool(291, pImpl->m_dimtofl);
  pFiler->wrInt16(70, pImpl->m_overrideCode);
  pFiler->wrBool(292, pImpl->m_dimsoxd);
  pFiler->wrInt16(71, pImpl->m_dimatfit);
  pFiler->wrInt16(280, pImpl->m_dimtix ? 1 : 0);
  pFiler->wrInt16(72, pImpl->m_dimtmove);
  pFiler->wrBool(296, pImpl->m_flipArrow1);
  pFiler->wrBool(297, pImpl->m_flipArrow2);
  pFiler->wrSubclassMarker(pImpl->kindMarker());
  for (std::size_t i = 0; i < pImpl->m_points.size(); ++i)
    pFiler->wrPoint3d(static_cast<int>(11 + i), pImpl->m_points[i]);
}

// The dimension takes the values of its data at a scale (data of another kind: it keeps its own).
void KaDbDimensionImpl::copyFromContextData(KaDbObject* pObject, KaDbObjectContextData* pData, KaDbObjectContextData*)
{
  // Either cast fails for an object of another class, and the dimension then stays as it is. Data
  // of a different dimension kind passes here and is stopped in giveTo by the empty list of
  // points.
  KaDbDimensionObjectContextDataPtr pDim = KaDbDimensionObjectContextData::cast(pData);
  KaDbDimensionPtr pDimension = KaDbDimension::cast(pObject);
  if (pDim.isNull() || pDimension.isNull())
    return;
  Impl::getImpl(pDim.get())->giveTo(pDimension.get());
}
