#ifndef KA_DB_INDEX_UPDATE_DATA_IMPL_H
#define KA_DB_INDEX_UPDATE_DATA_IMPL_H

#include "KaDbIndexUpdateData.h"

// The update data's state; the public object lives inside it and points back.
class KA_EXPORT KaDbIndexUpdateDataImpl
{
public:
  KaDbIndexUpdateDataImpl() : m_public(this) {}
  KaDbIndexUpdateDataImpl(const KaDbIndexUpdateDataImpl&) = delete;
  KaDbIndexUpdateDataImpl& operator=(const KaDbIndexUpdateDataImpl&) = delete;

  KaDbIndexUpdateData* publicObject() { return &m_public; }
  void setObjectBeingIndexedId(const KaDbObjectId& id) { m_indexed = id; }
  // Whether the id's object-table entry carries the index key mark.
  static bool isValidKey(const KaDbObjectId& id);
  // The low byte of the entry's flag word; the index data word (0 when none).
  static KaUInt8 flagsOf(const KaDbObjectId& id);
  static void setFlagsOf(const KaDbObjectId& id, KaUInt8 flags);
  static KaUInt32 dataOf(const KaDbObjectId& id);
  static void setDataOf(const KaDbObjectId& id, KaUInt32 data);

  KaDbIndexUpdateData m_public;
  KaArray<KaDbObjectId> m_ids;
  KaDbObjectId m_indexed;
};

#endif
