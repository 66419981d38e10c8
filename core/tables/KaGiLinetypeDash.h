#ifndef KA_GI_LINETYPE_DASH_H
#define KA_GI_LINETYPE_DASH_H

#include "KaDbObjectId.h"
#include "KaGeVector2d.h"
#include "KaRootExport.h"
#include "KaString.h"

// One element of a line pattern: a line (positive length), a gap (negative) or a dot (zero), which may
// carry a shape of a shape file or a text, drawn with a text style.
class KA_EXPORT KaGiLinetypeDash
{
public:
  enum Flags : KaUInt16
  {
    kUcsOriented = 0x1, // rotation absolute rather than along the line
    kText = 0x2,
    kShape = 0x4,
    kUpright = 0x8,
    kAllFlags = 0xF
  };

  void reset() { *this = KaGiLinetypeDash(); }
  bool isText() const { return (flags & kText) != 0; }
  bool isShape() const { return (flags & kShape) != 0; }
  void setFlag(KaUInt16 flag, bool on) { flags = static_cast<KaUInt16>(on ? flags | flag : flags & ~flag); }
  bool operator==(const KaGiLinetypeDash& other) const;
  bool operator!=(const KaGiLinetypeDash& other) const { return !(*this == other); }

  double length = 0.0;
  double shapeScale = 0.0;
  double shapeRotation = 0.0;
  KaUInt16 flags = 0;
  KaUInt16 shapeNumber = 0;
  KaGeVector2d shapeOffset;
  KaString text;
  KaDbObjectId styleId;
};

#endif
