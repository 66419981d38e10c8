/*
 * Draws the mesh and translates between graphics markers and its parts, with the kaMesh helpers
 * doing the shared work. What this class adds is the choice of visible sides: subWorldDraw
 * collects them from the face records into a set, then passes the helper a lookup in it.
 */
#include "KaDbPolyFaceMesh.h"
#include "KaDbMeshDraw.h"
#include "KaDbFaceRecord.h"
#include "KaDbPolyFaceMeshImpl.h"

#include <algorithm>
#include <set>
#include <utility>

bool KaDbPolyFaceMesh::subWorldDraw(KaGiWorldDraw* pWd) const
{
  assertReadEnabled();
  // A side is hidden where its face gives its first vertex a negative number; a side two faces share shows
  // when either shows it.
  std::set<std::pair<int, int>> shown;
  KaDbPolyFaceMeshImpl::getImpl(this)->forEachVertex(KaDb::kForRead, [&](KaDbEntity* pEntity) {
    const auto* pRecord = dynamic_cast<const KaDbFaceRecord*>(pEntity);
    if (!pRecord)
      return;
    // Corners numbered 0 are left out, so a triangle has three entries and its last side closes
    // from the third corner to the first.
    std::vector<std::pair<int, bool>> corners;
    for (KaUInt16 i = 0; i < 4; ++i)
    {
      KaInt16 number = 0;
      bool visible = true;
      if (pRecord->getVertexAt(i, number) == eOk && number != 0 && pRecord->isEdgeVisibleAt(i, visible) == eOk)
        corners.emplace_back(number - 1, visible);
    }
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
      const int a = corners[i].first;
      const int b = corners[(i + 1) % corners.size()].first;
      // The flag of a corner belongs to the side that starts there. The smaller index goes first,
      // so that one face running 4 to 2 and its neighbour running 2 to 4 meet in the same key.
      if (corners[i].second)
        shown.emplace(std::min(a, b), std::max(a, b));
    }
  });
  // Asks with indices from 0, as they were stored, ordered the same way; a side not in the set is
  // reported hidden.
  return kaMeshWorldDraw(this, pWd, [&](int a, int b) { return shown.count({std::min(a, b), std::max(a, b)}) != 0; });
}

KaResult KaDbPolyFaceMesh::subGetSubentPathsAtGsMarker(KaInt32 type, std::intptr_t marker,
                                                       const KaGePoint3d& pickPoint, const KaGeMatrix3d& viewXform,
                                                       KaArray<KaDbFullSubentPath>& paths,
                                                       const KaDbObjectIdArray* pEntAndInsertStack) const
{
  assertReadEnabled();
  return kaMeshSubentPaths(this, type, marker, pickPoint, viewXform, paths, pEntAndInsertStack);
}

KaResult KaDbPolyFaceMesh::subGetGsMarkersAtSubentPath(const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers) const
{
  assertReadEnabled();
  return kaMeshGsMarkers(this, path, markers);
}
