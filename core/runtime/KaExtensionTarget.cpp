/*
 * Checks an extension's target before any work is done.
 */
#include "KaExtensionTarget.h"
#include "KaError.h"
#include "KaViVezaClassTable.h"

void kaCheckExtensionTarget(const KaRxObject* pObject, const wchar_t* classSymbol)
{
  if (!pObject)
    throw KaError(eNullObjectPointer);
  KaRxClass* pClass = KaViVezaClassTable::desc(classSymbol);
  // An unregistered symbol fails like a wrong class, with a null expected class.
  if (!pClass || !pObject->isKindOf(pClass))
    throw KaError_NotThatKindOfClass(pObject->isA(), pClass);
}

void kaExtensionWaitsFor(const KaRxObject* pObject, const wchar_t* classSymbol, const wchar_t* operation)
{
  // Runs first, so a bad object is reported ahead of the unimplemented operation.
  kaCheckExtensionTarget(pObject, classSymbol);
  throw KaError(eNotImplementedYet, KaString(operation) + L" waits for " + classSymbol);
}
