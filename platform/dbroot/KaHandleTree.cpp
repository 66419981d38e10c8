#include "KaHandleTree.h"
#include "KaError.h"

KaHandleTree::KaHandleTree(KaDbStubFactory* pFactory) : m_pFactory(pFactory)
{
  if (!pFactory)
    throw KaError(eNullObjectPointer);
}

KaHandleTree::~KaHandleTree()
{
  // Freeing a stub may release its object, whose destructor may look other handles up: free one by one.
  while (!m_stubs.empty())
  {
    auto it = std::prev(m_stubs.end());
    KaDbStub* pStub = it->second;
    m_stubs.erase(it);
    m_pFactory->freeStub(pStub);
  }
}

KaDbStub* KaHandleTree::getObjectId(const KaDbHandle& handle) const
{
  auto it = m_stubs.find(handle);
  return it == m_stubs.end() ? nullptr : it->second;
}

KaDbStub* KaHandleTree::newObjectId(KaRxObject* pDatabase, const KaDbHandle& handle)
{
  if (handle.isNull())
    return nullptr;
  auto it = m_stubs.lower_bound(handle);
  if (it != m_stubs.end() && it->first == static_cast<KaUInt64>(handle))
    return it->second;
  KaDbStub* pStub = m_pFactory->createStub(pDatabase, handle);
  m_stubs.emplace_hint(it, handle, pStub);
  return pStub;
}

KaDbHandle KaHandleTree::nextAvailableHandle() const
{
  return m_stubs.empty() ? KaDbHandle(1) : KaDbHandle(m_stubs.rbegin()->first + 1);
}
