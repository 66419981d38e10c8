#ifndef KA_GI_TEXT_STYLE_H
#define KA_GI_TEXT_STYLE_H

#include "KaRootExport.h"
#include "KaString.h"

// The fonts and name of a text style as drawing code sees them: the main font and the big font for
// Asian characters, by file name.
class KA_EXPORT KaGiTextStyle
{
public:
  KaGiTextStyle() = default;
  KaGiTextStyle(const KaString& font, const KaString& bigFont) : m_font(font), m_bigFont(bigFont) {}

  const KaString& getFont() const { return m_font; }
  const KaString& getBigFont() const { return m_bigFont; }
  void setFont(const KaString& font) { m_font = font; }
  void setBigFont(const KaString& bigFont) { m_bigFont = bigFont; }
  const KaString& styleName() const { return m_name; }
  void setStyleName(const KaString& name) { m_name = name; }

private:
  KaString m_font;
  KaString m_bigFont;
  KaString m_name;
};

#endif
