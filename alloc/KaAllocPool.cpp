#include "KaAllocPool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#include <sys/mman.h>

#ifdef KA_ALLOC_CHECK
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>
#endif

namespace
{
// Blocks come in steps of 8 bytes. A size of 8 mod 16 cannot hold an object that needs 16-byte alignment
// (an object's size is a multiple of its alignment), so such blocks lie 8 bytes apart from the 16-byte
// grid; every other size starts on it, as spans start on it and such a size steps by multiples of 16.
constexpr size_t kGrain = 8;
constexpr size_t kSizes = KaAllocPool::kLargest / kGrain;
// The address range is reserved once and committed a chunk at a time; each span holds one size.
constexpr size_t kReserve = KaAllocPool::kReserve;
constexpr size_t kChunk = size_t(2) << 20;
// Small spans: each size a drawing uses little (dozens of them) holds one span, all of it in memory
// once its huge page is touched.
constexpr size_t kSpanShift = 14;
constexpr size_t kSpan = size_t(1) << kSpanShift;
constexpr size_t kSpans = kReserve / kSpan;
// The system's page: blocks are touched a page at a time.
constexpr size_t kPage = 4096;
// Blocks moved between a thread and the shared lists at a time, and the most a thread keeps of a size.
constexpr unsigned kBatch = 32;
constexpr unsigned kKeep = 256;

struct Node
{
  Node* pNext;
#ifdef KA_ALLOC_CHECK
  std::uint64_t mark;
#endif
};

#ifdef KA_ALLOC_CHECK
// A freed block carries a mark and a fill until it is given again: a second free of it, or a write into it
// after its free, ends the process with the stack of the thread that found it. The pool otherwise hides
// both from the sanitizers.
constexpr std::uint64_t kFreedMark = 0x5AFEF7EEDB10C4EDull;
constexpr unsigned char kFill = 0xDD;

[[noreturn]] void checkFailed(const char* what, const void* p, size_t size, size_t at)
{
  char line[160];
  const int n = std::snprintf(line, sizeof line, "\nKaAllocPool: %s, block %p of %zu bytes, byte %zu\n", what, p, size, at);
  if (n > 0)
    static_cast<void>(::write(2, line, static_cast<size_t>(n)));
  void* frames[64];
  backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
  std::abort();
}

// Loads the unwinder before any lock is held.
const bool g_unwinderLoaded = [] {
  void* frames[2];
  return backtrace(frames, 2) >= 0;
}();

void markFreed(Node* p, size_t size)
{
  // Atomic: two threads freeing one block at once are told apart.
  if (__atomic_exchange_n(&p->mark, kFreedMark, __ATOMIC_SEQ_CST) == kFreedMark)
    checkFailed("freed twice", p, size, 0);
  std::memset(reinterpret_cast<unsigned char*>(p) + sizeof(Node), kFill, size - sizeof(Node));
}

void checkFreed(const Node* p, size_t size)
{
  if (p->mark != kFreedMark)
    checkFailed("written after its free", p, size, offsetof(Node, mark));
  const auto* pBytes = reinterpret_cast<const unsigned char*>(p);
  for (size_t i = sizeof(Node); i < size; ++i)
    if (pBytes[i] != kFill)
      checkFailed("written after its free", p, size, i);
}

// A block given out: no longer marked as freed.
void* handOut(Node* p)
{
  p->mark = 0;
  return p;
}
#else
inline void markFreed(Node*, size_t) {}
inline void checkFreed(const Node*, size_t) {}
inline void* handOut(Node* p) { return p; }
#endif

// Trivially destructible: blocks are freed until the very end of the process.
struct Shared
{
  std::mutex mutex;
  bool tried = false;
  char* pBase = nullptr;
  char* pCommitted = nullptr; // end of the committed chunks
  char* pNextSpan = nullptr;  // next span not given to a size
  Node* heads[kSizes] = {};
  char* pFree[kSizes] = {};   // the unused rest of each size's current span
  char* pEnd[kSizes] = {};
  std::uint8_t sizeOfSpan[kSpans] = {};
};
Shared g_shared;

struct Cache
{
  Node* heads[kSizes];
  unsigned counts[kSizes];
  // Fresh until its first allocation or free arranges the hand-back at the thread's end; gone after it.
  enum State : std::uint8_t { kFresh = 0, kEnrolled, kGone } state;
};
thread_local Cache t_cache{};

bool reserve(Shared& s)
{
  s.tried = true;
  void* p = ::mmap(nullptr, kReserve + kChunk, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED)
    return false;
  // Chunks aligned to the huge page size, so that the system can back each with one.
  auto raw = reinterpret_cast<std::uintptr_t>(p);
  s.pBase = reinterpret_cast<char*>((raw + kChunk - 1) & ~(std::uintptr_t(kChunk) - 1));
  s.pCommitted = s.pNextSpan = s.pBase;
  KaAllocPool::s_pBase = s.pBase;
  return true;
}

// A new span for a size; false when the range is used up or cannot be committed.
bool newSpan(Shared& s, size_t index)
{
  if (!s.pBase && (s.tried || !reserve(s)))
    return false;
  if (s.pNextSpan == s.pCommitted)
  {
    if (s.pCommitted + kChunk > s.pBase + kReserve ||
        ::mprotect(s.pCommitted, kChunk, PROT_READ | PROT_WRITE) != 0)
      return false;
#ifdef MADV_HUGEPAGE
    // The first chunk stays in small pages: a small drawing touches a few hundred kilobytes of it, and a
    // huge page would hold all 2 MB from the first block on, the tenth of a small run's memory.
    if (s.pCommitted != s.pBase)
      ::madvise(s.pCommitted, kChunk, MADV_HUGEPAGE);
#endif
    s.pCommitted += kChunk;
  }
  s.sizeOfSpan[static_cast<size_t>(s.pNextSpan - s.pBase) >> kSpanShift] = static_cast<std::uint8_t>(index + 1);
  s.pFree[index] = s.pNextSpan;
  s.pEnd[index] = s.pNextSpan + kSpan;
  s.pNextSpan += kSpan;
  return true;
}

// Up to n blocks of a size, chained in the order they are taken: fresh blocks in ascending address order,
// so that objects made one after another lie one after another, as the walks over a drawing read them.
// The lock is held. None when the range is used up.
Node* take(Shared& s, size_t index, unsigned n, unsigned& taken)
{
  const size_t size = (index + 1) * kGrain;
  Node* pHead = nullptr;
  Node** ppTail = &pHead;
  taken = 0;
  while (taken < n && s.heads[index])
  {
    Node* p = s.heads[index];
    checkFreed(p, size);
    s.heads[index] = p->pNext;
    *ppTail = p;
    ppTail = &p->pNext;
    ++taken;
  }
  if (taken < n)
  {
    // Fresh blocks from the size's span, a new one only when none was taken; as many as wanted and the
    // span holds, counted first: the loop that chains them then tests nothing else (a load takes nearly
    // all its blocks here).
    if (static_cast<size_t>(s.pEnd[index] - s.pFree[index]) < size && !taken)
      static_cast<void>(newSpan(s, index));
    char* pFree = s.pFree[index];
    const size_t held = static_cast<size_t>(s.pEnd[index] - pFree) / size;
    size_t fresh = held < n - taken ? held : n - taken;
    // Chaining a fresh block writes into it: no further than the page of the first, so that a size a
    // drawing uses a few of (most of the sizes of a small drawing) keeps one page of its span in memory,
    // not the 4 its batch of 32 large blocks spanned. Large drawings take their blocks page after page
    // anyway.
    const size_t toPageEnd = kPage - (reinterpret_cast<std::uintptr_t>(pFree) & (kPage - 1));
    const size_t inPage = (toPageEnd + size - 1) / size;
    fresh = fresh < inPage ? fresh : inPage;
    for (size_t i = 0; i < fresh; ++i, pFree += size)
    {
      auto* p = reinterpret_cast<Node*>(pFree);
      markFreed(p, size);
      *ppTail = p;
      ppTail = &p->pNext;
    }
    s.pFree[index] = pFree;
    taken += static_cast<unsigned>(fresh);
  }
  *ppTail = nullptr;
  return pHead;
}

void give(Shared& s, size_t index, Node* pHead)
{
  while (pHead)
  {
    Node* pNext = pHead->pNext;
    pHead->pNext = s.heads[index];
    s.heads[index] = pHead;
    pHead = pNext;
  }
}

// Gives an ending thread's blocks to the others; later frees of the thread go to the shared lists.
struct CacheReturn
{
  ~CacheReturn()
  {
    Shared& s = g_shared;
    const std::lock_guard<std::mutex> lock(s.mutex);
    for (size_t i = 0; i < kSizes; ++i)
    {
      give(s, i, t_cache.heads[i]);
      t_cache.heads[i] = nullptr;
      t_cache.counts[i] = 0;
    }
    t_cache.state = Cache::kGone;
  }
};
thread_local CacheReturn t_return;

// The size index of a block at the given offset into the range.
size_t indexAt(std::uintptr_t offset)
{
  return static_cast<size_t>(g_shared.sizeOfSpan[offset >> kSpanShift]) - 1;
}

std::uintptr_t offsetOf(const void* p, const char* pBase)
{
  return reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(pBase);
}

// A thread's blocks go back to the others when it ends: its first allocation or free arranges that.
[[gnu::noinline]] void enroll(Cache& c)
{
  static_cast<void>(&t_return);
  c.state = Cache::kEnrolled;
}

// The paths of allocate and release that take the lock, apart: the common ones then save no registers.
[[gnu::noinline]] void* refill(Cache& c, size_t index)
{
  if (c.state == Cache::kFresh)
    enroll(c);
  Shared& s = g_shared;
  const std::lock_guard<std::mutex> lock(s.mutex);
  unsigned taken = 0;
  Node* pHead = take(s, index, c.state == Cache::kGone ? 1 : kBatch, taken);
  if (!pHead)
    return nullptr;
  c.heads[index] = pHead->pNext;
  c.counts[index] = taken - 1;
  return handOut(pHead);
}

[[gnu::noinline]] void* refillOrHeap(Cache& c, size_t index, size_t nBytes)
{
  if (void* p = refill(c, index))
    return p;
  return std::malloc(nBytes);
}

[[gnu::noinline]] void spill(Cache& c, size_t index, Node* pNode)
{
  if (c.state != Cache::kGone)
  {
    // Too many of one size here: half of them go where other threads find them, their chain put in
    // front of the shared list as it stands (one walk to its end, none to move each).
    Node* const pGive = c.heads[index];
    Node* pLast = pGive;
    for (unsigned i = 1; i < kKeep / 2; ++i)
      pLast = pLast->pNext;
    c.heads[index] = pLast->pNext;
    c.counts[index] -= kKeep / 2;
    const std::lock_guard<std::mutex> lock(g_shared.mutex);
    pLast->pNext = g_shared.heads[index];
    g_shared.heads[index] = pGive;
    return;
  }
  const std::lock_guard<std::mutex> lock(g_shared.mutex);
  pNode->pNext = g_shared.heads[index];
  g_shared.heads[index] = pNode;
}

// A free on a thread not enrolled: after its end, to the shared list; before its first allocation (a thread
// that only frees blocks made by others would keep them past its end), enrolled first. Apart, so that the
// common release keeps no frame.
[[gnu::noinline]] void releaseUnenrolled(Cache& c, size_t index, Node* pNode)
{
  if (c.state == Cache::kGone)
  {
    spill(c, index, pNode);
    return;
  }
  enroll(c);
  pNode->pNext = c.heads[index];
  c.heads[index] = pNode;
  if (++c.counts[index] > kKeep)
    spill(c, index, pNode);
}
} // namespace

char* volatile KaAllocPool::s_pBase = nullptr;

void* KaAllocPool::allocate(size_t nBytes)
{
  // A freed block holds its list node (two words where blocks are checked, more than a step).
  if constexpr (sizeof(Node) > kGrain)
    nBytes = nBytes < sizeof(Node) ? sizeof(Node) : nBytes;
  const size_t index = (nBytes - 1) / kGrain;
  Cache& c = t_cache;
  if (Node* p = c.heads[index])
  {
    checkFreed(p, (index + 1) * kGrain);
    c.heads[index] = p->pNext;
    --c.counts[index];
    return handOut(p);
  }
  return refillOrHeap(c, index, nBytes);
}

size_t KaAllocPool::sizeOf(const void* p)
{
  return (indexAt(offsetOf(p, s_pBase)) + 1) * kGrain;
}

namespace
{
// A block of the pool back to this thread's list of its size.
inline void releaseAt(void* p, std::uintptr_t offset)
{
  const size_t index = indexAt(offset);
  Cache& c = t_cache;
  auto* pNode = static_cast<Node*>(p);
  markFreed(pNode, (index + 1) * kGrain);
  if (c.state != Cache::kEnrolled) [[unlikely]]
  {
    releaseUnenrolled(c, index, pNode);
    return;
  }
  pNode->pNext = c.heads[index];
  c.heads[index] = pNode;
  if (++c.counts[index] <= kKeep)
    return;
  spill(c, index, pNode);
}
} // namespace

void KaAllocPool::release(void* p)
{
  releaseAt(p, offsetOf(p, s_pBase));
}

void KaAllocPool::releaseOrFree(void* p)
{
  // The range's start read once, and the block's offset in it taken for its size as well.
  const char* pBase = s_pBase;
  const std::uintptr_t offset = offsetOf(p, pBase);
  if (pBase && offset < kReserve)
    releaseAt(p, offset);
  else
    std::free(p);
}

