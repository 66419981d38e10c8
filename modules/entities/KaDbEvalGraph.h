#ifndef KA_DB_EVAL_GRAPH_H
#define KA_DB_EVAL_GRAPH_H

#include "KaDbObject.h"

#include <vector>

// The graph of the expressions a solid's history evaluates (ACAD_EVALUATION_GRAPH): its nodes, each
// owning its expression, with the ids of its first and last incoming and outgoing edges. A graph with
// edges of its own list stays carried (no drawing has shown their form). DWG 2013 and later and DXF 2013
// and later hold it; older targets get a proxy.
class KaDbEvalGraph : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbEvalGraph);

  KaDbEvalGraph();

  std::vector<KaDbObjectId> nodeExpressions() const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbEvalGraphPtr = KaSmartPtr<KaDbEvalGraph>;

#endif
