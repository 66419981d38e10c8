#ifndef KA_DB_X_REF_MAN_EXT_H
#define KA_DB_X_REF_MAN_EXT_H

#include "KaDbBlockTableRecord.h"
#include "KaDbSymbolTableRecord.h"

class KaDbLayerTableRecord;
class KaDbLinetypeTableRecord;
class KaDbTextStyleTableRecord;

// The host-side records that stand for an external drawing's symbols, and the nested references of a
// reference block. TRACEMODE 2 makes the record makers answer null and the nested-list operations throw 225.
class KA_EXPORT KaDbXRefManExt
{
public:
  // "block|name" in the host's layer table; 173 (thrown) for "0" and "Defpoints".
  static KaSmartPtr<KaDbLayerTableRecord> addNewXRefDependentLayer(KaDbBlockTableRecord* pBlock, const KaString& name);
  // 177 (thrown) for "Continuous", "ByBlock" and "ByLayer".
  static KaSmartPtr<KaDbLinetypeTableRecord> addNewXRefDependentLinetype(KaDbBlockTableRecord* pBlock,
                                                                         const KaString& name);
  // An empty name makes the shape file "SHAPE|REF".
  static KaSmartPtr<KaDbTextStyleTableRecord> addNewXRefDependentTextStyle(KaDbBlockTableRecord* pBlock,
                                                                           const KaString& name);
  // A reference block of the path; a resolved one of that name is answered as it is, an unresolved,
  // unloaded or not found one is handed over to the new block. The password joins the host's cache.
  static KaDbBlockTableRecordPtr addNewXRefDefBlock(KaDbDatabase* pHost, const KaString& path, const KaString& name,
                                                    bool overlaid, const KaString& password = KaString(),
                                                    const KaDbHandle& handle = KaDbHandle());
  // 105 (thrown) for a block that is no external reference.
  static KaResult addNestedXRefId(KaDbBlockTableRecord* pBlock, const KaDbObjectId& nestedId);
  static void getNestedXRefIds(KaDbBlockTableRecord* pBlock, KaDbObjectIdArray& ids);
  static KaDbObjectId getSymbolTableRecordXrefBlockId(const KaDbSymbolTableRecord* pRecord);
  // The class registered under that class's name now.
  static KaRxClass* mapClass(const KaRxClass* pClass);
  // The host records become ordinary ones, '|' giving way to the first free "$n$"; records the host lists
  // from a loaded reference's drawing are copied in as "block$n$name" (with what they use) and the reference
  // shows the copies from then on. 5 for an id of no symbol record, 406 for a record that does not depend on
  // a reference, 40 (wrong database) for a record of a drawing no reference of the host has loaded, 193
  // while a long transaction is open.
  static KaResult bindRecords(const KaDbObjectIdArray& recordIds, KaDbDatabase* pHost);
};

// A new record of the class named "block|name" and depending on the block, in no table yet. Throws 20 for no
// block, 105 for a block that is no external reference, 122 for one in no drawing.
KA_EXPORT KaSmartPtr<KaDbSymbolTableRecord> kaCreateXRefDependentRecord(KaDbBlockTableRecord* pBlock,
                                                                       const KaString& name, KaRxClass* pClass);

#endif
