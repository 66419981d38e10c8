/*
 * Keeps the list of reactors told of annotation scale changes, and finds the shared manager
 * through the service dictionary. The free functions look the manager up at each call and return
 * false when there is none. The list holds bare pointers, so a reactor must be removed before it
 * is destroyed.
 */
#include "KaDbAnnotationScaleReactorMgr.h"
#include "KaDbAnnotationScaleReactor.h"
#include "KaError.h"
#include "KaRxInit.h"

#include <algorithm>

bool KaDbAnnotationScaleReactorMgr::addReactor(KaDbAnnotationScaleReactor* pReactor)
{
  const std::size_t before = m_reactors.size();
  // Removing first keeps a reactor in the list once; one added again moves to the end and hears
  // last.
  removeReactor(pReactor);
  m_reactors.push_back(pReactor);
  return m_reactors.size() == before;
}

bool KaDbAnnotationScaleReactorMgr::removeReactor(KaDbAnnotationScaleReactor* pReactor)
{
  const auto it = std::find(m_reactors.begin(), m_reactors.end(), pReactor);
  if (it == m_reactors.end())
    return true;
  m_reactors.erase(it);
  return false;
}

void KaDbAnnotationScaleReactorMgr::fire_AnnotationScaleChanged(const KaDbDatabase* pDb, const KaDbViewport* pViewport,
                                                                const KaDbAnnotationScale* pScale, bool initial)
{
  // A snapshot: a reactor may remove itself while it hears.
  const std::vector<KaDbAnnotationScaleReactor*> reactors = m_reactors;
  for (KaDbAnnotationScaleReactor* pReactor : reactors)
  {
    // Checked against the live list, as one reactor may have removed another that the snapshot
    // still holds. One added meanwhile waits for the next change.
    if (std::find(m_reactors.begin(), m_reactors.end(), pReactor) == m_reactors.end())
      continue;
    try
    {
      pReactor->annotationScaleChanged(pDb, pViewport, pScale, initial);
    }
    catch (const KaError&)
    {
      // One reactor's failure is its own; the change has happened for the others as well.
    }
  }
}

KaDbAnnotationScaleReactorMgr* kadbGetAnnotationScaleReactorMgr()
{
  KaRxDictionary* pServices = karxServiceDictionary();
  if (!pServices)
    return nullptr;
  KaRxObjectPtr p = pServices->getAt(KaString(L"ANNOTATION_SCALE_REACTOR_MANAGER"));
  // An entry of another type gives null. The raw pointer outlives p, so the manager must be kept
  // alive elsewhere, as by its dictionary entry.
  return dynamic_cast<KaDbAnnotationScaleReactorMgr*>(p.get());
}

bool kadbAddAnnotationScaleReactor(KaDbAnnotationScaleReactor* pReactor)
{
  KaDbAnnotationScaleReactorMgr* pManager = kadbGetAnnotationScaleReactorMgr();
  return pManager && pManager->addReactor(pReactor);
}

bool kadbRemoveAnnotationScaleReactor(KaDbAnnotationScaleReactor* pReactor)
{
  KaDbAnnotationScaleReactorMgr* pManager = kadbGetAnnotationScaleReactorMgr();
  return pManager && pManager->removeReactor(pReactor);
}
