#ifndef KA_DB_DIM_STYLE_TABLE_H
#define KA_DB_DIM_STYLE_TABLE_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTable.h"

// The table of dimension styles. From 2000 on its files also list its records as hard pointers.
class KA_EXPORT KaDbDimStyleTable : public KaDbSymbolTable
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbDimStyleTable);

  KaDbDimStyleTable();

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbDimStyleTablePtr = KaSmartPtr<KaDbDimStyleTable>;

#endif
