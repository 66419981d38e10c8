#ifndef CLIPPING_BOUNDARY_BUILDER_H
#define CLIPPING_BOUNDARY_BUILDER_H

#include "KaDbObjectId.h"
#include "KaGeMatrix3d.h"
#include "KaGePoint3d.h"
#include "KaGiGeometry.h"
#include "KaGiIgnoredTraits.h"
#include "KaGiWorldDraw.h"

#include <vector>

class KaDbViewport;
class KaGiContext;
class KaGsView;

// Draws a viewport's clip entity and keeps every polyline it draws as a loop: a polyline that starts
// where the last one ended (and does not close on itself) continues the current loop. Curves are
// approximated within the deviation of a graphics view.
class KA_EXPORT ClippingBoundaryBuilder : public KaGiWorldDraw, public KaGiGeometry, public KaGiIgnoredTraits
{
public:
  explicit ClippingBoundaryBuilder(KaGiContext* pContext = nullptr) : m_pContext(pContext) {}

  void setContext(KaGiContext* pContext) { m_pContext = pContext; }
  // Half a device unit of the view, in world units; no view (or a view of no scale) keeps the default.
  void setDeviation(const KaGsView* pView);
  void setDeviation(double deviation) { m_deviation = deviation; }
  double deviation() const override { return m_deviation; }

  // True when at least one loop was collected from the entity.
  bool buildBoundary(const KaDbObjectId& entityId);

  int loops() const { return int(m_counts.size()); }
  const int* counts() const { return m_counts.data(); }
  const KaGePoint3d* points() const { return m_points.data(); }
  const std::vector<int>& countsArray() const { return m_counts; }
  const std::vector<KaGePoint3d>& pointsArray() const { return m_points; }

  KaGiGeometry& geometry() const override { return *const_cast<ClippingBoundaryBuilder*>(this); }
  KaGiSubEntityTraits& subEntityTraits() const override { return *const_cast<ClippingBoundaryBuilder*>(this); }
  KaRxObject* context() const override;
  int regenType() const override { return kForExtents; }

  bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d* pNormal) override;
  bool polygon(int count, const KaGePoint3d* points) override;
  bool circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal) override;
  bool circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                   const KaGeVector3d& startVector, double sweepAngle) override;
  bool pushModelTransform(const KaGeMatrix3d& xform) override;
  bool popModelTransform() override;
  bool draw(const KaGiDrawable* pDrawable) override;
  // Geometry drawn for selection only is no boundary: it goes nowhere while the trait is on.
  void setSelectionGeom(bool selectionOnly) override { m_selectionGeom = selectionOnly; }

private:
  void polylineOut(const std::vector<KaGePoint3d>& points);
  std::vector<KaGePoint3d> arcPoints(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                                     const KaGeVector3d& startVector, double sweepAngle) const;

  KaGiContext* m_pContext = nullptr;
  double m_deviation = 0.0;
  std::vector<int> m_counts;
  std::vector<KaGePoint3d> m_points;
  std::vector<KaGeMatrix3d> m_xforms{KaGeMatrix3d::kIdentity};
  int m_depth = 0;
  bool m_selectionGeom = false;
};

// The loops of a viewport in paper space: those of its clip entity while non-rectangular clipping is on
// and the entity is there, else its rectangle counter-clockwise from the lower left. The counts are
// appended to; the points are replaced. Curves follow the given deviation, else that of the graphics
// view of the layout's overall viewport.
KA_EXPORT bool kadbExtractViewportClippingBoundary(const KaDbViewport* pViewport, std::vector<int>& counts,
                                                   std::vector<KaGePoint3d>& points, const double* pDeviation = nullptr);

#endif
