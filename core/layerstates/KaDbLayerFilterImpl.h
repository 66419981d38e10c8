/*
 * Holds the layer names that KaDbLayerFilter edits and files, in list order.
 */
#ifndef KA_DB_LAYER_FILTER_IMPL_H
#define KA_DB_LAYER_FILTER_IMPL_H

#include "KaArray.h"
#include "KaDbFilterImpl.h"
#include "KaString.h"

class KaDbLayerFilter;

class KA_EXPORT KaDbLayerFilterImpl : public KaDbFilterImpl
{
public:
  static KaDbLayerFilterImpl* getImpl(const KaDbLayerFilter* pFilter);

  KaArray<KaString> m_names;
};

#endif
