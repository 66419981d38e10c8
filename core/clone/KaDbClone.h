#ifndef KA_DB_CLONE_H
#define KA_DB_CLONE_H

#include "KaArray.h"
#include "KaDbDatabase.h"
#include "KaDbObject.h"

#include <set>

class KaDbBlockTableRecord;
class KaDbIdMapping;
class KaDbSymbolTableRecord;
class KaGeMatrix3d;

// The steps of a clone that no single object can take: the containers every drawing has map onto the
// destination's, objects are copied in lists or one by one under a given owner, copies are hooked under their
// owners' counterparts, their references translated, and copies refused by their owners released.
class KA_EXPORT KaDbClone
{
public:
  using DictionaryGetter = KaDbObjectId (KaDbDatabase::*)(bool);

  // The standard tables, their standard records, the named-objects dictionary and the standard
  // dictionaries of the source map onto the destination's (made there when the source has them and the
  // destination does not, for those a drawing makes on demand). Nothing within one drawing, nor when the
  // source database itself is cloned whole; 122 without a source.
  static void wblockCloneTables(KaDbIdMapping& mapping);
  // Every copy whose owner is not yet translated asks its owner's counterpart to take it; copies with no
  // owner there, and copies the owner refused or merged into an existing object, go to pRemoved. 187 when
  // the counterpart of an owner is in another drawing.
  static void xlateOwners(KaDbIdMapping& mapping, KaArray<KaDbObjectPtr>* pRemoved = nullptr);
  // Releases the copies xlateOwners refused, last first: each (block records aside) has its references
  // translated and what it owns made ownerless, then its id is erased (and listed in pErased); a failure of
  // one does not stop the others.
  static void removeRefused(KaArray<KaDbObjectPtr>& removed, KaDbIdMapping& mapping,
                            KaDbObjectIdArray* pErased = nullptr);
  // The end of a clone: owners, then the references of every copy in mapping order (each source told it
  // was copied), then the refused copies released (their ids listed in pErased).
  static void xlateObjects(KaDbIdMapping& mapping, KaDbObjectIdArray* pErased = nullptr);
  // The ids of released copies erased for good once no transaction of their drawing holds them any more (the
  // operation that refused them has ended its own); while one does, they stay erased only.
  static void eraseForGood(const KaDbObjectIdArray& erased, KaDbDatabase* pDb);

  // Each listed object (null or erased ones skipped) copied as a primary clone under the owner.
  static void deepCloneObjects(const KaDbObjectIdArray& ids, const KaDbObjectId& owner, KaDbIdMapping& mapping);
  static void wblockCloneObjects(const KaDbObjectIdArray& ids, const KaDbObjectId& owner, KaDbIdMapping& mapping);
  // One object copied under the owner; the copy's recorded owner becomes that owner (a null owner leaves it
  // ownerless and its pair owner-translated) and its id goes to pIds. The copy's id, null when nothing was
  // copied.
  static KaDbObjectId wblockCloneObject(const KaDbObject* pObject, KaDbIdMapping& mapping, const KaDbObjectId& owner,
                                        KaDbObjectIdArray* pIds, bool isPrimary);
  // Every entry of a standard dictionary of the source copied into the destination's (made when missing).
  static void wblockCloneDictionaryItems(KaDbIdMapping& mapping, DictionaryGetter get);
  // Every live record of one symbol table copied under the other.
  static void wblockCloneTableRecords(const KaDbObjectId& from, const KaDbObjectId& to, KaDbIdMapping& mapping);
  // The records of the layer (unless withLayers is false: the caller picks those), linetype, dimension
  // style, application and text style tables, then the entries of the standard style dictionaries (the
  // scale list left out when an insert copies).
  static void wblockCloneTableRecords(KaDbIdMapping& mapping, bool withLayers = true);
  // The source's scale list (made first when the source has none) and its scales copied into the
  // destination, whose scale list the copy becomes; a destination that has a list keeps it, and the copies
  // join it as the scales' own rule says when their owners are attached.
  static void cloneScales(KaDbDatabase* pSource, KaDbIdMapping& mapping);
  // Hands the transform to the database's associative-network clone context; nothing without one.
  static void setActionTransform(KaDbDatabase* pDb, const KaGeMatrix3d& xform);
  // Binding an external reference (defined with the reference operations). The drawing's records a host
  // lists go back to their own tables: owner the table, not dependent, the name the drawing gives them.
  // The table walks restore the records listed for the reference block blockId, or with a null blockId
  // every record listed in another drawing; blocks of references and layouts stay as they are, and so do
  // records of references nested in the drawing (their names are theirs).
  static void restoreOriginalSymbol(KaDbSymbolTableRecord* pRecord, const KaDbObjectId& tableId);
  static void restoreOriginalXrefBlocks(const KaDbObjectId& blockTableId, const KaDbObjectId& blockId = KaDbObjectId());
  static void restoreOriginalXrefStyles(const KaDbObjectId& tableId, const KaDbObjectId& blockId = KaDbObjectId());
  // What the host lacks, copied as primary clones in stored order (scratch: cleared, then the ids copied):
  // every block but layouts and overlaid references; every record not mapped yet and not dependent; every
  // dictionary entry not cloned yet.
  static void wblockBlocks(KaDbIdMapping& mapping, const KaDbObjectId& fromTable, const KaDbObjectId& toTable,
                           KaDbObjectIdArray& scratch);
  static void wblockRecords(KaDbIdMapping& mapping, const KaDbObjectId& fromTable, const KaDbObjectId& toTable,
                            KaDbObjectIdArray& scratch);
  static void wblockStyles(KaDbIdMapping& mapping, const KaDbObjectId& fromDictionary, const KaDbObjectId& toDictionary,
                           KaDbObjectIdArray& scratch);
  // The drawing's (origin's) text styles, blocks, dimension styles and linetypes restored, then its blocks,
  // its registered applications (under their own names), layers, linetypes, text styles and dimension
  // styles, and its multiline and table styles copied into the host (destination).
  static void mergeTables(KaDbIdMapping& mapping);
  // The drawing's saved layer states copied into the host, named as the bind names the symbols (the
  // mapping's inserting block and context tell which); the layers they name as their copies are named.
  static void wblockLayerStates(KaDbIdMapping* pMapping);
  // The blocks the block's inserts reach, at any depth, each once.
  static void recursiveCollectReferencedTableRecords(const KaDbBlockTableRecord* pBlock, std::set<KaDbObjectId>& blocks);
  // Each block reached from the origin's model space that was copied takes its draw order along.
  static void bindSortentsTable(KaDbIdMapping& mapping);

  // The mapping as the system's implementation: 63 for any other.
  static class KaDbIdMappingImpl& implOf(KaDbIdMapping& mapping);
};

#endif
