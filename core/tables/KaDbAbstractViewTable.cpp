/*
 * Registers the table class with a factory for empty tables and ties it to its implementation
 * object. Derived tables pass their own implementation to the protected constructor, and getImpl
 * casts to it without a check.
 */
#include "KaDbAbstractViewTable.h"
#include "KaDbAbstractViewTableImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbAbstractViewTable, KaDbSymbolTable,
                           return KaRxObjectPtr(static_cast<KaRxObject*>(new KaDbAbstractViewTable), kKaRxObjAttach););

KaDbAbstractViewTableImpl* KaDbAbstractViewTableImpl::getImpl(const KaDbAbstractViewTable* pTable)
{
  return static_cast<KaDbAbstractViewTableImpl*>(KaDbObjectImpl::getImpl(pTable));
}

KaDbAbstractViewTable::KaDbAbstractViewTable() : KaDbSymbolTable(new KaDbAbstractViewTableImpl) {}

KaDbAbstractViewTable::KaDbAbstractViewTable(KaDbAbstractViewTableImpl* pImpl) : KaDbSymbolTable(pImpl) {}
