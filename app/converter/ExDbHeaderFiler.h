#ifndef EX_DB_HEADER_FILER_H
#define EX_DB_HEADER_FILER_H

#include "KaDbKey.h"

// The program's drawing-header filer: files the header section of a drawing in the item order of
// each file version. One constant object with no data, never counted or freed.
class ExDbHeaderFiler : public KaDbKey
{
public:
  static ExDbHeaderFiler* instance();

  KaResult KaDbDatabaseImpl_dwgInFields(KaDbDatabaseImpl* pDbImpl, KaDbDwgFiler* pFiler,
                                        KaDbHeaderLoadInfo* pLoadInfo) const override;
  void KaDbDatabase_dwgOutFields(const KaDbDatabase* pDb, KaDbDwgFiler* pFiler) const override;
};

#endif
