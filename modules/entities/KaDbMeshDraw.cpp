/*
 * Draws a mesh as face polygons and edge lines, and translates between the selection markers set
 * while drawing and the mesh's subentities. Markers and subentity indices count from 1, vertex
 * numbers inside the parts from 0. Faces take markers 1 to the face count and edges follow on from
 * there; drawing, kaMeshSubentPaths and kaMeshGsMarkers all depend on this numbering and must
 * change together. Each of the three first gets the parts of the mesh from kaMeshPartsOf.
 */
#include "KaDbMeshDraw.h"

#include "KaDbCurveSubents.h"
#include "KaGiWorldDraw.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
// The drawings that hide or shade (the hide or shade command and rendering) show the faces.
bool showsFaces(int regenType)
{
  return regenType == 3 || regenType == 4;
}

// True when the list is not empty and every number lies within the vertices: with 8 vertices, 0 to
// 7 pass, -1 and 8 do not. Callers test this before they index with the numbers.
bool validCorners(const KaDbMeshParts& parts, const std::vector<int>& corners)
{
  for (int v : corners)
    if (v < 0 || v >= int(parts.vertices.size()))
      return false;
  return !corners.empty();
}

// 1-based index of the edge between a and b, 0 for none.
int edgeBetween(const KaDbMeshParts& parts, int a, int b)
{
  // Edges match in either direction, because two neighbouring faces may run along a shared edge in
  // opposite senses. The search is linear and the first match wins.
  for (std::size_t i = 0; i < parts.edges.size(); ++i)
    if ((parts.edges[i].first == a && parts.edges[i].second == b) ||
        (parts.edges[i].first == b && parts.edges[i].second == a))
      return int(i) + 1;
  return 0;
}

double seenDistance(const KaGeMatrix3d& viewXform, const KaGePoint3d& p, const KaGePoint3d& pick)
{
  // Both points are taken into the view and their depth is dropped, so the distance is the one
  // seen: a vertex straight behind the pick is at distance 0.
  const KaGePoint3d q = viewXform * p;
  const KaGePoint3d r = viewXform * pick;
  return std::hypot(q.x - r.x, q.y - r.y);
}
} // namespace

bool kaMeshWorldDraw(const KaDbEntity* pMesh, KaGiWorldDraw* pWd, const std::function<bool(int, int)>& edgeShown)
{
  KaDbMeshParts parts;
  // A mesh without parts draws nothing and still returns true.
  if (!kaMeshPartsOf(pMesh, parts))
    return true;
  KaGiGeometry& geometry = pWd->geometry();
  KaGiSubEntityTraits& traits = pWd->subEntityTraits();
  const std::intptr_t faceCount = std::intptr_t(parts.faces.size());
  if (showsFaces(pWd->regenType()))
    for (std::size_t k = 0; k < parts.faces.size() && !pWd->regenAbort(); ++k)
    {
      // A face whose vertex numbers run past the vertices (a file not yet audited) is left out.
      if (parts.faces[k].size() < 3 || !validCorners(parts, parts.faces[k]))
        continue;
      std::vector<KaGePoint3d> points;
      for (int v : parts.faces[k])
        points.push_back(parts.vertices[std::size_t(v)]);
      // The marker comes from the face's place in the list, not from a count of faces drawn, so a
      // face left out above does not shift those after it.
      traits.setSelectionMarker(std::intptr_t(k) + 1);
      geometry.polygon(int(points.size()), points.data());
    }
  for (std::size_t k = 0; k < parts.edges.size() && !pWd->regenAbort(); ++k)
  {
    const auto [a, b] = parts.edges[k];
    // An empty edgeShown shows every edge; otherwise it is asked with the two vertex numbers,
    // counted from 0.
    if (!validCorners(parts, {a, b}) || (edgeShown && !edgeShown(a, b)))
      continue;
    const KaGePoint3d points[2] = {parts.vertices[std::size_t(a)], parts.vertices[std::size_t(b)]};
    // Edge markers start after all faces, even when no face was drawn: with 6 faces the first edge
    // has marker 7.
    traits.setSelectionMarker(faceCount + std::intptr_t(k) + 1);
    geometry.polyline(2, points);
  }
  // Without this, whatever is drawn next would carry the marker of the last edge.
  traits.setSelectionMarker(0);
  return true;
}

KaResult kaMeshSubentPaths(const KaDbEntity* pMesh, KaInt32 type, std::intptr_t marker, const KaGePoint3d& pickPoint,
                           const KaGeMatrix3d& viewXform, KaArray<KaDbFullSubentPath>& paths,
                           const KaDbObjectIdArray* pStack)
{
  if (type != KaDb::kVertexSubentType && type != KaDb::kEdgeSubentType && type != KaDb::kFaceSubentType)
    return eNotApplicable;
  KaDbMeshParts parts;
  if (!kaMeshPartsOf(pMesh, parts))
    return eNotApplicable;
  const std::intptr_t faceCount = std::intptr_t(parts.faces.size());
  const std::intptr_t edgeCount = std::intptr_t(parts.edges.size());
  // With 6 faces and 12 edges, 1 to 18 are valid; 0, the marker of no part, is refused.
  if (marker < 1 || marker > faceCount + edgeCount)
    return eInvalidInput;
  const bool onFace = marker <= faceCount;
  // The corners are all vertices of a picked face or the two ends of a picked edge; with 6 faces,
  // marker 8 gives edges[1].
  const std::vector<int> corners = onFace ? parts.faces[std::size_t(marker - 1)]
                                          : std::vector<int>{parts.edges[std::size_t(marker - faceCount - 1)].first,
                                                             parts.edges[std::size_t(marker - faceCount - 1)].second};
  if (!validCorners(parts, corners))
    return eInvalidInput;
  const KaDbObjectIdArray ids = kaSubentIdsOf(pMesh, pStack);
  if (type == KaDb::kFaceSubentType)
  {
    if (onFace)
    {
      paths.append(KaDbFullSubentPath(ids, KaDbSubentId(type, marker)));
      return eOk;
    }
    // The faces the edge bounds.
    const int a = corners[0], b = corners[1];
    // An edge that bounds no face adds no path, and the result is still eOk.
    for (std::size_t k = 0; k < parts.faces.size(); ++k)
    {
      const std::vector<int>& face = parts.faces[k];
      for (std::size_t i = 0; i < face.size(); ++i)
      {
        // The modulo closes the outline: in a face of four corners the last side runs from face[3]
        // to face[0].
        const int p = face[i], q = face[(i + 1) % face.size()];
        if ((p == a && q == b) || (p == b && q == a))
        {
          paths.append(KaDbFullSubentPath(ids, KaDbSubentId(type, KaInt64(k) + 1)));
          // One match is enough, so a face is added once even if it runs along the edge twice.
          break;
        }
      }
    }
    return eOk;
  }
  if (type == KaDb::kEdgeSubentType && !onFace)
  {
    paths.append(KaDbFullSubentPath(ids, KaDbSubentId(type, marker - faceCount)));
    return eOk;
  }
  if (type == KaDb::kEdgeSubentType)
  {
    // The side of the face nearest the pick, by its middle.
    int nearest = 0;
    double best = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
      const int a = corners[i], b = corners[(i + 1) % corners.size()];
      const int edge = edgeBetween(parts, a, b);
      const KaGePoint3d& from = parts.vertices[std::size_t(a)];
      const KaGePoint3d middle = from + (parts.vertices[std::size_t(b)] - from) * 0.5;
      const double d = seenDistance(viewXform, middle, pickPoint);
      // A side with no entry in the edge list has no index to return and is passed over, however
      // near it is.
      if (edge != 0 && d < best)
      {
        best = d;
        nearest = edge;
      }
    }
    if (nearest == 0)
      return eInvalidInput;
    paths.append(KaDbFullSubentPath(ids, KaDbSubentId(type, nearest)));
    return eOk;
  }
  // What is left is a vertex request. The strict comparison keeps the earlier corner when two are
  // equally near.
  int nearest = corners[0];
  for (int v : corners)
    if (seenDistance(viewXform, parts.vertices[std::size_t(v)], pickPoint) <
        seenDistance(viewXform, parts.vertices[std::size_t(nearest)], pickPoint))
      nearest = v;
  paths.append(KaDbFullSubentPath(ids, KaDbSubentId(type, nearest + 1)));
  return eOk;
}

KaResult kaMeshGsMarkers(const KaDbEntity* pMesh, const KaDbFullSubentPath& path, KaDbGsMarkerArray& markers)
{
  KaDbMeshParts parts;
  if (!kaMeshPartsOf(pMesh, parts))
    return eNotApplicable;
  // The path is checked against the parts before its index is turned into markers.
  if (const KaResult res = kaMeshCheckPath(pMesh, parts, path); res != eOk)
    return res;
  const KaDbSubentId& id = path.subentId();
  const std::intptr_t faceCount = std::intptr_t(parts.faces.size());
  if (id.type() == KaDb::kFaceSubentType)
    markers.append(std::intptr_t(id.index()));
  else if (id.type() == KaDb::kEdgeSubentType)
    markers.append(faceCount + std::intptr_t(id.index()));
  else
  {
    // Vertices have no marker of their own, so the markers of the edges that meet at the vertex
    // stand for it; an unused vertex gives none.
    const int v = int(id.index()) - 1;
    for (std::size_t k = 0; k < parts.edges.size(); ++k)
      if (parts.edges[k].first == v || parts.edges[k].second == v)
        markers.append(faceCount + std::intptr_t(k) + 1);
  }
  return eOk;
}
