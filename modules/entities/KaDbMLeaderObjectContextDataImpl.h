/*
 * Declares the data behind a multileader's per-scale context object: one context, filed after the
 * base class's part and checked in the audit.
 */
#ifndef KA_DB_MLEADER_OBJECT_CONTEXT_DATA_IMPL_H
#define KA_DB_MLEADER_OBJECT_CONTEXT_DATA_IMPL_H

#include "KaDbAnnotScaleObjectContextDataImpl.h"
#include "KaDbMLeader.h"

class KaDbMLeaderObjectContextData;

// A multileader's context data at one annotation scale.
class KaDbMLeaderObjectContextDataImpl : public KaDbAnnotScaleObjectContextDataImpl
{
public:
  static KaDbMLeaderObjectContextDataImpl* getImpl(const KaDbMLeaderObjectContextData* pData);

  KaResult dwgInContextData(KaDbDwgFiler* pFiler) override;
  void dwgOutContextData(KaDbDwgFiler* pFiler) const override;
  void audit(KaDbAuditInfo* pAudit) override;

  // Starts without text, block or leaders, the state audit() goes back to when it repairs.
  KaDbMLeader::Context m_context;
};

#endif
