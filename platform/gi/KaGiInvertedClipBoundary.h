#ifndef KA_GI_INVERTED_CLIP_BOUNDARY_H
#define KA_GI_INVERTED_CLIP_BOUNDARY_H

#include "KaGePoint2d.h"
#include "KaGiAbstractClipBoundary.h"

#include <vector>

// A boundary that keeps what lies outside its polygon (in the clip space of the boundary it comes with).
class KaGiInvertedClipBoundary : public KaGiAbstractClipBoundary
{
public:
  BoundaryType type() const override { return kInverted; }
  const std::vector<KaGePoint2d>& clipPoints() const { return m_points; }
  void setClipPoints(const std::vector<KaGePoint2d>& points) { m_points = points; }

private:
  std::vector<KaGePoint2d> m_points;
};

#endif
