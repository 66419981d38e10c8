#ifndef KA_ERROR_INVALID_SYSVAR_VALUE_H
#define KA_ERROR_INVALID_SYSVAR_VALUE_H

#include "KaError.h"
#include "KaResBuf.h"

// A system or header variable was given a value its rule rejects (5, "Invalid input"). It names
// the variable and, for a range rule, carries the limits (restype 5010 integers, 5001 reals).
class KA_EXPORT KaError_InvalidSysvarValue : public KaError
{
public:
  explicit KaError_InvalidSysvarValue(const KaString& name);
  KaError_InvalidSysvarValue(const KaString& name, int lo, int hi);
  KaError_InvalidSysvarValue(const KaString& name, double lo, double hi);

  const KaString& name() const { return detail(); }
  KaResBufPtr limmin() const { return m_pMin; }
  KaResBufPtr limmax() const { return m_pMax; }
  KaString description() const override;

private:
  KaResBufPtr m_pMin;
  KaResBufPtr m_pMax;
};

#endif
