#ifndef KA_DB_LINETYPE_TABLE_ITERATOR_IMPL_H
#define KA_DB_LINETYPE_TABLE_ITERATOR_IMPL_H

#include "KaDbSymbolTableIteratorImpl.h"

// The linetype walk's state: the base walk over the named records and where it stands.
class KA_EXPORT KaDbLinetypeTableIteratorImpl : public KaDbSymbolTableIteratorImpl
{
public:
  enum Position
  {
    kOnByBlock = 0,
    kOnByLayer = 1,
    kOnNamed = 2,
    kBeforeByBlock = 3, // finished in reverse
  };

  KaDbLinetypeTableIteratorImpl(std::vector<KaDbObjectId> items, const KaDbObjectId& byBlock,
                                const KaDbObjectId& byLayer)
      : KaDbSymbolTableIteratorImpl({}), m_named(std::move(items)), m_byBlock(byBlock), m_byLayer(byLayer)
  {
  }

  void start(bool atBeginning, bool skipDeleted) override;
  bool done() const override;
  KaDbObjectId getRecordId() const override;
  void step(bool forward, bool skipDeleted) override;
  bool seek(const KaDbObjectId& id) override;

private:
  // Its own walk over the named records: the base's steps call back into the overrides here.
  KaDbSymbolTableIteratorImpl m_named;
  KaDbObjectId m_byBlock;
  KaDbObjectId m_byLayer;
  int m_position = kOnByBlock;
  bool m_forward = true;
};

#endif
