#ifndef KA_GEO_MESH_FACE_H
#define KA_GEO_MESH_FACE_H

#include "KaRootExport.h"

// A triangle of a drawing's geographic mesh: three indices into its point pairs.
struct KaGeoMeshFace
{
  KaInt32 a = 0;
  KaInt32 b = 0;
  KaInt32 c = 0;
};

#endif
