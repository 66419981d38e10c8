#ifndef KA_RES_BUF_FILING_H
#define KA_RES_BUF_FILING_H

#include "KaResBuf.h"

class KaDbDwgFiler;

// One result buffer on a binary filer: its code as a signed 16-bit integer, then its value in the form
// of the code's value type, through the filer's own typed operations (ids through the id operations,
// so clone and translation filers see them). No count and no terminator: the caller frames the chain.
//
// A code whose value type is none (other than the colour 5011) is written alone and read back alone.
// Writing fails with 67, writing nothing, for a code that does not fit 16 bits; with 122 for a buffer
// that holds a handle when the filer has no database.
void writeResBuf(KaDbDwgFiler* pFiler, const KaResBuf* pRb);
// A new buffer with the code read and its value; no partial buffer is returned.
KaResBufPtr readResBuf(KaDbDwgFiler* pFiler);

#endif
