/*
 * Walks a list of record ids by a signed index. start() and step() set the direction and the
 * skipping rule, then leave it to skip() to pass erased ids the same way. The walk is over when
 * the index is -1 or the size of the list.
 */
#include "KaDbSymbolTableIteratorImpl.h"
#include "KaDbObject.h"

bool KaDbSymbolTableIteratorImpl::isErased(const KaDbObjectId& id)
{
  if (id.isNull())
    return true;
  // A record not yet loaded is loaded first: its erased state comes with it.
  (void)id.openObject(KaDb::kForRead, true);
  return id.isErased();
}

void KaDbSymbolTableIteratorImpl::skip()
{
  if (!m_skipErased)
    return;
  while (!done() && isErased(m_items[static_cast<std::size_t>(m_position)]))
    m_position += m_direction;
}

void KaDbSymbolTableIteratorImpl::start(bool atBeginning, bool skipDeleted)
{
  // The size is cast before 1 is taken off, so an empty list gives -1, which done() takes as an
  // end.
  m_position = atBeginning ? 0 : static_cast<int>(m_items.size()) - 1;
  m_direction = atBeginning ? 1 : -1;
  m_skipErased = skipDeleted;
  skip();
}

bool KaDbSymbolTableIteratorImpl::done() const
{
  return m_position < 0 || static_cast<std::size_t>(m_position) >= m_items.size();
}

KaDbObjectId KaDbSymbolTableIteratorImpl::getRecordId() const
{
  return done() ? KaDbObjectId() : m_items[static_cast<std::size_t>(m_position)];
}

void KaDbSymbolTableIteratorImpl::step(bool forward, bool skipDeleted)
{
  m_skipErased = skipDeleted;
  m_direction = forward ? 1 : -1;
  // Past an end the index stays put; start() or seek() brings it back.
  if (!done())
    m_position += m_direction;
  skip();
}

bool KaDbSymbolTableIteratorImpl::seek(const KaDbObjectId& id)
{
  // The position found may be that of an erased record, since skip() is not called here.
  for (std::size_t i = 0; i < m_items.size(); ++i)
    if (m_items[i] == id)
    {
      m_position = static_cast<int>(i);
      return true;
    }
  return false;
}
