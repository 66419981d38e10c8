#ifndef KA_DB_SYS_VAR_DICT_H
#define KA_DB_SYS_VAR_DICT_H

#include "KaRxDictionary.h"

// The process-wide dictionary of named system variables (case-insensitive names), and its companion
// for variables set through the database, published in the system registry as "KADB_SYSVARDICT" and
// "KADB_SETVARDICT". The variables themselves are entered by the system-variable subsystem.
KA_EXPORT void kadbInitSysVarDict();
KA_EXPORT void kadbUninitSysVarDict();
// The process's system-variable dictionary; null outside the core module's life.
KA_EXPORT KaRxDictionary* kadbSysVarDict();

#endif
