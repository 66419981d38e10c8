#include "KaDbLoadWorkerScope.h"

#include <atomic>

namespace
{
thread_local KaDbLoadWorkerScope* t_pScope = nullptr;
// Asked at every release of a multi-threaded load.
thread_local bool t_placing = false;
// Threads with a scope alive, each counted for its outermost scope: a scope per object inside a worker's own
// touches no word the workers share. None: no thread is a worker, this one included (a thread sees its own
// count), and the opens of a DXF read pass without a thread-local look-up each.
std::atomic<unsigned> g_nScopes{0};
}

KaDbLoadWorkerScope::KaDbLoadWorkerScope() : m_pWas(t_pScope)
{
  if (!m_pWas)
    g_nScopes.fetch_add(1, std::memory_order_relaxed);
  t_pScope = this;
}

KaDbLoadWorkerScope::~KaDbLoadWorkerScope()
{
  t_pScope = m_pWas;
  if (!m_pWas)
    g_nScopes.fetch_sub(1, std::memory_order_relaxed);
}

bool KaDbLoadWorkerScope::refuse()
{
  if (g_nScopes.load(std::memory_order_relaxed) == 0)
    return false;
  KaDbLoadWorkerScope* pScope = t_pScope;
  if (!pScope)
    return false;
  pScope->m_refused = true;
  return true;
}

void KaDbLoadWorkerScope::setPlacing(bool placing)
{
  t_placing = placing;
}

bool KaDbLoadWorkerScope::placing()
{
  return t_placing;
}

KaDbStub* KaDbLoadWorkerScope::stubOf(KaUInt64 handle)
{
  if (g_nScopes.load(std::memory_order_relaxed) == 0)
    return nullptr;
  const KaDbLoadWorkerScope* pScope = t_pScope;
  return pScope && handle < pScope->m_nStubs ? pScope->m_pStubs[handle] : nullptr;
}
