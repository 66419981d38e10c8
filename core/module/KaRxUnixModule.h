#ifndef KA_RX_UNIX_MODULE_H
#define KA_RX_UNIX_MODULE_H

#include "KaRefCounter.h"
#include "KaString.h"

// Adds to a module class what the linker needs: a count that only records references (the linker
// decides when a module ends), the handle of the loaded file and the module's name.
template <class TModule>
class KaRxUnixModule : public TModule
{
public:
  KaRxUnixModule(void* sysData, const KaString& name) : m_sysData(sysData), m_name(name) { m_nRefs = 0; }

  void addRef() override { ++m_nRefs; }
  void release() override { --m_nRefs; }
  long numRefs() const override { return m_nRefs; }
  void* sysData() const override { return m_sysData; }
  KaString moduleName() const override { return m_name; }

private:
  KaRefCounter m_nRefs;
  void* m_sysData;
  KaString m_name;
};

#endif
