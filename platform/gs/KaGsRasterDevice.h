#ifndef KA_GS_RASTER_DEVICE_H
#define KA_GS_RASTER_DEVICE_H

#include "KaGsRecordingDevice.h"

#include <QImage>

// A device that paints its views into a picture on update: each view's part of the picture shows its
// root drawables through its camera, on the device's background.
class KA_EXPORT KaGsRasterDevice : public KaGsRecordingDevice
{
public:
  static KaSmartPtr<KaGsRasterDevice> createObject(int width, int height);

  KaGsRasterDevice(int width, int height) : m_image(width, height, QImage::Format_RGB32) {}

  void update() override;
  const QImage& image() const { return m_image; }

private:
  QImage m_image;
};

#endif
