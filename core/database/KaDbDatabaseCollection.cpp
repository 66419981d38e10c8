/*
 * Registers the run-time class of the drawing collection and finds the instance a host has placed
 * in the system registry. rxInit sets g_pDesc and rxUninit clears it; isA, queryX and the lookup
 * depend on it, so the lookup gives null before the one and after the other.
 */
#include "KaDbDatabaseCollection.h"

#include "KaDbDatabaseCollectionImpl.h"
#include "KaError.h"
#include "KaRxClass.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaRxMembers.h"
#include "KaRxObjectImpl.h"

KaRxClass* KaDbDatabaseCollection::g_pDesc = nullptr;

KaRxObject* KaDbDatabaseCollection::queryX(const KaRxClass* pClass) const
{
  return kaQueryXImpl<KaDbDatabaseCollection, KaRxObject>(this, pClass);
}

void KaDbDatabaseCollection::rxInit()
{
  // A second registration would overwrite g_pDesc and lose the first descriptor.
  if (g_pDesc)
    throw KaError(eExtendedError, KaString(L"KaDbDatabaseCollection"));
  g_pDesc = newKaRxClass(L"KaDbDatabaseCollection", KaRxObject::desc(), &pseudoConstructor);
}

void KaDbDatabaseCollection::rxUninit()
{
  if (!g_pDesc)
    throw KaError(eNotInitializedYet, KaString(L"KaDbDatabaseCollection"));
  deleteKaRxClass(g_pDesc);
  g_pDesc = nullptr;
}

KaRxObjectPtr KaDbDatabaseCollection::pseudoConstructor()
{
  return KaRxObjectPtr(static_cast<KaRxObject*>(new KaRxObjectImpl<KaDbDatabaseCollectionImpl>()), kKaRxObjAttach);
}

KaDbDatabaseCollection* kadbDatabaseCollection()
{
  KaRxDictionary* pRegistry = karxSysRegistry();
  if (!pRegistry || !KaDbDatabaseCollection::desc())
    return nullptr;
  KaRxObjectPtr p = pRegistry->getAt(KaDbDatabaseCollection::desc()->name());
  // An entry of another class yields null here; a match comes back with a reference added, which
  // is released below.
  KaRxObject* pFound = p.isNull() ? nullptr : p->queryX(KaDbDatabaseCollection::desc());
  if (!pFound)
    return nullptr;
  // The registry's reference keeps it; the caller gets none.
  pFound->release();
  return static_cast<KaDbDatabaseCollection*>(pFound);
}
