#include "KaDbEntityPaperSpaceScope.h"

namespace
{
thread_local const KaDbEntityPaperSpaceScope* t_pScope = nullptr;
} // namespace

KaDbEntityPaperSpaceScope::KaDbEntityPaperSpaceScope(const KaDbDatabase* pDb, const KaDbObjectId& paperSpaceId,
                                                     const KaDbObjectId& modelSpaceId)
    : m_pDb(pDb), m_paperSpaceId(paperSpaceId), m_modelSpaceId(modelSpaceId), m_pOuter(t_pScope)
{
  t_pScope = this;
}

KaDbEntityPaperSpaceScope::~KaDbEntityPaperSpaceScope()
{
  t_pScope = m_pOuter;
}

bool KaDbEntityPaperSpaceScope::spacesOf(const KaDbDatabase* pDb, KaDbObjectId& paperSpaceId,
                                         KaDbObjectId& modelSpaceId)
{
  const KaDbEntityPaperSpaceScope* pScope = t_pScope;
  if (!pScope || !pDb || pScope->m_pDb != pDb)
    return false;
  paperSpaceId = pScope->m_paperSpaceId;
  modelSpaceId = pScope->m_modelSpaceId;
  return true;
}
