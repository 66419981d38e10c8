/*
 * Keeps an ordered list of entity ids with a description and two flags, and files it to DWG and
 * DXF. The field order stands in KaDbClassDescription<KaDbGroup>; the four filing overrides pass
 * on to the described-filing templates, and the list itself goes through the custom members step.
 * Reading DXF takes another way: dxfInFields empties the list, then dxfReadOwn adds an id for a
 * 340 group. The data lie in KaDbGroupImpl, and the public methods assert read or write access
 * before they return or change them.
 */
#include "KaDbGroup.h"
#include "KaDbGroupImpl.h"

#include "KaDbDictionary.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
// Declared ahead of the class description, whose step table names these functions before their
// bodies appear.
KaResult dwgInMembers(KaDbGroup* pGroup, KaDbDwgFiler* pFiler);
void dwgOutMembers(const KaDbGroup* pGroup, KaDbDwgFiler* pFiler);
void dxfOutMembers(const KaDbGroup* pGroup, KaDbDxfFiler* pFiler);
} // namespace

// DXF: description, unnamed, selectable, the members (340 each); DWG the same, with their count.
template <>
struct KaDbClassDescription<KaDbGroup>
{
  using Base = KaDbObject;
  using Impl = KaDbGroupImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The order of the steps is the order in the file, so moving one changes the format. The members
  // step has no DXF read function (the nullptr): the ids come as single 340 groups, which
  // dxfReadOwn takes.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbGroup"), kaField<&Impl::m_description, 300, KaDbDwgOp::kString>("description"),
      kaField<&Impl::m_unnamed, 70, KaDbDwgOp::kInt16>("unnamed", 0),
      kaField<&Impl::m_selectable, 71, KaDbDwgOp::kInt16>("selectable", 1),
      kaCustom<KaDbGroup>("members", dwgInMembers, dwgOutMembers, nullptr, dxfOutMembers));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_FIXED_TYPE_DEFINE_MEMBERS(KaDbGroup, KaDbObject, 72, L"AcDbGroup", L"GROUP")

namespace
{
// Members written to a file: erased ones are left out, each named.
template <class Write>
void eachWrittenMember(const KaDbGroup* pGroup, int filerType, const Write& write)
{
  // Both writers pass through here, so DWG and DXF leave out the same members.
  for (const KaDbObjectId& id : KaDbGroupImpl::getImpl(pGroup)->m_members)
  {
    // A filer that is not a file filer gets the list unfiltered, null and erased ids included, so
    // a copy in memory keeps the same members in the same places.
    if (filerType == KaDb::kFileFiler && (id.isNull() || id.isErased()))
    {
      kaEntityWarn(pGroup, L"GROUP", L"member handle " + id.getHandle().ascii() + L" left out, it is erased");
      continue;
    }
    write(id);
  }
}

KaResult dwgInMembers(KaDbGroup* pGroup, KaDbDwgFiler* pFiler)
{
  KaDbGroupImpl* p = KaDbGroupImpl::getImpl(pGroup);
  // The count is checked before the list is cleared: a negative one, or one above 0x3FFFFFF
  // (67,108,863), ends the read with the old members still in place.
  const KaInt32 count = pFiler->rdInt32();
  if (count < 0 || count > 0x3FFFFFF)
    return eMakeMeProxy;
  p->m_members.clear();
  for (KaInt32 i = 0; i < count; ++i)
    p->m_members.push_back(pFiler->rdHardPointerId());
  return eOk;
}

void dwgOutMembers(const KaDbGroup* pGroup, KaDbDwgFiler* pFiler)
{
  std::vector<KaDbObjectId> ids;
  // The ids are collected first because their count goes ahead of them and must match what is
  // really written: 5 members of which 2 are erased give a count of 3 and three ids.
  eachWrittenMember(pGroup, pFiler->filerType(), [&](const KaDbObjectId& id) { ids.push_back(id); });
  pFiler->wrInt32(static_cast<KaInt32>(ids.size()));
  for (const KaDbObjectId& id : ids)
    pFiler->wrHardPointerId(id);
}

void dxfOutMembers(const KaDbGroup* pGroup, KaDbDxfFiler* pFiler)
{
  eachWrittenMember(pGroup, pFiler->filerType(), [&](const KaDbObjectId& id) { pFiler->wrObjectId(340, id); });
}
} // namespace

KaDbGroupImpl* KaDbGroupImpl::getImpl(const KaDbGroup* pObject)
{
  return static_cast<KaDbGroupImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbGroupImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbGroup>(this, pFiler, groupCode, pData);
}

bool KaDbGroupImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (groupCode != 340)
    return false;
  // A null id is read, so that its group is used up, but it is not stored.
  const KaDbObjectId id = pFiler->rdObjectId();
  if (!id.isNull())
    m_members.push_back(id);
  return true;
}

void KaDbGroupImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  std::vector<KaDbObjectId> kept;
  for (const KaDbObjectId& id : m_members)
  {
    // kept holds the members passed so far, so the first of two equal ids stays and the later one
    // is reported: A, B, A leaves A, B and gives one finding.
    const bool duplicate = std::find(kept.begin(), kept.end(), id) != kept.end();
    bool missing = id.isNull() || id.isErased() || id.database() != database();
    if (!missing)
      missing = id.openObject(KaDb::kForRead).isNull();
    if (!missing && !duplicate)
    {
      kept.push_back(id);
      continue;
    }
    kaEntityAuditFinding(pAudit, m_id, L"GROUP", L"member handle " + id.getHandle().ascii(),
                         KaString(duplicate ? L"listed twice" : L"erased or not in the drawing"), KaString(L"removed"));
  }
  // The findings are reported in either mode; the list is replaced only when errors are to be
  // fixed.
  if (pAudit->fixErrors())
    m_members = kept;
}

KaResult KaDbGroup::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbGroup::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbGroup::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  // dxfReadOwn only appends, so without this a second read would add to the old members.
  KaDbGroupImpl::getImpl(this)->m_members.clear();
  return kadbDescribedDxfIn(this, pFiler);
}

void KaDbGroup::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaDbGroup::KaDbGroup() : KaDbObject(new KaDbGroupImpl)
{
  // Takes the defaults given in the step table: unnamed 0, selectable 1.
  kadbDescribedDefaults<KaDbGroup>(*KaDbGroupImpl::getImpl(this));
}

KaString KaDbGroup::name() const
{
  assertReadEnabled();
  // The group does not store its name: it asks the owning dictionary for the key of its own id. An
  // owner that is null, erased or no dictionary gives an empty string.
  const KaDbObjectId owner = ownerId();
  if (owner.isNull() || owner.isErased())
    return KaString();
  KaSmartPtr<KaDbDictionary> pDict = KaDbDictionary::cast(owner.openObject(KaDb::kForRead).get());
  return pDict.isNull() ? KaString() : pDict->nameAt(objectId());
}

KaString KaDbGroup::description() const
{
  assertReadEnabled();
  return KaDbGroupImpl::getImpl(this)->m_description;
}

void KaDbGroup::setDescription(const KaString& description)
{
  assertWriteEnabled();
  KaDbGroupImpl::getImpl(this)->m_description = description;
}

bool KaDbGroup::isSelectable() const
{
  assertReadEnabled();
  return KaDbGroupImpl::getImpl(this)->m_selectable != 0;
}

void KaDbGroup::setSelectable(bool on)
{
  assertWriteEnabled();
  KaDbGroupImpl::getImpl(this)->m_selectable = on ? 1 : 0;
}

bool KaDbGroup::isAnonymous() const
{
  assertReadEnabled();
  return KaDbGroupImpl::getImpl(this)->m_unnamed != 0;
}

void KaDbGroup::setAnonymous(bool on)
{
  assertWriteEnabled();
  KaDbGroupImpl::getImpl(this)->m_unnamed = on ? 1 : 0;
}

int KaDbGroup::numEntities() const
{
  assertReadEnabled();
  // Counts the ids as stored, erased ones included.
  return static_cast<int>(KaDbGroupImpl::getImpl(this)->m_members.size());
}

std::vector<KaDbObjectId> KaDbGroup::allEntityIds() const
{
  assertReadEnabled();
  return KaDbGroupImpl::getImpl(this)->m_members;
}

bool KaDbGroup::has(const KaDbObjectId& id) const
{
  assertReadEnabled();
  const auto& m = KaDbGroupImpl::getImpl(this)->m_members;
  return std::find(m.begin(), m.end(), id) != m.end();
}

KaResult KaDbGroup::append(const KaDbObjectId& id)
{
  // Refused ids return before the write check, so they do not open the group for a change.
  if (id.isNull() || has(id))
    return eInvalidInput;
  assertWriteEnabled();
  KaDbGroupImpl::getImpl(this)->m_members.push_back(id);
  return eOk;
}

KaResult KaDbGroup::remove(const KaDbObjectId& id)
{
  auto& m = KaDbGroupImpl::getImpl(this)->m_members;
  auto at = std::find(m.begin(), m.end(), id);
  if (at == m.end())
    return eInvalidInput;
  assertWriteEnabled();
  m.erase(at);
  return eOk;
}

void KaDbGroup::clear()
{
  assertWriteEnabled();
  KaDbGroupImpl::getImpl(this)->m_members.clear();
}
