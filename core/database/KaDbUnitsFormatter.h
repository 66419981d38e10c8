#ifndef KA_DB_UNITS_FORMATTER_H
#define KA_DB_UNITS_FORMATTER_H

#include "KaCmColor.h"
#include "KaDbBaseUnitsFormatter.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint3d.h"
#include "KaRxMembers.h"
#include "KaSharedPtr.h"

class KaDbDatabase;
class KaResBuf;

// The units formatter of a drawing: numbers, angles, points and colours in the drawing's own units
// and current coordinate system, and back.
class KA_EXPORT KaDbUnitsFormatter : public KaDbBaseUnitsFormatter
{
public:
  KA_DECLARE_MEMBERS(KaDbUnitsFormatter);

  // ANGBASE and ANGDIR applied: a direction as the user counts it, and back.
  virtual double toUserAngle(double value) const = 0;
  virtual double fromUserAngle(double value) const = 0;
  virtual KaString formatPoint(const KaGePoint3d& point) const = 0;
  virtual KaGePoint3d unformatPoint(const KaString& text) const = 0;
  virtual KaGePoint3d toUCS(const KaGePoint3d& point) const = 0;
  virtual KaGePoint3d fromUCS(const KaGePoint3d& point) const = 0;
  // The current user coordinate system as a matrix from its coordinates to world coordinates.
  virtual void UCS2WCS(KaGeMatrix3d& matrix) const = 0;

  // "BYLAYER", "BYBLOCK", "RGB:r,g,b", the index, "NONE"; empty for the other methods.
  static KaString formatColor(const KaCmColor& color);
  // Those texts, a colour name ("green"), an index, "r,g,b", "." for none or "book$colour". Throws 5
  // for a colour of three parts that has not exactly three, the colour book's result for a book colour
  // it cannot find, and 5 or 145 for a number that is unreadable or out of range.
  static KaCmColor unformatColor(const KaString& text);
};

// The value of a system variable as text, by the resbuf's type code; empty for a type it does not show.
KA_EXPORT KaString KaAutoFormatVariable(KaDbDatabase* pDb, const KaResBuf* pRb);

#endif
