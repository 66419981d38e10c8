/*
 * Walks a block by handing each call on to an entity iterator that start() makes afresh. Until
 * then, or when the block is null, next() and id() give a null id and seek() gives false.
 */
#include "KaDbBlockIteratorImpl.h"
#include "KaDbBlockTableRecord.h"

KaDbBlockIteratorImpl::KaDbBlockIteratorImpl(const KaDbBlockTableRecord* pBlock)
    : m_pBlock(const_cast<KaDbBlockTableRecord*>(pBlock))
{
}

void KaDbBlockIteratorImpl::start()
{
  const auto* pBlock = static_cast<const KaDbBlockTableRecord*>(m_pBlock.get());
  m_pEntities = pBlock ? pBlock->newIterator(true, true, false) : KaDbObjectIteratorPtr();
}

KaDbObjectId KaDbBlockIteratorImpl::next()
{
  if (m_pEntities.isNull())
    return KaDbObjectId();
  // Steps before it reads, so the entity current after start() is had from id(), not from here.
  m_pEntities->step(true, true);
  return m_pEntities->objectId();
}

KaDbObjectId KaDbBlockIteratorImpl::id() const
{
  return m_pEntities.isNull() ? KaDbObjectId() : m_pEntities->objectId();
}

bool KaDbBlockIteratorImpl::seek(const KaDbObjectId& id)
{
  return !m_pEntities.isNull() && m_pEntities->seek(id);
}
