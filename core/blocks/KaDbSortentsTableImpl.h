#ifndef KA_DB_SORTENTS_TABLE_IMPL_H
#define KA_DB_SORTENTS_TABLE_IMPL_H

#include "KaDbObjectImpl.h"

#include <map>
#include <utility>
#include <vector>

class KaDbSortentsTable;

// The state of a draw-order table: the entities with a sort handle of their own (what is filed) and the
// draw-order list of every entity of the block, built from the block when it is needed.
class KA_EXPORT KaDbSortentsTableImpl : public KaDbObjectImpl
{
public:
  using HandlePair = std::pair<KaDbHandle, KaDbObjectId>;
  // Entities by their own handle.
  struct ByHandle
  {
    bool operator()(const KaDbObjectId& a, const KaDbObjectId& b) const;
  };

  static KaDbSortentsTableImpl* getImpl(const KaDbSortentsTable* pTable);

  KaDbObjectId getOwnerBlockId() const;
  void setOwnerBlockId(const KaDbObjectId& id) { m_ownerBlock = id; }
  KaDbHandle keyOf(const KaDbObjectId& id) const;
  // The list from the block's entities and the entries, when it is empty.
  void updateHandlePairs() const;
  // The entries from the list, when they are not current.
  void updateMapFromHandlePairs() const;
  void invalidateMaps() const;
  // The position of the entity in the list; the list's size when it has none.
  std::size_t findHandleIndex(const KaDbObjectId& id) const;
  // Positions of the ids in the list, after checking every one: 5 for an id without a place, 27 for one
  // given twice.
  std::vector<std::size_t> placesOf(const std::vector<KaDbObjectId>& ids) const;
  void moveNextTo(const std::vector<KaDbObjectId>& ids, const KaDbObjectId& target, bool above);
  void audit(KaDbAuditInfo* pAudit) override;
  int dxfReadData(void* pFiler, int groupCode, void* pData) override;

  mutable std::map<KaDbObjectId, KaDbHandle, ByHandle> m_entries;
  mutable bool m_mapsValid = false;
  mutable std::vector<HandlePair> m_handlePairs;
  mutable KaUInt64 m_changes = 0; // counts changes of the list: walks over an older list end
  KaDbObjectId m_ownerBlock;
};

#endif
