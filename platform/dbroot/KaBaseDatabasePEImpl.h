#ifndef KA_BASE_DATABASE_P_E_IMPL_H
#define KA_BASE_DATABASE_P_E_IMPL_H

#include "KaDbBaseDatabasePE.h"

// Where the database extensions of every database kind derive from; the kinds supply the operations.
class KA_EXPORT KaBaseDatabasePEImpl : public KaDbBaseDatabasePE
{
};

#endif
