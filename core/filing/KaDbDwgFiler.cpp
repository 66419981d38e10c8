#include "KaDbDwgFiler.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbDwgFiler, KaDbFiler, KA_RX_NO_CONSTRUCTOR);

bool KaDbDwgFiler::usesReferences() const
{
  return false;
}

void KaDbDwgFiler::addReference(const KaDbObjectId& id, KaDb::ReferenceType refType)
{
  if (!controller())
    return;
  // The controller marks the referenced stubs; the filer controller is not built yet.
  throw KaError(eNotImplementedYet, KaString(L"KaDbFilerController"));
}
