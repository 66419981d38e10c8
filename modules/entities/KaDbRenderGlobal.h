#ifndef KA_DB_RENDER_GLOBAL_H
#define KA_DB_RENDER_GLOBAL_H

#include "KaDbLaidOutObject.h"

// The drawing's render output settings ("ACAD_RENDER_GLOBAL"): the render procedure and destination, whether and
// where the image is saved, its size, whether predefined presets come first, and the diagnostic level.
// Its fields are kept as its files give them (KaDbLaidOutObject); DWG files hold the same fields in the same
// order, each in its DWG form.
class KaDbRenderGlobal : public KaDbLaidOutObject
{
public:
  KA_DECLARE_MEMBERS(KaDbRenderGlobal);

  KaDbRenderGlobal();

  // Its fields, in file order.
  static const KaDbViewStyleLayout& layout();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbRenderGlobalPtr = KaSmartPtr<KaDbRenderGlobal>;

#endif
