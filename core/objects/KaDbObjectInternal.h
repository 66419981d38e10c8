#ifndef KA_DB_OBJECT_INTERNAL_H
#define KA_DB_OBJECT_INTERNAL_H

#include "KaString.h"

class KaRxObject;

// Helpers shared by the sources of KaDbObject; not part of its interface.
namespace KaDbObjectInternal
{
KaString classNameOf(const KaRxObject* p);
} // namespace KaDbObjectInternal

#endif
