/*
 * Repaints the whole picture on update: fills the background, then walks the views in order, so a
 * later view paints over an earlier one where they overlap. For a visible view it builds a
 * projection from the camera and hands it to a fresh KaGsRasterDraw, which paints the root
 * drawables.
 */
#include "KaGsRasterDevice.h"
#include "KaGsRasterDraw.h"
#include "KaGsRecordingView.h"
#include "KaRxObjectImpl.h"

#include <QPainter>

#include <algorithm>

KaSmartPtr<KaGsRasterDevice> KaGsRasterDevice::createObject(int width, int height)
{
  return KaRxObjectImpl<KaGsRasterDevice>::createObject(width, height);
}

void KaGsRasterDevice::update()
{
  const std::uint32_t background = getBackgroundColor();
  m_image.fill(QColor((background >> 16) & 0xFF, (background >> 8) & 0xFF, background & 0xFF));
  QPainter painter(&m_image);
  int paletteSize = 0;
  const std::uint32_t* pPalette = getLogicalPalette(paletteSize);
  const double w = m_image.width();
  const double h = m_image.height();
  for (int i = 0; i < numViews(); ++i)
  {
    // The list of drawables comes from the recording view; other kinds are passed over.
    auto* pView = dynamic_cast<KaGsRecordingView*>(viewAt(i));
    if (!pView || !pView->isVisible())
      continue;
    KaGePoint2d lowerLeft, upperRight;
    pView->getViewport(lowerLeft, upperRight);
    // Device rows run downwards, the viewport's y upwards.
    const QRectF area(lowerLeft.x * w, (1 - upperRight.y) * h, (upperRight.x - lowerLeft.x) * w,
                      (upperRight.y - lowerLeft.y) * h);
    if (area.width() <= 0 || area.height() <= 0 || pView->fieldWidth() <= 0 || pView->fieldHeight() <= 0)
      continue;
    const KaGeVector3d z = (pView->position() - pView->target()).normal();
    const KaGeVector3d y = pView->upVector().normal();
    const KaGeVector3d x = y.crossProduct(z);
    const KaGePoint3d target = pView->target();
    // The smaller ratio fits the whole field without distortion: a 20 by 10 field in 1000 by 400
    // pixels gets min(50, 40) = 40 pixels per unit.
    const double scale = std::min(area.width() / pView->fieldWidth(), area.height() / pView->fieldHeight());
    const QPointF centre = area.center();
    painter.setClipRect(area);
    KaGsRasterDraw draw(
        painter,
        [=](const KaGePoint3d& p) {
          // Depth along z is dropped, so the projection is parallel.
          const KaGeVector3d v = p - target;
          return QPointF(centre.x() + v.dotProduct(x) * scale, centre.y() - v.dotProduct(y) * scale);
        },
        pPalette, paletteSize);
    for (const auto& root : pView->drawables())
      draw.drawRoot(root.pDrawable);
  }
  // The base call counts the update and marks the device valid, so it follows the painting.
  KaGsRecordingDevice::update();
}
