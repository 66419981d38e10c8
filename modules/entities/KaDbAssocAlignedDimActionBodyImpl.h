/*
 * Keeps the fields of both sections of the body and of both its versions, so some of them count
 * only in one version.
 */
#ifndef KA_DB_ASSOC_ALIGNED_DIM_ACTION_BODY_IMPL_H
#define KA_DB_ASSOC_ALIGNED_DIM_ACTION_BODY_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <vector>

class KaDbAssocAlignedDimActionBody;

// The record of an aligned dimension's action body, filed as its class description says.
class KaDbAssocAlignedDimActionBodyImpl : public KaDbObjectImpl
{
public:
  static KaDbAssocAlignedDimActionBodyImpl* getImpl(const KaDbAssocAlignedDimActionBody* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt32 m_bodyVersion = 2;
  // Filed in version 2 only, and zero in version 1.
  KaInt32 m_bodyStatus = 0;
  // This and the next value are filed in version 1 only; both must be zero before a save can turn
  // the body into version 2.
  KaInt32 m_paramBasedVersion = 0;
  KaInt32 m_paramBasedValue = 0;
  // Owned by the body in version 1; in version 2 the action has them.
  std::vector<KaDbObjectId> m_params;
  KaDbObjectId m_dimensionDependency;
  KaInt32 m_alignedVersion = 0;
  KaDbObjectId m_firstParam;
  KaDbObjectId m_secondParam;
};

#endif
