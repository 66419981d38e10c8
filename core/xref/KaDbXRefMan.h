#ifndef KA_DB_X_REF_MAN_H
#define KA_DB_X_REF_MAN_H

#include "KaDbDatabase.h"
#include "KaString.h"

#include <vector>

class KaDbBlockTableRecord;

// The operations on external references. A block's path is data the drawing gives, so only that path is
// opened: as named when absolute, else beside the host drawing (relative, then the bare name), then the
// bare name in each folder of the host's ACAD search list; only regular files of a drawing's extension,
// never the host drawing itself nor one being loaded above it. A file that is missing or cannot be read is
// one warning line and a result: never an error of the host. Every operation announces itself (sub-command
// notices 0 load, 1 bind, 2 detach, 7 unload, with the item notices); a reactor's veto is KaError 219.
// TRACEMODE 2 refuses every operation with 225.
class KA_EXPORT KaDbXRefMan
{
public:
  // The files tried for the block's path (its name when it has none), in order; empty for a block that is
  // no external reference.
  static std::vector<KaString> candidatePaths(const KaDbBlockTableRecord* pBlock);
  // eOk when its drawing is linked (now or before; an unloaded block is loaded again); 122 for a block in
  // no drawing, 193 while an in-place edit is open, 105 for one that is no external reference,
  // eFileNotFound (files missing or unsafe), eInvalidInput (the file refers back to a drawing being
  // loaded) or the error that ended the read or the mapping, each named in the host's warnings.
  static KaResult load(KaDbBlockTableRecord* pBlock);
  // The block of that name (the error of opening a null id when there is none).
  static KaResult load(KaDbDatabase* pHost, const KaString& blockName);
  // Each block in turn; the last failure, else eOk.
  static KaResult load(const KaDbObjectIdArray& blockIds);
  // Every external reference the drawing inserts, in table order (with onlyNeverTried, those neither
  // unloaded, unresolved nor resolved); the last failure, else eOk.
  static KaResult loadAll(KaDbDatabase* pHost, bool onlyNeverTried = false);
  // The drawing is let go, the block marked unloaded: drawing it no longer loads it. Throws 122 for a block
  // in no drawing.
  static void unload(KaDbBlockTableRecord* pBlock);
  static void unload(const KaDbObjectIdArray& blockIds);
  static void unloadAll(KaDbDatabase* pHost);
  // The block, its inserts, the records that depend on it and the nested references only it used go.
  // 105 for no external reference, 122 for no drawing, 107 for one the host inserts that is also nested in
  // another reference.
  static KaResult detach(KaDbBlockTableRecord* pBlock);
  // The block becomes an ordinary block holding copies of its drawing's model space, symbols renamed
  // "block$n$name" or, with insertBind, merged by name into the host's; the references nested in it are
  // bound after it the same way (their failures only warned of). 105 for no external reference, 57 for one
  // not loaded (with the host's warning), else the code of the error that left the host as it was.
  static KaResult bind(KaDbBlockTableRecord* pBlock, bool insertBind);
  // Throws 105 for a block that is no external reference.
  static void setOverlaid(KaDbBlockTableRecord* pBlock, bool overlaid);
};

#endif
