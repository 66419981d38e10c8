#include "KaDbEvalWatcherPE.h"
#include "KaDbObject.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbEvalWatcherPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

void KaDbEvalWatcherPE::openedForModify(KaDbObject*, const KaDbObject*) {}

KaDbEvalWatcherPE* KaDbEvalWatcherPE::of(const KaDbObject* pObject)
{
  if (!pObject || !desc() || !pObject->isA())
    return nullptr;
  // The class keeps its extension alive while attached.
  return dynamic_cast<KaDbEvalWatcherPE*>(pObject->isA()->getX(desc()).get());
}

void KaDbEvalWatcherPE::forwardModified(KaDbObject* pObject, const KaDbObject* pWatched)
{
  if (KaDbEvalWatcherPE* pPE = of(pObject))
    pPE->modified(pObject, pWatched);
}

void KaDbEvalWatcherPE::forwardOpenedForModify(KaDbObject* pObject, const KaDbObject* pWatched)
{
  if (KaDbEvalWatcherPE* pPE = of(pObject))
    pPE->openedForModify(pObject, pWatched);
}
