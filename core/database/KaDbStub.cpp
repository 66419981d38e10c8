#include "KaDbStub.h"
#include "KaDbStubFactory.h"

#include <array>
#include <cstddef>
#include <mutex>
#include <new>
#include <unordered_map>

namespace
{
constexpr KaUInt32 kAuxKeys = kStubAuxIndexData | kStubAuxRedirection | kStubAuxPager;

// The slot of a key in a stub's auxiliary data.
std::size_t slotOf(KaUInt32 key)
{
  return key == kStubAuxIndexData ? 0 : key == kStubAuxRedirection ? 1 : 2;
}

// Trivially destructible and never freed: stubs are freed until the very end of the process.
struct AuxTable
{
  std::mutex mutex;
  std::unordered_map<const KaDbStub*, std::array<std::uintptr_t, 3>>* pData = nullptr;
};
AuxTable g_aux;

KaRxObject* g_firstDatabaseRow[1u << 10] = {};

struct DatabaseNumbers
{
  std::mutex mutex;
  KaUInt32 count = 1; // 0 is the null database
  std::unordered_map<const KaRxObject*, KaUInt32>* pNumbers = nullptr;
};
DatabaseNumbers g_numbers;

// The last database a thread asked for: nearly every stub of a load is of the same one.
struct LastNumber
{
  const KaRxObject* pDatabase;
  KaUInt32 number;
};
thread_local LastNumber t_last{};

KaDbStub* stubOf(std::uintptr_t datum)
{
  return reinterpret_cast<KaDbStub*>(datum);
}
} // namespace

KaRxObject** KaDbStub::s_databases[kDatabaseRows] = {g_firstDatabaseRow};

KaUInt32 KaDbStub::databaseNumber(KaRxObject* pDatabase)
{
  if (!pDatabase)
    return 0;
  if (t_last.pDatabase == pDatabase)
    return t_last.number;
  DatabaseNumbers& d = g_numbers;
  const std::lock_guard<std::mutex> lock(d.mutex);
  if (!d.pNumbers)
    d.pNumbers = new std::unordered_map<const KaRxObject*, KaUInt32>();
  auto [it, added] = d.pNumbers->try_emplace(pDatabase, d.count);
  if (added)
  {
    const KaUInt32 number = d.count;
    const KaUInt32 row = number >> kDatabaseRowBits;
    if (row >= kDatabaseRows)
    {
      d.pNumbers->erase(it);
      throw std::bad_alloc();
    }
    if (!s_databases[row])
      s_databases[row] = new KaRxObject*[kDatabaseRow]();
    s_databases[row][number & (kDatabaseRow - 1)] = pDatabase;
    ++d.count;
  }
  t_last = {pDatabase, it->second};
  return it->second;
}

KaDbStub::~KaDbStub()
{
  // The handle tree reads a stub's handle at this place.
  static_assert(offsetof(KaDbStub, m_handle) == kKaDbStubHandleOffset && sizeof(m_handle) == sizeof(KaUInt64));
  if (isObjectLocked())
    unlockObject();
  freeAuxData();
}

KaUInt32 KaDbStub::flagsSync() const
{
  return __atomic_load_n(&m_flags, __ATOMIC_SEQ_CST);
}

void KaDbStub::setFlagsSync(KaUInt32 bits, bool on)
{
  if (on)
    __atomic_fetch_or(&m_flags, bits, __ATOMIC_SEQ_CST);
  else
    __atomic_fetch_and(&m_flags, ~bits, __ATOMIC_SEQ_CST);
}

void KaDbStub::lockObject()
{
  if (isObjectLocked() || m_pObject.isNull())
    return;
  m_pObject->addRef();
  // The reading thread of a multi-threaded load opens owners (a close tells them) while the workers mark
  // stubs: set without losing their marks. Only a change of the lock writes the word.
  setFlagsSync(kStubObjectLocked, true);
}

void KaDbStub::unlockObject()
{
  if (!isObjectLocked())
    return;
  setFlagsSync(kStubObjectLocked, false);
  if (!m_pObject.isNull())
    m_pObject->release();
}

std::uintptr_t KaDbStub::getData(KaUInt32 key, bool remove)
{
  if (!(m_flags & key & kAuxKeys))
    return 0;
  AuxTable& t = g_aux;
  const std::lock_guard<std::mutex> lock(t.mutex);
  const auto it = t.pData->find(this);
  const std::uintptr_t datum = it->second[slotOf(key)];
  if (remove)
  {
    it->second[slotOf(key)] = 0;
    const KaUInt32 left = m_flags & kAuxKeys & ~key;
    if (!left)
      t.pData->erase(it);
    const bool single = left && !(left & (left - 1));
    m_flags = (m_flags & ~(key | kStubSingleAuxData)) | (single ? kStubSingleAuxData : 0);
  }
  return datum;
}

void KaDbStub::setData(KaUInt32 key, std::uintptr_t datum)
{
  if (!(key & kAuxKeys))
    return;
  AuxTable& t = g_aux;
  const std::lock_guard<std::mutex> lock(t.mutex);
  if (!t.pData)
    t.pData = new std::unordered_map<const KaDbStub*, std::array<std::uintptr_t, 3>>();
  (*t.pData)[this][slotOf(key)] = datum;
  const KaUInt32 held = (m_flags & kAuxKeys) | key;
  const bool single = !(held & (held - 1));
  m_flags = (m_flags & ~kStubSingleAuxData) | key | (single ? kStubSingleAuxData : 0);
}

void KaDbStub::freeAuxData()
{
  if (!(m_flags & kAuxKeys))
    return;
  {
    AuxTable& t = g_aux;
    const std::lock_guard<std::mutex> lock(t.mutex);
    t.pData->erase(this);
  }
  m_flags &= ~(kAuxKeys | kStubSingleAuxData);
}

KaDbStub* KaDbStub::redirectionTarget() const
{
  if (!(m_flags & kStubAuxRedirection))
    return nullptr;
  return stubOf(const_cast<KaDbStub*>(this)->getData(kStubAuxRedirection));
}
