#ifndef KA_GI_CLIP_BOUNDARY_H
#define KA_GI_CLIP_BOUNDARY_H

#include "KaGeMatrix3d.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector3d.h"

#include <vector>

// What the geometry drawn next is clipped to: a closed polygon in the clip plane, given in clip space, and
// optionally a front and a back plane along the normal.
struct KaGiClipBoundary
{
  KaGeVector3d m_vNormal{0.0, 0.0, 1.0};
  KaGePoint3d m_ptPoint;
  std::vector<KaGePoint2d> m_Points;
  // From the model space of the geometry to the clip space of the points.
  KaGeMatrix3d m_xToClipSpace;
  // The inverse of the block transform the boundary was defined under.
  KaGeMatrix3d m_xInverseBlockRefXForm;
  bool m_bClippingFront = false;
  bool m_bClippingBack = false;
  double m_dFrontClipZ = 0.0;
  double m_dBackClipZ = 0.0;
  // Whether the boundary itself is drawn.
  bool m_bDrawBoundary = false;
};

#endif
