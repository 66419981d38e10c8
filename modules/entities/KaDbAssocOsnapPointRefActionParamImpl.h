/*
 * Holds the fields of the three filed parts in the order they are filed: head, compound part, snap
 * part.
 */
#ifndef KA_DB_ASSOC_OSNAP_POINT_REF_ACTION_PARAM_IMPL_H
#define KA_DB_ASSOC_OSNAP_POINT_REF_ACTION_PARAM_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbObjectImpl.h"

#include <vector>

class KaDbAssocOsnapPointRefActionParam;

// The record of an object-snap point parameter, filed as its class description says.
class KaDbAssocOsnapPointRefActionParamImpl : public KaDbObjectImpl
{
public:
  static KaDbAssocOsnapPointRefActionParamImpl* getImpl(const KaDbAssocOsnapPointRefActionParam* pObject);

  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  KaInt32 m_paramVersion = 1;
  KaInt32 m_paramStatus = 0;
  KaString m_name;
  KaInt32 m_compoundVersion = 0;
  KaInt32 m_compoundStatus = 0;
  // Ids of owned objects, written to DXF under 360, whereas m_compoundRef is only a soft reference
  // under 330.
  std::vector<KaDbObjectId> m_params;
  KaDbObjectId m_compoundRef;
  KaInt32 m_osnapVersion = 0;
  // A byte, as DWG files it; the DXF reader refuses values outside 0 to 255.
  KaUInt8 m_osnapMode = 0;
  double m_nearParam = -1.0;
};

#endif
