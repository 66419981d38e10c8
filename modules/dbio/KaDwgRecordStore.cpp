#include "KaDwgRecordStore.h"

#include <cstring>

const char* KaDwgRecordStore::add(const char* p, std::size_t n)
{
  if (n > m_free || !m_next)
  {
    // Not cleared: a block's pages cost memory only as records fill them.
    const std::size_t room = n > m_blockSize ? n : m_blockSize;
    m_blocks.emplace_back(new char[room]);
    m_next = m_blocks.back().get();
    m_free = room;
  }
  char* at = m_next;
  if (n)
    std::memcpy(at, p, n);
  m_next += n;
  m_free -= n;
  m_size += n;
  return at;
}

void KaDwgRecordStore::clear()
{
  m_blocks.clear();
  m_next = nullptr;
  m_free = 0;
  m_size = 0;
}
