#include "KaDbSequenceEnd.h"
#include "KaDbDxfFiler.h"
#include "KaDbSequenceEndImpl.h"
#include "KaDbStub.h"
#include "KaError_DuplicateRecordName.h"

KA_DB_DEFINE_FIXED_MEMBERS(KaDbSequenceEnd, KaDbEntity, 6);

int KaDbSequenceEndImpl::dxfReadData(void* pFiler, int groupCode, void* pData)
{
  if (groupCode == -2)
  {
    const KaDbObjectId owner = static_cast<KaDbDxfFiler*>(pFiler)->rdObjectId();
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

KaResult KaDbSequenceEnd::getGeomExtents(KaGeExtents3d&) const
{
  assertReadEnabled();
  return eInvalidExtents;
}

KaResult KaDbSequenceEnd::subGetTransformedCopy(const KaGeMatrix3d&, KaSmartPtr<KaDbEntity>&) const
{
  return eNotApplicable;
}
