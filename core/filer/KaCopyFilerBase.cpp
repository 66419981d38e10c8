/*
 * Assembles the in-memory copy filer from its layers, ties it to a database and returns it as a
 * plain filer.
 */
#include "KaCopyFilerBase.h"
#include "KaDbDwgCopyFiler.h"
#include "KaDbDwgFiler.h"
#include "KaRxObjectImpl.h"

KaSmartPtr<KaDbDwgFiler> kadbCreateCopyFiler(KaDbDatabase* pDatabase, KaUInt32)
{
  using Filer = KaDbDwgCopyFiler<KaCopyFilerBase<KaDbDwgFiler>>;
  KaSmartPtr<Filer> pFiler = KaRxObjectImpl<Filer>::createObject();
  pFiler->setDatabaseRef(pDatabase);
  return KaSmartPtr<KaDbDwgFiler>(pFiler);
}
