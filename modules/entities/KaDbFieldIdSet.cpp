/*
 * Files a list of object ids to DWG and DXF, edits it and repairs it on audit. The callbacks at
 * the top are bound into the step tuple of the class description, and the public filing methods
 * only assert access and hand over to the described filing. The state is the id vector and one
 * flag in the Impl record. Adding keeps an id from being listed twice, but reading does not check
 * this, so duplicates from a file stay until an audit that fixes errors.
 */
#include "KaDbFieldIdSet.h"
#include "KaDbFieldIdSetImpl.h"

#include "KaDbAuditInfo.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <algorithm>

namespace
{
using Impl = KaDbFieldIdSetImpl;

KaResult dwgInIds(KaDbFieldIdSet* pList, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pList);
  const KaInt32 count = pFiler->rdInt32();
  // Checked before anything is stored, so a refused count leaves the old flag and ids as they
  // were.
  if (count < 0 || count > 0x3FFFFFF)
    return eMakeMeProxy;
  // The flag lies between the count and the ids, so it must be read here, in the order dwgOutIds
  // writes.
  p->m_flag = pFiler->rdBool();
  p->m_ids.clear();
  for (KaInt32 i = 0; i < count; ++i)
    p->m_ids.push_back(pFiler->rdSoftPointerId());
  return eOk;
}

void dwgOutIds(const KaDbFieldIdSet* pList, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pList);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_ids.size()));
  pFiler->wrBool(p->m_flag);
  for (const KaDbObjectId& id : p->m_ids)
    pFiler->wrSoftPointerId(id);
}

// Read at the marker: the ids use the owner's group code, which the object's own reading would take.
KaResult dxfInIds(KaDbFieldIdSet* pList, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pList);
  p->m_ids.clear();
  while (!pFiler->atEOF() && !pFiler->atEndOfObject())
  {
    const int code = pFiler->nextItem();
    if (code == 90)
      pFiler->rdInt32(); // the ids that follow are what counts
    else if (code == 330)
      p->m_ids.push_back(pFiler->rdObjectId());
    else
    {
      // This group belongs to the step after the ids, the AcDbFieldList marker, so it has to be
      // handed back.
      pFiler->pushBackItem();
      break;
    }
  }
  return eOk;
}

void dxfOutIds(const KaDbFieldIdSet* pList, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pList);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_ids.size()));
  for (const KaDbObjectId& id : p->m_ids)
    pFiler->wrObjectId(330, id);
}
} // namespace

// DXF: the id set (count, each id) under its own marker, then the list's empty marker; DWG: count, a
// flag, the ids.
template <>
struct KaDbClassDescription<KaDbFieldIdSet>
{
  using Base = KaDbObject;
  using Impl = KaDbFieldIdSetImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbIdSet"), kaCustom<KaDbFieldIdSet>("ids", dwgInIds, dwgOutIds, dxfInIds, dxfOutIds),
                 kaMarker(L"AcDbFieldList"));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS(KaDbFieldIdSet, KaDbFieldList, L"AcDbFieldList", L"FIELDLIST", KaDb::kDHL_2004, 0, 1152,
                             L"ObjectDBX Classes")

KaDbFieldIdSetImpl* KaDbFieldIdSetImpl::getImpl(const KaDbFieldIdSet* pObject)
{
  return static_cast<KaDbFieldIdSetImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbFieldIdSetImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbFieldIdSet>(this, pFiler, groupCode, pData);
}

// Takes no group itself, since dxfInIds reads the whole id run in one go.
bool KaDbFieldIdSetImpl::dxfReadOwn(KaDbDxfFiler*, int)
{
  return false;
}

// A field that is gone, or listed twice, is taken out of the list.
void KaDbFieldIdSetImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  std::vector<KaDbObjectId> kept;
  for (const KaDbObjectId& id : m_ids)
  {
    // The first listing stays and later ones go: the ids A, B, A leave A, B and one finding for
    // the second A.
    const bool twice = std::find(kept.begin(), kept.end(), id) != kept.end();
    if (!id.isNull() && !id.isErased() && !twice)
    {
      kept.push_back(id);
      continue;
    }
    kaEntityAuditFinding(pAudit, m_id, L"FIELDLIST", L"field handle " + id.getHandle().ascii(),
                         KaString(id.isNull() ? L"no object" : twice ? L"listed twice" : L"erased"),
                         KaString(L"removed from the list"));
  }
  // Findings are reported either way, but the list changes only when errors are to be fixed. The
  // kept ids are a filtered copy in the old order, so equal sizes mean that nothing was dropped.
  if (pAudit->fixErrors() && kept.size() != m_ids.size())
    m_ids = kept;
}

KaDbFieldIdSet::KaDbFieldIdSet() : KaDbFieldList(new KaDbFieldIdSetImpl) {}

void KaDbFieldIdSet::addField(const KaDbObjectId& fieldId)
{
  if (fieldId.isNull())
    throw KaError(eNullObjectId);
  auto& ids = Impl::getImpl(this)->m_ids;
  // Tested before the write assertion, so adding an id that is already listed asks for no write
  // access and changes nothing.
  if (std::find(ids.begin(), ids.end(), fieldId) != ids.end())
    return;
  assertWriteEnabled();
  ids.push_back(fieldId);
}

KaResult KaDbFieldIdSet::removeField(const KaDbObjectId& fieldId)
{
  auto& ids = Impl::getImpl(this)->m_ids;
  const auto at = std::find(ids.begin(), ids.end(), fieldId);
  // A missing id likewise returns before write access is asserted.
  if (at == ids.end())
    return eKeyNotFound;
  assertWriteEnabled();
  ids.erase(at);
  return eOk;
}

int KaDbFieldIdSet::numFields() const
{
  assertReadEnabled();
  return static_cast<int>(Impl::getImpl(this)->m_ids.size());
}

std::vector<KaDbObjectId> KaDbFieldIdSet::fieldIds() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_ids;
}

KaResult KaDbFieldIdSet::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbFieldIdSet::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbFieldIdSet::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbFieldIdSet::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
