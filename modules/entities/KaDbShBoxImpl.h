#ifndef KA_DB_SH_BOX_IMPL_H
#define KA_DB_SH_BOX_IMPL_H

#include "KaDbObjectImpl.h"
#include "KaDbShNodeData.h"

class KaDbShBox;

// The record of a history's box, filed as KaDbClassDescription<KaDbShBox> says.
class KaDbShBoxImpl : public KaDbObjectImpl
{
public:
  static KaDbShBoxImpl* getImpl(const KaDbShBox* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaDbShNodeData m_node;
  KaInt32 m_major = 33;
  KaInt32 m_minor = 29;
  double m_size[3] = {1, 1, 1};
};

#endif
