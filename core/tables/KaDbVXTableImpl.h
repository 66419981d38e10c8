#ifndef KA_DB_VX_TABLE_IMPL_H
#define KA_DB_VX_TABLE_IMPL_H

#include "KaDbSymbolTableImpl.h"

class KaDbVXTable;

class KA_EXPORT KaDbVXTableImpl : public KaDbSymbolTableImpl
{
public:
  static KaDbVXTableImpl* getImpl(const KaDbVXTable* pTable);

  bool needNameUnicity(const KaDbSymbolTableRecord*) const override { return false; }
  bool isValidRecordClass(const KaRxClass* pClass) const override;
  KaString getEntryDxfName() const override { return KaString(L"VX_TABLE_RECORD"); }
  // DWG after 2000 derives the table from the layouts: the table is erased for such a save.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;

  // True when nothing was found: records that do not open, surplus records without a viewport, records
  // whose viewport does not open, and a table whose only live record is the empty one.
  bool auditVX(KaDbAuditInfo* pAudit);

  // The rebuild needs the layouts and viewports, which sit above the tables: they install it.
  using Updater = void (*)(KaDbDatabase* pDb);
  static void setUpdater(Updater updater);
  static Updater updater();
  // The first viewport of the paper-space block whose record does not point back to it (installed from
  // above as the updater; null without it).
  using LinkCheck = KaDbObjectId (*)(KaDbDatabase* pDb);
  static void setLinkCheck(LinkCheck check);
  static LinkCheck linkCheck();
};

#endif
