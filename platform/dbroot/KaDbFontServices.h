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
};

#endif
