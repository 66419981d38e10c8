#ifndef KA_DB_BLOCK_TABLE_ITERATOR_IMPL_H
#define KA_DB_BLOCK_TABLE_ITERATOR_IMPL_H

#include "KaDbSymbolTableIteratorImpl.h"

// The state of a block table iterator: where it stands among the two slots and the indexed records
// (the common iterator), and the slots as the table held them when the iterator was made.
class KA_EXPORT KaDbBlockTableIteratorImpl : public KaDbSymbolTableIteratorImpl
{
public:
  enum State : int
  {
    kAtModelSpace = 0,
    kAtPaperSpace = 1,
    kInIndex = 2,
    kBeforeModelSpace = 3, // done, backwards past the model-space block
  };

  KaDbBlockTableIteratorImpl(std::vector<KaDbObjectId> items, const KaDbObjectId& modelSpaceId,
                             const KaDbObjectId& paperSpaceId);

  void start(bool atBeginning, bool skipDeleted) override;
  bool done() const override;
  KaDbObjectId getRecordId() const override;
  void step(bool forward, bool skipDeleted) override;
  bool seek(const KaDbObjectId& id) override;

  State state() const { return m_state; }

private:
  State m_state = kAtModelSpace;
  KaDbObjectId m_modelSpaceId;
  KaDbObjectId m_paperSpaceId;
};

#endif
