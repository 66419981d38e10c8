#ifndef KA_RAW_COPY_FILING_H
#define KA_RAW_COPY_FILING_H

#include "KaDbObjectId.h"

class KaDbDwgFiler;

// What the copies of objects kept as read (DWG bits or DXF groups) share when they go through a filer
// in memory: which filers carry their data, and the references they name as ids of their kind.
class KaRawCopyFiling
{
public:
  // Files write the data themselves, and purge never saw it; the filers of copies in memory, the id
  // translation of clones and the id walks (owners of refused copies, long transactions) see what it names.
  static bool carriesData(const KaDbDwgFiler* pFiler);
  // An id as the reference of its kind (KaDb::ReferenceType; anything else as a soft pointer).
  static void writeId(KaDbDwgFiler* pFiler, int type, const KaDbObjectId& id);
  static KaDbObjectId readId(KaDbDwgFiler* pFiler, int type);
};

#endif
