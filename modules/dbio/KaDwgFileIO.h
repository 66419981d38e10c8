#ifndef KA_DWG_FILE_IO_H
#define KA_DWG_FILE_IO_H

#include "KaDb.h"
#include "KaSmartPtr.h"
#include "KaString.h"

class KaDbAuditInfo;
class KaDbDatabase;
class KaDbFilerController;
class KaStreamBuf;

// One load or save of a DWG file, R13 to 2000, as the file module runs it: the controller, the
// reader or writer, and the steps before and after them.
class KaDwgFileIO
{
public:
  static void read(KaDbDatabase* pDb, KaStreamBuf* pStream, bool partialLoad, KaDbAuditInfo* pAuditInfo,
                   const KaString& password, bool allowCPConversion);
  static void write(KaDbDatabase* pDb, KaStreamBuf* pStream, KaDb::DwgVersion version);
  // Before the save's conversion: a file of 2000 or older keeps its viewports' order in the VX table,
  // rebuilt from the current sheet. A rebuild that fails is named and the table left as it was.
  static void prepareSave(KaDbDatabase* pDb, KaDb::DwgVersion version);
  // A controller open on the stream, with the file's version (3 for versions not supported yet).
  static KaSmartPtr<KaDbFilerController> createController(KaStreamBuf* pStream);
};

#endif
