#ifndef KA_DS_RECORDS_SET_H
#define KA_DS_RECORDS_SET_H

#include "KaDbHandle.h"
#include "KaMutex.h"
#include "KaSmartPtr.h"
#include "KaStreamBuf.h"

#include <map>
#include <utility>
#include <vector>

namespace KaDs
{
// The data-storage records of a drawing (modeler data, layout thumbnails of 2013 and later files), by record
// type and object handle: records that lie in blocks of a file's section bytes, and records put in memory for
// the next save. Several records may exist for one handle.
class KA_EXPORT RecordsSet
{
public:
  struct Location
  {
    std::size_t block = 0;
    KaUInt64 offset = 0;
    KaUInt64 size = 0;
  };

  bool hasDsRecords(KaInt32 type, const KaDbHandle& handle) const;
  // The stream itself is kept (no copy); a null stream is refused with eNullObjectPointer.
  void addDsRecord(KaInt32 type, const KaDbHandle& handle, KaStreamBuf* pData);
  // Section bytes that records lie in; gives the block's index for addFileRecord.
  std::size_t addDataBlock(std::vector<KaUInt8> bytes);
  // A record in a block: eInvalidInput when the place is not inside the block.
  void addFileRecord(KaInt32 type, const KaDbHandle& handle, const Location& where);
  // The handle's record of the type, rewound: an in-memory one is taken out of the set, else the first one
  // in a block is read and left in place. Null when there is none.
  KaSmartPtr<KaStreamBuf> extractDsAcisData(KaInt32 type, const KaDbHandle& handle);
  void clear();
  bool isEmpty() const;

private:
  using Key = std::pair<KaInt32, KaUInt64>;
  mutable KaMutex m_mutex;
  std::multimap<Key, KaSmartPtr<KaStreamBuf>> m_inMemory;
  std::multimap<Key, Location> m_inBlocks;
  std::vector<std::vector<KaUInt8>> m_blocks;
};
} // namespace KaDs

#endif
