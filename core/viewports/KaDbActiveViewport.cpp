/*
 * Reads and writes the system variables that belong to the active viewport. A call first opens
 * that viewport, from the viewport table while TILEMODE is on and from paper space otherwise, then
 * works through the KaDbAbstractViewportData extension found on it, so the same branches serve
 * table records and paper-space viewports. The VIEW* answers go through shownView, which prefers a
 * linked graphics view to the stored data. install() hands getVariable and applyVariable to
 * KaDbQuasiVariables, and uninstall() withdraws them.
 */
#include "KaDbActiveViewport.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbAbstractViewTableRecord.h"
#include "KaDbBlockTableRecord.h"
#include "KaDbLayout.h"
#include "KaDbDatabase.h"
#include "KaDbDictionary.h"
#include "KaDbObjectIterator.h"
#include "KaDbQuasiVariables.h"
#include "KaDbViewport.h"
#include "KaDbViewportImpl.h"
#include "KaDbViewportTable.h"
#include "KaDbViewportTableRecord.h"
#include "KaDbVisualStyle.h"
#include "KaError.h"
#include "KaError_InvalidSysvarValue.h"
#include "KaGeMatrix3d.h"
#include "KaGsView.h"

#include <cmath>
#include <cwchar>

namespace
{
// Finds the viewport-data extension for the object's class. The reference that queryX adds is
// given back at once, and the pointer stays usable because the instance is static, so callers must
// not release it. An object with no such extension, or with one of another type, ends in
// eNotThatKindOfClass.
const KaDbAbstractViewportData* dataOf(const KaDbObject* pObject)
{
  KaRxObject* pX = pObject->queryX(KaDbAbstractViewportData::desc());
  auto* p = dynamic_cast<const KaDbAbstractViewportData*>(pX);
  if (pX)
    pX->release(); // a static instance
  if (!p)
    throw KaError(eNotThatKindOfClass);
  return p;
}

bool is(const wchar_t* name, const wchar_t* what)
{
  return std::wcscmp(name, what) == 0;
}

// Wraps a value as a 16-bit result buffer. The cast narrows without a check, so a value outside
// that range would not survive; a bool arrives as 0 or 1.
KaResBufPtr shortRb(int value)
{
  return KaResBuf::newRb(5003, static_cast<KaInt16>(value));
}

// UCS-to-world of the active viewport's own UCS.
KaGeMatrix3d ucsMatrix(const KaDbAbstractViewportData* pData, const KaDbObject* pViewport)
{
  KaGePoint3d origin;
  KaGeVector3d x, y;
  pData->getUcs(pViewport, origin, x, y);
  // Z is derived from the other two axes, so the matrix is a plain rotation plus shift just when x
  // and y are perpendicular unit vectors.
  const KaGeVector3d z = x.crossProduct(y);
  KaGeMatrix3d m;
  for (int r = 0; r < 3; ++r)
  {
    // The axes fill the first three columns and the origin the fourth; viewCenter reads origin, Y
    // and Z back from those columns.
    m(r, 0) = x[r];
    m(r, 1) = y[r];
    m(r, 2) = z[r];
    m(r, 3) = KaGeVector3d(origin.x, origin.y, origin.z)[r];
  }
  return m;
}

// Where the view line meets the plane through origin with normal n; false when parallel.
bool meet(const KaGePoint3d& target, const KaGeVector3d& dir, const KaGePoint3d& origin, const KaGeVector3d& n,
          KaGePoint3d& at)
{
  // Puts target + t * dir into the plane equation and solves for t. With target (0,0,5), dir
  // (0,0,1), the origin at zero and n (0,0,1), d is 1, t is -5 and the point is (0,0,0). A
  // negative t is allowed, so the point may lie on either side of the target.
  const double d = dir.dotProduct(n);
  // The limit grows with the lengths of the vectors, because dir is not normalised, and does not
  // drop below 1e-10. On false, at is left as it was, and viewCenter counts on that.
  if (std::abs(d) <= 1e-10 * std::max(1.0, dir.length() * n.length()))
    return false;
  const double t = (origin - target).dotProduct(n) / d;
  at = target + dir * t;
  return true;
}

// What the VIEW* values report: the graphics view linked to the viewport when there is one (it may have
// been zoomed, turned or clipped since it was set from the viewport), else the viewport itself. The view's
// camera stands the eye's distance from its target, so the direction is the one from target to camera.
struct ShownView
{
  KaGePoint3d target;
  KaGeVector3d direction;
  double height;
  double twist;
  bool perspective;
  bool frontClip;
  bool backClip;
};

// Starts from the stored values and overwrites them step by step from the linked view. The early
// returns leave direction or twist as stored when the view's vectors cannot give them, while
// target, height and clip flags already come from the view.
ShownView shownView(const KaDbAbstractViewportData* pData, const KaDbObject* pViewport)
{
  ShownView shown{pData->target(pViewport),      pData->direction(pViewport),     pData->fieldHeight(pViewport),
                  pData->viewTwist(pViewport),   pData->isPerspective(pViewport), pData->isFrontClipOn(pViewport),
                  pData->isBackClipOn(pViewport)};
  const KaGsView* pView = pData->gsView(pViewport);
  if (!pView)
    return shown;
  shown.target = pView->target();
  shown.height = pView->fieldHeight();
  shown.perspective = pView->isPerspective();
  shown.frontClip = pView->isFrontClipped();
  shown.backClip = pView->isBackClipped();
  const KaGeVector3d eye = pView->position() - pView->target();
  if (eye.isZeroLength())
    return shown;
  shown.direction = eye;
  // The twist turns the up vector of the direction's plane (arbitrary-axis rule) backwards about it.
  const KaGeVector3d n = eye.normal();
  // Builds the horizontal axis of an untwisted view. World Y is crossed with n when n lies within
  // 1/64 of the Z axis in both x and y, world Z otherwise; crossing Z with a vertical n would give
  // zero length. For n (0,0,1), x is (1,0,0) and plainUp is (0,1,0).
  const KaGeVector3d x = (std::abs(n.x) < 1.0 / 64 && std::abs(n.y) < 1.0 / 64 ? KaGeVector3d::kYAxis.crossProduct(n)
                                                                                : KaGeVector3d::kZAxis.crossProduct(n))
                             .normal();
  const KaGeVector3d plainUp = n.crossProduct(x).normal();
  // Takes the part of the up vector that lies across the view line. An up vector along that line
  // leaves nothing to measure, and the stored twist is kept.
  KaGeVector3d up = pView->upVector() - n * pView->upVector().dotProduct(n);
  if (up.isZeroLength())
    return shown;
  up.normalize();
  // The signed angle from the real up to plainUp about n. With n (0,0,1) and up (1,0,0), the cross
  // product with plainUp (0,1,0) points along n, giving atan2(1, 0), a quarter turn; up (-1,0,0)
  // gives minus a quarter turn, which becomes three quarters.
  double twist = std::atan2(up.crossProduct(plainUp).dotProduct(n), up.dotProduct(plainUp));
  if (twist < 0.0)
    twist += 2.0 * 3.14159265358979323846;
  // A tiny negative angle has just become almost a full turn; it is reported as 0 so that an
  // untwisted view does not answer 2 pi.
  shown.twist = std::abs(twist - 2.0 * 3.14159265358979323846) <= 1e-10 ? 0.0 : twist;
  return shown;
}

KaResBufPtr viewCenter(const KaDbAbstractViewportData* pData, const KaDbObject* pViewport)
{
  const ShownView shown = shownView(pData, pViewport);
  const KaGePoint3d target = shown.target;
  const KaGeVector3d dir = shown.direction;
  const KaGeMatrix3d m = ucsMatrix(pData, pViewport);
  const KaGePoint3d origin(m(0, 3), m(1, 3), m(2, 3));
  const KaGeVector3d uy(m(0, 1), m(1, 1), m(2, 1));
  const KaGeVector3d uz(m(0, 2), m(1, 2), m(2, 2));
  // Starts as the target because a failed meet does not touch it, which gives the fallback when
  // neither plane is crossed.
  KaGePoint3d at = target;
  // The UCS XY plane, else its ZX plane; a line parallel to both (along the UCS X axis) answers its target.
  if (!meet(target, dir, origin, uz, at))
    meet(target, dir, origin, uy, at);
  // The point is found in world coordinates and the inverse takes it to the UCS. With the UCS
  // origin at (10,0,0) and axes as in the world, (12,3,0) is reported as (2,3,0).
  return KaResBuf::newRb(5009, at.transformBy(m.inverse()));
}

// Turns the target-to-camera direction from world to UCS axes. It is not normalised, so its length
// is the camera's distance from the target when a linked view supplied it.
KaResBufPtr viewDirection(const KaDbAbstractViewportData* pData, const KaDbObject* pViewport)
{
  KaGeMatrix3d inverse = ucsMatrix(pData, pViewport).inverse();
  KaGeVector3d dir = shownView(pData, pViewport).direction;
  dir.transformBy(inverse);
  return KaResBuf::newRb(5009, dir);
}

// Reads the target straight from the record, so TARGET stays the stored one even when a linked
// view has moved, unlike the VIEW* values. The two classes name their accessor differently, hence
// the two casts.
KaGePoint3d storedTarget(const KaDbObject* pViewport)
{
  if (const auto* p = dynamic_cast<const KaDbViewport*>(pViewport))
    return p->viewTarget();
  if (const auto* p = dynamic_cast<const KaDbAbstractViewTableRecord*>(pViewport))
    return p->target();
  throw KaError(eNotThatKindOfClass);
}

// Both limits are allowed values, and they travel in the exception together with the variable's
// name.
void checkRange(const wchar_t* name, int value, int lo, int hi)
{
  if (value < lo || value > hi)
    throw KaError_InvalidSysvarValue(KaString(name), lo, hi);
}

// Switches perspective and, when turning it on, makes render mode and visual style fit it. Turning
// it off leaves render mode and style as they are.
void applyPerspective(KaDbDatabase* pDb, KaDbObject* pViewport, const KaDbAbstractViewportData* pData, bool on)
{
  // The sheet itself gets no perspective.
  if (auto* p = dynamic_cast<KaDbViewport*>(pViewport); p && !pDb->getTILEMODE() && KaDbViewportImpl::isOverallVport(p))
    return;
  // setView takes the whole view at once, so the present values are read back and passed in again
  // with just the perspective flag replaced.
  pData->setView(pViewport, pData->target(pViewport), pData->direction(pViewport), pData->upVector(pViewport),
                 pData->fieldWidth(pViewport), pData->fieldHeight(pViewport), on, pData->viewOffset(pViewport));
  if (!on)
    return;
  if (pData->renderMode(pViewport) == 0)
    pData->setRenderMode(pViewport, 1);
  // A style that opens and has a type other than 4 is kept. Type 4, or an id that does not open as
  // a visual style, is replaced by "Wireframe" below.
  KaDbObjectPtr pStyle = pData->visualStyle(pViewport).openObject(KaDb::kForRead);
  KaDbVisualStyle* pVisual = dynamic_cast<KaDbVisualStyle*>(pStyle.get());
  if (pVisual && pVisual->type() != 4)
    return;
  KaDbDictionaryPtr pDict =
      KaDbDictionary::cast(pDb->getVisualStyleDictionaryId(true).safeOpenObject(KaDb::kForRead).get());
  const KaDbObjectId wire = pDict.isNull() ? KaDbObjectId() : pDict->getAt(KaString(L"Wireframe"));
  if (wire.isNull())
    throw KaError(eNullObjectId, KaString(L"the visual style \"Wireframe\""));
  pData->setVisualStyle(pViewport, wire);
}
} // namespace

// Tests pDb for the two functions it hands on to; they use the pointer as given, so whoever calls
// them directly must pass a database.
KaDbObjectPtr KaDbActiveViewport::openActiveViewport(const KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  if (!pDb)
    throw KaError(eNoDatabase);
  return pDb->getTILEMODE() ? openActiveModelViewport(pDb, mode) : openActivePaperViewport(pDb, mode);
}

// The table knows which of its records is active, so the table is opened for reading and mode
// applies to the record alone.
KaDbObjectPtr KaDbActiveViewport::openActiveModelViewport(const KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  KaDbViewportTablePtr pTable =
      KaDbViewportTable::cast(pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get());
  if (pTable.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the viewport table"));
  return pTable->getActiveViewportId().safeOpenObject(mode);
}

KaDbObjectPtr KaDbActiveViewport::openActivePaperViewport(const KaDbDatabase* pDb, KaDb::OpenMode mode)
{
  KaDbDatabase* pNonConst = const_cast<KaDbDatabase*>(pDb);
  KaDbBlockTableRecordPtr pPaper =
      KaDbBlockTableRecord::cast(pNonConst->getPaperSpaceId().safeOpenObject(KaDb::kForRead).get());
  if (pPaper.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the paper-space block"));
  // The first of the layout's activity order; a layout without viewports has none to open.
  if (const KaDbObjectId layoutId = pPaper->getLayoutId(); !layoutId.isNull())
  {
    KaDbLayoutPtr pLayout = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForRead).get());
    if (pLayout.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"the layout of the paper-space block"));
    return pLayout->activeViewportId().safeOpenObject(mode);
  }
  // A paper space without its layout (a drawing not yet adjusted): the viewport ranked first in it.
  KaDbObjectId first;
  // Status 1 wins at once; otherwise the first viewport met in block order is opened. With
  // statuses 3, 2, 1 the third is returned, with 3, 2 the first. Entities that are not viewports
  // are passed over.
  for (KaDbObjectIteratorPtr it = pPaper->newIterator(); !it->done(); it->step())
  {
    KaDbViewportPtr pViewport = KaDbViewport::cast(it->entity().get());
    if (pViewport.isNull())
      continue;
    if (first.isNull())
      first = pViewport->objectId();
    if (KaDbViewportImpl::statusField(pViewport.get()) == 1)
      return pViewport->objectId().safeOpenObject(mode);
  }
  return first.safeOpenObject(mode);
}

// Opens the viewport for reading and compares the name exactly, case included. TARGET is answered
// before the extension is fetched because it comes from the record itself. A name that matches no
// branch ends in eInvalidInput.
KaResBufPtr KaDbActiveViewport::getVariable(const KaDbDatabase* pDb, const wchar_t* name)
{
  KaDbObjectPtr pViewport = openActiveViewport(pDb);
  const KaDbObject* v = pViewport.get();
  if (is(name, L"TARGET"))
    return KaResBuf::newRb(5009, storedTarget(v));
  const KaDbAbstractViewportData* d = dataOf(v);
  if (is(name, L"BACKZ"))
    return KaResBuf::newRb(5001, d->backClipDistance(v));
  if (is(name, L"FRONTZ"))
    return KaResBuf::newRb(5001, d->frontClipDistance(v));
  if (is(name, L"ELEVATION"))
    return KaResBuf::newRb(5001, d->elevation(v));
  // Bits 1 and 4 hold the opposite of the stored flags. A grid that is unbound, adaptive,
  // unrestricted and not following gives 1 + 2 + 4 = 7.
  if (is(name, L"GRIDDISPLAY"))
    return shortRb((d->isGridBoundToLimits(v) ? 0 : 1) | (d->isGridAdaptive(v) ? 2 : 0) |
                   (d->isGridSubdivisionRestricted(v) ? 0 : 4) | (d->isGridFollow(v) ? 8 : 0));
  if (is(name, L"GRIDMAJOR"))
    return shortRb(d->gridMajor(v));
  if (is(name, L"GRIDMODE"))
    return shortRb(d->isGridOn(v));
  if (is(name, L"GRIDUNIT"))
    return KaResBuf::newRb(5002, d->gridIncrement(v));
  if (is(name, L"SNAPANG"))
    return KaResBuf::newRb(5004, d->snapAngle(v));
  if (is(name, L"SNAPBASE"))
    return KaResBuf::newRb(5002, d->snapBase(v));
  if (is(name, L"SNAPISOPAIR"))
    return shortRb(d->snapIsoPair(v));
  if (is(name, L"SNAPMODE"))
    return shortRb(d->isSnapOn(v));
  if (is(name, L"SNAPSTYL"))
    return shortRb(d->isSnapIsometric(v));
  if (is(name, L"SNAPUNIT"))
    return KaResBuf::newRb(5002, d->snapIncrement(v));
  if (is(name, L"UCSFOLLOW"))
    return shortRb(d->isUcsFollowModeOn(v));
  if (is(name, L"UCSICON"))
    return shortRb((d->isUcsIconVisible(v) ? 1 : 0) | (d->isUcsIconAtOrigin(v) ? 2 : 0));
  if (is(name, L"UCSVP"))
    return shortRb(d->isUcsSavedWithViewport(v));
  if (is(name, L"VIEWCTR"))
    return viewCenter(d, v);
  if (is(name, L"VIEWDIR"))
    return viewDirection(d, v);
  if (is(name, L"VIEWMODE"))
  {
    // The perspective and clip bits come from the shown view, bits 8 and 16 from the viewport. Bit
    // 16 is inverted: it is set while the front clip is not at the eye. Perspective with such a
    // front clip and nothing else gives 1 + 2 + 16 = 19.
    const ShownView shown = shownView(d, v);
    return KaResBuf::newRb(5010, static_cast<KaInt32>((shown.perspective ? 1 : 0) | (shown.frontClip ? 2 : 0) |
                                                      (shown.backClip ? 4 : 0) | (d->isUcsFollowModeOn(v) ? 8 : 0) |
                                                      (d->isFrontClipAtEyeOn(v) ? 0 : 16)));
  }
  if (is(name, L"VIEWSIZE"))
    return KaResBuf::newRb(5001, shownView(d, v).height);
  if (is(name, L"VIEWTWIST"))
    return KaResBuf::newRb(5008, shownView(d, v).twist);
  // Answers the viewport's own flag, while bit 1 of VIEWMODE follows the linked view and can
  // differ from it.
  if (is(name, L"PERSPECTIVE"))
    return shortRb(d->isPerspective(v));
  if (is(name, L"NAVVCUBEDISPLAY"))
    return shortRb(d->navvcubedisplay(v));
  if (is(name, L"DEFAULTLIGHTING"))
    return shortRb(d->isDefaultLightingOn(v));
  if (is(name, L"DEFAULTLIGHTINGTYPE"))
    return shortRb(d->defaultLightingType(v));
  throw KaError(eInvalidInput, KaString(name));
}

// Opens the active viewport for write and hands the value to the matching setter. GRIDDISPLAY,
// GRIDMAJOR and SNAPUNIT are tested before the viewport is opened, so a bad value there touches
// nothing; the SNAPUNIT test is negated so that a NaN fails it too. Names that getVariable answers
// but that have no branch here, such as TARGET, BACKZ or VIEWCTR, end in eInvalidInput.
void KaDbActiveViewport::applyVariable(KaDbDatabase* pDb, const wchar_t* name, const KaResBuf* pValue)
{
  if (!pValue)
    throw KaError(eNullObjectPointer);
  // Checks that need no viewport first.
  if (is(name, L"GRIDDISPLAY"))
    checkRange(name, pValue->getInt16(), 0, 15);
  else if (is(name, L"GRIDMAJOR"))
    checkRange(name, pValue->getInt16(), 1, 100);
  else if (is(name, L"SNAPUNIT") && !(pValue->getPoint2d().x > 1e-13 && pValue->getPoint2d().y > 1e-13))
    throw KaError_InvalidSysvarValue(KaString(name));
  KaDbObjectPtr pViewport = openActiveViewport(pDb, KaDb::kForWrite);
  KaDbObject* v = pViewport.get();
  const KaDbAbstractViewportData* d = dataOf(v);
  if (is(name, L"UCSICON"))
    checkRange(name, pValue->getInt16(), 0, 3);
  // Both helpers read pValue when they are called, not here, so a branch asks the buffer just for
  // the type its variable has. A non-zero number counts as on.
  const auto flag = [&] { return pValue->getInt16() != 0; };
  const auto vector = [&] { return KaGeVector2d(pValue->getPoint2d().x, pValue->getPoint2d().y); };
  if (is(name, L"ELEVATION"))
    d->setElevation(v, pValue->getDouble());
  else if (is(name, L"GRIDDISPLAY"))
  {
    // Undoes the inversion made on reading: 5 sets bits 1 and 4, so the grid becomes unbound and
    // unrestricted, neither adaptive nor following.
    const int bits = pValue->getInt16();
    d->setGridBoundToLimits(v, !(bits & 1));
    d->setGridAdaptive(v, bits & 2);
    d->setGridSubdivisionRestricted(v, !(bits & 4));
    d->setGridFollow(v, bits & 8);
  }
  else if (is(name, L"GRIDMAJOR"))
    d->setGridMajor(v, pValue->getInt16());
  else if (is(name, L"GRIDMODE"))
    d->setGridOn(v, flag());
  else if (is(name, L"GRIDUNIT"))
    d->setGridIncrement(v, vector());
  else if (is(name, L"SNAPANG"))
    d->setSnapAngle(v, pValue->getDouble());
  else if (is(name, L"SNAPBASE"))
    d->setSnapBase(v, pValue->getPoint2d());
  else if (is(name, L"SNAPISOPAIR"))
    d->setSnapIsoPair(v, static_cast<KaUInt16>(pValue->getInt16()));
  else if (is(name, L"SNAPMODE"))
    d->setSnapOn(v, flag());
  else if (is(name, L"SNAPSTYL"))
    d->setSnapIsometric(v, flag());
  else if (is(name, L"SNAPUNIT"))
    d->setSnapIncrement(v, vector());
  else if (is(name, L"UCSFOLLOW"))
    d->setUcsFollowModeOn(v, flag());
  else if (is(name, L"UCSICON"))
  {
    // The two bits are independent: 2 hides the icon and still keeps its at-origin setting.
    d->setUcsIconVisible(v, pValue->getInt16() & 1);
    d->setUcsIconAtOrigin(v, pValue->getInt16() & 2);
  }
  else if (is(name, L"UCSVP"))
    d->setUcsPerViewport(v, flag());
  else if (is(name, L"PERSPECTIVE"))
    applyPerspective(pDb, v, d, flag());
  else if (is(name, L"NAVVCUBEDISPLAY"))
  {
    // No range is tested here; the setter judges the value and its result code is turned into an
    // exception.
    if (const KaResult res = d->setNavvcubedisplay(v, pValue->getInt16()); res != eOk)
      throw KaError(res);
  }
  else if (is(name, L"DEFAULTLIGHTING"))
    d->setDefaultLightingOn(v, flag());
  else if (is(name, L"DEFAULTLIGHTINGTYPE"))
    d->setDefaultLightingType(v, pValue->getInt16());
  else
    throw KaError(eInvalidInput, KaString(name));
}

// Registers static functions, so no KaDbActiveViewport object has to exist, and a second call sets
// the same source again.
void KaDbActiveViewport::install()
{
  KaDbQuasiVariables::ViewportSource source;
  source.get = &getVariable;
  source.apply = &applyVariable;
  KaDbQuasiVariables::setViewportSource(source);
}

// Puts a default-made source in place of the one set by install().
void KaDbActiveViewport::uninstall()
{
  KaDbQuasiVariables::setViewportSource(KaDbQuasiVariables::ViewportSource());
}
