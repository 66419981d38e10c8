#include "KaDbMentalRayRenderSettings.h"
#include "KaDbMentalRayRenderSettingsImpl.h"

#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

#include <iterator>

namespace
{
// In file order.
constexpr KaDbViewStyleLayout::Field kOwn[] = {
    {L"version", 90, false, false},
    {L"sampling minimum", 90, false, false},
    {L"sampling maximum", 90, false, false},
    {L"sampling filter", 70, false, false},
    {L"filter width", 40, false, false},
    {L"filter height", 40, false, false},
    {L"contrast red", 40, false, false},
    {L"contrast green", 40, false, false},
    {L"contrast blue", 40, false, false},
    {L"contrast alpha", 40, false, false},
    {L"shadow mode", 70, false, false},
    {L"shadow maps", 290, false, false},
    {L"ray tracing", 290, false, false},
    {L"reflection depth", 90, false, false},
    {L"refraction depth", 90, false, false},
    {L"trace depth", 90, false, false},
    {L"global illumination", 290, false, false},
    {L"photons per sample", 90, false, false},
    {L"photon radius given", 290, false, false},
    {L"photon radius", 40, false, false},
    {L"photons per light", 90, false, false},
    {L"photon reflection depth", 90, false, false},
    {L"photon refraction depth", 90, false, false},
    {L"photon trace depth", 90, false, false},
    {L"final gathering", 290, false, false},
    {L"final gathering rays", 90, false, false},
    {L"minimum radius given", 290, false, false},
    {L"maximum radius given", 290, false, false},
    {L"radii in pixels", 290, false, false},
    {L"minimum radius", 40, false, false},
    {L"maximum radius", 40, false, false},
    {L"luminance scale", 40, false, false},
    {L"diagnostic mode", 70, false, false},
    {L"diagnostic grid", 70, false, false},
    {L"grid spacing", 40, false, false},
    {L"diagnostic photons", 70, false, false},
    {L"diagnostic tree", 70, false, false},
    {L"export file", 290, false, false},
    {L"export file name", 1, false, false},
    {L"tile size", 90, false, false},
    {L"tile order", 70, false, false},
    {L"memory limit", 90, false, false},
    {L"energy multiplier given", 290, false, false},
    {L"energy multiplier", 40, false, false}};

KaResult dwgInSettings(KaDbMentalRayRenderSettings* pSettings, KaDbDwgFiler* pFiler);
void dwgOutSettings(const KaDbMentalRayRenderSettings* pSettings, KaDbDwgFiler* pFiler);
void dxfOutBase(const KaDbMentalRayRenderSettings* pSettings, KaDbDxfFiler* pFiler);
void dxfOutOwn(const KaDbMentalRayRenderSettings* pSettings, KaDbDxfFiler* pFiler);
} // namespace

// DXF: the render settings' section, then the kind's own fields in file order. DWG: the same in the copy
// filers; a file's form waits.
template <>
struct KaDbClassDescription<KaDbMentalRayRenderSettings>
{
  using Base = KaDbObject;
  using Impl = KaDbMentalRayRenderSettingsImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRenderSettings"), kaCustom<KaDbMentalRayRenderSettings>("render settings", dwgInSettings, dwgOutSettings, nullptr, dxfOutBase),
                 kaMarker(L"AcDbMentalRayRenderSettings"), kaCustom<KaDbMentalRayRenderSettings>("own fields", nullptr, nullptr, nullptr, dxfOutOwn));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbMentalRayRenderSettings, KaDbObject, L"AcDbMentalRayRenderSettings", L"MENTALRAYRENDERSETTINGS", KaDb::kDHL_2007, 0, 1025, L"ObjectDBX Classes", 0)

namespace
{
KaResult dwgInSettings(KaDbMentalRayRenderSettings* pSettings, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    return eNotImplementedYet;
  KaDbMentalRayRenderSettingsImpl* p = KaDbMentalRayRenderSettingsImpl::getImpl(pSettings);
  KaDbViewStyleLayout::renderSettings().dwgIn(p->m_base, pFiler);
  KaDbMentalRayRenderSettings::layout().dwgIn(p->m_own, pFiler);
  return eOk;
}

void dwgOutSettings(const KaDbMentalRayRenderSettings* pSettings, KaDbDwgFiler* pFiler)
{
  if (pFiler->filerType() == KaDb::kFileFiler)
    throw KaError(eNotImplementedYet, KaString(L"the DWG file form of render settings"));
  const KaDbMentalRayRenderSettingsImpl* p = KaDbMentalRayRenderSettingsImpl::getImpl(pSettings);
  KaDbViewStyleLayout::renderSettings().dwgOut(p->m_base, pFiler);
  KaDbMentalRayRenderSettings::layout().dwgOut(p->m_own, pFiler);
}

void dxfOutBase(const KaDbMentalRayRenderSettings* pSettings, KaDbDxfFiler* pFiler)
{
  KaDbViewStyleLayout::renderSettings().dxfOut(KaDbMentalRayRenderSettingsImpl::getImpl(pSettings)->m_base, pFiler);
}

void dxfOutOwn(const KaDbMentalRayRenderSettings* pSettings, KaDbDxfFiler* pFiler)
{
  KaDbMentalRayRenderSettings::layout().dxfOut(KaDbMentalRayRenderSettingsImpl::getImpl(pSettings)->m_own, pFiler);
}
} // namespace

const KaDbViewStyleLayout& KaDbMentalRayRenderSettings::layout()
{
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn));
  return own;
}

KaDbMentalRayRenderSettingsImpl* KaDbMentalRayRenderSettingsImpl::getImpl(const KaDbMentalRayRenderSettings* pObject)
{
  return static_cast<KaDbMentalRayRenderSettingsImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbMentalRayRenderSettingsImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kaEntityDxfReadData<KaDbMentalRayRenderSettings>(this, pFiler, groupCode, pData);
}

bool KaDbMentalRayRenderSettingsImpl::dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode)
{
  if (m_read.section == 0)
    return KaDbViewStyleLayout::renderSettings().dxfRead(m_base, pFiler, groupCode);
  if (!KaDbMentalRayRenderSettings::layout().dxfRead(m_own, pFiler, groupCode))
    throw KaError(eNotImplementedYet, KaString().format(L"MENTALRAYRENDERSETTINGS groups in another order (group %d)", groupCode));
  return true;
}

void KaDbMentalRayRenderSettingsImpl::audit(KaDbAuditInfo* pAudit)
{
  KaDbObjectImpl::audit(pAudit);
  const KaDbViewStyleLayout& own = KaDbMentalRayRenderSettings::layout();
  for (std::size_t i = 0; i < own.count() && i < m_own.values.size(); ++i)
  {
    KaDbViewStyleLayout::Value& v = m_own.values[i];
    if (own.field(i).code == 40 && v.present && !std::isfinite(v.real))
    {
      kaEntityAuditFinding(pAudit, m_id, L"MENTALRAYRENDERSETTINGS", KaString(own.field(i).name) + L" " + kaEntityText(v.real),
                           KaString(L"not finite"), KaString(L"set to 0"));
      if (pAudit->fixErrors())
        v.real = 0.0;
    }
  }
}

KaDbMentalRayRenderSettings::KaDbMentalRayRenderSettings() : KaDbObject(new KaDbMentalRayRenderSettingsImpl)
{
  KaDbMentalRayRenderSettingsImpl* p = KaDbMentalRayRenderSettingsImpl::getImpl(this);
  p->m_base = KaDbViewStyleLayout::renderSettings().defaults();
  p->m_own = layout().defaults();
}

KaResult KaDbMentalRayRenderSettings::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled(true, true);
  return kadbDescribedDwgIn(this, pFiler);
}

void KaDbMentalRayRenderSettings::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDwgOut(this, pFiler);
}

KaResult KaDbMentalRayRenderSettings::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  KaDbMentalRayRenderSettingsImpl* p = KaDbMentalRayRenderSettingsImpl::getImpl(this);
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

void KaDbMentalRayRenderSettings::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}

KaString KaDbMentalRayRenderSettings::description() const
{
  assertReadEnabled();
  const auto& v = KaDbMentalRayRenderSettingsImpl::getImpl(this)->m_base.values;
  const std::size_t at = KaDbViewStyleLayout::renderSettings().find(3);
  return at < v.size() ? v[at].text : KaString();
}

void KaDbMentalRayRenderSettings::setDescription(const KaString& description)
{
  assertWriteEnabled();
  auto& v = KaDbMentalRayRenderSettingsImpl::getImpl(this)->m_base.values;
  const std::size_t at = KaDbViewStyleLayout::renderSettings().find(3);
  if (at < v.size())
  {
    v[at].text = description;
    v[at].present = true;
  }
}

KaDbViewStyleLayout::Values KaDbMentalRayRenderSettings::fields() const
{
  assertReadEnabled();
  return KaDbMentalRayRenderSettingsImpl::getImpl(this)->m_own;
}

KaResult KaDbMentalRayRenderSettings::setFields(const KaDbViewStyleLayout::Values& values)
{
  if (values.values.size() != layout().count())
    return eInvalidInput;
  assertWriteEnabled();
  KaDbViewStyleLayout::Values& own = KaDbMentalRayRenderSettingsImpl::getImpl(this)->m_own;
  own = values;
  // A count says how many reals follow it.
  for (std::size_t i = 0; i < layout().count(); ++i)
    if (layout().field(i).countedReals)
      own.values[i].integer = static_cast<KaInt64>(own.values[i].reals.size());
  return eOk;
}
