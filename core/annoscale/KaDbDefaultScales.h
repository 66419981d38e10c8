#ifndef KA_DB_DEFAULT_SCALES_H
#define KA_DB_DEFAULT_SCALES_H

#include "KaRootExport.h"

class KaDbDatabase;

// Gives a drawing without scales the built-in scale list under "ACAD_SCALELIST" (the dictionary made when
// missing): seventeen metric scales when MEASUREMENT is not 0, seventeen imperial ones otherwise, "1:1"
// first and the unit scale. A list with an entry is left as it is.
KA_EXPORT void kadbInitializeAnnotationScales(KaDbDatabase* pDb);

#endif
