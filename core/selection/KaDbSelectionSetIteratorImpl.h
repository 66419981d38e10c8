/*
 * Walks a set by position in its id list and asks the set itself for everything else. Past the end
 * the answers are a null id, a null method, no paths and false.
 */
#ifndef KA_DB_SELECTION_SET_ITERATOR_IMPL_H
#define KA_DB_SELECTION_SET_ITERATOR_IMPL_H

#include "KaDbSelectionSetImpl.h"
#include "KaDbSelectionSetIterator.h"

class KA_EXPORT KaDbSelectionSetIteratorImpl : public KaDbSelectionSetIterator
{
public:
  explicit KaDbSelectionSetIteratorImpl(const KaDbSelectionSetImpl* pSet)
      : m_pSet(const_cast<KaDbSelectionSetImpl*>(pSet))
  {
  }

  KaDbSelectionMethodPtr method() const override { return done() ? KaDbSelectionMethodPtr() : m_pSet->method(objectId()); }
  bool done() const override { return m_at >= m_pSet->ids().size(); }
  bool next() override
  {
    if (done())
      return false;
    ++m_at;
    return !done();
  }
  int subentCount() const override { return done() ? 0 : m_pSet->subentCount(objectId()); }
  bool getSubentity(int index, KaDbFullSubentPath& path) const override
  {
    return !done() && m_pSet->getSubentity(objectId(), index, path);
  }
  KaDbObjectId objectId() const override { return done() ? KaDbObjectId() : m_pSet->ids()[m_at]; }

private:
  KaSmartPtr<KaDbSelectionSetImpl> m_pSet;
  /* Removing an earlier id shifts the list: at position 2 of A, B, C, D, removing A puts D there,
     and next() then passes it by. */
  std::size_t m_at = 0;
};

#endif
