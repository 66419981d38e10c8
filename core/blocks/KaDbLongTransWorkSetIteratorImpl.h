/*
 * Declares an iterator over a long transaction's work set; it holds a pointer to the caller's map,
 * a position in it and two switches for including removed and secondary entries.
 */
#ifndef KA_DB_LONG_TRANS_WORK_SET_ITERATOR_IMPL_H
#define KA_DB_LONG_TRANS_WORK_SET_ITERATOR_IMPL_H

#include "KaDbLongTransWorkSetIterator.h"

#include <map>

// The walk over a work set it does not own: the long transaction must outlive it.
class KA_EXPORT KaDbLongTransWorkSetIteratorImpl : public KaDbLongTransWorkSetIterator
{
public:
  using WorkSet = std::map<KaDbObjectId, KaUInt8>;

  // pWorkSet is dereferenced here and must not be null; the position begins at the end of the map.
  explicit KaDbLongTransWorkSetIteratorImpl(const WorkSet* pWorkSet) : m_pWorkSet(pWorkSet), m_pos(pWorkSet->end()) {}

  void start(bool includeRemoved, bool includeSecondary) override;
  bool done() override;
  void step() override;
  KaDbObjectId objectId() const override;
  bool curObjectIsErased() const override;
  bool curObjectIsRemoved() const override;
  bool curObjectIsPrimary() const override;

private:
  bool accepted(KaUInt8 flags) const;
  void skipRejected();

  const WorkSet* m_pWorkSet;
  WorkSet::const_iterator m_pos;
  bool m_includeRemoved = false;
  bool m_includeSecondary = false;
};

#endif
