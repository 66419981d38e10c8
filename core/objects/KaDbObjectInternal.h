#ifndef KA_DB_OBJECT_INTERNAL_H
#define KA_DB_OBJECT_INTERNAL_H

#include "KaString.h"

class KaDbDatabaseImpl;
class KaDbObjectImpl;
class KaRxObject;

// Helpers shared by the sources of KaDbObject; not part of its interface.
namespace KaDbObjectInternal
{
KaDbDatabaseImpl* dbImplOf(const KaDbObjectImpl* pImpl);
KaString classNameOf(const KaRxObject* p);
} // namespace KaDbObjectInternal

#endif
