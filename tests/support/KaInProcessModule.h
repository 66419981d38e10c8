#ifndef KA_IN_PROCESS_MODULE_H
#define KA_IN_PROCESS_MODULE_H

#include "KaRxModule.h"

// A module that a test presents from inside its own process: no file, nothing to start or end.
template <class TBase>
class KaInProcessModule : public TBase
{
public:
  void addRef() override {}
  void release() override {}
  void* sysData() const override { return nullptr; }
  void deleteModule() override { delete this; }
  void initApp() override {}
  void uninitApp() override {}
};

#endif
