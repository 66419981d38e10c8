#ifndef KA_DB_BASE_UNITS_FORMATTER_H
#define KA_DB_BASE_UNITS_FORMATTER_H

#include "KaUnitsFormatter.h"

class KaCmColorBase;
template <class T>
class KaSharedPtr;

// Formatting of lengths, angles and colours for a drawing; the core's formatter derives from it.
class KA_EXPORT KaDbBaseUnitsFormatter : public KaUnitsFormatter
{
  KA_RX_DECLARE_INTERFACE_MEMBERS(KaDbBaseUnitsFormatter);

public:
  virtual KaString formatCmColor(const KaCmColorBase& color) const = 0;
  virtual KaSharedPtr<KaCmColorBase> unformatCmColor(const KaString& text) const = 0;
};

#endif
