#include "KaDbSpatialFilterClipBoundary.h"
#include "KaCmTransparency.h"
#include "KaDbBlockReference.h"
#include "KaDbSpatialFilter.h"
#include "KaGiClipBoundary.h"
#include "KaGiGeometry.h"
#include "KaGiInvertedClipBoundary.h"
#include "KaGiWorldDraw.h"

#include <vector>

namespace
{
// A boundary that is not to be shown is drawn all the same, fully transparent and for selection only, so
// that the clipped insert can still be picked by its frame. The traits are put back once it is pushed.
class InvisibleFrame
{
public:
  InvisibleFrame(const KaDbBlockReference* pReference, KaGiWorldDraw* pWd, KaGiClipBoundary& boundary)
  {
    KaGiSubEntityTraits& traits = pWd->subEntityTraits();
    if (boundary.m_bDrawBoundary || traits.selectionGeom())
      return;
    m_pTraits = &traits;
    // Traits that do not tell theirs had the insert's own, set when it was given its attributes.
    if (!traits.currentTransparency(m_saved))
      m_saved = pReference->transparency();
    boundary.m_bDrawBoundary = true;
    traits.setTransparency(KaCmTransparency(KaUInt8(0)));
    traits.setSelectionGeom(true);
  }
  ~InvisibleFrame()
  {
    if (!m_pTraits)
      return;
    m_pTraits->setSelectionGeom(false);
    m_pTraits->setTransparency(m_saved);
  }
  InvisibleFrame(const InvisibleFrame&) = delete;
  InvisibleFrame& operator=(const InvisibleFrame&) = delete;

private:
  KaGiSubEntityTraits* m_pTraits = nullptr;
  KaCmTransparency m_saved;
};
} // namespace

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
    InvisibleFrame frame(pReference, pWd, boundary);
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
