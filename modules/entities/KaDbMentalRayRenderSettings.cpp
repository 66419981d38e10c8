/*
 * Describes the file form of the mental ray render settings as tables and lets shared routines do
 * the reading and writing. kOwn gives the fields of the class's own section with their DXF group
 * codes, kOwnDwg gives their DWG order, and layout() joins the two for the record. The class
 * description lists the filing steps, and the four filing methods check access and run it. A DXF
 * read also has to be started on the record beforehand and checked for completeness afterwards.
 */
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
// DWG files hold the fields of DXF in its order.
constexpr auto kOwnDwg = kaFieldsInOrder<std::size(kOwn)>();
} // namespace

// The render settings's section, then the own fields, each in file order.
template <>
struct KaDbClassDescription<KaDbMentalRayRenderSettings>
{
  using Base = KaDbObject;
  using Impl = KaDbMentalRayRenderSettingsImpl;
  using ImplBase = KaDbObjectImpl;
  // Names the record's member that holds the state of a DXF read, so the described routines can
  // find it.
  static constexpr KaDbDxfReadState Impl::*kDxfRead = &Impl::m_read;
  // The steps run in section order, each marker before its fields. The DWG functions are attached
  // to the first custom step only; the second has none and serves to write the own fields to DXF
  // behind their marker.
  static constexpr auto kSteps =
      std::tuple(kaMarker(L"AcDbRenderSettings"),
                 kaCustom<KaDbMentalRayRenderSettings>("render settings", kaLaidOutDwgIn<KaDbMentalRayRenderSettings>, kaLaidOutDwgOut<KaDbMentalRayRenderSettings>, nullptr,
                                 kaLaidOutDxfOutBase<KaDbMentalRayRenderSettings>),
                 kaMarker(L"AcDbMentalRayRenderSettings"), kaCustom<KaDbMentalRayRenderSettings>("own fields", nullptr, nullptr, nullptr, kaLaidOutDxfOutOwn<KaDbMentalRayRenderSettings>));
  // A description that breaks the rules of the step list stops the build and does not wait for a
  // file to fail.
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbMentalRayRenderSettings, KaDbRenderSettings, L"AcDbMentalRayRenderSettings", L"MENTALRAYRENDERSETTINGS", KaDb::kDHL_2007, 0, 1025, L"ObjectDBX Classes", 0)

const KaDbViewStyleLayout& KaDbMentalRayRenderSettings::layout()
{
  // Built on the first call and kept for the rest of the program, so the returned reference stays
  // valid. The order of kOwn matters: group codes repeat (version, sampling minimum and sampling
  // maximum are all 90), so a code alone does not tell which field is meant.
  static const KaDbViewStyleLayout own(kOwn, std::size(kOwn), kOwnDwg.data(), kOwnDwg.size());
  return own;
}

// The record takes two layouts, the one shared by render settings and then this class's own,
// matching the two sections of the description. The find call searches the shared layout, not
// kOwn.
KaDbMentalRayRenderSettingsImpl::KaDbMentalRayRenderSettingsImpl()
    : KaDbLaidOutObjectImpl(KaDbViewStyleLayout::renderSettings(), KaDbMentalRayRenderSettings::layout(), KaDbViewStyleLayout::renderSettings().find(1, 2),
                            L"MENTALRAYRENDERSETTINGS")
{
}

KaDbMentalRayRenderSettingsImpl* KaDbMentalRayRenderSettingsImpl::getImpl(const KaDbMentalRayRenderSettings* pObject)
{
  // The unchecked cast relies on the constructor below, which gives the base a
  // KaDbMentalRayRenderSettingsImpl.
  return static_cast<KaDbMentalRayRenderSettingsImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbMentalRayRenderSettingsImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  // Hands the group to the shared reader, with the class as template argument to select the
  // description above.
  return kaEntityDxfReadData<KaDbMentalRayRenderSettings>(this, pFiler, groupCode, pData);
}

KaDbMentalRayRenderSettings::KaDbMentalRayRenderSettings() : KaDbRenderSettings(new KaDbMentalRayRenderSettingsImpl) {}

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
  // The read must be started before any group arrives, since dxfReadComplete below judges the same
  // record.
  p->startDxfRead();
  const KaResult res = kadbDescribedDxfIn(this, pFiler);
  // A failed read returns its own result; completeness is asked only of a read that succeeded.
  if (res != eOk)
    return res;
  // Groups that stop short of the fields are not a form this layout knows: the object stays carried.
  return p->dxfReadComplete() ? eOk : eNotImplementedYet;
}

void KaDbMentalRayRenderSettings::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  kadbDescribedDxfOut(this, pFiler);
}
