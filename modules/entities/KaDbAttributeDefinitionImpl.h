/*
 * Adds to the shared attribute record what a definition alone holds: a prompt and a version byte
 * of its own.
 */
#ifndef KA_DB_ATTRIBUTE_DEFINITION_IMPL_H
#define KA_DB_ATTRIBUTE_DEFINITION_IMPL_H

#include "KaDbAttributeTextImpl.h"

class KaDbAttributeDefinition;

// The record of an ATTDEF, filed as KaDbClassDescription<KaDbAttributeDefinition> says (KaDbAttributeDefinition.cpp).
class KaDbAttributeDefinitionImpl : public KaDbAttributeTextImpl
{
public:
  static KaDbAttributeDefinitionImpl* getImpl(const KaDbAttributeDefinition* pObject);

  const wchar_t* auditName() const override { return L"ATTDEF"; }
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaString m_prompt;
  // Kept apart from the m_version that both attribute classes file.
  KaUInt8 m_definitionVersion = 0;
};

#endif
