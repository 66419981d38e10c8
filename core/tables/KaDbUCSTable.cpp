/*
 * Ties the table to its implementation object, which both constructors hand to the base class and
 * getImpl casts back, and admits only UCS records.
 */
#include "KaDbUCSTable.h"
#include "KaDbUCSTableImpl.h"
#include "KaDbUCSTableRecord.h"

KA_DB_DEFINE_FIXED_MEMBERS(KaDbUCSTable, KaDbSymbolTable, 62);

KaDbUCSTableImpl* KaDbUCSTableImpl::getImpl(const KaDbUCSTable* pTable)
{
  return static_cast<KaDbUCSTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

bool KaDbUCSTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  // A null class is refused before the derivation test.
  return pClass && pClass->isDerivedFrom(KaDbUCSTableRecord::desc());
}

KaDbUCSTable::KaDbUCSTable() : KaDbSymbolTable(new KaDbUCSTableImpl) {}

KaDbUCSTable::KaDbUCSTable(KaDbUCSTableImpl* pImpl) : KaDbSymbolTable(pImpl) {}
