#ifndef KA_BINARY_DATA_H
#define KA_BINARY_DATA_H

#include "KaArray.h"

// A copy-on-write byte array.
using KaBinaryData = KaArray<KaUInt8, KaMemoryAllocator<KaUInt8>>;

#endif
