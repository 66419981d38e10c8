#ifndef KA_DB_UCS_TABLE_RECORD_IMPL_H
#define KA_DB_UCS_TABLE_RECORD_IMPL_H

#include "KaArray.h"
#include "KaDbSymbolTableRecordImpl.h"
#include "KaUCSInfo.h"

class KaDbUCSTableRecord;

class KA_EXPORT KaDbUCSTableRecordImpl : public KaDbSymbolTableRecordImpl, public KaUCSInfo
{
public:
  struct BaseOrigin
  {
    KaInt16 view = 0;
    KaGePoint3d origin;
  };

  static KaDbUCSTableRecordImpl* getImpl(const KaDbUCSTableRecord* pRecord);

  // The axis check: the whole audit of a UCS record.
  void audit(KaDbAuditInfo* pAudit) override;
  // R12 DXF keeps the origin and axes: the rest is named.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // Without an audit, faulty axes are repaired on load, each named in a warning.
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version,
                      KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaArray<BaseOrigin> m_baseOrigins;
};

#endif
