#ifndef KA_DB_TEXT_STYLE_TABLE_IMPL_H
#define KA_DB_TEXT_STYLE_TABLE_IMPL_H

#include "KaDbSymbolTableImpl.h"

#include <vector>

class KaDbTextStyleTable;

// The state of the text style table: the name index and a list of hard-pointer ids that only DWG files
// after R14 carry (at most 255 of them).
class KA_EXPORT KaDbTextStyleTableImpl : public KaDbSymbolTableImpl
{
public:
  static KaDbTextStyleTableImpl* getImpl(const KaDbTextStyleTable* pTable);

  // Shape files need no unique name.
  bool needNameUnicity(const KaDbSymbolTableRecord* pRecord) const override;
  bool isValidRecordClass(const KaRxClass* pClass) const override;
  KaString getEntryDxfName() const override { return KaString(L"STYLE"); }

  std::vector<KaDbObjectId> m_hardPointers;
};

#endif
