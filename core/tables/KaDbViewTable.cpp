#include "KaDbViewTable.h"
#include "KaDbViewTableImpl.h"
#include "KaDbViewTableRecord.h"

// Registered under the plain symbol table: queries for the abstract view table do not reach it.
KA_DB_DEFINE_FIXED_MEMBERS(KaDbViewTable, KaDbSymbolTable, 60);

KaDbViewTableImpl* KaDbViewTableImpl::getImpl(const KaDbViewTable* pTable)
{
  return static_cast<KaDbViewTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

bool KaDbViewTableImpl::isValidRecordClass(const KaRxClass* pClass) const
{
  return pClass && pClass->isDerivedFrom(KaDbViewTableRecord::desc());
}

KaDbViewTable::KaDbViewTable() : KaDbAbstractViewTable(new KaDbViewTableImpl) {}

KaDbViewTable::KaDbViewTable(KaDbViewTableImpl* pImpl) : KaDbAbstractViewTable(pImpl) {}
