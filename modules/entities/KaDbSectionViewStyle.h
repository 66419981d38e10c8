#ifndef KA_DB_SECTIONVIEWSTYLE_H
#define KA_DB_SECTIONVIEWSTYLE_H

#include "KaDbModelDocViewStyle.h"

// A section view style: how section views of model documentation show their identifier, cutting plane, bends, label and hatching.
// Its fields are kept as its files give them (KaDbLaidOutObject), in DXF and DWG.
class KaDbSectionViewStyle : public KaDbModelDocViewStyle
{
public:
  KA_DECLARE_MEMBERS(KaDbSectionViewStyle);

  KaDbSectionViewStyle();

  // The fields of its own section, in file order.
  static const KaDbViewStyleLayout& layout();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbSectionViewStylePtr = KaSmartPtr<KaDbSectionViewStyle>;

#endif
