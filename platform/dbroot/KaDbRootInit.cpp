/*
 * Defines the class descriptor pointers of the database-root interfaces and registers those
 * classes as one list. A use count brackets the registration: the first kaDbRootInitialize
 * registers the list, nested calls only raise the count, and the kaDbRootUninitialize that brings
 * it back to zero unregisters the same list. Each initialize therefore needs its own uninitialize.
 */
#include "KaDbRootInit.h"
#include "KaAbstractViewPE.h"
#include "KaDbBaseDatabasePE.h"
#include "KaDbBaseLayerPE.h"
#include "KaDbBaseVisualStylePE.h"
#include "KaDbBaseMaterialPE.h"
#include "KaDbBaseLinetypePE.h"
#include "KaDbBaseLayoutPE.h"
#include "KaDbSetBasePlotSettingsPE.h"
#include "KaDbBaseBlockPE.h"
#include "KaDbBaseBlockRefPE.h"
#include "KaDbBaseSortEntsPE.h"
#include "KaDbBaseLongTransactionPE.h"
#include "KaDbEntityHyperlinkPE.h"
#include "KaDbBaseHostAppServices.h"
#include "KaDbBaseUnitsFormatter.h"

KaRxClass* KaDbBaseHostAppServices::g_pDesc = nullptr;
KaRxClass* KaDbBaseUnitsFormatter::g_pDesc = nullptr;
KaRxClass* KaAbstractViewPE::g_pDesc = nullptr;
KaRxClass* KaDbBaseDatabasePE::g_pDesc = nullptr;
KaRxClass* KaDbBaseLayerPE::g_pDesc = nullptr;
KaRxClass* KaDbBaseVisualStylePE::g_pDesc = nullptr;
KaRxClass* KaDbBaseMaterialPE::g_pDesc = nullptr;
KaRxClass* KaDbBaseLinetypePE::g_pDesc = nullptr;
KaRxClass* KaDbBaseLayoutPE::g_pDesc = nullptr;
KaRxClass* KaDbSetBasePlotSettingsPE::g_pDesc = nullptr;
KaRxClass* KaDbBaseBlockPE::g_pDesc = nullptr;
KaRxClass* KaDbBaseBlockRefPE::g_pDesc = nullptr;
KaRxClass* KaDbBaseSortEntsPE::g_pDesc = nullptr;
KaRxClass* KaDbBaseLongTransactionPE::g_pDesc = nullptr;
KaRxClass* KaDbEntityHyperlinkPE::g_pDesc = nullptr;

namespace
{
int s_initCount = 0;

// Each row gives the address of a class's descriptor pointer, the class's name and its parent's
// name. The parent must agree with the C++ base: KaDbBaseUnitsFormatter names KaUnitsFormatter,
// which is not in this table, so this list does not register it. A new interface needs both a
// g_pDesc definition above and a row here.
const KaRxClassSpec kClasses[] = {
    {&KaDbBaseHostAppServices::g_pDesc, L"KaDbBaseHostAppServices", L"KaRxObject"},
    {&KaDbBaseUnitsFormatter::g_pDesc, L"KaDbBaseUnitsFormatter", L"KaUnitsFormatter"},
    {&KaAbstractViewPE::g_pDesc, L"KaAbstractViewPE", L"KaRxObject"},
    {&KaDbBaseDatabasePE::g_pDesc, L"KaDbBaseDatabasePE", L"KaRxObject"},
    {&KaDbBaseLayerPE::g_pDesc, L"KaDbBaseLayerPE", L"KaRxObject"},
    {&KaDbBaseVisualStylePE::g_pDesc, L"KaDbBaseVisualStylePE", L"KaRxObject"},
    {&KaDbBaseMaterialPE::g_pDesc, L"KaDbBaseMaterialPE", L"KaRxObject"},
    {&KaDbBaseLinetypePE::g_pDesc, L"KaDbBaseLinetypePE", L"KaRxObject"},
    {&KaDbBaseLayoutPE::g_pDesc, L"KaDbBaseLayoutPE", L"KaRxObject"},
    {&KaDbSetBasePlotSettingsPE::g_pDesc, L"KaDbSetBasePlotSettingsPE", L"KaRxObject"},
    {&KaDbBaseBlockPE::g_pDesc, L"KaDbBaseBlockPE", L"KaRxObject"},
    {&KaDbBaseBlockRefPE::g_pDesc, L"KaDbBaseBlockRefPE", L"KaRxObject"},
    {&KaDbBaseSortEntsPE::g_pDesc, L"KaDbBaseSortEntsPE", L"KaRxObject"},
    {&KaDbBaseLongTransactionPE::g_pDesc, L"KaDbBaseLongTransactionPE", L"KaRxObject"},
    {&KaDbEntityHyperlinkPE::g_pDesc, L"KaDbEntityHyperlinkPE", L"KaRxObject"},
};
} // namespace

void kaDbRootInitialize()
{
  if (s_initCount++ == 0)
    karxRegisterClassList(kClasses);
}

void kaDbRootUninitialize()
{
  // The test for a positive count comes first, so a surplus call does nothing and cannot drive the
  // count below zero. After two initializes, the first uninitialize leaves 1 and the classes stay
  // registered.
  if (s_initCount > 0 && --s_initCount == 0)
    karxUnregisterClassList(kClasses);
}

bool kaDbRootIsInitialized()
{
  return s_initCount > 0;
}
