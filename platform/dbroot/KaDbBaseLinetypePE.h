/*
 * Lets code that holds a linetype only as a run-time object read its name and dash pattern
 * figures, all supplied by the deriving class.
 */
#ifndef KA_DB_BASE_LINETYPE_P_E_H
#define KA_DB_BASE_LINETYPE_P_E_H

#include "KaRxClassList.h"
#include "KaString.h"

// Viewing protocol extension of linetypes.
class KA_EXPORT KaDbBaseLinetypePE : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseLinetypePE);

public:
  virtual KaString name(const KaRxObject* pLinetype) const = 0;
  virtual int numDashes(const KaRxObject* pLinetype) const = 0;
  virtual double patternLength(const KaRxObject* pLinetype) const = 0;
};

#endif
