#ifndef KA_ERROR_UNKNOWN_SYSVAR_H
#define KA_ERROR_UNKNOWN_SYSVAR_H

#include "KaError.h"

// A system variable of that name does not exist (5, "Invalid input"); for modules and hosts. The access by
// name of the database reports an unknown name as a plain error 5.
class KA_EXPORT KaError_UnknownSysvar : public KaError
{
public:
  explicit KaError_UnknownSysvar(const KaString& name) : KaError(eInvalidInput, name) {}
  const KaString& name() const { return detail(); }
  // "Unknown System Variable NAME" from the host's catalogue.
  KaString description() const override;
};

#endif
