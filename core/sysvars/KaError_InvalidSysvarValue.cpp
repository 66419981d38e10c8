#include "KaError_InvalidSysvarValue.h"

KaError_InvalidSysvarValue::KaError_InvalidSysvarValue(const KaString& name) : KaError(eInvalidInput, name)
{
}

KaError_InvalidSysvarValue::KaError_InvalidSysvarValue(const KaString& name, int lo, int hi)
    : KaError(eInvalidInput, name), m_pMin(KaResBuf::newRb(5010, static_cast<KaInt32>(lo))),
      m_pMax(KaResBuf::newRb(5010, static_cast<KaInt32>(hi)))
{
}

KaError_InvalidSysvarValue::KaError_InvalidSysvarValue(const KaString& name, double lo, double hi)
    : KaError(eInvalidInput, name), m_pMin(KaResBuf::newRb(5001, lo)), m_pMax(KaResBuf::newRb(5001, hi))
{
}

KaString KaError_InvalidSysvarValue::description() const
{
  if (m_pMin.isNull())
    // The name is drawing text: it travels only as a wide argument, never inside the format.
    return KaString().format(kaErrorText(static_cast<KaResult>(901)).c_str(), name().c_str());
  if (m_pMin->restype() == 5001)
    return KaString().format(kaErrorText(static_cast<KaResult>(881)).c_str(), m_pMin->getDouble(),
                             m_pMax->getDouble());
  const int lo = m_pMin->getInt32();
  const int hi = m_pMax->getInt32();
  return KaString().format(kaErrorText(static_cast<KaResult>(hi == lo + 1 ? 882 : 880)).c_str(), lo, hi);
}
