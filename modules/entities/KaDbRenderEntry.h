#ifndef KA_DB_RENDER_ENTRY_H
#define KA_DB_RENDER_ENTRY_H

#include "KaDbLaidOutObject.h"

// One render of the drawing's render history ("ACAD_RENDER_ENTRIES"): its image file, preset and view, image size,
// start date and time, render time, memory, material, light and triangle counts, display index.
// Its fields are kept as its files give them (KaDbLaidOutObject); DWG files hold the same fields in the same
// order, each in its DWG form.
class KaDbRenderEntry : public KaDbLaidOutObject
{
public:
  KA_DECLARE_MEMBERS(KaDbRenderEntry);

  KaDbRenderEntry();

  // Its fields, in file order.
  static const KaDbViewStyleLayout& layout();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbRenderEntryPtr = KaSmartPtr<KaDbRenderEntry>;

#endif
