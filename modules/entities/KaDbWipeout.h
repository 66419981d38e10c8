#ifndef KA_DB_WIPEOUT_H
#define KA_DB_WIPEOUT_H

#include "KaDbRasterImage.h"

// An area that hides what is drawn under it: a raster image of one pixel without a definition, clipped to
// its boundary (pixel coordinates -0.5 to 0.5 span it). Its frame shows as the drawing's wipeout settings
// say. Before 2000 a save makes it a proxy; R12 has none.
class KaDbWipeout : public KaDbRasterImage
{
public:
  KA_DECLARE_MEMBERS(KaDbWipeout);

  KaDbWipeout();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbWipeoutPtr = KaSmartPtr<KaDbWipeout>;

#endif
