/*
 * Implements the end marker of a sub-entity sequence, which refuses erasing, extents and
 * transformed copies. Its own work is passing the owner through a kBagFiler filer: dxfOutFields
 * writes it as group -2, dxfReadData sets it on the marker's stub, and dxfInFields then tells an
 * owner that is a 2D polyline through the installed hook.
 */
#include "KaDbSequenceEnd.h"
#include "KaDbDwgClassMap.h"
#include "KaDbDxfFiler.h"
#include "KaDbSequenceEndImpl.h"
#include "KaDbStub.h"
#include "KaError_DuplicateRecordName.h"

#include <atomic>

KA_DB_DEFINE_FIXED_MEMBERS(KaDbSequenceEnd, KaDbEntity, 6);

int KaDbSequenceEndImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  if (groupCode == -2)
  {
    const KaDbObjectId owner = static_cast<KaDbDxfFiler*>(pFiler)->rdObjectId();
    // Without a stub, or with a null id in the group, the present owner stays; the group still
    // counts as read.
    if (KaDbStub* pStub = m_id; pStub && !owner.isNull())
      pStub->setOwner(owner);
    return 0;
  }
  return KaDbEntityImpl::dxfReadData(pFiler, groupCode, pData);
}

KaDbSequenceEnd::KaDbSequenceEnd() : KaDbEntity(new KaDbSequenceEndImpl) {}

KaResult KaDbSequenceEnd::subErase(bool erasing)
{
  if (erasing)
    return eCannotBeErasedByCaller;
  return KaDbEntity::subErase(erasing);
}

void KaDbSequenceEnd::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  KaDbEntity::dxfOutFields(pFiler);
  if (pFiler->filerType() == KaDb::kBagFiler)
    pFiler->wrObjectId(-2, ownerId());
}

namespace
{
std::atomic<KaDbSequenceEnd::OwnerHook> g_polylineHook{nullptr};
// The fixed DWG type of the 2D polyline, a class of the entity module.
constexpr int k2dPolylineType = 15;
} // namespace

void KaDbSequenceEnd::setPolylineHook(OwnerHook pHook)
{
  g_polylineHook = pHook;
}

KaResult KaDbSequenceEnd::dxfInFields(KaDbDxfFiler* pFiler)
{
  const KaResult res = KaDbEntity::dxfInFields(pFiler);
  if (res != eOk || pFiler->filerType() != KaDb::kBagFiler)
    return res;
  const KaRxClass* pPolylineClass = g_kaDbRegistredDwgClasses[k2dPolylineType];
  // Read once into a local, so the null test and the call use the same pointer even if
  // setPolylineHook runs in between.
  const OwnerHook pHook = g_polylineHook;
  if (!pPolylineClass || !pHook)
    return eOk;
  KaDbObjectPtr pOwner = ownerId().openObject(KaDb::kForRead);
  if (!pOwner.isNull() && pOwner->isKindOf(pPolylineClass))
    pHook(static_cast<KaDbEntity*>(pOwner.get()), this);
  return eOk;
}

KaResult KaDbSequenceEnd::subGetGeomExtents(KaGeExtents3d&) const
{
  assertReadEnabled();
  return eInvalidExtents;
}

KaResult KaDbSequenceEnd::subGetTransformedCopy(const KaGeMatrix3d&, KaSmartPtr<KaDbEntity>&) const
{
  return eNotApplicable;
}
