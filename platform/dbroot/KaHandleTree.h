#ifndef KA_HANDLE_TREE_H
#define KA_HANDLE_TREE_H

#include "KaDbHandle.h"
#include "KaDbStubFactory.h"
#include "KaSmartPtr.h"

#include <cstddef>
#include <vector>

class KaHandleTreeIterator;

// The handle-to-stub map of one database. It owns its stubs: they are made and freed by its factory.
// Handles are kept in sorted runs of bounded length: a drawing is read in handle order, so nearly every
// insertion is an append, and the many whole-drawing walks read memory in sequence. A run holds the stubs
// alone (8 bytes an object): their handles are read from the stubs.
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
  // The stubs of rising handles, each made where missing, inserted in one pass over the tree: a drawing's read
  // makes one for every handle of its map, where one newObjectId each (placed before the few far handles its
  // header made) cost 200 instructions beside the stub's own making. next gives the handles one by one (false
  // at the end); a handle not above the one before fails with eInvalidInput. A failure leaves the tree as it was.
  // met, where given, is told of each handle's stub in the same pass, in order, and whether it was made (a
  // failure frees the made ones again): the caller needs no second walk beside the handles.
  void newObjectIds(KaRxObject* pDatabase, bool (*next)(void* pContext, KaUInt64& handle), void* pContext,
                    void (*met)(void* pContext, KaDbStub* pStub, bool made) = nullptr);
  // One past the largest handle held (1 for an empty tree).
  KaDbHandle nextAvailableHandle() const;
  // Read without the tree's lock (a worker of a multi-threaded load sizes a list by it while another adds stubs):
  // the count is stored and loaded whole.
  KaUInt64 approxNumObjects() const { return __atomic_load_n(&m_count, __ATOMIC_RELAXED); }
  KaDbStubFactory* factory() const { return m_pFactory.get(); }

private:
  friend class KaHandleTreeIterator;
  using Run = std::vector<KaDbStub*>;
  static constexpr std::size_t kRunCapacity = 512;

  // The run that holds the handle or would hold it, and the place in it.
  void locate(KaUInt64 handle, std::size_t& run, std::size_t& pos) const;

  KaSmartPtr<KaDbStubFactory> m_pFactory;
  std::vector<Run> m_runs;           // non-empty, ordered, each sorted
  std::vector<KaUInt64> m_lastKeys;  // the last handle of each run, searched first
  void setCount(std::size_t count) { __atomic_store_n(&m_count, count, __ATOMIC_RELAXED); }
  std::size_t m_count = 0;
  KaUInt64 m_changes = 0;            // insertions, so that walks can find their place again
  // The place after the last handle inserted before others (see locate).
  std::size_t m_hintRun = SIZE_MAX;
  std::size_t m_hintPos = 0;
};

// Walks a handle tree in handle order. Stubs inserted during the walk are met when their handle lies
// ahead of the current one, as in an ordered map.
// Inline: a save walks the whole tree a dozen times, and a call into the library for each step, test and
// read cost more than the walk itself.
class KA_EXPORT KaHandleTreeIterator
{
public:
  explicit KaHandleTreeIterator(const KaHandleTree& tree);
  bool done() const
  {
    if (m_changes != m_tree.m_changes)
      resync();
    return !m_pEntry;
  }
  KaDbStub* getCurrentObjectId() const { return done() ? nullptr : *m_pEntry; }
  void step()
  {
    if (done())
      return;
    if (++m_pEntry == m_pRunEnd)
      nextRun();
    else
      m_pCurrent = *m_pEntry;
  }

private:
  // After an insertion the places may have moved: find the current handle again.
  void resync() const;
  // The first entry of the run after the current one, or the end.
  void nextRun() const;

  const KaHandleTree& m_tree;
  mutable KaDbStub* const* m_pEntry = nullptr; // null at the end: an ended walk stays ended
  mutable KaDbStub* const* m_pRunEnd = nullptr;
  mutable std::size_t m_run = 0;
  // The current stub, kept for resync: an insertion may move the entries, never the stubs.
  mutable KaDbStub* m_pCurrent = nullptr;
  mutable KaUInt64 m_changes = 0;
};

#endif
