/*
 * Files an association action to DWG and DXF, and changes it between its two forms when a drawing
 * is saved. The four filing functions go through the same fields in one order, and the version,
 * which comes first, decides whether the parameters follow. On a save decomposeForSave calls
 * takeForm, which moves the parameter ids between the action and its body and changes the versions
 * of both together. The writers then follow the stored version alone, so the version and the place
 * of the parameters must agree.
 */
#include "KaDbAssocAction.h"
#include "KaDbAssocActionImpl.h"

#include "KaDbAssocAlignedDimActionBody.h"
#include "KaDbAssocAlignedDimActionBodyImpl.h"
#include "KaDbEntityFilingSteps.h"
#include "KaDbEntityMembers.h"

namespace
{
using Impl = KaDbAssocActionImpl;

// Lists of the action whose entries no drawing has shown yet: only empty ones are filed.
constexpr const wchar_t* kOwnedParams = L"owned parameters";
// Serves both counts that follow the parameters; the text ends up in the message of a failed DXF
// read.
constexpr const wchar_t* kValueParams = L"value parameters";

// Reads the fields in the order dwgOut writes them. An unknown version ends the read at once,
// since the layout after it is not known, and a count that is not zero in one of the unfiled lists
// fails it, since its entries could not be stepped over.
KaResult dwgIn(KaDbAssocAction* pAction, KaDbDwgFiler* pFiler)
{
  Impl* p = Impl::getImpl(pAction);
  p->m_version = pFiler->rdInt32();
  if (p->m_version != 1 && p->m_version != 2)
    return eNotImplementedYet;
  p->m_status = pFiler->rdInt32();
  p->m_owningNetwork = pFiler->rdSoftPointerId();
  p->m_body = pFiler->rdHardOwnershipId();
  p->m_actionIndex = pFiler->rdInt32();
  p->m_maxDependencyIndex = pFiler->rdInt32();
  KaDbAssocListedId::dwgInList(pFiler, p->m_dependencies);
  // Cleared ahead of the version 1 return, so that an object read again keeps no parameters of its
  // earlier state.
  p->m_params.clear();
  if (p->m_version == 1)
    return eOk;
  if (pFiler->rdInt32() != 0)
    return eInvalidInput; // kOwnedParams
  kaAssocDwgInOwnedIds(pFiler, p->m_params);
  if (pFiler->rdInt32() != 0 || pFiler->rdInt32() != 0)
    return eInvalidInput; // kValueParams
  return eOk;
}

// The layout comes from the stored version and not from the filer's target; for a save, takeForm
// has to set that version first.
void dwgOut(const KaDbAssocAction* pAction, KaDbDwgFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pAction);
  pFiler->wrInt32(p->m_version);
  pFiler->wrInt32(p->m_status);
  pFiler->wrSoftPointerId(p->m_owningNetwork);
  pFiler->wrHardOwnershipId(p->m_body);
  pFiler->wrInt32(p->m_actionIndex);
  pFiler->wrInt32(p->m_maxDependencyIndex);
  KaDbAssocListedId::dwgOutList(pFiler, p->m_dependencies);
  if (p->m_version == 1)
    return;
  // This zero and the two after the parameters are the counts dwgIn accepts only as zero; leaving
  // one out would shift all that follows.
  pFiler->wrInt32(0);
  kaAssocDwgOutOwnedIds(pFiler, p->m_params);
  pFiler->wrInt32(0);
  pFiler->wrInt32(0);
}

// Takes the same path as dwgIn, but the cursor and the version check throw on bad input, so no
// result is tested between the fields.
KaResult dxfIn(KaDbAssocAction* pAction, KaDbDxfFiler* pFiler)
{
  Impl* p = Impl::getImpl(pAction);
  KaDbAssocDxfCursor in(pFiler, L"AcDbAssocAction");
  p->m_version = in.int32(90);
  // The check knows a single version, so 1 is let past it and anything else but 2 throws.
  if (p->m_version != 1)
    kaAssocKnownVersion(p->m_version, 2, L"AcDbAssocAction");
  p->m_status = in.int32(90);
  p->m_owningNetwork = in.id(330);
  p->m_body = in.id(360);
  p->m_actionIndex = in.int32(90);
  p->m_maxDependencyIndex = in.int32(90);
  KaDbAssocListedId::dxfInList(in, p->m_dependencies);
  p->m_params.clear();
  if (p->m_version == 1)
  {
    // Throws if groups are left before the next marker, so parameters filed under a version 1
    // action are refused rather than dropped.
    in.end();
    return eOk;
  }
  in.none(90, kOwnedParams);
  in.ids(90, 360, p->m_params);
  in.none(90, kValueParams);
  in.none(90, kValueParams);
  in.end();
  return eOk;
}

void dxfOut(const KaDbAssocAction* pAction, KaDbDxfFiler* pFiler)
{
  const Impl* p = Impl::getImpl(pAction);
  pFiler->wrInt32(90, p->m_version);
  pFiler->wrInt32(90, p->m_status);
  pFiler->wrObjectId(330, p->m_owningNetwork);
  pFiler->wrObjectId(360, p->m_body);
  pFiler->wrInt32(90, p->m_actionIndex);
  pFiler->wrInt32(90, p->m_maxDependencyIndex);
  KaDbAssocListedId::dxfOutList(pFiler, p->m_dependencies);
  if (p->m_version == 1)
    return;
  pFiler->wrInt32(90, 0);
  kaAssocDxfOutOwnedIds(pFiler, p->m_params);
  pFiler->wrInt32(90, 0);
  pFiler->wrInt32(90, 0);
}

// The parameters go to their new owner; as the rest of the change of form, an undo does not take it back.
void ownParams(const std::vector<KaDbObjectId>& params, const KaDbObjectId& owner)
{
  // An id that does not open for writing is passed over: it stays in the list, and its owner is
  // not changed.
  for (const KaDbObjectId& id : params)
    if (KaDbObjectPtr pParam = id.openObject(KaDb::kForWrite); !pParam.isNull())
    {
      pParam->disableUndoRecording(true);
      pParam->setOwnerId(owner);
    }
}

// Version 1 (files before 2013) leaves the parameters to the body, version 2 (2013 on) owns them: the
// same drawing's 2000 and 2018 files show both. An action whose body is of a class not built, or whose
// data one form cannot hold, keeps its form.
void takeForm(KaDbAssocAction* pAction, KaInt32 to)
{
  Impl* p = Impl::getImpl(pAction);
  if (p->m_version == to)
    return;
  // A body that is set but does not open as this class ends the change before anything is altered.
  // With a null body id pb stays null, and only the action's version can change.
  KaDbAssocAlignedDimActionBodyPtr pBody;
  if (!p->m_body.isNull())
  {
    pBody = KaDbAssocAlignedDimActionBody::cast(p->m_body.openObject(KaDb::kForWrite).get());
    if (pBody.isNull())
      return;
  }
  KaDbAssocAlignedDimActionBodyImpl* pb =
      pBody.isNull() ? nullptr : KaDbAssocAlignedDimActionBodyImpl::getImpl(pBody.get());
  if (to == 2)
  {
    // Version 2 has no place for the two parameter-based values, so a body where either is not
    // zero stays in version 1 rather than lose it. The action's own list must be empty, or the
    // swap below would hand its ids to the body.
    if (!p->m_params.empty() ||
        (pb && (pb->m_bodyVersion != 1 || pb->m_paramBasedVersion != 0 || pb->m_paramBasedValue != 0)))
      return;
    if (pb)
    {
      pBody->assertWriteEnabled(false, false);
      // The action's list is empty here, so the swap moves all ids over and leaves the body with
      // none; then each parameter is given its new owner to match.
      p->m_params.swap(pb->m_params);
      pb->m_bodyVersion = 2;
      pb->m_bodyStatus = 0;
      ownParams(p->m_params, pAction->objectId());
    }
  }
  else
  {
    // A version 1 action files no parameters, so without a body to take them the change is
    // refused. A body status other than zero refuses it too, as version 1 of the body has no field
    // for it.
    if ((!pb && !p->m_params.empty()) ||
        (pb && (pb->m_bodyVersion != 2 || pb->m_bodyStatus != 0 || !pb->m_params.empty())))
      return;
    if (pb)
    {
      pBody->assertWriteEnabled(false, false);
      pb->m_params.swap(p->m_params);
      pb->m_bodyVersion = 1;
      pb->m_paramBasedVersion = 0;
      pb->m_paramBasedValue = 0;
      ownParams(pb->m_params, pBody->objectId());
    }
  }
  // Set last: each return above leaves the action, the body and the parameters as they were.
  p->m_version = to;
}
} // namespace

// DXF and DWG alike, in one order: version, status, owning network (soft), body (owned), index, the
// highest dependency index, the dependencies (DWG: a flag for each, owned or not), the parameters. Version
// 1 (what a file of 2000 holds; kept as read whatever the target) ends after the dependencies: its
// parameters belong to the body.
template <>
struct KaDbClassDescription<KaDbAssocAction>
{
  using Base = KaDbObject;
  using Impl = KaDbAssocActionImpl;
  using ImplBase = KaDbObjectImpl;
  static constexpr bool kDxfReadApart = true;
  static constexpr auto kSteps = std::tuple(kaMarker(L"AcDbAssocAction"),
                                            kaCustom<KaDbAssocAction>("action", dwgIn, dwgOut, dxfIn, dxfOut));
  static_assert(kadbDescriptionIsSound(kSteps));
};

KA_CLASS_LIST_DEFINE_MEMBERS_FLAGS(KaDbAssocAction, KaDbObject, L"AcDbAssocAction", L"ACDBASSOCACTION", KaDb::kDHL_2013,
                                   0, 1025, L"ObjectDBX Classes", 0)

KaDbAssocAction::KaDbAssocAction() : KaDbObject(new KaDbAssocActionImpl)
{
}

// For derived classes, which bring their own record. It must derive from KaDbAssocActionImpl,
// because getImpl casts to that without a check.
KaDbAssocAction::KaDbAssocAction(KaDbObjectImpl* pImpl) : KaDbObject(pImpl)
{
}

KaSmartPtr<KaDbObject> KaDbAssocAction::decomposeForSave(KaDb::DwgVersion version, KaDbObjectId& replacementId,
                                                         bool& exchangeXData)
{
  // The form changes in this object itself and not in a copy, and the object stays in it after the
  // save. R12 and older targets skip the change.
  if (version > KaDb::kDHL_R12)
  {
    assertWriteEnabled(false, false);
    takeForm(this, kaAssocActionVersionFor(version));
  }
  return KaDbObject::decomposeForSave(version, replacementId, exchangeXData);
}

KaDbAssocActionImpl* KaDbAssocActionImpl::getImpl(const KaDbAssocAction* pObject)
{
  return static_cast<KaDbAssocActionImpl*>(KaDbObjectImpl::getImpl(pObject));
}

int KaDbAssocActionImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  return kadbDescribedDxfReadData<KaDbAssocAction>(this, pFiler, groupCode, pData);
}

KaInt32 KaDbAssocAction::status() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_status;
}

KaDbObjectId KaDbAssocAction::owningNetwork() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_owningNetwork;
}

KaDbObjectId KaDbAssocAction::actionBody() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_body;
}

KaInt32 KaDbAssocAction::actionIndex() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_actionIndex;
}

// Gives the ids in list order without their owned flags; the vector is a copy, so changing it does
// not touch the action.
std::vector<KaDbObjectId> KaDbAssocAction::dependencies() const
{
  assertReadEnabled();
  std::vector<KaDbObjectId> ids;
  for (const KaDbAssocListedId& dependency : Impl::getImpl(this)->m_dependencies)
    ids.push_back(dependency.id);
  return ids;
}

std::vector<KaDbObjectId> KaDbAssocAction::params() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_params;
}

KA_ENTITY_DEFINE_DESCRIBED_FILING(KaDbAssocAction)
