#ifndef KA_DB_DIM_STYLE_TABLE_IMPL_H
#define KA_DB_DIM_STYLE_TABLE_IMPL_H

#include "KaDbSymbolTableImpl.h"

#include <vector>

class KaDbDimStyleTable;

class KA_EXPORT KaDbDimStyleTableImpl : public KaDbSymbolTableImpl
{
public:
  static KaDbDimStyleTableImpl* getImpl(const KaDbDimStyleTable* pTable);

  bool isValidRecordClass(const KaRxClass* pClass) const override;
  KaString getEntryDxfName() const override { return KaString(L"DIMSTYLE"); }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  // The hard pointers of files from 2000 on, as read (an 8-bit count in DWG).
  std::vector<KaDbObjectId> m_hardPointers;
  bool m_readingOwnGroups = false;
};

#endif
