#ifndef KA_DB_SH_HISTORY_H
#define KA_DB_SH_HISTORY_H

#include "KaDbObject.h"

// The history of a 3D solid (ACSH_HISTORY_CLASS in the solid's extension dictionary): the graph of the
// operations that made it, owned, and whether the history is shown and recorded. DWG 2013 and later and
// DXF 2013 and later hold it; older targets get a proxy.
class KaDbShHistory : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbShHistory);

  KaDbShHistory();

  KaDbObjectId evaluationGraph() const;
  bool showHistory() const;
  bool recordHistory() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbShHistoryPtr = KaSmartPtr<KaDbShHistory>;

#endif
