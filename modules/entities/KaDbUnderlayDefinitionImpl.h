#ifndef KA_DB_UNDERLAY_DEFINITION_IMPL_H
#define KA_DB_UNDERLAY_DEFINITION_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbUnderlayDefinition;

// The record of an underlay definition of any kind, filed as KaDbClassDescription<KaDbUnderlayDefinition> says.
class KaDbUnderlayDefinitionImpl : public KaDbObjectImpl
{
public:
  static KaDbUnderlayDefinitionImpl* getImpl(const KaDbUnderlayDefinition* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaString m_fileName;
  KaString m_itemName;
};

#endif
