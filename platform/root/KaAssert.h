#ifndef KA_ASSERT_H
#define KA_ASSERT_H

#include "KaRootExport.h"

#include <cstdarg>

// Hooks the host program installs: what a failed assertion of the libraries does, which assertion
// groups are checked, and where console text of the run-time and the core goes.
using KaAssertFuncPtr = void (*)(const char* expression, const char* fileName, int line);
using KaCheckAssertGroupFuncPtr = bool (*)(const char* group);
using KaPrintConsoleFuncPtr = int (*)(const wchar_t* format, va_list args);

// Null puts the run-time's own back: the failed assertion is printed to the standard error stream.
KA_EXPORT void kaSetAssertFunc(KaAssertFuncPtr pFunc);
// Null checks every group.
KA_EXPORT void kaSetCheckAssertGroupFunc(KaCheckAssertGroupFuncPtr pFunc);
// Null drops console text.
KA_EXPORT void kaExSetPrintConsoleInsideFunc(KaPrintConsoleFuncPtr pFunc);

// A failed assertion of the group (null: no group), reported when its group is checked.
KA_EXPORT void kaAssertFailed(const char* group, const char* expression, const char* fileName, int line);
// Console text through the installed hook; 0 when nothing printed it.
KA_EXPORT int kaPrintConsole(const wchar_t* format, ...);

#endif
