#ifndef KA_DB_MLINE_STYLE_H
#define KA_DB_MLINE_STYLE_H

#include "KaCmColor.h"
#include "KaDbObject.h"
#include "KaDbEntityFilingDecl.h"

// The style of multilines, kept in the ACAD_MLINESTYLE dictionary under its name: its lines (offset,
// colour, linetype), fill colour, end caps and joints (flags), the angles of its end caps. A drawing's
// style "Standard" has two lines at +0.5 and -0.5. R12 has none: a save to R12 leaves it out.
class KaDbMlineStyle : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbMlineStyle);

  enum Flags : int
  {
    kFillOn = 0x01,
    kShowMiters = 0x02,
    kStartSquareCap = 0x10,
    kStartInnerArcs = 0x20,
    kStartRoundCap = 0x40,
    kEndSquareCap = 0x100,
    kEndInnerArcs = 0x200,
    kEndRoundCap = 0x400
  };

  KaDbMlineStyle();

  // The standard style's contents: name "Standard", two ByLayer lines at +0.5 and -0.5, caps at right
  // angles.
  void initMlineStyle();

  KaString name() const;
  KaResult setName(const KaString& name);
  KaString description() const;
  void setDescription(const KaString& description);
  int flags() const;
  void setFlags(int flags);
  KaCmColor fillColor() const;
  void setFillColor(const KaCmColor& color);
  // Radians.
  double startAngle() const;
  KaResult setStartAngle(double angle);
  double endAngle() const;
  KaResult setEndAngle(double angle);

  int numElements() const;
  // The element's offset, colour and linetype; false for an index out of range.
  bool getElementAt(int index, double& offset, KaCmColor& color, KaDbObjectId& linetypeId) const;
  // The linetype's name as filed (also while the drawing's linetypes are not modelled).
  KaString elementLinetypeName(int index) const;
  // Kept sorted by offset, largest first; the index it took, or -1 when the style is full (16 lines).
  int addElement(double offset, const KaCmColor& color, const KaDbObjectId& linetypeId);
  KaResult removeElementAt(int index);

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbMlineStylePtr = KaSmartPtr<KaDbMlineStyle>;

#endif
