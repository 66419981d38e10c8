#include "KaDbSectionSettings.h"
#include "KaDbSectionSettingsImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"
#include "KaResBufFiling.h"

namespace
{
KaResult dwgInData(KaDbSectionSettings* pSettings, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    return eMakeMeProxy;
  KaDbSectionSettingsImpl* p = KaDbSectionSettingsImpl::getImpl(pSettings);
  const KaInt32 n = pFiler->rdInt32();
  if (n < 0)
    return eMakeMeProxy;
  p->m_data.clear();
  for (KaInt32 i = 0; i < n; ++i)
    p->m_data.push_back(readResBuf(pFiler));
  return eOk;
}

void dwgOutData(const KaDbSectionSettings* pSettings, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    throw KaError(eNotImplementedYet, KaString(L"the DWG file form of section settings"));
  const KaDbSectionSettingsImpl* p = KaDbSectionSettingsImpl::getImpl(pSettings);
  pFiler->wrInt32(static_cast<KaInt32>(p->m_data.size()));
  for (const KaResBufPtr& rb : p->m_data)
    writeResBuf(pFiler, rb.get());
}

// Read on from the marker to the end of the object: the runs repeat codes and nest.
KaResult dxfInData(KaDbSectionSettings* pSettings, KaDbDxfFiler* pFiler)
{
  KaDbSectionSettingsImpl* p = KaDbSectionSettingsImpl::getImpl(pSettings);
  p->m_data.clear();
  while (!pFiler->atEOF() && !pFiler->atEndOfObject() && !pFiler->atExtendedData())
  {
    KaResBufPtr rb = pFiler->nextRb();
    if (rb.isNull())
      break;
    rb->setNext(nullptr);
    p->m_data.push_back(rb);
  }
  return eOk;
}

void dxfOutData(const KaDbSectionSettings* pSettings, KaDbDxfFiler* pFiler)
{
  for (const KaResBufPtr& rb : KaDbSectionSettingsImpl::getImpl(pSettings)->m_data)
    pFiler->writeRb(rb.get());
}
} // namespace

template <>
struct KaDbClassDescription<KaDbSectionSettings>
{
  using Base = KaDbObject;
  using Impl = KaDbSectionSettingsImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbSectionSettings"),
                 kaCustom<KaDbSectionSettings>("settings", dwgInData, dwgOutData, dxfInData, dxfOutData));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbSectionSettings, KaDbObject, L"AcDbSectionSettings", L"SECTIONSETTINGS",
                                   KaDb::kDHL_2007, 0, 1025, L"ObjectDBX Classes", 0)

KaDbSectionSettings::KaDbSectionSettings() : KaDbObject(new KaDbSectionSettingsImpl)
{
}

KaDbSectionSettingsImpl* KaDbSectionSettingsImpl::getImpl(const KaDbSectionSettings* pObject)
{
  return static_cast<KaDbSectionSettingsImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbSectionSettingsImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbSectionSettings>(this, pFiler, groupCode, pData);
}

KaInt32 KaDbSectionSettings::currentSectionType() const
{
  assertReadEnabled();
  const auto& data = KaDbSectionSettingsImpl::getImpl(this)->m_data;
  return !data.empty() && data.front()->restype() == 90 ? data.front()->getInt32() : 0;
}

KaResBufPtr KaDbSectionSettings::data() const
{
  assertReadEnabled();
  return kaKeptGroupsChain(KaDbSectionSettingsImpl::getImpl(this)->m_data);
}

KaResult KaDbSectionSettings::setData(const KaResBuf* pChain)
{
  std::vector<KaResBufPtr> data;
  if (const KaResult result = kaKeptGroupsFromChain(pChain, data); result != eOk)
    return result;
  assertWriteEnabled();
  KaDbSectionSettingsImpl::getImpl(this)->m_data = std::move(data);
  return eOk;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbSectionSettings)
