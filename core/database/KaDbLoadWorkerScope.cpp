#include "KaDbLoadWorkerScope.h"

namespace
{
thread_local KaDbLoadWorkerScope* t_pScope = nullptr;
}

KaDbLoadWorkerScope::KaDbLoadWorkerScope() : m_pWas(t_pScope)
{
  t_pScope = this;
}

KaDbLoadWorkerScope::~KaDbLoadWorkerScope()
{
  t_pScope = m_pWas;
}

bool KaDbLoadWorkerScope::refuse()
{
  KaDbLoadWorkerScope* pScope = t_pScope;
  if (!pScope)
    return false;
  pScope->m_refused = true;
  return true;
}
