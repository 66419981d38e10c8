#ifndef KA_DB_RASTER_IMAGE_H
#define KA_DB_RASTER_IMAGE_H

#include "KaDbEntity.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector2d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbRasterImageImpl;

// A raster image placed in the drawing: its definition (IMAGEDEF, whose file is never opened), the
// corner of its first pixel and the vectors of one pixel's width and height, its size in pixels, how it
// shows (brightness, contrast, fade, display flags) and the boundary it is clipped to, in pixel
// coordinates (x to the right, y down from the top row; the whole image is (-0.5, -0.5) to
// (width - 0.5, height - 0.5)). It owns its reactor (IMAGEDEF_REACTOR). Before R14 a save makes it a
// proxy; R12 has none.
class KaDbRasterImage : public KaDbEntity
{
public:
  KA_DECLARE_MEMBERS(KaDbRasterImage);

  enum DisplayFlags : int
  {
    kShow = 1,
    kShowUnAligned = 2,
    kClip = 4,
    kTransparent = 8
  };
  enum ClipBoundaryType : int
  {
    kInvalid = 0,
    kRect = 1,
    kPoly = 2
  };

  KaDbRasterImage();

  KaDbObjectId imageDefId() const;
  void setImageDefId(const KaDbObjectId& id);
  KaDbObjectId reactorId() const;
  void setReactorId(const KaDbObjectId& id);

  KaGePoint3d origin() const;
  KaGeVector3d uVector() const; // one pixel's width
  KaGeVector3d vVector() const; // one pixel's height
  // Refused (invalid input) for vectors that are zero, parallel or not finite.
  KaResult setOrientation(const KaGePoint3d& origin, const KaGeVector3d& u, const KaGeVector3d& v);
  // Pixels.
  KaGeVector2d imageSize() const;
  KaResult setImageSize(const KaGeVector2d& pixels);

  int displayOptions() const;
  void setDisplayOptions(int flags);
  bool isClipped() const;
  void setClipped(bool clipped);
  // 0..100.
  int brightness() const;
  KaResult setBrightness(int value);
  int contrast() const;
  KaResult setContrast(int value);
  int fade() const;
  KaResult setFade(int value);

  ClipBoundaryType clipBoundaryType() const;
  std::vector<KaGePoint2d> clipBoundary() const;
  // A rectangle by two corners, or a polygon of three points or more (closed as given); refused otherwise.
  KaResult setClipBoundary(ClipBoundaryType type, const std::vector<KaGePoint2d>& points);
  // Clipped to the outside of the boundary (2010 and later hold it).
  bool isClipInverted() const;
  void setClipInverted(bool inverted);
  // The world point of a pixel coordinate.
  KaGePoint3d pixelToWorld(const KaGePoint2d& pixel) const;

  KaResult subTransformBy(const KaGeMatrix3d& xform) override;
  KaResult subGetGeomExtents(KaGeExtents3d& extents) const override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;

protected:
  explicit KaDbRasterImage(KaDbRasterImageImpl* pImpl);
  // Its frame: the clip boundary, or the whole image's outline (with the boundary's as its hole when the
  // clip is inverted); the pixels are not drawn.
  bool subWorldDraw(KaGiWorldDraw* pWd) const override;
};

using KaDbRasterImagePtr = KaSmartPtr<KaDbRasterImage>;

#endif
