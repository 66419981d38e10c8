#ifndef KA_DB_LAYER_INDEX_ITERATOR_H
#define KA_DB_LAYER_INDEX_ITERATOR_H

#include "KaArray.h"
#include "KaDbFilteredBlockIterator.h"
#include "KaDbIdBufferIterator.h"
#include "KaDbLayerIndex.h"

class KaDbLayerFilter;

// The walk of a layer index for a layer filter: the id buffers of the filter's layers, in its order.
class KA_EXPORT KaDbLayerIndexIterator : public KaDbFilteredBlockIterator
{
public:
  // KaError 21 for a layer the index holds no buffer for.
  KaDbLayerIndexIterator(const KaDbLayerIndex* pIndex, const KaDbLayerFilter* pFilter);
  static KaDbFilteredBlockIteratorPtr createObject(const KaDbLayerIndex* pIndex, const KaDbLayerFilter* pFilter);

  void start() override;
  KaDbObjectId next() override;
  KaDbObjectId id() const override;
  bool seek(const KaDbObjectId& id) override;
  double estimatedHitFraction() const override { return 0.0; }
  bool accepts(const KaDbObjectId&) const override { return true; }

private:
  // From the cursor on, the first buffer that holds an id, started.
  void settle();

  KaDbObjectPtr m_pIndex;
  KaArray<KaDbIdBufferIteratorPtr> m_buffers;
  unsigned m_cursor = 0;
};

#endif
