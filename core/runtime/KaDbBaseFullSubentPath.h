#ifndef KA_DB_BASE_FULL_SUBENT_PATH_H
#define KA_DB_BASE_FULL_SUBENT_PATH_H

#include "KaArray.h"
#include "KaDbObjectId.h"
#include "KaDbSubentId.h"

class KaDbStub;
using KaDbStubPtrArray = KaArray<KaDbStub*, KaMemoryAllocator<KaDbStub*>>;
using KaDbObjectIdArray = KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>;

// A part of an entity as the object-table entries from the outermost container down to the entity, with
// the part's subentity id. The entries are held as ids (the same pointer), so that the id view of the
// derived path shares them.
class KA_EXPORT KaDbBaseFullSubentPath
{
public:
  KaDbBaseFullSubentPath() = default;
  KaDbBaseFullSubentPath(const KaDbStubPtrArray& stubs, const KaDbSubentId& subentId);

  KaDbStubPtrArray stubs() const;
  const KaDbSubentId& subentId() const { return m_subentId; }
  KaDbSubentId& subentId() { return m_subentId; }

  bool operator==(const KaDbBaseFullSubentPath& other) const;
  bool operator!=(const KaDbBaseFullSubentPath& other) const { return !(*this == other); }

protected:
  KaDbBaseFullSubentPath(const KaDbObjectIdArray& ids, const KaDbSubentId& subentId)
      : m_ids(ids), m_subentId(subentId)
  {
  }

  KaDbObjectIdArray m_ids;
  KaDbSubentId m_subentId;
};

#endif
