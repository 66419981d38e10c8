#ifndef EX_DB_HEADER_DATABASE_VALUES_H
#define EX_DB_HEADER_DATABASE_VALUES_H

#include "ExDbHeaderValues.h"
#include "KaDbDatabaseFiling.h"

class KaDbDatabase;
class KaDbDatabaseImpl;
struct KaDbHeaderLoadInfo;

// The header items of a drawing's database: its header and dimension variables through their raw
// accessors (a load stores values as read, with no checks and no notifications; DIMFIT and DIMUNIT
// through the dimension record's conversions), its handle seed, reserved values, table, dictionary
// and standard-record ids, and the host variables older files carry. Writing what only the symbol
// tables can give (the current paper-space block, a standard record that is not cached, the name of
// a DIMBLK block, the "*Active" viewports a purge keeps, the standard text style a wblock clone
// keeps) fails with 3 ("Not implemented yet"). A read value its variable cannot hold leaves the
// variable as it is, with a warning ("$LUNITS: value 70000 out of range, kept 2").
class ExDbHeaderDatabaseValues : public ExDbHeaderValues
{
public:
  // For writing the database's header.
  ExDbHeaderDatabaseValues(const KaDbDatabase* pDb, KaDbDwgFiler* pFiler);
  // For reading into the database's record.
  ExDbHeaderDatabaseValues(KaDbDatabaseImpl* pDbImpl, KaDbDwgFiler* pFiler, KaDbHeaderLoadInfo* pLoadInfo);

  Value value(const KaString& name, Kind kind, Binding binding) override;
  void setValue(const KaString& name, Kind kind, Binding binding, const Value& value) override;
  void addTrailingReferences(KaDbDwgFiler* pFiler) override;
  // To the database's host, as a warning.
  void report(const KaString& text) override;

  // The lineweight index of the packed flags (0 to 23 the standard weights, 29 by layer, 30 by
  // block, 31 default) and back.
  static int lineWeightIndex(int lineWeight);
  static int lineWeightByIndex(int index);

private:
  KaDbDatabaseFiling m_filing;
  KaDbDwgFiler* m_pFiler;
  KaDbHeaderLoadInfo* m_pLoadInfo = nullptr;
};

#endif
