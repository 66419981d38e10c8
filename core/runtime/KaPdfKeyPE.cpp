/*
 * Registers and removes one run-time class below KaRxObject, whose own class must exist first; a
 * non-null g_pDesc is what marks it as registered.
 */
#include "KaPdfKeyPE.h"
#include "KaError.h"

KaRxClass* KaPdfKeyPE::g_pDesc = nullptr;

void KaPdfKeyPE::rxInit()
{
  if (g_pDesc)
    throw KaError(eExtendedError, KaString(L"KaPdfKeyPE"));
  if (!KaRxObject::desc())
    throw KaError(eNotInitializedYet, KaString(L"KaRxObject"));
  g_pDesc = newKaRxClass(L"KaPdfKeyPE", KaRxObject::desc());
}

void KaPdfKeyPE::rxUninit()
{
  if (!g_pDesc)
    throw KaError(eNotInitializedYet, KaString(L"KaPdfKeyPE"));
  deleteKaRxClass(g_pDesc);
  g_pDesc = nullptr;
}
