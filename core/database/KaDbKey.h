#ifndef KA_DB_KEY_H
#define KA_DB_KEY_H

#include "KaResult.h"

class KaDbDatabase;
class KaDbDatabaseImpl;
class KaDbDwgFiler;
struct KaDbHeaderLoadInfo;

// The program's header filer, reached through the host services' key(): it reads and writes the
// header section of a drawing. One constant object that is never counted or freed, so the core
// never deletes it through this interface.
class KaDbKey
{
public:
  // Reads the header section into the record.
  virtual KaResult KaDbDatabaseImpl_dwgInFields(KaDbDatabaseImpl* pDbImpl, KaDbDwgFiler* pFiler,
                                                KaDbHeaderLoadInfo* pLoadInfo) const = 0;
  virtual void KaDbDatabase_dwgOutFields(const KaDbDatabase* pDb, KaDbDwgFiler* pFiler) const = 0;

protected:
  ~KaDbKey() = default;
};

#endif
