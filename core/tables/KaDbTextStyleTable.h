#ifndef KA_DB_TEXT_STYLE_TABLE_H
#define KA_DB_TEXT_STYLE_TABLE_H

#include "KaDbFixedClassMembers.h"
#include "KaDbSymbolTable.h"

class KaDbTextStyleTableImpl;

// The table of text styles. It also holds the records that stand for shape files: they may have no
// name and are kept unique by their font file (compared exactly) instead.
class KA_EXPORT KaDbTextStyleTable : public KaDbSymbolTable
{
public:
  KA_DB_DECLARE_FIXED_MEMBERS(KaDbTextStyleTable);

  KaDbTextStyleTable();

  // 63 for a record of another class; a shape file whose font file another live shape file of the
  // table has: KaError_DuplicateRecordName with that record's id; other records as every table adds.
  KaDbObjectId add(KaDbSymbolTableRecord* pRecord) override;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;

protected:
  explicit KaDbTextStyleTable(KaDbTextStyleTableImpl* pImpl);
};

using KaDbTextStyleTablePtr = KaSmartPtr<KaDbTextStyleTable>;

#endif
