/*
 * Files a record that is nothing but a run of integers, through four free functions that one
 * custom step ties to the class. The readers fill the Impl in place, the writers send the same
 * fields back in the same order, and the getters hand out what the record holds. Nothing but
 * position tells one integer from the next, so a change of order in one function has to be made in
 * all four.
 */
#include "KaDbPersSubentManager.h"
#include "KaDbPersSubentManagerImpl.h"

#include "KaDbAssocFilingSteps.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbPersSubentManagerImpl;
using Manager = KaDbPersSubentManager;

constexpr const wchar_t* kMarker = L"AcDbPersSubentManager";
constexpr const wchar_t* kSecond = L"second entries";

KaResult dwgIn(Manager* pManager, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pManager);
  // The version goes straight into m_version, and one that is not accepted ends the read before
  // the head or the entries are touched.
  if (kaAssocKnownVersion(pFiler, p->m_version, 2) != eOk)
    return eNotImplementedYet;
  for (KaInt32& value : p->m_head)
    value = pFiler->rdInt32();
  // The form of the second list's entries is not known, so they could not be stepped over to reach
  // the count that follows. The version and the head have been replaced by then.
  if (pFiler->rdInt32() != 0)
    return eInvalidInput; // kSecond
  p->m_entries.resize(kaAssocDwgCount(pFiler));
  for (KaInt32& entry : p->m_entries)
    entry = pFiler->rdInt32();
  return eOk;
}

void dwgOut(const Manager* pManager, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pManager);
  pFiler->wrInt32(p->m_version);
  for (KaInt32 value : p->m_head)
    pFiler->wrInt32(value);
  // Holds the place of the second list's count. Without it dwgIn would take the entry count for
  // that one and refuse any manager that has entries.
  pFiler->wrInt32(0);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_entries.size()));
  for (KaInt32 entry : p->m_entries)
    pFiler->wrInt32(entry);
}

KaResult dxfIn(Manager* pManager, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pManager);
  KaDbAssocDxfCursor in(pFiler, kMarker);
  p->m_version = in.version(90, 2);
  for (KaInt32& value : p->m_head)
    value = in.int32(90);
  in.none(90, kSecond);
  p->m_entries.resize(in.count(90));
  for (KaInt32& entry : p->m_entries)
    entry = in.int32(90);
  in.end();
  return eOk;
}

void dxfOut(const Manager* pManager, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pManager);
  // A new manager with the single entry 7 goes out as 2, then 0, 2, 0, then 0, then 1, then 7, all
  // under group 90.
  pFiler->wrInt32(90, p->m_version);
  for (KaInt32 value : p->m_head)
    pFiler->wrInt32(90, value);
  pFiler->wrInt32(90, 0);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_entries.size()));
  for (KaInt32 entry : p->m_entries)
    pFiler->wrInt32(90, entry);
}
} // namespace

// DXF and DWG alike, each integer a 90 group or a long: version, three values, the second list (empty),
// the count of entries and the entries. Files of 2000 and 2018 give this one form.
template <>
struct KaDbClassDescription<KaDbPersSubentManager>
{
  using Base = KaDbObject;
  using Impl = KaDbPersSubentManagerImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(kMarker), kaCustom<KaDbPersSubentManager>("manager", dwgIn, dwgOut, dxfIn, dxfOut));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbPersSubentManager, KaDbObject, L"AcDbPersSubentManager",
                                   L"ACDBPERSSUBENTMANAGER", KaDb::kDHL_2013, 0, 1024, L"AcDbPersSubentManager", 0)

KaDbPersSubentManager::KaDbPersSubentManager() : KaDbObject(new KaDbPersSubentManagerImpl)
{
}

KaDbPersSubentManagerImpl* KaDbPersSubentManagerImpl::getImpl(const KaDbPersSubentManager* pObject)
{
  return static_cast<KaDbPersSubentManagerImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbPersSubentManagerImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbPersSubentManager>(this, pFiler, groupCode, pData);
}

KaInt32 KaDbPersSubentManager::headValue(int i) const
{
  assertReadEnabled();
  // An index outside 0 to 2 gives 0, which a caller can't tell from a stored 0.
  return i >= 0 && i < 3 ? Impl::getImpl(this)->m_head[i] : 0;
}

std::vector<KaInt32> KaDbPersSubentManager::entries() const
{
  assertReadEnabled();
  // Returned by value, so changing the result leaves the record alone.
  return Impl::getImpl(this)->m_entries;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbPersSubentManager)
