#ifndef KA_ERROR_INVALID_OWNER_OBJECT_H
#define KA_ERROR_INVALID_OWNER_OBJECT_H

#include "KaError.h"

// An owner that cannot take the object; the failure that made it unfit travels with it.
class KA_EXPORT KaError_InvalidOwnerObject : public KaError
{
public:
  explicit KaError_InvalidOwnerObject(KaResult previous = eOk)
      : KaError(eInvalidOwnerObject, previous == eOk ? KaString() : kaErrorText(previous)), m_previous(previous)
  {
  }
  // eOk when there was none.
  KaResult previousError() const { return m_previous; }

private:
  KaResult m_previous;
};

#endif
