#ifndef KA_ED_COMMAND_CONTEXT_H
#define KA_ED_COMMAND_CONTEXT_H

#include "KaEdBaseUserIO.h"
#include "KaRxClassList.h"
#include "KaRxObjectPtr.h"
#include "KaSmartPtr.h"

// What a running command works with: its input and output and the drawing it works on.
class KA_EXPORT KaEdCommandContext : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaEdCommandContext);

  virtual KaEdBaseUserIO* userIO() = 0;
  virtual KaEdBaseUserIO* funcIO() = 0;
  // The drawing as a run-time object; null when the context has none.
  virtual KaRxObjectPtr baseDatabase() = 0;
  virtual void setArbitraryData(const KaString& name, KaRxObject* pData) = 0;
  virtual KaRxObjectPtr arbitraryData(const KaString& name) const = 0;

  // Defaults for contexts that cannot be reused or copied.
  virtual void reset(KaEdBaseUserIO* pIO, KaRxObject* pRxDb);
  virtual KaEdBaseUserIO* baseIO() { return nullptr; }
  virtual KaSmartPtr<KaEdCommandContext> cloneObject(KaEdBaseUserIO* pIO = nullptr, KaRxObject* pRxDb = nullptr);
};

#endif
