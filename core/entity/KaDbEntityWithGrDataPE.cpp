/*
 * Finds the graphics-drawing extension through the entity's run-time class, giving null when the
 * entity, either class or the extension is missing.
 */
#include "KaDbEntityWithGrDataPE.h"

#include "KaDbEntity.h"
#include "KaViVezaClassTable.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbEntityWithGrDataPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaDbEntityWithGrDataPE* KaDbEntityWithGrDataPE::of(const KaDbEntity* pEntity)
{
  if (!pEntity || !desc() || !pEntity->isA())
    return nullptr;
  // The class keeps its extension alive while attached.
  return dynamic_cast<KaDbEntityWithGrDataPE*>(pEntity->isA()->getX(desc()).get());
}
