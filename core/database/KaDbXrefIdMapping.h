#ifndef KA_DB_XREF_ID_MAPPING_H
#define KA_DB_XREF_ID_MAPPING_H

#include "KaDbObjectId.h"
#include "KaRootExport.h"

class KaDbDatabase;
class KaDbDwgFiler;
class KaDbIdMapping;

// What a drawing loaded for an external reference keeps of its mapping into the host: the id mapping of the
// last load (keys in this drawing, values in the host) and the host's block that references it. The undo
// records of taking the mapping down (12) and putting it up again (13) are replayed by the external
// reference operations, which install their replay before they write the first one; so is the host's
// record of a reference block's load state (5).
class KA_EXPORT KaDbXrefIdMapping
{
public:
  static constexpr KaInt16 kLoadUnloadOpcode = 5;
  static constexpr KaInt16 kRestoreOriginalOpcode = 12;
  static constexpr KaInt16 kRestoreForwardingOpcode = 13;
  static constexpr KaInt16 kXbindSymbolUndoOpcode = 460;
  static constexpr KaInt16 kXbindSymbolRedoOpcode = 461;

  // Null when the drawing's symbols are not mapped; 122 for no drawing.
  static KaDbIdMapping* of(const KaDbDatabase* pDb);
  // The mapping (counted) or none; the block id follows a mapping's inserting block and stays otherwise.
  static void set(KaDbDatabase* pDb, KaDbIdMapping* pMapping);
  static void setXrefBlockId(KaDbDatabase* pDb, const KaDbObjectId& blockId);

  // The block that links the drawing goes (with its host, or for good): a drawing mapped for that block
  // takes back its own symbols, touching nothing of the host, so that it can outlive the host.
  using Release = void (*)(KaDbDatabase* pDb);
  static void setRelease(Release pRelease);
  static void releaseFromBlock(KaDbDatabase* pDb, const KaDbObjectId& blockId);

  using UndoReplay = void (*)(KaDbDatabase* pDb, KaDbDwgFiler* pFiler, KaInt16 opcode);
  static void setUndoReplay(UndoReplay pReplay);
  static UndoReplay undoReplay();
};

#endif
