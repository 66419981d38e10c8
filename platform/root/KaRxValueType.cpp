/*
 * Rejects a null value before the type's own subToString sees it.
 */
#include "KaRxValueType.h"
#include "KaError.h"

KaString KaRxValueType::toString(const void* pValue) const
{
  if (!pValue)
    throw KaError(eExtendedError, KaString(L"Value instance is null"));
  return subToString(pValue);
}
