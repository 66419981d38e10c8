/*
 * An adapter that forwards the colour interface to one trait of a visual style, chosen by bind.
 * The colour getters go through value() and the setters end in store(), so these two are the only
 * places that touch the style. The adapter itself holds just a pointer and a trait id.
 */
#ifndef KA_CM_COLOR_BASE_ADAPT_H
#define KA_CM_COLOR_BASE_ADAPT_H

#include "KaCmColorBase.h"
#include "KaRootExport.h"

class KaGiVisualStyle;

// A colour property of a visual style shown as a colour: every read and change goes to the style's
// stored value at once. It keeps no names.
class KA_EXPORT KaCmColorBaseAdapt : public KaCmColorBase
{
public:
  void bind(KaGiVisualStyle* pStyle, int id);

  KaCmEntityColor::ColorMethod colorMethod() const override { return value().colorMethod(); }
  void setColorMethod(KaCmEntityColor::ColorMethod method) override;
  bool isByColor() const override { return value().isByColor(); }
  bool isByLayer() const override { return value().isByLayer(); }
  bool isByBlock() const override { return value().isByBlock(); }
  bool isByACI() const override { return value().isByACI(); }
  bool isForeground() const override { return value().isForeground(); }
  bool isByDgnIndex() const override { return false; }
  KaUInt32 color() const override { return value().color(); }
  void setColor(KaUInt32 rgbm) override;
  void setRGB(KaUInt8 red, KaUInt8 green, KaUInt8 blue) override;
  void setRed(KaUInt8 red) override;
  void setGreen(KaUInt8 green) override;
  void setBlue(KaUInt8 blue) override;
  KaUInt8 red() const override { return value().red(); }
  KaUInt8 green() const override { return value().green(); }
  KaUInt8 blue() const override { return value().blue(); }
  // The entity colour's index is cast to unsigned here and back to signed in setColorIndex.
  KaUInt16 colorIndex() const override { return static_cast<KaUInt16>(value().colorIndex()); }
  void setColorIndex(KaUInt16 index) override;
  // Names are refused by returning false, and the stored colour is not touched.
  bool setNames(const KaString&, const KaString& = KaString::kEmpty) override { return false; }
  KaString colorName() const override { return KaString(); }
  KaString bookName() const override { return KaString(); }
  KaString colorNameForDisplay() override { return KaString(); }
  bool hasColorName() const override { return false; }
  bool hasBookName() const override { return false; }

private:
  KaCmEntityColor value() const;
  void store(const KaCmEntityColor& color);

  // A plain pointer that is not owned: the style must outlive the adapter's use of it. Null until
  // bind is called.
  KaGiVisualStyle* m_pStyle = nullptr;
  int m_id = -1;
};

#endif
