/*
 * Keeps the fields of an association dependency in the order they are filed, with the values a new
 * one starts from.
 */
#ifndef KA_DB_ASSOC_DEPENDENCY_IMPL_H
#define KA_DB_ASSOC_DEPENDENCY_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

class KaDbAssocDependency;

// The record of an association dependency, filed as KaDbClassDescription<KaDbAssocDependency> says.
class KaDbAssocDependencyImpl : public KaDbObjectImpl
{
public:
  static KaDbAssocDependencyImpl* getImpl(const KaDbAssocDependency* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  // The one version the readers accept, and the one the writers' layout fits.
  KaInt32 m_version = 2;
  KaInt32 m_status = 0;
  // The four flags start as true in a new record, and a read replaces them all.
  bool m_readDependency = true;
  bool m_writeDependency = true;
  bool m_attachedToObject = true;
  bool m_delegatingToOwningAction = true;
  KaInt32 m_order = 0;
  KaDbObjectId m_dependentOn;
  bool m_hasCachedValue = false;
  KaDbObjectId m_previous;
  KaDbObjectId m_next;
  KaDbObjectId m_body;
  KaInt32 m_index = 0;
};

#endif
