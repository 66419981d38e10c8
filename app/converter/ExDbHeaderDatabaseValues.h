#ifndef EX_DB_HEADER_DATABASE_VALUES_H
#define EX_DB_HEADER_DATABASE_VALUES_H

#include "ExDbHeaderValues.h"

class KaDbDatabase;
class KaDbDatabaseImpl;
struct KaDbHeaderLoadInfo;

// The header items of a drawing's database: its header variables through their raw accessors
// (a load stores values as read, with no checks and no notifications), its handle seed, reserved
// values, table and dictionary ids, and the host variables older files carry. Items whose keeper
// the core does not have yet (dimension variables, standard block and linetype records) fail with
// 3 ("Not implemented yet").
class ExDbHeaderDatabaseValues : public ExDbHeaderValues
{
public:
  // For writing the database's header.
  ExDbHeaderDatabaseValues(const KaDbDatabase* pDb, KaDbDwgFiler* pFiler);
  // For reading into the database's record.
  ExDbHeaderDatabaseValues(KaDbDatabaseImpl* pDbImpl, KaDbDwgFiler* pFiler, KaDbHeaderLoadInfo* pLoadInfo);

  Value value(const KaString& name, Kind kind) override;
  void setValue(const KaString& name, Kind kind, const Value& value) override;
  void addTrailingReferences(KaDbDwgFiler* pFiler) override;

  // The lineweight index of the packed flags (0 to 23 the standard weights, 29 by layer, 30 by
  // block, 31 default) and back.
  static int lineWeightIndex(int lineWeight);
  static int lineWeightByIndex(int index);

private:
  KaDbDatabaseImpl* m_pImpl;
  KaDbDwgFiler* m_pFiler;
  KaDbHeaderLoadInfo* m_pLoadInfo = nullptr;
};

#endif
