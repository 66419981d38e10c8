/*
 * Declares the name, dash count and pattern length queries, answered from the linetype record
 * behind a generic object.
 */
#ifndef KA_DB_BASE_LINETYPE_P_E_IMPL_H
#define KA_DB_BASE_LINETYPE_P_E_IMPL_H

#include "KaBaseLinetypePEImpl.h"

// Viewing extension of linetypes.
class KA_EXPORT KaDbBaseLinetypePEImpl : public KaBaseLinetypePEImpl
{
public:
  KaString name(const KaRxObject* pLinetype) const override;
  int numDashes(const KaRxObject* pLinetype) const override;
  double patternLength(const KaRxObject* pLinetype) const override;
};

#endif
