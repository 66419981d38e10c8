/*
 * Selects what an area touches as seen through a view, by tests in two dimensions. viewOf gives
 * the block to search and a matrix to a device on which the view is 1024 units high; the given
 * points and each shown entity's drawing pass through that matrix, and touches compares them. With
 * subentity or nesting flags the drawing is split into leaves, which addPathsOf turns into paths;
 * otherwise whole entities enter. A paper-space search that finds nothing may repeat itself
 * through a viewport, with its points carried into model space.
 */
#include "KaDbAbstractViewTableRecord.h"
#include "KaDbBlockReference.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbLayerTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbLookupViewport.h"
#include "KaDbSelectionSetIterator.h"
#include "KaDbParametrizedSFilter.h"
#include "KaDbSelectionDraw.h"
#include "KaDbSelectionSet.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaGeExtents3d.h"
#include "KaDbVisualSelection.h"
#include "KaRxDictionary.h"
#include "KaRxInit.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace
{
using Mode = KaDbVisualSelection::Mode;
using Chain = std::vector<KaGePoint2d>;

// The device rectangle a selection view has, whatever the drawing: its height in device units.
constexpr double kDeviceHeight = 1024.0;

// The view of the object: world to its device (eye coordinates scaled to the device), and the block it
// shows.
struct View
{
  // Without the shift to the view's centre and without scaling; the subentity query takes this
  // one.
  KaGeMatrix3d worldToEye;
  KaGeMatrix3d worldToDevice;
  KaDbObjectId block;
};

// Builds the eye axes as matrix rows, with the target as origin. A zero direction counts as a view
// from above.
KaGeMatrix3d worldToEye(const KaGeVector3d& direction, const KaGePoint3d& target, double twist)
{
  KaGeVector3d z = direction.isZeroLength() ? KaGeVector3d::kZAxis : direction.normal();
  const double limit = 1.0 / 64.0;
  // The cross product with the Z axis vanishes for a view along Z, so near that axis Y is used
  // instead. For direction (0,0,1), Y × z gives x = (1,0,0), and then z × x gives y = (0,1,0).
  KaGeVector3d x = (std::fabs(z.x) < limit && std::fabs(z.y) < limit) ? KaGeVector3d(0, 1, 0).crossProduct(z)
                                                                        : KaGeVector3d::kZAxis.crossProduct(z);
  x = x.normal();
  const KaGeVector3d y = z.crossProduct(x).normal();
  KaGeMatrix3d m;
  const KaGeVector3d rows[3] = {x, y, z};
  for (int r = 0; r < 3; ++r)
  {
    m(r, 0) = rows[r].x;
    m(r, 1) = rows[r].y;
    m(r, 2) = rows[r].z;
    // Moves the target to the origin: seen from above with target (10,20,0), the last column is
    // -10, -20, 0.
    m(r, 3) = -(rows[r].x * target.x + rows[r].y * target.y + rows[r].z * target.z);
  }
  // Multiplied from the left, so the twist turns the finished eye coordinates about the line of
  // sight.
  return KaGeMatrix3d::rotation(-twist, KaGeVector3d::kZAxis) * m;
}

View viewOf(const KaDbObject* pObject, KaDbDatabase* pDb)
{
  double height = 0.0;
  View view;
  if (KaDbViewportPtr pViewport = KaDbViewport::cast(pObject); !pViewport.isNull())
  {
    const KaGePoint2d c = pViewport->viewCenter();
    view.worldToEye = worldToEye(pViewport->viewDirection(), pViewport->viewTarget(), pViewport->twistAngle());
    // The view centre is given in eye coordinates, so the shift is applied after worldToEye; the
    // centre lands at the device origin.
    view.worldToDevice = KaGeMatrix3d::translation(KaGeVector3d(-c.x, -c.y, 0.0)) * view.worldToEye;
    height = pViewport->viewHeight();
    // The sheet's own viewport shows paper space, whether its layout is current (numbered 1) or not.
    view.block = pViewport->number() == 1 || KaDbViewportImpl::isOverallVport(pViewport.get())
                     ? KaDbObjectId(pViewport->ownerId())
                     : pDb->getModelSpaceId();
  }
  else if (KaDbAbstractViewTableRecordPtr pRecord = KaDbAbstractViewTableRecord::cast(pObject); !pRecord.isNull())
  {
    const KaGePoint2d c = pRecord->centerPoint();
    view.worldToEye = worldToEye(pRecord->viewDirection(), pRecord->target(), pRecord->viewTwist());
    view.worldToDevice = KaGeMatrix3d::translation(KaGeVector3d(-c.x, -c.y, 0.0)) * view.worldToEye;
    height = pRecord->height();
    view.block = pDb->getModelSpaceId();
  }
  else
    throw KaError_NotThatKindOfClass(pObject->isA(), KaDbAbstractViewTableRecord::desc());
  // A view 512 units high is scaled by 2. A height that is zero, negative or not finite leaves the
  // device in eye units instead of yielding an unusable matrix.
  if (height > 1e-300 && std::isfinite(height))
    view.worldToDevice = KaGeMatrix3d::scaling(kDeviceHeight / height) * view.worldToDevice;
  return view;
}

// Drops the depth, so objects in front of and behind the target are tested alike.
KaGePoint2d onDevice(const KaGeMatrix3d& m, const KaGePoint3d& p)
{
  const KaGePoint3d d = m * p;
  return {d.x, d.y};
}

// Positive when b lies to the left of the line from o to a, negative to the right, zero when the
// three are in line. For (0,0), (1,0), (0,1) it is 1.
double cross(const KaGePoint2d& o, const KaGePoint2d& a, const KaGePoint2d& b)
{
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Compares against the bounding box of a and b, so the answer holds for a point already known to
// be in line with them.
bool onSegment(const KaGePoint2d& a, const KaGePoint2d& b, const KaGePoint2d& p)
{
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y);
}

// Touching ends and overlapping collinear segments count as meeting. The first test finds true
// crossings, where each segment's ends lie on opposite sides of the other; the second finds an end
// lying on the other segment. It also works for a segment shrunk to a point, which inside and
// crossesLine make use of.
bool segmentsMeet(const KaGePoint2d& a, const KaGePoint2d& b, const KaGePoint2d& c, const KaGePoint2d& d)
{
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  return (d1 == 0 && onSegment(c, d, a)) || (d2 == 0 && onSegment(c, d, b)) || (d3 == 0 && onSegment(a, b, c)) ||
         (d4 == 0 && onSegment(a, b, d));
}

// The closed polygon of a selection area, its last point joined to its first.
bool inside(const Chain& polygon, const KaGePoint2d& p)
{
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
  {
    const KaGePoint2d& a = polygon[i];
    const KaGePoint2d& b = polygon[j];
    if (segmentsMeet(a, b, p, p))
      return true; // on the boundary counts as inside
    // Counts the edges to the right of p; an odd count means inside. Comparing with > on both ends
    // counts a corner at p's height once and skips level edges, so the division is never by zero.
    // For p = (5,5) in a square from 0 to 10, the edge at x = 10 counts and the one at x = 0 does
    // not.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
      in = !in;
  }
  return in;
}

// Whether a chain meets a line (the boundary when closed); strictly: only where they pass through each
// other, touching aside.
bool crossesLine(const Chain& chain, const Chain& line, bool closed, bool strictly = false)
{
  const std::size_t n = line.size();
  for (std::size_t i = 0; i < chain.size(); ++i)
  {
    const KaGePoint2d& a = chain[i];
    // The last point is paired with itself, so that a chain of a single point is tested too.
    const KaGePoint2d& b = i + 1 < chain.size() ? chain[i + 1] : chain[i];
    // Four points give four segments when closed and three when open. Adding on the left, and not
    // subtracting from n, keeps the unsigned comparison right for an empty line.
    for (std::size_t j = 0; j + (closed ? 0 : 1) < n; ++j)
    {
      const KaGePoint2d& c = line[j];
      const KaGePoint2d& d = line[(j + 1) % n];
      if (strictly ? cross(c, d, a) * cross(c, d, b) < 0 && cross(a, b, c) * cross(a, b, d) < 0 : segmentsMeet(a, b, c, d))
        return true;
    }
  }
  return false;
}

// Decides per mode: a fence must be met by some chain, a window or window polygon must hold all of
// them, and the remaining modes need one chain partly inside or crossing the boundary. Since
// outlines alone are tested, a small area in the middle of a large circle does not touch it.
bool touches(const std::vector<Chain>& chains, const Chain& area, Mode mode)
{
  if (mode == KaDbVisualSelection::kFence)
    return std::any_of(chains.begin(), chains.end(), [&](const Chain& c) { return crossesLine(c, area, false); });
  const auto in = [&](const KaGePoint2d& p) { return inside(area, p); };
  // all_of is true for an empty list, so an entity without chains has to be excluded explicitly.
  if (mode == KaDbVisualSelection::kWindow || mode == KaDbVisualSelection::kWPoly)
    return !chains.empty() && std::all_of(chains.begin(), chains.end(), [&](const Chain& c) {
             // With a concave polygon both ends of a segment can be inside while its middle runs
             // outside, hence the boundary test as well. It is the strict one, because a point on
             // the boundary counts as inside.
             return std::all_of(c.begin(), c.end(), in) && !crossesLine(c, area, true, true);
           });
  return std::any_of(chains.begin(), chains.end(), [&](const Chain& c) {
    // The second test catches a long line that runs right through the area without having a point
    // in it.
    return std::any_of(c.begin(), c.end(), in) || crossesLine(c, area, true);
  });
}

// Takes two opposite corners in any order and gives the four corners in turn, as a closed boundary
// needs them.
Chain rectangle(const KaGePoint2d& a, const KaGePoint2d& b)
{
  return {{std::min(a.x, b.x), std::min(a.y, b.y)},
          {std::max(a.x, b.x), std::min(a.y, b.y)},
          {std::max(a.x, b.x), std::max(a.y, b.y)},
          {std::min(a.x, b.x), std::max(a.y, b.y)}};
}

// What the entity draws, on the device, each chain with the entities it was drawn through below the entity
// (see KaDbSelectionDraw::chainPaths); the outline of its extents for one that draws nothing.
struct Drawn
{
  // The three lists run in parallel: the same index refers to the same chain in each.
  std::vector<Chain> chains;
  std::vector<std::vector<KaDbObjectId>> paths;
  std::vector<std::intptr_t> markers;
};

// The caller passes one drawing object for all entities, so it is emptied before each use.
Drawn deviceChains(const KaDbEntity* pEntity, const KaGeMatrix3d& toDevice, KaDbSelectionDraw& draw)
{
  draw.reset();
  draw.drawEntity(pEntity);
  Drawn drawn;
  for (const auto& chain : draw.chains())
  {
    Chain& c = drawn.chains.emplace_back();
    for (const KaGePoint3d& p : chain)
      c.push_back(onDevice(toDevice, p));
  }
  drawn.paths = draw.chainPaths();
  drawn.markers = draw.chainMarkers();
  KaGeExtents3d extents;
  // The outline runs along the lower edge at the lowest z and the upper edge at the highest z, and
  // returns to its start.
  if (drawn.chains.empty() && pEntity->getGeomExtents(extents) == eOk && extents.isValid())
  {
    const KaGePoint3d& lo = extents.minPoint();
    const KaGePoint3d& hi = extents.maxPoint();
    drawn.chains.push_back({onDevice(toDevice, lo), onDevice(toDevice, KaGePoint3d(hi.x, lo.y, lo.z)),
                            onDevice(toDevice, hi), onDevice(toDevice, KaGePoint3d(lo.x, hi.y, hi.z)),
                            onDevice(toDevice, lo)});
    // An empty path and marker 0 keep the lists the same length, and assign the outline to the
    // entity itself.
    drawn.paths.emplace_back();
    drawn.markers.push_back(0);
  }
  return drawn;
}

// What the graphics system picks: each entity met while drawing, under each graphics marker it drew with,
// in drawing order, with the ids from the entity drawn first down to the innermost one drawn.
struct Leaf
{
  KaDbObjectIdArray ids;
  std::intptr_t marker = 0;
  std::vector<Chain> chains;
};

// Groups chains by path and marker. Without byMarker all markers count as 0, which leaves one leaf
// per entity met.
std::vector<Leaf> leavesOf(const KaDbObjectId& top, const Drawn& drawn, bool byMarker)
{
  std::vector<Leaf> leaves;
  // Maps each group to its position in leaves, since the map's own sorting would lose the drawing
  // order.
  std::map<std::pair<std::vector<KaDbObjectId>, std::intptr_t>, std::size_t> index;
  for (std::size_t i = 0; i < drawn.chains.size(); ++i)
  {
    const std::intptr_t marker = byMarker ? drawn.markers[i] : 0;
    const auto [it, added] = index.emplace(std::make_pair(drawn.paths[i], marker), leaves.size());
    if (added)
    {
      Leaf& leaf = leaves.emplace_back();
      // The drawn paths leave out the top entity, so it is put back: for top A and path [B] the
      // ids are A, B, and the last is the innermost.
      leaf.ids.append(top);
      for (const KaDbObjectId& id : drawn.paths[i])
        leaf.ids.append(id);
      leaf.marker = marker;
    }
    leaves[it->second].chains.push_back(drawn.chains[i]);
  }
  return leaves;
}

// Looks the class up by name at run time; a name that is not registered gives false.
bool isClassNamed(const KaDbObject* pObject, const wchar_t* name)
{
  KaRxDictionary* pClasses = karxClassDictionary();
  KaRxClass* pClass = pClasses ? static_cast<KaRxClass*>(pClasses->getAt(name).get()) : nullptr;
  return pObject && pClass && pObject->isKindOf(pClass);
}

// The block references the picked entity lies in put in front of the path, outermost first: those of the
// collected ids (innermost first) after the path's own first id, or all of them for an empty path.
void prefixWithInserts(KaDbFullSubentPath& path, const KaDbObjectIdArray& collected)
{
  KaDbObjectIdArray& ids = path.objectIds();
  const int n = int(collected.length());
  int start = 0;
  if (!ids.isEmpty())
  {
    // If the path's first id is not among the collected ones, start stays at n and nothing is put
    // in front.
    start = n;
    for (int i = 0; i < n; ++i)
      if (collected[unsigned(i)] == ids.first())
      {
        start = i + 1;
        break;
      }
  }
  // Each insertion goes to the front, which reverses the order. With collected E, I2, I1 and a
  // path starting at E, I2 and then I1 are inserted, giving I1, I2, E. Block table records are
  // left out.
  for (int i = start; i < n; ++i)
  {
    KaDbObjectPtr pObject = collected[unsigned(i)].openObject(KaDb::kForRead);
    if (KaDbBlockTableRecord::cast(pObject.get()).isNull())
      ids.insertAt(0, collected[unsigned(i)]);
  }
}

// The paths a picked part gives (the path-level answer of the graphics system's selection): the entity's
// subentity paths at its marker, for a pick a block reference's or its attribute's marker, else with
// nesting the whole path down to the entity. True when the entity's own paths or a marker's were added.
bool addPathsOf(KaDbSelectionSet* pSet, const Leaf& leaf, int mode, int flags, const KaGePoint3d& pickPoint,
                const KaGeMatrix3d& worldToEye, KaDbSelectionMethod* pMethod,
                std::set<std::vector<KaDbObjectId>>& wholePaths)
{
  // The leaf lists its ids outermost first; the subentity query and prefixWithInserts work on them
  // innermost first.
  KaDbObjectIdArray collected;
  for (int i = int(leaf.ids.length()) - 1; i >= 0; --i)
    collected.append(leaf.ids[unsigned(i)]);
  KaArray<KaDbFullSubentPath> paths;
  if (flags & KaDbVisualSelection::kEnableSubents)
  {
    KaDbEntityPtr pPicked = KaDbEntity::cast(collected.first().openObject(KaDb::kForRead).get());
    // The types are tried in this order, and the first to give any path ends the search.
    if (!pPicked.isNull())
      for (const KaInt32 type : {KaInt32(5), KaInt32(2), KaInt32(1)})
      {
        pPicked->getSubentPathsAtGsMarker(type, leaf.marker, pickPoint, worldToEye, paths, &collected);
        if (!paths.isEmpty())
          break;
      }
    // Fallback for a pick whose entity offers no paths of its own: the path then names the block
    // reference, with type 0 and the marker as its subentity. An attribute qualifies when it was
    // drawn directly through a block reference, a block reference when it is itself the top
    // entity.
    if (paths.isEmpty() && mode == KaDbVisualSelection::kPoint && leaf.marker > 0 && !pPicked.isNull())
    {
      if (collected.length() == 2 && isClassNamed(pPicked.get(), L"KaDbAttribute"))
      {
        KaDbObjectPtr pOwner = collected[1].openObject(KaDb::kForRead);
        if (!KaDbBlockReference::cast(pOwner.get()).isNull())
        {
          KaDbObjectIdArray ids;
          ids.append(collected[1]);
          paths.append(KaDbFullSubentPath(ids, KaDbSubentId(0, leaf.marker)));
        }
      }
      else if (collected.length() == 1 && !KaDbBlockReference::cast(pPicked.get()).isNull())
        paths.append(KaDbFullSubentPath(collected, KaDbSubentId(0, leaf.marker)));
    }
  }
  for (KaDbFullSubentPath& path : paths)
  {
    if (flags & KaDbVisualSelection::kNestedEntities)
      prefixWithInserts(path, collected);
    pSet->append(path, pMethod);
  }
  if (paths.isEmpty() && (flags & KaDbVisualSelection::kNestedEntities))
  {
    // Starting from an empty path, prefixWithInserts adds all collected ids, the picked entity
    // included.
    KaDbFullSubentPath whole;
    prefixWithInserts(whole, collected);
    // Once, however many markers the entity drew with.
    const KaDbObjectIdArray& ids = std::as_const(whole).objectIds();
    if (wholePaths.emplace(ids.begin(), ids.end()).second)
      pSet->append(whole, nullptr);
  }
  // A whole path does not count here; the caller notices it by the growth of the set.
  return !paths.isEmpty();
}

// The clip entities of the sheet's viewports clipped by them, each with its viewport. The sheet's own layout,
// not the current one: with model space current, paper space is still searched through its sheet.
std::map<KaDbObjectId, KaDbObjectId> clipEntitiesOf(const KaDbObjectId& paperBlock)
{
  std::map<KaDbObjectId, KaDbObjectId> clips;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(paperBlock.openObject(KaDb::kForRead).get());
  KaDbLayoutPtr pLayout =
      pBlock.isNull() ? KaDbLayoutPtr() : KaDbLayout::cast(pBlock->getLayoutId().openObject(KaDb::kForRead).get());
  if (pLayout.isNull())
    return clips;
  for (KaDbObjectIteratorPtr it = kadbNewViewportsIterator(pLayout.get()); !it->done(); it->step())
  {
    KaDbViewportPtr pViewport = KaDbViewport::cast(it->objectId().openObject(KaDb::kForRead).get());
    // emplace keeps the first viewport if several share a clip entity.
    if (!pViewport.isNull() && pViewport->isNonRectClipOn() && pViewport->nonRectClipEntityId().isValid())
      clips.emplace(pViewport->nonRectClipEntityId(), pViewport->objectId());
  }
  return clips;
}

// An entity whose layer cannot be opened as a layer record counts as shown.
bool isShown(const KaDbEntity* pEntity)
{
  if (pEntity->visibility() == KaDb::kInvisible)
    return false;
  KaDbLayerTableRecordPtr pLayer = KaDbLayerTableRecord::cast(pEntity->layerId().openObject(KaDb::kForRead).get());
  return pLayer.isNull() || (!pLayer->isOff() && !pLayer->isFrozen());
}
} // namespace

KaDbSelectionSetPtr KaDbSelectionSet::select(const KaDbObjectId& viewportId, int count, const KaGePoint3d* points,
                                             int mode, int flags, const KaRxObject* pFilter)
{
  // Null points are allowed when the count is 0; that case ends below with an empty set.
  if (mode < KaDbVisualSelection::kPoint || mode > KaDbVisualSelection::kCPoly || count < 0 || (count > 0 && !points))
    throw KaError(eInvalidInput, KaString().format(L"selection mode %d with %d points", mode, count));
  KaDbObjectPtr pObject = viewportId.safeOpenObject(KaDb::kForRead);
  KaDbDatabase* pDb = pObject->database();
  const View view = viewOf(pObject.get(), pDb);
  pObject.release();
  Mode geometric = static_cast<Mode>(mode);
  if (mode == KaDbVisualSelection::kBox)
  {
    if (count != 2)
      throw KaError(eInvalidInput, KaString(L"a box selection needs two corners"));
    // The direction is judged on the device, since a twisted view can swap left and right. Corners
    // going from x = 0 to x = 10 make a window; from 10 to 0, or with equal x, a crossing.
    geometric = onDevice(view.worldToDevice, points[1]).x > onDevice(view.worldToDevice, points[0]).x
                    ? KaDbVisualSelection::kWindow
                    : KaDbVisualSelection::kCrossing;
  }
  else if (mode == KaDbVisualSelection::kPoint)
    geometric = KaDbVisualSelection::kCrossing;
  Chain device;
  for (int i = 0; i < count; ++i)
    device.push_back(onDevice(view.worldToDevice, points[i]));
  const KaGePoint3d pickPoint = count > 0 ? view.worldToDevice * points[count - 1] : KaGePoint3d();
  KaDbSelectionSetPtr pSet = createObject(pDb);
  // Relies on the order of the Mode values: those after kCrossing need two points, those after
  // kFence three.
  if ((mode > KaDbVisualSelection::kCrossing && count < 2) || (mode > KaDbVisualSelection::kFence && count < 3) || count == 0)
    return pSet;
  Chain area;
  if (count == 1)
  {
    // A single point becomes a square around it. PICKBOX is half its side in device units, so 3
    // gives a square of side 6 on a view 1024 units high, whatever the zoom.
    KaResBufPtr pPickbox = pDb->getSysVar(L"PICKBOX");
    const double p = pPickbox.isNull() ? 3.0 : pPickbox->getInt16();
    area = rectangle({device[0].x - p, device[0].y - p}, {device[0].x + p, device[0].y + p});
  }
  else if (count == 2 && mode != KaDbVisualSelection::kFence)
    area = rectangle(device[0], device[1]);
  else
    area = device;
  // No space is asked for, because the view has already settled which block is searched.
  const KaDbSelectionFilterPtr pSelection = KaDbParametrizedSFilter::selectionFilter(pDb, pFilter, nullptr);
  const auto accepted = [&](const KaDbObjectId& id) { return pSelection.isNull() || pSelection->accept(id); };
  const bool inPaperSpace = view.block != pDb->getModelSpaceId();
  // Picking the outline that clips a viewport picks the viewport too.
  const std::map<KaDbObjectId, KaDbObjectId> clips =
      flags == 0 && inPaperSpace ? clipEntitiesOf(view.block) : std::map<KaDbObjectId, KaDbObjectId>();
  KaArray<KaGePoint3d> given;
  for (int i = 0; i < count; ++i)
    given.append(points[i]);
  // One method object serves all members of this call. Sets compare methods by identity, so an
  // entity's paths appended with it share one entry. It records the world points and the mode as
  // given, not the window or crossing derived from them.
  KaDbSelectionMethodPtr pMethod =
      KaRxObjectImpl<KaDbVisualSelection, KaDbSelectionMethod>::createObject(viewportId, given, static_cast<Mode>(mode));
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(view.block.safeOpenObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the viewport's space is no block"));
  KaDbSelectionDraw draw;
  std::set<std::vector<KaDbObjectId>> wholePaths;
  for (KaDbObjectIteratorPtr it = pBlock->newIterator(true, true, false); !it->done(); it->step())
  {
    KaDbEntityPtr pEntity = KaDbEntity::cast(it->entity().get());
    if (pEntity.isNull() || !isShown(pEntity.get()))
      continue;
    const Drawn drawn = deviceChains(pEntity.get(), view.worldToDevice, draw);
    if (flags & (KaDbVisualSelection::kEnableSubents | KaDbVisualSelection::kNestedEntities))
    {
      // Each part met, nested or not, answers with its paths; a pick ends at the first that gives some
      // (with nesting alone, at the first entity met).
      bool picked = false;
      for (const Leaf& leaf : leavesOf(pEntity->objectId(), drawn, flags & KaDbVisualSelection::kEnableSubents))
      {
        // The filter judges the innermost entity of the leaf, not the block reference around it.
        if (!touches(leaf.chains, area, geometric) || !accepted(leaf.ids.last()))
          continue;
        // With nesting alone addPathsOf returns false, so a change in this number shows that a
        // whole path was added.
        const int before = pSet->numEntities();
        const bool own =
            addPathsOf(pSet.get(), leaf, mode, flags, pickPoint, view.worldToEye, pMethod.get(), wholePaths);
        if (mode == KaDbVisualSelection::kPoint &&
            (own || (!(flags & KaDbVisualSelection::kEnableSubents) && pSet->numEntities() != before)))
        {
          picked = true;
          break;
        }
      }
      if (picked)
        break;
      continue;
    }
    if (!touches(drawn.chains, area, geometric))
      continue;
    if (accepted(pEntity->objectId()))
      pSet->append(pEntity->objectId(), pMethod.get());
    // The viewport has to pass the filter by itself, and enters even if the filter rejects its
    // clip entity.
    if (const auto clip = clips.find(pEntity->objectId()); clip != clips.end() && accepted(clip->second))
      pSet->append(clip->second, pMethod.get());
    if (mode == KaDbVisualSelection::kPoint)
      break; // a pick takes the first entity it meets
  }
  pBlock.release();
  // Looking through viewports is a second attempt: it needs the flag, a search in paper space and
  // an empty result.
  if (!(flags & KaDbVisualSelection::kPickThroughViewports) || pSet->numEntities() != 0 || !inPaperSpace)
    return pSet;
  // Nothing of the sheet: what the viewports under the points show of model space.
  KaDbLookupViewport lookup;
  KaArray<KaGePoint2d> under;
  for (const KaGePoint2d& p : area)
    under.append(p);
  if (!lookup.findViewport(view.block, view.worldToDevice, under))
    return pSet;
  for (int i = 0; i < lookup.numViewports(); ++i)
  {
    const KaDbObjectId viewportOfSheet = lookup.getViewport(i);
    // The inverse leads from the sheet to model space: if the viewport shows model point (100,0,0)
    // at sheet point (5,0,0), a pick at (5,0,0) is carried to (100,0,0). The inner block lets go
    // of the viewport before select opens it again.
    KaGeMatrix3d toModel;
    {
      KaDbViewportPtr pViewport = KaDbViewport::cast(viewportOfSheet.safeOpenObject(KaDb::kForRead).get());
      toModel = pViewport->msWcsToPsWcs().inverse();
    }
    std::vector<KaGePoint3d> carried;
    for (int k = 0; k < count; ++k)
      carried.push_back(toModel * points[k]);
    // For a viewport that shows model space the inner call is not in paper space and returns
    // before reaching this part, so the recursion ends there.
    KaDbSelectionSetPtr pFound = select(viewportOfSheet, count, carried.data(), mode, flags, pFilter);
    if (pFound->numEntities() == 0)
      continue;
    for (KaDbSelectionSetIteratorPtr it = pFound->newIterator(); !it->done(); it->next())
    {
      if (it->subentCount() == 0)
      {
        KaDbObjectIdArray ids;
        ids.append(viewportOfSheet);
        ids.append(it->objectId());
        // The viewport leads the path and is therefore its key in the set: three entities found
        // this way give one member, the viewport, with three paths.
        pSet->append(KaDbFullSubentPath(ids, KaDbSubentId()), nullptr);
      }
      for (int k = 0; k < it->subentCount(); ++k)
      {
        KaDbFullSubentPath path;
        if (!it->getSubentity(k, path))
          continue;
        path.objectIds().insertAt(0, viewportOfSheet);
        pSet->append(path, nullptr);
      }
    }
    // The first viewport that yields something ends the search, even if others lie under the
    // points.
    break;
  }
  return pSet;
}
