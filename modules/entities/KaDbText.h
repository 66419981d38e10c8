#ifndef KA_DB_TEXT_H
#define KA_DB_TEXT_H

#include "KaDbEntity.h"
#include "KaDbEntityFilingDecl.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

class KaDbTextImpl;

namespace KaDb
{
enum TextHorzMode : int
{
  kTextLeft = 0,
  kTextCenter = 1,
  kTextRight = 2,
  kTextAlign = 3,
  kTextMid = 4,
  kTextFit = 5
};
enum TextVertMode : int
{
  kTextBase = 0,
  kTextBottom = 1,
  kTextVertMid = 2,
  kTextTop = 3
};
} // namespace KaDb

// A line of text in the plane of its normal. Its points are kept as files keep them, in the plane's
// coordinates; position() and alignmentPoint() answer world points.
//
// Alignment: left on the baseline places the text at its position and has no alignment point. Every
// other mode places it by its alignment point (aligned and fit use both points: the text runs from
// the position to the alignment point); those modes have no vertical mode but the baseline. The
// position of justified text is where the text starts as last laid out; without font metrics this
// system keeps the one it was given.
class KaDbText : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbText);

  KaDbText();

  KaGePoint3d position() const;
  void setPosition(const KaGePoint3d& position);
  KaGePoint3d alignmentPoint() const;
  void setAlignmentPoint(const KaGePoint3d& point);
  // True for every mode but left on the baseline.
  bool isDefaultAlignment() const;
  KaString textString() const;
  void setTextString(const KaString& text);
  double height() const;
  KaResult setHeight(double height);
  double widthFactor() const;
  KaResult setWidthFactor(double factor);
  double rotation() const;
  void setRotation(double angle);
  double oblique() const;
  KaResult setOblique(double angle);
  KaDbObjectId textStyle() const;
  void setTextStyle(const KaDbObjectId& styleId);
  double thickness() const;
  void setThickness(double thickness);
  KaGeVector3d normal() const;
  KaResult setNormal(const KaGeVector3d& normal);
  bool isMirroredInX() const;
  void mirrorInX(bool on);
  bool isMirroredInY() const;
  void mirrorInY(bool on);
  KaDb::TextHorzMode horizontalMode() const;
  void setHorizontalMode(KaDb::TextHorzMode mode);
  KaDb::TextVertMode verticalMode() const;
  void setVerticalMode(KaDb::TextVertMode mode);

  bool isPlanar() const override { return true; }
  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  // Without font metrics: a box of the text's height and a width of its characters at the height
  // times the width factor, from its position along its baseline.
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KA_ENTITY_DECLARE_FILING;

protected:
  // Without font metrics: the outline of the box getGeomExtents takes.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
  // For the attribute classes, whose records hold the text's.
  explicit KaDbText(KaDbTextImpl* pImpl);
};

using KaDbTextPtr = KaSmartPtr<KaDbText>;

#endif
