#ifndef KA_DB_SPATIAL_FILTER_CLIP_BOUNDARY_H
#define KA_DB_SPATIAL_FILTER_CLIP_BOUNDARY_H

#include "KaRootExport.h"

class KaDbBlockReference;
class KaGiGeometry;
class KaGiWorldDraw;

// Pushes the clip boundary of the insert's enabled spatial filter (with its outside form when the filter is
// inverted) and answers whether the drawer took it; an insert without such a filter is left unclipped.
KA_EXPORT bool kadbPushSpatialFilterClipBoundary(const KaDbBlockReference* pReference, KaGiWorldDraw* pWd,
                                                 KaGiGeometry& geometry);

#endif
