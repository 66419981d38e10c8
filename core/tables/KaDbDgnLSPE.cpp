#include "KaDbDgnLSPE.h"
#include "KaDbLinetypeTableRecord.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDgnLSPE, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaDbDgnLSPE* KaDbDgnLSPE::of(const KaDbLinetypeTableRecord* pRecord)
{
  if (!pRecord || !desc() || !pRecord->isA())
    return nullptr;
  // The class keeps its extension alive while attached.
  return dynamic_cast<KaDbDgnLSPE*>(pRecord->isA()->getX(desc()).get());
}
