#ifndef KA_EXTENSION_TARGET_H
#define KA_EXTENSION_TARGET_H

#include "KaError.h"
#include "KaRxObject.h"
#include "KaSmartPtr.h"

// Checks the object a protocol extension was called with against the class the extension serves, named
// by its symbol in the core's class table: 20 for a missing object, 63 for one of another class.
KA_EXPORT void kaCheckExtensionTarget(const KaRxObject* pObject, const wchar_t* classSymbol);
// The same check for an operation whose work waits for the class it serves: then 3, naming both.
[[noreturn]] KA_EXPORT void kaExtensionWaitsFor(const KaRxObject* pObject, const wchar_t* classSymbol,
                                                const wchar_t* operation);

// The checked object as the class the extension serves; 63 when the object is only registered under
// that class without being one.
template <class T>
KaSmartPtr<T> kaExtensionTarget(const KaRxObject* pObject, const wchar_t* classSymbol)
{
  kaCheckExtensionTarget(pObject, classSymbol);
  KaSmartPtr<T> pTarget = T::cast(pObject);
  if (pTarget.isNull())
    throw KaError(eNotThatKindOfClass, KaString(classSymbol));
  return pTarget;
}

#endif
