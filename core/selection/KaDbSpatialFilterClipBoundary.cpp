#include "KaDbSpatialFilterClipBoundary.h"
#include "KaDbBlockReference.h"
#include "KaDbSpatialFilter.h"
#include "KaGiClipBoundary.h"
#include "KaGiGeometry.h"
#include "KaGiInvertedClipBoundary.h"
#include "KaGiWorldDraw.h"

#include <vector>

bool kadbPushSpatialFilterClipBoundary(const KaDbBlockReference* pReference, KaGiWorldDraw* pWd,
                                       KaGiGeometry& geometry)
{
  if (pReference == nullptr || pReference->extensionDictionary().isNull())
    return false;
  try
  {
    KaDbSpatialFilterPtr pFilter = kadbGetSpatialFilterFromXdictionary(pReference->extensionDictionary(), KaDb::kForRead);
    if (pFilter.isNull() || !pFilter->isEnabled())
      return false;
    KaGiClipBoundary boundary;
    KaArray<KaGePoint2d> outline;
    pFilter->boundary(outline);
    boundary.m_Points.assign(outline.begin(), outline.end());
    boundary.m_vNormal = pFilter->normal();
    boundary.m_ptPoint = pFilter->origin();
    KaGeMatrix3d toWorld;
    pFilter->getClipSpaceToWCSMatrix(toWorld);
    boundary.m_xToClipSpace = toWorld.inverse();
    pFilter->getOriginalInverseBlockXform(boundary.m_xInverseBlockRefXForm);
    boundary.m_bClippingFront = pFilter->frontClipEnabled();
    boundary.m_dFrontClipZ = pFilter->frontClipDist();
    boundary.m_bClippingBack = pFilter->backClipDistEnabled();
    boundary.m_dBackClipZ = pFilter->backClipDist();
    boundary.m_bDrawBoundary = pFilter->drawsBoundary(pWd->isPlotGeneration());
    if (!pFilter->isFilterInverted())
      return geometry.pushClipBoundary(&boundary);
    KaGiInvertedClipBoundary inverted;
    KaArray<KaGePoint2d> points;
    KaGeVector3d normal;
    double elevation = 0.0, front = 0.0, back = 0.0;
    bool enabled = false;
    pFilter->getDefinition(points, normal, elevation, front, back, enabled);
    inverted.setClipPoints(std::vector<KaGePoint2d>(points.begin(), points.end()));
    return geometry.pushClipBoundary(&boundary, &inverted);
  }
  catch (const KaError&)
  {
    // A filter that cannot give its boundary leaves the reference unclipped.
    return false;
  }
}
