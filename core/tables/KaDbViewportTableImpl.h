#ifndef KA_DB_VIEWPORT_TABLE_IMPL_H
#define KA_DB_VIEWPORT_TABLE_IMPL_H

#include "KaDbAbstractViewTableImpl.h"
#include "KaGePoint2d.h"

class KaDbViewportTable;

class KA_EXPORT KaDbViewportTableImpl : public KaDbAbstractViewTableImpl
{
public:
  static KaDbViewportTableImpl* getImpl(const KaDbViewportTable* pTable);

  bool needNameUnicity(const KaDbSymbolTableRecord*) const override { return false; }
  bool isValidRecordClass(const KaRxClass* pClass) const override;
  KaString getEntryDxfName() const override { return KaString(L"VPORT"); }
  // What R14 to 2004 cannot hold of each configuration's viewports (2007 view properties) travels in the
  // table's round-trip xrecord, keyed by the viewport's corners, and comes back from it.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  // The key of a viewport's sections: "VTR_" and its corners.
  static KaString cornerKey(const KaGePoint2d& lowerLeft, const KaGePoint2d& upperRight);
};

#endif
