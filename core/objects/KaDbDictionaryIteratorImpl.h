/*
 * Walks a dictionary's entries through one iterator template, forward or backward. The container
 * type chooses the access specialization and so the order: a KaDbDictionaryImpl is read through
 * its index, an ItemArray slot by slot. The constructor picks the starting end, and next() moves
 * by m_step; both then call skip() to pass erased entries when asked to. Size and items are read
 * from the container at each call, so no count is kept here.
 */
#ifndef KA_DB_DICTIONARY_ITERATOR_IMPL_H
#define KA_DB_DICTIONARY_ITERATOR_IMPL_H

#include "KaDbDictionary.h"
#include "KaDbDictionaryImpl.h"
#include "KaDbDictionaryIterator.h"
#include "KaRxObjectImpl.h"

// How the iterator sees its container: sorted walks count index positions, the others count slots.
template <class Container>
struct KaDbDictionaryIteratorAccess;

template <>
struct KaDbDictionaryIteratorAccess<KaDbDictionaryImpl>
{
  static KaUInt32 size(const KaDbDictionaryImpl& c) { return c.index().size(); }
  // Two lookups: with an index of {2, 0, 1}, position 0 gives the item in slot 2.
  static const KaDbDictItem& item(const KaDbDictionaryImpl& c, KaUInt32 pos) { return c.items()[c.index()[pos]]; }
};

template <>
struct KaDbDictionaryIteratorAccess<KaDbDictionaryImpl::ItemArray>
{
  static KaUInt32 size(const KaDbDictionaryImpl::ItemArray& c) { return c.size(); }
  static const KaDbDictItem& item(const KaDbDictionaryImpl::ItemArray& c, KaUInt32 pos) { return c[pos]; }
};

// The concrete iterator; it keeps the dictionary alive and reads its live container, so entries removed
// during an insertion-order walk show up as blank slots that the walk skips.
template <class Container>
class KaDbDictionaryIteratorImpl : public KaDbDictionaryIterator
{
  using Access = KaDbDictionaryIteratorAccess<Container>;

public:
  KaDbDictionaryIteratorImpl(const KaDbDictionary* pDictionary, Container* pContainer, int step, bool skipErased)
      : m_pDictionary(const_cast<KaDbDictionary*>(pDictionary)), m_pContainer(pContainer), m_step(step),
        m_skipErased(skipErased)
  {
    // A backward walk of an empty container starts at 0 - 1 = -1, which done() already takes as
    // the end.
    m_position = step > 0 ? 0 : static_cast<KaInt32>(size()) - 1;
    skip();
  }

  // One unsigned comparison covers both ends: stepping back from 0 gives -1, which as unsigned
  // exceeds any real size.
  bool done() const override { return static_cast<KaUInt32>(m_position) >= size(); }

  bool next() override
  {
    if (done())
      return false;
    m_position += m_step;
    skip();
    return !done();
  }

  KaString name() const override { return done() ? KaString() : Access::item(*m_pContainer, pos()).key; }
  KaDbObjectId objectId() const override
  {
    return done() ? KaDbObjectId() : Access::item(*m_pContainer, pos()).id;
  }
  KaDbObjectPtr getObject(KaDb::OpenMode mode) override { return objectId().openObject(mode, false); }

  // Linear search from position 0, whatever the walk's direction; the first match wins, and a miss
  // leaves the position as it was.
  bool setPosition(const KaDbObjectId& id) override
  {
    const KaUInt32 n = size();
    for (KaUInt32 i = 0; i < n; ++i)
      if (Access::item(*m_pContainer, i).id == id)
      {
        m_position = static_cast<KaInt32>(i);
        return true;
      }
    return false;
  }

private:
  KaUInt32 size() const { return Access::size(*m_pContainer); }
  KaUInt32 pos() const { return static_cast<KaUInt32>(m_position); }
  void skip()
  {
    if (!m_skipErased)
      return;
    // done() must be tested first, since item() does no range check of its own.
    while (!done() && Access::item(*m_pContainer, pos()).isErased())
      m_position += m_step;
  }

  KaDbObjectPtr m_pDictionary;
  Container* m_pContainer;
  KaInt32 m_position = 0;
  int m_step;
  bool m_skipErased;
};

#endif
