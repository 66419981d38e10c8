#ifndef KA_DB_SORTENTS_TABLE_H
#define KA_DB_SORTENTS_TABLE_H

#include "KaDbObject.h"
#include "KaDbObjectIterator.h"
#include "KaRxMembers.h"

#include <utility>
#include <vector>

// The draw order of one block's entities. Every entity has a sort key: the sort handle the table keeps for
// it, else its own handle; entities are drawn in ascending key order. Moves never make up handles: the
// entities change places among the existing keys. Every move checks all its ids before it changes anything.
class KA_EXPORT KaDbSortentsTable : public KaDbObject
{
public:
  KA_DECLARE_MEMBERS(KaDbSortentsTable);

  using HandlePair = std::pair<KaDbHandle, KaDbObjectId>;

  KaDbSortentsTable();

  // The block whose entities are ordered (the owner of the extension dictionary holding the table when
  // no block is stored).
  KaDbObjectId blockId() const;
  void getSortHandle(const KaDbObjectId& id, KaDbHandle& handle) const;

  // 5 for no ids, for a target or an id that is not an entity of the block; 27 for an id given twice.
  void moveToBottom(const std::vector<KaDbObjectId>& ids);
  void moveToTop(const std::vector<KaDbObjectId>& ids);
  void moveBelow(const std::vector<KaDbObjectId>& ids, const KaDbObjectId& target);
  void moveAbove(const std::vector<KaDbObjectId>& ids, const KaDbObjectId& target);
  // 5 for an id that is not an entity of the block.
  void swapOrder(const KaDbObjectId& a, const KaDbObjectId& b);
  // The live entities of the block in draw order.
  void getFullDrawOrder(std::vector<KaDbObjectId>& ids) const;
  // The ids put into draw order; 27 for an id given twice.
  void getRelativeDrawOrder(std::vector<KaDbObjectId>& ids) const;
  // The entities take the places they hold together in the order given; 26 for an id without a place,
  // 27 for two that share one.
  void setRelativeDrawOrder(const std::vector<KaDbObjectId>& ids);
  bool firstEntityIsDrawnBeforeSecond(const KaDbObjectId& a, const KaDbObjectId& b) const;
  void getAbsoluteDrawOrder(std::vector<HandlePair>& pairs) const;
  // 27 for an id given twice, 5 for an id that is no live entity of the block or a sort handle given twice.
  void setAbsoluteDrawOrder(const std::vector<HandlePair>& pairs);

  // A walk in draw order; it ends when the order changes under it.
  KaDbObjectIteratorPtr newIterator(bool forward = true, bool skipErased = true) const;

  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  KaResult dxfInFields(KaDbDxfFiler* pFiler) override;
  void dxfOutFields(KaDbDxfFiler* pFiler) const override;
};

using KaDbSortentsTablePtr = KaSmartPtr<KaDbSortentsTable>;

#endif
