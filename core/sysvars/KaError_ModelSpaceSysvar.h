#ifndef KA_ERROR_MODEL_SPACE_SYSVAR_H
#define KA_ERROR_MODEL_SPACE_SYSVAR_H

#include "KaError.h"

// A system variable that only model space has was asked of paper space (5, "Invalid input"); for modules
// and hosts.
class KA_EXPORT KaError_ModelSpaceSysvar : public KaError
{
public:
  explicit KaError_ModelSpaceSysvar(const KaString& name) : KaError(eInvalidInput, name) {}
  const KaString& name() const { return detail(); }
  // "NAME only valid in Model Space." from the host's catalogue.
  KaString description() const override;
};

#endif
