/*
 * Gives a reloaded viewport its kept graphics view, through a link shared by all resolvers; the
 * base class first restores the cache node.
 */
#include "KaObjUnloadResolverEx.h"
#include "KaDbObject.h"
#include "KaError.h"

#include <atomic>

namespace
{
std::atomic<const KaObjUnloadResolverEx::ViewLink*> g_pViewLink{nullptr};
}

void KaObjUnloadResolverEx::setViewLink(const ViewLink* pLink)
{
  g_pViewLink = pLink;
}

const KaObjUnloadResolverEx::ViewLink* KaObjUnloadResolverEx::viewLink()
{
  return g_pViewLink;
}

void KaObjUnloadResolverEx::restoreLoaded(KaDbObject* pObject) const
{
  KaObjUnloadResolver::restoreLoaded(pObject);
  if (m_pGsView.isNull())
    return;
  // Read once, so that the test and the call use the same link.
  const ViewLink* pLink = g_pViewLink;
  if (!pLink)
    throw KaError(eNotImplementedYet,
                  KaString(L"giving a viewport its graphics view back needs the viewports of the core library, not installed"));
  pLink->set(pObject, m_pGsView.get());
}
