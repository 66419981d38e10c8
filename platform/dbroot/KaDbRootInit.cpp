#include "KaDbRootInit.h"
#include "KaAbstractViewPE.h"
#include "KaDbBaseHostAppServices.h"
#include "KaDbBaseUnitsFormatter.h"

KaRxClass* KaDbBaseHostAppServices::g_pDesc = nullptr;
KaRxClass* KaDbBaseUnitsFormatter::g_pDesc = nullptr;
KaRxClass* KaAbstractViewPE::g_pDesc = nullptr;

namespace
{
int s_initCount = 0;

const KaRxClassSpec kClasses[] = {
    {&KaDbBaseHostAppServices::g_pDesc, L"KaDbBaseHostAppServices", L"KaRxObject"},
    {&KaDbBaseUnitsFormatter::g_pDesc, L"KaDbBaseUnitsFormatter", L"KaUnitsFormatter"},
    {&KaAbstractViewPE::g_pDesc, L"KaAbstractViewPE", L"KaRxObject"},
};
} // namespace

void kaDbRootInitialize()
{
  if (s_initCount++ == 0)
    karxRegisterClassList(kClasses);
}

void kaDbRootUninitialize()
{
  if (s_initCount > 0 && --s_initCount == 0)
    karxUnregisterClassList(kClasses);
}

bool kaDbRootIsInitialized()
{
  return s_initCount > 0;
}
