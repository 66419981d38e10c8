#ifndef KA_DB_RASTER_IMAGE_DEF_REACTOR_IMPL_H
#define KA_DB_RASTER_IMAGE_DEF_REACTOR_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbRasterImageDefReactor;

// The record of an image's reactor, filed as KaDbClassDescription<KaDbRasterImageDefReactor> says.
class KaDbRasterImageDefReactorImpl : public KaDbObjectImpl
{
public:
  static KaDbRasterImageDefReactorImpl* getImpl(const KaDbRasterImageDefReactor* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaInt32 m_classVersion = 2;
  // The image group 330 names after the marker, for a file that gives no owner.
  KaDbObjectId m_image;
};

#endif
