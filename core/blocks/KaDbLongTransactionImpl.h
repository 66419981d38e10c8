#ifndef KA_DB_LONG_TRANSACTION_IMPL_H
#define KA_DB_LONG_TRANSACTION_IMPL_H

#include "KaDbIdMapping.h"
#include "KaDbObjectImpl.h"

#include <map>
#include <set>
#include <vector>

class KaDbLongTransaction;

// The state of one in-place edit, and what the edit does to the drawing's appearance and undo. The
// operations that change the drawing take the long transaction, open for write.
class KA_EXPORT KaDbLongTransactionImpl : public KaDbObjectImpl
{
public:
  // Work-set entry bits.
  enum : KaUInt8
  {
    kPrimary = 0x01,
    kRemoved = 0x02,
    kInPlace = 0x04,       // an object of the origin block itself, not a clone
    kAdded = 0x08,         // taken in while the edit was open
    kMarked = 0x10,        // referred to by a primary entry, while the work set is synchronised
    kWasInvisible = 0x20,  // the source was invisible at check-out: its visibility is left alone
    kWasNew = 0x40         // not yet closed when it was taken in
  };
  using WorkSet = std::map<KaDbObjectId, KaUInt8>;

  static KaDbLongTransactionImpl* getImpl(const KaDbLongTransaction* pTransaction);

  // Record of the edit for undo: check-out (opcode 2) and check-in or abort (opcode 0, with the id map).
  static void writeCheckoutUndo(KaDbLongTransaction* pTransaction);
  static void writeCheckInUndo(KaDbLongTransaction* pTransaction);
  // Replays a record of the long transaction's class: undoes or redoes a check-out or check-in, with the
  // referenced drawing the edit wrote into; an unknown opcode does nothing.
  static void replayUndo(KaDbLongTransaction* pTransaction, KaDbDwgFiler* pFiler);
  // Puts the block reference on a locked layer of its own and hides the sources of the primary clones;
  // an invalid id hides nothing.
  static void hideBlockReference(KaDbLongTransaction* pTransaction, const KaDbObjectId& blockReference);
  static void restoreBlockReference(KaDbLongTransaction* pTransaction);
  static void restoreClonedObjectsVisibility(KaDbLongTransaction* pTransaction);
  // For an edit of a referenced drawing: the current layer at check-out comes back when the current one is
  // a clone.
  static void updateCurrentLayer(KaDbLongTransaction* pTransaction);
  // Erases what the edit leaves behind: the clones, and when aborting the objects new to the edit.
  static void purgeClonedObjects(KaDbLongTransaction* pTransaction, bool aborting);
  // The copies of the check-in clone in the destination's draw order; empty without a draw-order table.
  static std::vector<KaDbObjectId> getSortedClones(const KaDbLongTransaction* pTransaction);

  void setType(int type) { m_type = type; }
  void setOriginBlock(const KaDbObjectId& id) { m_originBlock = id; }
  void setDestinationBlock(const KaDbObjectId& id) { m_destinationBlock = id; }
  void setActiveIdMap(const KaDbIdMappingPtr& pMap) { m_pActiveIdMap = pMap; }
  const KaDbIdMappingPtr& activeIdMap() const { return m_pActiveIdMap; }
  WorkSet& workSet() { return m_workSet; }
  const WorkSet& workSet() const { return m_workSet; }
  KaDbObjectId blockReference() const { return m_blockReference; }
  KaDbObjectId savedCurrentLayer() const { return m_savedCurrentLayer; }
  void setSavedCurrentLayer(const KaDbObjectId& id) { m_savedCurrentLayer = id; }

  int m_type = 0;
  KaDbObjectId m_originBlock;
  KaDbObjectId m_destinationBlock;
  KaDbObjectId m_blockReference;
  KaDbObjectId m_savedLayer;
  WorkSet m_workSet;
  std::set<KaDbObjectId> m_fadeExclusion;
  KaDbIdMappingPtr m_pActiveIdMap;
  KaDbObjectId m_savedCurrentLayer;
};

// The name under which the host knows the other drawing: empty for the host itself, else the name of the
// block that references it (empty when that block does not open).
KA_EXPORT KaString kadbGetXrefDatabaseName(KaDbDatabase* pHost, KaDbDatabase* pOther);
// The loaded drawing of the host's block of that name (nothing is loaded); null for an empty name, a name
// the host lacks, or a block that does not open.
KA_EXPORT KaDbDatabase* kadbGetXrefDatabase(KaDbDatabase* pHost, const KaString& name);

#endif
