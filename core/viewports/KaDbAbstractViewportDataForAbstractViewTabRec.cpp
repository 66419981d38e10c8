/*
 * Lets the graphics system read and change view and viewport records through the viewport
 * protocol, by forwarding each operation to the record behind the object it is given. The adapter
 * keeps no state: it casts the object on every call, and nearly all setters hold a write enabler
 * while they store. The view is stored in another form than the protocol's: the record has a
 * target, a centre point and a twist, while callers see an offset target and an up vector.
 * target() and upVector() put that form together and setView() takes it apart, so these must
 * change together.
 */
#include "KaDbAbstractViewportDataForAbstractViewTabRec.h"
#include "KaDbAbstractViewTableRecord.h"
#include "KaError.h"
#include "KaGiToneOperatorParameters.h"
#include "SavePeWriteEnabler.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewportDataForAbstractViewTabRec, KaDbAbstractViewportData,
                           KA_RX_NO_CONSTRUCTOR);

namespace
{
using Data = KaDbAbstractViewportDataForAbstractViewTabRec;

// Takes const objects so that getters and setters share one cast; getters put the const back on
// their own pointer. A null object ends in the same exception as one of another class, because the
// cast yields null for both.
KaDbAbstractViewTableRecord* rec(const KaRxObject* pObject)
{
  auto* p = dynamic_cast<KaDbAbstractViewTableRecord*>(const_cast<KaRxObject*>(pObject));
  if (!p)
    throw KaError(eNotThatKindOfClass, KaString(L"not a view or viewport record"));
  return p;
}
} // namespace

// The expression can use p, the record already cast, and pViewport.
#define KA_VTR_GETTER(Type, name, expr)              \
  Type Data::name(const KaRxObject* pViewport) const \
  {                                                  \
    const KaDbAbstractViewTableRecord* p = rec(pViewport); \
    return expr;                                     \
  }
// The enabler is a local declared before the statement, so it lives until the store is done. The
// statement reads the new value as value.
#define KA_VTR_SETTER(Type, name, stmt)                    \
  void Data::name(KaRxObject* pViewport, Type value) const \
  {                                                        \
    KaDbAbstractViewTableRecord* p = rec(pViewport);       \
    SavePeWriteEnabler write(p);                           \
    stmt;                                                  \
  }

// Adds the centre point to the stored target along the screen axes. With direction (0,0,1), twist
// 0, stored target (10,20,0) and centre (3,4), the answer is (13,24,0).
KaGePoint3d Data::target(const KaRxObject* pViewport) const
{
  const KaDbAbstractViewTableRecord* p = rec(pViewport);
  return offsetTarget(p->target(), p->viewDirection(), upVector(pViewport), p->centerPoint());
}

// direction replaces a zero-length vector with the Z axis, while viewOffset is the record's centre
// point as it stands. hasUcs is true for every record, and its cast still rejects other objects.
KA_VTR_GETTER(KaGeVector3d, direction, directionOr(p->viewDirection()))
KA_VTR_GETTER(KaGeVector3d, upVector, upVectorOf(p->viewDirection(), p->viewTwist()))
KA_VTR_GETTER(double, fieldWidth, p->width())
KA_VTR_GETTER(double, fieldHeight, p->height())
KA_VTR_GETTER(bool, isPerspective, p->perspectiveEnabled())
KA_VTR_GETTER(KaGeVector2d, viewOffset, KaGeVector2d(p->centerPoint().x, p->centerPoint().y))
KA_VTR_GETTER(double, viewTwist, p->viewTwist())
KA_VTR_SETTER(double, setLensLength, p->setLensLength(value))
KA_VTR_GETTER(double, lensLength, p->lensLength())
KA_VTR_GETTER(bool, isFrontClipOn, p->frontClipEnabled())
KA_VTR_SETTER(bool, setFrontClipOn, p->setFrontClipEnabled(value))
KA_VTR_GETTER(bool, isBackClipOn, p->backClipEnabled())
KA_VTR_SETTER(bool, setBackClipOn, p->setBackClipEnabled(value))
KA_VTR_GETTER(bool, isFrontClipAtEyeOn, p->frontClipAtEye())
KA_VTR_SETTER(bool, setFrontClipAtEyeOn, p->setFrontClipAtEye(value))
KA_VTR_GETTER(double, frontClipDistance, p->frontClipDistance())
KA_VTR_SETTER(double, setFrontClipDistance, p->setFrontClipDistance(value))
KA_VTR_GETTER(double, backClipDistance, p->backClipDistance())
KA_VTR_SETTER(double, setBackClipDistance, p->setBackClipDistance(value))
KA_VTR_SETTER(int, setRenderMode, p->setRenderMode(value))
KA_VTR_GETTER(int, renderMode, p->renderMode())
KA_VTR_SETTER(const KaDbObjectId&, setVisualStyle, p->setVisualStyle(value))
KA_VTR_GETTER(KaDbObjectId, visualStyle, p->visualStyle())
KA_VTR_SETTER(const KaDbObjectId&, setBackground, p->setBackground(value))
KA_VTR_GETTER(KaDbObjectId, background, p->background())
KA_VTR_GETTER(bool, isDefaultLightingOn, p->isDefaultLightingOn())
KA_VTR_SETTER(bool, setDefaultLightingOn, p->setDefaultLightingOn(value))
KA_VTR_GETTER(int, defaultLightingType, p->defaultLightingType())
KA_VTR_SETTER(int, setDefaultLightingType, p->setDefaultLightingType(static_cast<KaUInt8>(value)))
KA_VTR_GETTER(bool, hasUcs, (static_cast<void>(p), true))
KA_VTR_GETTER(KaDbObjectId, ucsName, p->ucsName())

void Data::getUcs(const KaRxObject* pViewport, KaGePoint3d& origin, KaGeVector3d& xAxis, KaGeVector3d& yAxis) const
{
  rec(pViewport)->getUcs(origin, xAxis, yAxis);
}

bool Data::setUcs(KaRxObject* pViewport, KaDb::OrthographicView view, const KaDbDatabase* pDb) const
{
  KaDbAbstractViewTableRecord* p = rec(pViewport);
  SavePeWriteEnabler write(p);
  p->setUcs(view, pDb);
  return true;
}

// No write enabler: a record open for read refuses the named UCS.
bool Data::setUcs(KaRxObject* pViewport, const KaDbObjectId& ucsId) const
{
  rec(pViewport)->setUcs(ucsId);
  return true;
}

void Data::setUcs(KaRxObject* pViewport, const KaGePoint3d& origin, const KaGeVector3d& xAxis,
                  const KaGeVector3d& yAxis) const
{
  KaDbAbstractViewTableRecord* p = rec(pViewport);
  SavePeWriteEnabler write(p);
  p->setUcs(origin, xAxis, yAxis);
}

KA_VTR_GETTER(double, elevation, p->elevation())
KA_VTR_SETTER(double, setElevation, p->setElevation(value))
KA_VTR_GETTER(double, brightness, p->brightness())
KA_VTR_SETTER(double, setBrightness, p->setBrightness(value))
KA_VTR_GETTER(double, contrast, p->contrast())
KA_VTR_SETTER(double, setContrast, p->setContrast(value))
KA_VTR_GETTER(KaCmColor, ambientLightColor, p->ambientLightColor())
KA_VTR_SETTER(const KaCmColor&, setAmbientLightColor, p->setAmbientLightColor(value))
KA_VTR_GETTER(KaDbObjectId, sunId, p->sunId())

KaDbObjectId Data::setSun(KaRxObject* pViewport, KaDbObject* pSun) const
{
  KaDbAbstractViewTableRecord* p = rec(pViewport);
  // Looked up before the enabler exists, so a failed lookup leaves the record untouched. It runs
  // for a null sun too.
  KaRxClass* pClass = sunClass();
  SavePeWriteEnabler write(p);
  return p->setSun(pSun && pSun->isKindOf(pClass) ? pSun : nullptr);
}

void Data::toneOperatorParameters(const KaRxObject* pViewport, KaGiToneOperatorParameters& params) const
{
  rec(pViewport)->toneOperatorParameters(params);
}

void Data::setToneOperatorParameters(KaRxObject* pViewport, const KaGiToneOperatorParameters& params) const
{
  KaDbAbstractViewTableRecord* p = rec(pViewport);
  SavePeWriteEnabler write(p);
  p->setToneOperatorParameters(params);
}

void Data::setView(KaRxObject* pViewport, const KaGePoint3d& target, const KaGeVector3d& direction,
                   const KaGeVector3d& up, double fieldWidth, double fieldHeight, bool isPerspective,
                   const KaGeVector2d& offset) const
{
  KaDbAbstractViewTableRecord* p = rec(pViewport);
  SavePeWriteEnabler write(p);
  p->setViewDirection(direction);
  // The screen X axis, not yet of unit length; the offset and the twist below both normalise it.
  const KaGeVector3d x = up.crossProduct(direction);
  if (offset.x != 0.0 || offset.y != 0.0)
  {
    const KaGeVector3d unit = x.normal();
    // Reverses target(): a target of (13,24,0) with offset (3,4), seen along Z with Y up, is
    // stored as (10,20,0). up is used at the length given, so it has to be a unit vector.
    p->setTarget(target - unit * offset.x - up * offset.y);
    p->setCenterPoint(KaGePoint2d(offset.x, offset.y));
  }
  else
  {
    p->setTarget(target);
    // Clears the old centre, which target() would otherwise add to the new target.
    p->setCenterPoint(KaGePoint2d(0, 0));
  }
  // One size asked for and a stored proportion: the proportion stays.
  const double w = p->width();
  const double h = p->height();
  double height = fieldHeight;
  double width = fieldWidth;
  // With a stored 40 by 20, a width of 100 and height 0 give a height of 50. If both are 0, or a
  // stored size is 0, the values go in as given.
  if (w != 0.0 && h != 0.0 && fieldWidth != 0.0 && fieldHeight == 0.0)
    height = fieldWidth * (h / w);
  else if (w != 0.0 && h != 0.0 && fieldHeight != 0.0 && fieldWidth == 0.0)
    width = fieldHeight * (w / h);
  p->setHeight(height);
  p->setWidth(width);
  p->setPerspectiveEnabled(isPerspective);
  // The up vector itself is not stored; upVector() rebuilds it from direction and twist.
  p->setViewTwist(twistOf(x.normal(), direction));
}

KaDb::OrthographicView KaDbAbstractViewportDataForAbstractViewTabRec::orthoUcs(const KaRxObject* pViewport,
                                                                               const KaDbDatabase* pDb) const
{
  KaDb::OrthographicView view = KaDb::kNonOrthoView;
  // Whatever the call left in view counts only when it answers true.
  return rec(pViewport)->isUcsOrthographic(view, pDb) ? view : KaDb::kNonOrthoView;
}
