#ifndef KA_DB_DEFAULT_VISUAL_STYLES_H
#define KA_DB_DEFAULT_VISUAL_STYLES_H

#include "KaRootExport.h"

class KaDbDatabase;

// Gives the drawing the dictionary "ACAD_VISUALSTYLE" when it has none (or an erased one) and adds every
// built-in visual style whose name no live entry has (names compared without case). What is there stays.
KA_EXPORT void kadbVerifyDefVisualStyles(KaDbDatabase* pDb);

#endif
