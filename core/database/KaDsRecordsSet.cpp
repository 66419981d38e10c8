/*
 * Holds data-storage records in two multimaps guarded by one mutex: streams kept in memory, and
 * places inside byte blocks. A block has to go in through addDataBlock first, because
 * addFileRecord checks each place against the block its index names. extractDsAcisData looks among
 * the streams before it copies a record out of a block.
 */
#include "KaDsRecordsSet.h"
#include "KaError.h"
#include "KaMemoryStreamImpl.h"
#include "KaRxObjectImpl.h"

#include <algorithm>
#include <mutex>

namespace
{
constexpr KaUInt32 kChunk = 4096;
}

bool KaDs::RecordsSet::hasDsRecords(KaInt32 type, const KaDbHandle& handle) const
{
  std::lock_guard<KaMutex> lock(m_mutex);
  const Key key(type, static_cast<KaUInt64>(handle));
  return m_inMemory.count(key) != 0 || m_inBlocks.count(key) != 0;
}

void KaDs::RecordsSet::addDsRecord(KaInt32 type, const KaDbHandle& handle, KaStreamBuf* pData)
{
  if (!pData)
    throw KaError(eNullObjectPointer, KaString(L"data-storage record"));
  std::lock_guard<KaMutex> lock(m_mutex);
  // A multimap puts the record beside others of the same key instead of replacing them.
  m_inMemory.emplace(Key(type, static_cast<KaUInt64>(handle)), KaSmartPtr<KaStreamBuf>(pData));
}

std::size_t KaDs::RecordsSet::addDataBlock(std::vector<KaUInt8> bytes)
{
  std::lock_guard<KaMutex> lock(m_mutex);
  m_blocks.push_back(std::move(bytes));
  // Blocks are only appended until clear(), so an index given out keeps naming the same bytes.
  return m_blocks.size() - 1;
}

void KaDs::RecordsSet::addFileRecord(KaInt32 type, const KaDbHandle& handle, const Location& where)
{
  std::lock_guard<KaMutex> lock(m_mutex);
  // The place is data from a file: it must lie inside its block.
  if (where.block >= m_blocks.size() || where.offset > m_blocks[where.block].size() ||
      where.size > m_blocks[where.block].size() - where.offset)
    throw KaError(eInvalidInput, KaString(L"data-storage record of handle ") + handle.ascii() +
                                     L": place outside the section's data");
  // The check subtracts rather than adds, so a huge size cannot wrap round: in a 100-byte block,
  // offset 90 passes with size 10 and fails with 11.
  m_inBlocks.emplace(Key(type, static_cast<KaUInt64>(handle)), where);
}

KaSmartPtr<KaStreamBuf> KaDs::RecordsSet::extractDsAcisData(KaInt32 type, const KaDbHandle& handle)
{
  std::lock_guard<KaMutex> lock(m_mutex);
  const Key key(type, static_cast<KaUInt64>(handle));
  if (auto it = m_inMemory.find(key); it != m_inMemory.end())
  {
    // This reference keeps the stream alive when erase drops the set's own.
    KaSmartPtr<KaStreamBuf> pData = it->second;
    m_inMemory.erase(it);
    pData->rewind();
    return pData;
  }
  const auto it = m_inBlocks.find(key);
  if (it == m_inBlocks.end())
    return KaSmartPtr<KaStreamBuf>();
  const Location& at = it->second;
  KaSmartPtr<KaStreamBuf> pData = KaRxObjectImpl<KaMemoryStreamImpl<KaStreamBuf>, KaStreamBuf>::createObject(kChunk);
  const KaUInt8* pBytes = m_blocks[at.block].data() + at.offset;
  for (KaUInt64 left = at.size; left > 0;)
  {
    // The count is 32 bits wide, so one turn copies at most 1 GiB; a record of 1.5 GiB takes two.
    const KaUInt32 n = static_cast<KaUInt32>(std::min<KaUInt64>(left, 1u << 30));
    pData->putBytes(pBytes, n);
    pBytes += n;
    left -= n;
  }
  pData->rewind();
  return pData;
}

void KaDs::RecordsSet::clear()
{
  std::lock_guard<KaMutex> lock(m_mutex);
  m_inMemory.clear();
  m_inBlocks.clear();
  m_blocks.clear();
}

bool KaDs::RecordsSet::isEmpty() const
{
  std::lock_guard<KaMutex> lock(m_mutex);
  return m_inMemory.empty() && m_inBlocks.empty() && m_blocks.empty();
}
