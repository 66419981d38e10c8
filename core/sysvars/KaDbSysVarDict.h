#ifndef KA_DB_SYS_VAR_DICT_H
#define KA_DB_SYS_VAR_DICT_H

#include "KaRxDictionary.h"
#include "KaSysVarInfo.h"

// The process-wide dictionary of named system variables (case-insensitive names), and its companion
// for variables set through the database, published in the system registry as "KADB_SYSVARDICT" and
// "KADB_SETVARDICT".
//
// kadbInitSysVarDict builds both; every variable the database serves (defined with the database's
// entries) is entered on the first use of the dictionary. kadbUninitSysVarDict takes both out of the
// registry.
KA_EXPORT void kadbInitSysVarDict();
KA_EXPORT void kadbUninitSysVarDict();
// The process's system-variable dictionary, not owning (the registry holds it); null outside the core
// module's life.
KA_EXPORT extern KaRxDictionary* g_SysVarDict;
KA_EXPORT KaRxDictionary* kadbSysVarDict();

// Makes both dictionaries and publishes them; the first step of the build. fill, when given, enters the
// variables on the first use of the dictionary instead of at once.
KA_EXPORT void kadbCreateSysVarDicts(void (*fill)() = nullptr);
// Enters a variable under its upper-cased name; an entry already there is replaced.
KA_EXPORT void kadbRegisterSysVar(const KaString& name, KaSysVarInfo::Getter getter, KaSysVarInfo::Setter setter,
                                  KaSysVarInfo::MapType mapType);
// The entry of a name in any letter case: null for a name the dictionary does not hold; KaError 255
// when there is no dictionary.
KA_EXPORT KaSmartPtr<KaSysVarInfo> kadbSysVarInfo(const KaString& name);

#endif
