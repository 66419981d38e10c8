#ifndef KA_DB_RENDER_ENVIRONMENT_H
#define KA_DB_RENDER_ENVIRONMENT_H

#include "KaDbLaidOutObject.h"

// The drawing's render environment ("ACAD_RENDER_ENVIRONMENT"): fog with its colour, densities and distances, and
// the environment image.
// Its fields are kept as its files give them (KaDbLaidOutObject); DWG files hold the same fields in the same
// order, each in its DWG form.
class KaDbRenderEnvironment : public KaDbLaidOutObject
{
public:
  KA_DECLARE_MEMBERS(KaDbRenderEnvironment);

  KaDbRenderEnvironment();

  // Its fields, in file order.
  static const KaDbViewStyleLayout& layout();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbRenderEnvironmentPtr = KaSmartPtr<KaDbRenderEnvironment>;

#endif
