#ifndef KA_DB_MESH_DRAW_H
#define KA_DB_MESH_DRAW_H

// How the module's meshes are drawn and picked, by the parts of KaDbMeshSubents.h: face k (from 1) is
// drawn under graphics marker k and edge k under marker F + k, F being the mesh's face count; a vertex is
// where its edges meet. The edges are drawn for every kind of drawing, each a line of its own; the faces,
// each a polygon, only when the drawing hides or shades.

#include "KaDbEntity.h"
#include "KaDbFullSubentPath.h"
#include "KaDbMeshSubents.h"

#include <functional>

class KaGiWorldDraw;

// Draws the parts; an edge the predicate (given) says is hidden is left out, but keeps its number.
bool kaMeshWorldDraw(const KaDbEntity* pMesh, KaGiWorldDraw* pWd,
                     const std::function<bool(int a, int b)>& edgeShown = nullptr);

// The face or edge under a marker, or the part of that kind of it nearest the pick as seen through the
// view (a vertex of an edge or face, an edge of a face; a face answers the faces an edge bounds). 4 for
// another kind, 5 for a marker the mesh never drew.
KaResult kaMeshSubentPaths(const KaDbEntity* pMesh, KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                           const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                           const KaDbObjectIdArray* pStack);

// The marker of a face or edge, or the markers of the edges that meet at a vertex; the errors of
// kaMeshCheckPath.
KaResult kaMeshGsMarkers(const KaDbEntity* pMesh, const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers);

#endif
