/*
 * Declares the name query that reads a visual style through a generic object.
 */
#ifndef KA_DB_BASE_VISUAL_STYLE_P_E_IMPL_H
#define KA_DB_BASE_VISUAL_STYLE_P_E_IMPL_H

#include "KaBaseVisualStylePEImpl.h"

// Viewing extension of visual styles.
class KA_EXPORT KaDbBaseVisualStylePEImpl : public KaBaseVisualStylePEImpl
{
public:
  KaString name(const KaRxObject* pStyle) const override;
};

#endif
