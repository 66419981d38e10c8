#ifndef KA_DB_CURVE_PART_GRIPS_PE_H
#define KA_DB_CURVE_PART_GRIPS_PE_H

#include "KaDbGripPointsPE.h"

// The grips of the parts of lines, light and 2D polylines, 3D faces, arcs and circles (their edges and
// vertices, as drawn under their graphics markers). A vertex has one grip, on the vertex; an edge one on
// each end and one in its middle, which drags the whole edge. Moving grips moves the vertices they name,
// each once; a polyline's vertices stay in its plane (a 2D polyline's drawn vertices, its spline-fit
// control points left out); an arc with one end moved runs through its
// old middle. A circle's edge has the grip of its centre, which moves the circle, and those of its
// quadrants, which set the radius. The other grip operations keep the entity's defaults.
class KaDbCurvePartGripsPE : public KaDbGripPointsPE
{
public:
  // 189 ("Wrong subentity type") for a kind other than edge or vertex, or for an entity without
  // vertices; 5 for an index the entity does not have, or a path whose last id is another entity's.
  // Nothing is appended on failure.
  KaResult getGripPointsAtSubentPath(const KaDbEntity* pEntity, const KaDbFullSubentPath& path,
                                     KaDbGripDataPtrArray& grips, double curViewUnitSize, int gripSize,
                                     const KaGeVector3d& curViewDir, int bitFlags) override;
  // The same answers for a bad path; 5 for no paths, no grips, or a grip that is none of the named parts'.
  // Nothing moves on failure.
  KaResult moveGripPointsAtSubentPaths(KaDbEntity* pEntity, const KaArray<KaDbFullSubentPath>& paths,
                                       const KaDbVoidPtrArray& appData, const KaGeVector3d& offset,
                                       int bitFlags) override;

  // The whole entity moves, as without the extension; 5 for no indices.
  KaResult moveGripPointsAt(KaDbEntity* pEntity, const KaArray<int>& indices, const KaGeVector3d& offset) override;

  // Attaches one shared extension to each of those classes, and takes it off again.
  static void attach();
  static void detach();
};

#endif
