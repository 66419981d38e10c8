#ifndef KA_LY_SYSTEM_INTERNALS_H
#define KA_LY_SYSTEM_INTERNALS_H

#include "KaLyLayerFilter.h"

// The door to a filter's record, for the filter classes and the manager.
class KaLySystemInternals
{
public:
  static KaLyLayerFilterImpl* getImpl(const KaLyLayerFilter* pFilter) { return pFilter->m_pImpl; }
  // The filter owns the record from now on.
  static void setImpl(KaLyLayerFilter* pFilter, KaLyLayerFilterImpl* pImpl) { pFilter->m_pImpl = pImpl; }
};

#endif
