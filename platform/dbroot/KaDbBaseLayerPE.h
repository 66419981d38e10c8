#ifndef KA_DB_BASE_LAYER_P_E_H
#define KA_DB_BASE_LAYER_P_E_H

#include "KaRxClassList.h"
#include "KaString.h"

class KaDbStub;

// Viewing protocol extension of layers.
class KA_EXPORT KaDbBaseLayerPE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseLayerPE);

public:
  virtual KaString name(const KaRxObject* pLayer) const = 0;
  // The name as shown with auxiliary data; the base ignores the data.
  virtual KaString name(const KaRxObject* pLayer, const void* pAuxData) const;
  virtual bool isOff(const KaRxObject* pLayer) const = 0;
  virtual bool isFrozen(const KaRxObject* pLayer) const = 0;
  virtual void setIsOff(KaRxObject* pLayer, bool off) const = 0;
  virtual void setIsFrozen(KaRxObject* pLayer, bool frozen) const = 0;
  virtual KaDbStub* getLineType(const KaRxObject* pLayer) const = 0;
};

#endif
