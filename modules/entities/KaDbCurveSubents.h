#ifndef KA_DB_CURVE_SUBENTS_H
#define KA_DB_CURVE_SUBENTS_H

// The parts of curves drawn piece by piece, shared by the curve classes of this module. Piece k (from 1)
// is drawn under graphics marker k and is edge k; vertex k (from 1) is the k-th defining point, where
// piece k-1 ends and piece k starts (on a closed curve vertex 1 also ends the last piece).

#include "KaDbEntity.h"
#include "KaDbFullSubentPath.h"
#include "KaGeExtents3d.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint3d.h"

#include <cmath>
#include <cstdint>
#include <functional>

struct KaDbCurveParts
{
  int pieces = 0;
  int vertices = 0;
  bool closed = false;
  // The world position of vertex i (from 0); only asked for 0 <= i < vertices.
  std::function<KaGePoint3d(int)> vertexAt;
};

// The path names the entity first on the stack (the picked one), else the entity by its own id.
inline KaDbObjectIdArray kaSubentIdsOf(const KaDbEntity* pEntity, const KaDbObjectIdArray* pStack)
{
  KaDbObjectIdArray ids;
  ids.append(pStack && !pStack->isEmpty() ? pStack->first() : pEntity->objectId());
  return ids;
}

// Edges answer the piece under the marker; vertices the end of that piece nearer the pick as seen through
// the view. 4 for another kind (or vertices of a curve without any), 5 for a marker the curve never drew.
inline KaResult kaCurveSubentPaths(const KaDbEntity* pEntity, const KaDbCurveParts& parts, KaInt32 type,
                                   std::intptr_t marker, const KaGePoint3d& pickPoint, const KaGeMatrix3d& viewXform,
                                   KaArray<KaDbFullSubentPath>& paths, const KaDbObjectIdArray* pStack)
{
  if (type != KaDb::kEdgeSubentType && (type != KaDb::kVertexSubentType || parts.vertices == 0))
    return eNotApplicable;
  if (marker < 1 || marker > parts.pieces)
    return eInvalidInput;
  const KaDbObjectIdArray ids = kaSubentIdsOf(pEntity, pStack);
  if (type == KaDb::kEdgeSubentType)
  {
    paths.append(KaDbFullSubentPath(ids, KaDbSubentId(type, marker)));
    return eOk;
  }
  const int first = int(marker) - 1;
  const int second = int(marker) % parts.vertices;
  auto seen = [&](const KaGePoint3d& p) {
    const KaGePoint3d q = viewXform * p;
    const KaGePoint3d pick = viewXform * pickPoint;
    return std::hypot(q.x - pick.x, q.y - pick.y);
  };
  const int nearer = seen(parts.vertexAt(second)) < seen(parts.vertexAt(first)) ? second : first;
  paths.append(KaDbFullSubentPath(ids, KaDbSubentId(type, nearer + 1)));
  return eOk;
}

// The markers of an edge (its own) or of a vertex (the pieces it ends and starts). 189 ("Wrong subentity
// type") for another kind, 5 for an index the curve does not have.
inline KaResult kaCurveGsMarkers(const KaDbCurveParts& parts, const KaDbFullSubentPath& path,
                                 KaDbGsMarkerArray& markers)
{
  const KaDbSubentId& id = path.subentId();
  const KaInt64 k = id.index();
  if (id.type() == KaDb::kEdgeSubentType)
  {
    if (k < 1 || k > parts.pieces)
      return eInvalidInput;
    markers.append(std::intptr_t(k));
    return eOk;
  }
  if (id.type() != KaDb::kVertexSubentType || parts.vertices == 0)
    return KaResult(189);
  if (k < 1 || k > parts.vertices)
    return eInvalidInput;
  if (k > 1)
    markers.append(std::intptr_t(k - 1));
  else if (parts.closed && parts.pieces > 1)
    markers.append(std::intptr_t(parts.pieces));
  if (k <= parts.pieces)
    markers.append(std::intptr_t(k));
  return eOk;
}

// Whether the path names an edge or vertex the curve has.
inline bool kaCurveHasPart(const KaDbCurveParts& parts, const KaDbFullSubentPath& path, KaInt32 type)
{
  const KaDbSubentId& id = path.subentId();
  const int count = type == KaDb::kEdgeSubentType ? parts.pieces : parts.vertices;
  return id.type() == type && id.index() >= 1 && id.index() <= count;
}

// The vertex the path names as a new point with the curve's properties; null when the path names no vertex.
KaSmartPtr<KaDbEntity> kaCurveVertexPoint(const KaDbEntity* pEntity, const KaDbCurveParts& parts,
                                          const KaDbFullSubentPath& path);

// The box of the part as a new entity of its own; 4 when the path names no part.
inline KaResult kaSubentExtents(const KaDbEntity* pEntity, const KaDbFullSubentPath& path, KaGeExtents3d& extents)
{
  KaSmartPtr<KaDbEntity> pPart = pEntity->subentPtr(path);
  if (pPart.isNull())
    return eNotApplicable;
  return pPart->getGeomExtents(extents);
}

#endif
