/*
 * Walks the two slot records and then a list of indexed records as one sequence. A state tells
 * which part the walk is in, and calls are passed to the common list iterator only while it is in
 * the index. start() or seek() sets the place, step() moves it across the borders between the
 * parts, and done() and getRecordId() answer from the state.
 */
#include "KaDbBlockTableIterator.h"
#include "KaDbBlockTableIteratorImpl.h"

KA_RX_DEFINE_TABLE_MEMBERS(KaDbBlockTableIterator, KaDbSymbolTableIterator, KA_RX_NO_CONSTRUCTOR);

KaDbBlockTableIterator::KaDbBlockTableIterator(KaDbBlockTableIteratorImpl* pImpl) : KaDbSymbolTableIterator(pImpl) {}

KaDbBlockTableIteratorImpl::KaDbBlockTableIteratorImpl(std::vector<KaDbObjectId> items,
                                                       const KaDbObjectId& modelSpaceId,
                                                       const KaDbObjectId& paperSpaceId)
    : KaDbSymbolTableIteratorImpl(std::move(items)), m_modelSpaceId(modelSpaceId), m_paperSpaceId(paperSpaceId)
{
}

void KaDbBlockTableIteratorImpl::start(bool atBeginning, bool skipDeleted)
{
  // Forwards the common iterator starts when the walk reaches the indexed records: its skipping asks
  // done(), which answers for the slots until then.
  m_state = atBeginning ? kAtModelSpace : kInIndex;
  if (!atBeginning)
    KaDbSymbolTableIteratorImpl::start(false, skipDeleted);
}

bool KaDbBlockTableIteratorImpl::done() const
{
  // The walk ends in two ways: backwards past model space, or in the index when the list walk is
  // over. On a slot it is never done.
  return m_state == kBeforeModelSpace || (m_state == kInIndex && KaDbSymbolTableIteratorImpl::done());
}

KaDbObjectId KaDbBlockTableIteratorImpl::getRecordId() const
{
  switch (m_state)
  {
  case kInIndex:
    return KaDbSymbolTableIteratorImpl::getRecordId();
  case kAtPaperSpace:
    return m_paperSpaceId;
  default:
    return m_modelSpaceId;
  }
}

void KaDbBlockTableIteratorImpl::step(bool forward, bool skipDeleted)
{
  if (forward)
  {
    if (m_state == kAtModelSpace)
      m_state = kAtPaperSpace;
    else if (m_state == kAtPaperSpace)
    {
      m_state = kInIndex;
      // A forward start() left the list walk unstarted, so it begins here, on leaving paper space.
      KaDbSymbolTableIteratorImpl::start(true, skipDeleted);
    }
    else
      KaDbSymbolTableIteratorImpl::step(true, skipDeleted);
    return;
  }
  if (m_state == kInIndex)
  {
    KaDbSymbolTableIteratorImpl::step(false, skipDeleted);
    // Stepping back from the first indexed record finishes the list walk, which here means moving
    // to paper space, not the end.
    if (KaDbSymbolTableIteratorImpl::done())
      m_state = kAtPaperSpace;
  }
  else if (m_state == kAtPaperSpace)
    m_state = kAtModelSpace;
  else
    m_state = kBeforeModelSpace;
}

bool KaDbBlockTableIteratorImpl::seek(const KaDbObjectId& id)
{
  if (id == m_modelSpaceId)
  {
    m_state = kAtModelSpace;
    return true;
  }
  if (id == m_paperSpaceId)
  {
    m_state = kAtPaperSpace;
    return true;
  }
  // The state moves to the index even if the id is not found there.
  m_state = kInIndex;
  return KaDbSymbolTableIteratorImpl::seek(id);
}
