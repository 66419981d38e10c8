/*
 * Declares a symbol table class whose record check sits in an implementation object that the
 * default constructor creates and the protected one receives.
 */
#ifndef KA_DB_VIEW_TABLE_H
#define KA_DB_VIEW_TABLE_H

#include "KaDbAbstractViewTable.h"
#include "KaDbFixedClassMembers.h"

class KaDbViewTableImpl;

// The table of named views.
class KA_EXPORT KaDbViewTable : public KaDbAbstractViewTable
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbViewTable);

  KaDbViewTable();

protected:
  explicit KaDbViewTable(KaDbViewTableImpl* pImpl);
};

using KaDbViewTablePtr = KaSmartPtr<KaDbViewTable>;

#endif
