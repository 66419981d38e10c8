/*
 * Remembers the last owner handle text and its stub during a DXF read. Caches form a per-thread
 * chain: construction puts one on top and destruction restores the one below, so they must end in
 * reverse order on their own thread.
 */
#include "KaDbDxfOwnerCache.h"

#include "KaDbFilingContext.h"
#include "KaDxfValueKind.h"
#include "KaDbObjectId.h"

namespace
{
constinit thread_local KaDbDxfOwnerCache* t_pOwnerCache = nullptr;
} // namespace

KaDbDxfOwnerCache::KaDbDxfOwnerCache(KaDbDatabase* pDb, KaDbFilerController* pController)
  : m_pDb(pDb), m_pController(pController), m_pContext(KaDbFilingContext::of(pController)),
    m_reference(kaVisitDxfValueKind(KaDxfCode::_getType(330), [](auto kind) { return decltype(kind)::kReference; })),
    m_pOuter(t_pOwnerCache)
{
  t_pOwnerCache = this;
}

KaDbDxfOwnerCache::~KaDbDxfOwnerCache()
{
  t_pOwnerCache = m_pOuter;
}

KaDbDxfOwnerCache* KaDbDxfOwnerCache::current()
{
  return t_pOwnerCache;
}

void KaDbDxfOwnerCache::keep(std::string_view text, KaDbStub* pStub, const KaDbDatabase* pDb,
                             const KaDbFilerController* pController)
{
  // The same handle text can name another object in another database, so foreign filers are
  // ignored.
  if (pDb != m_pDb || pController != m_pController)
    return;
  m_text.assign(text);
  m_pStub = pStub;
}

void KaDbDxfOwnerCache::addReference(KaDbStub* pStub) const
{
  // A controller without a filing context is told nothing.
  if (m_pContext)
    m_pContext->filingAddReference(KaDbObjectId(pStub), static_cast<KaDb::ReferenceType>(m_reference));
}
