/*
 * Refines a triangulation of the extents until linear interpolation matches the transformer
 * closely enough or the point limit is reached. calculatePoints sets up two faces over four
 * corners, then offers the centre of the largest circumcircle to processPoint, which tests the
 * error there and, if it is too big, adds the point and lets recalculateFaces rebuild the faces
 * around it. Faces refer to points and to each other by index, so both kinds of index must stay
 * right whenever a face is added, reused or moved.
 */
#include "KaDbGeoObservationMesh.h"
#include "KaDbGeoCoordinateSystemTransformer.h"
#include "KaDbObservationMesh.h"

#include <map>
#include <vector>

namespace
{
bool strictlyBetween(double v, double a, double b)
{
  return (v > a && v < b) || (v > b && v < a);
}

// A node of the edge map: the other end of an edge, its face and the face across it.
struct Node
{
  // Zero or more while the edge is open, -1 once walked, -2 or less for an edge inside the hole.
  KaInt32 other;
  KaInt32 face;
  KaInt32 outside;
};
} // namespace

KaDbGeoObservationMesh::KaDbGeoObservationMesh(const KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& transformer,
                                               const KaGePoint2d& minimum, const KaGePoint2d& maximum,
                                               KaArray<KaGePoint2d>& sources, KaArray<KaGePoint2d>& destinations)
{
  set(transformer, minimum, maximum, sources, destinations);
}

// Empties the caller's arrays and refills them before returning; without a transformer they stay
// empty.
void KaDbGeoObservationMesh::set(const KaSmartPtr<KaDbGeoCoordinateSystemTransformer>& transformer,
                                 const KaGePoint2d& minimum, const KaGePoint2d& maximum,
                                 KaArray<KaGePoint2d>& sources, KaArray<KaGePoint2d>& destinations)
{
  m_transformer = transformer;
  m_minimum = minimum;
  m_maximum = maximum;
  m_pSources = &sources;
  m_pDestinations = &destinations;
  m_done = false;
  sources.resize(0);
  destinations.resize(0);
  m_faces.resize(0);
  sources.reserve(kMaxPoints);
  destinations.reserve(kMaxPoints);
  m_faces.reserve(kMaxPoints);
  if (!m_transformer.isNull())
    calculatePoints();
}

void KaDbGeoObservationMesh::addPoint(const KaGePoint2d& p)
{
  // The result starts as the source point, so it is defined even if the call writes nothing.
  KaGePoint3d out(p.x, p.y, 0.0);
  m_transformer->transformPoint(KaGePoint3d(p.x, p.y, 0.0), out);
  // Both arrays grow together: entry i of one is the partner of entry i of the other.
  m_pSources->append(p);
  m_pDestinations->append(KaGePoint2d(out.x, out.y));
}

void KaDbGeoObservationMesh::updateCircle(Face& face) const
{
  const KaArray<KaGePoint2d>& s = *m_pSources;
  KaDbObservationMesh::circumcircle(s[face.index[0]], s[face.index[1]], s[face.index[2]], face.centre,
                                    face.radiusSqrd);
}

// Neighbour slots have no fixed edge: the two starting faces and the rebuilt ones order them
// differently. recalculateFaces therefore finds the face across an edge by its two shared
// vertices.
void KaDbGeoObservationMesh::addFace(KaInt32 a, KaInt32 b, KaInt32 c, KaInt32 n0, KaInt32 n1, KaInt32 n2)
{
  Face face;
  face.index[0] = a;
  face.index[1] = b;
  face.index[2] = c;
  face.neighbour[0] = n0;
  face.neighbour[1] = n1;
  face.neighbour[2] = n2;
  updateCircle(face);
  m_faces.append(face);
}

void KaDbGeoObservationMesh::calculatePoints()
{
  addPoint(m_minimum);
  addPoint(KaGePoint2d(m_maximum.x, m_minimum.y));
  addPoint(m_maximum);
  // A thousandth of the height above: the four corners are not on one circle.
  addPoint(KaGePoint2d(m_minimum.x, m_maximum.y + 0.001 * (m_maximum.y - m_minimum.y)));
  // The two faces share the diagonal from 0 to 2; -1 marks an outer edge.
  addFace(0, 1, 2, -1, -1, 1);
  addFace(2, 3, 0, -1, -1, 0);
  // For extents (0,0) to (10,10) the fourth corner is (0,10.01), and the second face has the
  // slightly larger circle, so the first candidate is its centre, (4.995, 5.005). The first
  // candidate refused ends the loop.
  for (;;)
  {
    KaGePoint2d candidate;
    double best = 0.0;
    for (const Face& f : m_faces)
    {
      if (f.radiusSqrd > best && f.centre.x >= m_minimum.x && f.centre.x <= m_maximum.x &&
          f.centre.y >= m_minimum.y && f.centre.y <= m_maximum.y)
      {
        best = f.radiusSqrd;
        candidate = f.centre;
      }
    }
    if (!processPoint(candidate) || m_done)
      return;
  }
}

bool KaDbGeoObservationMesh::holds(const Face& face, const KaGePoint2d& p) const
{
  const KaArray<KaGePoint2d>& s = *m_pSources;
  const KaGePoint2d* v[3] = {&s[face.index[0]], &s[face.index[1]], &s[face.index[2]]};
  if (KaDbObservationMesh::sameSides(*v[0], *v[1], *v[2], p))
    return true;
  if (face.radiusSqrd <= 0.0)
    return false;
  // On an axis-parallel edge of a clockwise face.
  for (int k = 0; k < 3; ++k)
  {
    const KaGePoint2d& a = *v[k];
    const KaGePoint2d& b = *v[(k + 1) % 3];
    if (a.x == b.x && a.x == p.x && strictlyBetween(p.y, a.y, b.y))
      return true;
    if (a.y == b.y && a.y == p.y && strictlyBetween(p.x, a.x, b.x))
      return true;
  }
  return false;
}

// True means the point was added or the limit was reached, which m_done tells apart; false means
// no point was added.
bool KaDbGeoObservationMesh::processPoint(const KaGePoint2d& p)
{
  if (m_pSources->length() > kMaxPoints - 1)
  {
    m_done = true;
    return true;
  }
  KaArray<KaInt32> bad;
  KaInt32 containing = -1;
  for (unsigned i = 0; i < m_faces.length(); ++i)
  {
    const Face& f = m_faces[i];
    const double dx = p.x - f.centre.x, dy = p.y - f.centre.y;
    // A point exactly on the circle counts as inside. The indices in bad come out ascending, which
    // the removal at the end of recalculateFaces relies on.
    if (dx * dx + dy * dy > f.radiusSqrd)
      continue;
    bad.append(static_cast<KaInt32>(i));
    if (containing < 0 && holds(f, p))
      containing = static_cast<KaInt32>(i);
  }
  if (containing < 0)
    return false;
  const Face& f = m_faces[containing];
  const KaArray<KaGePoint2d>& s = *m_pSources;
  const KaArray<KaGePoint2d>& d = *m_pDestinations;
  const KaGePoint2d q = KaDbObservationMesh::project(s[f.index[0]], s[f.index[1]], s[f.index[2]], d[f.index[0]],
                                                     d[f.index[1]], d[f.index[2]], p);
  KaGePoint3d r(p.x, p.y, 0.0);
  m_transformer->transformPoint(KaGePoint3d(p.x, p.y, 0.0), r);
  const double ex = q.x - r.x, ey = q.y - r.y;
  // The squared distance is compared, so an error up to 1e-5 in target units is accepted.
  if (ex * ex + ey * ey <= 1e-10)
    return false;
  // The point must go in first, because recalculateFaces takes the last source point as the new
  // one.
  addPoint(p);
  recalculateFaces(bad);
  return true;
}

// Replaces the bad faces by a fan from the new point to the border of the hole they leave. With
// faces (0,1,2) and (2,3,0) bad and new point 4, the shared edge 2-0 drops out and the walk
// 0-1-2-3-0 gives (0,1,4), (1,2,4), (2,3,4) and (3,0,4). The first and third reuse the old places;
// the other two are appended.
void KaDbGeoObservationMesh::recalculateFaces(const KaArray<KaInt32>& bad)
{
  const KaInt32 n = static_cast<KaInt32>(m_pSources->length()) - 1;
  std::map<KaInt32, std::vector<Node>> edges;
  // Each edge is entered from both ends, so the walk can follow it either way. The offset of -2
  // keeps even vertex 0 negative and distinct from the -1 of a walked edge.
  const auto mark = [&](KaInt32 from, KaInt32 to, KaInt32 face, KaInt32 outside) {
    std::vector<Node>& list = edges[from];
    for (Node& node : list)
      if (node.other == to)
      {
        // An edge of two bad faces is inside the hole.
        node.other = -2 - to;
        return;
      }
    list.push_back(Node{to, face, outside});
  };
  // All edges and the faces across them are gathered before any face changes, since the walk
  // overwrites indices and neighbours.
  for (KaInt32 f : bad)
  {
    const Face& face = m_faces[f];
    for (int j = 0; j < 3; ++j)
    {
      const KaInt32 a = face.index[j], b = face.index[(j + 1) % 3];
      KaInt32 across = -1;
      for (KaInt32 nb : face.neighbour)
      {
        if (nb < 0)
          continue;
        const Face& other = m_faces[nb];
        bool hasA = false, hasB = false;
        for (KaInt32 v : other.index)
        {
          hasA = hasA || v == a;
          hasB = hasB || v == b;
        }
        if (hasA && hasB)
          across = nb;
      }
      mark(a, b, f, across);
      mark(b, a, f, across);
    }
  }
  KaInt32 start = -1;
  for (const auto& [vertex, list] : edges)
  {
    for (const Node& node : list)
      if (node.other >= 0)
      {
        start = vertex;
        break;
      }
    if (start >= 0)
      break;
  }
  if (start < 0)
    return;
  KaInt32 prev = -1, first = -1, cur = start;
  for (;;)
  {
    std::vector<Node>& list = edges[cur];
    Node* pNode = nullptr;
    for (Node& node : list)
      if (node.other >= 0)
      {
        pNode = &node;
        break;
      }
    if (!pNode)
      break;
    const Node taken = *pNode;
    const KaInt32 next = taken.other;
    if (first < 0)
      first = taken.face;
    // The edge is closed at both ends, or the next step could go straight back along it.
    pNode->other = -1;
    pNode->face = -1;
    for (Node& back : edges[next])
      if (back.other == cur)
      {
        back.other = -1;
        back.face = -1;
        break;
      }
    Face& f = m_faces[taken.face];
    // The first border edge walked takes over its bad face's place; a further border edge of that
    // face finds the new point already there and needs a face of its own.
    const bool hasN = f.index[0] == n || f.index[1] == n || f.index[2] == n;
    if (hasN)
    {
      const KaInt32 k = static_cast<KaInt32>(m_faces.length());
      // The face outside still points to the old place and must be turned to the appended one. A
      // reused place needs no such change.
      if (taken.outside >= 0)
        for (KaInt32& slot : m_faces[taken.outside].neighbour)
          if (slot == taken.face)
            slot = k;
      if (prev >= 0)
        m_faces[prev].neighbour[2] = k;
      const KaInt32 third = m_faces[taken.face].neighbour[2];
      addFace(cur, next, n, prev, taken.outside, third);
      prev = k;
    }
    else
    {
      for (KaInt32& v : f.index)
        if (v != cur && v != next)
          v = n;
      f.neighbour[0] = prev;
      f.neighbour[1] = taken.outside;
      if (prev >= 0)
        m_faces[prev].neighbour[2] = taken.face;
      prev = taken.face;
      updateCircle(m_faces[taken.face]);
    }
    cur = next;
  }
  // The fan is a ring: slot 0 leads to the previous face and slot 2 to the next, so its ends are
  // joined here.
  if (first >= 0 && prev >= 0)
  {
    m_faces[first].neighbour[0] = prev;
    m_faces[prev].neighbour[2] = first;
  }
  // Bad faces left without the new point are gone: the last face fills each hole.
  for (unsigned i = bad.length(); i-- > 0;)
  {
    const KaInt32 removed = bad[i];
    const Face& face = m_faces[removed];
    if (face.index[0] == n || face.index[1] == n || face.index[2] == n)
      continue;
    const KaInt32 last = static_cast<KaInt32>(m_faces.length()) - 1;
    if (removed == last)
    {
      m_faces.resize(static_cast<unsigned>(last));
      continue;
    }
    // Going from the highest index down, the face moved in from the end is never one still to be
    // removed. With six faces and face 2 removed, face 5 moves to 2 and its neighbours' slots
    // change from 5 to 2.
    const Face moved = m_faces[last];
    m_faces.resize(static_cast<unsigned>(last));
    for (KaInt32 nb : moved.neighbour)
      if (nb >= 0 && nb < last)
        for (KaInt32& slot : m_faces[nb].neighbour)
          if (slot == last)
            slot = removed;
    m_faces[removed] = moved;
  }
}
