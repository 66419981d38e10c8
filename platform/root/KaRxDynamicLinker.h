#ifndef KA_RX_DYNAMIC_LINKER_H
#define KA_RX_DYNAMIC_LINKER_H

#include "KaRxModule.h"
#include "KaString.h"

// Modules are found by bare name only: "XV_DbIO" (a trailing ".dll" or other suffix is dropped) is
// "<module folder>/XV_DbIO.so". A name holding a path separator or ".." is refused, so that a name read
// from a drawing can never run code from anywhere else.

// The bare module name, or an empty string when the name is not acceptable.
KA_EXPORT KaString karxModuleBaseName(const KaString& name);

// Folder the modules are loaded from: the running program's folder unless set.
KA_EXPORT KaString karxModuleFolder();
KA_EXPORT void karxSetModuleFolder(const KaString& folder);

// A library linked into the process presents its module under a name; loading that name creates it.
KA_EXPORT void karxRegisterLinkedModule(const KaString& name, KaRxCreateModuleFunc createFunc);
KA_EXPORT void karxUnregisterLinkedModule(const KaString& name);

// Loads (once) and starts the named module; null when it cannot be found or loaded.
// Uses createFunc when given instead of looking for the module.
KA_EXPORT KaRxModule* karxLoadModuleInternal(const KaString& name, KaRxCreateModuleFunc createFunc = nullptr);
KA_EXPORT KaRxModule* karxLoadApp(const KaString& name);
// As karxLoadApp, but throws "File not found" with the name when the module cannot be had.
KA_EXPORT KaRxModule* karxSafeLoadApp(const KaString& name);
// The loaded module of that name, or null; loads nothing.
KA_EXPORT KaRxModule* karxGetLoadedModule(const KaString& name);
// Ends the module (uninitApp, deleteModule) and unloads its file; false when it was not loaded.
KA_EXPORT bool karxUnloadApp(const KaString& name);
// Why the last load failed, for messages.
KA_EXPORT KaString karxLastLoadError();
// Unloads every module, last loaded first; the end of the run-time calls it.
KA_EXPORT void karxUnloadAllModules();

#endif
