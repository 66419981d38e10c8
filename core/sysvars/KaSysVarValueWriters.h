#ifndef KA_SYS_VAR_VALUE_WRITERS_H
#define KA_SYS_VAR_VALUE_WRITERS_H

#include "KaResBuf.h"

// The value writers of the system-variable dictionary's getters: each makes the given item hold the value
// in the dictionary's form, whatever the item held before.

// Group code 5003 with the value.
KA_EXPORT void KaInt16_to_resbuf(KaInt16 value, KaResBuf* pResBuf);
// A flag handed out as a 16-bit integer: 5003 with 1 for true and 0 for false.
KA_EXPORT void KATBOOL_to_resbuf(bool value, KaResBuf* pResBuf);

#endif
