/*
 * Declares layer queries and the off and frozen setters for objects passed by generic pointer. The
 * using declaration keeps the inherited name overloads visible beside the override here.
 */
#ifndef KA_DB_BASE_LAYER_P_E_IMPL_H
#define KA_DB_BASE_LAYER_P_E_IMPL_H

#include "KaBaseLayerPEImpl.h"

// Viewing extension of layer table records.
class KA_EXPORT KaDbBaseLayerPEImpl : public KaBaseLayerPEImpl
{
public:
  using KaDbBaseLayerPE::name;
  KaString name(const KaRxObject* pLayer) const override;
  bool isOff(const KaRxObject* pLayer) const override;
  bool isFrozen(const KaRxObject* pLayer) const override;
  void setIsOff(KaRxObject* pLayer, bool off) const override;
  void setIsFrozen(KaRxObject* pLayer, bool frozen) const override;
  KaDbStub* getLineType(const KaRxObject* pLayer) const override;
};

#endif
