#ifndef KA_DB_DETAILVIEWSTYLE_H
#define KA_DB_DETAILVIEWSTYLE_H

#include "KaDbModelDocViewStyle.h"

// A detail view style: how detail views of model documentation show their identifier, boundary, label and connection.
// Its fields are kept as its files give them (KaDbLaidOutObject), in DXF and DWG.
class KaDbDetailViewStyle : public KaDbModelDocViewStyle
{
public:
  KA_DECLARE_MEMBERS(KaDbDetailViewStyle);

  KaDbDetailViewStyle();

  // The fields of its own section, in file order.
  static const KaDbViewStyleLayout& layout();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbDetailViewStylePtr = KaSmartPtr<KaDbDetailViewStyle>;

#endif
