#include "ExDbHeaderFiler.h"
#include "KaError.h"

ExDbHeaderFiler* ExDbHeaderFiler::instance()
{
  static ExDbHeaderFiler filer;
  return &filer;
}

KaResult ExDbHeaderFiler::KaDbDatabaseImpl_dwgInFields(KaDbDatabaseImpl*, KaDbDwgFiler*, KaDbHeaderLoadInfo*) const
{
  throw KaError(eNotImplementedYet, KaString(L"header section"));
}

void ExDbHeaderFiler::KaDbDatabase_dwgOutFields(const KaDbDatabase*, KaDbDwgFiler*) const
{
  throw KaError(eNotImplementedYet, KaString(L"header section"));
}
