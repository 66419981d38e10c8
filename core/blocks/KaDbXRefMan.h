#ifndef KA_DB_X_REF_MAN_H
#define KA_DB_X_REF_MAN_H

#include "KaDbObjectId.h"
#include "KaString.h"

#include <vector>

class KaDbBlockTableRecord;
class KaDbDatabase;

// Loading the drawings of external references. A block's path is data the drawing gives, so only that
// path is opened: as named when absolute, else beside the host drawing (relative, then the bare name),
// then the bare name in each folder of the host's ACAD search list; only regular files of a drawing's
// extension, never the host drawing itself nor one already being loaded above it. A file that is missing
// or cannot be read is one warning line and the block stays unresolved: never an error of the host.
class KA_EXPORT KaDbXRefMan
{
public:
  // The files tried for the block's path, in order; empty for a block that is no external reference.
  static std::vector<KaString> candidatePaths(const KaDbBlockTableRecord* pBlock);
  // The block open for write. eOk when its drawing is linked (now or before), eNotApplicable (4) for a
  // block that is no external reference or is unloaded, eFileNotFound (files missing or unsafe) or
  // eInvalidInput (the file found could not be read), each named in the host's warnings.
  static KaResult load(KaDbBlockTableRecord* pBlock);
  // Every external reference of the drawing; the number linked.
  static int loadAll(KaDbDatabase* pHost);
  // The drawing is released and the block marked unloaded: drawing it no longer loads it. 122 (thrown) for
  // a block in no drawing.
  static void unload(KaDbBlockTableRecord* pBlock);
  // Links a loaded drawing to the block (null unlinks): origin and insert units follow the drawing.
  static void setXRefDatabase(KaDbBlockTableRecord* pBlock, KaDbDatabase* pXrefDb);
  // Loads an external reference that has not been tried yet (neither unloaded, resolved, unresolved nor
  // marked not found); the blocks draw and explode through this. The load's result, else eOk.
  static KaResult verifyBlock(KaDbBlockTableRecord* pBlock);
};

#endif
