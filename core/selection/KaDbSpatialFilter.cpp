/*
 * Stores, evaluates and saves the clip hung on a block reference: a boundary polygon in its own
 * plane, optional front and back distances, and two matrices relating block space to clip space.
 * An inverted clip becomes one keyhole polygon, an outer rectangle joined to the boundary by a
 * thin slit, which invertedClip builds on demand and caches. When saving to a file,
 * decomposeObject must run before the Out methods, since it prepares the keyhole they write as the
 * boundary and moves the defined boundary into an Xrecord; composeForLoad swaps them back after
 * reading. Other filers carry the inverted flag and keyhole directly.
 */
#include "KaDbSpatialFilter.h"
#include "KaDbBlockReference.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbDictionaryIterator.h"
#include "KaDbDwgFiler.h"
#include "KaDbDxfFiler.h"
#include "KaDbHostAppServices.h"
#include "KaDbObjectNames.h"
#include "KaDbSpatialFilterImpl.h"
#include "KaGiFastExtCalcForSpatialFilter.h"
#include "KaDbSpatialIndex.h"
#include "KaDbXrecord.h"
#include "KaSiVolume.h"
#include "KaResBuf.h"

#include <cfloat>
#include <cmath>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbSpatialFilter, KaDbFilter,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbSpatialFilter), kKaRxObjAttach););

namespace
{
using Impl = KaDbSpatialFilterImpl;
using Points = KaArray<KaGePoint2d>;

// Distance along the rectangle edge between the two sides of the slit. One side runs through the
// anchor vertex itself and the other is shifted by this amount, so the open gap is 4e-5 drawing
// units in total.
constexpr double kSlitHalfWidth = 4e-5;
const wchar_t* const kRoundTripKey = L"ACAD_XREC_ROUNDTRIP";
const wchar_t* const kRoundTripMarker = L"ACAD_INVERTEDCLIP_ROUNDTRIP";
const wchar_t* const kRoundTripCompare = L"ACAD_INVERTEDCLIP_ROUNDTRIP_COMPARE";

// Replaces a matrix with a vanishing determinant by a default one, so that code which goes on to
// invert or multiply it still gets usable coordinates. The threshold is tiny on purpose of scale:
// a uniform scale of 1e-50 has a determinant near 1e-150 and is still accepted.
KaGeMatrix3d safe(const KaGeMatrix3d& m)
{
  return std::fabs(m.det()) <= 1e-300 ? KaGeMatrix3d() : m;
}

// Falls back to a default matrix when the inversion fails, so callers need no failure path of
// their own.
KaGeMatrix3d inverseOf(const KaGeMatrix3d& m)
{
  KaGeMatrix3d result;
  return m.inverse(result, 1e-300) ? result : KaGeMatrix3d();
}

// The plane's own axes for a normal, by the arbitrary-axis rule of drawing files.
KaGeMatrix3d worldToPlane(const KaGeVector3d& normal)
{
  KaGeVector3d n = normal;
  // A zero normal cannot be normalized, so the Z axis stands in for it.
  if (n.length() < 1e-12)
    n = KaGeVector3d::kZAxis;
  n.normalize();
  const double limit = 1.0 / 64.0;
  // Near the Z axis the product of Z and n shrinks towards zero and gives no stable direction, so
  // Y is used there instead. For n = (0,0,1) this gives x = (1,0,0) and y = (0,1,0); for n =
  // (1,0,0) it gives x = (0,1,0) and y = (0,0,1).
  KaGeVector3d x = (std::fabs(n.x) < limit && std::fabs(n.y) < limit) ? KaGeVector3d(0, 1, 0).crossProduct(n)
                                                                        : KaGeVector3d::kZAxis.crossProduct(n);
  x.normalize();
  KaGeVector3d y = n.crossProduct(x);
  y.normalize();
  KaGeMatrix3d m;
  // The axes go in as rows, not columns, because the matrix takes world coordinates to plane
  // coordinates: each result is the dot product of the point with one axis. The third coordinate
  // is therefore the height along the normal.
  const KaGeVector3d rows[3] = {x, y, n};
  for (int r = 0; r < 3; ++r)
  {
    m(r, 0) = rows[r].x;
    m(r, 1) = rows[r].y;
    m(r, 2) = rows[r].z;
    m(r, 3) = 0.0;
  }
  return m;
}

// Reads twelve doubles row by row and leaves the fourth row of m as it was. The order has to stay
// the same as in writeMatrixRows, since the stream carries no tags to tell the values apart.
void readMatrixRows(KaDbDwgFiler* pFiler, KaGeMatrix3d& m)
{
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      m(r, c) = pFiler->rdDouble();
}

void writeMatrixRows(KaDbDwgFiler* pFiler, const KaGeMatrix3d& m)
{
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      pFiler->wrDouble(m(r, c));
}

void writeMatrixRows(KaDbDxfFiler* pFiler, const KaGeMatrix3d& m)
{
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      pFiler->wrDouble(40, m(r, c));
}

// Measures to the unbounded line through a and b, not to the segment: the cross product of the
// edge with the offset of p, divided by the edge length. When a and b coincide there is no
// direction, and the distance to the point a is returned.
double distanceToLine(const KaGePoint2d& p, const KaGePoint2d& a, const KaGePoint2d& b)
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = std::hypot(dx, dy);
  if (len <= 1e-300)
    return std::hypot(p.x - a.x, p.y - a.y);
  return std::fabs((p.x - a.x) * dy - (p.y - a.y) * dx) / len;
}

// The crossing of the segment a-b with the unbounded line through p along d.
bool segmentMeetsLine(const KaGePoint2d& a, const KaGePoint2d& b, const KaGePoint2d& p, const KaGeVector2d& d,
                      KaGePoint2d& at)
{
  // Crossing a + t*e = p + s*d with d removes s and leaves t = ((p - a) x d) / (e x d). A zero
  // denominator means the two are parallel, which counts as no crossing even if they overlap.
  const double ex = b.x - a.x, ey = b.y - a.y;
  const double denom = ex * d.y - ey * d.x;
  if (std::fabs(denom) <= 1e-300)
    return false;
  const double t = ((p.x - a.x) * d.y - (p.y - a.y) * d.x) / denom;
  // The small tolerance keeps a crossing that rounding has pushed just past an end of the segment.
  if (t < -1e-12 || t > 1.0 + 1e-12)
    return false;
  at.set(a.x + t * ex, a.y + t * ey);
  return true;
}

// Signed area, positive for a counterclockwise polygon. An empty polygon gives zero without
// reaching the modulo by n, because the loop body does not run.
double shoelace(const Points& polygon)
{
  double twiceArea = 0.0;
  for (unsigned i = 0, n = polygon.length(); i < n; ++i)
  {
    const KaGePoint2d& a = polygon.at(i);
    const KaGePoint2d& b = polygon.at((i + 1) % n);
    twiceArea += a.x * b.y - b.x * a.y;
  }
  return twiceArea / 2.0;
}

// A clip polygon the drawing can use: three or more finite points enclosing an area.
bool isValidClipBoundary(const Points& polygon)
{
  if (polygon.length() < 3)
    return false;
  for (const KaGePoint2d& p : polygon)
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
  return std::fabs(shoelace(polygon)) > 1e-20;
}

// Passes null through, so that a chain of owners can be walked without a test after each step.
KaDbObjectPtr openOwner(const KaDbObject* pObject)
{
  return pObject ? pObject->ownerId().openObject(KaDb::kForRead) : KaDbObjectPtr();
}

// The block reference that owns the filter through "ACAD_FILTER" and its extension dictionary.
KaDbBlockReferencePtr findOwningBlockReference(const KaDbObject* pFilter)
{
  KaDbObjectPtr pFilterDict = openOwner(pFilter);
  KaDbObjectPtr pXDict = openOwner(pFilterDict.get());
  KaDbObjectPtr pOwner = openOwner(pXDict.get());
  return KaDbBlockReference::cast(pOwner.get());
}

// Both ends are inclusive, and first > last appends nothing. kadbComputeInvertedClip relies on
// this when the slit enters through the last edge and k + 1 equals n.
void appendRange(Points& out, const Points& from, int first, int last)
{
  for (int i = first; i <= last; ++i)
    out.append(from.at(static_cast<unsigned>(i)));
}

double dist(const KaGePoint2d& a, const KaGePoint2d& b)
{
  return std::hypot(a.x - b.x, a.y - b.y);
}

// Both smart pointers are let go before the extension dictionary is released, so that the record
// and dictionary are not still held open by them at that point. They come in by reference for this
// reason, and the caller must not use them afterwards.
void eraseRecord(KaDbObject* pObject, KaDbDictionaryPtr& pExt, KaDbXrecordPtr& pRecord)
{
  pRecord->erase(true);
  pRecord.release();
  pExt.release();
  pObject->releaseExtensionDictionary();
}

// Reads the round-trip record of an inverted clip and removes it. With it, out gets the defined boundary
// when the keyhole recorded at save time is the boundary that was read (compareWith).
bool composeInvertedClip(KaDbObject* pObject, const Points& compareWith, Points& out)
{
  KaDbDictionaryPtr pExt = KaDbDictionary::cast(pObject->extensionDictionary().openObject(KaDb::kForWrite).get());
  if (pExt.isNull())
    return false;
  KaDbXrecordPtr pRecord = KaDbXrecord::cast(pExt->getAt(kRoundTripKey, KaDb::kForWrite).get());
  if (pRecord.isNull())
    return false;
  bool mismatch = false;
  KaResBufPtr pItem = pRecord->rbChain();
  // Walks the recorded keyhole points and sets mismatch on the first difference, on surplus
  // points, or, through the final count check, on missing ones. The item pointer is advanced for
  // the caller.
  auto compare = [&](KaResBufPtr& p) {
    unsigned at = 0;
    for (; !p.isNull() && p->restype() == 10; p = p->next(), ++at)
      if (!mismatch && (at >= compareWith.length() || !(p->getPoint2d() == compareWith.at(at))))
        mismatch = true;
    if (at != compareWith.length())
      mismatch = true;
  };
  // The chain is expected as marker, defined boundary points, compare marker, keyhole points, the
  // layout decomposeInvertedClip writes. A different first item leaves out empty, which is turned
  // into a mismatch below.
  if (!pItem.isNull() && pItem->restype() == 102 && pItem->getString() == kRoundTripMarker)
  {
    for (pItem = pItem->next(); !pItem.isNull() && pItem->restype() == 10; pItem = pItem->next())
      out.append(pItem->getPoint2d());
    if (!pItem.isNull() && pItem->restype() == 102 && pItem->getString() == kRoundTripCompare)
    {
      pItem = pItem->next();
      compare(pItem);
    }
    else
      mismatch = true;
  }
  if (out.isEmpty())
    mismatch = true;
  // A record that still describes the boundary stays, so that the next save writes it in place and a
  // conversion keeps its handles; a stale one goes.
  if (mismatch)
    eraseRecord(pObject, pExt, pRecord);
  // After a mismatch out may still hold points read from the record, so a caller may use it only
  // when the result is true.
  return !mismatch;
}

// Saves the defined boundary together with the keyhole written in its place. The second copy lets
// composeInvertedClip notice on loading that the stored boundary is no longer the one this record
// belongs to. Returns false without creating a record when the boundary has fewer than two points
// or the keyhole fewer than three.
bool decomposeInvertedClip(KaDbObject* pObject, const Points& boundary, const Points& keyhole)
{
  if (boundary.length() <= 1 || keyhole.length() <= 2)
    return false;
  KaDbXrecordPtr pRecord = pObject->createXrecord(kRoundTripKey, KaDb::kDrcIgnore);
  KaResBufPtr pHead = KaResBuf::newRb(102, kRoundTripMarker);
  KaResBufPtr pLast = pHead;
  auto add = [&](KaResBufPtr p) { pLast = pLast->setNext(p.get()); };
  for (const KaGePoint2d& p : boundary)
    add(KaResBuf::newRb(10, p));
  add(KaResBuf::newRb(102, kRoundTripCompare));
  for (const KaGePoint2d& p : keyhole)
    add(KaResBuf::newRb(10, p));
  pRecord->setFromRbChain(pHead.get());
  return true;
}
} // namespace

// Builds a single closed polygon that runs round the boundary, out along a slit to the rectangle,
// round its four corners and back. The result is appended to out and then validated as a whole, so
// out should be empty on entry and must be ignored when false is returned.
bool kadbComputeInvertedClip(const Points& points, const KaGePoint2d& min, const KaGePoint2d& max, Points& out)
{
  Points polygon;
  // Two points are opposite corners of a rectangle and are expanded to four vertices. For (2,2)
  // and (4,4) they become (2,4), (4,4), (4,2), (2,2).
  if (points.length() == 2)
  {
    const KaGePoint2d& a = points.at(0);
    const KaGePoint2d& b = points.at(1);
    polygon.append(KaGePoint2d(a.x, b.y));
    polygon.append(KaGePoint2d(b.x, b.y));
    polygon.append(KaGePoint2d(b.x, a.y));
    polygon.append(KaGePoint2d(a.x, a.y));
  }
  else
    polygon = points;
  const int n = static_cast<int>(polygon.length());
  const KaGePoint2d r[4] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
  // The anchor: the vertex nearest to an edge of the rectangle; the first pair wins a tie.
  int v = -1, e = -1;
  double best = DBL_MAX;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < 4; ++j)
    {
      // With that square and the rectangle (0,0)-(10,10), vertex 0 at (2,4) is 2 away from the
      // left edge, so v = 0 and e = 0. Vertex 3 at (2,2) is just as near, but the strict
      // comparison keeps the first.
      const double d = distanceToLine(polygon.at(i), r[j], r[(j + 1) % 4]);
      if (d < best)
        best = d, v = i, e = j;
    }
  if (v < 0)
    return false;
  const KaGePoint2d& anchor = polygon.at(v);
  const KaGePoint2d& ra = r[e];
  const KaGePoint2d& rb = r[(e + 1) % 4];
  const double len = dist(ra, rb);
  if (len <= 1e-300)
    return false;
  // u is the unit direction of the chosen edge, and foot is the anchor projected onto it. In the
  // example u = (0,1), t = 4 and foot = (0,4), which makes the first side of the slit horizontal.
  const KaGeVector2d u((rb.x - ra.x) / len, (rb.y - ra.y) / len);
  const double t = (anchor.x - ra.x) * u.x + (anchor.y - ra.y) * u.y;
  const KaGePoint2d foot(ra.x + t * u.x, ra.y + t * u.y);
  const KaGeVector2d across(-u.y, u.x);
  const KaGeVector2d offsets[2] = {{-kSlitHalfWidth * u.x, -kSlitHalfWidth * u.y},
                                   {kSlitHalfWidth * u.x, kSlitHalfWidth * u.y}};
  KaGePoint2d entry = anchor;
  KaGeVector2d o = offsets[0];
  int k = 0;
  best = DBL_MAX;
  // Finds where the second side of the slit cuts the polygon. Both shifts are tried against each
  // edge, and the crossing nearest the anchor wins, with its shift and edge index kept. In the
  // example y = 3.99996 meets edge 3 at (2,3.99996), so k = 3, while y = 4.00004 misses that edge.
  for (int i = 0; i < n; ++i)
    for (const KaGeVector2d& os : offsets)
    {
      KaGePoint2d y;
      const KaGePoint2d through(anchor.x + os.x, anchor.y + os.y);
      if (segmentMeetsLine(polygon.at(i), polygon.at((i + 1) % n), through, across, y) && dist(y, anchor) < best)
        best = dist(y, anchor), entry = y, o = os, k = i;
    }
  // The keyhole adds up to seven points to the n vertices: the entry, two points on the rectangle
  // edge and four corners.
  out.reserve(out.length() + n + 7);
  // True when the cut edge comes before the anchor in polygon order. Edge n - 1 leads into vertex
  // 0, so that pair has to be handled as a wrap-around. It decides which side of the slit is
  // walked outwards first, and thus whether f is the shifted point or the foot.
  const bool before = k < v || (v == 0 && k == n - 1);
  const KaGePoint2d shifted(foot.x + o.x, foot.y + o.y);
  const KaGePoint2d f = before ? shifted : foot;
  const KaGePoint2d g = before ? foot : shifted;
  auto corners = [&] {
    const KaGePoint2d order[4] = {r[e], r[(e + 3) % 4], r[(e + 2) % 4], r[(e + 1) % 4]};
    // Going from f to the edge's start and from its end to g is right only if the two stretches do
    // not overlap. In the example 3.99996 + 6 is below 10, so the corners run (0,0), (10,0),
    // (10,10), (0,10). With f at 4 and g at 3.99996 the sum would be 10.00004, and the order is
    // reversed to keep the path from running back over the slit.
    const bool reverse = dist(f, r[e]) + dist(r[(e + 1) % 4], g) > dist(r[e], r[(e + 1) % 4]);
    for (int i = 0; i < 4; ++i)
      out.append(order[reverse ? 3 - i : i]);
  };
  if (before)
  {
    // With v = 0 the whole polygon goes out first and closing the result supplies the last side of
    // the slit. The example ends as four vertices, (2,3.99996), (0,3.99996), four corners and
    // (0,4): eleven points, closing back to (2,4).
    appendRange(out, polygon, 0, v == 0 ? n - 1 : k);
    out.append(entry);
    out.append(f);
    corners();
    out.append(g);
    if (v != 0)
      appendRange(out, polygon, v, n - 1);
  }
  else
  {
    // Here the walk leaves at the anchor, returns through the shifted side to the entry point, and
    // continues with the vertex after the cut edge.
    appendRange(out, polygon, 0, v);
    out.append(f);
    corners();
    out.append(g);
    out.append(entry);
    appendRange(out, polygon, k + 1, n - 1);
  }
  return isValidClipBoundary(out);
}

KaDbSpatialFilterImpl* KaDbSpatialFilterImpl::getImpl(const KaDbSpatialFilter* pFilter)
{
  return static_cast<KaDbSpatialFilterImpl*>(KaDbObjectImpl::getImpl(pFilter));
}

// Selects the keyhole only for a file, where decomposeObject has prepared it. With other filers,
// or when no keyhole was stored, the defined boundary is returned. The reference points into this
// object and is valid until that array changes.
const Points& KaDbSpatialFilterImpl::boundaryFor(const KaDbFiler* pFiler) const
{
  return pFiler->filerType() == KaDb::kFileFiler && m_inverted && !m_fileBoundary.isEmpty() ? m_fileBoundary : m_points;
}

KaGeMatrix3d KaDbSpatialFilterImpl::safeClipMatrix() const
{
  return safe(m_clipTransform);
}

KaGeMatrix3d KaDbSpatialFilterImpl::safeInvBlockMatrix() const
{
  return safe(m_inverseBlockTransform);
}

// An object without an id, or one that is not owned by a block reference through its dictionaries,
// gets a default matrix, so queryBounds can multiply by the result unconditionally.
KaGeMatrix3d KaDbSpatialFilterImpl::owningBlockTransform() const
{
  if (m_id.isNull())
    return KaGeMatrix3d();
  KaDbObjectPtr pSelf = KaDbObjectId(m_id).openObject(KaDb::kForRead);
  KaDbBlockReferencePtr pReference = findOwningBlockReference(pSelf.get());
  return pReference.isNull() ? KaGeMatrix3d() : pReference->blockTransform();
}

// The box is in clip space and is computed once, until m_clipExtentsValid is cleared. It depends
// on the points and the two distances, so code that changes those has to clear the flag. Throws
// when there are fewer than two points.
const KaGeExtents3d& KaDbSpatialFilterImpl::clipExtents() const
{
  if (m_clipExtentsValid)
    return m_clipExtents;
  if (m_points.length() < 2)
    throw KaError(eNotInitializedYet, KaString(L"a clip boundary of fewer than two points"));
  KaGeExtents3d planar;
  for (const KaGePoint2d& p : m_points)
    planar.addPoint(KaGePoint3d(p.x, p.y, 0.0));
  // A side that is switched off gets a huge finite bound in place of infinity, which leaves the
  // box open in practice along the clip direction.
  const double top = m_frontClipOn ? m_frontClip : 1e300;
  const double bottom = m_backClipOn ? m_backClip : -1e300;
  m_clipExtents = KaGeExtents3d(KaGePoint3d(planar.minPoint().x, planar.minPoint().y, bottom),
                                KaGePoint3d(planar.maxPoint().x, planar.maxPoint().y, top));
  m_clipExtentsValid = true;
  return m_clipExtents;
}

// Returns the cached keyhole or builds it, which can open the owning reference and measure its
// drawing. A boundary of fewer than two points is returned unchanged and is not cached.
const Points& KaDbSpatialFilterImpl::invertedClip() const
{
  if (!m_invertedPoints.isEmpty())
    return m_invertedPoints;
  if (m_points.length() < 2)
    return m_points;
  KaGeExtents3d extents;
  if (!m_id.isNull())
  {
    KaDbObjectPtr pSelf = KaDbObjectId(m_id).openObject(KaDb::kForRead);
    KaDbBlockReferencePtr pReference = findOwningBlockReference(pSelf.get());
    if (!pReference.isNull())
    {
      // Measured unclipped; the calculator adds the boundary and the margin itself.
      auto* pThis = const_cast<KaDbSpatialFilterImpl*>(this);
      const bool enabled = m_enabled, inverted = m_inverted;
      // Both flags must be restored on the normal and on the throwing path; otherwise a failed
      // measurement would leave the filter switched off and no longer inverted.
      pThis->m_enabled = pThis->m_inverted = false;
      KaGeExtents3d drawn;
      bool measured = false;
      try
      {
        measured = KaGiFastExtCalcForSpatialFilter::getObjectExtents(pReference.get(), drawn);
      }
      catch (...)
      {
        pThis->m_enabled = enabled;
        pThis->m_inverted = inverted;
        throw;
      }
      pThis->m_enabled = enabled;
      pThis->m_inverted = inverted;
      if (measured)
      {
        // World coordinates are taken back through the reference's placement and the stored block
        // matrix, then into clip space. This is the inverse of the mapping in queryBounds, and it
        // puts the measured box in the same plane coordinates as m_points.
        drawn.transformBy(safeClipMatrix() * inverseOf(pReference->blockTransform() * safeInvBlockMatrix()));
        extents = drawn;
      }
    }
  }
  if (!extents.isValid())
  {
    // No drawing to measure: the boundary's own box, with the same margin.
    const KaGeExtents3d& own = clipExtents();
    // Five percent of the size is added on each side: a box of 0..100 by 0..40 becomes -5..105 by
    // -2..42. The rectangle has to lie clear of the boundary, or the slit would have no length.
    const double mx = 0.05 * (own.maxPoint().x - own.minPoint().x);
    const double my = 0.05 * (own.maxPoint().y - own.minPoint().y);
    extents = KaGeExtents3d(KaGePoint3d(own.minPoint().x - mx, own.minPoint().y - my, 0.0),
                            KaGePoint3d(own.maxPoint().x + mx, own.maxPoint().y + my, 0.0));
  }
  const KaGePoint2d min(extents.minPoint().x, extents.minPoint().y);
  const KaGePoint2d max(extents.maxPoint().x, extents.maxPoint().y);
  Points keyhole;
  if (!kadbComputeInvertedClip(m_points, min, max, keyhole))
  {
    // The plain boundary is cached as the answer too, so a failed construction is not repeated on
    // the next call.
    m_invertedPoints = m_points;
    return m_points;
  }
  m_invertedPoints = keyhole;
  return m_invertedPoints;
}

// Prepares the object for saving. It settles what boundaryFor will return to a file filer, so it
// has to run before the fields are written.
bool KaDbSpatialFilterImpl::decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  if (!KaDbFilterImpl::decomposeObject(pObject, saveType, version))
    return false;
  KaDbHostAppServices* pHost = database() ? database()->appServices() : nullptr;
  if (!m_inverted || !pHost || !pHost->getSAVEROUNDTRIP())
  {
    // With no stored keyhole, boundaryFor falls back to m_points and the file gets the defined
    // boundary.
    m_fileBoundary.clear();
    if (m_inverted && pHost)
      pHost->warning(kaDbGetWarningName(pObject->objectId()) +
                     L": the inverted clip written as a plain clip of its boundary, SAVEROUNDTRIP is off");
    // A record kept from the load no longer applies.
    KaDbDictionaryPtr pExt = KaDbDictionary::cast(pObject->extensionDictionary().openObject(KaDb::kForWrite).get());
    KaDbXrecordPtr pRecord = pExt.isNull() ? KaDbXrecordPtr() : KaDbXrecord::cast(pExt->getAt(kRoundTripKey, KaDb::kForWrite).get());
    if (!pRecord.isNull())
      eraseRecord(pObject, pExt, pRecord);
    return true;
  }
  // The keyhole is copied because invertedClip returns a reference to a member. It becomes the
  // file boundary only if the record was written; a keyhole without its record could not be turned
  // back into an inverted clip on loading.
  const Points keyhole = invertedClip();
  m_fileBoundary.clear();
  if (decomposeInvertedClip(pObject, m_points, keyhole))
    m_fileBoundary = keyhole;
  return true;
}

void KaDbSpatialFilterImpl::composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version)
{
  KaDbObjectImpl::composeForLoad(pObject, saveType, version);
  Points defined;
  // After a file has been read, m_points holds the keyhole. If the record confirms it, the keyhole
  // moves to the cache and the defined boundary takes its place. Without a matching record the
  // points stay as a plain clip.
  if (!pObject->extensionDictionary().isNull() && composeInvertedClip(pObject, m_points, defined))
  {
    m_inverted = true;
    m_invertedPoints = m_points;
    m_points = defined;
    m_clipExtentsValid = false;
    // Equal arrays mean that no keyhole could be built at save time. Clearing the cache lets
    // invertedClip try again with the drawing as it now stands.
    if (m_points == m_invertedPoints)
      m_invertedPoints.clear();
  }
  // The back limit has to lie below the front one. Front 10 with back -3 is kept, while front 5
  // with back 5 encloses no depth, so the back limit is dropped and the front one stays.
  if (m_frontClipOn && m_backClipOn && m_backClip >= m_frontClip)
  {
    m_backClipOn = false;
    m_backClip = KaDbSpatialFilter::kNoClip;
  }
}

KaDbSpatialFilter::KaDbSpatialFilter() : KaDbFilter(new KaDbSpatialFilterImpl) {}

KaRxClass* KaDbSpatialFilter::indexClass() const
{
  return KaDbSpatialIndex::desc();
}

void KaDbSpatialFilter::setDefinition(const Points& points, const KaGeVector3d& normal, double elevation,
                                      double frontClip, double backClip, bool enabled)
{
  // Rotation comes first and the shift along the normal second, so clip-space z is the height
  // above the clip plane. An elevation of 5 gives -5 in element (2,3), which getDefinition negates
  // to return 5.
  const KaGeMatrix3d clip = KaGeMatrix3d::translation(KaGeVector3d(0.0, 0.0, -elevation)) * worldToPlane(normal);
  setDefinition(points, clip, frontClip, backClip, enabled);
}

void KaDbSpatialFilter::setDefinition(const Points& points, const KaGeMatrix3d& clipTransform, double frontClip,
                                      double backClip, bool enabled)
{
  assertWriteEnabled();
  Impl* pImpl = Impl::getImpl(this);
  pImpl->m_clipTransform = clipTransform;
  // Origin and normal are read from the inverse: its last column is the world position of the
  // clip-space origin, and its third column the world direction of the clip z axis. The inverted
  // flag and the block matrix are left as they are.
  const KaGeMatrix3d inv = inverseOf(clipTransform);
  pImpl->m_origin = KaGePoint3d(inv(0, 3), inv(1, 3), inv(2, 3));
  pImpl->m_normal = KaGeVector3d(inv(0, 2), inv(1, 2), inv(2, 2));
  pImpl->m_points = points;
  pImpl->m_frontClip = frontClip;
  pImpl->m_backClip = backClip;
  pImpl->m_frontClipOn = frontClip != kNoClip;
  pImpl->m_backClipOn = backClip != kNoClip;
  pImpl->m_enabled = enabled;
  // The cached box and both keyhole arrays were derived from the old definition, so they are
  // dropped together.
  pImpl->m_clipExtentsValid = false;
  pImpl->m_invertedPoints.clear();
  pImpl->m_fileBoundary.clear();
}

void KaDbSpatialFilter::getDefinition(Points& points, KaGeVector3d& normal, double& elevation, double& frontClip,
                                      double& backClip, bool& enabled) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  points = pImpl->m_points;
  normal = pImpl->m_normal;
  elevation = -pImpl->m_clipTransform(2, 3);
  frontClip = pImpl->m_frontClip;
  backClip = pImpl->m_backClip;
  enabled = pImpl->m_enabled;
}

// For an inverted clip this can trigger the measurement in invertedClip, so it may open the owning
// block reference and may throw.
Points KaDbSpatialFilter::clipPolygon() const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  return pImpl->m_inverted ? pImpl->invertedClip() : pImpl->m_points;
}

bool KaDbSpatialFilter::drawsBoundary(bool forPlot) const
{
  assertReadEnabled();
  KaDbDatabase* pDb = database();
  if (!pDb)
    return false;
  const KaInt16 frame = pDb->getXCLIPFRAME();
  // A frame value of 1 shows the boundary on screen and in plots, 0 in neither, and another value
  // such as 2 on screen only.
  return forPlot ? frame == 1 : frame != 0;
}

void KaDbSpatialFilter::boundary(Points& points) const
{
  assertReadEnabled();
  points = Impl::getImpl(this)->m_points;
}

KaGeVector3d KaDbSpatialFilter::normal() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_normal;
}

KaGePoint3d KaDbSpatialFilter::origin() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_origin;
}

bool KaDbSpatialFilter::frontClipEnabled() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_frontClipOn;
}

double KaDbSpatialFilter::frontClipDist() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_frontClip;
}

bool KaDbSpatialFilter::backClipDistEnabled() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_backClipOn;
}

double KaDbSpatialFilter::backClipDist() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_backClip;
}

bool KaDbSpatialFilter::isEnabled() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_enabled;
}

bool KaDbSpatialFilter::isFilterInverted() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_inverted;
}

void KaDbSpatialFilter::setFilterInverted(bool inverted)
{
  assertWriteEnabled();
  Impl* pImpl = Impl::getImpl(this);
  // Changing the flag discards both keyhole arrays but keeps the clip box, which does not depend
  // on inversion.
  pImpl->m_inverted = inverted;
  pImpl->m_invertedPoints.clear();
  pImpl->m_fileBoundary.clear();
}

void KaDbSpatialFilter::getClipSpaceToWCSMatrix(KaGeMatrix3d& m) const
{
  assertReadEnabled();
  m = inverseOf(Impl::getImpl(this)->safeClipMatrix());
}

// Gives the stored matrix unchecked, without the substitution that safeInvBlockMatrix makes for a
// singular one.
void KaDbSpatialFilter::getOriginalInverseBlockXform(KaGeMatrix3d& m) const
{
  assertReadEnabled();
  m = Impl::getImpl(this)->m_inverseBlockTransform;
}

KaGeExtents3d KaDbSpatialFilter::clipExtents() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->clipExtents();
}

void KaDbSpatialFilter::queryBounds(KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  const KaGeExtents3d& own = pImpl->clipExtents();
  // Open sides are capped at 1e10 here, not at the 1e300 of clipExtents. When a rotated plane
  // mixes depth into the other axes, a term of 1e300 would swallow their values in double
  // precision.
  extents = KaGeExtents3d(KaGePoint3d(own.minPoint().x, own.minPoint().y, pImpl->m_backClipOn ? pImpl->m_backClip : -1e10),
                          KaGePoint3d(own.maxPoint().x, own.maxPoint().y, pImpl->m_frontClipOn ? pImpl->m_frontClip : 1e10));
  extents.transformBy(inverseOf(pImpl->safeClipMatrix()));
  // Clip space is first taken back to the space the clip was defined in, then through the stored
  // block matrix and the current placement of the reference, which gives a box in world
  // coordinates.
  extents.transformBy(pImpl->owningBlockTransform() * pImpl->safeInvBlockMatrix());
}

// Both boxes are compared in clip space, so the extents are moved there first. With a perspective
// camera the test is made against a view volume; otherwise the x and y ranges are compared.
bool KaDbSpatialFilter::clipVolumeIntersectsExtents(const KaGeExtents3d& extents) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  const KaGeExtents3d& own = pImpl->clipExtents();
  const KaGeMatrix3d blockToClip = pImpl->safeClipMatrix() * inverseOf(pImpl->safeInvBlockMatrix());
  KaGeExtents3d e = extents;
  e.transformBy(blockToClip);
  if (pImpl->m_hasCamera)
  {
    KaGePoint3d eye, target;
    KaGeVector3d up;
    KaGeVector2d field;
    getVolume(eye, target, up, field);
    eye = blockToClip * eye;
    target = blockToClip * target;
    up = blockToClip * up;
    if (!up.isZeroLength())
      up = up.normal();
    const KaGeVector3d tx(blockToClip(0, 0), blockToClip(1, 0), blockToClip(2, 0));
    const KaGeVector3d ty(blockToClip(0, 1), blockToClip(1, 1), blockToClip(2, 1));
    // The field size was measured before the change of space, so its width and height are scaled
    // by the lengths of the transformed x and y axes.
    field.x *= tx.length();
    field.y *= ty.length();
    // d points from the target back to the eye, and x is taken from up and d to complete the
    // frame. Lengths are tested before normalizing, so a coinciding eye and target leave d at zero
    // and avoid a division by zero.
    KaGeVector3d d = eye - target;
    const double distance = d.length();
    if (distance > 1e-300)
      d = d * (1.0 / distance);
    const double vertical = KaSi::Volume::fovFromPlane(field.y, distance);
    const double horizontal = KaSi::Volume::fovFromPlane(field.x, distance);
    KaGeVector3d x = up.crossProduct(d);
    if (!x.isZeroLength())
      x = x.normal();
    const KaSi::Volume volume(eye, d, up, x, horizontal, vertical, false, false, false, 0.01, false, 1.0);
    return volume.intersects(e, false, KaGeContext::gTol);
  }
  const double tol = KaGeContext::gTol.equalPoint();
  for (int axis = 0; axis < 2; ++axis)
  {
    const double qMin = axis == 0 ? own.minPoint().x : own.minPoint().y;
    const double qMax = axis == 0 ? own.maxPoint().x : own.maxPoint().y;
    const double eMin = axis == 0 ? e.minPoint().x : e.minPoint().y;
    const double eMax = axis == 0 ? e.maxPoint().x : e.maxPoint().y;
    // The ranges are separate only when the gap exceeds the tolerance, so touching boxes count as
    // intersecting: 0..10 against 10..12 passes on that axis.
    if (eMin > qMax + tol || qMin > eMax + tol)
      return false;
  }
  return true;
}

// Takes the clip box out of clip space, centres the target on it at z = 0 and maps the target
// through the stored block matrix. The lengths of that matrix's axes scale the field size, so a
// scale of 2 turns a box 10 wide into a field 20 wide.
void KaDbSpatialFilter::getVolume(KaGePoint3d& eye, KaGePoint3d& target, KaGeVector3d& up, KaGeVector2d& fieldSize) const
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  KaGeExtents3d e = pImpl->clipExtents();
  e.transformBy(inverseOf(pImpl->safeClipMatrix()));
  const KaGePoint3d centre(e.minPoint().x + 0.5 * (e.maxPoint().x - e.minPoint().x),
                           e.minPoint().y + 0.5 * (e.maxPoint().y - e.minPoint().y), 0.0);
  const KaGeMatrix3d& m = pImpl->m_inverseBlockTransform;
  const KaGeVector3d xAxis(m(0, 0), m(1, 0), m(2, 0));
  const KaGeVector3d yAxis(m(0, 1), m(1, 1), m(2, 1));
  const KaGeVector3d zAxis(m(0, 2), m(1, 2), m(2, 2));
  target = m * centre;
  // Without a camera the eye is placed one z axis away from the target, which fixes a viewing
  // direction and not a real viewpoint.
  eye = pImpl->m_hasCamera ? pImpl->m_cameraPoint : target - zAxis;
  up = yAxis;
  fieldSize = KaGeVector2d(xAxis.length() * (e.maxPoint().x - e.minPoint().x),
                           yAxis.length() * (e.maxPoint().y - e.minPoint().y));
}

// Needs only read access, because the camera is kept in members that can be changed through a
// const object. The Out methods do not write it, so it is not saved with the filter.
void KaDbSpatialFilter::setPerspectiveCamera(const KaGePoint3d& eye)
{
  assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(this);
  pImpl->m_hasCamera = true;
  pImpl->m_cameraPoint = eye;
}

bool KaDbSpatialFilter::hasPerspectiveCamera() const
{
  assertReadEnabled();
  return Impl::getImpl(this)->m_hasCamera;
}

KaDbSpatialFilterPtr KaDbSpatialFilter::getFilter(const KaDbObject* pObject, KaDb::OpenMode mode)
{
  if (!pObject)
    return KaDbSpatialFilterPtr();
  return kadbGetSpatialFilterFromXdictionary(pObject->extensionDictionary(), mode);
}

// Follows the extension dictionary to ACAD_FILTER and returns the first entry that is a spatial
// filter, whatever its key. A missing link at one of these steps gives a null pointer.
KaDbSpatialFilterPtr kadbGetSpatialFilterFromXdictionary(const KaDbObjectId& xdictionary, KaDb::OpenMode mode)
{
  KaDbDictionaryPtr pExt = KaDbDictionary::cast(xdictionary.openObject(KaDb::kForRead).get());
  if (pExt.isNull())
    return KaDbSpatialFilterPtr();
  KaDbDictionaryPtr pFilters = KaDbDictionary::cast(pExt->getAt(L"ACAD_FILTER", KaDb::kForRead).get());
  if (pFilters.isNull())
    return KaDbSpatialFilterPtr();
  for (KaDbDictionaryIterator& entry : *pFilters)
  {
    KaDbSpatialFilterPtr pFilter = KaDbSpatialFilter::cast(entry.getObject(KaDb::kForRead).get());
    if (pFilter.isNull())
      continue;
    // Entries are opened for reading while searching, and only the match is upgraded, so that
    // other filters in the dictionary are not opened for write.
    if (mode != KaDb::kForRead)
      pFilter->upgradeOpen();
    return pFilter;
  }
  return KaDbSpatialFilterPtr();
}

void kaDbGetSpatialFilterMatrices(const KaDbSpatialFilter* pFilter, KaGeMatrix3d& inverseBlock, KaGeMatrix3d& clip)
{
  pFilter->assertReadEnabled();
  const Impl* pImpl = Impl::getImpl(pFilter);
  inverseBlock = pImpl->m_inverseBlockTransform;
  clip = pImpl->m_clipTransform;
}

void kaDbSetSpatialFilterMatrices(KaDbSpatialFilter* pFilter, const KaGeMatrix3d& inverseBlock, const KaGeMatrix3d& clip)
{
  pFilter->assertWriteEnabled();
  Impl* pImpl = Impl::getImpl(pFilter);
  pImpl->m_inverseBlockTransform = inverseBlock;
  pImpl->m_clipTransform = clip;
}

// The base class closes first, and its failure is returned without touching the reference.
// Redrawing is requested only for a modified, write-enabled filter in a database that is not being
// loaded.
KaResult KaDbSpatialFilter::subClose()
{
  const KaResult res = KaDbFilter::subClose();
  KaDbDatabase* pDb = database();
  if (res != eOk || !isModified() || !pDb || pDb->isDatabaseLoading() || !isWriteEnabled())
    return res;
  // The reference is drawn again with its new clip.
  KaDbObjectPtr pFilterDict = openOwner(this);
  KaDbObjectPtr pXDict = openOwner(pFilterDict.get());
  if (!pXDict.isNull())
    if (KaDbEntityPtr pReference = KaDbBlockReference::cast(pXDict->ownerId().openObject(KaDb::kForWrite).get());
        !pReference.isNull())
      pReference->recordGraphicsModified(true);
  return res;
}

KaResult KaDbSpatialFilter::dwgInFields(KaDbDwgFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbFilter::dwgInFields(pFiler);
  if (res != eOk)
    return res;
  Impl* pImpl = Impl::getImpl(this);
  const KaInt16 n = pFiler->rdInt16();
  // The count is checked before the array is resized, as a negative value would turn into a huge
  // unsigned size.
  if (n < 0)
    throw KaError(eDwgObjectImproperlyRead, KaString().format(L"clip boundary of %d points", static_cast<int>(n)));
  pImpl->m_points.resize(static_cast<unsigned>(n));
  for (KaInt16 i = 0; i < n; ++i)
    pImpl->m_points[static_cast<unsigned>(i)] = pFiler->rdPoint2d();
  pImpl->m_normal = pFiler->rdVector3d();
  pImpl->m_origin = pFiler->rdPoint3d();
  pImpl->m_enabled = pFiler->rdInt16() != 0;
  pImpl->m_frontClipOn = pFiler->rdInt16() != 0;
  // The distance is in the stream only when its flag is set. Reading it regardless would shift the
  // fields that follow, so an unset flag yields kNoClip without consuming a value.
  pImpl->m_frontClip = pImpl->m_frontClipOn ? pFiler->rdDoubleNoCheck() : kNoClip;
  pImpl->m_backClipOn = pFiler->rdInt16() != 0;
  pImpl->m_backClip = pImpl->m_backClipOn ? pFiler->rdDoubleNoCheck() : kNoClip;
  readMatrixRows(pFiler, pImpl->m_inverseBlockTransform);
  readMatrixRows(pFiler, pImpl->m_clipTransform);
  // Files hold no inverted flag at this place; there the state travels in the round-trip record
  // and is restored by composeForLoad. This branch has to match the one at the end of
  // dwgOutFields.
  if (pFiler->filerType() != KaDb::kFileFiler)
  {
    pImpl->m_inverted = pFiler->rdBool();
    if (pImpl->m_inverted)
    {
      const KaInt16 m = pFiler->rdInt16();
      pImpl->m_invertedPoints.resize(m < 0 ? 0u : static_cast<unsigned>(m));
      for (KaInt16 i = 0; i < m; ++i)
        pImpl->m_invertedPoints[static_cast<unsigned>(i)] = pFiler->rdPoint2d();
    }
  }
  return eOk;
}

// The field order here is the format that dwgInFields reads back, so the two must be changed
// together.
void KaDbSpatialFilter::dwgOutFields(KaDbDwgFiler* pFiler) const
{
  assertReadEnabled();
  KaDbFilter::dwgOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  const Points& boundary = pImpl->boundaryFor(pFiler);
  pFiler->wrInt16(static_cast<KaInt16>(boundary.length()));
  for (const KaGePoint2d& p : boundary)
    pFiler->wrPoint2d(p);
  pFiler->wrVector3d(pImpl->m_normal);
  pFiler->wrPoint3d(pImpl->m_origin);
  pFiler->wrInt16(pImpl->m_enabled ? 1 : 0);
  pFiler->wrInt16(pImpl->m_frontClipOn ? 1 : 0);
  if (pImpl->m_frontClipOn)
    pFiler->wrDouble(pImpl->m_frontClip);
  pFiler->wrInt16(pImpl->m_backClipOn ? 1 : 0);
  if (pImpl->m_backClipOn)
    pFiler->wrDouble(pImpl->m_backClip);
  writeMatrixRows(pFiler, pImpl->m_inverseBlockTransform);
  writeMatrixRows(pFiler, pImpl->m_clipTransform);
  if (pFiler->filerType() != KaDb::kFileFiler)
  {
    pFiler->wrBool(pImpl->m_inverted);
    if (pImpl->m_inverted)
    {
      const Points& keyhole = pImpl->invertedClip();
      pFiler->wrInt16(static_cast<KaInt16>(keyhole.length()));
      for (const KaGePoint2d& p : keyhole)
        pFiler->wrPoint2d(p);
    }
  }
}

KaResult KaDbSpatialFilter::dxfInFields(KaDbDxfFiler* pFiler)
{
  assertWriteEnabled();
  const KaResult res = KaDbFilter::dxfInFields(pFiler);
  if (res != eOk)
    return res;
  if (!pFiler->atSubclassData(L"AcDbSpatialFilter"))
    return eOk;
  Impl* pImpl = Impl::getImpl(this);
  // point is the next index to fill. Groups 70 and 170 size their arrays and so have to come
  // before the points of groups 10 and 12; 170 also restarts the index for the keyhole.
  unsigned point = 0;
  // Tells the two uses of group 40 apart: the front distance and the start of the matrices. Group
  // 73 raises the count as well, so when the front clip is off and its distance is missing, the
  // first 40 after 73 is still taken as a matrix value.
  int distances = 0;
  KaGePoint2d p;
  KaDbFilterImpl::readOwnGroups(pFiler, [&](int code) {
    switch (code)
    {
    case 70:
      pImpl->m_points.resize(static_cast<unsigned>(std::max<int>(0, pFiler->rdInt16())));
      break;
    case 10:
      pFiler->rdPoint2d(p);
      pImpl->m_points.at(point++) = p;
      break;
    case 210:
    {
      KaGeVector3d v;
      pFiler->rdVector3d(v);
      pImpl->m_normal = v;
      break;
    }
    case 11:
      pFiler->rdPoint3d(pImpl->m_origin);
      break;
    case 71:
      pImpl->m_enabled = pFiler->rdInt16() != 0;
      break;
    case 72:
      pImpl->m_frontClipOn = pFiler->rdInt16() != 0;
      break;
    case 40:
      if (distances++ == 0)
      {
        pImpl->m_frontClip = pFiler->rdDouble();
        break;
      }
      // The two transforms follow, twelve values each, rows 0 to 2.
      for (int i = 0; i < 24; ++i)
      {
        // The first value belongs to the group already current, so the filer advances only from
        // the second one on. For i = 17 the value goes to the clip matrix at row (17 % 12) / 4 =
        // 1, column 17 % 4 = 1.
        if (i > 0)
        {
          if (pFiler->atEOF())
            break;
          pFiler->nextItem();
        }
        KaGeMatrix3d& m = i < 12 ? pImpl->m_inverseBlockTransform : pImpl->m_clipTransform;
        m((i % 12) / 4, i % 4) = pFiler->rdDouble();
      }
      break;
    case 73:
      pImpl->m_backClipOn = pFiler->rdInt16() != 0;
      ++distances;
      break;
    case 41:
      pImpl->m_backClip = pFiler->rdDouble();
      break;
    case 290:
      pImpl->m_inverted = pFiler->rdBool();
      break;
    case 170:
      pImpl->m_invertedPoints.resize(static_cast<unsigned>(std::max<int>(0, pFiler->rdInt16())));
      point = 0;
      break;
    case 12:
      pFiler->rdPoint2d(p);
      pImpl->m_invertedPoints.at(point++) = p;
      break;
    default:
      break;
    }
  });
  return eOk;
}

void KaDbSpatialFilter::dxfOutFields(KaDbDxfFiler* pFiler) const
{
  assertReadEnabled();
  KaDbFilter::dxfOutFields(pFiler);
  const Impl* pImpl = Impl::getImpl(this);
  pFiler->wrSubclassMarker(L"AcDbSpatialFilter");
  const Points& boundary = pImpl->boundaryFor(pFiler);
  pFiler->wrInt16(70, static_cast<KaInt16>(boundary.length()));
  for (const KaGePoint2d& p : boundary)
    pFiler->wrPoint2d(10, p);
  pFiler->wrVector3d(210, pImpl->m_normal);
  pFiler->wrPoint3d(11, pImpl->m_origin);
  pFiler->wrInt16(71, pImpl->m_enabled ? 1 : 0);
  pFiler->wrInt16(72, pImpl->m_frontClipOn ? 1 : 0);
  if (pImpl->m_frontClipOn)
    pFiler->wrDouble(40, pImpl->m_frontClip);
  pFiler->wrInt16(73, pImpl->m_backClipOn ? 1 : 0);
  if (pImpl->m_backClipOn)
    pFiler->wrDouble(41, pImpl->m_backClip);
  // Both matrices use group 40, like the front distance. They have to follow group 73, which is
  // how dxfInFields recognizes them.
  writeMatrixRows(pFiler, pImpl->m_inverseBlockTransform);
  writeMatrixRows(pFiler, pImpl->m_clipTransform);
  if (pFiler->filerType() != KaDb::kFileFiler)
  {
    pFiler->wrBool(290, pImpl->m_inverted);
    if (pImpl->m_inverted)
    {
      // An inverted clip is written with its keyhole here, so the receiving object gets it ready
      // made and need not measure the drawing again.
      const Points& keyhole = pImpl->invertedClip();
      pFiler->wrInt16(170, static_cast<KaInt16>(keyhole.length()));
      for (const KaGePoint2d& p : keyhole)
        pFiler->wrPoint2d(12, p);
    }
  }
}
