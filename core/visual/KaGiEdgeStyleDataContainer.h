/*
 * Replaces the field storage of the plain edge part with numbered properties of an owning style. A
 * call goes through a typed helper with the property's number, and the owner does the storing.
 * Colours are read through adapters that setBase() ties to the owner, so that call has to come
 * before the part is used. Since the accessors override virtual ones, the base class's set() also
 * works on this part and then writes into the owner.
 */
#ifndef KA_GI_EDGE_STYLE_DATA_CONTAINER_H
#define KA_GI_EDGE_STYLE_DATA_CONTAINER_H

#include "KaCmColorBaseAdapt.h"
#include "KaGiEdgeStyleImpl.h"

class KaGiVisualStyle;

// The edge part of a free-standing visual style: but for its edge-style-apply value it keeps no values;
// every accessor reads or writes the owner's property (with operation 1), and the four colours are live
// views of properties 9, 10, 15 and 20.
class KA_EXPORT KaGiEdgeStyleDataContainer : public KaGiEdgeStyleImpl
{
public:
  // Passing null detaches the number and flag accessors: they then drop writes and read as zero or
  // false.
  void setBase(KaGiVisualStyle* pOwner);

  void setEdgeModel(int model) override { setInt(7, model); }
  int edgeModel() const override { return getInt(7); }
  // Properties are written as signed integers; the cast here and the opposite one in edgeStyles()
  // keep the bit pattern.
  void setEdgeStyles(KaUInt32 styles) override { setInt(8, static_cast<KaInt32>(styles)); }
  void setEdgeStyleFlag(KaUInt32 bits, bool on) override { setFlag(8, bits, on); }
  KaUInt32 edgeStyles() const override { return static_cast<KaUInt32>(getInt(8)); }
  bool isEdgeStyleFlagSet(KaUInt32 bits) const override { return flag(8, bits); }
  void setIntersectionColor(const KaCmColorBase& color) override { setColorOf(9, color); }
  // The caller gets a reference to the adapter, not a snapshot; copy the colour to keep its
  // present value.
  const KaCmColorBase& intersectionColor() const override { return m_colors[0]; }
  KaCmColorBase& intersectionColor() override { return m_colors[0]; }
  void setObscuredColor(const KaCmColorBase& color) override { setColorOf(10, color); }
  const KaCmColorBase& obscuredColor() const override { return m_colors[1]; }
  KaCmColorBase& obscuredColor() override { return m_colors[1]; }
  void setObscuredLinetype(int type) override { setInt(11, type); }
  int obscuredLinetype() const override { return getInt(11); }
  void setIntersectionLinetype(int type) override { setInt(12, type); }
  int intersectionLinetype() const override { return getInt(12); }
  void setCreaseAngle(double angle) override { setReal(13, angle); }
  double creaseAngle() const override { return getReal(13); }
  void setEdgeModifiers(KaUInt32 modifiers) override { setInt(14, static_cast<KaInt32>(modifiers)); }
  // The enabling setters end up here, so their bits land in property 14.
  void setEdgeModifierFlag(KaUInt32 bits, bool on) override { setFlag(14, bits, on); }
  KaUInt32 edgeModifiers() const override { return static_cast<KaUInt32>(getInt(14)); }
  bool isEdgeModifierFlagSet(KaUInt32 bits) const override { return flag(14, bits); }
  void setEdgeColor(const KaCmColorBase& color, bool enable) override;
  const KaCmColorBase& edgeColor() const override { return m_colors[2]; }
  KaCmColorBase& edgeColor() override { return m_colors[2]; }
  void setOpacityLevel(double level, bool enable) override;
  double opacityLevel() const override { return getReal(16); }
  // Writes property 17 and, if enable is true, adds kWidth: modifiers 8 become 12.
  void setEdgeWidth(int width, bool enable) override { setIntAndFlag(17, width, kWidth, enable); }
  int edgeWidth() const override { return getInt(17); }
  void setOverhangAmount(int amount, bool enable) override { setIntAndFlag(18, amount, kOverhang, enable); }
  int overhangAmount() const override { return getInt(18); }
  void setJitterAmount(int amount, bool enable) override { setIntAndFlag(19, amount, kJitter, enable); }
  int jitterAmount() const override { return getInt(19); }
  // The number 53 lies outside the run 7 to 24 that the other properties of this part use.
  void setWiggleAmount(int amount, bool enable) override { setIntAndFlag(53, amount, kWiggle, enable); }
  int wiggleAmount() const override { return getInt(53); }
  void setSilhouetteColor(const KaCmColorBase& color) override { setColorOf(20, color); }
  const KaCmColorBase& silhouetteColor() const override { return m_colors[3]; }
  KaCmColorBase& silhouetteColor() override { return m_colors[3]; }
  void setSilhouetteWidth(KaInt16 width) override { setInt(21, width); }
  // Narrows the 32-bit property to 16 bits, so a larger number written straight to the owner would
  // not come back whole.
  KaInt16 silhouetteWidth() const override { return static_cast<KaInt16>(getInt(21)); }
  void setHaloGap(int gap, bool enable) override { setIntAndFlag(22, gap, kHaloGap, enable); }
  int haloGap() const override { return getInt(22); }
  void setIsolines(KaUInt16 isolines) override { setInt(23, isolines); }
  KaUInt16 isolines() const override { return static_cast<KaUInt16>(getInt(23)); }
  void setHidePrecision(bool hidePrecision) override;
  bool hidePrecision() const override;

private:
  void setInt(int id, KaInt32 value);
  KaInt32 getInt(int id) const;
  void setReal(int id, double value);
  double getReal(int id) const;
  void setFlag(int id, KaUInt32 bits, bool on);
  bool flag(int id, KaUInt32 bits) const;
  // A false enable stores the value alone and leaves property 14 untouched.
  void setIntAndFlag(int id, KaInt32 value, KaUInt32 bit, bool enable);
  void setColorOf(int id, const KaCmColorBase& color);

  // A plain pointer that holds no reference, so the owner has to outlive its use here.
  KaGiVisualStyle* m_pOwner = nullptr;
  // Accessors use fixed indices, so the slot order has to match the id list in setBase().
  KaCmColorBaseAdapt m_colors[4];
};

#endif
