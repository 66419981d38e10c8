#ifndef KA_DB_LAYER_INDEX_IMPL_H
#define KA_DB_LAYER_INDEX_IMPL_H

#include "KaArray.h"
#include "KaDbIndexImpl.h"
#include "KaString.h"

class KaDbLayerIndex;

class KA_EXPORT KaDbLayerIndexImpl : public KaDbIndexImpl
{
public:
  struct Item
  {
    KaString name;
    KaDbObjectId buffer; // hard owned
    KaInt32 count = 0;   // ids in the buffer when the entry was made
  };

  static KaDbLayerIndexImpl* getImpl(const KaDbLayerIndex* pIndex);
  KaDbObjectId getEntitiesOnLayer(const KaString& name) const;

  KaArray<Item> m_entries;
};

#endif
