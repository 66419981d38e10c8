/*
 * Answers view queries for viewport entities by forwarding them to the viewport, with the plain
 * getters and setters generated by macros. The rest is conversion: setView turns a camera into the
 * stored target, centre, height and twist, and target, upVector and fieldWidth work back from
 * those. UCS queries go to the viewport or to its drawing, depending on which one holds the UCS in
 * force. Extents are sought first in the block the viewport shows and then in a layout. The
 * overall viewport, which stands for the sheet, takes its own branch in many of these methods.
 */
#include "KaDbAbstractViewportDataForDbViewport.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbAnnotationScale.h"
#include "KaDbDatabase.h"
#include "KaDbLayout.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaError.h"
#include "KaDbToneOperatorParameters.h"
#include "SavePeWriteEnabler.h"

#include <cmath>

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewportDataForDbViewport, KaDbAbstractViewportData, KA_RX_NO_CONSTRUCTOR);

namespace
{
using Data = KaDbAbstractViewportDataForDbViewport;

// Null fails the cast as well and throws. The const is cast away so that setters can use the same
// helper; getters put the result in a pointer to const, which keeps them from changing the
// viewport.
KaDbViewport* vp(const KaRxObject* pObject)
{
  auto* p = dynamic_cast<KaDbViewport*>(const_cast<KaRxObject*>(pObject));
  if (!p)
    throw KaError(eNotThatKindOfClass, KaString(L"not a viewport"));
  return p;
}

// The UCS of a viewport that does not keep its own is the drawing's: of paper space for the overall
// viewport, of model space for the others.
bool ownUcs(const KaDbViewport* p)
{
  // A viewport in no drawing has no drawing UCS to fall back on, so it counts as keeping its own.
  // Callers rely on this: after a false answer they use database() without testing it for null.
  return p->isUcsSavedWithViewport() || !p->database();
}
// The block the viewport shows: its sheet for the overall viewport, else model space.
KaDbObjectId shownBlock(const KaDbViewport* p)
{
  KaDbDatabase* pDb = p->database();
  if (!pDb)
    throw KaError(eNoDatabase, KaString(L"the viewport is in no drawing"));
  if (p->number() != 1)
    return pDb->getModelSpaceId();
  // An overall viewport that has no owner yet is taken to show the drawing's paper space block.
  return p->ownerId().isValid() ? p->ownerId() : pDb->getPaperSpaceId();
}

// Where nothing shown has extents, the layout's (its own for the overall viewport, else the model's),
// taken into the frame; the box stays when the layout has none.
bool layoutExtents(const KaDbViewport* p, const KaGeMatrix3d& frame, KaGeExtents3d& extents)
{
  // The owner is used directly for the overall viewport, without the paper space fallback of
  // shownBlock. For the others shownBlock gives model space, and throws when there is no database.
  const KaDbObjectId owner = p->number() == 1 ? p->ownerId() : shownBlock(p);
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(owner.openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return false;
  KaDbLayoutPtr pLayout = KaDbLayout::cast(pBlock->getLayoutId().safeOpenObject(KaDb::kForRead).get());
  KaGeExtents3d box;
  // The layout's extents go into a local box first, so a failed call or an invalid box leaves the
  // caller's extents untouched.
  if (pLayout.isNull() || pLayout->getGeomExtents(box) != eOk || !box.isValid())
    return false;
  extents = box.transformBy(frame);
  return true;
}
} // namespace

// The result and valid say different things. True is also returned when there is nothing to do, as
// for an object that is no overall viewport or a layout without further viewports. On entry valid
// tells whether extents already holds a box, and it is set to true once a corner has been added.
bool kadbExtendPlotExtentsForOverallViewport(const KaDbAbstractViewportData* pData, const KaRxObject* pView,
                                             const KaRxObject* pViewport, KaGeExtents3d& extents, bool& valid,
                                             const KaGeMatrix3d* pMatrix)
{
  const auto* p = dynamic_cast<const KaDbViewport*>(pViewport);
  if (!p || !KaDbViewportImpl::isOverallVport(p))
    return true;
  KaDbBlockTableRecordPtr pBlock = KaDbBlockTableRecord::cast(p->ownerId().openObject(KaDb::kForRead).get());
  if (pBlock.isNull())
    return false;
  KaDbLayoutPtr pLayout = KaDbLayout::cast(pBlock->getLayoutId().openObject(KaDb::kForRead).get());
  if (pLayout.isNull())
    return false;
  const std::vector<KaDbObjectId> viewports = pLayout->getViewportArray();
  if (viewports.size() < 2)
    return true;
  // With no matrix given, the frame comes from pView, which need not be the same object as
  // pViewport.
  const KaGeMatrix3d frame = pMatrix ? *pMatrix : pData->worldToEye(pView);
  for (const KaDbObjectId& id : viewports)
  {
    if (id == p->objectId())
      continue;
    KaDbViewportPtr pOther = KaDbViewport::cast(id.openObject(KaDb::kForRead).get());
    if (pOther.isNull() || (pOther->visibility() != KaDb::kVisible && !pOther->isOn()))
      continue;
    const KaGePoint3d c = pOther->centerPoint();
    // Half the width and half the height lead from the centre to the corners. A viewport centred
    // at (10, 5), 8 wide and 6 high, gives (6, 2), (6, 8), (14, 2) and (14, 8).
    const KaGeVector3d hw = KaGeVector3d::kXAxis * (0.5 * pOther->width());
    const KaGeVector3d hh = KaGeVector3d::kYAxis * (0.5 * pOther->height());
    // All four corners are needed because the frame may rotate the rectangle: the box around two
    // opposite corners alone could then be too small.
    for (const KaGePoint3d& corner : {c - hw - hh, c - hw + hh, c + hw - hh, c + hw + hh})
    {
      const KaGePoint3d q = KaGePoint3d(corner).transformBy(frame);
      // The first corner replaces the box when valid is false, so whatever the caller left in
      // extents does not leak into the result.
      valid ? extents.addPoint(q) : (extents = KaGeExtents3d(q, q));
      valid = true;
    }
  }
  return true;
}

// The expression is expanded inside the method, so it can use p and the inherited helpers. A comma
// outside parentheses would split the macro's arguments, which is why hasUcs wraps its whole
// expression.
#define KA_VPD_GETTER(Type, name, expr)                 \
  Type Data::name(const KaRxObject* pViewport) const    \
  {                                                     \
    const KaDbViewport* p = vp(pViewport);              \
    return expr;                                        \
  }
// The kind is checked before the write enabler is made, so a wrong object throws with nothing
// changed. The enabler is a local declared ahead of the statement and so outlives it; the
// statement finds the new setting under the name value.
#define KA_VPD_SETTER(Type, name, stmt)                    \
  void Data::name(KaRxObject* pViewport, Type value) const \
  {                                                        \
    KaDbViewport* p = vp(pViewport);                       \
    SavePeWriteEnabler write(p);                           \
    stmt;                                                  \
  }
// The viewport has separate methods for on and off, and this maps one bool to the pair: setGridOn
// with false calls setGridOff().
#define KA_VPD_FLAG(isName, setName, get, on, off) \
  KA_VPD_GETTER(bool, isName, p->get())            \
  KA_VPD_SETTER(bool, setName, value ? p->on() : p->off())

KaGePoint3d Data::target(const KaRxObject* pViewport) const
{
  const KaDbViewport* p = vp(pViewport);
  // setView may split the point looked at between the stored target and the view centre, so both
  // are needed to get it back.
  return offsetTarget(p->viewTarget(), p->viewDirection(), upVector(pViewport), p->viewCenter());
}

// The up vector is worked out from the view direction and the twist angle, the two values in which
// setView keeps the orientation of a viewport other than the overall one.
KA_VPD_GETTER(KaGeVector3d, direction, directionOr(p->viewDirection()))
KA_VPD_GETTER(KaGeVector3d, upVector, upVectorOf(p->viewDirection(), p->twistAngle()))

double Data::fieldWidth(const KaRxObject* pViewport) const
{
  const KaDbViewport* p = vp(pViewport);
  // The view height is scaled by the proportions of the viewport: 8 wide and 4 high with a view
  // height of 10 gives a field width of 20. A viewport of practically no height answers 0 instead
  // of dividing by it.
  return std::abs(p->height()) > 1e-10 ? p->width() * p->viewHeight() / p->height() : 0.0;
}

// The view offset is simply the stored view centre. For the overall viewport setView puts the
// whole position there, so the offset is then not the one passed to setView.
KA_VPD_GETTER(double, fieldHeight, p->viewHeight())
KA_VPD_GETTER(bool, isPerspective, p->isPerspectiveOn())
KA_VPD_GETTER(KaGeVector2d, viewOffset, KaGeVector2d(p->viewCenter().x, p->viewCenter().y))
KA_VPD_GETTER(double, viewTwist, p->twistAngle())
KA_VPD_SETTER(double, setLensLength, p->setLensLength(value))
KA_VPD_GETTER(double, lensLength, p->lensLength())
KA_VPD_FLAG(isFrontClipOn, setFrontClipOn, isFrontClipOn, setFrontClipOn, setFrontClipOff)
KA_VPD_FLAG(isBackClipOn, setBackClipOn, isBackClipOn, setBackClipOn, setBackClipOff)
KA_VPD_FLAG(isFrontClipAtEyeOn, setFrontClipAtEyeOn, isFrontClipAtEyeOn, setFrontClipAtEyeOn, setFrontClipAtEyeOff)
KA_VPD_GETTER(double, frontClipDistance, p->frontClipDistance())
KA_VPD_SETTER(double, setFrontClipDistance, p->setFrontClipDistance(value))
KA_VPD_GETTER(double, backClipDistance, p->backClipDistance())
KA_VPD_SETTER(double, setBackClipDistance, p->setBackClipDistance(value))
KA_VPD_SETTER(int, setRenderMode, p->setRenderMode(value))
KA_VPD_GETTER(int, renderMode, p->renderMode())
KA_VPD_SETTER(const KaDbObjectId&, setVisualStyle, p->setVisualStyle(value))
KA_VPD_GETTER(KaDbObjectId, visualStyle, p->visualStyle())
KA_VPD_SETTER(const KaDbObjectId&, setBackground, p->setBackground(value))
KA_VPD_GETTER(KaDbObjectId, background, p->background())
KA_VPD_GETTER(bool, isDefaultLightingOn, p->isDefaultLightingOn())
KA_VPD_SETTER(bool, setDefaultLightingOn, p->setDefaultLightingOn(value))
KA_VPD_GETTER(int, defaultLightingType, p->defaultLightingType())
KA_VPD_SETTER(int, setDefaultLightingType, p->setDefaultLightingType(static_cast<KaUInt8>(value)))
KA_VPD_GETTER(bool, hasUcs, (static_cast<void>(p), true))

KaDbObjectId Data::ucsName(const KaRxObject* pViewport) const
{
  const KaDbViewport* p = vp(pViewport);
  if (ownUcs(p))
    return p->ucsName();
  return KaDbViewportImpl::isOverallVport(p) ? p->database()->getPUCSNAME() : p->database()->getUCSNAME();
}

void Data::getUcs(const KaRxObject* pViewport, KaGePoint3d& origin, KaGeVector3d& xAxis, KaGeVector3d& yAxis) const
{
  const KaDbViewport* p = vp(pViewport);
  if (ownUcs(p))
    return p->getUcs(origin, xAxis, yAxis);
  const KaDbDatabase* pDb = p->database();
  // One flag chooses the space for all three values, so the origin and the axes belong to the same
  // UCS.
  const bool paper = KaDbViewportImpl::isOverallVport(p);
  origin = paper ? pDb->getPUCSORG() : pDb->getUCSORG();
  xAxis = paper ? pDb->getPUCSXDIR() : pDb->getUCSXDIR();
  yAxis = paper ? pDb->getPUCSYDIR() : pDb->getUCSYDIR();
}

// This and the next two overloads write to the viewport itself. getUcs reads that UCS back only
// while ownUcs holds; otherwise it answers with the drawing's.
bool Data::setUcs(KaRxObject* pViewport, KaDb::OrthographicView view, const KaDbDatabase* pDb) const
{
  KaDbViewport* p = vp(pViewport);
  SavePeWriteEnabler write(p);
  p->setUcs(view, pDb);
  return true;
}

bool Data::setUcs(KaRxObject* pViewport, const KaDbObjectId& ucsId) const
{
  KaDbViewport* p = vp(pViewport);
  SavePeWriteEnabler write(p);
  p->setUcs(ucsId);
  return true;
}

void Data::setUcs(KaRxObject* pViewport, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
                  const KaGeVector3d& yAxis) const
{
  KaDbViewport* p = vp(pViewport);
  SavePeWriteEnabler write(p);
  p->setUcs(origin, xAxis, yAxis);
}

// Follows the same choice as ucsName and getUcs, so the elevation belongs to the UCS they report.
// The value written by setElevation is the viewport's own and shows here only while ownUcs holds.
double Data::elevation(const KaRxObject* pViewport) const
{
  const KaDbViewport* p = vp(pViewport);
  if (ownUcs(p))
    return p->elevation();
  return KaDbViewportImpl::isOverallVport(p) ? p->database()->getPELEVATION() : p->database()->getELEVATION();
}

KA_VPD_SETTER(double, setElevation, p->setElevation(value))
KA_VPD_GETTER(bool, isUcsSavedWithViewport, p->isUcsSavedWithViewport())
KA_VPD_SETTER(bool, setUcsPerViewport, p->setUcsPerViewport(value))
KA_VPD_FLAG(isUcsFollowModeOn, setUcsFollowModeOn, isUcsFollowModeOn, setUcsFollowModeOn, setUcsFollowModeOff)
KA_VPD_GETTER(KaUInt16, circleSides, p->circleSides())
KA_VPD_SETTER(KaUInt16, setCircleSides, p->setCircleSides(value))
KA_VPD_FLAG(isGridOn, setGridOn, isGridOn, setGridOn, setGridOff)
KA_VPD_GETTER(KaGeVector2d, gridIncrement, p->gridIncrement())
KA_VPD_SETTER(const KaGeVector2d&, setGridIncrement, p->setGridIncrement(value))
KA_VPD_GETTER(bool, isGridBoundToLimits, p->isGridBoundToLimits())
KA_VPD_SETTER(bool, setGridBoundToLimits, p->setGridBoundToLimits(value))
KA_VPD_GETTER(bool, isGridAdaptive, p->isGridAdaptive())
KA_VPD_SETTER(bool, setGridAdaptive, p->setGridAdaptive(value))
KA_VPD_GETTER(bool, isGridSubdivisionRestricted, p->isGridSubdivisionRestricted())
KA_VPD_SETTER(bool, setGridSubdivisionRestricted, p->setGridSubdivisionRestricted(value))
KA_VPD_GETTER(bool, isGridFollow, p->isGridFollow())
KA_VPD_SETTER(bool, setGridFollow, p->setGridFollow(value))
KA_VPD_GETTER(KaInt16, gridMajor, static_cast<KaInt16>(p->gridMajor()))
KA_VPD_SETTER(KaInt16, setGridMajor, p->setGridMajor(static_cast<KaUInt16>(value)))
KA_VPD_FLAG(isUcsIconVisible, setUcsIconVisible, isUcsIconVisible, setUcsIconVisible, setUcsIconInvisible)
KA_VPD_FLAG(isUcsIconAtOrigin, setUcsIconAtOrigin, isUcsIconAtOrigin, setUcsIconAtOrigin, setUcsIconAtCorner)
KA_VPD_FLAG(isSnapOn, setSnapOn, isSnapOn, setSnapOn, setSnapOff)
KA_VPD_FLAG(isSnapIsometric, setSnapIsometric, isSnapIsometric, setSnapIsometric, setSnapStandard)
KA_VPD_GETTER(double, snapAngle, p->snapAngle())
KA_VPD_SETTER(double, setSnapAngle, p->setSnapAngle(value))
KA_VPD_GETTER(KaGePoint2d, snapBase, p->snapBasePoint())
KA_VPD_SETTER(const KaGePoint2d&, setSnapBase, p->setSnapBasePoint(value))
KA_VPD_GETTER(KaGeVector2d, snapIncrement, p->snapIncrement())
KA_VPD_SETTER(const KaGeVector2d&, setSnapIncrement, p->setSnapIncrement(value))
KA_VPD_GETTER(KaUInt16, snapIsoPair, static_cast<KaUInt16>(p->snapIsoPair()))
KA_VPD_SETTER(KaUInt16, setSnapIsoPair, p->setSnapIsoPair(static_cast<KaInt16>(value)))
KA_VPD_GETTER(double, brightness, p->brightness())
KA_VPD_SETTER(double, setBrightness, p->setBrightness(value))
KA_VPD_GETTER(double, contrast, p->contrast())
KA_VPD_SETTER(double, setContrast, p->setContrast(value))
KA_VPD_GETTER(KaCmColor, ambientLightColor, p->ambientLightColor())
KA_VPD_SETTER(const KaCmColor&, setAmbientLightColor, p->setAmbientLightColor(value))
KA_VPD_GETTER(KaDbObjectId, sunId, p->sunId())

KaDbObjectId Data::setSun(KaRxObject* pViewport, KaDbObject* pSun) const
{
  KaDbViewport* p = vp(pViewport);
  // A null sun passes this test and goes on to the viewport. The test comes before the write
  // enabler, so a wrong object leaves the viewport as it was.
  if (pSun && !pSun->isKindOf(sunClass()))
    throw KaError(eNotThatKindOfClass, KaString(L"not a sun"));
  SavePeWriteEnabler write(p);
  return p->setSun(pSun);
}

void Data::toneOperatorParameters(const KaRxObject* pViewport, KaGiToneOperatorParameters& params) const
{
  vp(pViewport)->toneOperatorParameters(params);
}

void Data::setToneOperatorParameters(KaRxObject* pViewport, const KaGiToneOperatorParameters& params) const
{
  KaDbViewport* p = vp(pViewport);
  SavePeWriteEnabler write(p);
  p->setToneOperatorParameters(params);
}
KA_VPD_GETTER(KaGsView*, gsView, p->gsView())

void Data::setGsView(KaRxObject* pViewport, KaGsView* pView) const
{
  // No write enabler is used here, unlike in the other setters of this class, so the viewport
  // stays in the mode it was opened in.
  vp(pViewport)->setGsView(pView);
}

// Stores a camera in the viewport's own terms. The up vector is used as it comes in the products
// below, so it has to be of unit length, and it must not be parallel to the direction, or there is
// no x axis. The direction may have any length other than zero.
void Data::setView(KaRxObject* pViewport, const KaGePoint3d& target, const KaGeVector3d& direction,
                   const KaGeVector3d& up, double fieldWidth, double fieldHeight, bool isPerspective,
                   const KaGeVector2d& offset) const
{
  KaDbViewport* p = vp(pViewport);
  SavePeWriteEnabler write(p);
  p->setViewDirection(direction);
  // This is the axis that points right in the view: up along Y and a direction along Z give X.
  const KaGeVector3d x = up.crossProduct(direction).normal();
  const bool overall = p->number() == 1;
  const KaGeVector3d t(target.x, target.y, target.z);
  if (overall)
  {
    // The sheet's view looks at paper space from above: all of it is in the centre.
    p->setViewTarget(KaGePoint3d::kOrigin);
    // The centre takes the target's coordinates along the view's axes, so with up along Y and a
    // direction along Z a target of (5, 3, 0) gives (5, 3). The offset argument plays no part for
    // this viewport.
    p->setViewCenter(KaGePoint2d(t.dotProduct(x), t.dotProduct(up)));
  }
  else if (std::abs(offset.x) > 1e-10 || std::abs(offset.y) > 1e-10)
  {
    // The offset is taken off the target and stored as the centre, so the point looked at stays
    // the same. With x along X and up along Y, target (10, 0, 0) and offset (3, 2) store the
    // target (7, -2, 0) and the centre (3, 2).
    p->setViewTarget(target - x * offset.x - up * offset.y);
    p->setViewCenter(KaGePoint2d(offset.x, offset.y));
  }
  else
  {
    p->setViewTarget(target);
    p->setViewCenter(KaGePoint2d(0, 0));
  }
  double height = fieldHeight;
  const double w = p->width();
  const double h = p->height();
  // The overall viewport is left out because it takes on the size of the field further down. The
  // size tests keep the divisions below from dividing by zero.
  if (!overall && std::abs(w) > 1e-10 && std::abs(h) > 1e-10)
  {
    // Only a height is stored, so a field wider in proportion than the viewport needs a larger one
    // to fit. For a viewport of 8 by 4, a field of 30 by 10 has the ratio 3 against 2, and the
    // height becomes 30 / 2 = 15. With a width of 30 and no height, 4 / 8 * 30 gives 15 as well. A
    // narrower field keeps its height.
    if (std::abs(height) > 1e-10 && fieldWidth / height > w / h)
      height = fieldWidth / (w / h);
    else if (std::abs(height) <= 1e-10 && std::abs(fieldWidth) > 1e-10)
      height = h / w * fieldWidth;
  }
  // A view of no height is no view: the height stays.
  if (height >= 1e-50)
    p->setViewHeight(height);
  isPerspective ? p->setPerspectiveOn() : p->setPerspectiveOff();
  // The overall viewport takes the field size as its own, so fieldWidth gives it back: a field of
  // 12 by 9 reads as 12 * 9 / 9 = 12. A size of 0 leaves that side alone. The twist is set only
  // for the other viewports, whose rectangle on the sheet stays as it is.
  if (overall)
  {
    if (fieldWidth >= 1e-50)
      p->setWidth(fieldWidth);
    if (fieldHeight >= 1e-50)
      p->setHeight(fieldHeight);
  }
  else
    p->setTwistAngle(twistOf(x, direction));
}

KaDb::OrthographicView Data::orthoUcs(const KaRxObject* pViewport, const KaDbDatabase*) const
{
  const KaDbViewport* p = vp(pViewport);
  // This asks for the saved flag alone and not for ownUcs, so a viewport in no drawing that does
  // not save its UCS answers non-orthographic, although getUcs still returns its axes.
  return p->isUcsSavedWithViewport() ? p->ucsOrthographicType() : KaDb::kNonOrthoView;
}

void Data::frozenLayers(const KaRxObject* pViewport, KaDbObjectIdArray& layers) const
{
  layers.clear();
  vp(pViewport)->getFrozenLayerList(layers);
}

void Data::setFrozenLayers(KaRxObject* pViewport, const KaDbObjectIdArray& layers) const
{
  KaDbViewport* p = vp(pViewport);
  SavePeWriteEnabler write(p);
  // Thawing everything first makes the given list replace the frozen layers; without it the list
  // would only add to them.
  p->thawAllLayersInViewport();
  p->freezeLayersInViewport(layers);
}

KaDbObjectPtr Data::plotDataObject(const KaRxObject* pViewport, bool forWrite) const
{
  KaDbViewport* p = vp(pViewport);
  KaDbBlockTableRecordPtr pOwner = KaDbBlockTableRecord::cast(p->ownerId().openObject(KaDb::kForRead).get());
  if (pOwner.isNull())
    return KaDbObjectPtr();
  // The viewport is its own plot data here and is returned as it is open now; forWrite matters
  // only for the layout below.
  if (p->number() != 1)
    return KaDbObjectPtr(p);
  return pOwner->getLayoutId().safeOpenObject(forWrite ? KaDb::kForWrite : KaDb::kForRead);
}

bool Data::viewExtents(const KaRxObject* pViewport, KaGeExtents3d& extents) const
{
  const KaDbViewport* p = vp(pViewport);
  // The identity leaves the box in world coordinates. The layout is asked only when the block has
  // no extents, and the answer is true either way, so a caller has to look at the box itself.
  if (!blockExtents(shownBlock(p), KaGeMatrix3d::kIdentity, extents))
    layoutExtents(p, KaGeMatrix3d::kIdentity, extents);
  return true;
}

// Works in two modes. With extendOnly the caller's box is only grown by the sheet's other
// viewports, in the frame of pMatrix when one is given. Otherwise the box is computed anew in the
// viewport's eye frame and pMatrix is not used.
bool Data::plotExtents(const KaRxObject* pViewport, KaGeExtents3d& extents, bool extendOnly, bool& valid,
                       const KaGeMatrix3d* pMatrix) const
{
  const KaDbViewport* p = vp(pViewport);
  if (extendOnly)
  {
    // The helper updates this copy, so the caller's valid keeps its value and the new state goes
    // back as the result. For a viewport that is not the overall one nothing is added, and the
    // result equals the valid passed in.
    bool grown = valid;
    kadbExtendPlotExtentsForOverallViewport(this, p, p, extents, grown, pMatrix);
    return grown;
  }
  // No graphics view is at hand to compute the extents: the viewport's own eye frame stands for it.
  const KaGeMatrix3d frame = worldToEye(p);
  valid = blockExtents(shownBlock(p), frame, extents);
  // A null matrix makes the helper use worldToEye of the same viewport, which is the frame the
  // block's extents were taken into. Both boxes must share it to be joined.
  kadbExtendPlotExtentsForOverallViewport(this, p, p, extents, valid, nullptr);
  // Valid speaks only for the block's contents and the viewport rectangles: it stays false when
  // the box comes from the layout.
  if (!valid)
    layoutExtents(p, frame, extents);
  return true;
}

std::intptr_t Data::annotationScale(const KaRxObject* pViewport) const
{
  // Null answers 0 here, while the other queries throw for it in vp. A viewport without an
  // annotation scale gives 0 too, so the caller cannot tell the two apart.
  if (!pViewport)
    return 0;
  KaSmartPtr<KaDbAnnotationScale> pScale = vp(pViewport)->annotationScale();
  return pScale.isNull() ? 0 : pScale->uniqueIdentifier();
}
