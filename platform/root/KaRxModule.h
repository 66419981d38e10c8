#ifndef KA_RX_MODULE_H
#define KA_RX_MODULE_H

#include "KaRxObject.h"
#include "KaString.h"

// A module of run-time classes: the core library itself, or a shared object loaded by name.
class KA_EXPORT KaRxModule : public KaRxObject
{
public:
  virtual void* sysData() const = 0;
  virtual void deleteModule() = 0;
  virtual void initApp() = 0;
  virtual void uninitApp() = 0;
  virtual KaString moduleName() const = 0;

  static KaRxClass* desc() { return g_pDesc; }
  static KaRxClass* g_pDesc;
  KaRxClass* isA() const override { return g_pDesc; }
};

// Entry point every module exports with C linkage under the name "karxCreateModuleObject".
using KaRxCreateModuleFunc = KaRxModule* (*)(void* sysData, const KaString& moduleName);

#endif
