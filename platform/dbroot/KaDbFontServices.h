#ifndef KA_DB_FONT_SERVICES_H
#define KA_DB_FONT_SERVICES_H

#include "KaRxObject.h"
#include "KaString.h"

#include <vector>

// The system's fonts as a font module knows them, registered in the system registry under
// "KaDbFontServices"; the host services hand their font-folder questions to it.
class KA_EXPORT KaDbFontServices : public KaRxObject
{
public:
  // Appends the system's font folders; the number appended.
  virtual int getSystemFontFolders(std::vector<KaString>& folders) = 0;
  // Appends the paths of the folder's files that the mask matches.
  virtual void collectFilePathsInDirectory(std::vector<KaString>& paths, const KaString& folder,
                                           const KaString& mask) = 0;
  // The TrueType faces the module can load, the characters each draws, and the face the module draws a
  // character from that a face lacks (empty: none). A module that knows no faces answers none.
  virtual bool hasTypeface(const KaString& /*typeface*/) { return false; }
  virtual bool hasGlyph(const KaString& /*typeface*/, wchar_t /*ch*/) { return false; }
  virtual KaString substituteTypeface(const KaString& /*typeface*/, wchar_t /*ch*/) { return KaString(); }
};

#endif
