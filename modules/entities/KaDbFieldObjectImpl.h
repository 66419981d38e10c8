#ifndef KA_DB_FIELD_OBJECT_IMPL_H
#define KA_DB_FIELD_OBJECT_IMPL_H

#include "KaDbDxfReadState.h"
#include "KaDbFieldValue.h"
#include "KaDbObjectImpl.h"

#include <utility>
#include <vector>

class KaDbFieldObject;

// The record of a field, filed as KaDbClassDescription<KaDbFieldObject> says.
class KaDbFieldObjectImpl : public KaDbObjectImpl
{
public:
  static KaDbFieldObjectImpl* getImpl(const KaDbFieldObject* pObject);

  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;
  bool dxfReadOwn(KaDbDxfFiler* pFiler, int groupCode);

  KaString m_evaluatorId;
  KaString m_code;
  std::vector<KaDbObjectId> m_children;
  std::vector<KaDbObjectId> m_objects;
  // The format files before 2007 give; later ones keep it in the value.
  KaString m_format;
  KaInt32 m_evaluationOptions = 0;
  KaInt32 m_filingOptions = 0;
  KaInt32 m_state = 0;
  KaInt32 m_status = 1;
  KaInt32 m_errorCode = 0;
  KaString m_errorMessage;
  std::vector<std::pair<KaString, KaDbFieldValue>> m_data;
  KaDbFieldValue m_value;
  KaString m_valueText;
};

#endif
