/*
 * Collects the outline of a viewport's clip entity by posing as the drawing target that the entity
 * draws itself to. Lines, polygons, circles and arcs all end in polylineOut, which applies the
 * current model transform and stores the points flat in m_points, with one length per loop in
 * m_counts. Nested drawables come back through draw, which guards depth and selection state. The
 * free function at the end runs the builder for a viewport and falls back to the viewport's
 * rectangle when no loop results.
 */
#include "ClippingBoundaryBuilder.h"

#include "KaDbDatabase.h"
#include "KaDbEntity.h"
#include "KaDbLayout.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGiDrawable.h"
#include "KaGsView.h"
#include "KaStaticRxObject.h"

#include <algorithm>
#include <cmath>

namespace
{
// A clip entity nested in itself in a damaged drawing must end.
constexpr int kMaxDepth = 64;
// Segments of a full circle when no deviation is known.
constexpr int kDefaultCircleSegments = 72;
// Upper bound on the points of one curve, however small the deviation.
constexpr int kMaxCircleSegments = 4096;
} // namespace

void ClippingBoundaryBuilder::setDeviation(const KaGsView* pView)
{
  if (!pView)
    return;
  // The lengths of the first two matrix rows tell how many device units a world unit can cover
  // along device x and y. The larger one gives the finer deviation: a scale of 10 yields 0.05.
  const KaGeMatrix3d m = pView->worldToDeviceMatrix();
  const double scale = std::max(std::hypot(m(0, 0), std::hypot(m(0, 1), m(0, 2))),
                                std::hypot(m(1, 0), std::hypot(m(1, 1), m(1, 2))));
  if (scale > 1e-10)
    m_deviation = 0.5 / scale;
}

KaRxObject* ClippingBoundaryBuilder::context() const
{
  auto* pContext = dynamic_cast<KaGiContextForDbDatabase*>(m_pContext);
  return pContext ? pContext->getDatabase() : nullptr;
}

bool ClippingBoundaryBuilder::buildBoundary(const KaDbObjectId& entityId)
{
  // Loops and transforms of an earlier run are dropped, so one builder can serve several entities.
  // The identity at the bottom of the stack is what polylineOut relies on.
  m_counts.clear();
  m_points.clear();
  m_xforms.assign(1, KaGeMatrix3d::kIdentity);
  m_selectionGeom = false;
  KaDbEntityPtr pEntity = KaDbEntity::cast(entityId.openObject(KaDb::kForRead).get());
  if (!pEntity.isNull())
    draw(pEntity.get());
  return !m_counts.empty();
}

void ClippingBoundaryBuilder::polylineOut(const std::vector<KaGePoint3d>& input)
{
  if (input.size() < 2 || m_selectionGeom)
    return;
  std::vector<KaGePoint3d> points;
  points.reserve(input.size());
  for (const KaGePoint3d& p : input)
    points.push_back(m_xforms.back() * p);
  // After (0,0)-(5,0), a polyline (5,0)-(5,5) extends the loop to three points; the shared point
  // is stored once. The comparison is made on transformed points, so pieces drawn under different
  // transforms can still join.
  if (!m_counts.empty() && points.front() == m_points.back() && points.front() != points.back())
  {
    m_points.insert(m_points.end(), points.begin() + 1, points.end());
    m_counts.back() += int(points.size()) - 1;
    return;
  }
  m_counts.push_back(int(points.size()));
  m_points.insert(m_points.end(), points.begin(), points.end());
}

bool ClippingBoundaryBuilder::polyline(int count, const KaGePoint3d* points, const KaGeVector3d*)
{
  if (count > 0 && points)
    polylineOut(std::vector<KaGePoint3d>(points, points + count));
  return false;
}

bool ClippingBoundaryBuilder::polygon(int count, const KaGePoint3d* points)
{
  if (count <= 0 || !points)
    return false;
  std::vector<KaGePoint3d> loop(points, points + count);
  // Repeating the first point closes the outline and also makes polylineOut start a new loop for
  // it.
  loop.push_back(points[0]);
  polylineOut(loop);
  return false;
}

std::vector<KaGePoint3d> ClippingBoundaryBuilder::arcPoints(const KaGePoint3d& center, double radius,
                                                            const KaGeVector3d& normal,
                                                            const KaGeVector3d& startVector, double sweepAngle) const
{
  const KaGeVector3d z = normal.isZeroLength() ? KaGeVector3d::kZAxis : normal.normal();
  KaGeVector3d x = startVector.isZeroLength() ? z.perpVector() : startVector;
  // Removes the part of the start vector along the normal, so x lies in the arc's plane; y then
  // completes a right-handed frame, and a positive sweep runs counter-clockwise about the normal.
  x = (x - z * x.dotProduct(z)).normal();
  const KaGeVector3d y = z.crossProduct(x);
  // Each chord stays within the deviation of the arc: its angle is 2 acos(1 - d / r).
  double step = 2 * M_PI / kDefaultCircleSegments;
  // The deviation can refine the default step but not coarsen it. The radius test keeps the acos
  // argument between 0 and 1. A circle of radius 1000 with deviation 0.5 gets a step of about
  // 0.0632 and so 100 segments.
  if (m_deviation > 0 && radius > m_deviation)
    step = std::min(step, 2 * std::acos(1 - m_deviation / radius));
  const int segments = std::clamp(int(std::ceil(std::fabs(sweepAngle) / std::max(step, 1e-12))), 2,
                                  kMaxCircleSegments);
  std::vector<KaGePoint3d> points;
  for (int i = 0; i <= segments; ++i)
  {
    const double a = sweepAngle * i / segments;
    points.push_back(center + x * (radius * std::cos(a)) + y * (radius * std::sin(a)));
  }
  return points;
}

bool ClippingBoundaryBuilder::circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal)
{
  std::vector<KaGePoint3d> points = arcPoints(center, radius, normal, KaGeVector3d(), 2 * M_PI);
  // The cosine and sine of a full turn carry rounding errors; copying the first point makes the
  // loop close exactly and stay separate from the one before it.
  points.back() = points.front();
  polylineOut(points);
  return false;
}

bool ClippingBoundaryBuilder::circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                                          const KaGeVector3d& startVector, double sweepAngle)
{
  polylineOut(arcPoints(center, radius, normal, startVector, sweepAngle));
  return false;
}

bool ClippingBoundaryBuilder::pushModelTransform(const KaGeMatrix3d& xform)
{
  // The new matrix is applied first and the enclosing ones after it, so nested blocks end up in
  // the outermost frame.
  m_xforms.push_back(m_xforms.back() * xform);
  return false;
}

bool ClippingBoundaryBuilder::popModelTransform()
{
  // The base identity stays even when pops outnumber pushes.
  if (m_xforms.size() > 1)
    m_xforms.pop_back();
  return false;
}

bool ClippingBoundaryBuilder::draw(const KaGiDrawable* pDrawable)
{
  if (!pDrawable || m_depth >= kMaxDepth)
    return false;
  // Each drawable starts with its own traits; the one around it goes on with what it had.
  const bool outer = m_selectionGeom;
  m_selectionGeom = false;
  ++m_depth;
  // setAttributes runs after the reset, because it may switch the selection trait on for this
  // drawable through setSelectionGeom.
  if (!(pDrawable->setAttributes(this) & KaGiDrawable::kDrawableIsInvisible))
    pDrawable->worldDraw(this);
  --m_depth;
  m_selectionGeom = outer;
  return false;
}

bool kadbExtractViewportClippingBoundary(const KaDbViewport* pViewport, std::vector<int>& counts,
                                         std::vector<KaGePoint3d>& points, const double* pDeviation)
{
  if (!pViewport)
    return false;
  const KaDbObjectId clipId = pViewport->nonRectClipEntityId();
  if (pViewport->isNonRectClipOn() && clipId.isValid() && !clipId.isErased())
  {
    static KaStaticRxObject<KaGiContextForDbDatabase> s_context;
    // The static context is shared between calls, so the database is attached for the build and
    // detached again afterwards.
    s_context.setDatabase(pViewport->database(), false);
    ClippingBoundaryBuilder builder(&s_context);
    if (pDeviation)
      builder.setDeviation(*pDeviation);
    else
    {
      KaSmartPtr<KaDbLayout> pLayout =
          KaDbLayout::cast(KaDbViewportImpl::layoutId(pViewport).openObject(KaDb::kForRead).get());
      // Without a given deviation, the overall viewport of the layout supplies its graphics view.
      // If any link is absent, the builder keeps its default circle step.
      const KaDbObjectId overallId = pLayout.isNull() ? KaDbObjectId() : pLayout->overallVportId();
      if (overallId.isValid() && !overallId.isErased())
      {
        KaSmartPtr<KaDbViewport> pOverall = KaDbViewport::cast(overallId.openObject(KaDb::kForRead).get());
        if (!pOverall.isNull())
          builder.setDeviation(pOverall->gsView());
      }
    }
    const bool built = builder.buildBoundary(clipId);
    s_context.setDatabase(nullptr, false);
    if (built)
    {
      counts = builder.countsArray();
      points = builder.pointsArray();
      return true;
    }
  }
  // Reached when clipping is off, the clip entity is gone or it drew no loop. Centre (10,5) with
  // width 4 and height 2 gives (8,4), (8,6), (12,6), (12,4); the first corner is not repeated.
  const KaGePoint3d c = pViewport->centerPoint();
  const double w = pViewport->width() / 2, h = pViewport->height() / 2;
  counts.push_back(4);
  points = {KaGePoint3d(c.x - w, c.y - h, 0), KaGePoint3d(c.x - w, c.y + h, 0), KaGePoint3d(c.x + w, c.y + h, 0),
            KaGePoint3d(c.x + w, c.y - h, 0)};
  return true;
}
