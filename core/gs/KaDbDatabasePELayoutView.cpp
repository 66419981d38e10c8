// Fitting the current layout to a device set up by a layout helper: plot settings and zoom to extents.
#include "KaDbAbstractViewTableRecord.h"
#include "KaDbAbstractViewportData.h"
#include "KaDbAbstractViewportDataForDbViewport.h"
#include "KaDbDatabase.h"
#include "KaDbDatabasePE.h"
#include "KaDbGsViewSync.h"
#include "KaDbLayout.h"
#include "KaDbSymbolTable.h"
#include "KaDbViewport.h"
#include "KaDbViewportTable.h"
#include "KaError.h"
#include "KaGsModelLayoutHelper.h"
#include "KaGsPaperLayoutHelper.h"
#include "KaGsView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace
{
// Magnitudes up to this count as zero for scales, denominators and field sizes, before they are
// used as divisors.
constexpr double kTol = 1e-10;

// Does no null check of its own; both callers reject a null object first.
KaDbDatabasePtr checkedDatabase(KaRxObject* pObject)
{
  return KaDbDatabasePtr(pObject);
}

bool isModelDevice(KaGsDevice* pDevice)
{
  // Any device that is not a model layout helper is handled as paper, and so through the current
  // layout's overall viewport.
  return dynamic_cast<KaGsModelLayoutHelper*>(pDevice) != nullptr;
}

KaDbObjectId activeViewportId(bool isModel, KaDbDatabase* pDb)
{
  if (isModel)
  {
    // Model space names its active viewport in the viewport table, whereas paper space takes the
    // overall viewport of the current layout. A table or layout of another class gives a null id.
    KaSmartPtr<KaDbViewportTable> pTable =
        KaDbViewportTable::cast(pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get());
    return pTable.isNull() ? KaDbObjectId() : pTable->getActiveViewportId();
  }
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(pDb->currentLayoutId().safeOpenObject(KaDb::kForRead).get());
  return pLayout.isNull() ? KaDbObjectId() : pLayout->overallVportId();
}

KaDbObjectPtr openActiveViewport(bool isModel, KaDbDatabase* pDb)
{
  const KaDbObjectId id = activeViewportId(isModel, pDb);
  return id.isNull() ? KaDbObjectPtr() : id.openObject(KaDb::kForRead);
}

KaGsView* findActiveDeviceView(KaGsDevice* pDevice, KaDbDatabase* pDb)
{
  // Views are matched by the id of the viewport they show, and the first match wins.
  const KaDbObjectId target = activeViewportId(isModelDevice(pDevice), pDb);
  if (target.isNull())
    return nullptr;
  for (int i = 0; i < pDevice->numViews(); ++i)
    if (KaDbObjectId(pDevice->viewAt(i)->clientViewInfo().viewportObjectId) == target)
      return pDevice->viewAt(i);
  return nullptr;
}

KaGsView* mainView(KaGsDevice* pDevice)
{
  // Each helper names its principal view differently; a device of neither kind has none, and the
  // callers throw on null.
  if (auto* pModel = dynamic_cast<KaGsModelLayoutHelper*>(pDevice))
    return pModel->activeView();
  if (auto* pPaper = dynamic_cast<KaGsPaperLayoutHelper*>(pDevice))
    return pPaper->overallView();
  return nullptr;
}

KaSmartPtr<KaDbAbstractViewportData> viewData(const KaRxObject* pObject)
{
  KaSmartPtr<KaDbAbstractViewportData> pData;
  if (pObject)
    pData = KaSmartPtr<KaDbAbstractViewportData>(pObject->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
  // Throwing here, also for a null object, lets callers use the result without a test.
  if (pData.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the object carries no view"));
  return pData;
}

// The plot extents of the object in world coordinates (they come in its eye frame).
bool worldPlotExtents(const KaRxObject* pObject, KaGeExtents3d& extents)
{
  KaSmartPtr<KaDbAbstractViewportData> pData = viewData(pObject);
  // Worked out in a local box, so the caller's extents stay as they were on failure.
  KaGeExtents3d box;
  bool valid = false;
  if (!pData->plotExtents(pObject, box, false, valid, nullptr) || !valid || !box.isValid())
    return false;
  box.transformBy(pData->eyeToWorld(pObject));
  extents = box;
  return true;
}

long long truncate(double value)
{
  // The negated comparison also catches NaN, which ends at the maximum. The limit lies just below
  // 2^63, so the cast that follows stays in range.
  if (!(std::fabs(value) < 9.2e18))
    return value < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
  return static_cast<long long>(value);
}

std::int32_t truncate32(double value)
{
  // Keeps the low 32 bits, so large values wrap instead of clamping: 3000000000 becomes
  // -1294967296.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(truncate(value)));
}

// Half away from zero, clamped to the signed 64-bit range.
long long safeRoundToLong(double value)
{
  return truncate(value < 0 ? value - 0.5 : value + 0.5);
}
} // namespace

// Takes the extents of the object the view shows and, on a paper device without kUseViewExtents,
// extends them by the plot extents of the overall viewport. With kNoExtentsCalc it returns false
// and leaves extents alone.
bool getExtentForActiveDeviceView(KaGsDevice* pDevice, KaDbDatabase* pDb, std::uint32_t flags,
                                  KaGeExtents3d& extents)
{
  if (!pDevice || !pDb)
    return false;
  const bool isModel = isModelDevice(pDevice);
  // A device with a single view uses it without comparing viewport ids.
  KaGsView* pView = pDevice->numViews() == 1 ? pDevice->viewAt(0) : findActiveDeviceView(pDevice, pDb);
  bool result = false;
  if (!pView || (flags & KaDbDatabasePE::kNoExtentsCalc))
    return result;
  // What the view shows: the extents of the object whose view it is.
  KaDbObjectPtr pShown = KaDbObjectId(pView->clientViewInfo().viewportObjectId).openObject(KaDb::kForRead, true);
  if (!pShown.isNull())
  {
    KaSmartPtr<KaDbAbstractViewportData> pData(pShown->queryX(KaDbAbstractViewportData::desc()), kKaRxObjAttach);
    result = !pData.isNull() && pData->viewExtents(pShown.get(), extents) && extents.isValid();
  }
  if (!(flags & KaDbDatabasePE::kUseViewExtents) && !isModel)
  {
    KaDbObjectPtr pOverall = openActiveViewport(false, pDb);
    if (pOverall.isNull())
      throw KaError(eNullObjectId, KaString(L"the paper layout has no overall viewport"));
    KaSmartPtr<KaDbAbstractViewportData> pData = viewData(pOverall.get());
    bool valid = result;
    // The sheet is paper space itself: the other viewports are taken in world coordinates.
    kadbExtendPlotExtentsForOverallViewport(pData.get(), pOverall.get(), pOverall.get(), extents, valid,
                                            &KaGeMatrix3d::kIdentity);
    // Success from the view extents is kept even when the overall viewport adds nothing.
    result = result || valid;
  }
  return result;
}

// Collects the plot settings in millimetres, chooses the object whose view is plotted, and derives
// target and field from the plot type. The main view's camera is set first; then scale and offset
// place the image on the sheet, rect receives its visible part, and the device is sized to the
// full image.
void KaDbDatabasePE::applyLayoutSettings(KaGsDCRect& rect, KaGsDevice* pDevice, KaRxObject* pDbObject,
                                         std::uint32_t flags, double dpi)
{
  if (!pDevice || !pDbObject)
    throw KaError(eNullObjectId, KaString(L"plot settings need a device and a drawing"));
  KaDbDatabasePtr pDb = checkedDatabase(pDbObject);
  // Device units per millimetre: at 72 dpi a 210 mm side becomes about 595.3 units.
  const double sx = dpi / 25.4, sy = dpi / 25.4;
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(pDb->currentLayoutId().safeOpenObject(KaDb::kForRead).get());
  if (pLayout.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the current layout is no layout"));
  const bool isModel = isModelDevice(pDevice);
  bool fit = pLayout->useStandardScale() && pLayout->stdScaleType() == KaDbPlotSettings::kScaleToFit;
  bool centred = pLayout->plotCentered();
  const bool inInches = pLayout->plotPaperUnits() == KaDbPlotSettings::kInches;
  double paperWidth = 0, paperHeight = 0;
  pLayout->getPlotPaperSize(paperWidth, paperHeight);
  paperWidth *= sx;
  paperHeight *= sy;
  double ox = 0, oy = 0;
  pLayout->getPlotOrigin(ox, oy);
  const KaGePoint2d imageOrigin = pLayout->getPaperImageOrigin();
  double ix = imageOrigin.x, iy = imageOrigin.y;
  double left = 0, bottom = 0, right = 0, top = 0;
  pLayout->getPlotPaperMargins(left, bottom, right, top);
  const int type = pLayout->plotType();
  const int rotation = pLayout->plotRotation();
  // A quarter turn swaps the sheet's sides and moves the margins round by one place. Left 1,
  // bottom 2, right 3, top 4 become left 4, bottom 1, right 2, top 3; the old top is saved because
  // it is overwritten first.
  if (rotation == 1 || rotation == 3)
  {
    const double oldTop = top;
    top = right;
    right = bottom;
    bottom = left;
    left = oldTop;
    std::swap(paperWidth, paperHeight);
    std::swap(ox, oy);
  }
  double s = 1.0;
  if (pLayout->useStandardScale())
    pLayout->getStdScale(s);
  else
  {
    double numerator = 1, denominator = 1;
    pLayout->getCustomPrintScale(numerator, denominator);
    // The scale is paper per drawing unit, so 1 to 50 gives 0.02. A zero denominator gives 0,
    // which the next check turns into 1.
    s = std::fabs(denominator) > kTol ? numerator / denominator : 0.0;
  }
  if (std::fabs(s) < kTol)
    s = 1.0;
  // The printable area in millimetres. It must be taken before the margins are converted to device
  // units below: a 297 mm width with margins 5 and 7 runs from 5 to 290.
  double x0 = left, x1 = paperWidth / sx - right, y0 = bottom, y1 = paperHeight / sy - top;
  left *= sx;
  right *= sx;
  top *= sy;
  bottom *= sy;

  KaGsView* pMain = mainView(pDevice);
  if (!pMain)
    throw KaError(eNullObjectId, KaString(L"the device has no main view"));

  KaDbObjectPtr pSource;
  KaGePoint3d t;
  // A named view takes precedence over the device kind; otherwise the source is the active model
  // viewport or the layout's overall viewport. Field, direction and frame are all read from this
  // one object.
  if (type == KaDbPlotSettings::kView)
  {
    KaSmartPtr<KaDbSymbolTable> pViews =
        KaDbSymbolTable::cast(pDb->getViewTableId().safeOpenObject(KaDb::kForRead).get());
    KaSmartPtr<KaDbSymbolTableRecord> pRecord =
        pViews.isNull() ? KaSmartPtr<KaDbSymbolTableRecord>() : pViews->getAt(pLayout->getPlotViewName(), KaDb::kForRead);
    pSource = (pRecord.isNull() ? KaDbObjectId() : pRecord->objectId()).safeOpenObject(KaDb::kForRead);
    t = KaDbAbstractViewTableRecord::cast(pSource.get())->target();
  }
  else if (isModel)
  {
    KaSmartPtr<KaDbViewportTable> pTable =
        KaDbViewportTable::cast(pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get());
    pSource = pTable->getActiveViewportId().safeOpenObject(KaDb::kForRead);
    t = KaDbAbstractViewTableRecord::cast(pSource.get())->target();
  }
  else
  {
    pSource = pLayout->overallVportId().safeOpenObject(KaDb::kForRead);
    KaSmartPtr<KaDbViewport> pViewport = KaDbViewport::cast(pSource.get());
    if (pViewport.isNull())
      throw KaError(eNotThatKindOfClass, KaString(L"the layout's overall viewport is no viewport"));
    t = pViewport->viewTarget();
  }
  KaSmartPtr<KaDbAbstractViewportData> pData = viewData(pSource.get());
  const KaGePoint3d p = pData->target(pSource.get());
  const bool perspective = pData->isPerspective(pSource.get());
  double w = pData->fieldWidth(pSource.get()), h = pData->fieldHeight(pSource.get());
  KaGeVector3d d = pData->direction(pSource.get());
  // A zero direction would leave camera position and target at the same point and could not be
  // normalised.
  d = d.isZeroLength() ? KaGeVector3d::kZAxis : d;
  const KaGeVector3d up = pData->upVector(pSource.get());
  const KaGeMatrix3d eyeToWorld = pData->eyeToWorld(pSource.get());
  const bool isPlan = d.normal().isEqualTo(KaGeVector3d::kZAxis);
  // The source's own target is remembered, as it fixes the depth of the plane the new target is
  // put back on.
  const KaGePoint3d o = t;

  // Limits are a rectangle in plan, so they are used when looking straight down; in other
  // directions they are handled like extents below.
  if (type == KaDbPlotSettings::kWindow || (type == KaDbPlotSettings::kLimits && isPlan))
  {
    double xa = 0, ya = 0, xb = 0, yb = 0;
    if (type == KaDbPlotSettings::kWindow)
      pLayout->getPlotWindowArea(xa, ya, xb, yb);
    else
    {
      const KaGePoint2d lo = pDb->getLIMMIN(), hi = pDb->getLIMMAX();
      xa = lo.x, ya = lo.y, xb = hi.x, yb = hi.y;
    }
    w = xb - xa;
    h = yb - ya;
    const KaGeVector3d offset = p - t;
    // The middle of the rectangle is taken from the eye frame to world coordinates: a window from
    // (0,0) to (20,10) has its centre at (10,5) and a field of 20 by 10.
    t = eyeToWorld * KaGePoint3d((xa + xb) / 2, (ya + yb) / 2, 0) - offset;
  }
  else if (type == KaDbPlotSettings::kDisplay || type == KaDbPlotSettings::kView)
    t = p;
  else if (type == KaDbPlotSettings::kExtents || type == KaDbPlotSettings::kLimits)
  {
    KaGeExtents3d box;
    bool ok = false;
    if (flags & kExtentsFromGsView)
      ok = getExtentForActiveDeviceView(pDevice, pDb.get(), flags, box);
    else if (flags & kUseViewExtents)
      ok = pData->viewExtents(pSource.get(), box);
    else
    {
      bool valid = false;
      ok = pData->plotExtents(pSource.get(), box, false, valid, nullptr) && valid;
    }
    // Without a usable box the source view's own field and target remain in force.
    if (ok && box.isValid())
    {
      // The field is measured before the box is transformed, since its enclosing size can change
      // when it is rotated; the centre is taken afterwards, in world coordinates.
      w = std::fabs(box.maxPoint().x - box.minPoint().x);
      h = std::fabs(box.maxPoint().y - box.minPoint().y);
      box.transformBy(eyeToWorld);
      t = box.minPoint() + (box.maxPoint() - box.minPoint()) / 2;
    }
  }
  else if (type == KaDbPlotSettings::kLayout)
  {
    // The printable area expressed in drawing units: 285 mm at scale 0.5 shows 570 units.
    w = (x1 - x0) / s;
    h = (y1 - y0) / s;
    t = KaGePoint3d(w / 2 - ix - ox / s, h / 2 - iy - oy / s, 0);
    if (inInches)
    {
      t = KaGePoint3d(t.x / 25.4, t.y / 25.4, t.z / 25.4);
      w /= 25.4;
      h /= 25.4;
    }
    // The origins are already part of the target, so they must not shift the image again, and
    // fitting or centring would undo the fixed scale and position.
    ox = oy = ix = iy = 0;
    fit = centred = false;
  }
  if (type != KaDbPlotSettings::kView)
  {
    const KaGeVector3d n = d.normal();
    // Slides the target along the line of sight onto the plane through the original target.
    // Looking along Z with that target at height 0, (5,5,7) becomes (5,5,0).
    t = t - n * (t - o).dotProduct(n);
  }
  pMain->setView(t + d, t, up, w, h, perspective ? KaGsView::kPerspective : KaGsView::kParallel);
  // Done after setView, because the camera needs drawing units while the sheet arithmetic below is
  // in millimetres.
  if (inInches)
  {
    w *= 25.4;
    h *= 25.4;
  }
  // The smaller ratio keeps the whole field on the sheet: a 100 by 100 field on 280 by 200 gets
  // scale 2. An empty field gets 0 and avoids the division.
  if (fit)
    s = std::fabs(w) < kTol || std::fabs(h) < kTol ? 0.0 : std::min((x1 - x0) / w, (y1 - y0) / h);
  // Needs the final scale, so it follows the fit, and it replaces the plot origin. In the same
  // example the offsets are 40 and 0.
  if (centred)
  {
    ox = ((x1 - x0) - s * w) / 2;
    oy = ((y1 - y0) - s * h) / 2;
  }
  const bool turned = rotation == 2 || rotation == 3;
  // For rotations 2 and 3 the image is anchored at the upper right corner of the printable area
  // and its offset runs the other way; otherwise it grows from the lower left.
  if (turned)
  {
    x0 = x1 - s * w;
    y0 = y1 - s * h;
    ox = -ox;
    oy = -oy;
  }
  else
  {
    x1 = x0 + s * w;
    y1 = y0 + s * h;
  }
  rect.xmin = truncate(left);
  rect.xmax = safeRoundToLong(paperWidth - right);
  rect.ymin = truncate(bottom);
  rect.ymax = safeRoundToLong(paperHeight - top);
  // The clip box shrinks to where the shifted image meets the printable area. A layout plot fills
  // that area by construction and skips this.
  if (type != KaDbPlotSettings::kLayout)
  {
    KaGsDCRect r2 = rect;
    if (turned)
    {
      r2.xmin = truncate(double(r2.xmax) - (x1 - x0) * sx);
      r2.ymin = truncate(double(r2.ymax) - (y1 - y0) * sy);
    }
    else
    {
      r2.xmax = truncate((x1 - x0) * sx + double(r2.xmin));
      r2.ymax = truncate((y1 - y0) * sy + double(r2.ymin));
    }
    // The offset is cut to whole device units once and added to both ends, so the box moves
    // without changing size.
    const long long dx = truncate32(ox * sx), dy = truncate32(oy * sy);
    r2.xmin += dx;
    r2.xmax += dx;
    r2.ymin += dy;
    r2.ymax += dy;
    rect.xmin = std::max(rect.xmin, r2.xmin);
    rect.ymin = std::max(rect.ymin, r2.ymin);
    rect.xmax = std::min(rect.xmax, r2.xmax);
    rect.ymax = std::min(rect.ymax, r2.ymax);
  }
  pMain->setViewport(KaGePoint2d(0, 0), KaGePoint2d(1, 1));
  // This rectangle holds the whole image and may reach beyond the clip box in rect, so clipping
  // does not alter the scale.
  const long long X0 = truncate((ox + x0) * sx), X1 = truncate((ox + x1) * sx);
  const long long Y0 = truncate((oy + y0) * sy), Y1 = truncate((oy + y1) * sy);
  KaGsDCRect device;
  // A turned plot passes the ends of both axes in swapped order.
  if (turned)
    device = KaGsDCRect{X1, X0, Y1, Y0};
  else
    device = KaGsDCRect{X0, X1, Y0, Y1};
  pDevice->onSize(device);
}

// Sizes the device, determines the extents by the flags, copies the viewport's view into the
// device view and zooms. The extents are finally widened by the same factor as the zoom.
void KaDbDatabasePE::zoomToExtents(const KaGsDCRect& rect, KaGsDevice* pDevice, KaRxObject* pDbObject,
                                   KaGeExtents3d& extents, std::uint32_t flags, KaDbStub*)
{
  if (!pDevice || !pDbObject)
    throw KaError(eNullObjectId, KaString(L"zooming needs a device and a drawing"));
  KaDbDatabasePtr pDb = checkedDatabase(pDbObject);
  pDevice->onSize(rect);
  const bool isModel = isModelDevice(pDevice);
  KaDbObjectPtr pViewport = openActiveViewport(isModel, pDb.get());
  if (pViewport.isNull())
    throw KaError(eNullObjectId, KaString(L"the drawing has no active viewport to zoom"));
  KaGsView* pView = nullptr;
  if (flags & kExtentsFromGsView)
  {
    // The view to zoom is the one whose extents are read; without this flag it is the device's
    // main view.
    pView = pDevice->numViews() == 1 ? pDevice->viewAt(0) : findActiveDeviceView(pDevice, pDb.get());
    if (pView)
      getExtentForActiveDeviceView(pDevice, pDb.get(), flags, extents);
  }
  else
  {
    pView = mainView(pDevice);
    // With kNoExtentsCalc the caller's box is used as it came. If the plot extents cannot be had,
    // worldPlotExtents likewise leaves the caller's values in place.
    if (!(flags & kNoExtentsCalc))
    {
      if (flags & kUseViewExtents)
        viewData(pViewport.get())->viewExtents(pViewport.get(), extents);
      else
        worldPlotExtents(pViewport.get(), extents);
    }
  }
  if (!pView)
    throw KaError(eNullObjectId, KaString(L"the device has no view of the active viewport"));
  double factor = 1.02;
  if (flags & kNoExtentsCalc)
    factor = 1.0;
  else if (flags & kZoomTightMargin)
  {
    // Half a unit on the larger field side, capped: a field of 1000 gives 1.0005, while 100 would
    // give 1.005 and is held at 1.001. The field is read before the view is reset from the
    // viewport below.
    const double m = std::max(pView->fieldWidth(), pView->fieldHeight());
    factor = m > kTol ? std::min((m + 0.5) / m, 1.001) : 1.001;
  }
  // Must come before the zoom, which would otherwise be overwritten by the viewport's stored view.
  KaDbGsViewSync::setView(pView, pViewport.get());
  if (isModel)
    pView->setViewport(KaGePoint2d(0, 0), KaGePoint2d(1, 1));
  KaDbGsViewSync::zoomExtents(pView, extents, factor);
  if (!(flags & kNoExtentsCalc) && extents.isValid())
  {
    // Grows the box about its centre, so a side from 0 to 100 at factor 1.02 becomes -1 to 101. An
    // invalid box is left alone, having no centre to scale about.
    const KaGePoint3d centre = extents.minPoint() + (extents.maxPoint() - extents.minPoint()) / 2;
    extents = KaGeExtents3d(centre + (extents.minPoint() - centre) * factor,
                            centre + (extents.maxPoint() - centre) * factor);
  }
}
