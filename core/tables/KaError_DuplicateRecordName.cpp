/*
 * Builds the error for a record name already taken; its text ends with the existing record's
 * handle, or 0 for a null id.
 */
#include "KaError_DuplicateRecordName.h"

KaError_DuplicateRecordName::KaError_DuplicateRecordName(const KaDbObjectId& existingId)
    : KaError(eDuplicateRecordName), m_id(existingId)
{
}

KaString KaError_DuplicateRecordName::description() const
{
  const KaString handle = m_id.isNull() ? KaString(L"0") : m_id.getHandle().ascii();
  return kaErrorText(code()) + L": <object> (" + handle + L")";
}
