#ifndef KA_DB_XREF_NESTED_XREFS_H
#define KA_DB_XREF_NESTED_XREFS_H

#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"
#include "KaDbIdPair.h"

#include <vector>

class KaDbIdMappingImpl;

// The references nested in a loaded drawing stand in its host as external-reference blocks of the host's
// own, under their own names: each nested block of the drawing maps onto the host's block of its name
// (made when missing), which the loading block lists as nested in it. Overlays, references that nothing
// inserts and references leading back into the host map onto the host's empty dead-end block instead.
class KA_EXPORT KaDbXrefNestedXrefs
{
public:
  // Runs after the mapping's objects were translated; the loading block belongs to the host.
  static void xrefNestedXrefBlocks(KaDbIdMappingImpl& mapping, KaDbBlockTableRecord* pLoadingBlock);
  // The host's block of the nested block's name when it is an external reference itself, else null.
  static KaDbObjectId hostHasSuchXref(const KaDbBlockTableRecord* pNested, KaDbDatabase* pHost);
  // found: the nested file as seen from the drawing (or, for a relative path found nowhere there, from
  // the host). A relative path that was found is rewritten relative to the host's folder.
  static void findNestedXref(KaString& path, KaString& found, KaDbDatabase* pXref, KaDbDatabase* pHost);
  // The pair maps onto the host block; a referenced nesting counts once more on it.
  static void redirectNestedXref(KaDbIdPair& pair, KaDbBlockTableRecord* pHostBlock,
                                 std::vector<KaDbObjectId>& oldNested, bool referenced);
};

#endif
