#ifndef KA_DB_LAYER_INDEX_IMPL_H
#define KA_DB_LAYER_INDEX_IMPL_H

#include "KaArray.h"
#include "KaDbIndexImpl.h"
#include "KaSmartPtr.h"
#include "KaString.h"

class KaDbDatabase;
class KaDbIdBuffer;
class KaDbIndexUpdateData;
class KaDbLayerIndex;
class KaDbLayerTable;

class KA_EXPORT KaDbLayerIndexImpl : public KaDbIndexImpl
{
public:
  struct Item
  {
    KaString name;
    KaDbObjectId buffer; // hard owned
    KaInt32 count = 0;   // ids in the buffer when the entry was made
  };

  // The working state of a build: each layer with its buffer held open for write.
  struct MapItem
  {
    KaString name;
    KaSmartPtr<KaDbIdBuffer> pBuffer;
  };
  struct Map
  {
    KaArray<MapItem> items;
    KaDbIndexUpdateData* pUpdateData = nullptr; // the caller's; may be null
    KaDbDatabase* pDb = nullptr;
  };

  static KaDbLayerIndexImpl* getImpl(const KaDbLayerIndex* pIndex);
  KaDbObjectId getEntitiesOnLayer(const KaString& name) const;

  // One item per live layer in table order, each given its position as index data; the stored entries'
  // buffers are taken over by position (emptied when clear), new ones made for the layers beyond.
  void buildLayerMap(Map& map, const KaDbLayerTable* pLayers, bool clear) const;
  // The map becomes the stored entries; an erased layer whose buffer holds ids keeps its entry (and is
  // unerased where the table still reaches it), one with an empty buffer is left out.
  void saveData(const Map& map, const KaDbLayerTable* pLayers);

  KaArray<Item> m_entries;
};

#endif
