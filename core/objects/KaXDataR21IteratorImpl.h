#ifndef KA_XDATA_R21_ITERATOR_IMPL_H
#define KA_XDATA_R21_ITERATOR_IMPL_H

#include "KaXDataIteratorImpl.h"

// The R21 item layout: strings as a 16-bit unit count and UTF-16 units; characters above U+FFFF
// become surrogate pairs and the count counts units.
class KaXDataR21IteratorImpl : public KaXDataIteratorImpl
{
public:
  KaUInt32 dataSize() override;
  KaString getString() override;
  void setString(int code, const KaString& value) override;
};

#endif
