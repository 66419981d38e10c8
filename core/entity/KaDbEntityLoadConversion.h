#ifndef KA_DB_ENTITY_LOAD_CONVERSION_H
#define KA_DB_ENTITY_LOAD_CONVERSION_H

#include "KaRootExport.h"

class KaDbObject;

// True when the load conversion every entity shares (KaDbEntityImpl::composeForLoad) has nothing to do for
// the entity: no extended data to take properties from, no extension dictionary, no colour object to take
// the colour from. The test of kadbSetComposedAsIs for classes that add nothing to it.
KA_EXPORT bool kadbEntityComposedAsIs(const KaDbObject* pEntity);

#endif
