#ifndef KA_DB_XRECORD_R21_ITERATOR_IMPL_H
#define KA_DB_XRECORD_R21_ITERATOR_IMPL_H

#include "KaDbXrecordIteratorImpl.h"

// The later xrecord layout: strings as a 16-bit unit count and UTF-16 little-endian units; characters
// above U+FFFF become surrogate pairs and the count counts units.
class KaDbXrecordR21IteratorImpl : public KaDbXrecordIteratorImpl
{
public:
  KaUInt32 dataSize() override;
  KaString getString() override;
  void setString(int code, const KaString& value) override;
  KaUInt32 valueSize(const KaResBuf* pRb) const override;

  // The UTF-16 units of a text; 5 for a character outside Unicode.
  static std::u16string toUnits(const KaString& value);
};

#endif
