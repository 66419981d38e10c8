/*
 * Starts and ends the run-time and holds its shared state: the call count, the host's services and
 * three dictionaries. The first karxInitialize makes the dictionaries, then the root classes, then
 * the interface classes, whose parents are looked up by name. The last karxUninitialize unloads
 * the modules and then takes the classes down in reverse order. Calls in between change only the
 * count and, on a start, perhaps the services.
 */
#include "KaRxInit.h"
#include "KaRxClass.h"
#include "KaRxClassList.h"
#include "KaEdBaseUserIO.h"
#include "KaRxBooksMapServices.h"
#include "KaEdCommandContext.h"
#include "KaRxOverrule.h"
#include "KaSSetTracker.h"
#include "KaUnitsFormatter.h"
#include "KaSelectionSet.h"
#include "KaSelectionSetIterator.h"
#include "KaRxDynamicLinker.h"
#include "KaRxModule.h"
#include "KaApcAtom.h"
#include "KaApcQueue.h"
#include "KaRxWorkerPoolService.h"

#include <iterator>



namespace
{
struct RunTime
{
  int initCount = 0;
  KaRxSystemServices* pServices = nullptr;
  KaRxDictionaryPtr pClasses;
  KaRxDictionaryPtr pRegistry;
  KaRxDictionaryPtr pServiceDict;
};

RunTime& runTime()
{
  // Stays allocated to the end of the process, so that code run by static destructors can still
  // read the state.
  static RunTime* p = new RunTime;
  return *p;
}

struct RootClass
{
  KaRxClass** ppDesc;
  const wchar_t* name;
  // The address of the parent's descriptor, not its value, which is still null when the table is
  // built.
  KaRxClass** ppParent;
};

// Parents first.
const RootClass kRootClasses[] = {
    {&KaRxObject::g_pDesc, L"KaRxObject", nullptr},
    {&KaRxClass::g_pDesc, L"KaRxClass", &KaRxObject::g_pDesc},
    {&KaRxDictionary::g_pDesc, L"KaRxDictionary", &KaRxObject::g_pDesc},
    {&KaRxIterator::g_pDesc, L"KaRxIterator", &KaRxObject::g_pDesc},
    {&KaRxDictionaryIterator::g_pDesc, L"KaRxDictionaryIterator", &KaRxIterator::g_pDesc},
    {&KaRxModule::g_pDesc, L"KaRxModule", &KaRxObject::g_pDesc},
    {&KaRxSystemServices::g_pDesc, L"KaRxSystemServices", &KaRxObject::g_pDesc},
};
// Interfaces the libraries and modules above derive from.
const KaRxClassSpec kInterfaceClasses[] = {
    {&KaRxOverrule::g_pDesc, L"KaRxOverrule", L"KaRxObject"},
    {&KaSelectionSet::g_pDesc, L"KaSelectionSet", L"KaRxObject"},
    {&KaSelectionSetIterator::g_pDesc, L"KaSelectionSetIterator", L"KaRxObject"},
    {&KaSSetTracker::g_pDesc, L"KaSSetTracker", L"KaRxObject"},
    {&KaEdCommandContext::g_pDesc, L"KaEdCommandContext", L"KaRxObject"},
    {&KaEdBaseUserIO::g_pDesc, L"KaEdBaseUserIO", L"KaRxObject"},
    {&KaRxBooksMapServices::g_pDesc, L"KaRxBooksMapServices", L"KaRxObject"},
    {&KaUnitsFormatter::g_pDesc, L"KaUnitsFormatter", L"KaRxObject"},
    {&KaApcAtom::g_pDesc, L"KaApcAtom", L"KaRxObject"},
    {&KaApcQueue::g_pDesc, L"KaApcQueue", L"KaRxObject"},
    {&KaRxWorkerPoolService::g_pDesc, L"KaRxWorkerPoolService", L"KaRxObject"},
};
} // namespace

// These start as null, which is what lets karxRegisterClassList create the classes.
KaRxClass* KaRxOverrule::g_pDesc = nullptr;
KaRxClass* KaSelectionSet::g_pDesc = nullptr;
KaRxClass* KaSelectionSetIterator::g_pDesc = nullptr;
KaRxClass* KaSSetTracker::g_pDesc = nullptr;
KaRxClass* KaEdCommandContext::g_pDesc = nullptr;
KaRxClass* KaEdBaseUserIO::g_pDesc = nullptr;
KaRxClass* KaRxBooksMapServices::g_pDesc = nullptr;
KaRxClass* KaUnitsFormatter::g_pDesc = nullptr;

void karxInitialize(KaRxSystemServices* pSystemServices)
{
  RunTime& rt = runTime();
  if (rt.initCount++ > 0)
  {
    // A nested start with null keeps the services already set.
    if (pSystemServices)
      rt.pServices = pSystemServices;
    return;
  }
  rt.pServices = pSystemServices;
  rt.pClasses = karxCreateDictionary();
  rt.pRegistry = karxCreateDictionary();
  rt.pServiceDict = karxCreateDictionary();
  // Each row reads its parent's descriptor only now, after an earlier row has filled it; the first
  // row has no parent.
  for (const RootClass& c : kRootClasses)
    *c.ppDesc = newKaRxClass(c.name, c.ppParent ? *c.ppParent : nullptr);
  karxRegisterClassList(kInterfaceClasses);
}

void karxUninitialize()
{
  RunTime& rt = runTime();
  // An end without a matching start is ignored, so the count cannot fall below 0.
  if (rt.initCount == 0)
    return;
  // After two starts, the first end takes the count from 2 to 1 and stops here; the second reaches
  // 0 and goes on.
  if (--rt.initCount > 0)
    return;
  // Modules go first, while the dictionaries and classes that their uninitApp may use still exist.
  karxUnloadAllModules();
  rt.pServiceDict.release();
  rt.pRegistry.release();
  karxUnregisterClassList(kInterfaceClasses);
  // Walked backwards so that derived classes go before their parents and KaRxObject goes last.
  for (auto it = std::rbegin(kRootClasses); it != std::rend(kRootClasses); ++it)
  {
    deleteKaRxClass(*it->ppDesc);
    *it->ppDesc = nullptr;
  }
  rt.pClasses.release();
  rt.pServices = nullptr;
}

bool karxIsInitialized()
{
  // The count changes before the work in both directions: this is already true while the first
  // start is still building, and already false while the last end unloads modules.
  return runTime().initCount > 0;
}

KaRxSystemServices* karxSystemServices()
{
  return runTime().pServices;
}

KaRxDictionary* karxSysRegistry()
{
  return runTime().pRegistry.get();
}

KaRxDictionary* karxServiceDictionary()
{
  return runTime().pServiceDict.get();
}

KaRxDictionary* karxClassDictionary()
{
  return runTime().pClasses.get();
}
