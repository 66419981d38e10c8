#ifndef KA_FONT_MAPPER_H
#define KA_FONT_MAPPER_H

#include "KaRootExport.h"
#include "KaString.h"

class KaDbBaseHostAppServices;

// The font map of the host: a text file of "font;substitute" lines (the host's getFontMapFileName, found
// through its findFile) that names the font to use for a font a drawing asks for.
class KA_EXPORT KaFontMapper
{
public:
  // The substitute the map gives for the font (names compared without regard to case); the font itself
  // when mapping is off, the host has no map or the map does not name it.
  static KaString getName(KaDbBaseHostAppServices* pHost, const KaString& fontName, bool useMap);
};

#endif
