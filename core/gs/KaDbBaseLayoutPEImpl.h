/*
 * Declares the name, model-space and block queries of a layout, each taking the layout as a
 * generic object.
 */
#ifndef KA_DB_BASE_LAYOUT_P_E_IMPL_H
#define KA_DB_BASE_LAYOUT_P_E_IMPL_H

#include "KaBaseLayoutPEImpl.h"

// Viewing extension of layouts.
class KA_EXPORT KaDbBaseLayoutPEImpl : public KaBaseLayoutPEImpl
{
public:
  KaString name(const KaRxObject* pLayout) const override;
  bool isModelLayout(const KaRxObject* pLayout) const override;
  KaDbStub* getBlock(const KaRxObject* pLayout) const override;
};

#endif
