/*
 * Turns the view stored in a database object into the camera, field, lens and clipping planes of a
 * graphics view, and refits a graphics view round extents. The stored values are read through the
 * object's KaDbAbstractViewportData extension, so the object's own class does not matter. setView
 * places the camera and then calls setLensAndClips, which also works alone. zoomExtents measures
 * in the eye space that worldToEye builds from the camera the view has at that moment, so the
 * camera must be set first.
 */
#include "KaDbGsViewSync.h"

#include "KaDbAbstractViewportData.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaError.h"
#include "KaGsView.h"

#include <algorithm>
#include <cmath>

void KaDbGsViewSync::setView(KaGsView* pView, const KaRxObject* pObject)
{
  if (!pView || !pObject)
    throw KaError(eInvalidInput, KaString(L"a view and a viewport object are needed"));
  // The smart pointer takes over the reference queryX returns, so the extension is released on
  // every way out, the exceptions included.
  KaSmartPtr<KaDbAbstractViewportData> pData(pObject->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  if (pData.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the object carries no view"));
  // The camera stands where the view direction puts it, so the view keeps the eye's distance.
  KaGeVector3d direction = pData->direction(pObject);
  // A zero or non-finite direction would leave the eye on the target or nowhere; the Z axis gives
  // a plan view from one unit above.
  if (direction.isZeroLength() || !std::isfinite(direction.length()))
    direction = KaGeVector3d::kZAxis;
  KaGeVector3d up = pData->upVector(pObject);
  up = up.isZeroLength() ? direction.perpVector() : up.normal();
  // The target already carries the view offset.
  const KaGePoint3d target = pData->target(pObject);
  pView->setView(target + direction, target, up, pData->fieldWidth(pObject), pData->fieldHeight(pObject),
                 pData->isPerspective(pObject) ? KaGsView::kPerspective : KaGsView::kParallel);
  setLensAndClips(pView, pObject);
}

void KaDbGsViewSync::setLensAndClips(KaGsView* pView, const KaRxObject* pObject)
{
  if (!pView || !pObject)
    throw KaError(eInvalidInput, KaString(L"a view and a viewport object are needed"));
  KaSmartPtr<KaDbAbstractViewportData> pData(pObject->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  if (pData.isNull())
    return; // an object without view data has no planes to give
  pView->setLensLength(pData->lensLength(pObject));
  // A front plane at the eye stands at the camera.
  pView->setFrontClip(pData->isFrontClipAtEyeOn(pObject) ? pData->direction(pObject).length()
                                                         : pData->frontClipDistance(pObject));
  pView->setEnableFrontClip(pData->isFrontClipOn(pObject));
  pView->setBackClip(pData->backClipDistance(pObject));
  pView->setEnableBackClip(pData->isBackClipOn(pObject));
}

void KaDbGsViewSync::fixOverallParams(KaGsView* pView, const KaDbViewport* pViewport)
{
  // Null arguments are ignored here, whereas setView throws on them.
  if (!pView || !pViewport || KaDbViewportImpl::isOverallInvalid(pViewport) == 0)
    return;
  const KaGePoint2d centre = pViewport->viewCenter();
  // The view centre can be added along world X and Y because the new view looks down Z with Y up,
  // so its axes are the world's.
  const KaGePoint3d target = pViewport->viewTarget() + KaGeVector3d(centre.x, centre.y, 0.0);
  const double height = pViewport->viewHeight();
  // The field takes the viewport's proportions: a view height of 10 in a 200 by 100 viewport gives
  // a width of 20. Without a positive viewport height the field is square.
  const double width = pViewport->height() > 0 ? height * pViewport->width() / pViewport->height() : height;
  pView->setView(target + KaGeVector3d::kZAxis, target, KaGeVector3d::kYAxis, width, height, KaGsView::kParallel);
}

KaGeMatrix3d KaDbGsViewSync::worldToEye(const KaGsView* pView)
{
  KaGeVector3d z = pView->position() - pView->target();
  z = z.isZeroLength() ? KaGeVector3d::kZAxis : z.normal();
  // The part of the up vector along z is removed, so a slanted up vector still gives perpendicular
  // axes. One parallel to z leaves nothing, and any perpendicular then serves.
  KaGeVector3d y = pView->upVector() - z * pView->upVector().dotProduct(z);
  y = y.isZeroLength() ? z.perpVector() : y.normal();
  const KaGeVector3d x = y.crossProduct(z);
  const KaGeVector3d t = pView->target() - KaGePoint3d::kOrigin;
  KaGeMatrix3d m;
  const KaGeVector3d rows[3] = {x, y, z};
  for (int r = 0; r < 3; ++r)
  {
    m.entry[r][0] = rows[r].x;
    m.entry[r][1] = rows[r].y;
    m.entry[r][2] = rows[r].z;
    // Moves the target to the origin: in a plan view with the target at (5, 0, 0) this entry is -5
    // for x, and the point (7, 1, 0) lands on (2, 1, 0).
    m.entry[r][3] = -rows[r].dotProduct(t);
  }
  return m;
}

bool KaDbGsViewSync::zoomExtents(KaGsView* pView, const KaGeExtents3d& extents, double factor)
{
  if (!pView || !extents.isValid())
    return false;
  const KaGeMatrix3d toEye = worldToEye(pView);
  KaGeExtents3d box = extents;
  box.transformBy(toEye);
  // The camera keeps its distance from the target.
  const KaGeVector3d direction = (pView->position() - pView->target()).isZeroLength()
                                     ? KaGeVector3d::kZAxis
                                     : pView->position() - pView->target();
  // Depth zero is the plane through the old target, so target and camera shift only sideways, not
  // along the view direction.
  const KaGePoint3d centreEye((box.minPoint().x + box.maxPoint().x) / 2, (box.minPoint().y + box.maxPoint().y) / 2,
                              0.0);
  const KaGePoint3d target = toEye.inverse() * centreEye;
  double width = (box.maxPoint().x - box.minPoint().x) * factor;
  double height = (box.maxPoint().y - box.minPoint().y) * factor;
  // The field keeps the proportions the view had, so the extents fit in both directions.
  const double aspect = pView->fieldHeight() > 0 ? pView->fieldWidth() / pView->fieldHeight() : 1.0;
  if (aspect > 0)
  {
    // With an aspect of 2, a box 10 wide and 20 high needs a width of max(10, 40) = 40, and the
    // height becomes 20.
    width = std::max(width, height * aspect);
    height = width / aspect;
  }
  // Extents of a single point have no size, and the view still needs a field above zero.
  if (width <= 0 || height <= 0)
    width = height = std::max(std::max(width, height), 1e-10);
  pView->setView(target + direction, target, pView->upVector(), width, height,
                 pView->isPerspective() ? KaGsView::kPerspective : KaGsView::kParallel);
  return true;
}
