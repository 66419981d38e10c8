#include "KaDbAssocPersSubentManager.h"
#include "KaDbAssocPersSubentManagerImpl.h"

#include "KaDbAssocFilingSteps.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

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

KaResult dwgIn(Manager* pManager, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pManager);
  p->m_version = pFiler->rdInt32();
  if (!isKnownVersion(p->m_version))
    return eNotImplementedYet;
  for (KaInt32& value : p->m_head)
    value = pFiler->rdInt32();
  p->m_lastId = pFiler->rdInt32();
  // Records: their form is not known, the file's data stays a proxy.
  if (pFiler->rdInt32() != 0)
    return eNotImplementedYet;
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
  pFiler->wrInt32(0);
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
  in.none(90, L"records");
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
  pFiler->wrInt32(90, 0);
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
// records (0), two counted lists of ids (version 1: one), an empty third list, then the flag (290, a bit).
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

std::vector<KaInt32> KaDbAssocPersSubentManager::ids(int list) const
{
  assertReadEnabled();
  return list == 0 || list == 1 ? Impl::getImpl(this)->m_ids[list] : std::vector<KaInt32>();
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbAssocPersSubentManager)
