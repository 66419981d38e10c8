#include "KaDbFiler.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbFiler, KaRxObject, KA_RX_NO_CONSTRUCTOR);

KaDbDatabase* KaDbFiler::database() const
{
  return nullptr;
}

KaDbFilerController* KaDbFiler::controller() const
{
  return nullptr;
}

KaDbAuditInfo* KaDbFiler::getAuditInfo() const
{
  if (!controller())
    return nullptr;
  // Reaching the controller's audit context needs the filer controller, which is not built yet.
  throw KaError(eNotImplementedYet, KaString(L"KaDbFilerController"));
}
