#ifndef KA_GI_TEXT_STYLE_H
#define KA_GI_TEXT_STYLE_H

#include "KaRootExport.h"
#include "KaString.h"
#include "KaTtfDescriptor.h"

class KaRxObject;

// A text style as drawing code sees it: the main font (a font file, or a TrueType face whose file
// name is the font file name), the big font for Asian characters, size, width factor, obliquing angle
// and the generation flags. This stand-in keeps the names only: it has no glyph tables, so loading a
// style's fonts marks them loaded and reads nothing.
class KA_EXPORT KaGiTextStyle
{
public:
  KaGiTextStyle() = default;
  KaGiTextStyle(const KaString& font, const KaString& bigFont) : m_bigFont(bigFont) { m_ttf.setFileName(font); }
  virtual ~KaGiTextStyle() = default;
  KaGiTextStyle(const KaGiTextStyle&) = default;
  KaGiTextStyle& operator=(const KaGiTextStyle&) = default;

  const KaString& getFont() const { return m_ttf.fileName(); }
  const KaString& getBigFont() const { return m_bigFont; }
  void setFont(const KaString& font) { m_ttf.setFileName(font); }
  void setBigFont(const KaString& bigFont) { m_bigFont = bigFont; }
  const KaString& styleName() const { return m_name; }
  void setStyleName(const KaString& name) { m_name = name; }

  const KaTtfDescriptor& ttfDescriptor() const { return m_ttf; }
  KaTtfDescriptor& ttfDescriptor() { return m_ttf; }

  double textSize() const { return m_textSize; }
  void setTextSize(double size) { m_textSize = size; }
  double xScale() const { return m_xScale; }
  void setXScale(double scale) { m_xScale = scale; }
  double obliquingAngle() const { return m_obliquingAngle; }
  void setObliquingAngle(double angle) { m_obliquingAngle = angle; }

  bool isShape() const { return m_shape; }
  void setShapeLoaded(bool on) { m_shape = on; }
  bool isVertical() const { return m_vertical; }
  void setVertical(bool on) { m_vertical = on; }
  bool isBackward() const { return m_backwards; }
  void setBackward(bool on) { m_backwards = on; }
  bool isUpsideDown() const { return m_upsideDown; }
  void setUpsideDown(bool on) { m_upsideDown = on; }
  bool isPreLoaded() const { return m_preLoaded; }
  void setPreLoaded(bool on) { m_preLoaded = on; }

  int codePage() const { return m_codePage; }
  void setCodePage(int codePage) { m_codePage = codePage; }

  // The fonts for drawing, found through the database's host when one is given.
  void loadStyleRec(const KaRxObject* pDb = nullptr) { (void)pDb; m_preLoaded = true; }

private:
  KaTtfDescriptor m_ttf;
  KaString m_bigFont;
  KaString m_name;
  double m_textSize = 0.0;
  double m_xScale = 1.0;
  double m_obliquingAngle = 0.0;
  int m_codePage = 0;
  bool m_shape = false;
  bool m_vertical = false;
  bool m_backwards = false;
  bool m_upsideDown = false;
  bool m_preLoaded = false;
};

#endif
