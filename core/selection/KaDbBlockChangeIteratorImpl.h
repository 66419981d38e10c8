#ifndef KA_DB_BLOCK_CHANGE_ITERATOR_IMPL_H
#define KA_DB_BLOCK_CHANGE_ITERATOR_IMPL_H

#include "KaArray.h"
#include "KaDbBlockChangeIterator.h"
#include "KaDbIndexUpdateDataImpl.h"

// The change list of one block; the public object lives inside it and points back.
class KA_EXPORT KaDbBlockChangeIteratorImpl
{
public:
  KaDbBlockChangeIteratorImpl() : m_public(this) {}
  KaDbBlockChangeIteratorImpl(const KaDbBlockChangeIteratorImpl&) = delete;
  KaDbBlockChangeIteratorImpl& operator=(const KaDbBlockChangeIteratorImpl&) = delete;

  KaDbBlockChangeIterator* publicObject() { return &m_public; }
  static KaDbBlockChangeIteratorImpl* getImpl(KaDbBlockChangeIterator* p) { return p ? p->m_pImpl : nullptr; }
  // Empties the list and clears the recorded mark of every id in it.
  void clear();

  KaDbBlockChangeIterator m_public;
  KaArray<KaDbObjectId> m_changed;
  int m_cursor = 0;
  mutable KaDbIndexUpdateDataImpl m_updateData;
};

#endif
