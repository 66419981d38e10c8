#ifndef EX_DB_HEADER_FILER_H
#define EX_DB_HEADER_FILER_H

#include "KaDbKey.h"

class ExDbHeaderValues;

// The program's drawing-header filer: files the header section of a drawing in the item order of
// each file version. One constant object with no data, never counted or freed.
class ExDbHeaderFiler : public KaDbKey
{
public:
  static ExDbHeaderFiler* instance();

  KaResult KaDbDatabaseImpl_dwgInFields(KaDbDatabaseImpl* pDbImpl, KaDbDwgFiler* pFiler,
                                        KaDbHeaderLoadInfo* pLoadInfo) const override;
  void KaDbDatabase_dwgOutFields(const KaDbDatabase* pDb, KaDbDwgFiler* pFiler) const override;

  // The item walk itself, over any keeper of values: what the filer's version and type call for,
  // in file order (or, for id-collection and purge filers, the order of their references).
  static void writeItems(ExDbHeaderValues& values, KaDbDwgFiler* pFiler);
  static void readItems(ExDbHeaderValues& values, KaDbDwgFiler* pFiler);
};

#endif
