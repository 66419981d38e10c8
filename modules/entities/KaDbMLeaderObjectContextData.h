#ifndef KA_DB_MLEADER_OBJECT_CONTEXT_DATA_H
#define KA_DB_MLEADER_OBJECT_CONTEXT_DATA_H

#include "KaDbAnnotScaleObjectContextData.h"
#include "KaDbMLeader.h"

// What an annotative multileader draws at one annotation scale: its context data (content, leaders and
// their lines), kept in the multileader's extension dictionary and filed in the multileader's own form.
class KaDbMLeaderObjectContextData : public KaDbAnnotScaleObjectContextData
{
public:
  KA_DECLARE_MEMBERS(KaDbMLeaderObjectContextData);

  KaDbMLeaderObjectContextData();

  const KaDbMLeader::Context& contextData() const;
  // Refused (invalid input) as KaDbMLeader::setContextData refuses.
  KaResult setContextData(const KaDbMLeader::Context& context);

  // From data of this class: all of it; from a multileader: its context data; else nothing.
  void copyFrom(const KaRxObject* pSource) override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbMLeaderObjectContextDataPtr = KaSmartPtr<KaDbMLeaderObjectContextData>;

#endif
