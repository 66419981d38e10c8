#ifndef KA_DB_XREF_ID_MAPPING_H
#define KA_DB_XREF_ID_MAPPING_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"

class KaDbDatabase;
class KaDbDwgFiler;
class KaDbIdMapping;
class KaString;

// What a drawing loaded for an external reference keeps of its mapping into the host: the id mapping of the
// last load (keys in this drawing, values in the host) and the host's block that references it. The undo
// records of taking the mapping down (12) and putting it up again (13) are replayed by the external
// reference operations, which install their replay before they write the first one; so are the host's
// records of a reference block's load state (5), of the names the drawing's records wear in the host (15)
// and of a bind of symbols as a whole (458, 459).
class KA_EXPORT KaDbXrefIdMapping
{
public:
  static constexpr KaInt16 kLoadUnloadOpcode = 5;
  static constexpr KaInt16 kRestoreOriginalOpcode = 12;
  static constexpr KaInt16 kRestoreForwardingOpcode = 13;
  static constexpr KaInt16 kDependentNamesOpcode = 15;
  static constexpr KaInt16 kXbindUndoOpcode = 458;
  static constexpr KaInt16 kXbindRedoOpcode = 459;
  static constexpr KaInt16 kXbindSymbolUndoOpcode = 460;
  static constexpr KaInt16 kXbindSymbolRedoOpcode = 461;

  // Null when the drawing's symbols are not mapped; 122 for no drawing.
  static KaDbIdMapping* of(const KaDbDatabase* pDb);
  // The mapping (counted) or none; the block id follows a mapping's inserting block and stays otherwise.
  static void set(KaDbDatabase* pDb, KaDbIdMapping* pMapping);
  static void setXrefBlockId(KaDbDatabase* pDb, const KaDbObjectId& blockId);
  // Whether the drawing was read for an external reference of another drawing; 122 for no drawing.
  static void setIsXref(KaDbDatabase* pDb, bool isXref);
  static bool isXref(const KaDbDatabase* pDb);

  // The block that links the drawing goes (with its host, or for good): a drawing mapped for that block
  // takes back its own symbols, touching nothing of the host, so that it can outlive the host.
  using Release = void (*)(KaDbDatabase* pDb);
  static void setRelease(Release pRelease);
  static void releaseFromBlock(KaDbDatabase* pDb, const KaDbObjectId& blockId);

  // A save of the host lets go of the layer states the host took over from the drawing a reference block
  // links (the next load takes them over again); the reference operations install it once they take some.
  using SaveCleanup = void (*)(KaDbDatabase* pHost, KaDbDatabase* pXref, const KaString& blockName);
  static void setSaveCleanup(SaveCleanup pCleanup);
  static void cleanForSave(KaDbDatabase* pHost, KaDbDatabase* pXref, const KaString& blockName);

  using UndoReplay = void (*)(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, KaInt16 opcode);
  static void setUndoReplay(UndoReplay pReplay);
  static UndoReplay undoReplay();
};

#endif
