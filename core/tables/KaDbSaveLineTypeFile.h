#ifndef KA_DB_SAVE_LINE_TYPE_FILE_H
#define KA_DB_SAVE_LINE_TYPE_FILE_H

#include "KaRootExport.h"
#include "KaString.h"

class KaDbDatabase;
class KaStreamBuf;

// Writes every linetype of the database but ByLayer, ByBlock and Continuous to the stream as a linetype
// file, in the character format of the encoding (see KaTextFileCodec).
KA_EXPORT void kaDbSaveLineTypeFile(KaDbDatabase* pDb, KaStreamBuf* pStream, int encoding = 0);

// A number as linetype files write it: six decimals without the zeros at either end, ".5", "-.25",
// "12." and "0"; an angle also loses a trailing point ("90").
KA_EXPORT KaString kaDbLineTypeFileNumber(double value, bool isAngle);

#endif
