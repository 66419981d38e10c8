#ifndef KA_DB_PROXY_SAVE_H
#define KA_DB_PROXY_SAVE_H

#include "KaDb.h"
#include "KaRootExport.h"

class KaDbObject;

// The save of an object whose class a version before R2000 cannot hold: with SAVEROUNDTRIP on, a DWG save
// leaves it to the file module and a DXF save hands its id to a proxy of it (which converts itself);
// otherwise it is erased, with a warning naming it. False when the object was erased.
KA_EXPORT bool kadbSaveAsProxyOrLeaveOut(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version);

// The save of an object whose class begins with R2000 to R14 or R12: a proxy or left out (R14 and R13, as
// kadbSaveAsProxyOrLeaveOut), left out with a warning (R12). False when the object was erased.
KA_EXPORT bool kadbSaveBefore2000(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version);

// Erases the object for the save, with the warning "<TYPE> handle <H>: left out, <form> <version> <why>".
KA_EXPORT void kadbLeaveOutForSave(KaDbObject* pObject, KaDb::SaveType saveType, KaDb::DwgVersion version,
                                   const wchar_t* why);

#endif
