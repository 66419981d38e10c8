#ifndef KA_DB_SELECTION_DRAW_H
#define KA_DB_SELECTION_DRAW_H

#include "KaDbObjectId.h"
#include "KaGeMatrix3d.h"
#include "KaGiIgnoredTraits.h"
#include "KaGiWorldDraw.h"

#include <vector>

// A world drawing that keeps what a drawable draws as chains of points in world coordinates (arcs and
// circles as fine polylines), for testing the drawing against selection windows, fences and polygons.
class KA_EXPORT KaDbSelectionDraw : public KaGiWorldDraw, public KaGiGeometry, public KaGiIgnoredTraits
{
public:
  // Segments per full circle.
  static constexpr int kCircleSegments = 128;
  // How far an endless line is followed, in world units.
  static constexpr double kEndlessReach = 1e10;

  void drawEntity(const KaGiDrawable* pDrawable);
  const std::vector<std::vector<KaGePoint3d>>& chains() const { return m_chains; }
  // Per chain, the entities it was drawn through below the one drawn first (outermost first): empty for
  // that entity's own drawing, [entity] for an entity of a block reference's block, and so on.
  const std::vector<std::vector<KaDbObjectId>>& chainPaths() const { return m_chainPaths; }
  // Per chain, the graphics marker it was drawn under (0 for none); each drawable starts without one.
  const std::vector<std::intptr_t>& chainMarkers() const { return m_chainMarkers; }
  void reset()
  {
    m_chains.clear();
    m_chainPaths.clear();
    m_chainMarkers.clear();
    m_path.clear();
    m_marker = 0;
  }

  void setSelectionMarker(std::intptr_t marker) override { m_marker = marker; }

  KaGiGeometry& geometry() const override { return const_cast<KaDbSelectionDraw&>(*this); }
  KaGiSubEntityTraits& subEntityTraits() const override { return const_cast<KaDbSelectionDraw&>(*this); }

  bool polyline(int count, const KaGePoint3d* points, const KaGeVector3d* pNormal = nullptr) override;
  bool polygon(int count, const KaGePoint3d* points) override;
  bool circle(const KaGePoint3d& center, double radius, const KaGeVector3d& normal) override;
  bool circularArc(const KaGePoint3d& center, double radius, const KaGeVector3d& normal,
                   const KaGeVector3d& startVector, double sweepAngle) override;
  // Kept as a chain reaching kEndlessReach beyond its points, which crosses any window it passes through.
  bool xline(const KaGePoint3d& firstPoint, const KaGePoint3d& secondPoint) override;
  bool ray(const KaGePoint3d& basePoint, const KaGePoint3d& throughPoint) override;
  bool pushModelTransform(const KaGeMatrix3d& xform) override;
  bool popModelTransform() override;
  bool draw(const KaGiDrawable* pDrawable) override;

private:
  KaGePoint3d toWorld(const KaGePoint3d& p) const { return m_xforms.empty() ? p : m_xforms.back() * p; }
  std::vector<KaGePoint3d>& newChain();

  std::vector<std::vector<KaGePoint3d>> m_chains;
  std::vector<std::vector<KaDbObjectId>> m_chainPaths;
  std::vector<std::intptr_t> m_chainMarkers;
  std::intptr_t m_marker = 0;
  std::vector<KaDbObjectId> m_path;
  std::vector<KaGeMatrix3d> m_xforms;
  int m_depth = 0;
};

#endif
