/*
 * Holds a group's description, flags and ordered member ids, reached from the group through
 * getImpl.
 */
#ifndef KA_DB_GROUP_IMPL_H
#define KA_DB_GROUP_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <vector>

class KaDbGroup;

// The record of a group, filed as KaDbClassDescription<KaDbGroup> says.
class KaDbGroupImpl : public KaDbObjectImpl
{
public:
  static KaDbGroupImpl* getImpl(const KaDbGroup* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaString m_description;
  KaInt16 m_unnamed = 0;
  KaInt16 m_selectable = 1;
  // May hold erased ids until an audit that fixes errors drops them.
  std::vector<KaDbObjectId> m_members;
};

#endif
