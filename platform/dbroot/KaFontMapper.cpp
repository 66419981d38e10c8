/*
 * Looks up a font's substitute by reading the host's map file afresh on each call; the first
 * matching line wins.
 */
#include "KaFontMapper.h"
#include "KaDbBaseHostAppServices.h"

#include <fstream>
#include <string>

KaString KaFontMapper::getName(KaDbBaseHostAppServices* pHost, const KaString& fontName, bool useMap)
{
  if (!useMap || !pHost)
    return fontName;
  const KaString mapName = pHost->getFontMapFileName();
  if (mapName.isEmpty())
    return fontName;
  const KaString path = pHost->findFile(mapName);
  if (path.isEmpty())
    return fontName;
  std::ifstream file(path.toUtf8().c_str());
  std::string line;
  while (std::getline(file, line))
  {
    // A CRLF file can leave a carriage return that would otherwise end up in the substitute's
    // name.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const std::string::size_type semicolon = line.find(';');
    if (semicolon == std::string::npos || semicolon == 0)
      continue;
    // With "a;b;c" the font is "a" and the substitute "b;c".
    if (KaString(line.substr(0, semicolon).c_str()).iCompare(fontName.c_str()) == 0)
      return KaString(line.substr(semicolon + 1).c_str());
  }
  return fontName;
}
