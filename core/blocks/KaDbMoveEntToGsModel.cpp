/*
 * Hands an entity's drawable from one graphics model to another by reporting it erased to the
 * first and added to the second. The erase is reported first, since both can be the same model.
 */
#include "KaDbMoveEntToGsModel.h"

#include "KaDbEntity.h"
#include "KaDbGsPath.h"
#include "KaGsModel.h"

namespace
{
// Null for a null object or one without a graphics cache, which lets the caller fall back.
KaGsModel* modelOf(const KaDbObject* pObject)
{
  KaGsCache* pNode = pObject ? pObject->gsNode() : nullptr;
  return pNode ? pNode->model() : nullptr;
}
} // namespace

void kadbMoveEntToGsModel(KaDbEntity* pEntity, const KaDbObject* pPrevious, const KaDbObject* pNext, KaGsModel* pModel)
{
  if (!pEntity)
    return;
  KaGiDrawable* pDrawable = pEntity->drawable();
  if (!pDrawable)
    return;
  KaGsModel* pPreviousModel = modelOf(pPrevious);
  if (!pPreviousModel)
    pPreviousModel = modelOf(pEntity);
  if (!pModel)
    pModel = pPreviousModel;
  if (pPreviousModel)
    pPreviousModel->onErased(pDrawable, pPrevious ? KaDbGsPath::persistIdOf(pPrevious->objectId()) : 0);
  if (pModel)
    pModel->onAdded(pDrawable, pNext ? KaDbGsPath::persistIdOf(pNext->objectId()) : 0);
}
