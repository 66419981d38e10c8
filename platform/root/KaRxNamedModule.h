#ifndef KA_RX_NAMED_MODULE_H
#define KA_RX_NAMED_MODULE_H

#include "KaRxModule.h"

// A module object with nothing to start or end: it lives from its load to deleteModule and answers
// the name it was loaded under.
template <class TBase>
class KaRxNamedModule : public TBase
{
public:
  explicit KaRxNamedModule(const KaString& name = KaString()) : m_name(name) {}

  void addRef() override {}
  void release() override {}
  void* sysData() const override { return nullptr; }
  void deleteModule() override { delete this; }
  void initApp() override {}
  void uninitApp() override {}
  KaString moduleName() const override { return m_name; }

private:
  KaString m_name;
};

#endif
