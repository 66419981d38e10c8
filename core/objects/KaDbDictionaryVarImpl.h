#ifndef KA_DB_DICTIONARY_VAR_IMPL_H
#define KA_DB_DICTIONARY_VAR_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaString.h"

class KaDbDictionaryVar;

// The state of a dictionary variable: a schema number and the value as text.
class KA_EXPORT KaDbDictionaryVarImpl : public KaDbObjectImpl
{
public:
  static KaDbDictionaryVarImpl* getImpl(const KaDbDictionaryVar* pVar);

  // Groups 1 and 280 count only after the "DictionaryVariables" marker.
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  // Filed as KaDbClassDescription<KaDbDictionaryVar> says (KaDbDictionaryVar.cpp).
  KaInt16 m_schema;
  KaString m_value;
  KaDbDxfReadState m_dxfRead;

};

#endif
