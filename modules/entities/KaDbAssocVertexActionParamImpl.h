/*
 * Holds what the filing steps of a vertex parameter read and write, in three parts with a version
 * each: head, dependency and vertex.
 */
#ifndef KA_DB_ASSOC_VERTEX_ACTION_PARAM_IMPL_H
#define KA_DB_ASSOC_VERTEX_ACTION_PARAM_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"
#include "KaGePoint3d.h"

class KaDbAssocVertexActionParam;

// The record of a vertex parameter, filed as KaDbClassDescription<KaDbAssocVertexActionParam> says.
class KaDbAssocVertexActionParamImpl : public KaDbObjectImpl
{
public:
  static KaDbAssocVertexActionParamImpl* getImpl(const KaDbAssocVertexActionParam* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt32 m_paramVersion = 1;
  KaInt32 m_paramStatus = 0;
  KaString m_name;
  KaInt32 m_singleVersion = 0;
  // Filed as a soft pointer: the parameter refers to this object without owning it.
  KaDbObjectId m_dependency;
  KaInt32 m_vertexVersion = 0;
  KaGePoint3d m_point;
};

#endif
