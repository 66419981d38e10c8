#ifndef KA_DB_XREF_MAPPING_H
#define KA_DB_XREF_MAPPING_H

#include "KaDbBlockTableRecord.h"
#include "KaDbDatabase.h"

class KaDbIdMappingImpl;
class KaDbLayerTableRecord;

// What a host lists of the drawing an external reference loads. Layers are copied into the host as
// "block|name" records (and the linetypes, plot style names and materials they use along); the drawing's
// own blocks, text styles, dimension styles and linetypes are listed in the host's tables under the same
// "block|name" and stay in the drawing. Its annotation scales join the host's list. The drawing keeps the
// id mapping, and every id it maps forwards to its host counterpart, so that the reference draws with the
// host's layers; its tables and dictionaries stay its own. Records the drawing has from references nested
// in it are left as the drawing has them.
class KA_EXPORT KaDbXrefMapping
{
public:
  using TableOf = KaDbObjectId (KaDbDatabase::*)() const;

  // Maps the block's linked drawing (or pXref) into the block's host inside a host transaction, which
  // is aborted on an error (passed on); the drawing keeps the mapping and its ids forward to the host's.
  // A load announces the mapping as a deep clone into the host (begin, translation, end or abort).
  static void mapIntoHost(KaDbBlockTableRecord* pBlock, KaDbDatabase* pXref, bool announce = false);

  // The phases, in the order mapIntoHost runs them; the mapping's origin is the drawing, its
  // destination the host.
  static void xrefMapTables(KaDbIdMappingImpl& mapping);
  static void xrefRegApps(KaDbIdMappingImpl& mapping);
  static void xrefPlotstyleNames(KaDbIdMappingImpl& mapping);
  static void xrefMaterials(KaDbIdMappingImpl& mapping);
  static void xrefShapes(KaDbIdMappingImpl& mapping, const KaDbObjectId& blockId);
  static void xrefTableContent(KaDbIdMappingImpl& mapping, TableOf table);
  static void xrefScales(KaDbIdMappingImpl& mapping);
  static void xrefBlocks(KaDbIdMappingImpl& mapping, bool bind);
  static void xrefStylesCopy(KaDbIdMappingImpl& mapping, TableOf table);
  // The drawing's text styles count no changes: renaming them for the host was none.
  static void resetTextStyleCounters(KaDbDatabase* pXref);
  static void xrefUnmapTables(KaDbIdMappingImpl& mapping);
  // The drawing keeps the mapping; every key with a value forwards to it.
  static void link(KaDbIdMappingImpl& mapping);
  // With VISRETAIN the host keeps its records of a reference between loads: before a load they are
  // marked unresolved, the load marks what it finds again, and afterwards the records of the block
  // still unresolved go. A record that pFiler (when given) meets while a resolved record writes itself
  // is marked resolved first, so that a linetype a layer uses survives its own pass.
  static void unresolveDependentRecords(const KaDbObjectId& tableId, const KaDbObjectId& blockId);
  static void xrefPurgeDependentRecords(const KaDbObjectId& tableId, const KaDbObjectId& blockId,
                                        KaDbDwgFiler* pFiler);
  // With VISRETAIN on, a 2018 host and VISRETAINMODE bits: each layer property whose bit is set follows
  // the drawing's layer on reload unless the host records an override of it; the host's layer then
  // records its overrides ("AcXRefLayerPropertyOverride") so that later reloads know them.
  static void xrefRetainLayerProperties(KaDbDatabase* pXref, KaDbDatabase* pHost);
  // Property index as KaXRefLayerPropertyOverride numbers them, from the drawing's layer to the host's.
  static void copyXrefLayerProperty(int index, KaDbLayerTableRecord* pTarget, const KaDbLayerTableRecord* pSource);
};

#endif
