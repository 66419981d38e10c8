/*
 * Abstract interface that lets viewing code read a visual style's name while holding it only as a
 * KaRxObject.
 */
#ifndef KA_DB_BASE_VISUAL_STYLE_P_E_H
#define KA_DB_BASE_VISUAL_STYLE_P_E_H

#include "KaRxClassList.h"
#include "KaString.h"

// Viewing protocol extension of visual styles.
class KA_EXPORT KaDbBaseVisualStylePE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseVisualStylePE);

public:
  virtual KaString name(const KaRxObject* pStyle) const = 0;
};

#endif
