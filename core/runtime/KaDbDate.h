#ifndef KA_DB_DATE_H
#define KA_DB_DATE_H

#include "KaTimeStamp.h"

class KaDbDwgFiler;

// A date of the drawing (creation and update times, editing timers, index update times): the time
// stamp with its DWG form, the Julian day then the milliseconds past midnight, both 32-bit.
class KaDbDate : public KaTimeStamp
{
public:
  KaDbDate() = default;
  KaDbDate(const KaTimeStamp& timeStamp) : KaTimeStamp(timeStamp) {}
  explicit KaDbDate(KaTimeStamp::InitialValue init) : KaTimeStamp(init) {}

  KaDbDate& operator=(const KaTimeStamp& timeStamp)
  {
    KaTimeStamp::operator=(timeStamp);
    return *this;
  }

  // A time of day past the last millisecond (negative ones included) reads as the last millisecond.
  void dwgIn(KaDbDwgFiler* pFiler);
  void dwgOut(KaDbDwgFiler* pFiler) const;
};

#endif
