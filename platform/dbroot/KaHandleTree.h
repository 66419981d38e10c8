#ifndef KA_HANDLE_TREE_H
#define KA_HANDLE_TREE_H

#include "KaDbHandle.h"
#include "KaDbStubFactory.h"
#include "KaSmartPtr.h"

#include <map>

class KaHandleTreeIterator;

// The handle-to-stub map of one database. It owns its stubs: they are made and freed by its factory.
class KA_EXPORT KaHandleTree
{
public:
  explicit KaHandleTree(KaDbStubFactory* pFactory);
  virtual ~KaHandleTree();
  KaHandleTree(const KaHandleTree&) = delete;
  KaHandleTree& operator=(const KaHandleTree&) = delete;

  // The stub of a handle, or null.
  KaDbStub* getObjectId(const KaDbHandle& handle) const;
  // The stub of a handle, made and inserted when missing; null for the null handle.
  virtual KaDbStub* newObjectId(KaRxObject* pDatabase, const KaDbHandle& handle);
  // One past the largest handle held (1 for an empty tree).
  KaDbHandle nextAvailableHandle() const;
  KaUInt64 approxNumObjects() const { return m_stubs.size(); }
  KaDbStubFactory* factory() const { return m_pFactory.get(); }

private:
  friend class KaHandleTreeIterator;
  KaSmartPtr<KaDbStubFactory> m_pFactory;
  std::map<KaUInt64, KaDbStub*> m_stubs;
};

// Walks a handle tree in handle order.
class KA_EXPORT KaHandleTreeIterator
{
public:
  explicit KaHandleTreeIterator(const KaHandleTree& tree) : m_tree(tree), m_it(tree.m_stubs.begin()) {}
  bool done() const { return m_it == m_tree.m_stubs.end(); }
  KaDbStub* getCurrentObjectId() const { return done() ? nullptr : m_it->second; }
  void step()
  {
    if (!done())
      ++m_it;
  }

private:
  const KaHandleTree& m_tree;
  std::map<KaUInt64, KaDbStub*>::const_iterator m_it;
};

#endif
