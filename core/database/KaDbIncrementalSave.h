#ifndef KA_DB_INCREMENTAL_SAVE_H
#define KA_DB_INCREMENTAL_SAVE_H

#include "KaDb.h"
#include "KaRootExport.h"
#include "KaTimeStamp.h"

class KaDbDatabase;
class KaDbDatabaseImpl;
class KaStreamBuf;

// When a drawing may be saved back into the file it was read from, by the file module working on the
// file's own page map and free pages.
namespace IncSaveNamespace
{
// The file's last-update time stamp as the file module reads it; the stream's position is kept.
KA_EXPORT KaTimeStamp getLastModTimeFromStream(KaStreamBuf* pStream);
// Whether that time stamp is the drawing's TDUPDATE (the header keeps it as TDUUPDATE).
KA_EXPORT bool streamTimeIsEqualToDbTime(KaStreamBuf* pStream, const KaDbDatabaseImpl* pDbImpl);
// The gap count of the file header kept for the drawing; 0 when nothing is kept.
KA_EXPORT KaUInt32 getGapsAmount(const KaDbDatabase* pDb);
// A save into the stream is incremental when the drawing was last saved as, or read from, version 33,
// the file module kept the file's pages, no password or signature is asked for, the stream holds more
// than a file header (24 bytes) and its time stamp is still the drawing's. A time stamp the module
// cannot read makes it a full save.
KA_EXPORT bool isIncrementalSave(const KaDbDatabase* pDb, KaStreamBuf* pStream);
} // namespace IncSaveNamespace

#endif
