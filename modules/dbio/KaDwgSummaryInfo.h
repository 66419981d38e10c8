#ifndef KA_DWG_SUMMARY_INFO_H
#define KA_DWG_SUMMARY_INFO_H

#include "KaRootExport.h"

#include <string>
#include <vector>

class KaDbDatabase;
class KaDxfCodePage;

// The summary information section of paged DWG files ("AcDb:SummaryInfo"): title, subject, author,
// keywords, comments, last saved by, revision number, hyperlink base, the editing time and the dates of
// creation and update, then the custom properties. Each text is a 16-bit count (its closing zero
// included) of characters: bytes in the drawing's code page in 2004, 16-bit units from 2007.
class KaDwgSummaryInfo
{
public:
  // Fails with eDwgNeedsRecovery, saying where, when the data ends early or a count runs past it.
  static void read(KaDbDatabase* pDb, const std::vector<KaUInt8>& data, bool wide, KaDxfCodePage& codePage);
  static std::vector<KaUInt8> write(KaDbDatabase* pDb, bool wide, KaDxfCodePage& codePage);
};

#endif
