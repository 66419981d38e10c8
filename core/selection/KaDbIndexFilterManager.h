#ifndef KA_DB_INDEX_FILTER_MANAGER_H
#define KA_DB_INDEX_FILTER_MANAGER_H

#include "KaDbFilter.h"
#include "KaDbIndex.h"

class KaDbBlockReference;
class KaDbBlockTableRecord;
class KaDbDatabase;

// Indexes live in "ACAD_INDEX" of a block record's extension dictionary, filters in "ACAD_FILTER" of a
// block reference's. The owner given to add and remove must be open for write.
namespace KaDbIndexFilterManager
{
KA_EXPORT extern const wchar_t* const indexDictName;
KA_EXPORT extern const wchar_t* const filterDictName;

KA_EXPORT void addIndex(KaDbBlockTableRecord* pBlock, KaDbIndex* pIndex);
KA_EXPORT void removeIndex(KaDbBlockTableRecord* pBlock, const KaRxClass* pClass);
// The first index whose class is exactly the class; null when none.
KA_EXPORT KaDbIndexPtr getIndex(const KaDbBlockTableRecord* pBlock, const KaRxClass* pClass, KaDb::OpenMode mode);
KA_EXPORT KaDbIndexPtr getIndex(const KaDbBlockTableRecord* pBlock, int index, KaDb::OpenMode mode);
KA_EXPORT int numIndexes(const KaDbBlockTableRecord* pBlock);

// A spatial filter goes under "SPATIAL", other filters under a free anonymous key.
KA_EXPORT void addFilter(KaDbBlockReference* pReference, KaDbFilter* pFilter);
KA_EXPORT void removeFilter(KaDbBlockReference* pReference, const KaRxClass* pClass);
KA_EXPORT KaDbFilterPtr getFilter(const KaDbBlockReference* pReference, const KaRxClass* pClass, KaDb::OpenMode mode);
KA_EXPORT KaDbFilterPtr getFilter(const KaDbBlockReference* pReference, int index, KaDb::OpenMode mode);
KA_EXPORT int numFilters(const KaDbBlockReference* pReference);

// Adds or removes model space's layer index as INDEXCTL bit 1 says, rebuilds every index of every block
// and stamps it with TDUPDATE.
KA_EXPORT void updateIndexes(KaDbDatabase* pDb);
} // namespace KaDbIndexFilterManager

#endif
