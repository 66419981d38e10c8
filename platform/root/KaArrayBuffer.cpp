#include "KaArrayBuffer.h"

// Constant-initialised, so arrays built during static initialisation of other libraries already find it.
// Arrays test for this buffer by address before writing to or freeing a buffer.
KaArrayBuffer KaArrayBuffer::g_empty_array_buffer = {KaRefCounter(1), -100, 0, 0};
