#ifndef KA_DB_XREF_SYMBOLS_H
#define KA_DB_XREF_SYMBOLS_H

#include "KaDbDatabase.h"
#include "KaDbIdMapping.h"
#include "KaDbSymbolTableRecord.h"
#include "KaDbBlockTableRecord.h"

#include <vector>

class KaDbDwgFiler;

// Taking a loaded reference drawing's mapping into its host down and putting it up again. While it is
// down the drawing's symbols are its own (own names, own tables, ids not forwarded) and the host lists
// none of them but the layers it copied; binding symbols runs in between. Both record undo in the
// reference drawing (records 12 and 13), so that its undo takes the step back.
class KA_EXPORT KaDbXrefSymbols
{
public:
  // Nothing but the undo record for a drawing that is not mapped. 122 (thrown) for null.
  static void restoreOriginalXrefSymbols(KaDbDatabase* pXref);
  // Maps the drawing into the host of its block again (a mapping up now is taken down first). 122
  // (thrown) for null, or for a drawing its reference block does not link (an unloaded one).
  static void restoreForwardingXrefSymbols(KaDbDatabase* pXref);

  // The drawing's own symbols back without touching the host (the block that links it is going away); it
  // no longer knows a block. Installed as the release of KaDbXrefIdMapping by the mapping.
  static void releaseFromHost(KaDbDatabase* pXref);

  // Record 5 into the block's host, before a load, unload, detach or bind changes the block: its flags,
  // its state word, the drawing it links and that drawing's block and mapping (with the keys' forwarding).
  // Undone, the block links that drawing again and the drawing forwards as it did; the host's own records
  // come back with the host's undo. Without undo the linked drawing is only dropped from the kept ones.
  static void writeXrefLoadUnloadUndo(KaDbBlockTableRecord* pBlock);

  // Records 460 (undo) and 461 (redo) into pDb: a symbol of a reference's drawing with the record its
  // id forwards to and its forwarding and bound marks as they are now, before a bind changes them;
  // replayed, they are so again.
  static void writeXbindSymbolUndo(KaDbDatabase* pDb, const KaDbObjectId& symbolId);
  static void writeXbindSymbolRedo(KaDbDatabase* pDb, const KaDbObjectId& symbolId);

  // Record 15 into the host: for the drawing's block (layouts left out), dimension style, linetype and
  // text style tables, each live record's dependence and name as they are now. Replayed, a record marked
  // dependent belongs to the host's table of its kind (for the drawing's reference block) and one not
  // so to the drawing's own, each under its recorded name; the tables must hold the same records then.
  static void writeXrefDependentRecordsNamesUndo(KaDbDatabase* pHost, KaDbDatabase* pXref);
  // Record 458 (undo) or 459 (redo) into the host: the reference blocks whose drawings each started an
  // undo step of their own for a bind of symbols. Replayed, each such drawing takes its step back (458)
  // or again (459).
  static void writeXbindUndo(KaDbDatabase* pHost, std::vector<KaDbObjectId> blockIds, bool redo);

  // The host's text style, block, dimension style and linetype tables stop listing the drawing's records
  // (each table's state goes to the host's undo first).
  static void unlistFromHost(KaDbDatabase* pHost, KaDbDatabase* pXref);
  // The host's blocks (layouts left out) stop listing inserts that live in the drawing, which a nested
  // reference's host block took over from it: the drawing may be freed once the block lets it go.
  static void clearReferencesToUnloadedBase(KaDbDatabase* pHost, KaDbDatabase* pXref);

  // Record 12 into the mapping's origin: the mapping as it is.
  static void writeRestoreOriginalXrefSymbolsUndo(KaDbIdMapping* pMapping);
  // Record 13 into the drawing.
  static void writeRestoreForwardingXrefSymbols(KaDbDatabase* pXref);
  // A mapping in undo form: context, policy, the inserting block's name, the pairs by handle (with the
  // key's forwarding), a null handle.
  static void saveIdMap(const KaDbIdMapping& mapping, KaDbDwgFiler* pFiler);
  // The mapping saved so (origin pOrig, pDest when null), the keys' forwarding as saved.
  static KaDbIdMappingPtr restoreIdMap(KaDbDwgFiler* pFiler, KaDbDatabase* pDest, KaDbDatabase* pOrig);

  // The ids of the table's records, in its order; none for a null table or one that does not open.
  static std::vector<KaDbObjectId> liveRecords(const KaDbObjectId& tableId);

  // The record back in its own table, independent, its name without the reference's part.
  static void restoreOriginalSymbol(KaDbSymbolTableRecord* pRecord, const KaDbObjectId& tableId);
  // The drawing's records a host lists for the reference block blockId, in one of its tables, restored
  // (blocks of references and layouts left alone).
  static void restoreOriginalXrefBlocks(const KaDbObjectId& blockTableId, const KaDbObjectId& blockId);
  static void restoreOriginalXrefStyles(const KaDbObjectId& tableId, const KaDbObjectId& blockId);
};

#endif
