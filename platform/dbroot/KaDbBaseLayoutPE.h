#ifndef KA_DB_BASE_LAYOUT_P_E_H
#define KA_DB_BASE_LAYOUT_P_E_H

#include "KaRxClassList.h"
#include "KaString.h"

class KaDbStub;

// Viewing protocol extension of layouts.
class KA_EXPORT KaDbBaseLayoutPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseLayoutPE);

public:
  virtual KaString name(const KaRxObject* pLayout) const = 0;
  virtual bool isModelLayout(const KaRxObject* pLayout) const = 0;
  // The block of the layout's space.
  virtual KaDbStub* getBlock(const KaRxObject* pLayout) const = 0;
};

#endif
