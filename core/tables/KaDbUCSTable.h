/*
 * Declares the symbol table of UCS records; its state lives in the implementation object, which
 * derived classes pass through the protected constructor.
 */
#ifndef KA_DB_UCS_TABLE_H
#define KA_DB_UCS_TABLE_H

#include "KaDbSymbolTable.h"
#include "KaDbFixedClassMembers.h"

class KaDbUCSTableImpl;

// The table of named user coordinate systems.
class KA_EXPORT KaDbUCSTable : public KaDbSymbolTable
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbUCSTable);

  KaDbUCSTable();

protected:
  explicit KaDbUCSTable(KaDbUCSTableImpl* pImpl);
};

using KaDbUCSTablePtr = KaSmartPtr<KaDbUCSTable>;

#endif
