#ifndef KA_DB_LONG_TRANSACTION_H
#define KA_DB_LONG_TRANSACTION_H

#include "KaDbIdMapping.h"
#include "KaDbObject.h"
#include "KaDbLongTransWorkSetIterator.h"

class KaDbLongTransactionImpl;

// One in-place edit of a block: the entities taken out of the origin block into the destination block
// (normally the current space), with every object taking part kept in the work set until check-in or abort.
class KA_EXPORT KaDbLongTransaction : public KaDbObject
{
public:
  // A fixed DWG type: the descriptor lives in the DWG class map's table.
  static KaRxClass* desc();
  KaRxClass* isA() const override;
  KaRxObject* queryX(const KaRxClass* pClass) const override;
  static KaRxObjectPtr pseudoConstructor();
  static KaSmartPtr<KaDbLongTransaction> cast(const KaRxObject* pObject);
  static KaSmartPtr<KaDbLongTransaction> createObject();

  KaDbLongTransaction();

  // 0: origin in the destination's drawing; 1: origin in a drawing this one references; 2: any other.
  int type() const;
  KaDbObjectId originBlock() const;
  KaDbObjectId destinationBlock() const;
  // The origin block's name; empty when it does not open.
  KaString getLongTransactionName() const;

  // An entity of the destination or origin block joins the edit (or returns to it when it was removed).
  KaResult addToWorkSet(const KaDbObjectId& id);
  // The entry and what it owns or hard-points to are marked removed; 26 without entry.
  KaResult removeFromWorkSet(const KaDbObjectId& id);
  // Objects of the destination block referred to by primary entries join as secondary entries; secondary
  // entries no primary refers to are marked removed.
  KaResult syncWorkSet();
  // Must not outlive the long transaction.
  KaDbLongTransWorkSetIteratorPtr newWorkSetIterator(bool includeRemoved = false, bool includeSecondary = false) const;
  // The source of a clone of the active id map; null when there is none.
  KaDbObjectId originObject(const KaDbObjectId& id) const;
  // With anyEntry, whether the id has an entry; else only a live entry not removed counts.
  bool workSetHas(const KaDbObjectId& id, bool anyEntry = false) const;
  // The entity will not be drawn faded while the edit is open.
  KaResult fadeExclusion(const KaDbObjectId& id);
  bool needsFading(const KaDbObjectId& id) const;
  // The id map of the last clone (no new reference); null when no edit data is held.
  KaDbIdMapping* activeIdMap() const;

  KaResult subErase(bool erasing) override;
  // Only undo filers see the long transaction's own fields.
  KaResult dwgInFields(KaDbDwgFiler* pFiler) override;
  void dwgOutFields(KaDbDwgFiler* pFiler) const override;
  void applyPartialUndo(KaDbDwgFiler* pFiler, KaRxClass* pClass) override;

private:
  KaDbLongTransactionImpl* ltImpl() const;
};

using KaDbLongTransactionPtr = KaSmartPtr<KaDbLongTransaction>;

#endif
