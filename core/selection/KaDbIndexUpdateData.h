#ifndef KA_DB_INDEX_UPDATE_DATA_H
#define KA_DB_INDEX_UPDATE_DATA_H

#include "KaArray.h"
#include "KaDbObjectId.h"

class KaDbIndexUpdateDataImpl;

// What an index is given for a rebuild: the block being indexed, ids, and the per-id index flags and
// data word kept in the object table. Flags and data are read and written only for ids marked as index
// keys; for others the operations answer false and change nothing.
class KA_EXPORT KaDbIndexUpdateData
{
public:
  KaDbObjectId objectBeingIndexedId() const;
  // Appended unless the id is an index key.
  void addId(const KaDbObjectId& id);
  bool setIdFlags(const KaDbObjectId& id, KaUInt8 flags);
  bool setIdData(const KaDbObjectId& id, KaUInt32 data);
  bool getIdData(const KaDbObjectId& id, KaUInt32& data) const;
  bool getIdFlags(const KaDbObjectId& id, KaUInt8& flags) const;
  bool getFlagsAndData(const KaDbObjectId& id, KaUInt8& flags, KaUInt32& data) const;

private:
  friend class KaDbIndexUpdateDataImpl;
  explicit KaDbIndexUpdateData(KaDbIndexUpdateDataImpl* pImpl) : m_pImpl(pImpl) {}
  KaDbIndexUpdateData(const KaDbIndexUpdateData&) = delete;
  KaDbIndexUpdateData& operator=(const KaDbIndexUpdateData&) = delete;
  KaDbIndexUpdateDataImpl* m_pImpl;
};

#endif
