/*
 * Makes and hands out the one core module object: the linker's entry point creates it on the first
 * call, and later calls answer the same pointer until it is cleared.
 */
#include "KaRxUnixModuleKaViVezaModule.h"

#include "KaAlloc.h"

#include <new>

namespace
{
KaRxUnixModuleKaViVezaModule* s_pModule = nullptr;
}

KaRxUnixModuleKaViVezaModule* KaRxUnixModuleKaViVezaModule::createModule(void* sysData, const KaString& name)
{
  return new KaRxUnixModuleKaViVezaModule(sysData, name);
}

void KaRxUnixModuleKaViVezaModule::deleteModule()
{
  // Cleared before the object goes, so that the next karxCreateModuleObject makes a new one.
  if (s_pModule == this)
    s_pModule = nullptr;
  delete this;
}

void* KaRxUnixModuleKaViVezaModule::operator new(std::size_t nBytes)
{
  if (void* p = karxAlloc(nBytes))
    return p;
  throw std::bad_alloc();
}

void KaRxUnixModuleKaViVezaModule::operator delete(void* p)
{
  karxFree(p);
}

void deleteModuleObject()
{
  s_pModule = nullptr;
}

KaRxUnixModuleKaViVezaModule* kaViVezaModuleSingleton()
{
  return s_pModule;
}

extern "C" KaRxModule* karxCreateModuleObject(void* sysData, const KaString& moduleName)
{
  // With a module already there, sysData and moduleName are ignored.
  if (!s_pModule)
    s_pModule = KaRxUnixModuleKaViVezaModule::createModule(sysData, moduleName);
  return s_pModule;
}

extern "C" void karxGetAPIVersion(int* pMajor, int* pMinor, int* pBuild, int* pPatch)
{
  *pMajor = 26;
  *pMinor = 10;
  *pBuild = 0;
  *pPatch = 0;
}
