/*
 * Files a date as two 32-bit integers and limits the time read.
 */
#include "KaDbDate.h"
#include "KaDbDwgFiler.h"

void KaDbDate::dwgIn(KaDbDwgFiler* pFiler)
{
  KaInt32 julianDay = pFiler->rdInt32();
  // Unsigned, so -1 becomes 4294967295 and one comparison catches negatives too.
  auto msecs = static_cast<KaUInt32>(pFiler->rdInt32());
  const KaUInt32 kLastMsec = kMsecsPerDay - 1;
  if (msecs > kLastMsec)
    msecs = kLastMsec;
  setJulianDate(julianDay, static_cast<KaInt32>(msecs));
}

void KaDbDate::dwgOut(KaDbDwgFiler* pFiler) const
{
  pFiler->wrInt32(julianDay());
  pFiler->wrInt32(msecsPastMidnight());
}
