#ifndef KA_DB_DICTIONARY_WITH_DEFAULT_IMPL_H
#define KA_DB_DICTIONARY_WITH_DEFAULT_IMPL_H

#include "KaDbDictionaryImpl.h"
#include "KaDbDxfReadState.h"

class KaDbDictionaryWithDefault;

// A dictionary's state plus the id of its default entry.
class KA_EXPORT KaDbDictionaryWithDefaultImpl : public KaDbDictionaryImpl
{
public:
  static KaDbDictionaryWithDefaultImpl* getImpl(const KaDbDictionaryWithDefault* pDictionary);

  // Group 340 counts only after the "AcDbDictionaryWithDefault" marker.
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  // Filed as KaDbClassDescription<KaDbDictionaryWithDefault> says (KaDbDictionaryWithDefault.cpp).
  KaDbHardPointerId m_defaultId;
  KaDbDxfReadState m_dxfRead;
};

#endif
