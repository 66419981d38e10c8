#ifndef KA_DB_BLOCK_CHANGE_ITERATOR_H
#define KA_DB_BLOCK_CHANGE_ITERATOR_H

#include "KaDbObjectId.h"

class KaDbBlockChangeIteratorImpl;
class KaDbIndexUpdateData;

// The entities of a block changed since the last index update, in recording order.
class KA_EXPORT KaDbBlockChangeIterator
{
public:
  void start();
  bool done();
  KaDbObjectId id() const;
  void next();
  // The current id with its index flags (modified reported clear for an erased id) and data word.
  void curIdInfo(KaDbObjectId& id, KaUInt8& flags, KaUInt32& data) const;
  void setCurIdInfo(KaUInt8 flags, KaUInt32 data);
  // Takes the changed ids as its own id list when that is empty.
  KaDbIndexUpdateData* updateData() const;
  void clearProcessedFlags();

private:
  friend class KaDbBlockChangeIteratorImpl;
  explicit KaDbBlockChangeIterator(KaDbBlockChangeIteratorImpl* pImpl) : m_pImpl(pImpl) {}
  KaDbBlockChangeIterator(const KaDbBlockChangeIterator&) = delete;
  KaDbBlockChangeIterator& operator=(const KaDbBlockChangeIterator&) = delete;
  KaDbBlockChangeIteratorImpl* m_pImpl;
};

#endif
