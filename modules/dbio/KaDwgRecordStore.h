#ifndef KA_DWG_RECORD_STORE_H
#define KA_DWG_RECORD_STORE_H

#include <cstddef>
#include <memory>
#include <vector>

// The objects' records of a DWG save, kept in blocks that never move: what one string held, regrown as it
// filled, held its old and new room at once and copied it all each time. A record lies whole in one block;
// one larger than a block gets a block of its own.
class KaDwgRecordStore
{
public:
  // Small enough to fill the gaps a drawing's read leaves free in the heap (blocks of 1 MB took new memory).
  static constexpr std::size_t kBlockSize = std::size_t(1) << 16;

  explicit KaDwgRecordStore(std::size_t blockSize = kBlockSize) : m_blockSize(blockSize ? blockSize : 1) {}

  // A copy of the n bytes at p; it stays where it is until clear.
  const char* add(const char* p, std::size_t n);
  // Bytes of the records added.
  std::size_t size() const { return m_size; }
  std::size_t blockCount() const { return m_blocks.size(); }
  // Every block given back.
  void clear();

private:
  std::size_t m_blockSize;
  std::vector<std::unique_ptr<char[]>> m_blocks;
  char* m_next = nullptr; // the last block's first free byte
  std::size_t m_free = 0;  // and the room from there
  std::size_t m_size = 0;
};

#endif
