#ifndef KA_DB_BASE_UNITS_FORMATTER_H
#define KA_DB_BASE_UNITS_FORMATTER_H

#include "KaRxClassList.h"

// Formatting of lengths, angles and values; the core's formatter derives from it.
class KA_EXPORT KaDbBaseUnitsFormatter : public KaRxObject
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseUnitsFormatter);
};

#endif
