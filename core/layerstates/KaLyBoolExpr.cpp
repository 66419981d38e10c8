/*
 * Owns the AND-nodes of a filter expression and passes a layer when one of them holds.
 */
#include "KaLyBoolExpr.h"

KaLyBoolExprImpl::KaLyBoolExprImpl(const KaArray<KaLyAndExpr*>& alternatives) : m_alternatives(alternatives) {}

KaLyBoolExprImpl::~KaLyBoolExprImpl()
{
  for (KaLyAndExpr* pAlternative : m_alternatives)
    delete pAlternative;
}

bool KaLyBoolExprImpl::filter(const KaDbLayerTableRecord* pLayer, KaDbDatabase* pDb) const
{
  // Needed because the loop below would leave an empty list false.
  if (m_alternatives.isEmpty())
    return true;
  bool any = false;
  for (KaLyAndExpr* pAlternative : m_alternatives)
    any = static_cast<KaLyAndExprImpl*>(pAlternative)->filter(pLayer, pDb) || any;
  return any;
}
