#ifndef KA_EXTENSION_TARGET_H
#define KA_EXTENSION_TARGET_H

#include "KaRxObject.h"

// Checks the object a protocol extension was called with against the class the extension serves, named
// by its symbol in the core's class table: 20 for a missing object, 63 for one of another class.
KA_EXPORT void kaCheckExtensionTarget(const KaRxObject* pObject, const wchar_t* classSymbol);
// The same check for an operation whose work waits for the class it serves: then 3, naming both.
[[noreturn]] KA_EXPORT void kaExtensionWaitsFor(const KaRxObject* pObject, const wchar_t* classSymbol,
                                                const wchar_t* operation);

#endif
