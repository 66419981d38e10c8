/*
 * Owns a list of relations and passes a layer when all of them hold.
 */
#include "KaLyAndExpr.h"

KaLyAndExprImpl::KaLyAndExprImpl(const KaArray<KaLyRelExpr*>& relations) : m_relations(relations) {}

KaLyAndExprImpl::~KaLyAndExprImpl()
{
  for (KaLyRelExpr* pRelation : m_relations)
    delete pRelation;
}

bool KaLyAndExprImpl::filter(const KaDbLayerTableRecord* pLayer, KaDbDatabase* pDb) const
{
  bool all = true;
  // The call stands left of &&, so an earlier false skips none.
  for (KaLyRelExpr* pRelation : m_relations)
    all = static_cast<KaLyRelExprImpl*>(pRelation)->filter(pLayer, pDb) && all;
  return all;
}
