/*
 * Reads, writes, checks and edits a UCS record whose data sit in its implementation object. A
 * class description lists the file steps in order, and the DWG and DXF field methods run them,
 * while dxfReadData takes the class's DXF groups back one at a time. The views' origins form a
 * list that reading only appends to, so each reading path empties it first. Loading without an
 * audit and reading from a result buffer both end with the axis check.
 */
#include "KaDbUCSTableRecord.h"
#include "KaDbSymbolTableRecordDescription.h"
#include "KaDbAbstractViewTableRecordImpl.h"
#include "KaDbUCSTableRecordImpl.h"

#include <climits>

namespace
{
using Impl = KaDbUCSTableRecordImpl;
using Record = KaDbUCSTableRecord;

// Axes keep their last digits in DXF.
constexpr int kAxisDigits = 16;

// Has to run before dwgInOrtho, which appends to the list emptied here. The field order mirrors
// dwgOutAxes.
KaResult dwgInAxes(Record* pRecord, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pRecord);
  p->m_origin = pFiler->rdPoint3d();
  p->m_xAxis = pFiler->rdVector3d();
  p->m_yAxis = pFiler->rdVector3d();
  // Reading empties the views' origins whatever the version holds.
  p->m_baseOrigins.clear();
  return eOk;
}

void dwgOutAxes(const Record* pRecord, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pRecord);
  pFiler->wrPoint3d(p->m_origin);
  pFiler->wrVector3d(p->m_xAxis);
  pFiler->wrVector3d(p->m_yAxis);
}

void dxfOutAxes(const Record* pRecord, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pRecord);
  pFiler->wrPoint3d(10, p->m_origin);
  pFiler->wrVector3d(11, p->m_xAxis, kAxisDigits);
  pFiler->wrVector3d(12, p->m_yAxis, kAxisDigits);
}

// Reads what dwgOutOrtho writes, in the same order: a count of 2 is followed by view, point, view,
// point. An entry is appended only after both its parts are read, so a read that throws in between
// leaves no half entry.
KaResult dwgInOrtho(Record* pRecord, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pRecord);
  p->m_elevation = pFiler->rdDouble();
  p->m_baseUcsId = pFiler->rdHardPointerId();
  p->m_namedUcsId = pFiler->rdHardPointerId();
  p->m_orthoView = static_cast<KaDb::OrthographicView>(pFiler->rdInt16());
  // A count of the file: the entries are read one by one, so a count past the data fails at the end of
  // the data instead of reserving what is not there; a negative count holds none.
  const KaInt16 count = pFiler->rdInt16();
  for (KaInt16 i = 0; i < count; ++i)
  {
    Impl::BaseOrigin entry;
    entry.view = pFiler->rdInt16();
    entry.origin = pFiler->rdPoint3d();
    p->m_baseOrigins.append(entry);
  }
  return eOk;
}

void dwgOutOrtho(const Record* pRecord, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pRecord);
  pFiler->wrDouble(p->m_elevation);
  pFiler->wrHardPointerId(p->m_baseUcsId);
  pFiler->wrHardPointerId(p->m_namedUcsId);
  pFiler->wrInt16(static_cast<KaInt16>(p->m_orthoView));
  // The count goes ahead of the entries because the reader has no other mark for the end of the
  // list.
  pFiler->wrInt16(static_cast<KaInt16>(p->m_baseOrigins.length()));
  for (const Impl::BaseOrigin& entry : p->m_baseOrigins)
  {
    pFiler->wrInt16(entry.view);
    pFiler->wrPoint3d(entry.origin);
  }
}

void dxfOutOrtho(const Record* pRecord, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pRecord);
  const KaDb::DwgVersion version = pFiler->dwgVersion();
  // R14 leaves out what says nothing.
  const bool r14 = version == 20 || version == KaDb::kDHL_R14;
  // With R14 and no defaults asked for, a record with elevation 2.5 and no orthographic type gets
  // 146 but not 79. Versions outside the test above get both groups whatever they hold.
  if (!r14 || p->m_orthoView != KaDb::kNonOrthoView || pFiler->includesDefaultValues())
    pFiler->wrInt16(79, static_cast<KaInt16>(p->m_orthoView));
  if (!r14 || p->m_elevation != 0.0 || pFiler->includesDefaultValues())
    pFiler->wrDouble(146, p->m_elevation);
  // The orthographic type decides here, not the id: a null base id is still written when the type
  // is orthographic.
  if (p->m_orthoView != KaDb::kNonOrthoView)
    pFiler->wrObjectId(346, p->m_baseUcsId);
  // Each 71 must come directly before its 13, since dxfReadData begins an entry on 71 and gives
  // the point to the newest entry.
  for (const Impl::BaseOrigin& entry : p->m_baseOrigins)
  {
    pFiler->wrInt16(71, entry.view);
    pFiler->wrPoint3d(13, entry.origin);
  }
}
} // namespace

// Drives the described readers and writers; the order of the steps is the order of the data in the
// file. The orthographic data need two steps because DWG holds them only after R14, while
// dxfOutOrtho decides by version itself what to write.
template <>
struct KaDbClassDescription<KaDbUCSTableRecord>
{
  using Base = KaDbSymbolTableRecord;
  using Impl = KaDbUCSTableRecordImpl;
  using ImplBase = KaDbSymbolTableRecordImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_classDxfRead;
  // Points and vectors are custom steps (the described fields hold no vectors); DXF reading of the
  // class's groups is the implementation's dxfReadData.
  static constexpr auto kSteps = std::tuple_cat(
      kaSymbolRecordSteps<KaDbUCSTableRecord>(L"AcDbUCSTableRecord"),
      std::tuple(kaCustom<Record>("origin and axes", &dwgInAxes, &dwgOutAxes, nullptr, &dxfOutAxes),
                 kaCustom<Record>("orthographic UCS", &dwgInOrtho, &dwgOutOrtho, nullptr, nullptr,
                                  kaFrom(static_cast<KaDb::DwgVersion>(KaDb::kDHL_R14 + 1))),
                 kaCustom<Record>("orthographic UCS in DXF", nullptr, nullptr, nullptr, &dxfOutOrtho)));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_DB_DEFINE_FIXED_MEMBERS(KaDbUCSTableRecord, KaDbSymbolTableRecord, 63);

KaDbUCSTableRecordImpl* KaDbUCSTableRecordImpl::getImpl(const KaDbUCSTableRecord* pRecord)
{
  return static_cast<KaDbUCSTableRecordImpl*>(KaDbObjectImpl::getImpl(pRecord));
}

// Takes one DXF group into the matching member. Group 100, any group met while the section is
// negative, and codes not listed here go to the described reader, which also serves the base
// class.
int KaDbUCSTableRecordImpl::dxfReadData(void* pFilerData, int groupCode, void* pData)
{
  if (m_classDxfRead.section < 0 || groupCode == 100)
    return kadbDescribedDxfReadData<KaDbUCSTableRecord>(this, pFilerData, groupCode, pData);
  auto* pFiler = static_cast<KaDbDxfFiler*>(pFilerData);
  switch (groupCode)
  {
  case 10:
    pFiler->rdPoint3d(m_origin);
    return 0;
  case 11:
    pFiler->rdVector3d(m_xAxis);
    return 0;
  case 12:
    pFiler->rdVector3d(m_yAxis);
    return 0;
  case 71:
  {
    // The point stays as constructed until a 13 fills it; a 71 without a 13 still leaves an entry.
    BaseOrigin entry;
    entry.view = pFiler->rdInt16();
    m_baseOrigins.append(entry);
    return 0;
  }
  case 13:
    // The point of the entry its 71 began: with none begun, the array refuses the index.
    pFiler->rdPoint3d(m_baseOrigins.last().origin);
    return 0;
  case 79:
    m_orthoView = static_cast<KaDb::OrthographicView>(pFiler->rdInt16());
    return 0;
  case 146:
    m_elevation = pFiler->rdDouble();
    return 0;
  case 346:
    m_baseUcsId = pFiler->rdObjectId();
    return 0;
  default:
    return kadbDescribedDxfReadData<KaDbUCSTableRecord>(this, pFilerData, groupCode, pData);
  }
}

// A null audit does nothing here, because the repair without an audit belongs to composeForLoad.
void KaDbUCSTableRecordImpl::audit(KaDbAuditInfo* pAudit)
{
  if (!pAudit)
    return;
  KaDbObjectPtr pSelf = m_id.openObject(KaDb::kForRead, true);
  auditAxes(pAudit, pSelf.get());
}

// Collects the group codes that R12 DXF would lose and hands them over for a warning. One view
// origin and an elevation of 5.0 give 13, 71 and 146. The record's own values are not changed
// here, so the drawing in memory keeps them.
bool KaDbUCSTableRecordImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (saveType != KaDb::kDwg && version <= KaDb::kDHL_R12)
  {
    std::vector<int> codes;
    if (!m_baseOrigins.isEmpty())
      codes.insert(codes.end(), {13, 71});
    if (m_orthoView != KaDb::kNonOrthoView)
      codes.push_back(79);
    if (m_elevation != 0.0)
      codes.push_back(146);
    if (!KaDbObjectId(m_baseUcsId).isNull())
      codes.push_back(346);
    KaDbAbstractViewTableRecordImpl::warnGroupsLeftOut(pObject, codes, version);
  }
  return KaDbSymbolTableRecordImpl::decomposeObject(pObject, saveType, version);
}

void KaDbUCSTableRecordImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version,
                                            KaDbAuditInfo* pAudit)
{
  KaDbSymbolTableRecordImpl::composeForLoad(pObject, saveType, version);
  // With an audit the check is left to audit(), which passes the audit on to auditAxes; checking
  // here as well would handle the axes before the audit sees them.
  if (!pAudit)
    auditAxes(nullptr, pObject);
}

KaDbUCSTableRecord::KaDbUCSTableRecord() : KaDbSymbolTableRecord(new KaDbUCSTableRecordImpl) {}

KaDbUCSTableRecord::KaDbUCSTableRecord(KaDbSymbolTableRecordImpl* pImpl) : KaDbSymbolTableRecord(pImpl) {}

KaGePoint3d KaDbUCSTableRecord::origin() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_origin;
}

void KaDbUCSTableRecord::setOrigin(const KaGePoint3d& origin)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_origin = origin;
}

KaGeVector3d KaDbUCSTableRecord::xAxis() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_xAxis;
}

// The argument (3,4,0) is stored as (0.6,0.8,0). Each axis is set alone, and neither setter
// compares it with the other axis.
void KaDbUCSTableRecord::setXAxis(const KaGeVector3d& axis)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_xAxis = axis.normal(KaGeContext::gTol);
}

KaGeVector3d KaDbUCSTableRecord::yAxis() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_yAxis;
}

void KaDbUCSTableRecord::setYAxis(const KaGeVector3d& axis)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_yAxis = axis.normal(KaGeContext::gTol);
}

// The first entry of the view answers. Reading does not look for duplicates, so a file may bring
// two entries for one view.
KaGePoint3d KaDbUCSTableRecord::ucsBaseOrigin(KaDb::OrthographicView view) const
{
  assertReadEnabled();
  const Impl* p = Impl::getImpl(this);
  for (const Impl::BaseOrigin& entry : p->m_baseOrigins)
    if (entry.view == view)
      return entry.origin;
  return p->m_origin;
}

// Read access is enough to search the list; write access is demanded only once a change is
// certain, so removing an entry that does not exist leaves the record untouched. After a removal
// ucsBaseOrigin answers the record's origin: with that at (5,0,0), setting (0,0,0) makes the view
// answer (5,0,0).
void KaDbUCSTableRecord::setUcsBaseOrigin(const KaGePoint3d& origin, KaDb::OrthographicView view)
{
  assertReadEnabled();
  Impl* p = Impl::getImpl(this);
  // Measured as a distance within the point tolerance, so a point a rounding error away from zero
  // also counts as the origin.
  const bool atOrigin = (origin - KaGePoint3d()).length() <= KaGeContext::gZeroTol.equalPoint();
  for (unsigned i = 0; i < p->m_baseOrigins.length(); ++i)
  {
    if (p->m_baseOrigins[i].view != view)
      continue;
    assertWriteEnabled();
    if (atOrigin)
      p->m_baseOrigins.removeAt(i);
    else
      p->m_baseOrigins[i].origin = origin;
    // Returning at once matters after removeAt, which has shifted the later entries down by one.
    return;
  }
  if (atOrigin)
    return;
  assertWriteEnabled();
  p->m_baseOrigins.append(Impl::BaseOrigin{static_cast<KaInt16>(view), origin});
}

KaResult KaDbUCSTableRecord::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbUCSTableRecord::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbUCSTableRecord::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl* p = Impl::getImpl(this);
  // Groups 71 append, so reading into a record already filled would otherwise keep the old entries
  // ahead of the new ones.
  p->m_baseOrigins.clear();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  if (res != eOk)
    return res;
  // The axes can be judged only when all groups are in. Other filers skip this check, as
  // composeForLoad makes it for a loaded record.
  if (pFiler->filerType() == KaDb::kBagFiler && !p->auditAxes(nullptr, nullptr))
    return eInvalidInput;
  return eOk;
}

void KaDbUCSTableRecord::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

// R12 output writes no view origins, so the list is emptied to keep none from before the read.
KaResult KaDbUCSTableRecord::dxfInFields_R12(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  Impl::getImpl(this)->m_baseOrigins.clear();
  return KaDbSymbolTableRecord::dxfInFields_R12(pFiler);
}

// The base class's groups come first, then the origin and axes; the view origins, elevation and
// orthographic data are not written here.
void KaDbUCSTableRecord::dxfOutFields_R12(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbSymbolTableRecord::dxfOutFields_R12(pFiler);
  const Impl* p = Impl::getImpl(this);
  pFiler->wrPoint3d(10, p->m_origin);
  pFiler->wrVector3d(11, p->m_xAxis);
  pFiler->wrVector3d(12, p->m_yAxis);
}
