#ifndef KA_DB_UTILS_H
#define KA_DB_UTILS_H

#include "KaArray.h"
#include "KaClrMemAllocator.h"
#include "KaDbHeaderTypes.h"
#include "KaDbObjectId.h"
#include "KaMemoryAllocator.h"
#include "KaResBuf.h"
#include "KaString.h"

class KaDbBlockReference;
class KaDbDatabase;
class KaDbDictionary;
class KaDbMlineStyle;
class KaDbObject;
class KaDbStub;
class KaDbSymbolTable;

using KaDbStubPtrArray = KaArray<KaDbStub*, KaMemoryAllocator<KaDbStub*>>;
using KaDbObjectIdArray = KaArray<KaDbObjectId, KaClrMemAllocator<KaDbObjectId>>;

// Stateless helpers over a database: records by table position (the file formats store some references
// that way), the one-byte lineweight index, "ACAD" extended data, and stub/id array conversions.
namespace KaDbUtils
{
// The record at a position of the table's record list; 28 outside it.
KA_EXPORT KaDbObjectId symbolTableRecordIdByIndex(const KaDbSymbolTable* pTable, int index);
// As above, but the default id for a position outside the list (other errors pass through).
KA_EXPORT KaDbObjectId symbolTableRecordIdByIndex(const KaDbSymbolTable* pTable, int index,
                                                  const KaDbObjectId& defaultId);
// The record's position; 38 when the table does not hold it.
KA_EXPORT int symbolTableRecordIndex(const KaDbSymbolTable* pTable, KaDbObjectId recordId);
KA_EXPORT int symbolTableRecordIndex(const KaDbSymbolTable* pTable, const KaString& name);
KA_EXPORT KaString symbolTableRecordNameByIndex(const KaDbSymbolTable* pTable, int index);

// Records of the linetype and layer tables by position, the default id for a position outside the list.
KA_EXPORT KaDbObjectId linetypeIdByIndex(int index, KaDbDatabase* pDb, const KaDbObjectId& defaultId);
KA_EXPORT KaDbObjectId layerIdByIndex(int index, KaDbDatabase* pDb, const KaDbObjectId& defaultId);
// Positions in the linetype and layer tables; -1 for an id the table does not hold, or no table.
KA_EXPORT int linetypeIndexById(const KaDbObjectId& id, KaDbDatabase* pDb);
KA_EXPORT int layerIndexById(const KaDbObjectId& id, KaDbDatabase* pDb);
// The plot-style name at a position of the plot-style name dictionary, its default past the end; null
// when the drawing has no such dictionary.
KA_EXPORT KaDbObjectId plotstyleIdByIndex(unsigned int index, KaDbDatabase* pDb);

// The lineweight stored as index 0..31; -1 (by layer) for any other index.
KA_EXPORT KaDb::LineWeight lineWeightByIndex(signed char index);
// The index of a lineweight, -1 for one that has none.
KA_EXPORT int lineWeightIndex(KaDb::LineWeight lineWeight);

// Appends the values to the object's "ACAD" extended data, starting that application's data when there
// is none. Stored straight into the object: no write check and no undo record.
KA_EXPORT void appendAcadXData(KaDbObject* pObject, const KaResBufPtr& pChain);

// The multiline style "Standard" of a new drawing: two elements at +0.5 and -0.5, by-layer colour,
// the given linetype. Not yet added to any database.
KA_EXPORT KaSmartPtr<KaDbMlineStyle> createDefaultMlineStyle(const KaDbObjectId& linetypeId);
// Gives a block reference the attributes of its block's attribute definitions.
KA_EXPORT void appendAttributeToBlockRef(KaDbBlockReference* pBlockRef, const KaDbObjectId& blockId);

KA_EXPORT void stubPtrArrayToObjectIdsArray(const KaDbStubPtrArray& stubs, KaDbObjectIdArray& ids);
KA_EXPORT KaDbObjectIdArray stubPtrArrayToObjectIdsArray(const KaDbStubPtrArray& stubs);
KA_EXPORT void objectIdsArrayToStubPtrArray(const KaDbObjectIdArray& ids, KaDbStubPtrArray& stubs);
KA_EXPORT KaDbStubPtrArray objectIdsArrayToStubPtrArray(const KaDbObjectIdArray& ids);

// The dictionary under key in the named objects dictionary, open for write; a new empty one is added
// where the entry is missing or erased. KaError eNoDatabase without a database, eNotThatKindOfClass
// where the root or the entry is no dictionary.
KA_EXPORT KaSmartPtr<KaDbDictionary> namedDictionaryForWrite(KaDbDatabase* pDb, const KaString& key);

// Every object of the drawing that is not erased, in handle order, without the database itself. Walks
// over the drawing take the ids first, since what they do to an object may add objects.
KA_EXPORT KaDbObjectIdArray liveObjectIds(const KaDbDatabase* pDb);
} // namespace KaDbUtils

#endif
