#include "KaDbAssocPersSubentManager.h"
#include "KaDbAssocPersSubentManagerImpl.h"

#include "KaDbAssocFilingSteps.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaBitBinaryData.h"
#include "KaDwgStream.h"
#include "KaStaticRxObject.h"

namespace
{
using Impl = KaDbAssocPersSubentManagerImpl;
using Manager = KaDbAssocPersSubentManager;

constexpr const wchar_t* kMarker = L"AcDbAssocPersSubentManager";

// Version 2 gives two lists of ids before the third; version 1 (2000_Cone.dwg, example_2000.dwg and its
// DXF twin) one.
bool isKnownVersion(KaInt32 version)
{
  return version == 1 || version == 2;
}

int listsOf(KaInt32 version)
{
  return version == 1 ? 1 : 2;
}

// Whether the integers from `at` on are the lists that close the data: each list a count and its ids
// (version 1: one list), then the third list's count, 0.
bool listsReadFrom(KaInt32 version, const std::vector<KaInt32>& all, std::size_t at)
{
  for (int list = 0; list < listsOf(version); ++list)
  {
    if (at >= all.size() || all[at] < 0 || static_cast<std::size_t>(all[at]) >= all.size() - at)
      return false;
    at += 1 + static_cast<std::size_t>(all[at]);
  }
  return at + 1 == all.size() && all[at] == 0;
}

// Where the lists begin in the integers that follow a count of records. A file does not say where its
// records end; the lists' form tells it when exactly one place (after one integer of records at least)
// reads as the lists to the end. None, or more than one, and the records' end is not known: 0.
std::size_t listsStart(KaInt32 version, const std::vector<KaInt32>& all)
{
  std::size_t found = 0;
  for (std::size_t at = 1; at < all.size(); ++at)
    if (listsReadFrom(version, all, at))
    {
      if (found)
        return 0;
      found = at;
    }
  return found;
}

// The records' integers and the lists, from what follows a count of records; false when their division
// is not known.
bool takeRecordsAndLists(Impl* p, const std::vector<KaInt32>& all)
{
  std::size_t at = listsStart(p->m_version, all);
  if (at == 0)
    return false;
  p->m_recordData.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(at));
  for (int list = 0; list < 2; ++list)
  {
    std::vector<KaInt32>& ids = p->m_ids[list];
    ids.clear();
    if (list >= listsOf(p->m_version))
      continue;
    const std::size_t n = static_cast<std::size_t>(all[at++]);
    ids.assign(all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  }
  return true;
}

// A file's records and lists: every long up to the closing bit, the last bit of the object's data.
KaResult dwgInRecordsAndLists(Impl* p, KaDbDwgFiler* pFiler)
{
  KaBitBinaryData bits;
  const KaUInt64 nBits = kaDwgReadEndBits(pFiler, bits);
  KaStaticRxObject<KaDwgStream> in;
  in.openR(&bits);
  std::vector<KaInt32> all;
  try
  {
    while (nBits - in.bitPosition() > 1)
    {
      if (all.size() > static_cast<std::size_t>(KaDbAssocDxfCursor::kMaxCount))
        return eNotImplementedYet;
      all.push_back(in.rdInt32());
    }
  }
  catch (const KaError&)
  {
    return eNotImplementedYet; // a long runs past the data: not all longs
  }
  if (in.bitPosition() + 1 != nBits || !takeRecordsAndLists(p, all))
    return eNotImplementedYet;
  p->m_flag = in.rdBool();
  return eOk;
}

KaResult dwgIn(Manager* pManager, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pManager);
  p->m_version = pFiler->rdInt32();
  if (!isKnownVersion(p->m_version))
    return eNotImplementedYet;
  for (KaInt32& value : p->m_head)
    value = pFiler->rdInt32();
  p->m_lastId = pFiler->rdInt32();
  p->m_records = pFiler->rdInt32();
  p->m_recordData.clear();
  if (p->m_records < 0)
    return eNotImplementedYet;
  if (p->m_records != 0)
  {
    if (pFiler->filerType() == KaDb::kFileFiler)
      return dwgInRecordsAndLists(p, pFiler);
    // Other filers (copies, undo) give the count of the records' integers.
    p->m_recordData.resize(kaAssocDwgCount(pFiler));
    for (KaInt32& value : p->m_recordData)
      value = pFiler->rdInt32();
  }
  for (int list = 0; list < 2; ++list)
  {
    std::vector<KaInt32>& ids = p->m_ids[list];
    ids.clear();
    if (list >= listsOf(p->m_version))
      continue;
    ids.resize(kaAssocDwgCount(pFiler));
    for (KaInt32& id : ids)
      id = pFiler->rdInt32();
  }
  if (pFiler->rdInt32() != 0)
    return eNotImplementedYet; // a third list, empty in every drawing seen
  p->m_flag = pFiler->rdBool();
  return eOk;
}

void dwgOut(const Manager* pManager, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pManager);
  pFiler->wrInt32(p->m_version);
  for (KaInt32 value : p->m_head)
    pFiler->wrInt32(value);
  pFiler->wrInt32(p->m_lastId);
  pFiler->wrInt32(p->m_records);
  if (p->m_records != 0)
  {
    if (pFiler->filerType() != KaDb::kFileFiler)
      pFiler->wrInt32(static_cast<KaInt32>(p->m_recordData.size()));
    for (KaInt32 value : p->m_recordData)
      pFiler->wrInt32(value);
  }
  for (int list = 0; list < listsOf(p->m_version); ++list)
  {
    pFiler->wrInt32(static_cast<KaInt32>(p->m_ids[list].size()));
    for (KaInt32 id : p->m_ids[list])
      pFiler->wrInt32(id);
  }
  pFiler->wrInt32(0);
  pFiler->wrBool(p->m_flag);
}

KaResult dxfIn(Manager* pManager, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pManager);
  KaDbAssocDxfCursor in(pFiler, kMarker);
  p->m_version = in.int32(90);
  if (!isKnownVersion(p->m_version))
    kaAssocKnownVersion(p->m_version, 2, kMarker);
  for (KaInt32& value : p->m_head)
    value = in.int32(90);
  p->m_lastId = in.int32(90);
  p->m_records = in.count(90);
  p->m_recordData.clear();
  if (p->m_records != 0)
  {
    std::vector<KaInt32> all;
    while (in.at(90) && all.size() <= static_cast<std::size_t>(KaDbAssocDxfCursor::kMaxCount))
      all.push_back(in.int32(90));
    if (!takeRecordsAndLists(p, all))
      in.fail(KaString().format(L"records (%d) whose end is not known: no one place where the lists after them begin",
                                p->m_records));
  }
  else
  {
    for (int list = 0; list < 2; ++list)
    {
      std::vector<KaInt32>& ids = p->m_ids[list];
      ids.clear();
      if (list >= listsOf(p->m_version))
        continue;
      ids.resize(in.count(90));
      for (KaInt32& id : ids)
        id = in.int32(90);
    }
    in.none(90, L"ids of a third list");
  }
  p->m_flag = in.flag(290);
  in.end();
  return eOk;
}

void dxfOut(const Manager* pManager, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pManager);
  pFiler->wrInt32(90, p->m_version);
  for (KaInt32 value : p->m_head)
    pFiler->wrInt32(90, value);
  pFiler->wrInt32(90, p->m_lastId);
  pFiler->wrInt32(90, p->m_records);
  for (KaInt32 value : p->m_recordData)
    pFiler->wrInt32(90, value);
  for (int list = 0; list < listsOf(p->m_version); ++list)
  {
    pFiler->wrInt32(90, static_cast<KaInt32>(p->m_ids[list].size()));
    for (KaInt32 id : p->m_ids[list])
      pFiler->wrInt32(90, id);
  }
  pFiler->wrInt32(90, 0);
  pFiler->wrBool(290, p->m_flag);
}
} // namespace

// DXF and DWG alike, each integer a 90 group or a long: version, three values, the last id, the count of
// records and their integers (another filer than a file's gives their number first), two counted lists of
// ids (version 1: one), an empty third list, then the flag (290, a bit).
template <>
struct KaDbClassDescription<KaDbAssocPersSubentManager>
{
  using Base = KaDbObject;
  using Impl = KaDbAssocPersSubentManagerImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps =
      std::tuple(kaMarker(kMarker), kaCustom<KaDbAssocPersSubentManager>("manager", dwgIn, dwgOut, dxfIn, dxfOut));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbAssocPersSubentManager, KaDbObject, L"AcDbAssocPersSubentManager",
                                   L"ACDBASSOCPERSSUBENTMANAGER", KaDb::kDHL_2013, 0, 1024, L"ObjectDBX Classes", 0)

KaDbAssocPersSubentManager::KaDbAssocPersSubentManager() : KaDbObject(new KaDbAssocPersSubentManagerImpl)
{
}

KaDbAssocPersSubentManagerImpl* KaDbAssocPersSubentManagerImpl::getImpl(const KaDbAssocPersSubentManager* pObject)
{
  return static_cast<KaDbAssocPersSubentManagerImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbAssocPersSubentManagerImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbAssocPersSubentManager>(this, pFiler, groupCode, pData);
}

KaInt32 KaDbAssocPersSubentManager::lastId() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_lastId;
}

KaInt32 KaDbAssocPersSubentManager::recordCount() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_records;
}

std::vector<KaInt32> KaDbAssocPersSubentManager::recordData() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_recordData;
}

std::vector<KaInt32> KaDbAssocPersSubentManager::ids(int list) const
{
  assertReadEnabled();
  return list == 0 || list == 1 ? Impl::getImpl(this)->m_ids[list] : std::vector<KaInt32>();
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbAssocPersSubentManager)
