#ifndef KA_DM_UTIL_H
#define KA_DM_UTIL_H

#include "KaRootExport.h"

// Conversions between the legacy dimension variables DIMFIT and DIMUNIT, which older drawings
// store, and the pairs that replaced them (DIMATFIT/DIMTMOVE, DIMLUNIT/DIMFRAC). Values outside
// the known ranges give the fallbacks 3 (DIMFIT, DIMATFIT), 0 (DIMTMOVE) and 2 (DIMUNIT, DIMLUNIT,
// DIMFRAC).
class KA_EXPORT KaDmUtil
{
public:
  KaDmUtil() = delete;

  static int dimfit(int dimatfit, int dimtmove);
  static int dimatfit(int dimfit);
  static int dimtmove(int dimfit);
  static int dimunit(int dimlunit, int dimfrac);
  static int dimlunit(int dimunit);
  static int dimfrac(int dimunit);
};

#endif
