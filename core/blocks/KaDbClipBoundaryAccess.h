#ifndef KA_DB_CLIP_BOUNDARY_ACCESS_H
#define KA_DB_CLIP_BOUNDARY_ACCESS_H

#include "KaRootExport.h"

class KaDbBlockReference;
class KaGiGeometry;
class KaGiWorldDraw;

// Pushes the clip boundary of an insert's spatial filter onto the drawer and answers whether it did. The
// filters live above the blocks; the core module installs this when it starts and removes it when it stops.
using KaDbClipBoundaryFunc = bool (*)(const KaDbBlockReference* pReference, KaGiWorldDraw* pWd,
                                      KaGiGeometry& geometry);

KA_EXPORT void kadbSetClipBoundaryAccess(KaDbClipBoundaryFunc func);
// Null while nothing is installed: inserts then draw unclipped.
KA_EXPORT KaDbClipBoundaryFunc kadbClipBoundaryAccess();

#endif
