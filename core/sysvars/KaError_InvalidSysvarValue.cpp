#include "KaError_InvalidSysvarValue.h"
#include "KaRxInit.h"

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

// The texts come from the host's message catalogue. The name is drawing text: it travels only as a wide
// argument (%ls), never inside the format.
KaString KaError_InvalidSysvarValue::description() const
{
  KaRxSystemServices* pServices = karxSystemServices();
  if (!pServices)
    return KaError::description();
  if (m_pMin.isNull())
    return pServices->formatMsg(901, name().c_str());
  if (m_pMin->restype() == 5001)
    return pServices->formatMsg(881, m_pMin->getDouble(), m_pMax->getDouble());
  const int lo = m_pMin->getInt32();
  const int hi = m_pMax->getInt32();
  return pServices->formatMsg(hi == lo + 1 ? 882 : 880, lo, hi);
}
