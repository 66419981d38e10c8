#ifndef KA_DB_RASTER_IMAGE_IMPL_H
#define KA_DB_RASTER_IMAGE_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbEntityImpl.h"
#include "KaGePoint2d.h"
#include "KaGePoint3d.h"
#include "KaGeVector2d.h"
#include "KaGeVector3d.h"

#include <vector>

class KaDbRasterImage;

// The record of a raster image (and of a wipeout), filed as KaDbClassDescription<KaDbRasterImage> says
// (KaDbRasterImageSteps.h).
class KaDbRasterImageImpl : public KaDbEntityImpl
{
public:
  static KaDbRasterImageImpl* getImpl(const KaDbRasterImage* pImage);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);
  // The name audit findings and warnings give the entity.
  virtual const wchar_t* dxfTypeName() const { return L"IMAGE"; }
  // The whole image as a rectangle in pixel coordinates.
  std::vector<KaGePoint2d> wholeImage() const;

  KaInt32 m_classVersion = 0;
  KaGePoint3d m_origin;
  KaGeVector3d m_u{1.0, 0.0, 0.0};
  KaGeVector3d m_v{0.0, 1.0, 0.0};
  KaGeVector2d m_size{1.0, 1.0};
  KaDbObjectId m_defId;
  KaDbObjectId m_reactorId;
  KaInt16 m_display = 7;
  KaInt8 m_clipping = 0;
  KaInt8 m_brightness = 50;
  KaInt8 m_contrast = 50;
  KaInt8 m_fade = 0;
  KaInt16 m_clipType = 1;
  std::vector<KaGePoint2d> m_clip;
  bool m_clipInverted = false;
};

#endif
