#ifndef KA_DB_FIELD_VALUE_H
#define KA_DB_FIELD_VALUE_H

#include "KaDbObjectId.h"
#include "KaGePoint3d.h"
#include "KaString.h"

#include <vector>

class KaDbDwgFiler;
class KaDbDxfFiler;

// A value of a field or table cell: its data type and the datum of that type, its unit type, its format
// and the text it was formatted to. DXF gives it from its flags (93) to "ACVALUE_END" (304).
class KaDbFieldValue
{
public:
  enum DataType : KaInt32
  {
    kUnknown = 0,
    kLong = 1,
    kDouble = 2,
    kString = 4,
    kDate = 8,
    kPoint = 16,
    k3dPoint = 32,
    kObjectId = 64,
    kBuffer = 128,
    kResbuf = 256,
    kGeneral = 512
  };

  KaInt32 flags = 0;
  KaInt32 dataType = kUnknown;
  KaInt32 longValue = 0;
  double doubleValue = 0.0;
  KaString text;
  KaGePoint3d point;
  KaDbObjectId id;
  // The bytes of a date or buffer as filed.
  std::vector<KaUInt8> bytes;
  KaInt32 unitType = 0;
  KaString format;
  KaString formatted;

  bool operator==(const KaDbFieldValue& other) const;
  // Whether the form before 2007 (data type and datum only) holds the whole value.
  bool heldBefore2007() const { return flags == 0 && unitType == 0 && format.isEmpty() && formatted.isEmpty(); }
  // Whether DWG files before 2007 hold its text whole: they give a general value's text one byte a character.
  bool textHeldInBytes() const
  {
    if (dataType != kGeneral)
      return true;
    for (int i = 0; i < text.getLength(); ++i)
      if (static_cast<KaUInt32>(text[i]) > 0xFF)
        return false;
    return true;
  }
  // Whether the form from 2007 holds it: the text of a general value comes with the older form only.
  bool heldFrom2007() const { return dataType != kGeneral || text.isEmpty(); }

  // From group 93 on (before 2007 from the data type, 90, to the datum; the caller has read the key before
  // it); a data type this system does not read, or a malformed sequence, throws naming it.
  void dxfIn(KaDbDxfFiler* pFiler);
  void dxfOut(KaDbDxfFiler* pFiler) const;
  void dwgIn(KaDbDwgFiler* pFiler);
  void dwgOut(KaDbDwgFiler* pFiler) const;
};

#endif
