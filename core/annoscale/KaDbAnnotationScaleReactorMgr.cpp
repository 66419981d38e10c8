#include "KaDbAnnotationScaleReactorMgr.h"

#include "KaDbAnnotationScaleReactor.h"
#include "KaError.h"

#include <algorithm>

void KaDbAnnotationScaleReactorMgr::addReactor(KaDbAnnotationScaleReactor* pReactor)
{
  if (pReactor && std::find(m_reactors.begin(), m_reactors.end(), pReactor) == m_reactors.end())
    m_reactors.push_back(pReactor);
}

void KaDbAnnotationScaleReactorMgr::removeReactor(KaDbAnnotationScaleReactor* pReactor)
{
  m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), pReactor), m_reactors.end());
}

void KaDbAnnotationScaleReactorMgr::fire_AnnotationScaleChanged(const KaDbDatabase* pDb, const KaDbViewport* pViewport,
                                                                const KaDbAnnotationScale* pScale, bool first) const
{
  const std::vector<KaDbAnnotationScaleReactor*> snapshot = m_reactors;
  for (KaDbAnnotationScaleReactor* pReactor : snapshot)
  {
    if (std::find(m_reactors.begin(), m_reactors.end(), pReactor) == m_reactors.end())
      continue;
    try
    {
      pReactor->annotationScaleChanged(pDb, pViewport, pScale, first);
    }
    catch (const KaError&)
    {
      // One reactor's failure is its own; the change has happened for the others as well.
    }
  }
}
