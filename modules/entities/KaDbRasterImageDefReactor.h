#ifndef KA_DB_RASTER_IMAGE_DEF_REACTOR_H
#define KA_DB_RASTER_IMAGE_DEF_REACTOR_H

#include "KaDbObject.h"

// The link of one image to its definition: owned by the image, listed among the definition's persistent
// reactors, so the definition knows the images that show it.
class KaDbRasterImageDefReactor : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbRasterImageDefReactor);

  KaDbRasterImageDefReactor();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbRasterImageDefReactorPtr = KaSmartPtr<KaDbRasterImageDefReactor>;

#endif
