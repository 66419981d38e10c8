#ifndef KA_DXF_ASM_DATA_HAND_OVER_H
#define KA_DXF_ASM_DATA_HAND_OVER_H

#include "KaDxfGroupList.h"

class KaDbDatabase;

// After a DXF file of 2013 or later is read: each modeler entity gets the binary form of its data from
// section ACDSDATA (records of schema AcDb3DSolid_ASM_Data, by handle), so that versions holding the text
// form in the entity can be given it. The section itself stays as read.
class KaDxfAsmDataHandOver
{
public:
  static void give(KaDbDatabase* pDb, const KaDxfGroupList& acdsdata);
};

#endif
