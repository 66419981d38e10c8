/*
 * Stores and files a list of sections together with a flag that asks for a full update. In DWG one
 * step moves both at once; in DXF the flag is a field of its own, while dxfOutSections writes the
 * list and dxfReadOwn takes it in group by group. The public getters and setters work on the same
 * record, reached through getImpl, and pass lists as copies.
 */
#include "KaDbSectionManager.h"
#include "KaDbSectionManagerImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
// DWG: the fields of DXF in its order, the sections in the handle stream.
KaResult dwgInSections(KaDbSectionManager* pManager, KaDbDwgFiler* pFiler)
{
  KaDbSectionManagerImpl* p = KaDbSectionManagerImpl::getImpl(pManager);
  p->m_fullUpdate = pFiler->rdInt16();
  const KaInt32 n = pFiler->rdInt32();
  // Tested before the clear, so a negative count leaves the old list in place; the flag has been
  // replaced by then.
  if (n < 0)
    return eInvalidInput;
  p->m_sections.clear();
  for (KaInt32 i = 0; i < n; ++i)
    p->m_sections.push_back(pFiler->rdSoftPointerId());
  return eOk;
}

// Must mirror dwgInSections: a 16-bit flag, a 32-bit count, then that many soft pointers.
void dwgOutSections(const KaDbSectionManager* pManager, KaDbDwgFiler* pFiler)
{
  const KaDbSectionManagerImpl* p = KaDbSectionManagerImpl::getImpl(pManager);
  pFiler->wrInt16(p->m_fullUpdate);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_sections.size()));
  for (const KaDbSoftPointerId& id : p->m_sections)
    pFiler->wrSoftPointerId(id);
}

void dxfOutSections(const KaDbSectionManager* pManager, KaDbDxfFiler* pFiler)
{
  const KaDbSectionManagerImpl* p = KaDbSectionManagerImpl::getImpl(pManager);
  pFiler->wrInt32(90, static_cast<KaInt32>(p->m_sections.size()));
  for (const KaDbSoftPointerId& id : p->m_sections)
    pFiler->wrObjectId(330, id);
}
} // namespace

// DXF: whether it needs a full update (70), the count of sections (90) and each one (330).
template <>
struct KaDbClassDescription<KaDbSectionManager>
{
  using Base = KaDbObject;
  using Impl = KaDbSectionManagerImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  // The list has two custom steps because its place differs by format: "sections" has the DWG
  // functions, and "section list" has the DXF writer, which puts 90 and 330 after the 70. The
  // flag's field does nothing in DWG, since the first step has already moved it.
  static constexpr auto kSteps = std::tuple(
      kaMarker(L"AcDbSectionManager"),
      kaCustom<KaDbSectionManager>("sections", dwgInSections, dwgOutSections, nullptr, nullptr),
      kaField<&Impl::m_fullUpdate, 70, KaDbDwgOp::kNone>("requires full update", 0),
      kaCustom<KaDbSectionManager>("section list", nullptr, nullptr, nullptr, dxfOutSections));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbSectionManager, KaDbObject, L"AcDbSectionManager", L"SECTIONMANAGER",
                                   KaDb::kDHL_2007, 0, 1025, L"ObjectDBX Classes", 0)

KaDbSectionManager::KaDbSectionManager() : KaDbObject(new KaDbSectionManagerImpl)
{
}

KaDbSectionManagerImpl* KaDbSectionManagerImpl::getImpl(const KaDbSectionManager* pObject)
{
  return static_cast<KaDbSectionManagerImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbSectionManagerImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbSectionManager>(this, pFiler, groupCode, pData);
}

// The 90 starts the list afresh and each 330 appends to it, so the 90 has to come first: 90 = 2,
// then 330 A and 330 B, gives [A, B], while a 330 ahead of the 90 would be cleared away. False
// means the code was not taken here.
bool KaDbSectionManagerImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (groupCode == 90)
  {
    // Read to move past the value; the length of the list comes from the 330 groups themselves.
    pFiler->rdInt32();
    m_sections.clear();
    return true;
  }
  if (groupCode == 330)
  {
    m_sections.push_back(KaDbSoftPointerId(pFiler->rdObjectId()));
    return true;
  }
  return false;
}

bool KaDbSectionManager::requiresFullUpdate() const
{
  assertReadEnabled();
  return KaDbSectionManagerImpl::getImpl(this)->m_fullUpdate != 0;
}

void KaDbSectionManager::setRequiresFullUpdate(bool on)
{
  assertWriteEnabled();
  // Reduces the flag to 1 or 0, though a file may have given another non-zero number, which the
  // getter also takes as true.
  KaDbSectionManagerImpl::getImpl(this)->m_fullUpdate = on ? 1 : 0;
}

std::vector<KaDbObjectId> KaDbSectionManager::sectionIds() const
{
  assertReadEnabled();
  const auto& list = KaDbSectionManagerImpl::getImpl(this)->m_sections;
  return std::vector<KaDbObjectId>(list.begin(), list.end());
}

void KaDbSectionManager::setSectionIds(const std::vector<KaDbObjectId>& ids)
{
  assertWriteEnabled();
  auto& list = KaDbSectionManagerImpl::getImpl(this)->m_sections;
  list.assign(ids.begin(), ids.end());
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbSectionManager)
