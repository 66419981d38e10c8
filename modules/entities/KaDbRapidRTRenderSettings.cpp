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

KaResult dwgInSettings(KaDbRapidRTRenderSettings* pSettings, KaDbDwgFiler* pFiler);
void dwgOutSettings(const KaDbRapidRTRenderSettings* pSettings, KaDbDwgFiler* pFiler);
void dxfOutBase(const KaDbRapidRTRenderSettings* pSettings, KaDbDxfFiler* pFiler);
void dxfOutOwn(const KaDbRapidRTRenderSettings* pSettings, KaDbDxfFiler* pFiler);
} // namespace

// DXF: the render settings' section, then the kind's own fields in file order. DWG: the same in the copy
// filers; a file's form waits.
template <>
struct KaDbClassDescription<KaDbRapidRTRenderSettings>
{
  using Base = KaDbObject;
  using Impl = KaDbRapidRTRenderSettingsImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRenderSettings"), kaCustom<KaDbRapidRTRenderSettings>("render settings", dwgInSettings, dwgOutSettings, nullptr, dxfOutBase),
                 kaMarker(L"AcDbRapidRTRenderSettings"), kaCustom<KaDbRapidRTRenderSettings>("own fields", nullptr, nullptr, nullptr, dxfOutOwn));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbRapidRTRenderSettings, KaDbObject, L"AcDbRapidRTRenderSettings", L"RAPIDRTRENDERSETTINGS", KaDb::kDHL_2013, 0, 1025, L"ObjectDBX Classes", 0)

namespace
{
KaResult dwgInSettings(KaDbRapidRTRenderSettings* pSettings, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    return eNotImplementedYet;
  KaDbRapidRTRenderSettingsImpl* p = KaDbRapidRTRenderSettingsImpl::getImpl(pSettings);
  KaDbViewStyleLayout::renderSettings().dwgIn(p->m_base, pFiler);
  KaDbRapidRTRenderSettings::layout().dwgIn(p->m_own, pFiler);
  return eOk;
}

void dwgOutSettings(const KaDbRapidRTRenderSettings* pSettings, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    throw KaError(eNotImplementedYet, KaString(L"the DWG file form of render settings"));
  const KaDbRapidRTRenderSettingsImpl* p = KaDbRapidRTRenderSettingsImpl::getImpl(pSettings);
  KaDbViewStyleLayout::renderSettings().dwgOut(p->m_base, pFiler);
  KaDbRapidRTRenderSettings::layout().dwgOut(p->m_own, pFiler);
}

void dxfOutBase(const KaDbRapidRTRenderSettings* pSettings, KaDbDxfFiler* pFiler)
{
  KaDbViewStyleLayout::renderSettings().dxfOut(KaDbRapidRTRenderSettingsImpl::getImpl(pSettings)->m_base, pFiler);
}

void dxfOutOwn(const KaDbRapidRTRenderSettings* pSettings, KaDbDxfFiler* pFiler)
{
  KaDbRapidRTRenderSettings::layout().dxfOut(KaDbRapidRTRenderSettingsImpl::getImpl(pSettings)->m_own, pFiler);
}
} // namespace

const KaDbViewStyleLayout& KaDbRapidRTRenderSettings::layout()
{
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn));
  return own;
}

KaDbRapidRTRenderSettingsImpl* KaDbRapidRTRenderSettingsImpl::getImpl(const KaDbRapidRTRenderSettings* pObject)
{
  return static_cast<KaDbRapidRTRenderSettingsImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbRapidRTRenderSettingsImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbRapidRTRenderSettings>(this, pFiler, groupCode, pData);
}

bool KaDbRapidRTRenderSettingsImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (m_read.section == 0)
    return KaDbViewStyleLayout::renderSettings().dxfRead(m_base, pFiler, groupCode);
  if (!KaDbRapidRTRenderSettings::layout().dxfRead(m_own, pFiler, groupCode))
    throw KaError(eNotImplementedYet, KaString().format(L"RAPIDRTRENDERSETTINGS groups in another order (group %d)", groupCode));
  return true;
}

void KaDbRapidRTRenderSettingsImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  const KaDbViewStyleLayout& own = KaDbRapidRTRenderSettings::layout();
  for (std::size_t i = 0; i < own.count() && i < m_own.values.size(); ++i)
  {
    KaDbViewStyleLayout::Value& v = m_own.values[i];
    if (own.field(i).code == 40 && v.present && !std::isfinite(v.real))
    {
      kaEntityAuditFinding(pAudit, m_id, L"RAPIDRTRENDERSETTINGS", KaString(own.field(i).name) + L" " + kaEntityText(v.real),
                           KaString(L"not finite"), KaString(L"set to 0"));
      if (pAudit->fixErrors())
        v.real = 0.0;
    }
  }
}

KaDbRapidRTRenderSettings::KaDbRapidRTRenderSettings() : KaDbObject(new KaDbRapidRTRenderSettingsImpl)
{
  KaDbRapidRTRenderSettingsImpl* p = KaDbRapidRTRenderSettingsImpl::getImpl(this);
  p->m_base = KaDbViewStyleLayout::renderSettings().defaults();
  p->m_own = layout().defaults();
}

KaResult KaDbRapidRTRenderSettings::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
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
  p->m_base = KaDbViewStyleLayout::Values();
  p->m_own = KaDbViewStyleLayout::Values();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  if (res != eOk)
    return res;
  // Settings whose groups stop short of their fields are not ones this layout knows: they stay carried.
  if (!KaDbViewStyleLayout::renderSettings().complete(p->m_base) || !layout().complete(p->m_own))
    return eNotImplementedYet;
  return eOk;
}

void KaDbRapidRTRenderSettings::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaString KaDbRapidRTRenderSettings::description() const
{
  assertReadEnabled();
  const auto& v = KaDbRapidRTRenderSettingsImpl::getImpl(this)->m_base.values;
  const std::size_t at = KaDbViewStyleLayout::renderSettings().find(3);
  return at < v.size() ? v[at].text : KaString();
}

void KaDbRapidRTRenderSettings::setDescription(const KaString& description)
{
  assertWriteEnabled();
  auto& v = KaDbRapidRTRenderSettingsImpl::getImpl(this)->m_base.values;
  const std::size_t at = KaDbViewStyleLayout::renderSettings().find(3);
  if (at < v.size())
  {
    v[at].text = description;
    v[at].present = true;
  }
}

KaDbViewStyleLayout::Values KaDbRapidRTRenderSettings::fields() const
{
  assertReadEnabled();
  return KaDbRapidRTRenderSettingsImpl::getImpl(this)->m_own;
}

KaResult KaDbRapidRTRenderSettings::setFields(const KaDbViewStyleLayout::Values& values)
{
  if (values.values.size() != layout().count())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbViewStyleLayout::Values& own = KaDbRapidRTRenderSettingsImpl::getImpl(this)->m_own;
  own = values;
  // A count says how many reals follow it.
  for (std::size_t i = 0; i < layout().count(); ++i)
    if (layout().field(i).countedReals)
      own.values[i].integer = static_cast<KaInt64>(own.values[i].reals.size());
  return eOk;
}
