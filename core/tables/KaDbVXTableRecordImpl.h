#ifndef KA_DB_VX_TABLE_RECORD_IMPL_H
#define KA_DB_VX_TABLE_RECORD_IMPL_H

#include "KaDbSymbolTableRecordImpl.h"

class KaDbVXTableRecord;

// The state of a viewport-entity record: the two ids; the on state is bit 0x01 of the record's flags.
class KA_EXPORT KaDbVXTableRecordImpl : public KaDbSymbolTableRecordImpl
{
public:
  enum : KaUInt8
  {
    kViewportOn = 0x01,
  };

  static KaDbVXTableRecordImpl* getImpl(const KaDbVXTableRecord* pRecord);

  // Every name is valid: the table's names are not unique and mostly empty.
  void verifyName(KaDbAuditInfo* pAudit) override {}
  // Every save conversion erases the record: the table is rebuilt from the viewports when it is needed.
  bool decomposeObject(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  // A DWG file's on state switches the viewport entity on or off.
  void composeForLoad(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaDbSoftPointerId m_viewportId;
  KaDbSoftPointerId m_prevActiveId;
};

#endif
