#ifndef KA_DB_DEFAULT_MATERIALS_H
#define KA_DB_DEFAULT_MATERIALS_H

#include "KaRootExport.h"

class KaDbDatabase;

// A new drawing's material dictionary "ACAD_MATERIAL" with "ByLayer", "ByBlock" and "Global" in grey
// (128, 128, 128) ambient, diffuse and specular colours; CMATERIAL becomes "ByLayer" (stored as is: no
// notification, no undo).
KA_EXPORT void kadbCreateDefMaterials(KaDbDatabase* pDb);

// Adds the dictionary and each of the three materials that is missing or erased (with the defaults of a
// new material), and points CMATERIAL at "ByLayer" when it names nothing live. Nothing is removed.
KA_EXPORT void kadbVerifyDefMaterials(KaDbDatabase* pDb);

#endif
