/*
 * Stores the edge values of a style in fields and gives each a virtual setter and getter, so that
 * a derived part can redirect them. Several values come with a bit in the edge modifiers. Storing
 * such a value and switching on its bit are separate steps, joined only when the setter is called
 * with enable true. A caller can thus prepare a value without turning it on, or change the mask by
 * itself.
 */
#ifndef KA_GI_EDGE_STYLE_IMPL_H
#define KA_GI_EDGE_STYLE_IMPL_H

#include "KaCmColor.h"
#include "KaGiEdgeStyle.h"
#include "KaRxMembers.h"

// The edge part of a visual style: plain values, no checks. The setters with an enabling flag switch on
// the edge modifier that makes their value count.
class KA_EXPORT KaGiEdgeStyleImpl : public KaGiEdgeStyle
{
public:
  KA_DECLARE_MEMBERS(KaGiEdgeStyleImpl);

  // Separate bits, to be combined with |: width and colour together are 4 | 8 = 12. The values
  // 0x20 and 0x40 have no name here, yet setEdgeModifiers() stores them like the rest.
  enum EdgeModifier : KaUInt32
  {
    kOverhang = 1,
    kJitter = 2,
    kWidth = 4,
    kColor = 8,
    kHaloGap = 0x10,
    kOpacity = 0x80,
    kWiggle = 0x100,
  };

  KaGiEdgeStyleImpl();

  virtual void setEdgeModel(int model) { m_edgeModel = model; }
  virtual int edgeModel() const { return m_edgeModel; }
  virtual void setEdgeStyles(KaUInt32 styles) { m_edgeStyles = styles; }
  // Switches the given bits on or off and keeps the others, unlike setEdgeStyles(), which replaces
  // the whole mask.
  virtual void setEdgeStyleFlag(KaUInt32 bits, bool on);
  virtual KaUInt32 edgeStyles() const { return m_edgeStyles; }
  // True as soon as one of the given bits is set; to require several, compare the masked
  // edgeStyles() with the mask.
  virtual bool isEdgeStyleFlagSet(KaUInt32 bits) const { return (m_edgeStyles & bits) != 0; }
  virtual void setIntersectionColor(const KaCmColorBase& color) { m_intersectionColor = color; }
  virtual const KaCmColorBase& intersectionColor() const { return m_intersectionColor; }
  // Lets a caller change the stored colour in place, without going through the virtual setter.
  virtual KaCmColorBase& intersectionColor() { return m_intersectionColor; }
  virtual void setObscuredColor(const KaCmColorBase& color) { m_obscuredColor = color; }
  virtual const KaCmColorBase& obscuredColor() const { return m_obscuredColor; }
  virtual KaCmColorBase& obscuredColor() { return m_obscuredColor; }
  virtual void setObscuredLinetype(int type) { m_obscuredLinetype = type; }
  virtual int obscuredLinetype() const { return m_obscuredLinetype; }
  virtual void setIntersectionLinetype(int type) { m_intersectionLinetype = type; }
  virtual int intersectionLinetype() const { return m_intersectionLinetype; }
  virtual void setCreaseAngle(double angle) { m_creaseAngle = angle; }
  virtual double creaseAngle() const { return m_creaseAngle; }
  virtual void setEdgeModifiers(KaUInt32 modifiers) { m_edgeModifiers = modifiers; }
  virtual void setEdgeModifierFlag(KaUInt32 bits, bool on);
  virtual KaUInt32 edgeModifiers() const { return m_edgeModifiers; }
  // Same rule as for the styles: modifiers 8 tested with 12 give true, and a mask of 0 gives
  // false.
  virtual bool isEdgeModifierFlagSet(KaUInt32 bits) const { return (m_edgeModifiers & bits) != 0; }
  virtual void setEdgeColor(const KaCmColorBase& color, bool enable);
  virtual const KaCmColorBase& edgeColor() const { return m_edgeColor; }
  // A change made through this reference leaves the kColor bit as it is; only setEdgeColor() with
  // enable true switches it on.
  virtual KaCmColorBase& edgeColor() { return m_edgeColor; }
  virtual void setOpacityLevel(double level, bool enable);
  virtual double opacityLevel() const { return m_opacityLevel; }
  // Passing false does not disable the width; clearing kWidth takes setEdgeModifierFlag(kWidth,
  // false).
  virtual void setEdgeWidth(int width, bool enable);
  virtual int edgeWidth() const { return m_edgeWidth; }
  virtual void setOverhangAmount(int amount, bool enable);
  virtual int overhangAmount() const { return m_overhangAmount; }
  virtual void setJitterAmount(int amount, bool enable);
  virtual int jitterAmount() const { return m_jitterAmount; }
  virtual void setWiggleAmount(int amount, bool enable);
  virtual int wiggleAmount() const { return m_wiggleAmount; }
  virtual void setSilhouetteColor(const KaCmColorBase& color) { m_silhouetteColor = color; }
  virtual const KaCmColorBase& silhouetteColor() const { return m_silhouetteColor; }
  virtual KaCmColorBase& silhouetteColor() { return m_silhouetteColor; }
  virtual void setSilhouetteWidth(KaInt16 width) { m_silhouetteWidth = width; }
  virtual KaInt16 silhouetteWidth() const { return m_silhouetteWidth; }
  virtual void setHaloGap(int gap, bool enable);
  virtual int haloGap() const { return m_haloGap; }
  virtual void setIsolines(KaUInt16 isolines) { m_isolines = isolines; }
  virtual KaUInt16 isolines() const { return m_isolines; }
  virtual void setHidePrecision(bool hidePrecision) { m_hidePrecision = hidePrecision; }
  virtual bool hidePrecision() const { return m_hidePrecision; }
  // No modifier bit goes with this value.
  virtual void setEdgeStyleApply(int apply) { m_edgeStyleApply = apply; }
  virtual int edgeStyleApply() const { return m_edgeStyleApply; }

  // Every value of another edge part.
  void set(const KaGiEdgeStyleImpl& other);

private:
  // The field must be a member of this same object, since the bit goes into this object's
  // modifiers.
  void setValueAndFlag(int& field, int value, KaUInt32 bit, bool enable);

  int m_overhangAmount = 6;
  int m_jitterAmount = 2;
  KaInt16 m_silhouetteWidth = 5;
  int m_haloGap = 0;
  KaUInt16 m_isolines = 0;
  bool m_hidePrecision = false;
  int m_edgeModel = 1;
  KaUInt32 m_edgeStyles = 4;
  int m_obscuredLinetype = 1;
  int m_intersectionLinetype = 1;
  double m_creaseAngle = 1.0;
  // Equals kColor, so in a new part the edge colour is switched on, while width, jitter and the
  // other modifiers are off although their fields hold values.
  KaUInt32 m_edgeModifiers = 8;
  double m_opacityLevel = 1.0;
  int m_edgeWidth = 1;
  // The four colours get their starting values in the constructor.
  KaCmColor m_edgeColor;
  KaCmColor m_silhouetteColor;
  KaCmColor m_intersectionColor;
  KaCmColor m_obscuredColor;
  int m_edgeStyleApply = 0;
  int m_wiggleAmount = 2;
};

#endif
