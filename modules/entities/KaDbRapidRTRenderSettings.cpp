/*
 * Files RapidRT render settings from tables of fields instead of one member per value. The record
 * is built from two layouts, the shared render settings and the own fields listed in kOwn, and the
 * step list writes each under its own DXF marker. A DXF read is started, run and then tested for
 * completeness, in that order.
 */
#include "KaDbRapidRTRenderSettings.h"
#include "KaDbRapidRTRenderSettingsImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <iterator>

namespace
{
// In file order.
constexpr KaDbViewStyleLayout::Field kOwn[] = {
    {L"version", 90, false, false},
    {L"render target", 70, false, false},
    {L"render level", 90, false, false},
    {L"render time", 90, false, false},
    {L"lighting model", 70, false, false},
    {L"filter type", 70, false, false},
    {L"filter width", 40, false, false},
    {L"filter height", 40, false, false},
    {L"denoise", 290, false, false}};
// DWG files hold the fields of DXF in its order.
constexpr auto kOwnDwg = kaFieldsInOrder<std::size(kOwn)>();
} // namespace

// The render settings's section, then the own fields, each in file order.
template <>
struct KaDbClassDescription<KaDbRapidRTRenderSettings>
{
  using Base = KaDbObject;
  using Impl = KaDbRapidRTRenderSettingsImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  // The first custom step holds both DWG functions, and "own fields" has none, so DWG filing
  // happens in one place. Neither step has a DXF reader; incoming groups reach the record through
  // dxfReadData.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRenderSettings"),
                 kaCustom<KaDbRapidRTRenderSettings>("render settings", kaLaidOutDwgIn<KaDbRapidRTRenderSettings>, kaLaidOutDwgOut<KaDbRapidRTRenderSettings>, nullptr,
                                 kaLaidOutDxfOutBase<KaDbRapidRTRenderSettings>),
                 kaMarker(L"AcDbRapidRTRenderSettings"), kaCustom<KaDbRapidRTRenderSettings>("own fields", nullptr, nullptr, nullptr, kaLaidOutDxfOutOwn<KaDbRapidRTRenderSettings>));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbRapidRTRenderSettings, KaDbRenderSettings, L"AcDbRapidRTRenderSettings", L"RAPIDRTRENDERSETTINGS", KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

const KaDbViewStyleLayout& KaDbRapidRTRenderSettings::layout()
{
  // Built on the first call and then shared, so the record's constructor can use it whatever the
  // order of static initialisation. Both sizes follow from kOwn, so a row added there is counted
  // in each.
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn), kOwnDwg.data(), kOwnDwg.size());
  return own;
}

KaDbRapidRTRenderSettingsImpl::KaDbRapidRTRenderSettingsImpl()
    : KaDbLaidOutObjectImpl(KaDbViewStyleLayout::renderSettings(), KaDbRapidRTRenderSettings::layout(), KaDbViewStyleLayout::renderSettings().find(1, 2),
                            L"RAPIDRTRENDERSETTINGS")
{
}

KaDbRapidRTRenderSettingsImpl* KaDbRapidRTRenderSettingsImpl::getImpl(const KaDbRapidRTRenderSettings* pObject)
{
  return static_cast<KaDbRapidRTRenderSettingsImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbRapidRTRenderSettingsImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbRapidRTRenderSettings>(this, pFiler, groupCode, pData);
}

KaDbRapidRTRenderSettings::KaDbRapidRTRenderSettings() : KaDbRenderSettings(new KaDbRapidRTRenderSettingsImpl) {}

KaResult KaDbRapidRTRenderSettings::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  // The result is returned as it is; the completeness test is made for DXF only.
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbRapidRTRenderSettings::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbRapidRTRenderSettings::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbRapidRTRenderSettingsImpl* p = KaDbRapidRTRenderSettingsImpl::getImpl(this);
  // Must come before the groups are read, since dxfReadComplete below judges this read.
  p->startDxfRead();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // A failed read keeps its own code; completeness is asked only once the groups were read without
  // error.
  if (res != eOk)
    return res;
  // Groups that stop short of the fields are not a form this layout knows: the object stays carried.
  return p->dxfReadComplete() ? eOk : eNotImplementedYet;
}

void KaDbRapidRTRenderSettings::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
