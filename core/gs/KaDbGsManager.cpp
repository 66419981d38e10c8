/*
 * Fills a device with the views of one layout and gives it a matching palette. The active or the
 * given layout decides between the model-space and the paper-space set-up; each builds a layout
 * helper on the device, adds a view for each viewport it accepts, sets the active viewport and
 * attaches the link reactors last, when the views are in place. setupPalette is a call of its own
 * that neither set-up makes. The set-ups and setupPalette throw when the context has no database.
 */
#include "KaDbGsManager.h"

#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbGsViewSync.h"
#include "KaDbHostAppServices.h"
#include "KaDbLayout.h"
#include "KaDbSymUtil.h"
#include "KaDbSymbolTable.h"
#include "KaDbSymbolTableIterator.h"
#include "KaDbViewportTableRecord.h"
#include "KaError.h"
#include "KaGiContextForDbDatabase.h"
#include "KaGsModelLayoutHelperImpl.h"
#include "KaGsPaperLayoutHelperImpl.h"
#include "KaGiFilteredContextForDbDatabase.h"
#include "KaDbLayoutImpl.h"
#include "KaDbObjectIterator.h"
#include "KaDbPlotSettingsValidator.h"
#include "KaDbViewport.h"
#include "KaSelectionSet.h"
#include "KaGsView.h"

#include <cmath>

namespace
{
// Packs as 0xRRGGBB, so yellow (255, 255, 0) gives 0xFFFF00. Each part has to lie in 0 to 255, or
// it runs into its neighbour.
std::uint32_t rgb(int r, int g, int b)
{
  return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

// One strong channel is enough: pure blue 0x0000FF counts as light, the grey 0x7F7F7F does not.
bool isLight(std::uint32_t color)
{
  return ((color >> 16) & 0xFF) >= 128 || ((color >> 8) & 0xFF) >= 128 || (color & 0xFF) >= 128;
}

// The colour of an index from 10 to 249: 24 hues, each in five shades, full and half saturated.
std::uint32_t hueColor(int index)
{
  // The tens pick the hue and the last digit the shade, odd digits being the half saturated ones.
  // Index 30 has hue 2 and shade 0, so h = 0.5, c = 1, x = 0.5 and m = 0, giving (255, 128, 0).
  // Index 31 halves the saturation: c = 0.5, x = 0.25, m = 0.5, giving (255, 191, 128).
  const int hue = (index - 10) / 10;
  const int shade = (index - 10) % 10;
  static const double kValue[] = {1.0, 0.8, 0.6, 0.5, 0.3};
  const double value = kValue[shade / 2];
  const double saturation = shade % 2 ? 0.5 : 1.0;
  const double h = hue * 15.0 / 60.0;
  const double c = value * saturation;
  const double x = c * (1 - std::fabs(std::fmod(h, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  // h runs from 0 to 5.75 (hue 23), so the default case is sector 5 alone.
  switch (int(h))
  {
  case 0: r = c, g = x; break;
  case 1: r = x, g = c; break;
  case 2: g = c, b = x; break;
  case 3: g = x, b = c; break;
  case 4: r = x, b = c; break;
  default: r = c, b = x; break;
  }
  // Raises all three channels equally, so that the strongest one reaches value.
  const double m = value - c;
  return rgb(int((r + m) * 255 + 0.5), int((g + m) * 255 + 0.5), int((b + m) * 255 + 0.5));
}

KaDbDatabase* boundDatabase(KaGiContextForDbDatabase* pContext)
{
  if (!pContext || !pContext->getDatabase())
    throw KaError(eNoDatabase, KaString(L"the drawing context is bound to no drawing"));
  return pContext->getDatabase();
}

// A parallel camera on the record's view: the target moved to the view centre in the view's plane.
void setViewFromRecord(KaGsView* pView, const KaDbViewportTableRecord* pRecord)
{
  KaGeVector3d zAxis = pRecord->viewDirection();
  // A zero direction cannot be normalised and is taken as a view from above.
  zAxis = zAxis.isZeroLength() ? KaGeVector3d::kZAxis : zAxis.normal();
  // Close to the Z axis the cross product with Z would nearly vanish, so Y is used instead. Seen
  // from above, zAxis = (0, 0, 1) gives xAxis = (1, 0, 0) and yAxis = (0, 1, 0).
  const bool nearZ = std::fabs(zAxis.x) < 1.0 / 64 && std::fabs(zAxis.y) < 1.0 / 64;
  KaGeVector3d xAxis = (nearZ ? KaGeVector3d::kYAxis : KaGeVector3d::kZAxis).crossProduct(zAxis).normal();
  KaGeVector3d yAxis = zAxis.crossProduct(xAxis);
  const double twist = pRecord->viewTwist();
  // Turns the plane's axes by the twist. At 90 degrees x becomes -yAxis and y becomes xAxis, so
  // from above the drawing's X axis points up on the screen.
  const KaGeVector3d x = xAxis * std::cos(twist) - yAxis * std::sin(twist);
  const KaGeVector3d y = xAxis * std::sin(twist) + yAxis * std::cos(twist);
  const KaGePoint2d center = pRecord->centerPoint();
  // The centre point is measured along the twisted axes, not the drawing's, so it can only be
  // applied after the twist.
  const KaGePoint3d target = pRecord->target() + x * center.x + y * center.y;
  // The camera keeps the record's distance from the target.
  const double distance = pRecord->viewDirection().length();
  pView->setView(target + zAxis * (distance > 0.0 && std::isfinite(distance) ? distance : 1.0), target, y,
                 pRecord->width(), pRecord->height(),
                 pRecord->perspectiveEnabled() ? KaGsView::kPerspective : KaGsView::kParallel);
  KaDbGsViewSync::setLensAndClips(pView, pRecord);
  pView->setViewport(pRecord->lowerLeftCorner(), pRecord->upperRightCorner());
}
} // namespace

void KaDbGsManager::modelLWeights(std::vector<std::uint8_t>& widths, double scale)
{
  // One factor for each of the 24 table entries, in order. A product is rounded to the nearest
  // whole number, so 30 at scale 1.5 gives 45; only its low byte is kept, and 256 starts again at
  // 0.
  static const int kFactors[] = {2, 2, 2, 2, 2, 2, 2, 2, 6, 6, 8, 10, 10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30};
  widths.clear();
  widths.reserve(24);
  for (int k : kFactors)
    widths.push_back(std::uint8_t(static_cast<long long>(k * scale + 0.5) & 0xFF));
}

std::vector<std::uint32_t> KaDbGsManager::palette(std::uint32_t background, bool plotting)
{
  std::vector<std::uint32_t> colors(256);
  colors[0] = background & 0xFFFFFF;
  // Colour 7 contrasts with the background: black on a light one or when plotting, else white.
  const std::uint32_t foreground = plotting || isLight(background) ? 0 : 0xFFFFFF;
  const std::uint32_t first[] = {rgb(255, 0, 0), rgb(255, 255, 0), rgb(0, 255, 0), rgb(0, 255, 255),
                                 rgb(0, 0, 255), rgb(255, 0, 255), foreground, rgb(128, 128, 128),
                                 rgb(192, 192, 192)};
  for (int i = 1; i <= 9; ++i)
    colors[i] = first[i - 1];
  for (int i = 10; i <= 249; ++i)
    colors[i] = hueColor(i);
  const int greys[] = {51, 91, 132, 173, 214, 255};
  for (int i = 250; i <= 255; ++i)
    colors[i] = rgb(greys[i - 250], greys[i - 250], greys[i - 250]);
  return colors;
}

KaGsLayoutHelperPtr KaDbGsManager::setupActiveLayoutViews(KaGsDevice* pDevice, KaGiContextForDbDatabase* pContext)
{
  KaDbDatabase* pDb = boundDatabase(pContext);
  // TILEMODE on means that model space is the active layout.
  if (pDb->getTILEMODE())
    return setupModelSpaceViews(pDevice, pContext);
  KaSmartPtr<KaDbBlockTableRecord> pPaper =
      KaDbBlockTableRecord::cast(pDb->getPaperSpaceId().openObject(KaDb::kForRead).get());
  // Without a paper-space block the device itself is returned, with no views added; callers cannot
  // count on a layout helper here.
  if (pPaper.isNull())
    return KaGsLayoutHelperPtr(static_cast<KaRxObject*>(pDevice));
  return setupPaperSpaceViews(pDevice, pPaper->getLayoutId(), pContext);
}

KaGsLayoutHelperPtr KaDbGsManager::setupLayoutViews(const KaDbObjectId& layoutId, KaGsDevice* pDevice,
                                                    KaGiContextForDbDatabase* pContext)
{
  KaDbDatabase* pDb = boundDatabase(pContext);
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForRead).get());
  if (pLayout.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the object to set up views for is no layout"));
  if (pLayout->getBlockTableRecordId() == pDb->getModelSpaceId())
    return setupModelSpaceViews(pDevice, pContext);
  return setupPaperSpaceViews(pDevice, layoutId, pContext);
}

KaGsLayoutHelperPtr KaDbGsManager::setupModelSpaceViews(KaGsDevice* pDevice, KaGiContextForDbDatabase* pContext)
{
  KaDbDatabase* pDb = boundDatabase(pContext);
  pDevice->setUserGiContext(pContext);
  KaDbObjectPtr pModel = pDb->getModelSpaceId().safeOpenObject(KaDb::kForRead);
  const KaDbObjectId layoutId = KaDbBlockTableRecord::cast(pModel.get())->getLayoutId();
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForRead).get());
  KaSmartPtr<KaGsModelLayoutHelperImpl> pHelper = KaGsModelLayoutHelperImpl::createObject(pDevice, layoutId);

  const bool plotting = pContext->isPlotGeneration();
  // A plot takes the other branch below: its views get a lineweight scale of 0, whatever LWDISPLAY
  // says.
  const bool lineweights = !plotting && pDb->getLWDISPLAY();
  std::vector<std::uint8_t> table;
  // Without host services the table stays empty and the views are given zero entries.
  if (lineweights && pDb->appServices())
    modelLWeights(table, pDb->appServices()->getLWDISPSCALE());

  KaSmartPtr<KaDbSymbolTable> pTable =
      KaDbSymbolTable::cast(pDb->getViewportTableId().safeOpenObject(KaDb::kForRead).get());
  for (KaSmartPtr<KaDbSymbolTableIterator> pIt = pTable->newIterator(true, true); !pIt->done(); pIt->step())
  {
    KaSmartPtr<KaDbViewportTableRecord> pRecord =
        KaDbViewportTableRecord::cast(pIt->getRecordId().openObject(KaDb::kForRead).get());
    // Tiled viewports share the active name, one record a tile, so the loop goes on after a match.
    if (pRecord.isNull() || !KaDbSymUtil::isViewportActiveName(pRecord->getName()))
      continue;
    KaGsClientViewInfo info;
    pContext->fillGsClientViewInfo(pRecord->objectId(), info);
    KaGsViewPtr pView = pDevice->createView(&info, false);
    pHelper->addView(pView.get());
    setViewFromRecord(pView.get(), pRecord.get());
    pView->add(pModel.get(), pHelper->gsModel());
    if (lineweights)
      pView->setLineweightEnum(int(table.size()), table.data());
    else
      pView->setLineweightToDcScale(0);
    pView->setViewportBorderVisibility(false);
    // A plot shows only the first active record, over the whole device; this replaces the tile
    // rectangle that setViewFromRecord has set.
    if (plotting)
    {
      pView->setViewport(KaGePoint2d(0, 0), KaGePoint2d(1, 1));
      break;
    }
  }
  if (!pLayout.isNull())
    pHelper->setActiveViewport(pLayout->activeViewportId());
  pHelper->attachLinkReactors();
  return KaGsLayoutHelperPtr(pHelper.get());
}

KaGsLayoutHelperPtr KaDbGsManager::setupPaperSpaceViews(KaGsDevice* pDevice, const KaDbObjectId& layoutId,
                                                        KaGiContextForDbDatabase* pContext)
{
  KaDbDatabase* pDb = boundDatabase(pContext);
  pDevice->setUserGiContext(pContext);
  KaSmartPtr<KaGsPaperLayoutHelperImpl> pHelper = KaGsPaperLayoutHelperImpl::createObject(pDevice, layoutId);
  KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForRead).get());
  if (pLayout.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the object to set up views for is no layout"));
  const KaDbObjectId blockId = pLayout->getBlockTableRecordId();
  KaDbObjectId overallId = pLayout->overallVportId();

  // Everything in this block may write to the drawing, so it is passed over while an undo is
  // running.
  if (!pDb->isUndoing())
  {
    if (overallId.isNull() || overallId.isErased())
    {
      KaSmartPtr<KaDbBlockTableRecord> pBlock =
          KaDbBlockTableRecord::cast(blockId.safeOpenObject(KaDb::kForWrite).get());
      KaSmartPtr<KaDbViewport> pViewport = KaDbViewport::createObject();
      // Appending comes first: it makes the viewport part of the database, which gives it the id
      // read below.
      pBlock->appendKaDbEntity(pViewport.get());
      pViewport->setDatabaseDefaults(pDb, false);
      const bool english = pDb->getMEASUREMENT() == KaDb::kEnglish;
      pViewport->setWidth(english ? 8.4 : 205.6);
      pViewport->setHeight(english ? 6.4 : 156.0);
      // With the view height equal to the viewport's own height, the sheet starts at a scale of
      // one to one, before the zoom to extents.
      pViewport->setViewHeight(pViewport->height());
      pViewport->setOn();
      pViewport->zoomExtents();
      overallId = pViewport->objectId();
    }
    if (KaDbLayoutImpl::setupPaperSettings(pLayout.get(), pDb) && pDb->appServices())
    {
      KaSmartPtr<KaDbPlotSettingsValidator> pValidator(pDb->appServices()->plotSettingsValidator());
      if (!pValidator.isNull())
      {
        // The layout was opened for reading, and the validator calls below change it.
        if (!pLayout->isWriteEnabled())
          pLayout->upgradeOpen();
        pValidator->setStdScaleType(pLayout.get(), KaDbPlotSettings::kScaleToFit);
        pValidator->setPlotType(pLayout.get(), KaDbPlotSettings::kExtents);
        KaGeExtents3d paper;
        KaDbLayoutImpl::getLayoutPaperExtents(pLayout.get(), paper);
        pDb->setPLIMMIN(KaGePoint2d(paper.minPoint().x, paper.minPoint().y));
        pDb->setPLIMMAX(KaGePoint2d(paper.maxPoint().x, paper.maxPoint().y));
      }
    }
  }
  KaDbLayoutImpl::onInitialActivation(pLayout.get());
  // The layout is read again: the set-up above may have given it its overall viewport.
  pLayout = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForRead).get());
  // Still null only during an undo, since the block above otherwise leaves a viewport's id here.
  if (overallId.isNull())
    overallId = pLayout->overallVportId();

  // The true lets an erased viewport open as well: during an undo an erased one has not been
  // replaced above.
  KaSmartPtr<KaDbViewport> pOverallVp = KaDbViewport::cast(overallId.safeOpenObject(KaDb::kForRead, true).get());
  if (pOverallVp.isNull())
    throw KaError(eNotThatKindOfClass, KaString(L"the layout's overall viewport is no viewport"));
  KaGsClientViewInfo info;
  pContext->fillGsClientViewInfo(overallId, info);
  info.viewportFlags |= KaGsClientViewInfo::kHelperView;
  KaGsViewPtr pOverall = pHelper->createView(&info, false);
  pHelper->addView(pOverall.get());
  pHelper->makeViewOverall(pOverall.get());
  pHelper->initGsView(pOverall.get(), pOverallVp.get());
  pOverall->add(pLayout.get(), pHelper->gsModel());
  KaDbObjectPtr pSheet = blockId.safeOpenObject(KaDb::kForRead);
  pOverall->add(pSheet.get(), pHelper->gsModel());

  auto* pFiltered = dynamic_cast<KaGiFilteredContextForDbDatabase*>(pContext);
  for (KaDbObjectIteratorPtr pIt = KaDbLayoutImpl::newViewportsActivityIterator(pLayout.get()); !pIt->done();
       pIt->step())
  {
    const KaDbObjectId id = pIt->objectId();
    // The overall viewport already has its view; a second one would draw the sheet twice.
    if (id == overallId)
      continue;
    KaSmartPtr<KaDbViewport> pViewport = KaDbViewport::cast(id.safeOpenObject(KaDb::kForRead).get());
    // Viewports with practically no width, height or view height get no view. Sizes are compared
    // without their sign.
    if (pViewport.isNull() || std::fabs(pViewport->viewHeight()) <= 1e-10 ||
        std::fabs(pViewport->width()) <= 1e-10 || std::fabs(pViewport->height()) <= 1e-10)
      continue;
    // Only a filtered context that has a selection set leaves viewports out; with no set they all
    // pass.
    if (pFiltered && pFiltered->getSelectionSet() && !pFiltered->getSelectionSet()->isMember(id))
      continue;
    KaGsViewPtr pView = pHelper->addViewport(pViewport.get());
    // A viewport that is off keeps a view in the helper, merely hidden.
    if (!pViewport->isOn() && pView->isVisible())
      pView->hide();
  }
  pHelper->setActiveViewport(pLayout->activeViewportId());
  pHelper->attachLinkReactors();
  return KaGsLayoutHelperPtr(pHelper.get());
}

void KaDbGsManager::setupPalette(KaGsDevice* pDevice, KaGiContextForDbDatabase* pContext, const KaDbObjectId& layoutId,
                                 std::uint32_t background)
{
  KaDbDatabase* pDb = boundDatabase(pContext);
  // The active space counts only while no layout is given; an id that turns out to be no layout is
  // treated as model space.
  bool paper = !pDb->getTILEMODE();
  if (!layoutId.isNull())
  {
    KaSmartPtr<KaDbLayout> pLayout = KaDbLayout::cast(layoutId.safeOpenObject(KaDb::kForRead).get());
    paper = !pLayout.isNull() && pLayout->getBlockTableRecordId() != pDb->getModelSpaceId();
  }
  // A non-zero top byte marks the background as given: 0xFF202020 yields 0x202020. With a zero top
  // byte the rest is ignored, so 0x00202020 yields white for paper and black for model space.
  const std::uint32_t color = (background >> 24) ? (background & 0xFFFFFF) : (paper ? 0xFFFFFFu : 0u);
  // Plotting is passed on only for a light colour. On a dark one palette() would otherwise make
  // colour 7 black, hard to see there.
  const std::vector<std::uint32_t> colors = palette(color, pContext->isPlotGeneration() && isLight(color));
  pDevice->setLogicalPalette(colors.data(), int(colors.size()));
  pContext->setPaletteBackground(color);
  // In paper space the device gets a grey of its own, while palette entry 0 and the context keep
  // the chosen colour.
  pDevice->setBackgroundColor(paper ? 0xADAEADu : color);
}
