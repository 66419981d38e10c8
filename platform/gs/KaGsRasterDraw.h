#ifndef KA_GS_RASTER_DRAW_H
#define KA_GS_RASTER_DRAW_H

#include "KaGeMatrix3d.h"
#include "KaGePoint2d.h"
#include "KaGeVector3d.h"
#include "KaGiGeometry.h"
#include "KaGiIgnoredTraits.h"
#include "KaGiWorldDraw.h"

#include <functional>
#include <vector>

class QPainter;
class QPointF;

// Paints what a drawable draws into a picture, projected by the view's camera: lines and curves as
// one-pixel lines, polygons filled, in the colour of the entity's index (the foreground colour when
// it follows its layer or block). Clip boundaries clip what follows them (inside, or outside for an
// inverted one) and show their frame when asked to; geometry meant for selection only is not painted.
class KA_EXPORT KaGsRasterDraw : public KaGiWorldDraw, public KaGiGeometry, public KaGiIgnoredTraits
{
public:
  using Projection = std::function<QPointF(const KaGePoint3d&)>;
  KaGsRasterDraw(QPainter& painter, Projection project, const std::uint32_t* pPalette, int paletteSize);

  KaGiGeometry& geometry() const override { return *const_cast<KaGsRasterDraw*>(this); }
  KaGiSubEntityTraits& subEntityTraits() const override { return *const_cast<KaGsRasterDraw*>(this); }

  bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d* pNormal) override;
  bool polygon(int count, const KaGePoint3d* points) override;
  bool circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal) override;
  bool circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                   const KaGeVector3d& startVector, double sweepAngle) override;
  // Drawn across the picture, cut where they leave it.
  bool xline(const KaGePoint3d& firstPoint, const KaGePoint3d& secondPoint) override;
  bool ray(const KaGePoint3d& basePoint, const KaGePoint3d& throughPoint) override;
  bool pushModelTransform(const KaGeMatrix3d& xform) override;
  bool popModelTransform() override;
  bool draw(const KaGiDrawable* pDrawable) override;
  bool pushClipBoundary(KaGiClipBoundary* pBoundary) override;
  bool pushClipBoundary(KaGiClipBoundary* pBoundary, KaGiAbstractClipBoundary* pClipInfo) override;
  void popClipBoundary() override;

  // Only the colour is drawn; every other setting is dropped.
  void setTrueColor(const KaCmEntityColor& color) override;
  void setSelectionGeom(bool selectionOnly) override { m_selectionOnly = selectionOnly; }
  bool selectionGeom() const override { return m_selectionOnly; }

  // Draws the drawable itself, as a view's root.
  void drawRoot(const KaGiDrawable* pDrawable);

private:
  std::vector<KaGePoint3d> arcPoints(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                                     const KaGeVector3d& startVector, double sweepAngle) const;
  void stroke(const std::vector<KaGePoint3d>& points, bool closed, bool fill);
  // The line through both points, or from the first on (fromFirst), cut to the picture.
  void strokeEndless(const KaGePoint3d& first, const KaGePoint3d& second, bool fromFirst);
  // The boundary's polygon in model space (a rectangle for two corners); empty when it has none.
  static std::vector<KaGePoint3d> boundaryOutline(const KaGiClipBoundary& boundary,
                                                  const std::vector<KaGePoint2d>& points);

  QPainter& m_painter;
  Projection m_project;
  const std::uint32_t* m_pPalette;
  int m_paletteSize;
  std::uint32_t m_color;
  std::vector<KaGeMatrix3d> m_xforms;
  int m_depth = 0;
  bool m_selectionOnly = false;
  int m_clips = 0;
};

#endif
